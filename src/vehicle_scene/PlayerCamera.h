#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Vector2.h"

namespace engine {
class SceneObject;
}

namespace game {

class TractorController;

// What the scene manager asks of the player's camera rig. The rig lives in the camera layer, which
// builds on this one, and derives from this: the manager registers it, points it at the player's
// vehicle and cycles its views without knowing the rig itself.
class PlayerCamera : public engine::Component {
 public:
  virtual void SetTarget(TractorController* player) = 0;
  virtual void RemoveTarget() = 0;
  virtual void ChangeCamera() = 0;
  // A screen drag (delta in pixels) from the on-screen drag area orbits the view; a rig that
  // cannot orbit ignores it.
  virtual void OnDrag(const engine::Vector2& pointerDelta) { (void)pointerDelta; }

  // Raised on every enable with the rig's root; the scene manager takes its camera from it.
  static inline engine::Event<engine::SceneObject*> OnKTWCameraSpawned;
};

}  // namespace game
