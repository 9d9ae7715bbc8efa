#pragma once

#include <iosfwd>

#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"
#include "platform/core/Vector4.h"

namespace engine {

// 4x4 float matrix, column-major like OpenGL and Unity: m[col * 4 + row], so a column is 4
// consecutive floats and the array uploads to GL as is. Points are column vectors: M * p.
struct Matrix4x4 {
  float m[16] = {};

  constexpr Matrix4x4() = default;
  // From four columns.
  constexpr Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
      : m{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w, c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w} {}

  static const Matrix4x4 identity, zero;

  constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }
  constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }
  constexpr float* data() { return m; }
  constexpr const float* data() const { return m; }

  constexpr Vector4 GetColumn(int i) const { return {m[i * 4], m[i * 4 + 1], m[i * 4 + 2], m[i * 4 + 3]}; }
  constexpr Vector4 GetRow(int i) const { return {m[i], m[4 + i], m[8 + i], m[12 + i]}; }
  constexpr void SetColumn(int i, const Vector4& v) {
    m[i * 4] = v.x; m[i * 4 + 1] = v.y; m[i * 4 + 2] = v.z; m[i * 4 + 3] = v.w;
  }
  constexpr void SetRow(int i, const Vector4& v) { m[i] = v.x; m[4 + i] = v.y; m[8 + i] = v.z; m[12 + i] = v.w; }
  constexpr Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }

  // --- transforms (M * p with p = (x, y, z, 1) or (x, y, z, 0)) ---------------------------------
  // Full projective transform: divides by the resulting w.
  constexpr Vector3 MultiplyPoint(const Vector3& p) const {
    const float rx = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const float ry = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const float rz = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    const float rw = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    const float inv = 1.0f / rw;
    return {rx * inv, ry * inv, rz * inv};
  }
  // Affine transform (ignores the bottom row): the fast path for TRS matrices.
  constexpr Vector3 MultiplyPoint3x4(const Vector3& p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
  // Direction transform (no translation).
  constexpr Vector3 MultiplyVector(const Vector3& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
  }

  constexpr Matrix4x4 transpose() const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
      for (int rr = 0; rr < 4; ++rr) r.m[rr * 4 + c] = m[c * 4 + rr];
    return r;
  }
  // General inverse; a singular matrix gives the zero matrix (as Unity).
  Matrix4x4 inverse() const;
  float determinant() const;
  bool isIdentity() const;
  // The rotation part (columns normalized; assumes no shear).
  Quaternion rotation() const;
  // Lengths of the first three columns.
  Vector3 lossyScale() const;

  // --- builders --------------------------------------------------------------------------------
  static Matrix4x4 Translate(const Vector3& t);
  static Matrix4x4 Rotate(const Quaternion& q);
  static Matrix4x4 Scale(const Vector3& s);
  // Translation * Rotation * Scale: local-to-world of an object with that pose.
  static Matrix4x4 TRS(const Vector3& pos, const Quaternion& rot, const Vector3& scale);
  // Local-to-world of an object at from with +z towards to (Unity's LookAt: a camera's pose
  // matrix, not a view matrix; see WorldToCamera).
  static Matrix4x4 LookAt(const Vector3& from, const Vector3& to, const Vector3& up = Vector3::up);
  // View matrix for a camera at position with rotation, in OpenGL's right-handed eye space
  // (camera looks down -z), i.e. Scale(1, 1, -1) * TRS(position, rotation, one).inverse(), as
  // Unity's Camera.worldToCameraMatrix. Feed it to Perspective/Ortho below.
  static Matrix4x4 WorldToCamera(const Vector3& position, const Quaternion& rotation);
  // OpenGL projections (eye space looking down -z, clip z in -1..1), as Unity's.
  static Matrix4x4 Perspective(float fovDeg, float aspect, float zNear, float zFar);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  static Matrix4x4 Frustum(float left, float right, float bottom, float top, float zNear, float zFar);
};

inline constexpr Matrix4x4 Matrix4x4::identity{Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0),
                                               Vector4(0, 0, 0, 1)};
inline constexpr Matrix4x4 Matrix4x4::zero{};

constexpr Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 r;
  for (int c = 0; c < 4; ++c) {
    for (int row = 0; row < 4; ++row) {
      r.m[c * 4 + row] = a.m[row] * b.m[c * 4] + a.m[4 + row] * b.m[c * 4 + 1] + a.m[8 + row] * b.m[c * 4 + 2] +
                         a.m[12 + row] * b.m[c * 4 + 3];
    }
  }
  return r;
}
constexpr Vector4 operator*(const Matrix4x4& a, const Vector4& v) {
  return {a.m[0] * v.x + a.m[4] * v.y + a.m[8] * v.z + a.m[12] * v.w,
          a.m[1] * v.x + a.m[5] * v.y + a.m[9] * v.z + a.m[13] * v.w,
          a.m[2] * v.x + a.m[6] * v.y + a.m[10] * v.z + a.m[14] * v.w,
          a.m[3] * v.x + a.m[7] * v.y + a.m[11] * v.z + a.m[15] * v.w};
}
// Column by column with Vector4's approximate ==, as Unity.
constexpr bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
  for (int i = 0; i < 4; ++i)
    if (a.GetColumn(i) != b.GetColumn(i)) return false;
  return true;
}
constexpr bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }

std::ostream& operator<<(std::ostream& os, const Matrix4x4& m);

}  // namespace engine
