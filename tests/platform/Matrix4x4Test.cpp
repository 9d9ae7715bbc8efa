/*
 * Checks Matrix4x4 by comparing it with other descriptions of the same transform: quaternion
 * rotation, products composed by hand, inverses and points whose clip position is known. A table
 * of position, rotation and scale runs through one fixture, and the remaining tests use single
 * matrices. Whole matrices are compared with MatrixNear, their effect on points with the vector
 * and rotation helpers. The conventions held throughout are column-major storage, the right-hand
 * factor applied first, an eye space that looks down -z and clip depth from -1 to 1.
 */
#include <gtest/gtest.h>

#include "MathTestUtil.h"
#include "platform/core/Matrix4x4.h"

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using engine::Vector4;

namespace {

// Stops at the first element outside the tolerance and reports its storage index, which counts
// down the columns: element 12 is row 0, column 3.
testing::AssertionResult MatrixNear(const Matrix4x4& a, const Matrix4x4& b, float tol) {
  for (int i = 0; i < 16; ++i) {
    if (std::fabs(a.m[i] - b.m[i]) > tol)
      return testing::AssertionFailure() << "element " << i << ":\n" << a << "\nvs\n" << b;
  }
  return testing::AssertionSuccess();
}

TEST(Matrix4x4, LayoutIsColumnMajor) {
  Matrix4x4 m = Matrix4x4::identity;
  m(0, 3) = 7.0f;  // row 0, column 3: the x translation
  // The storage index is column * 4 + row, so row 0, column 3 is 3 * 4 + 0 = 12.
  EXPECT_EQ(m.m[12], 7.0f);
  EXPECT_EQ(m.GetColumn(3), Vector4(7, 0, 0, 1));
  EXPECT_EQ(m.GetRow(0), Vector4(1, 0, 0, 7));
  EXPECT_EQ(Matrix4x4::Translate(Vector3(1, 2, 3)).GetPosition(), Vector3(1, 2, 3));
  EXPECT_TRUE(Matrix4x4::identity.isIdentity());
  EXPECT_FALSE(m.isIdentity());
}

// The Euler angles are in degrees. Scales in the table are positive: a zero would leave no
// inverse, and a mirrored matrix does not split into one unique rotation and scale.
struct TrsCase {
  Vector3 position, euler, scale;
};

class Matrix4x4TrsTest : public testing::TestWithParam<TrsCase> {};

TEST_P(Matrix4x4TrsTest, AgreesWithQuaternionRotation) {
  const auto& c = GetParam();
  const Quaternion q = Quaternion::Euler(c.euler);
  const Matrix4x4 m = Matrix4x4::TRS(c.position, q, c.scale);
  const Vector3 points[] = {Vector3::zero, Vector3::right, Vector3::up, Vector3::forward, Vector3(0.5f, -2, 3)};
  for (const Vector3& p : points) {
    // The order is scale, then rotate, then translate. Both point functions must agree because the
    // bottom row of a TRS matrix is (0, 0, 0, 1), which makes the divide by w a divide by 1.
    EXPECT_VEC3_NEAR(m.MultiplyPoint3x4(p), c.position + q * Vector3::Scale(c.scale, p), 1e-4f);
    EXPECT_VEC3_NEAR(m.MultiplyPoint(p), c.position + q * Vector3::Scale(c.scale, p), 1e-4f);
    // A vector is a direction, so the translation must not show up in it.
    EXPECT_VEC3_NEAR(m.MultiplyVector(p), q * Vector3::Scale(c.scale, p), 1e-4f);
    EXPECT_VEC3_NEAR(Matrix4x4::Rotate(q).MultiplyVector(p), q * p, 1e-5f);
  }
  // T * R * S composed by hand.
  EXPECT_TRUE(MatrixNear(m, Matrix4x4::Translate(c.position) * Matrix4x4::Rotate(q) * Matrix4x4::Scale(c.scale), 1e-5f));
  // And the pieces come back out.
  EXPECT_VEC3_NEAR(m.GetPosition(), c.position, 0.0f);
  EXPECT_VEC3_NEAR(m.lossyScale(), c.scale, 1e-5f);
  // The scale has to be divided out of the columns before a rotation can be read from them, which
  // the rows with uneven scale exercise.
  EXPECT_SAME_ROTATION(m.rotation(), q);
  // A rotation has determinant 1 and a translation adds nothing, so the product of the scales is
  // left: 2 * 3 * 4 = 24 for the third row.
  EXPECT_NEAR(m.determinant(), c.scale.x * c.scale.y * c.scale.z, 1e-3f);
}

TEST_P(Matrix4x4TrsTest, InverseTimesMatrixIsIdentity) {
  const auto& c = GetParam();
  const Matrix4x4 m = Matrix4x4::TRS(c.position, Quaternion::Euler(c.euler), c.scale);
  // The inverse is checked from both sides, since rounding affects the two products differently.
  EXPECT_TRUE(MatrixNear(m.inverse() * m, Matrix4x4::identity, 1e-5f));
  EXPECT_TRUE(MatrixNear(m * m.inverse(), Matrix4x4::identity, 1e-5f));
  const Vector3 p(3, -1, 2);
  EXPECT_VEC3_NEAR(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Matrix4x4, Matrix4x4TrsTest,
                         testing::Values(TrsCase{Vector3::zero, Vector3::zero, Vector3::one},
                                         TrsCase{Vector3(1, 2, 3), Vector3(0, 90, 0), Vector3::one},
                                         TrsCase{Vector3(-4, 0.5f, 10), Vector3(30, -45, 120), Vector3(2, 3, 4)},
                                         TrsCase{Vector3(0, 0, -5), Vector3(89, 10, -20), Vector3(0.5f, 1, 0.25f)},
                                         TrsCase{Vector3(100, -50, 7), Vector3(180, 270, 45), Vector3(1, 1, 3)}));

TEST(Matrix4x4, InverseOfGeneralMatrices) {
  Matrix4x4 m;
  // Filled column by column, this gives the bottom row (0.5, 0, 1, 3). The matrix is not affine,
  // so a shortcut that inverts just rotation, scale and translation would fail here.
  const float values[16] = {2, 1, 0, 0.5f, -1, 3, 2, 0, 0, 1, 4, 1, 1, 0, -2, 3};
  for (int i = 0; i < 16; ++i) m.m[i] = values[i];
  EXPECT_TRUE(MatrixNear(m.inverse() * m, Matrix4x4::identity, 1e-5f));
  EXPECT_TRUE(MatrixNear(m * m.inverse(), Matrix4x4::identity, 1e-5f));
  const Matrix4x4 proj = Matrix4x4::Perspective(60, 16.0f / 9, 0.3f, 1000);
  // The tolerance is wider than above because near 0.3 and far 1000 put elements of very different
  // size into the matrix.
  EXPECT_TRUE(MatrixNear(proj.inverse() * proj, Matrix4x4::identity, 1e-4f));
  // Singular: the zero matrix, as Unity.
  EXPECT_EQ(Matrix4x4::Scale(Vector3(1, 0, 1)).inverse(), Matrix4x4::zero);
  EXPECT_EQ(Matrix4x4::Scale(Vector3(1, 0, 1)).determinant(), 0.0f);
}

TEST(Matrix4x4, DeterminantAndTranspose) {
  Matrix4x4 m;
  const float values[16] = {2, 1, 0, 0.5f, -1, 3, 2, 0, 0, 1, 4, 1, 1, 0, -2, 3};
  for (int i = 0; i < 16; ++i) m.m[i] = values[i];
  // det(A) * det(A^-1) == 1 and det(A^T) == det(A).
  EXPECT_NEAR(m.determinant() * m.inverse().determinant(), 1.0f, 1e-5f);
  EXPECT_NEAR(m.transpose().determinant(), m.determinant(), 1e-4f);
  // The matrix is not symmetric: m(0, 1) is -1 while m(1, 0) is 1, so a transpose that did nothing
  // would fail.
  EXPECT_EQ(m.transpose()(1, 0), m(0, 1));
  EXPECT_EQ(m.transpose().transpose(), m);
}

TEST(Matrix4x4, ProductOrder) {
  // (A * B) * p == A * (B * p): B applies first.
  const Matrix4x4 a = Matrix4x4::Translate(Vector3(10, 0, 0));
  const Matrix4x4 b = Matrix4x4::Rotate(Quaternion::Euler(0, 90, 0));
  // Forward is turned to (1, 0, 0) and then moved by 10 to x = 11.
  EXPECT_VEC3_NEAR((a * b).MultiplyPoint3x4(Vector3::forward), Vector3(11, 0, 0), 1e-5f);
  // Here the move comes first and gives (10, 0, 1); the yaw then sends x to -z and z to x, which
  // is (1, 0, -10).
  EXPECT_VEC3_NEAR((b * a).MultiplyPoint3x4(Vector3::forward), Vector3(1, 0, -10), 1e-5f);
  // w = 1 makes this a point, so it picks up the translation: 1 + 10 = 11. With w = 0 it would
  // stay at 1.
  const Vector4 v = a * Vector4(1, 2, 3, 1);
  EXPECT_EQ(v, Vector4(11, 2, 3, 1));
}

// MultiplyPoint is needed for these checks because the coordinates reach the clip range only after
// the divide by w, which here grows with the distance in front of the eye.
TEST(Matrix4x4, PerspectiveMapsNearAndFarToGlClipRange) {
  const float n = 0.5f, f = 100.0f;
  const Matrix4x4 p = Matrix4x4::Perspective(90, 2.0f, n, f);
  // Eye space looks down -z.
  EXPECT_NEAR(p.MultiplyPoint(Vector3(0, 0, -n)).z, -1.0f, 1e-5f);
  EXPECT_NEAR(p.MultiplyPoint(Vector3(0, 0, -f)).z, 1.0f, 1e-4f);
  // fov 90: at distance d the top edge is y = d; aspect 2: the right edge is x = 2d.
  EXPECT_NEAR(p.MultiplyPoint(Vector3(0, 3, -3)).y, 1.0f, 1e-5f);
  // At distance 3 the half height is 3 * tan(45) = 3 and the half width twice that, so x = 6 lies
  // on the right edge.
  EXPECT_NEAR(p.MultiplyPoint(Vector3(6, 0, -3)).x, 1.0f, 1e-5f);
}

TEST(Matrix4x4, OrthoAndFrustum) {
  const Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -2, 2, 1, 11);
  // Near and far are distances, 1 and 11, so the planes lie at z = -1 and z = -11. This is the top
  // right near corner, the next line the bottom left far one.
  EXPECT_VEC3_NEAR(o.MultiplyPoint(Vector3(4, 2, -1)), Vector3(1, 1, -1), 1e-5f);
  EXPECT_VEC3_NEAR(o.MultiplyPoint(Vector3(-4, -2, -11)), Vector3(-1, -1, 1), 1e-5f);
  const Matrix4x4 fr = Matrix4x4::Frustum(-1, 1, -1, 1, 1, 10);
  // A half height of 1 at near distance 1 gives a field of view of 2 * atan(1 / 1) = 90 degrees.
  EXPECT_TRUE(MatrixNear(fr, Matrix4x4::Perspective(90, 1, 1, 10), 1e-5f));
}

TEST(Matrix4x4, LookAtAndWorldToCamera) {
  const Vector3 eye(1, 2, 3), target(1, 2, 13);
  // LookAt yields the pose of the looking object, local to world, not a view matrix. This target
  // differs from eye only in +z, so the rotation is the identity; the sideways case below tests a
  // real turn.
  const Matrix4x4 pose = Matrix4x4::LookAt(eye, target);
  EXPECT_VEC3_NEAR(pose.MultiplyVector(Vector3::forward), Vector3::forward, 1e-6f);
  EXPECT_VEC3_NEAR(pose.GetPosition(), eye, 0.0f);
  const Matrix4x4 side = Matrix4x4::LookAt(Vector3::zero, Vector3(5, 0, 0));
  EXPECT_VEC3_NEAR(side.MultiplyVector(Vector3::forward), Vector3::right, 1e-6f);

  // A camera at eye looking along world +z sees target straight ahead at distance 10, which is
  // -10 along eye-space z; through the projection it lands at the centre of the screen.
  const Quaternion rot = Quaternion::LookRotation(target - eye);
  const Matrix4x4 view = Matrix4x4::WorldToCamera(eye, rot);
  EXPECT_VEC3_NEAR(view.MultiplyPoint3x4(target), Vector3(0, 0, -10), 1e-5f);
  EXPECT_VEC3_NEAR(view.MultiplyPoint3x4(eye + Vector3::right), Vector3(1, 0, 0), 1e-5f);
  // The view matrix is the inverse of the camera's pose followed by a z flip. The flip is needed
  // because engine objects look along +z while the projection expects -z in front.
  EXPECT_TRUE(MatrixNear(view, Matrix4x4::Scale(Vector3(1, 1, -1)) * Matrix4x4::TRS(eye, rot, Vector3::one).inverse(), 1e-5f));
  const Matrix4x4 vp = Matrix4x4::Perspective(60, 1.5f, 0.3f, 1000) * view;
  // The target lies on the view axis, so x and y are 0, and its distance of 10 lies between the
  // planes at 0.3 and 1000, so z must fall strictly inside -1..1.
  const Vector3 ndc = vp.MultiplyPoint(target);
  EXPECT_NEAR(ndc.x, 0.0f, 1e-5f);
  EXPECT_NEAR(ndc.y, 0.0f, 1e-5f);
  EXPECT_GT(ndc.z, -1.0f);
  EXPECT_LT(ndc.z, 1.0f);
  // A point to the camera's right lands on the right of the screen; above lands on top.
  EXPECT_GT(vp.MultiplyPoint(target + Vector3::right).x, 0.0f);
  EXPECT_GT(vp.MultiplyPoint(target + Vector3::up).y, 0.0f);
}

}  // namespace
