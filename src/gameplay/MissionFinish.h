#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace game {

// The result panel: next and replay buttons, the race's payout 1.5 s after it opens, and both
// coin balances kept current.
class MissionFinish : public engine::Component {
 public:
  static constexpr float kPayoutSeconds = 1.5f;
  static constexpr int kPayout = 200;

  // --- editor-set -------------------------------------------------------------------------------
  engine::Ref<engine::Text> UserCoins;
  engine::Ref<engine::Text> AiCoins;
  engine::Ref<engine::SceneObject> Winner;
  engine::Ref<engine::SceneObject> Looser;
  engine::Ref<engine::SceneObject> NextBtn;
  engine::Ref<engine::SceneObject> PlayAgian;  // replay, after a field's last level
  engine::Ref<engine::SceneObject> Pagt;       // replay beside the next-level button

  void OnEnable() override;
  void Update() override;
  void AnimationOn();
};

}  // namespace game
