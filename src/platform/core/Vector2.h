/*
 * Supplies 2D float arithmetic as a small value type. The operators and static functions return
 * new vectors, while Set, Normalize and the compound operators change the object in place.
 * Interpolation and clamping lean on Mathf, and the shorter SmoothDamp overloads read
 * Time::deltaTime and pass on to the full one. SmoothDamp keeps its state in the caller's
 * currentVelocity, so the same variable has to be handed back on each step.
 */
#pragma once

#include <cmath>
#include <iosfwd>

#include "platform/core/Mathf.h"

namespace engine {

// 2D vector (screen positions, UI, stick input). Unity semantics, including approximate ==.
struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  // Lengths up to this count as zero in normalized(), and its square is the limit in operator==.
  static constexpr float kEpsilon = 0.00001f;
  // Guards the division in Angle, where it is compared with the product of the two lengths.
  static constexpr float kEpsilonNormalSqrt = 1e-15f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  // Declared here and defined after the class, because a constexpr member of type Vector2 needs
  // the completed type.
  static const Vector2 zero, one, up, down, left, right, positiveInfinity, negativeInfinity;

  // Index 0 is x; anything else reads y (out-of-range indices never throw in this engine).
  constexpr float& operator[](int i) { return i == 0 ? x : y; }
  constexpr float operator[](int i) const { return i == 0 ? x : y; }
  constexpr void Set(float nx, float ny) { x = nx; y = ny; }

  float magnitude() const { return std::sqrt(x * x + y * y); }
  constexpr float sqrMagnitude() const { return x * x + y * y; }
  Vector2 normalized() const {
    const float mag = magnitude();
    // The guard avoids dividing by a zero length; (3, 4) has length 5 and gives (0.6, 0.8).
    return mag > kEpsilon ? Vector2(x / mag, y / mag) : Vector2(0.0f, 0.0f);
  }
  void Normalize() { *this = normalized(); }

  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2& operator+=(const Vector2& o) { x += o.x; y += o.y; return *this; }
  constexpr Vector2& operator-=(const Vector2& o) { x -= o.x; y -= o.y; return *this; }
  // Vector by vector works component by component; it is not a dot product.
  constexpr Vector2& operator*=(const Vector2& o) { x *= o.x; y *= o.y; return *this; }
  constexpr Vector2& operator/=(const Vector2& o) { x /= o.x; y /= o.y; return *this; }
  constexpr Vector2& operator*=(float d) { x *= d; y *= d; return *this; }
  constexpr Vector2& operator/=(float d) { x /= d; y /= d; return *this; }

  static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
  static float Distance(const Vector2& a, const Vector2& b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
  }
  static constexpr Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
    t = Mathf::Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
    const float tx = target.x - current.x, ty = target.y - current.y;
    const float sq = tx * tx + ty * ty;
    // A step that would reach or pass the target returns it exactly. The zero test prevents 0 / 0
    // below, and the sign test is needed because squaring hides the sign: a negative step moves
    // away from the target instead of landing on it.
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    const float dist = std::sqrt(sq);
    // From (0, 0) to (3, 4) with a step of 2, dist is 5 and the result is (1.2, 1.6).
    return {current.x + tx / dist * maxDistanceDelta, current.y + ty / dist * maxDistanceDelta};
  }
  static Vector2 ClampMagnitude(const Vector2& v, float maxLength) {
    const float sq = v.sqrMagnitude();
    // Comparing squares leaves the square root to vectors that are too long: (3, 4) with maxLength
    // 2.5 has 25 > 6.25, so k is 0.5 and the result is (1.5, 2).
    if (sq > maxLength * maxLength) {
      const float k = maxLength / std::sqrt(sq);
      return {v.x * k, v.y * k};
    }
    return v;
  }
  static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
  static constexpr Vector2 Min(const Vector2& a, const Vector2& b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
  }
  static constexpr Vector2 Max(const Vector2& a, const Vector2& b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
  }
  static constexpr Vector2 Perpendicular(const Vector2& d) { return {-d.y, d.x}; }  // 90 deg counter-clockwise
  // Expects a unit normal, since nothing here divides by its length. For dir (1, -1) and normal
  // (0, 1), Dot is -1, f is 2 and the result is (1, 1).
  static constexpr Vector2 Reflect(const Vector2& dir, const Vector2& normal) {
    const float f = -2.0f * Dot(normal, dir);
    return {f * normal.x + dir.x, f * normal.y + dir.y};
  }
  // Unsigned angle in degrees, 0..180.
  static float Angle(const Vector2& from, const Vector2& to) {
    const float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < kEpsilonNormalSqrt) return 0.0f;
    // Rounding can push the quotient just past 1 or -1, where acos returns NaN, so it is clamped
    // first.
    const float dot = Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(dot) * Mathf::Rad2Deg;
  }
  // Signed angle in degrees, positive counter-clockwise (from x towards y).
  static float SignedAngle(const Vector2& from, const Vector2& to) {
    // The sign comes from the z component of the cross product: from (1, 0) to (0, 1) it is 1,
    // giving +90.
    return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
  }

  // Takes target by value because the body reassigns it.
  static Vector2 SmoothDamp(const Vector2& current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
  static Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity,
                            float smoothTime, float maxSpeed) {
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, Time::deltaTime);
  }
  static Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity,
                            float smoothTime) {
    // An infinite maxSpeed makes the allowed change infinite, so the length test fails and no cap
    // applies.
    return SmoothDamp(current, target, currentVelocity, smoothTime, Mathf::Infinity, Time::deltaTime);
  }
};

inline constexpr Vector2 Vector2::zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::one{1.0f, 1.0f};
inline constexpr Vector2 Vector2::up{0.0f, 1.0f};
inline constexpr Vector2 Vector2::down{0.0f, -1.0f};
inline constexpr Vector2 Vector2::left{-1.0f, 0.0f};
inline constexpr Vector2 Vector2::right{1.0f, 0.0f};
inline constexpr Vector2 Vector2::positiveInfinity{Mathf::Infinity, Mathf::Infinity};
inline constexpr Vector2 Vector2::negativeInfinity{Mathf::NegativeInfinity, Mathf::NegativeInfinity};

constexpr Vector2 operator+(const Vector2& a, const Vector2& b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator-(const Vector2& a, const Vector2& b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2 operator*(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
constexpr Vector2 operator/(const Vector2& a, const Vector2& b) { return {a.x / b.x, a.y / b.y}; }
constexpr Vector2 operator*(const Vector2& a, float d) { return {a.x * d, a.y * d}; }
constexpr Vector2 operator*(float d, const Vector2& a) { return {a.x * d, a.y * d}; }
constexpr Vector2 operator/(const Vector2& a, float d) { return {a.x / d, a.y / d}; }
// Approximate, as Unity: squared distance below 1e-10.
constexpr bool operator==(const Vector2& a, const Vector2& b) {
  const float dx = a.x - b.x, dy = a.y - b.y;
  // Nearness does not chain: a may equal b and b equal c while a and c differ. Infinite components
  // subtract to NaN, so positiveInfinity does not compare equal to itself.
  return dx * dx + dy * dy < Vector2::kEpsilon * Vector2::kEpsilon;
}
constexpr bool operator!=(const Vector2& a, const Vector2& b) { return !(a == b); }

inline Vector2 Vector2::SmoothDamp(const Vector2& current, Vector2 target, Vector2& currentVelocity,
                                   float smoothTime, float maxSpeed, float deltaTime) {
  // Same Gems-4 ease as Mathf::SmoothDamp, with the speed cap on the length of the change.
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // Rational approximation of e^-x; with smoothTime 1 and deltaTime 0.1, x is 0.2 and exp is about
  // 0.819.
  const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float cx = current.x - target.x, cy = current.y - target.y;
  // Kept for the overshoot test, because target is overwritten below.
  const Vector2 originalTo = target;

  const float maxChange = maxSpeed * smoothTime;
  const float sq = cx * cx + cy * cy;
  if (sq > maxChange * maxChange) {
    const float mag = std::sqrt(sq);
    cx = cx / mag * maxChange;
    cy = cy / mag * maxChange;
  }
  // Pulls the working target in to the capped distance; without a cap this gives back the same
  // point, up to rounding.
  target.x = current.x - cx;
  target.y = current.y - cy;

  // Both terms need the old velocity, so they come before it is overwritten. Starting at rest at 0
  // with target 10, smoothTime 1 and deltaTime 0.1, tx is -2, the new velocity about 3.28 and out
  // about 0.17.
  const float tx = (currentVelocity.x + omega * cx) * deltaTime;
  const float ty = (currentVelocity.y + omega * cy) * deltaTime;
  currentVelocity.x = (currentVelocity.x - omega * tx) * exp;
  currentVelocity.y = (currentVelocity.y - omega * ty) * exp;
  Vector2 out{target.x + (cx + tx) * exp, target.y + (cy + ty) * exp};

  const float ox = originalTo.x - current.x, oy = originalTo.y - current.y;
  // A positive dot product means out lies beyond the original target as seen from current, so the
  // motion ends there instead of swinging back.
  if (ox * (out.x - originalTo.x) + oy * (out.y - originalTo.y) > 0.0f) {
    out = originalTo;
    currentVelocity = Vector2(0.0f, 0.0f);  // Unity's (out - originalTo) / deltaTime, i.e. zero
  }
  return out;
}

std::ostream& operator<<(std::ostream& os, const Vector2& v);

}  // namespace engine
