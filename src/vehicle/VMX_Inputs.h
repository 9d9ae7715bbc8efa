#pragma once

#include "platform/core/Vector2.h"

namespace game {

// The driver-input record. The input manager and the on-screen controls each own one; vehicles hold
// the one they read through a shared pointer, so a refresh by its owner is seen by every reader.
struct VMX_Inputs {
  float throttleInput = 0.0f;   ///< 0..1
  float brakeInput = 0.0f;      ///< 0..1
  float clutchInput = 0.0f;     ///< 0..1, 1 = disengaged
  float handbrakeInput = 0.0f;  ///< 0..1
  float boostInput = 0.0f;      ///< 0..1
  float steerInput = 0.0f;      ///< right positive; the controller clamps into -1..1
  int gearInput = 0;            ///< H-shifter gear index; -1 reverse, -2 neutral
  float orbitX = 0.0f;          ///< camera orbit request of this frame, sideways
  float orbitY = 0.0f;          ///< camera orbit request of this frame, up and down
  engine::Vector2 scroll{0.0f, 0.0f};  ///< camera zoom request; the camera uses y
};

}  // namespace game
