/*
 * Runs the simulation on one queue and one clock. The SDK classes decide an outcome and queue its
 * delivery with After; Pump advances the clock, counts down the ad on screen and runs what is due.
 * Settings are loaded on first use and seed the generator, so dropping them also restarts the
 * random sequence. A full-screen ad freezes game time and audio, and each way off the screen
 * restores the values saved in BeginShow. Only the consent status is written to disk.
 */
#include "platform/ads_sdk/SimulatedAdNetwork.h"

#include <algorithm>
#include <fstream>

#include "platform/ads_sdk/AdPresenter.h"
#include "platform/ads_sdk/FullScreenAd.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/app/Resources.h"
#include "platform/audio/AudioSettings.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"

namespace engine::ads {

namespace {
constexpr const char* kConsentFile = "ads_consent.json";
}

SimulatedAdNetwork& SimulatedAdNetwork::Instance() {
  static SimulatedAdNetwork network;
  return network;
}

bool SimulatedAdNetwork::SetOverrides(const std::vector<std::string>& assignments, std::string& why) {
  // The items are tried on a throwaway object first, so one bad item among several leaves the old
  // overrides and settings in force.
  AdNetworkConfig probe;
  for (const std::string& a : assignments)
    if (!probe.ApplyAssignment(a, why)) return false;
  overrides_ = assignments;
  config_.reset();
  return true;
}

// The reference dies when SetOverrides or Reset drops the settings, so it must not be held across
// either.
const AdNetworkConfig& SimulatedAdNetwork::config() {
  if (!config_) Load();
  return *config_;
}

void SimulatedAdNetwork::Load() {
  // A missing file is the defaults; a malformed one has logged its line and is the defaults too, so
  // the game runs on without advertisements acting up.
  std::shared_ptr<AdNetworkConfig> file = Resources::Load<AdNetworkConfig>(AdNetworkConfig::kResourcePath);
  AdNetworkConfig c = file ? *file : AdNetworkConfig{};
  for (const std::string& a : overrides_) {
    std::string why;
    c.ApplyAssignment(a, why);  // checked when they were set
  }
  rng_.seed(c.seed);
  config_ = std::move(c);
}

void SimulatedAdNetwork::Reset() {
  DropPendingWork();
  config_.reset();
  sdk_ = SdkState{};
  // Clears only the cached status; the consent file stays and is read again on next use.
  consent_.reset();
  clock_ = 0.0;
  lastBannerId_ = 0;
  loadRequests_ = {};
}

void SimulatedAdNetwork::DropPendingWork() {
  pending_.clear();
  // Views share these records, so the flag turns their later load, show and hide calls into
  // no-ops.
  for (auto& b : banners_) b->destroyed = true;
  banners_.clear();
  if (showing_) {
    Time::timeScale = showing_->savedTimeScale;
    AudioSettings::paused = showing_->savedAudioPaused;
    showing_.reset();
  }
}

void SimulatedAdNetwork::After(double seconds, std::function<void()> fn) {
  // Pump calls its entries without checking them, so empty functions stop here.
  if (!fn) return;
  pending_.push_back({clock_ + std::max(0.0, seconds), ++seq_, std::move(fn)});
}

void SimulatedAdNetwork::Pump(double realDeltaSeconds) {
  clock_ += std::max(0.0, realDeltaSeconds);
  if (showing_ && !showing_->watched) {
    showing_->remaining -= realDeltaSeconds;
    if (showing_->remaining <= 0.0) {
      showing_->watched = true;
      const AdFormat f = showing_->ad->format();
      const AdFormatBehaviour& b = config().of(f);
      if (f != AdFormat::Interstitial && b.reward && showing_->onReward) {
        showing_->rewarded = true;
        // Queued before the close below, so the reward arrives ahead of the closed event, in this
        // same Pump. It holds a copy of the callback and runs even if the ad is gone by then.
        Post([cb = showing_->onReward, reward = Reward{b.rewardType, b.rewardAmount}] { cb(reward); });
      }
      if (config().autoClose) CloseShowing();
    }
  }
  // Only what is due now and was queued before this point: a delivery that queues another (a
  // reload with no latency) is answered in the next frame, as the real SDK would.
  std::vector<Pending> due;
  auto split = std::stable_partition(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.due > clock_; });
  due.assign(std::make_move_iterator(split), std::make_move_iterator(pending_.end()));
  pending_.erase(split, pending_.end());
  // By time, then in queueing order: due 1.0 seq 5, due 1.0 seq 6 and due 0.5 seq 7 run as 7, 5,
  // 6.
  std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  for (Pending& p : due) p.fn();
}

void SimulatedAdNetwork::EnsurePresenter() {
  if (presenter_.exists()) return;
  World* world = World::current();
  if (!world) return;
  presenter_ = AdPresenter::Create();
}

bool SimulatedAdNetwork::Roll(double chance) {
  config();  // seeds the generator
  // Certain outcomes draw nothing, so changing a chance from 1.0 to 0.9 shifts the numbers that
  // later rolls get.
  if (chance >= 1.0) return true;
  if (chance <= 0.0) return false;
  // 53 random bits over [0, 1): the same on every platform for a seed.
  const std::uint64_t hi = rng_() >> 5, lo = rng_() >> 6;
  // hi has 27 bits and lo 26, so hi * 2^26 + lo stays below 2^53 and u below 1.
  const double u = (static_cast<double>(hi) * 67108864.0 + static_cast<double>(lo)) / 9007199254740992.0;
  return u < chance;
}

std::shared_ptr<BannerState> SimulatedAdNetwork::AddBanner(const std::string& adUnitId, const AdSize& size,
                                                           AdPosition position) {
  EnsurePresenter();
  auto state = std::make_shared<BannerState>();
  state->id = ++lastBannerId_;
  state->adUnitId = adUnitId;
  state->size = size;
  state->position = position;
  banners_.push_back(state);
  return state;
}

void SimulatedAdNetwork::RemoveBanner(std::uint64_t id) {
  std::erase_if(banners_, [id](const std::shared_ptr<BannerState>& b) {
    if (b->id != id) return false;
    b->destroyed = true;
    return true;
  });
}

int SimulatedAdNetwork::ScreenWidthPoints() {
  const Vector2 screen = Canvas::screenSize();
  const float scale = std::min(screen.x / 1920.0f, screen.y / 1080.0f);
  if (!(scale > 0.0f)) return 731;
  // With dpScale 2, a 1920x1080 screen has scale 1 and gives 960 points; 3840x2160 has scale 2 and
  // gives 960 too.
  return std::max(1, static_cast<int>(screen.x / scale / config().dpScale));
}

void SimulatedAdNetwork::BeginShow(std::shared_ptr<FullScreenAd> ad, std::function<void(Reward)> onReward) {
  EnsurePresenter();
  ShowingAd s;
  s.ad = ad;
  s.onReward = std::move(onReward);
  s.remaining = config().of(ad->format()).displaySeconds;
  // Saved before the freeze below. No other ad may be showing at this point, or its frozen values
  // would be saved and later restored.
  s.savedTimeScale = Time::timeScale;
  s.savedAudioPaused = AudioSettings::paused;
  showing_ = std::move(s);
  // The game stands still behind the ad, and its sound with it.
  Time::timeScale = 0.0f;
  AudioSettings::paused = true;
  const long long micros = config().of(ad->format()).paidMicros;
  std::weak_ptr<FullScreenAd> weak = ad;
  Post([weak, micros] {
    auto a = weak.lock();
    if (!a || a->destroyed()) return;
    a->OnAdFullScreenContentOpened.Raise();
    a->OnAdImpressionRecorded.Raise();
    a->OnAdPaid.Raise(AdValue{micros, "USD"});
  });
}

void SimulatedAdNetwork::CloseShowing() {
  if (!showing_) return;
  ShowingAd s = std::move(*showing_);
  showing_.reset();
  Time::timeScale = s.savedTimeScale;
  AudioSettings::paused = s.savedAudioPaused;
  std::weak_ptr<FullScreenAd> weak = s.ad;
  // The screen's own reference ends with this function, so the closed event is lost unless someone
  // else still holds the ad.
  Post([weak] {
    if (auto a = weak.lock(); a && !a->destroyed()) a->OnAdFullScreenContentClosed.Raise();
  });
}

void SimulatedAdNetwork::Forget(const FullScreenAd* ad) {
  if (!showing_ || showing_->ad.get() != ad) return;
  Time::timeScale = showing_->savedTimeScale;
  AudioSettings::paused = showing_->savedAudioPaused;
  showing_.reset();
}

ConsentStatus SimulatedAdNetwork::consentStatus() {
  if (!consent_) {
    consent_ = config().consentStored;
    std::ifstream in(Application::dataDir() / kConsentFile);
    // With exceptions off, a missing or malformed file parses to a discarded value and the
    // configured status stands.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_discarded() && j.is_object() && j.contains("status") && j["status"].is_number_integer()) {
      const auto n = j["status"].get<long long>();
      if (n >= 0 && n <= 3) consent_ = static_cast<ConsentStatus>(n);
    }
  }
  return *consent_;
}

void SimulatedAdNetwork::SetConsentStatus(ConsentStatus status) {
  // An empty cache equals no status, so the first call after a reset still writes the file.
  if (consent_ == status) return;
  consent_ = status;
  const auto file = Application::dataDir() / kConsentFile;
  std::ofstream out(file, std::ios::trunc);
  out << nlohmann::json{{"status", static_cast<int>(status)}}.dump() << '\n';
  if (!out) Log::Warning("ads: cannot keep the consent status in " + file.string());
}

}  // namespace engine::ads
