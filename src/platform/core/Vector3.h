/*
 * Supplies 3D float arithmetic on the left-handed axes, from plain operators up to projection,
 * rotation and damping. Short operations are defined inline here, while the spherical ones and
 * OrthoNormalize are only declared. Static functions return new vectors, except that
 * OrthoNormalize rewrites both arguments and SmoothDamp updates the caller's currentVelocity. That
 * velocity is the only memory SmoothDamp has between steps, so each moving value needs its own
 * variable, and the shorter overloads take the step length from Time::deltaTime.
 */
#pragma once

#include <cmath>
#include <iosfwd>

#include "platform/core/Mathf.h"
#include "platform/core/Vector2.h"

namespace engine {

// 3D vector. Engine axes: x right, y up, z forward (left-handed). Unity semantics throughout,
// including the approximate == (squared distance below 1e-10).
struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  // Shared limit for treating a length as zero and, squared, for operator==.
  static constexpr float kEpsilon = 0.00001f;
  // Much smaller than kEpsilon because Angle compares it with a product of two lengths: two
  // vectors of length 1e-5 give 1e-10 and still get a real angle.
  static constexpr float kEpsilonNormalSqrt = 1e-15f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}
  // Vector2 <-> Vector3 are explicit here (Unity's are implicit) so mixed arithmetic never
  // silently picks a conversion.
  explicit constexpr Vector3(const Vector2& v, float z_ = 0.0f) : x(v.x), y(v.y), z(z_) {}
  // Drops z, so converting to Vector2 and back loses it.
  explicit constexpr operator Vector2() const { return {x, y}; }

  // These can only be defined below the class, once Vector3 is a complete type.
  static const Vector3 zero, one, up, down, left, right, forward, back, positiveInfinity, negativeInfinity;

  // 0 -> x, 1 -> y, anything else reads z (out-of-range indices never throw in this engine).
  constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  // Returns a copy, so writing through an index needs a non-const vector.
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  constexpr void Set(float nx, float ny, float nz) { x = nx; y = ny; z = nz; }

  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  // Zero when the length is at most 1e-5, as Unity.
  Vector3 normalized() const {
    const float mag = magnitude();
    // Short vectors become zero rather than being blown up from rounding noise; callers that need
    // a direction should expect a zero result.
    return mag > kEpsilon ? Vector3(x / mag, y / mag, z / mag) : Vector3(0.0f, 0.0f, 0.0f);
  }
  void Normalize() { *this = normalized(); }

  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr Vector3& operator*=(float d) { x *= d; y *= d; z *= d; return *this; }
  constexpr Vector3& operator/=(float d) { x /= d; y /= d; z /= d; return *this; }

  static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The order of the arguments sets the sign: Cross(right, up) is forward, and Cross(up, right) is
  // back.
  static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Magnitude(const Vector3& v) { return v.magnitude(); }
  static constexpr float SqrMagnitude(const Vector3& v) { return v.sqrMagnitude(); }
  static Vector3 Normalize(const Vector3& v) { return v.normalized(); }
  static float Distance(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  static constexpr Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    // Holds the result between a and b; LerpUnclamped extrapolates instead, so t = 2 there gives a
    // point as far beyond b as b is from a.
    t = Mathf::Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    const float tx = target.x - current.x, ty = target.y - current.y, tz = target.z - current.z;
    const float sq = tx * tx + ty * ty + tz * tz;
    // Returning target itself lets callers detect arrival without rounding error. Equal points
    // must leave here, as sq is the divisor's source below, and a negative step has to be kept out
    // because its square would look like a reachable distance.
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    // From the origin to (2, 3, 6) the distance is 7, so a step of 3.5 gives k = 0.5 and (1, 1.5,
    // 3).
    const float k = maxDistanceDelta / std::sqrt(sq);
    return {current.x + tx * k, current.y + ty * k, current.z + tz * k};
  }
  static Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    const float sq = v.sqrMagnitude();
    if (sq > maxLength * maxLength) {
      // Reached only when sq is above a square, hence above zero, so the division is defined.
      // Scaling all components by one factor keeps the direction.
      const float k = maxLength / std::sqrt(sq);
      return {v.x * k, v.y * k, v.z * k};
    }
    return v;
  }
  static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  // Changes this vector in place, unlike the static Scale above, which returns the product.
  void Scale(const Vector3& s) { x *= s.x; y *= s.y; z *= s.z; }
  static constexpr Vector3 Min(const Vector3& a, const Vector3& b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
  }
  static constexpr Vector3 Max(const Vector3& a, const Vector3& b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
  }
  static constexpr Vector3 Project(const Vector3& v, const Vector3& onNormal) {
    const float sq = Dot(onNormal, onNormal);
    // A zero onNormal gives no line to project on, and the division below would be 0 / 0.
    if (sq < Mathf::Epsilon) return {0.0f, 0.0f, 0.0f};
    // Dividing by the squared length means onNormal need not be normalized: (3, 4, 0) on (2, 0, 0)
    // has k = 6 / 4 = 1.5 and gives (3, 0, 0).
    const float k = Dot(v, onNormal) / sq;
    return {onNormal.x * k, onNormal.y * k, onNormal.z * k};
  }
  static constexpr Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
    const float sq = Dot(planeNormal, planeNormal);
    // Without a plane direction there is nothing to remove, so v comes back unchanged, matching
    // the zero that Project returns for the same input.
    if (sq < Mathf::Epsilon) return v;
    const float k = Dot(v, planeNormal) / sq;
    // Subtracts the part along the normal: (3, 4, 0) with normal (0, 2, 0) has k = 8 / 4 = 2 and
    // gives (3, 0, 0).
    return {v.x - planeNormal.x * k, v.y - planeNormal.y * k, v.z - planeNormal.z * k};
  }
  // Here the normal must be unit length, unlike in Project, because f is not divided by its
  // squared length; a normal of length 2 would scale the correction by 4.
  static constexpr Vector3 Reflect(const Vector3& dir, const Vector3& normal) {
    const float f = -2.0f * Dot(normal, dir);
    return {f * normal.x + dir.x, f * normal.y + dir.y, f * normal.z + dir.z};
  }
  // Unsigned angle in degrees, 0..180 (0 when either vector is zero).
  static float Angle(const Vector3& from, const Vector3& to) {
    const float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < kEpsilonNormalSqrt) return 0.0f;
    // acos is defined only on -1..1, and rounding can leave parallel vectors a little outside it.
    const float dot = Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(dot) * Mathf::Rad2Deg;
  }
  // Angle in degrees, signed by which side of axis the rotation from -> to turns (left-handed:
  // SignedAngle(forward, right, up) == +90).
  static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    // Only the side of axis matters, not its length. When axis is perpendicular to the cross
    // product the dot product is zero, and the sign is whatever Mathf::Sign gives for 0.
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
  }

  // Spherical interpolation of directions, with the lengths interpolated linearly.
  static Vector3 Slerp(const Vector3& a, const Vector3& b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }
  // With t outside 0..1 it turns on past the ends of the arc. Halfway from (2, 0, 0) to (0, 0, 4)
  // it gives length 3 at 45 degrees, about (2.12, 0, 2.12).
  static Vector3 SlerpUnclamped(const Vector3& a, const Vector3& b, float t);
  // Rotates current towards target by at most maxRadiansDelta and changes its length by at most
  // maxMagnitudeDelta (Unity's Vector3.RotateTowards; the angle is in radians there too).
  static Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                               float maxMagnitudeDelta);
  // Normalizes normal and makes tangent normalized and perpendicular to it.
  static void OrthoNormalize(Vector3& normal, Vector3& tangent);

  // The full form takes the step length explicitly, for callers that do not advance by
  // Time::deltaTime. target is a by-value copy because the body reassigns it.
  static Vector3 SmoothDamp(const Vector3& current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
  static Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity,
                            float smoothTime, float maxSpeed) {
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, Time::deltaTime);
  }
  static Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity,
                            float smoothTime) {
    // With infinite maxSpeed the length test in the full form is false, so the gap is used whole.
    return SmoothDamp(current, target, currentVelocity, smoothTime, Mathf::Infinity, Time::deltaTime);
  }
};

inline constexpr Vector3 Vector3::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 Vector3::up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3::down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 Vector3::left{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Vector3::back{0.0f, 0.0f, -1.0f};
inline constexpr Vector3 Vector3::positiveInfinity{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
inline constexpr Vector3 Vector3::negativeInfinity{Mathf::NegativeInfinity, Mathf::NegativeInfinity,
                                                   Mathf::NegativeInfinity};

constexpr Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vector3 operator*(const Vector3& a, float d) { return {a.x * d, a.y * d, a.z * d}; }
constexpr Vector3 operator*(float d, const Vector3& a) { return {a.x * d, a.y * d, a.z * d}; }
constexpr Vector3 operator/(const Vector3& a, float d) { return {a.x / d, a.y / d, a.z / d}; }
// Approximate, as Unity: squared distance below 1e-10.
constexpr bool operator==(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  // Infinite components subtract to NaN and make this false, so positiveInfinity ==
  // positiveInfinity does not hold; test the components directly for that.
  return dx * dx + dy * dy + dz * dz < Vector3::kEpsilon * Vector3::kEpsilon;
}
constexpr bool operator!=(const Vector3& a, const Vector3& b) { return !(a == b); }

inline Vector3 Vector3::SmoothDamp(const Vector3& current, Vector3 target, Vector3& currentVelocity,
                                   float smoothTime, float maxSpeed, float deltaTime) {
  // Same Gems-4 ease as Mathf::SmoothDamp, with the speed cap on the length of the change.
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  // Finite because smoothTime was just raised to at least 0.0001, even if the caller passes 0 or a
  // negative value.
  const float omega = 2.0f / smoothTime;
  // With deltaTime 0, as when paused, x is 0 and exp is 1, so out comes back to current and the
  // velocity is left as it was.
  const float x = omega * deltaTime;
  const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float cx = current.x - target.x, cy = current.y - target.y, cz = current.z - target.z;
  const Vector3 originalTo = target;

  const float maxChange = maxSpeed * smoothTime;
  const float sq = cx * cx + cy * cy + cz * cz;
  // Capping the length rather than each axis keeps the direction of travel. With maxSpeed 5 and
  // smoothTime 1, a gap of 10 is treated as a gap of 5.
  if (sq > maxChange * maxChange) {
    const float mag = std::sqrt(sq);
    cx = cx / mag * maxChange;
    cy = cy / mag * maxChange;
    cz = cz / mag * maxChange;
  }
  // The spring now aims at this nearer point; originalTo still holds the real goal for the
  // overshoot test.
  target.x = current.x - cx;
  target.y = current.y - cy;
  target.z = current.z - cz;

  // Read the old velocity here, before the next three lines replace it.
  const float tx = (currentVelocity.x + omega * cx) * deltaTime;
  const float ty = (currentVelocity.y + omega * cy) * deltaTime;
  const float tz = (currentVelocity.z + omega * cz) * deltaTime;
  currentVelocity.x = (currentVelocity.x - omega * tx) * exp;
  currentVelocity.y = (currentVelocity.y - omega * ty) * exp;
  currentVelocity.z = (currentVelocity.z - omega * tz) * exp;
  Vector3 out{target.x + (cx + tx) * exp, target.y + (cy + ty) * exp, target.z + (cz + tz) * exp};

  const float ox = originalTo.x - current.x, oy = originalTo.y - current.y, oz = originalTo.z - current.z;
  // Compares the direction to the goal with the direction from the goal to out; when they agree,
  // the step went past it, and the result is pinned to the goal.
  if (ox * (out.x - originalTo.x) + oy * (out.y - originalTo.y) + oz * (out.z - originalTo.z) > 0.0f) {
    out = originalTo;
    currentVelocity = Vector3(0.0f, 0.0f, 0.0f);  // Unity's (out - originalTo) / deltaTime, i.e. zero
  }
  return out;
}

std::ostream& operator<<(std::ostream& os, const Vector3& v);

}  // namespace engine
