#pragma once

#include "platform/core/VMX_Singleton.h"
#include "platform/core/Vector3.h"

namespace game {

class TractorCamera;
class TractorController;

// The roadside camera point of the player camera's FIXED mode: it waits ahead of the vehicle, films
// it passing with a narrowing field of view, and jumps ahead again once the vehicle is far away.
class VMX_FixedCamera : public engine::VMX_Singleton<VMX_FixedCamera> {
 public:
  float maxDistance = 50.0f;  // m to the vehicle beyond which it moves
  float minimumFOV = 20.0f;   // degrees when the vehicle is far
  float maximumFOV = 60.0f;   // degrees when it is near
  bool canTrackNow = false;   // set by the rig while the roadside view is active
  // A camera made on demand stands at the world origin, often inside the tractor: it takes its
  // first spot by the jump-ahead rule as soon as the view starts. A designer who places the camera
  // turns this off to have the view start from there.
  bool placeOnFirstUse = true;

  // Jumps up to 45 m ahead of the vehicle, within 15 degrees of its heading, or onto the first
  // obstacle in that direction. Only while tracking a live target; says whether it moved.
  bool ChangePosition();
  // The rig's roadside set-up: tracking on, and the first spot taken when it still needs one.
  void BeginTracking();

  float currentDistance() const { return distance; }
  const engine::Vector3& lookTarget() const { return targetPosition; }

  void LateUpdate() override;

 private:
  // The scene manager's player camera and its live target, or false.
  static bool Tracked(TractorCamera*& rig, TractorController*& vehicle);

  engine::Vector3 targetPosition;
  float distance = 0.0f;
};

}  // namespace game
