/*
 * Loads and shows the full-screen formats on top of the simulated network. The three Load
 * functions share one template that fixes the outcome at the call and delivers a new ad or an
 * error later. ShowAd checks whether the ad may open, then hands it to the network, which runs the
 * countdown and grants the reward. The shown and destroyed flags only go from false to true, so an
 * ad is never reused.
 */
#include "platform/ads_sdk/FullScreenAd.h"

#include "platform/ads_sdk/SimulatedAdNetwork.h"
#include "platform/core/Text.h"

namespace engine::ads {

namespace {
// The network's error codes, as the real SDK numbers them.
constexpr int kInternalError = 0;
constexpr int kInvalidRequest = 1;
constexpr int kNoFill = 3;
}  // namespace

void FullScreenAd::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  // Has to stay last: if the network holds the only reference, this call frees the ad, and no
  // member may be touched afterwards.
  SimulatedAdNetwork::Instance().Forget(this);
}

std::string FullScreenAd::ToString() const {
  return std::string(DisplayNameOf(format_)) + "Ad(" + adUnitId_ + ")";
}

void FullScreenAd::ShowAd(std::function<void(Reward)> onReward) {
  SimulatedAdNetwork& net = SimulatedAdNetwork::Instance();
  net.EnsurePresenter();
  std::weak_ptr<FullScreenAd> self = weak_from_this();
  auto fail = [&net, self](std::string message) {
    net.Post([self, message] {
      if (auto ad = self.lock(); ad && !ad->destroyed_) ad->OnAdFullScreenContentFailed.Raise({kInternalError, message});
    });
  };
  if (destroyed_) return fail("The ad has been destroyed.");
  if (shown_) return fail("The ad has already been shown.");
  // Checked before shown_ is set, so an ad refused here can be tried again once the other one
  // closes.
  if (net.showing()) return fail("Another full-screen ad is showing.");
  shown_ = true;  // one ad object shows once, whether it opens or fails
  if (net.Roll(net.config().of(format_).showFailure)) return fail("The ad failed to show (simulated).");
  // The shared reference keeps the ad alive while it is on screen, even if the game drops its own.
  net.BeginShow(shared_from_this(), std::move(onReward));
}

template <class T>
void FullScreenAd::LoadAd(AdFormat format, const std::string& adUnitId,
                          std::function<void(std::shared_ptr<T>, std::optional<LoadAdError>)> done) {
  SimulatedAdNetwork& net = SimulatedAdNetwork::Instance();
  net.EnsurePresenter();
  net.CountLoad(format);
  const AdFormatBehaviour& b = net.config().of(format);
  // Decided when asked, so the same requests in the same order always get the same answers.
  const bool valid = !Trim(adUnitId).empty();
  const bool filled = valid && net.Roll(b.fill);
  net.After(b.latency, [format, adUnitId, valid, filled, done = std::move(done)] {
    if (!done) return;
    if (!valid) return done(nullptr, LoadAdError{kInvalidRequest, "Invalid ad unit ID."});
    if (!filled) return done(nullptr, LoadAdError{kNoFill, std::string("No fill for ") + KeyOf(format) + "."});
    done(std::make_shared<T>(adUnitId), std::nullopt);
  });
}

void InterstitialAd::Load(const std::string& adUnitId, const AdRequest&, LoadCallback done) {
  LoadAd<InterstitialAd>(AdFormat::Interstitial, adUnitId, std::move(done));
}

void RewardedAd::Load(const std::string& adUnitId, const AdRequest&, LoadCallback done) {
  LoadAd<RewardedAd>(AdFormat::Rewarded, adUnitId, std::move(done));
}

void RewardedInterstitialAd::Load(const std::string& adUnitId, const AdRequest&, LoadCallback done) {
  LoadAd<RewardedInterstitialAd>(AdFormat::RewardedInterstitial, adUnitId, std::move(done));
}

// Read from the settings now in force, the same ones the network uses when it grants the reward.
Reward RewardedAd::GetRewardItem() const {
  const AdFormatBehaviour& b = SimulatedAdNetwork::Instance().config().of(AdFormat::Rewarded);
  return {b.rewardType, b.rewardAmount};
}

Reward RewardedInterstitialAd::GetRewardItem() const {
  const AdFormatBehaviour& b = SimulatedAdNetwork::Instance().config().of(AdFormat::RewardedInterstitial);
  return {b.rewardType, b.rewardAmount};
}

}  // namespace engine::ads
