#pragma once

namespace game {

// One forward gear: its ratio, its top speed and the speed at which the automatic box takes the next.
struct Gear {
  float maxRatio = 0.0f;
  int maxSpeed = 0;                // km/h
  int targetSpeedForNextGear = 0;  // km/h

  void SetGear(float ratio, int speed, int targetSpeed) {
    maxRatio = ratio;
    maxSpeed = speed;
    targetSpeedForNextGear = targetSpeed;
  }
};

}  // namespace game
