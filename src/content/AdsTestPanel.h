#pragma once

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace game {

// The ads test scene's read-out: the facade's state (SDK, banner slots, full-screen slots, time
// scale), the coin balance and how often the facade buttons' callbacks ran. "Ready_<format>"
// marks are active while slot 0 of that format holds an ad that can show, so a scenario can wait
// for one.
class AdsTestPanel : public engine::Component {
 public:
  engine::Ref<engine::Text> stateText;
  engine::Ref<engine::Text> coinsText;
  engine::Ref<engine::Text> callbacksText;
  engine::Ref<engine::SceneObject> readyInterstitial;
  engine::Ref<engine::SceneObject> readyRewarded;
  engine::Ref<engine::SceneObject> readyRewardedInterstitial;

  int rewardCalls = 0;
  int failedCalls = 0;

  // Callbacks for the facade buttons: each counts its runs.
  std::function<void()> RewardCallback();
  std::function<void()> FailedCallback();

  void Update() override;
};

}  // namespace game
