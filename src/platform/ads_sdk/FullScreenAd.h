#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads_sdk/AdTypes.h"
#include "platform/core/Event.h"

namespace engine::ads {

// A loaded full-screen ad: interstitial, rewarded or rewarded interstitial. One load gives one ad
// that shows once; its events arrive on the main thread in a later frame.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  virtual ~FullScreenAd() = default;
  FullScreenAd(const FullScreenAd&) = delete;
  FullScreenAd& operator=(const FullScreenAd&) = delete;

  Event<AdValue> OnAdPaid;
  Event<> OnAdImpressionRecorded;
  Event<> OnAdClicked;
  Event<> OnAdFullScreenContentOpened;
  Event<> OnAdFullScreenContentClosed;
  Event<AdError> OnAdFullScreenContentFailed;

  // Loaded, not shown yet and not destroyed.
  bool CanShowAd() const { return !shown_ && !destroyed_; }
  // Frees the ad; it can no longer show (one on screen leaves it without events).
  void Destroy();
  bool destroyed() const { return destroyed_; }

  AdFormat format() const { return format_; }
  const std::string& GetAdUnitID() const { return adUnitId_; }
  std::string ToString() const;

 protected:
  FullScreenAd(AdFormat format, std::string adUnitId) : format_(format), adUnitId_(std::move(adUnitId)) {}
  void ShowAd(std::function<void(Reward)> onReward);

  // The network's answer to a load, delivered `latency` seconds later on the main thread.
  template <class T>
  static void LoadAd(AdFormat format, const std::string& adUnitId,
                     std::function<void(std::shared_ptr<T>, std::optional<LoadAdError>)> done);

 private:
  AdFormat format_;
  std::string adUnitId_;
  bool shown_ = false;
  bool destroyed_ = false;
};

class InterstitialAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd>, std::optional<LoadAdError>)>;
  // Exactly one of the ad and the error comes back.
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback done);
  void Show() { ShowAd(nullptr); }
  explicit InterstitialAd(std::string adUnitId) : FullScreenAd(AdFormat::Interstitial, std::move(adUnitId)) {}
};

class RewardedAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<RewardedAd>, std::optional<LoadAdError>)>;
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback done);
  // onReward runs when the ad has been watched to its end (never when it is closed early).
  void Show(std::function<void(Reward)> onReward) { ShowAd(std::move(onReward)); }
  Reward GetRewardItem() const;
  explicit RewardedAd(std::string adUnitId) : FullScreenAd(AdFormat::Rewarded, std::move(adUnitId)) {}
};

class RewardedInterstitialAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<RewardedInterstitialAd>, std::optional<LoadAdError>)>;
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback done);
  void Show(std::function<void(Reward)> onReward) { ShowAd(std::move(onReward)); }
  Reward GetRewardItem() const;
  explicit RewardedInterstitialAd(std::string adUnitId)
      : FullScreenAd(AdFormat::RewardedInterstitial, std::move(adUnitId)) {}
};

}  // namespace engine::ads
