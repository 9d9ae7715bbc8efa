#pragma once

#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"

namespace engine {

// SDL's accelerometers report m/s^2 and the push that holds the device up against gravity (a pad
// or phone lying face up reads +9.8 on z); the game reads gravity's pull in g (face up is
// (0, 0, -1)), so tilting the device's right side down reads x > 0 and steers right.
inline Vector3 AccelerationInG(const float sdl[3]) {
  constexpr float kStandardGravity = 9.80665f;
  return Vector3(-sdl[0] / kStandardGravity, -sdl[1] / kStandardGravity, -sdl[2] / kStandardGravity);
}

// A touch at SDL's normalised window position (0..1, origin top-left) in the game's screen pixels
// (drawable pixels, origin bottom-left).
inline Vector2 TouchToPixels(float nx, float ny, int drawableW, int drawableH) {
  return Vector2(nx * static_cast<float>(drawableW), (1.0f - ny) * static_cast<float>(drawableH));
}

}  // namespace engine
