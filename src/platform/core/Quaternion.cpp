#include "platform/core/Quaternion.h"

#include <ostream>

namespace engine {

namespace {

// Quaternion of the rotation matrix whose columns are the unit axes r (x), u (y), f (z).
Quaternion FromBasis(const Vector3& r, const Vector3& u, const Vector3& f) {
  const float m00 = r.x, m01 = u.x, m02 = f.x;
  const float m10 = r.y, m11 = u.y, m12 = f.y;
  const float m20 = r.z, m21 = u.z, m22 = f.z;
  const float trace = m00 + m11 + m22;
  Quaternion q;
  if (trace > 0.0f) {
    const float s = 0.5f / std::sqrt(trace + 1.0f);
    q = {(m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.25f / s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = 2.0f * std::sqrt(1.0f + m22 - m00 - m11);
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

// Some unit vector perpendicular to the unit vector n.
Vector3 AnyPerpendicular(const Vector3& n) {
  const Vector3 c = Vector3::Cross(std::fabs(n.x) < 0.9f ? Vector3::right : Vector3::up, n);
  return c.normalized();
}

// [0, 360): the wrap can round up to exactly 360 for tiny negative angles. An angle from atan2 is
// already within a turn, where fmod would hand it back unchanged (it is exact): skip the call then.
float WrapDegrees(double deg) {
  double d = std::fabs(deg) < 360.0 ? deg : std::fmod(deg, 360.0);
  if (d < 0.0) d += 360.0;
  float f = static_cast<float>(d);
  return f >= 360.0f ? 0.0f : f;
}

}  // namespace

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
  // In double: near-opposite directions make a + b tiny, and float loses the angle there.
  const double fl = std::sqrt(double(from.x) * from.x + double(from.y) * from.y + double(from.z) * from.z);
  const double tl = std::sqrt(double(to.x) * to.x + double(to.y) * to.y + double(to.z) * to.z);
  if (fl < Vector3::kEpsilon || tl < Vector3::kEpsilon) return identity;
  const double ax = from.x / fl, ay = from.y / fl, az = from.z / fl;
  double hx = ax + to.x / tl, hy = ay + to.y / tl, hz = az + to.z / tl;  // half-way direction
  const double hl = std::sqrt(hx * hx + hy * hy + hz * hz);
  if (hl < 1e-7) {
    // Opposite: half a turn about any axis perpendicular to from.
    const Vector3 axis = AnyPerpendicular(Vector3(float(ax), float(ay), float(az)));
    return {axis.x, axis.y, axis.z, 0.0f};
  }
  hx /= hl; hy /= hl; hz /= hl;
  // The rotation by twice the angle between a and the half-way vector h: (a x h, a . h).
  return Quaternion(float(ay * hz - az * hy), float(az * hx - ax * hz), float(ax * hy - ay * hx),
                    float(ax * hx + ay * hy + az * hz))
      .normalized();
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
  const float flen = forward.magnitude();
  if (flen < Vector3::kEpsilon) return identity;
  const Vector3 f = forward / flen;
  Vector3 r = Vector3::Cross(up, f);
  const float rlen = r.magnitude();
  if (rlen < Vector3::kEpsilon) return FromToRotation(Vector3::forward, f);
  r /= rlen;
  const Vector3 u = Vector3::Cross(f, r);
  return FromBasis(r, u, f);
}

namespace {

// The quaternion scaled to unit length, in double: near the poles the float matrix terms lose too
// much to recover yaw and roll. False for a zero quaternion.
bool UnitDouble(const Quaternion& q, double& qx, double& qy, double& qz, double& qw) {
  qx = q.x, qy = q.y, qz = q.z, qw = q.w;
  const double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
  if (n < 1e-30) return false;
  qx /= n; qy /= n; qz /= n; qw /= n;
  return true;
}

// cos(pitch) of R = Ry * Rx * Rz, from its terms m10 and m11; below 1e-6 the rotation is at a pole.
double CosPitch(double qx, double qy, double qz, double qw) {
  const double m10 = 2.0 * (qx * qy + qw * qz);
  const double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
  return std::sqrt(m10 * m10 + m11 * m11);
}

// Yaw of R (radians); at a pole (gimbal lock) only yaw -+ roll is defined and all of it goes in yaw.
double YawRadians(double qx, double qy, double qz, double qw, double cosPitch) {
  if (cosPitch > 1e-6) return std::atan2(2.0 * (qx * qz + qw * qy), 1.0 - 2.0 * (qx * qx + qy * qy));
  return std::atan2(-2.0 * (qx * qz - qw * qy), 1.0 - 2.0 * (qy * qy + qz * qz));
}

constexpr double kRad2Deg = 57.295779513082320876798;

}  // namespace

Vector3 Quaternion::eulerAngles() const {
  double qx, qy, qz, qw;
  if (!UnitDouble(*this, qx, qy, qz, qw)) return Vector3::zero;
  // Matrix terms of R = Ry * Rx * Rz that carry pitch and roll.
  const double m10 = 2.0 * (qx * qy + qw * qz);
  const double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
  const double m12 = 2.0 * (qy * qz - qw * qx);  // -sin(pitch)
  const double cosPitch = CosPitch(qx, qy, qz, qw);
  const double pitch = std::atan2(-m12, cosPitch);
  const double yaw = YawRadians(qx, qy, qz, qw, cosPitch);
  const double roll = cosPitch > 1e-6 ? std::atan2(m10, m11) : 0.0;
  return {WrapDegrees(pitch * kRad2Deg), WrapDegrees(yaw * kRad2Deg), WrapDegrees(roll * kRad2Deg)};
}

float Quaternion::yawDegrees() const {
  double qx, qy, qz, qw;
  if (!UnitDouble(*this, qx, qy, qz, qw)) return 0.0f;
  return WrapDegrees(YawRadians(qx, qy, qz, qw, CosPitch(qx, qy, qz, qw)) * kRad2Deg);
}

void Quaternion::ToAngleAxis(float& angleDeg, Vector3& axis) const {
  const Quaternion q = normalized();
  const float s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  if (s < 1e-7f) {
    angleDeg = 0.0f;
    axis = Vector3::right;
    return;
  }
  angleDeg = 2.0f * std::atan2(s, q.w) * Mathf::Rad2Deg;
  axis = Vector3(q.x / s, q.y / s, q.z / s);
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& bIn, float t) {
  float dot = Dot(a, bIn);
  Quaternion b = bIn;
  if (dot < 0.0f) {
    b = Quaternion(-b.x, -b.y, -b.z, -b.w);
    dot = -dot;
  }
  float wa, wb;
  if (dot > 0.9995f) {
    wa = 1.0f - t;  // nearly equal: the sine weights are ill-conditioned, lerp is exact enough
    wb = t;
  } else {
    const float theta = std::acos(Mathf::Min(dot, 1.0f));
    const float s = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

std::ostream& operator<<(std::ostream& os, const Quaternion& q) {
  return os << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}

}  // namespace engine
