#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace game {

// The outcome panel that presents the rival as the winner: pays the rival 200 each time it opens.
class FailPanel : public engine::Component {
 public:
  static constexpr int kPayout = 200;

  // --- editor-set -------------------------------------------------------------------------------
  std::vector<engine::Ref<engine::SceneObject>> AiAvatar;  // by "aiavtr"
  std::vector<engine::Ref<engine::SceneObject>> AiName;    // by "ainme"
  engine::Ref<engine::Text> AiCoins;
  std::vector<engine::Ref<engine::SceneObject>> AnimatnObj;

  void OnEnable() override;
  engine::Routine StartAvatr(float delay);
};

}  // namespace game
