#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace engine {
class SceneObject;
}

namespace game {

// The finish display: an interstitial 2 s after it opens, the outcome 3.5 s after.
class FInishFinal : public engine::Component {
 public:
  static constexpr float kAdSeconds = 2.0f;
  static constexpr float kOutcomeSeconds = 3.5f;

  // --- editor-set -------------------------------------------------------------------------------
  engine::Ref<engine::SceneObject> Win;
  engine::Ref<engine::SceneObject> Lost;

  void OnEnable() override;
  void FinishP();  // reveals the outcome and takes the player's tractor away
  engine::Routine FinishPanel();
};

}  // namespace game
