/*
 * Holds the longer direction operations of Vector3, plus printing. Both rotating functions split
 * their inputs into length and unit direction, turn within the plane the directions span and scale
 * the result back. The file-local helpers supply that plane's second axis, even for opposite
 * inputs.
 */
#include "platform/core/Vector3.h"

#include <ostream>

namespace engine {

namespace {

// Some unit vector perpendicular to the unit vector n (for the 180-degree cases).
Vector3 AnyPerpendicular(const Vector3& n) {
  // Uses the pair of axes that holds at least half of the squared length, so the divisor stays
  // well away from zero; (0, 0, 1) gives (0, -1, 0).
  if (std::fabs(n.z) > 0.70710678f) {
    const float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
    return {0.0f, -n.z * k, n.y * k};
  }
  const float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
  return {-n.y * k, n.x * k, 0.0f};
}

// The unit vector in the plane of unit vectors a and b, perpendicular to a, on b's side.
Vector3 PerpendicularTowards(const Vector3& a, const Vector3& b, float dot) {
  Vector3 perp = b - a * dot;
  const float len = perp.magnitude();
  // Parallel or opposite vectors span no plane, so any perpendicular will serve.
  if (len < 1e-6f) return AnyPerpendicular(a);
  return perp / len;
}

float ClampedMove(float from, float to, float maxDelta) {
  const float delta = to - from;
  return delta > 0.0f ? from + Mathf::Min(delta, maxDelta) : from - Mathf::Min(-delta, maxDelta);
}

}  // namespace

Vector3 Vector3::SlerpUnclamped(const Vector3& a, const Vector3& b, float t) {
  const float lenA = a.magnitude(), lenB = b.magnitude();
  // A near-zero vector has no usable direction, hence the straight interpolation.
  if (lenA < kEpsilon || lenB < kEpsilon) return LerpUnclamped(a, b, t);
  const Vector3 da = a / lenA, db = b / lenB;
  const float dot = Mathf::Clamp(Dot(da, db), -1.0f, 1.0f);
  const float length = lenA + (lenB - lenA) * t;
  // For nearly equal directions perp would be mostly rounding error, so a normalized lerp stands
  // in for the arc.
  if (dot > 1.0f - kEpsilon) return LerpUnclamped(da, db, t).normalized() * length;
  const float angle = std::acos(dot) * t;
  const Vector3 perp = PerpendicularTowards(da, db, dot);
  return (da * std::cos(angle) + perp * std::sin(angle)) * length;
}

Vector3 Vector3::RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
  const float lenA = current.magnitude(), lenB = target.magnitude();
  if (lenA <= kEpsilon || lenB <= kEpsilon) return MoveTowards(current, target, maxMagnitudeDelta);
  const Vector3 da = current / lenA, db = target / lenB;
  const float dot = Dot(da, db);
  if (dot > 1.0f - kEpsilon) return MoveTowards(current, target, maxMagnitudeDelta);
  const float full = std::acos(Mathf::Clamp(dot, -1.0f, 1.0f));
  // Min stops the turn at the target direction; nearly opposite vectors take the step as given.
  const float angle = dot < -1.0f + kEpsilon ? maxRadiansDelta : Mathf::Min(maxRadiansDelta, full);
  const Vector3 perp = PerpendicularTowards(da, db, dot);
  return (da * std::cos(angle) + perp * std::sin(angle)) * ClampedMove(lenA, lenB, maxMagnitudeDelta);
}

void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent) {
  const float len = normal.magnitude();
  normal = len > kEpsilon ? normal / len : Vector3(1.0f, 0.0f, 0.0f);
  // Relies on normal being unit length by now: (1, 1, 0) against (0, 1, 0) leaves (1, 0, 0).
  tangent -= normal * Dot(normal, tangent);
  const float tl = tangent.magnitude();
  tangent = tl > kEpsilon ? tangent / tl : AnyPerpendicular(normal);
}

std::ostream& operator<<(std::ostream& os, const Vector3& v) {
  return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

}  // namespace engine
