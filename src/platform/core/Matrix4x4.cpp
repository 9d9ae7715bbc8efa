/*
 * Turns poses and camera settings into column-major matrices, and takes such matrices apart again.
 * Poses go through TRS, which Rotate and LookAt call with neutral values for the parts they lack,
 * while rotation and lossyScale read the upper 3x3 block back. WorldToCamera yields eye space
 * looking down -z, the space the three projection builders expect, so a point is transformed as
 * projection * view * model * p. Builders that start from a default matrix rely on its zero fill
 * and write just the other entries.
 */
#include "platform/core/Matrix4x4.h"

#include <cmath>
#include <ostream>

namespace engine {

Matrix4x4 Matrix4x4::inverse() const {
  // Cofactor expansion (the MESA gluInvertMatrix layout; it is symmetric in row/column order).
  const float* a = m;
  // The cofactors go into a separate matrix because each one reads several source entries, which
  // writing in place would already have overwritten.
  Matrix4x4 r;
  float* inv = r.m;
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // The first column of the source times the first row of the cofactor matrix gives the
  // determinant, so four finished cofactors are reused.
  const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  // The test is for exact zero, not a tolerance: a uniform scale of 0.001 has a determinant near
  // 1e-9 and must still invert. NaN and overflow also end here.
  if (det == 0.0f || !std::isfinite(det)) return zero;
  const float k = 1.0f / det;
  for (float& v : r.m) v *= k;
  return r;
}

float Matrix4x4::determinant() const {
  const float* a = m;
  // Expansion along the first column, with 2x2 minors of the lower rows shared.
  const float s0 = a[10] * a[15] - a[14] * a[11];
  const float s1 = a[6] * a[15] - a[14] * a[7];
  const float s2 = a[6] * a[11] - a[10] * a[7];
  const float s3 = a[2] * a[15] - a[14] * a[3];
  const float s4 = a[2] * a[11] - a[10] * a[3];
  const float s5 = a[2] * a[7] - a[6] * a[3];
  // s0 to s5 are the 2x2 minors of rows 2 and 3, one per column pair. Row 1 extends them to the
  // 3x3 minors c0 to c3, which row 0 then weighs with alternating signs. For Scale(2, 3, 4), s0 =
  // 4, c0 = 12 and the result is 24.
  const float c0 = a[5] * s0 - a[9] * s1 + a[13] * s2;
  const float c1 = a[1] * s0 - a[9] * s3 + a[13] * s4;
  const float c2 = a[1] * s1 - a[5] * s3 + a[13] * s5;
  const float c3 = a[1] * s2 - a[5] * s4 + a[9] * s5;
  return a[0] * c0 - a[4] * c1 + a[8] * c2 - a[12] * c3;
}

// Exact comparison, unlike the approximate operator==, so a single rounding error in a product
// makes this false.
bool Matrix4x4::isIdentity() const {
  for (int i = 0; i < 16; ++i)
    if (m[i] != identity.m[i]) return false;
  return true;
}

// The z column serves as forward and the y column as up. LookRotation normalizes them, so scale
// needs no removal first; the x column is not read, so a negative x scale leaves no trace.
Quaternion Matrix4x4::rotation() const {
  return Quaternion::LookRotation(Vector3(m[8], m[9], m[10]), Vector3(m[4], m[5], m[6]));
}

// Lengths carry no sign: a TRS scale of (-2, 1, 1) comes back as (2, 1, 1).
Vector3 Matrix4x4::lossyScale() const {
  return {Vector3(m[0], m[1], m[2]).magnitude(), Vector3(m[4], m[5], m[6]).magnitude(),
          Vector3(m[8], m[9], m[10]).magnitude()};
}

Matrix4x4 Matrix4x4::Translate(const Vector3& t) {
  Matrix4x4 r = identity;
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) { return TRS(Vector3::zero, q, Vector3::one); }

Matrix4x4 Matrix4x4::Scale(const Vector3& s) {
  Matrix4x4 r;
  r.m[0] = s.x;
  r.m[5] = s.y;
  r.m[10] = s.z;
  // Without this, w would be 0 for transformed points and MultiplyPoint would divide by it.
  r.m[15] = 1.0f;
  return r;
}

// q must have unit length, since the 1 - (...) terms hold only then. A quarter turn about y has yy
// = wy = 1, so the x column becomes (0, 0, -s.x) and the z column (s.z, 0, 0).
Matrix4x4 Matrix4x4::TRS(const Vector3& pos, const Quaternion& q, const Vector3& s) {
  // Columns are the rotated, scaled basis vectors; the same terms as Quaternion * Vector3.
  const float x = q.x * 2.0f, y = q.y * 2.0f, z = q.z * 2.0f;
  const float xx = q.x * x, yy = q.y * y, zz = q.z * z;
  const float xy = q.x * y, xz = q.x * z, yz = q.y * z;
  const float wx = q.w * x, wy = q.w * y, wz = q.w * z;
  Matrix4x4 r;
  r.m[0] = (1.0f - (yy + zz)) * s.x;
  r.m[1] = (xy + wz) * s.x;
  r.m[2] = (xz - wy) * s.x;
  r.m[4] = (xy - wz) * s.y;
  r.m[5] = (1.0f - (xx + zz)) * s.y;
  r.m[6] = (yz + wx) * s.y;
  r.m[8] = (xz + wy) * s.z;
  r.m[9] = (yz - wx) * s.z;
  r.m[10] = (1.0f - (xx + yy)) * s.z;
  r.m[12] = pos.x;
  r.m[13] = pos.y;
  r.m[14] = pos.z;
  r.m[15] = 1.0f;
  return r;
}

// If from and to coincide, LookRotation returns identity and the result is a plain translation.
Matrix4x4 Matrix4x4::LookAt(const Vector3& from, const Vector3& to, const Vector3& up) {
  return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one);
}

Matrix4x4 Matrix4x4::WorldToCamera(const Vector3& position, const Quaternion& rotation) {
  // Inverse of a rigid pose: rows are the camera axes, translation -R^T p; then z flipped.
  const Vector3 r = rotation * Vector3::right, u = rotation * Vector3::up, f = rotation * Vector3::forward;
  Matrix4x4 v;
  v.SetRow(0, Vector4(r.x, r.y, r.z, -Vector3::Dot(r, position)));
  v.SetRow(1, Vector4(u.x, u.y, u.z, -Vector3::Dot(u, position)));
  // The flip negates the whole row, translation included. With an unrotated camera at z = -10, the
  // world origin lands at eye z = -10, in front of the camera.
  v.SetRow(2, Vector4(-f.x, -f.y, -f.z, Vector3::Dot(f, position)));
  v.SetRow(3, Vector4(0, 0, 0, 1));
  return v;
}

// fovDeg is the full vertical angle; aspect is width over height and narrows x alone. zNear and
// zFar must differ and aspect must not be 0.
Matrix4x4 Matrix4x4::Perspective(float fovDeg, float aspect, float zNear, float zFar) {
  const float cot = 1.0f / std::tan(fovDeg * Mathf::Deg2Rad * 0.5f);
  const float dz = zNear - zFar;
  Matrix4x4 r;
  r(0, 0) = cot / aspect;
  r(1, 1) = cot;
  r(2, 2) = (zFar + zNear) / dz;
  r(2, 3) = 2.0f * zNear * zFar / dz;
  // Copies -z into w, so the later divide shrinks distant points. With zNear 1 and zFar 3 the
  // depth terms are -2 and -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
  r(3, 2) = -1.0f;
  return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
  Matrix4x4 r;
  r(0, 0) = 2.0f / (right - left);
  r(1, 1) = 2.0f / (top - bottom);
  r(2, 2) = -2.0f / (zFar - zNear);
  // Recentres the box after scaling: for left 0 and right 10, x is scaled by 0.2 and shifted by
  // -1, giving -1..1.
  r(0, 3) = -(right + left) / (right - left);
  r(1, 3) = -(top + bottom) / (top - bottom);
  r(2, 3) = -(zFar + zNear) / (zFar - zNear);
  r(3, 3) = 1.0f;
  return r;
}

// The four side bounds are measured on the near plane. Symmetric bounds with top = zNear * tan(fov
// / 2) give the same matrix as Perspective.
Matrix4x4 Matrix4x4::Frustum(float left, float right, float bottom, float top, float zNear, float zFar) {
  Matrix4x4 r;
  r(0, 0) = 2.0f * zNear / (right - left);
  r(1, 1) = 2.0f * zNear / (top - bottom);
  // The off-centre shift sits in the z column, so dividing by w = -z turns it into a constant
  // offset at every depth.
  r(0, 2) = (right + left) / (right - left);
  r(1, 2) = (top + bottom) / (top - bottom);
  r(2, 2) = -(zFar + zNear) / (zFar - zNear);
  r(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
  r(3, 2) = -1.0f;
  return r;
}

// Prints by rows although storage is by columns, and ends without a newline.
std::ostream& operator<<(std::ostream& os, const Matrix4x4& mat) {
  for (int row = 0; row < 4; ++row) {
    os << (row == 0 ? "[" : " ");
    for (int c = 0; c < 4; ++c) os << mat(row, c) << (c < 3 ? ", " : "");
    os << (row == 3 ? "]" : "\n");
  }
  return os;
}

}  // namespace engine
