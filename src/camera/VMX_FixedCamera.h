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

  // Jumps up to 45 m ahead of the vehicle, within 15 degrees of its heading, or onto the first
  // obstacle in that direction. Only while tracking a live target.
  void ChangePosition();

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
