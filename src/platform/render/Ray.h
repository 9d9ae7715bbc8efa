#pragma once

#include "platform/core/Vector3.h"

namespace engine {

// A half-line from origin along a unit direction (a zero direction stays zero).
struct Ray {
  Vector3 origin;
  Vector3 direction{0, 0, 1};

  Ray() = default;
  Ray(const Vector3& o, const Vector3& d) : origin(o), direction(d.normalized()) {}
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
