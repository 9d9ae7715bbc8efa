/*
 * Checks the engine's vector types against hand-worked numbers, some at compile time and the rest
 * in tests that each build their own small vectors. Comparing whole Vector3 values with EXPECT_EQ
 * goes through their operator==, which tolerates tiny differences, so the equality test underpins
 * many of the others. Results of rotation and easing are compared with an explicit tolerance
 * instead. The angle cases are a table fed through a parameterized fixture. The tests share no
 * data apart from the global frame time, which one of them changes and puts back.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "MathTestUtil.h"
#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"
#include "platform/core/Vector4.h"

using engine::Mathf;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

namespace {

// The constants are constant expressions (usable in other constexpr data).
static_assert(Vector3::forward.z == 1.0f && Vector3::right.x == 1.0f && Vector3::up.y == 1.0f);
static_assert(Vector3::back.z == -1.0f && Vector3::left.x == -1.0f && Vector3::down.y == -1.0f);
static_assert(Vector3::one.x == 1.0f && Vector3::zero.y == 0.0f);
static_assert(Vector2::up.y == 1.0f && Vector2::right.x == 1.0f);
// The sum is worked out by the compiler (3 + 1 = 4), so the build breaks if the constructor or
// operator+ stops being constexpr.
static_assert((Vector3(1, 2, 3) + Vector3(1, 1, 1)).z == 4.0f);

TEST(Vector3, ArithmeticAndIndexing) {
  Vector3 v(1, 2, 3);
  EXPECT_EQ(v + Vector3(1, 1, 1), Vector3(2, 3, 4));
  EXPECT_EQ(v - Vector3(1, 1, 1), Vector3(0, 1, 2));
  EXPECT_EQ(v * 2.0f, Vector3(2, 4, 6));
  EXPECT_EQ(2.0f * v, Vector3(2, 4, 6));
  EXPECT_EQ(v / 2.0f, Vector3(0.5f, 1, 1.5f));
  EXPECT_EQ(-v, Vector3(-1, -2, -3));
  // The four in-place operators run on one value: (1, 2, 3) becomes (2, 2, 3), then (2, 1, 3),
  // then (4, 2, 6), and finally (1, 0.5, 1.5).
  v += Vector3(1, 0, 0);
  v -= Vector3(0, 1, 0);
  v *= 2.0f;
  v /= 4.0f;
  EXPECT_EQ(v, Vector3(1, 0.5f, 1.5f));
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[1], 0.5f);
  EXPECT_EQ(v[2], 1.5f);
  v[1] = 7.0f;
  EXPECT_EQ(v.y, 7.0f);
  EXPECT_EQ(Vector3::Scale(Vector3(1, 2, 3), Vector3(2, 3, 4)), Vector3(2, 6, 12));
  EXPECT_EQ(Vector3(1, 2), Vector3(1, 2, 0));
}

TEST(Vector3, EqualityIsApproximateAsUnity) {
  EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000001f));  // squared distance < 1e-10
  // Off by 0.0001 on one axis, the squared distance is about 1e-8, a hundred times the limit, so
  // the two count as different.
  EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3.0001f));
  EXPECT_TRUE(Vector3(1, 2, 3) != Vector3(1, 2, 3.0001f));
}

TEST(Vector3, MagnitudeAndNormalize) {
  const Vector3 v(3, 0, 4);
  EXPECT_FLOAT_EQ(v.magnitude(), 5.0f);
  EXPECT_FLOAT_EQ(v.sqrMagnitude(), 25.0f);
  EXPECT_EQ(v.normalized(), Vector3(0.6f, 0, 0.8f));
  // normalized() returns a new vector and leaves v alone, while Normalize() changes its object,
  // hence the copy.
  Vector3 w = v;
  w.Normalize();
  EXPECT_EQ(w, Vector3(0.6f, 0, 0.8f));
  EXPECT_EQ(Vector3(1e-6f, 0, 0).normalized(), Vector3::zero);  // below 1e-5: zero, as Unity
  EXPECT_FLOAT_EQ(Vector3::Distance(Vector3(1, 1, 1), Vector3(1, 4, 5)), 5.0f);
}

TEST(Vector3, CrossIsLeftHandedInEngineAxes) {
  // The operands follow the cycle right, up, forward: the product of two neighbours is the third.
  // Swapping the operands would flip the sign.
  EXPECT_EQ(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward);
  EXPECT_EQ(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right);
  EXPECT_EQ(Vector3::Cross(Vector3::forward, Vector3::right), Vector3::up);
  // 1*4 + 2*(-5) + 3*6 = 4 - 10 + 18 = 12.
  EXPECT_FLOAT_EQ(Vector3::Dot(Vector3(1, 2, 3), Vector3(4, -5, 6)), 12.0f);
}

// One row of the angle table, in degrees. The axis matters for signedAngle alone: it decides which
// turning direction counts as positive.
struct AngleCase {
  Vector3 from, to, axis;
  float angle, signedAngle;
};

class Vector3AngleTest : public testing::TestWithParam<AngleCase> {};

TEST_P(Vector3AngleTest, UnsignedAndSigned) {
  const auto& c = GetParam();
  EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.angle, 1e-3f);
  EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, c.axis), c.signedAngle, 1e-3f);
}

// Forward to left turns against up, hence -90. For opposite vectors the cross product is zero and
// gives no side, and +180 is expected. Lengths do not matter, as (1, 0, 1) and (0, 0, 5) show, and
// a zero vector gives 0 instead of NaN.
INSTANTIATE_TEST_SUITE_P(Vector3, Vector3AngleTest,
                         testing::Values(AngleCase{Vector3::forward, Vector3::right, Vector3::up, 90, 90},
                                         AngleCase{Vector3::forward, Vector3::left, Vector3::up, 90, -90},
                                         AngleCase{Vector3::forward, Vector3(1, 0, 1), Vector3::up, 45, 45},
                                         AngleCase{Vector3::forward, Vector3::back, Vector3::up, 180, 180},
                                         AngleCase{Vector3::forward, Vector3(0, 0, 5), Vector3::up, 0, 0},
                                         AngleCase{Vector3::up, Vector3::forward, Vector3::right, 90, 90},
                                         AngleCase{Vector3::zero, Vector3::forward, Vector3::up, 0, 0}));

TEST(Vector3, ProjectionsAndReflection) {
  // The target direction need not be a unit vector: dot 8 over squared length 4 gives 2, and 2 *
  // (0, 2, 0) = (0, 4, 0).
  EXPECT_EQ(Vector3::Project(Vector3(3, 4, 5), Vector3(0, 2, 0)), Vector3(0, 4, 0));
  EXPECT_EQ(Vector3::Project(Vector3(3, 4, 5), Vector3::zero), Vector3::zero);
  EXPECT_EQ(Vector3::ProjectOnPlane(Vector3(3, 4, 5), Vector3::up), Vector3(3, 0, 5));
  // With a zero normal nothing is removed. Together with the zero result of Project above, the two
  // parts still add up to the input.
  EXPECT_EQ(Vector3::ProjectOnPlane(Vector3(3, 4, 5), Vector3::zero), Vector3(3, 4, 5));
  // The part along the normal is taken away twice: dot is -1, so (1, -1, 0) + 2 * (0, 1, 0) = (1,
  // 1, 0).
  EXPECT_EQ(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up), Vector3(1, 1, 0));
}

TEST(Vector3, LerpMoveTowardsClamp) {
  EXPECT_EQ(Vector3::Lerp(Vector3::zero, Vector3(10, 20, 30), 0.5f), Vector3(5, 10, 15));
  // Lerp limits t to 1 and stops at the end point; LerpUnclamped below carries on past it to 1.5
  // times the way.
  EXPECT_EQ(Vector3::Lerp(Vector3::zero, Vector3(10, 20, 30), 1.5f), Vector3(10, 20, 30));
  EXPECT_EQ(Vector3::LerpUnclamped(Vector3::zero, Vector3(10, 20, 30), 1.5f), Vector3(15, 30, 45));
  EXPECT_EQ(Vector3::MoveTowards(Vector3::zero, Vector3(0, 0, 10), 3.0f), Vector3(0, 0, 3));
  EXPECT_EQ(Vector3::MoveTowards(Vector3::zero, Vector3(0, 0, 10), 30.0f), Vector3(0, 0, 10));
  // Length 10 is over the limit of 5, so the vector is scaled by 5 / 10. The next one has length 1
  // and comes back unchanged.
  EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0, 6, 8), 5.0f), Vector3(0, 3, 4));
  EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0, 0.6f, 0.8f), 5.0f), Vector3(0, 0.6f, 0.8f));
  EXPECT_EQ(Vector3::Min(Vector3(1, 5, 3), Vector3(4, 2, 6)), Vector3(1, 2, 3));
  EXPECT_EQ(Vector3::Max(Vector3(1, 5, 3), Vector3(4, 2, 6)), Vector3(4, 5, 6));
}

// The vector ease is the scalar one applied to the change vector: along one axis the numbers are
// the hand-worked ones of MathfTest (0 -> 10, smoothTime 1, dt 0.1: 0.1726341, velocity 3.2757886).
TEST(Vector3, SmoothDampOneStepByHand) {
  // The velocity is passed by reference and carries the motion from one call to the next; the
  // expected numbers hold for a start at rest.
  Vector3 velocity;
  const Vector3 out = Vector3::SmoothDamp(Vector3::zero, Vector3(0, 0, 10), velocity, 1.0f, Mathf::Infinity, 0.1f);
  EXPECT_VEC3_NEAR(out, Vector3(0, 0, 0.1726341f), 1e-5f);
  EXPECT_VEC3_NEAR(velocity, Vector3(0, 0, 3.2757886f), 1e-5f);
}

// maxSpeed caps the length of the change: target (30, 0, 40) is 50 away, maxSpeed 2 and
// smoothTime 1 give a change of length 2 along (0.6, 0, 0.8), so each axis follows the scalar
// clamped case (0.0345268 along the direction, velocity 0.6551577).
TEST(Vector3, SmoothDampMaxSpeedClampsLengthOfChange) {
  Vector3 velocity;
  const Vector3 out = Vector3::SmoothDamp(Vector3::zero, Vector3(30, 0, 40), velocity, 1.0f, 2.0f, 0.1f);
  // The change is 2 long instead of 10, and both results shrink in proportion: 0.1726341 / 5 =
  // 0.0345268 and 3.2757886 / 5 = 0.6551577.
  EXPECT_VEC3_NEAR(out, Vector3(0.6f, 0, 0.8f) * 0.0345268f, 1e-5f);
  EXPECT_VEC3_NEAR(velocity, Vector3(0.6f, 0, 0.8f) * 0.6551577f, 1e-5f);
}

TEST(Vector3, SmoothDampStopsOnTargetInsteadOfOvershooting) {
  // Only 0.01 is left to go, and a speed of 50 would cover far more than that in 0.1 s. The result
  // is held at the target and the velocity is cleared, so the next step does not start off past
  // it.
  Vector3 velocity(0, 0, 50);
  const Vector3 out = Vector3::SmoothDamp(Vector3(0, 0, 9.99f), Vector3(0, 0, 10), velocity, 1.0f, Mathf::Infinity, 0.1f);
  EXPECT_EQ(out, Vector3(0, 0, 10));
  EXPECT_EQ(velocity, Vector3::zero);
}

TEST(Vector3, SmoothDampShortOverloadsUseTimeDeltaTime) {
  // The frame time is global, so it is restored at the end to keep 0.1 from leaking into later
  // tests.
  const float saved = engine::Time::deltaTime;
  engine::Time::deltaTime = 0.1f;
  // Each call updates the velocity it is given, so both sides of a comparison need their own,
  // starting at rest.
  Vector3 v1, v2;
  EXPECT_VEC3_NEAR(Vector3::SmoothDamp(Vector3::zero, Vector3(0, 0, 10), v1, 1.0f),
                   Vector3::SmoothDamp(Vector3::zero, Vector3(0, 0, 10), v2, 1.0f, Mathf::Infinity, 0.1f), 1e-7f);
  Vector3 v3, v4;
  EXPECT_VEC3_NEAR(Vector3::SmoothDamp(Vector3::zero, Vector3(0, 0, 10), v3, 1.0f, 2.0f),
                   Vector3::SmoothDamp(Vector3::zero, Vector3(0, 0, 10), v4, 1.0f, 2.0f, 0.1f), 1e-7f);
  engine::Time::deltaTime = saved;
}

TEST(Vector3, SlerpRotatesDirectionAndLerpsLength) {
  EXPECT_VEC3_NEAR(Vector3::Slerp(Vector3::forward, Vector3::right, 0.5f),
                   Vector3(0.70710678f, 0, 0.70710678f), 1e-5f);
  // Direction and length are blended separately: half way between lengths 1 and 3 is 2, at 45
  // degrees.
  EXPECT_VEC3_NEAR(Vector3::Slerp(Vector3::forward, Vector3::right * 3.0f, 0.5f),
                   Vector3(0.70710678f, 0, 0.70710678f) * 2.0f, 1e-5f);
  EXPECT_VEC3_NEAR(Vector3::Slerp(Vector3::forward, Vector3::right, 2.0f), Vector3::right, 1e-5f);  // clamped
  // Opposite directions still give a unit vector perpendicular half way.
  const Vector3 mid = Vector3::Slerp(Vector3::forward, Vector3::back, 0.5f);
  // Any perpendicular would do here, so the test checks length and right angle rather than a
  // particular vector.
  EXPECT_NEAR(mid.magnitude(), 1.0f, 1e-5f);
  EXPECT_NEAR(Vector3::Dot(mid, Vector3::forward), 0.0f, 1e-5f);
}

TEST(Vector3, RotateTowardsLimitsAngleAndLength) {
  // The limits apply separately: 30 of the 90 degrees, given in radians, and 0.25 of the length
  // difference, so length 1 becomes 1.25.
  const Vector3 r = Vector3::RotateTowards(Vector3::forward, Vector3::right * 2.0f, 30.0f * Mathf::Deg2Rad, 0.25f);
  EXPECT_NEAR(Vector3::Angle(Vector3::forward, r), 30.0f, 1e-3f);
  EXPECT_NEAR(r.magnitude(), 1.25f, 1e-5f);
  // Both limits exceed what is left to turn and to grow, so the result lands on the target without
  // going past it.
  EXPECT_VEC3_NEAR(Vector3::RotateTowards(Vector3::forward, Vector3::right, 10.0f, 10.0f), Vector3::right, 1e-5f);
}

TEST(Vector3, OrthoNormalize) {
  Vector3 n(0, 2, 0), t(1, 1, 0);
  // Both arguments are changed in place. The normal becomes a unit vector, and the tangent loses
  // its part along it: (1, 1, 0) becomes (1, 0, 0).
  Vector3::OrthoNormalize(n, t);
  EXPECT_EQ(n, Vector3::up);
  EXPECT_EQ(t, Vector3::right);
  Vector3 n2 = Vector3::up, t2 = Vector3::up * 3.0f;  // parallel: any perpendicular unit tangent
  Vector3::OrthoNormalize(n2, t2);
  EXPECT_NEAR(t2.magnitude(), 1.0f, 1e-5f);
  EXPECT_NEAR(Vector3::Dot(n2, t2), 0.0f, 1e-5f);
}

TEST(Vector3, ConversionsAndPrinting) {
  const Vector3 v(Vector2(1, 2), 3);
  EXPECT_EQ(v, Vector3(1, 2, 3));
  EXPECT_EQ(Vector2(v), Vector2(1, 2));
  // The fourth component is dropped, not divided by: the result is (1, 2, 3), not (0.25, 0.5,
  // 0.75).
  EXPECT_EQ(Vector3(Vector4(1, 2, 3, 4)), Vector3(1, 2, 3));
  EXPECT_EQ(Vector4(v, 1), Vector4(1, 2, 3, 1));
  std::ostringstream os;
  os << Vector3(1, 2.5f, -3);
  EXPECT_EQ(os.str(), "(1, 2.5, -3)");
}

TEST(Vector2, Basics) {
  EXPECT_EQ(Vector2(1, 2) * Vector2(3, 4), Vector2(3, 8));  // component-wise, as Unity's Vector2
  EXPECT_EQ(Vector2(3, 8) / Vector2(3, 4), Vector2(1, 2));
  EXPECT_EQ(Vector2(3, 4).normalized(), Vector2(0.6f, 0.8f));
  EXPECT_FLOAT_EQ(Vector2(3, 4).magnitude(), 5.0f);
  EXPECT_NEAR(Vector2::Angle(Vector2::right, Vector2::up), 90.0f, 1e-4f);
  EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.0f, 1e-4f);  // counter-clockwise +
  EXPECT_NEAR(Vector2::SignedAngle(Vector2::up, Vector2::right), -90.0f, 1e-4f);
  EXPECT_EQ(Vector2::Perpendicular(Vector2::right), Vector2::up);
  EXPECT_EQ(Vector2::Reflect(Vector2(1, -1), Vector2::up), Vector2(1, 1));
  EXPECT_EQ(Vector2::MoveTowards(Vector2::zero, Vector2(10, 0), 4.0f), Vector2(4, 0));
  EXPECT_EQ(Vector2::ClampMagnitude(Vector2(6, 8), 5.0f), Vector2(3, 4));
  EXPECT_EQ(Vector2::Lerp(Vector2::zero, Vector2(2, 4), 0.5f), Vector2(1, 2));
  Vector2 v(1, 2);
  v[0] = 5.0f;
  EXPECT_EQ(v, Vector2(5, 2));
  Vector2 vel;
  const Vector2 out = Vector2::SmoothDamp(Vector2::zero, Vector2(10, 0), vel, 1.0f, Mathf::Infinity, 0.1f);
  // The same ease from 0 to 10 as in the Vector3 test, here along x, so the same two numbers are
  // expected.
  EXPECT_NEAR(out.x, 0.1726341f, 1e-5f);
  EXPECT_NEAR(vel.x, 3.2757886f, 1e-5f);
}

TEST(Vector4, Basics) {
  const Vector4 a(1, 2, 3, 4), b(4, 3, 2, 1);
  EXPECT_EQ(a + b, Vector4(5, 5, 5, 5));
  EXPECT_EQ(a - b, Vector4(-3, -1, 1, 3));
  EXPECT_EQ(a * 2.0f, Vector4(2, 4, 6, 8));
  EXPECT_FLOAT_EQ(Vector4::Dot(a, b), 20.0f);
  EXPECT_FLOAT_EQ(Vector4(1, 1, 1, 1).magnitude(), 2.0f);
  EXPECT_EQ(Vector4(2, 0, 0, 0).normalized(), Vector4(1, 0, 0, 0));
  // Each pair of components adds up to 5, so half way is 2.5 on all four.
  EXPECT_EQ(Vector4::Lerp(a, b, 0.5f), Vector4(2.5f, 2.5f, 2.5f, 2.5f));
  EXPECT_EQ(a[3], 4.0f);
}

}  // namespace
