#include "ads/Rewarded.h"

#include "ads/AdsController.h"
#include "platform/store/SettingsStore.h"

namespace game {

void Rewarded::Rewardedshow(const std::string& type) {
  engine::Ref<Rewarded> self(this);
  if (AdsController::Instance.exists())
    AdsController::Instance->ShowRewardedAd_Admob(
        [self] {
          if (self.exists()) self->GiveRewards();
        },
        [self] {
          if (self.exists()) self->ShowRewaInter();
        });
  // Set after the request returns: the reward arrives in a later frame and reads it then.
  RewardType = type;
}

void Rewarded::GiveRewards() {
  if (RewardType != "coins") return;
  engine::SettingsStore::SetInt("ucoins", engine::SettingsStore::GetInt("ucoins") + kCoinReward);
}

void Rewarded::ShowRewaInter() {
  if (!AdsController::Instance.exists()) return;
  engine::Ref<Rewarded> self(this);
  AdsController::Instance->ShowRewardedInterstitialAd_Admob([self] {
    if (self.exists()) self->GiveRewards();
  });
}

}  // namespace game
