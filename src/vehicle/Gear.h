#pragma once

namespace game {

// One forward gear: its ratio, its top speed and the speed at which the automatic box takes the next.
struct Gear {
  float maxRatio = 0.0f;            ///< gear ratio, 0..10
  int maxSpeed = 0;                ///< top speed of the gear (km/h), 0..500
  int targetSpeedForNextGear = 0;  ///< speed at which the next gear is taken (km/h), 0..500

  void SetGear(float ratio, int speed, int targetSpeed) {
    maxRatio = ratio;
    maxSpeed = speed;
    targetSpeedForNextGear = targetSpeed;
  }
};

}  // namespace game
