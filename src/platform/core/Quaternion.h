#pragma once

#include <cmath>
#include <iosfwd>

#include "platform/core/Mathf.h"
#include "platform/core/Vector3.h"

namespace engine {

// Unit quaternion rotation, Unity's conventions: angles in degrees, left-handed axes (x right,
// y up, z forward), positive angles turn clockwise when looking along the axis (so a positive yaw
// turns forward towards right). Euler(x, y, z) rolls about z first, then pitches about x, then
// yaws about y: Euler(x, y, z) == AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward).
struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;  // default-constructed is identity (Unity's all-zero default is never useful)

  static constexpr float kEpsilon = 0.000001f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static const Quaternion identity;

  constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  constexpr void Set(float nx, float ny, float nz, float nw) { x = nx; y = ny; z = nz; w = nw; }

  // --- construction ----------------------------------------------------------------------------
  static Quaternion Euler(float xDeg, float yDeg, float zDeg) {
    const float hx = xDeg * (0.5f * Mathf::Deg2Rad), hy = yDeg * (0.5f * Mathf::Deg2Rad),
                hz = zDeg * (0.5f * Mathf::Deg2Rad);
    const float sx = std::sin(hx), cx = std::cos(hx);
    const float sy = std::sin(hy), cy = std::cos(hy);
    const float sz = std::sin(hz), cz = std::cos(hz);
    return FromHalfAngles(sx, cx, sy, cy, sz, cz);
  }
  static Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }
  // Euler from the sines and cosines of the half angles, for callers that keep some of them
  // (qy * qx * qz expanded).
  static constexpr Quaternion FromHalfAngles(float sx, float cx, float sy, float cy, float sz, float cz) {
    return {cy * sx * cz + sy * cx * sz,
            sy * cx * cz - cy * sx * sz,
            cy * cx * sz - sy * sx * cz,
            cy * cx * cz + sy * sx * sz};
  }

  // Rotation of angleDeg about axis (any length; a zero axis gives identity).
  static Quaternion AngleAxis(float angleDeg, const Vector3& axis) {
    const float len = axis.magnitude();
    if (len < Vector3::kEpsilon) return {};
    const float half = angleDeg * (0.5f * Mathf::Deg2Rad);
    const float s = std::sin(half) / len;
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
  }
  // The shortest rotation turning direction from onto direction to (identity if either is zero).
  static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
  // The rotation whose +z is forward and whose +y is as close to up as possible. A zero forward
  // gives identity; an up parallel to forward falls back to the shortest turn from +z to forward.
  static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up);
  void SetLookRotation(const Vector3& forward, const Vector3& up = Vector3::up) { *this = LookRotation(forward, up); }
  void SetFromToRotation(const Vector3& from, const Vector3& to) { *this = FromToRotation(from, to); }

  // --- queries ---------------------------------------------------------------------------------
  // Euler angles (degrees, each in [0, 360)) with Euler(eulerAngles()) == *this; the pitch is
  // taken in -90..90 (so 270..360 for negative). At the poles (pitch +-90) the roll is 0.
  Vector3 eulerAngles() const;
  // eulerAngles().y alone (the heading), without the pitch and roll.
  float yawDegrees() const;
  // angleDeg in [0, 360] and a unit axis; identity gives 0 about (1, 0, 0).
  void ToAngleAxis(float& angleDeg, Vector3& axis) const;

  static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // Angle in degrees between two rotations (0 when |dot| > 1 - 1e-6).
  static float Angle(const Quaternion& a, const Quaternion& b) {
    const float dot = Mathf::Min(std::fabs(Dot(a, b)), 1.0f);
    return dot > 1.0f - kEpsilon ? 0.0f : std::acos(dot) * 2.0f * Mathf::Rad2Deg;
  }
  // The conjugate: the inverse of a unit quaternion.
  static constexpr Quaternion Inverse(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }

  static Quaternion Normalize(const Quaternion& q) {
    const float mag = std::sqrt(Dot(q, q));
    if (mag < Mathf::Epsilon) return {};
    return {q.x / mag, q.y / mag, q.z / mag, q.w / mag};
  }
  Quaternion normalized() const { return Normalize(*this); }
  void Normalize() { *this = Normalize(*this); }

  // --- interpolation (all take the short way round) --------------------------------------------
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  // Normalized linear interpolation: cheaper than Slerp, fine for small steps.
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    const float s = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    return Normalize({a.x + t * (s * b.x - a.x), a.y + t * (s * b.y - a.y), a.z + t * (s * b.z - a.z),
                      a.w + t * (s * b.w - a.w)});
  }
  // Turns from towards to by at most maxDegreesDelta (a negative delta turns away).
  static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
  }
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

// a * b applies b first, then a.
constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
          a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
inline Quaternion& operator*=(Quaternion& a, const Quaternion& b) { return a = a * b; }

// Rotates the vector p by q.
constexpr Vector3 operator*(const Quaternion& q, const Vector3& p) {
  const float x = q.x * 2.0f, y = q.y * 2.0f, z = q.z * 2.0f;
  const float xx = q.x * x, yy = q.y * y, zz = q.z * z;
  const float xy = q.x * y, xz = q.x * z, yz = q.y * z;
  const float wx = q.w * x, wy = q.w * y, wz = q.w * z;
  return {(1.0f - (yy + zz)) * p.x + (xy - wz) * p.y + (xz + wy) * p.z,
          (xy + wz) * p.x + (1.0f - (xx + zz)) * p.y + (yz - wx) * p.z,
          (xz - wy) * p.x + (yz + wx) * p.y + (1.0f - (xx + yy)) * p.z};
}

// Same rotation within Unity's tolerance; q and -q count as equal.
inline bool operator==(const Quaternion& a, const Quaternion& b) {
  return std::fabs(Quaternion::Dot(a, b)) > 1.0f - Quaternion::kEpsilon;
}
inline bool operator!=(const Quaternion& a, const Quaternion& b) { return !(a == b); }

std::ostream& operator<<(std::ostream& os, const Quaternion& q);

}  // namespace engine
