/*
 * Supplies four-component float arithmetic in the same style as Vector2 and Vector3, and converts
 * to and from both. w takes part like any other component in lengths, dot products, interpolation
 * and comparison, with no special treatment for homogeneous points. Operators and static functions
 * return new values, while Set, Normalize and the compound operators modify the object. The type
 * keeps no state beyond its components.
 */
#pragma once

#include <cmath>
#include <iosfwd>

#include "platform/core/Mathf.h"
#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"

namespace engine {

// 4D vector (homogeneous points, shader parameters, matrix columns). Unity semantics.
struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  // Zero limit for normalized() and, squared, for operator==.
  static constexpr float kEpsilon = 0.00001f;

  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr Vector4(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(0.0f) {}
  // w defaults to 0, which a 4x4 transform treats as a direction without translation; pass 1 for a
  // point.
  explicit constexpr Vector4(const Vector3& v, float w_ = 0.0f) : x(v.x), y(v.y), z(v.z), w(w_) {}
  explicit constexpr Vector4(const Vector2& v, float z_ = 0.0f, float w_ = 0.0f) : x(v.x), y(v.y), z(z_), w(w_) {}
  // Drops w without dividing by it: (2, 4, 6, 2) becomes (2, 4, 6), so a perspective divide is up
  // to the caller.
  explicit constexpr operator Vector3() const { return {x, y, z}; }
  explicit constexpr operator Vector2() const { return {x, y}; }

  // Defined after the class, where Vector4 is complete and can be constexpr.
  static const Vector4 zero, one, positiveInfinity, negativeInfinity;

  // 0 -> x, 1 -> y, 2 -> z, anything else reads w (never throws).
  constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  constexpr void Set(float nx, float ny, float nz, float nw) { x = nx; y = ny; z = nz; w = nw; }

  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  Vector4 normalized() const {
    const float mag = magnitude();
    // Divides by the full 4D length, w included, so a point with w = 1 does not end up with a unit
    // xyz part.
    return mag > kEpsilon ? Vector4(x / mag, y / mag, z / mag, w / mag) : Vector4();
  }
  void Normalize() { *this = normalized(); }

  constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
  constexpr Vector4& operator+=(const Vector4& o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
  constexpr Vector4& operator-=(const Vector4& o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
  constexpr Vector4& operator*=(float d) { x *= d; y *= d; z *= d; w *= d; return *this; }
  constexpr Vector4& operator/=(float d) { x /= d; y /= d; z /= d; w /= d; return *this; }

  static constexpr float Dot(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  static float Distance(const Vector4& a, const Vector4& b) {
    return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w).magnitude();
  }
  static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
  }
  static constexpr Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
    // Clamping first means t = 1.5 gives the same result as t = 1.
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta) {
    const Vector4 d(target.x - current.x, target.y - current.y, target.z - current.z, target.w - current.w);
    const float sq = d.sqrMagnitude();
    // Arrival returns target exactly. Equal inputs must stop here to avoid dividing by zero, and a
    // negative step skips the distance test so that it moves away from the target.
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    // From zero to (2, 2, 2, 2) the distance is 4, so a step of 1 gives k = 0.25 and 0.5 in each
    // component.
    const float k = maxDistanceDelta / std::sqrt(sq);
    return {current.x + d.x * k, current.y + d.y * k, current.z + d.z * k, current.w + d.w * k};
  }
  static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
  }
  static constexpr Vector4 Project(const Vector4& a, const Vector4& b) {
    const float sq = Dot(b, b);
    // A near-zero b gives no direction, so the result is the zero vector instead of a division by
    // zero.
    if (sq < Mathf::Epsilon) return {};
    // b may have any other length: (1, 2, 3, 4) on (0, 0, 0, 2) has k = 8 / 4 = 2 and gives (0, 0,
    // 0, 4).
    const float k = Dot(a, b) / sq;
    return {b.x * k, b.y * k, b.z * k, b.w * k};
  }
  static constexpr Vector4 Min(const Vector4& a, const Vector4& b) {
    // Picks per component, so the result may equal neither input: (1, 5, 0, 0) and (3, 2, 0, 0)
    // give (1, 2, 0, 0).
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
  }
  static constexpr Vector4 Max(const Vector4& a, const Vector4& b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
  }
};

inline constexpr Vector4 Vector4::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::one{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Vector4 Vector4::positiveInfinity{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity,
                                                   Mathf::Infinity};
inline constexpr Vector4 Vector4::negativeInfinity{Mathf::NegativeInfinity, Mathf::NegativeInfinity,
                                                   Mathf::NegativeInfinity, Mathf::NegativeInfinity};

constexpr Vector4 operator+(const Vector4& a, const Vector4& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Vector4 operator-(const Vector4& a, const Vector4& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Vector4 operator*(const Vector4& a, float d) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
constexpr Vector4 operator*(float d, const Vector4& a) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
// d must be nonzero for a finite result; there is no check here.
constexpr Vector4 operator/(const Vector4& a, float d) { return {a.x / d, a.y / d, a.z / d, a.w / d}; }
// Approximate, as Unity: squared distance below 1e-10.
constexpr bool operator==(const Vector4& a, const Vector4& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z, dw = a.w - b.w;
  // A difference in w alone is enough to make two vectors unequal, and a NaN in any component
  // makes the test false.
  return dx * dx + dy * dy + dz * dz + dw * dw < Vector4::kEpsilon * Vector4::kEpsilon;
}
constexpr bool operator!=(const Vector4& a, const Vector4& b) { return !(a == b); }

std::ostream& operator<<(std::ostream& os, const Vector4& v);

}  // namespace engine
