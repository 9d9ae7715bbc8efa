#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace engine {
class SceneObject;
}

namespace game {

// A 3-2-1 countdown panel before an interstitial: the interstitial is asked for on "1", the panel
// shows "0" from second 3 and closes itself after 4 seconds. All in game time, so a paused game
// holds it on "3".
class NextAdsScreen : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> thre;
  engine::Ref<engine::SceneObject> two;
  engine::Ref<engine::SceneObject> one;
  engine::Ref<engine::SceneObject> zero;

  void OnEnable() override;
  void PanlOff();

 private:
  engine::Routine Textbtn();
};

}  // namespace game
