#pragma once

#include "platform/core/Ref.h"
#include "platform/core/VMX_Singleton.h"
#include "platform/core/Vector3.h"

namespace game {

// The moving camera point of the player camera's CINEMATIC mode: it flies 10 m ahead of the vehicle
// looking back at it. It runs whatever the rig's mode, so it is in place when the view is entered.
// Designers may animate `pivot` below it; the rig rides on the pivot.
class VMX_CinematicCamera : public engine::VMX_Singleton<VMX_CinematicCamera> {
 public:
  // Height of a pivot we make ourselves above the point that follows the vehicle, m.
  static constexpr float kLensHeight = 1.6f;

  engine::Ref<engine::SceneObject> pivot;
  float targetFOV = 60.0f;

  // The pivot, created as the child "Pivot" kLensHeight up when missing (the rig asks before
  // parenting to it).
  engine::SceneObject* Pivot();
  const engine::Vector3& followPoint() const { return targetPosition; }

  void Awake() override;
  void Update() override;

 private:
  engine::Vector3 targetPosition;
};

}  // namespace game
