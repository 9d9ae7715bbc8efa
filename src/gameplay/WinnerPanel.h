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

// The outcome panel that celebrates the player: pays 200 coins each time it opens.
class WinnerPanel : public engine::Component {
 public:
  static constexpr int kPayout = 200;

  // --- editor-set -------------------------------------------------------------------------------
  engine::Ref<engine::Text> Totlcoins;
  engine::Ref<engine::Text> Name;
  std::vector<engine::Ref<engine::SceneObject>> Avatar;      // by "avatar"
  std::vector<engine::Ref<engine::SceneObject>> AnimatnObj;  // pulse in turn

  void OnEnable() override;
  engine::Routine StartAvatr(float delay);
};

// The pulse both outcome panels play: each object in turn grows to 1.3 for 0.2 s, then 0.1 s rest.
engine::Routine PulseInTurn(std::vector<engine::Ref<engine::SceneObject>> objects, float delay);

}  // namespace game
