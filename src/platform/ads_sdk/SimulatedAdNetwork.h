#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/ads_sdk/AdNetworkConfig.h"
#include "platform/ads_sdk/AdTypes.h"
#include "platform/core/Ref.h"

namespace engine {
class SceneObject;
}

namespace engine::ads {

class AdPresenter;
class FullScreenAd;

// What the presenter draws for one banner view.
struct BannerState {
  std::uint64_t id = 0;
  std::string adUnitId;
  AdSize size;
  AdPosition position = AdPosition::Top;
  bool loaded = false;
  bool visible = true;  // a new view shows itself once loaded, until hidden
  bool destroyed = false;
  bool impressed = false;
};

// The full-screen ad on screen, if any.
struct ShowingAd {
  std::shared_ptr<FullScreenAd> ad;
  std::function<void(Reward)> onReward;  // rewarded formats
  double remaining = 0.0;                // real seconds until it has been watched
  bool watched = false;
  bool rewarded = false;                 // the reward was granted
  float savedTimeScale = 1.0f;
  bool savedAudioPaused = false;
};

// The ad network the SDK talks to, simulated in-process: fills, latencies, show failures, rewards,
// consent and initialisation as resources/ads_network.json and the run's `--ads` overrides say.
// Every outcome is delivered as a queued call that the presenter runs on the main thread in a later
// frame, the way the real SDK raises its events when told to use the main thread. Main thread only.
class SimulatedAdNetwork {
 public:
  static SimulatedAdNetwork& Instance();

  // --- settings ---------------------------------------------------------------------------------
  // "KEY=VALUE" items laid over the file (the `--ads` options). Taken at the next reload of the
  // settings; false (nothing changed) with `why` for the first bad one.
  bool SetOverrides(const std::vector<std::string>& assignments, std::string& why);
  const std::vector<std::string>& overrides() const { return overrides_; }
  // The settings in force, read on first use.
  const AdNetworkConfig& config();

  // Forgets everything (pending deliveries, banners, the ad on screen, initialisation, consent)
  // and reads the settings again on next use; the overrides stay. Tests start from here.
  void Reset();
  // The presenter went away (its world ended): nothing queued may run against a dead scene.
  void DropPendingWork();

  // --- main-thread delivery ---------------------------------------------------------------------
  // Runs fn in the first frame at least `seconds` of real time from now (never in this one).
  void After(double seconds, std::function<void()> fn);
  void Post(std::function<void()> fn) { After(0.0, std::move(fn)); }
  // One frame of real time: the ad on screen counts down, then due deliveries run in order.
  void Pump(double realDeltaSeconds);
  double clock() const { return clock_; }
  std::size_t pendingCount() const { return pending_.size(); }
  // Makes sure a presenter exists in the running world (it pumps the network each frame).
  void EnsurePresenter();

  // Loads asked for per format since the last Reset (the test scene shows them; tests count them).
  int loadRequests(AdFormat f) const { return loadRequests_[static_cast<int>(f)]; }
  void CountLoad(AdFormat f) { ++loadRequests_[static_cast<int>(f)]; }

  // --- decisions --------------------------------------------------------------------------------
  // True with the given chance, from the network's own seeded generator.
  bool Roll(double chance);

  // --- banners ----------------------------------------------------------------------------------
  std::shared_ptr<BannerState> AddBanner(const std::string& adUnitId, const AdSize& size, AdPosition position);
  void RemoveBanner(std::uint64_t id);
  const std::vector<std::shared_ptr<BannerState>>& banners() const { return banners_; }
  // Screen width in density-independent points (for full-width adaptive banners).
  int ScreenWidthPoints();

  // --- full-screen ------------------------------------------------------------------------------
  // Puts the ad on screen: the game's time scale goes to 0 and audio pauses until it closes.
  void BeginShow(std::shared_ptr<FullScreenAd> ad, std::function<void(Reward)> onReward);
  // Takes the ad off screen (the close button, or the end of its display time); restores time and
  // audio and raises its closed event. A reward is granted only if it was watched to its end.
  void CloseShowing();
  const std::optional<ShowingAd>& showing() const { return showing_; }
  // A destroyed ad leaves the screen without events.
  void Forget(const FullScreenAd* ad);

  // --- SDK-wide state ---------------------------------------------------------------------------
  struct SdkState {
    bool iOSAppPauseOnBackground = false;
    bool raiseAdEventsOnMainThread = false;
    RequestConfiguration requestConfiguration;
    bool requestConfigurationSet = false;
    int initializeCalls = 0;
    bool initialized = false;
  };
  SdkState& sdk() { return sdk_; }
  // The consent platform's stored status: kept in <data dir>/ads_consent.json between runs, as a
  // device keeps it; on a first start the "consent.stored" setting.
  ConsentStatus consentStatus();
  void SetConsentStatus(ConsentStatus status);

 private:
  SimulatedAdNetwork() = default;
  struct Pending {
    double due;
    std::uint64_t seq;
    std::function<void()> fn;
  };
  void Load();

  std::optional<AdNetworkConfig> config_;
  std::vector<std::string> overrides_;
  std::mt19937 rng_;
  std::vector<Pending> pending_;
  std::uint64_t seq_ = 0;
  double clock_ = 0.0;
  std::vector<std::shared_ptr<BannerState>> banners_;
  std::uint64_t lastBannerId_ = 0;
  std::optional<ShowingAd> showing_;
  SdkState sdk_;
  std::optional<ConsentStatus> consent_;
  Ref<AdPresenter> presenter_;
  std::array<int, kAdFormatCount> loadRequests_{};
};

}  // namespace engine::ads
