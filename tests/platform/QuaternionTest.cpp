/*
 * Fixes the rotation conventions of engine::Quaternion and checks its operations, mainly by
 * looking at where vectors end up. Euler round trips and look rotations run as tables through
 * parameterised fixtures; construction, products, interpolation and printing are single tests.
 * Rotations are compared by effect rather than by component, because q and -q, and many different
 * Euler triples, describe the same rotation and a component check would reject correct answers.
 * Degenerate input such as zero vectors, zero-length quaternions and parallel axes has a defined
 * result of its own.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "MathTestUtil.h"
#include "platform/core/Quaternion.h"

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

namespace {

// --- convention -------------------------------------------------------------------------------

TEST(QuaternionEuler, EngineConvention) {
  // Every probe is a vector that the turn moves. One lying along the turning axis would stay put
  // whatever the sign of the angle and prove nothing.
  EXPECT_VEC3_NEAR(Quaternion::Euler(0, 90, 0) * Vector3::forward, Vector3::right, 1e-6f);  // yaw right
  EXPECT_VEC3_NEAR(Quaternion::Euler(90, 0, 0) * Vector3::forward, Vector3::down, 1e-6f);   // pitch down
  EXPECT_VEC3_NEAR(Quaternion::Euler(0, 0, 90) * Vector3::right, Vector3::up, 1e-6f);       // roll left
  EXPECT_VEC3_NEAR(Quaternion::Euler(Vector3(0, 90, 0)) * Vector3::forward, Vector3::right, 1e-6f);
  EXPECT_VEC3_NEAR(Quaternion::AngleAxis(90, Vector3::up) * Vector3::forward, Vector3::right, 1e-6f);
}

TEST(QuaternionEuler, AppliesZThenXThenY) {
  // Three different angles, none of them a multiple of 90, so that a wrong order or a swapped axis
  // cannot give the same rotation by chance.
  const float x = 25, y = -70, z = 130;
  // The rightmost factor acts first, so the reading order y, x, z means that roll is applied first
  // and yaw last.
  const Quaternion composed = Quaternion::AngleAxis(y, Vector3::up) * Quaternion::AngleAxis(x, Vector3::right) *
                              Quaternion::AngleAxis(z, Vector3::forward);
  EXPECT_SAME_ROTATION(Quaternion::Euler(x, y, z), composed);
  // Applying them one at a time to a vector in that order gives the same point.
  const Vector3 p(0.2f, 0.7f, -0.4f);
  const Vector3 stepwise =
      Quaternion::AngleAxis(y, Vector3::up) * (Quaternion::AngleAxis(x, Vector3::right) * (Quaternion::AngleAxis(z, Vector3::forward) * p));
  EXPECT_VEC3_NEAR(Quaternion::Euler(x, y, z) * p, stepwise, 1e-5f);
}

// --- Euler round trips ------------------------------------------------------------------------

struct EulerCase {
  Vector3 angles;    // what goes into Euler()
  Vector3 expected;  // what eulerAngles() gives back: the same rotation, canonical angles
};

class EulerRoundTripTest : public testing::TestWithParam<EulerCase> {};

// The angles are checked in three ways: each lies in [0, 360), together they rebuild the rotation,
// and they match the expected set. The second check alone would accept any equivalent triple.
TEST_P(EulerRoundTripTest, ComesBackAsEquivalentAngles) {
  const auto& c = GetParam();
  const Quaternion q = Quaternion::Euler(c.angles);
  const Vector3 e = q.eulerAngles();
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(e[i], 0.0f) << e;
    EXPECT_LT(e[i], 360.0f) << e;
  }
  // Whatever the angles, they describe the same rotation...
  EXPECT_SAME_ROTATION(Quaternion::Euler(e), q);
  // ... and they are the canonical set (pitch in -90..90, each wrapped to [0, 360)).
  for (int i = 0; i < 3; ++i) {
    // The difference is taken around the circle, so 359.999 against 0 counts as 0.001 apart. The
    // tolerance is wide because near a pitch of 90 the sine is almost flat, and a tiny rounding
    // error in it becomes a visible error in the angle.
    EXPECT_NEAR(Mathf::DeltaAngle(e[i], c.expected[i]), 0.0f, 0.02f) << "angle " << i << " of " << e;
  }
}

// A pitch past 90 is mirrored and the other two angles turn by 180: {135, 30, 60} becomes 180 -
// 135 = 45, 30 + 180 = 210 and 60 + 180 = 240. At a pole yaw and roll turn about the same axis, so
// only their combination survives and it is reported as yaw: 30 - 20 = 10 at +90 and 45 + 10 = 55
// at -90.
INSTANTIATE_TEST_SUITE_P(
    Quaternion, EulerRoundTripTest,
    testing::Values(EulerCase{{0, 0, 0}, {0, 0, 0}},
                    EulerCase{{10, 20, 30}, {10, 20, 30}},
                    EulerCase{{45, 45, 45}, {45, 45, 45}},
                    EulerCase{{30, 300, 170}, {30, 300, 170}},
                    EulerCase{{-10, 200, 45}, {350, 200, 45}},    // negative pitch wraps to 350
                    EulerCase{{30, -60, -170}, {30, 300, 190}},
                    EulerCase{{370, 0, -30}, {10, 0, 330}},
                    EulerCase{{100, 0, 0}, {80, 180, 180}},       // pitch past 90 flips yaw and roll
                    EulerCase{{180, 0, 0}, {0, 180, 180}},        // upside down = turned and rolled
                    EulerCase{{135, 30, 60}, {45, 210, 240}},
                    EulerCase{{89.5f, 10, 20}, {89.5f, 10, 20}},  // near the pole, still exact
                    EulerCase{{90, 30, 0}, {90, 30, 0}},          // pole: roll reported as 0
                    EulerCase{{90, 30, 20}, {90, 10, 0}},         // pole: yaw - roll is what is defined
                    EulerCase{{-90, 45, 10}, {270, 55, 0}},       // other pole: yaw + roll
                    EulerCase{{0, 360, 0}, {0, 0, 0}},
                    EulerCase{{0, -0.001f, 0}, {0, 359.999f, 0}}));

TEST(QuaternionEuler, ManyAnglesRoundTripAsRotations) {
  // The steps are whole numbers, so the float counters are exact and x really reaches 180. It also
  // hits -90 and 90, which covers both poles with many combinations of yaw and roll. The angles
  // themselves are not compared, since they often come back as another equivalent triple.
  for (float x = -180; x <= 180; x += 45)
    for (float y = -180; y <= 180; y += 60)
      for (float z = -180; z <= 180; z += 75) {
        const Quaternion q = Quaternion::Euler(x, y, z);
        EXPECT_SAME_ROTATION(Quaternion::Euler(q.eulerAngles()), q) << x << " " << y << " " << z;
      }
}

// --- look rotation ----------------------------------------------------------------------------

struct LookCase {
  // Neither vector has to be of unit length or perpendicular to the other, but in this table they
  // must not be parallel: the projection used as the expected up would then be zero.
  Vector3 forward, up;
};

class LookRotationTest : public testing::TestWithParam<LookCase> {};

TEST_P(LookRotationTest, ZAlongForwardYTowardsUp) {
  const auto& c = GetParam();
  const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
  const Vector3 f = c.forward.normalized(), u = c.up.normalized();
  // The result has to be a unit quaternion even for input of other lengths, otherwise rotating a
  // vector could also scale it.
  EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
  EXPECT_VEC3_NEAR(q * Vector3::forward, f, 1e-5f);
  const Vector3 qUp = q * Vector3::up, qRight = q * Vector3::right;
  EXPECT_NEAR(Vector3::Dot(qRight, u), 0.0f, 1e-5f);  // right is perpendicular to the wanted up
  EXPECT_GE(Vector3::Dot(qUp, u), 0.0f);              // and up leans towards it
  // Which is the best achievable: the wanted up projected off the forward axis.
  EXPECT_VEC3_NEAR(qUp, Vector3::ProjectOnPlane(u, f).normalized(), 1e-5f);
}

// The rows include a look straight back, a half turn whose quaternion has w = 0, so a conversion
// that divides by w would break on it. Others look almost straight down, where up and forward are
// nearly parallel, or use long vectors, whose length must not matter.
INSTANTIATE_TEST_SUITE_P(Quaternion, LookRotationTest,
                         testing::Values(LookCase{Vector3::forward, Vector3::up}, LookCase{Vector3::right, Vector3::up},
                                         LookCase{Vector3::back, Vector3::up}, LookCase{Vector3::left, Vector3::up},
                                         LookCase{Vector3(1, 1, 1), Vector3::up},
                                         LookCase{Vector3(0, -1, 1), Vector3::up},
                                         LookCase{Vector3(3, 0, -4), Vector3::up},
                                         LookCase{Vector3(0.1f, -0.95f, 0.2f), Vector3::up},
                                         LookCase{Vector3::forward, Vector3::right},
                                         LookCase{Vector3(1, 2, 3), Vector3(0, 1, 0.5f)},
                                         LookCase{Vector3::up, Vector3::forward},
                                         LookCase{Vector3(2, 0, 0), Vector3(0, 5, 0)}));

TEST(QuaternionLookRotation, MatchesEulerForSimpleCases) {
  // With one argument the up direction is the world's up.
  EXPECT_SAME_ROTATION(Quaternion::LookRotation(Vector3::right), Quaternion::Euler(0, 90, 0));
  EXPECT_SAME_ROTATION(Quaternion::LookRotation(Vector3::back), Quaternion::Euler(0, 180, 0));
  // This direction points 45 degrees below the horizon, and a positive pitch looks down.
  EXPECT_SAME_ROTATION(Quaternion::LookRotation(Vector3(0, -1, 1)), Quaternion::Euler(45, 0, 0));
  // Forward stays on z, so this is a pure roll. A roll of 90 takes right to up; taking up to right
  // is the opposite, -90 or 270.
  EXPECT_SAME_ROTATION(Quaternion::LookRotation(Vector3::forward, Vector3::right), Quaternion::Euler(0, 0, 270));
  EXPECT_SAME_ROTATION(Quaternion::LookRotation(Vector3::forward), Quaternion::identity);
}

TEST(QuaternionLookRotation, DegenerateInputs) {
  // A zero vector has no direction to look in, so no rotation is applied and no NaN arises from
  // normalising it.
  EXPECT_SAME_ROTATION(Quaternion::LookRotation(Vector3::zero), Quaternion::identity);
  // Up parallel to forward: still looks where asked.
  EXPECT_VEC3_NEAR(Quaternion::LookRotation(Vector3::up, Vector3::up) * Vector3::forward, Vector3::up, 1e-5f);
  // The default up is parallel to this direction as well. Only the forward axis is checked,
  // because the roll about it is left open.
  EXPECT_VEC3_NEAR(Quaternion::LookRotation(Vector3::down) * Vector3::forward, Vector3::down, 1e-5f);
  Quaternion q;
  q.SetLookRotation(Vector3::right);
  EXPECT_SAME_ROTATION(q, Quaternion::Euler(0, 90, 0));
}

// --- other construction -----------------------------------------------------------------------

TEST(Quaternion, DefaultIsIdentity) {
  EXPECT_EQ(Quaternion(), Quaternion::identity);
  // A tolerance of 0 demands that the identity returns the vector without any rounding.
  EXPECT_VEC3_NEAR(Quaternion::identity * Vector3(1, 2, 3), Vector3(1, 2, 3), 0.0f);
}

TEST(Quaternion, AngleAxisAndToAngleAxis) {
  const Quaternion q = Quaternion::AngleAxis(60, Vector3(0, 2, 0));  // axis length does not matter
  float angle = 0;
  Vector3 axis;
  q.ToAngleAxis(angle, axis);
  EXPECT_NEAR(angle, 60.0f, 1e-3f);
  EXPECT_VEC3_NEAR(axis, Vector3::up, 1e-5f);
  // The identity has no axis of its own, so a fixed one, right, is reported with angle 0. Both
  // outputs are overwritten; the up axis from the call before must not remain.
  Quaternion::identity.ToAngleAxis(angle, axis);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(axis, Vector3::right);
  // A zero axis cannot be normalised, so it yields no rotation.
  EXPECT_EQ(Quaternion::AngleAxis(30, Vector3::zero), Quaternion::identity);
  const Quaternion r = Quaternion::AngleAxis(-100, Vector3(1, 1, 0));
  r.ToAngleAxis(angle, axis);
  // -100 degrees about an axis equals 100 about the opposite one, so the rebuilt rotation is
  // compared and not the returned numbers.
  EXPECT_SAME_ROTATION(Quaternion::AngleAxis(angle, axis), r);
}

TEST(Quaternion, FromToRotation) {
  // Lengths differ on purpose, as only the directions count. For opposite vectors the cross
  // product is zero and gives no axis, so a perpendicular one has to be chosen; the last pair is
  // parallel and needs no turn.
  const Vector3 pairs[][2] = {{Vector3::forward, Vector3::right},
                              {Vector3(1, 2, 3), Vector3(-2, 0.5f, 1)},
                              {Vector3::up, Vector3::down},  // opposite: any half turn will do
                              {Vector3::right, Vector3::left},
                              {Vector3(0, 0, 2), Vector3(0, 0, 5)}};
  for (const auto& p : pairs) {
    const Quaternion q = Quaternion::FromToRotation(p[0], p[1]);
    // A rotation keeps length, so both sides are normalised before they are compared.
    EXPECT_VEC3_NEAR(q * p[0].normalized(), p[1].normalized(), 1e-5f) << p[0] << " -> " << p[1];
  }
  // Shortest: the axis is perpendicular to both, so a vector along that axis stays put.
  const Quaternion q = Quaternion::FromToRotation(Vector3::forward, Vector3::right);
  EXPECT_VEC3_NEAR(q * Vector3::up, Vector3::up, 1e-6f);
  EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero, Vector3::up), Quaternion::identity);
}

// --- operations -------------------------------------------------------------------------------

TEST(Quaternion, ProductAppliesRightOperandFirst) {
  const Quaternion yaw = Quaternion::Euler(0, 90, 0), pitch = Quaternion::Euler(90, 0, 0);
  // Pitch first (forward -> down), then yaw (down stays down).
  EXPECT_VEC3_NEAR((yaw * pitch) * Vector3::forward, Vector3::down, 1e-6f);
  // Yaw first (forward -> right), then pitch about x (right stays right).
  EXPECT_VEC3_NEAR((pitch * yaw) * Vector3::forward, Vector3::right, 1e-6f);
  Quaternion q = yaw;
  // Multiplies on the right, so pitch is applied before the rotation q already held.
  q *= pitch;
  EXPECT_SAME_ROTATION(q, yaw * pitch);
}

TEST(Quaternion, InverseDotAngle) {
  const Quaternion q = Quaternion::Euler(20, 40, 60);
  EXPECT_SAME_ROTATION(Quaternion::Inverse(q) * q, Quaternion::identity);
  EXPECT_VEC3_NEAR(Quaternion::Inverse(q) * (q * Vector3(1, 2, 3)), Vector3(1, 2, 3), 1e-5f);
  EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-6f);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::Euler(0, 90, 0)), 90.0f, 1e-3f);
  // The distance goes the short way across 0: 20 degrees, not 340.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 350, 0)), 20.0f, 1e-3f);
  // Exactly 0 is required although Dot(q, q) may round to slightly off 1, where an arccosine gives
  // a small angle or, above 1, NaN.
  EXPECT_EQ(Quaternion::Angle(q, q), 0.0f);
}

TEST(Quaternion, EqualityIsApproximateAndSignBlind) {
  const Quaternion q = Quaternion::Euler(20, 40, 60);
  const Quaternion neg(-q.x, -q.y, -q.z, -q.w);
  EXPECT_TRUE(q == neg);  // same rotation
  // The tolerance lies between these two cases. An angle 0.01 degrees apart changes the dot
  // product by about 4e-9, less than a float near 1 can show; one degree changes it by about 4e-5
  // and must count as different.
  EXPECT_TRUE(q == Quaternion::Euler(20, 40, 60.01f));
  EXPECT_TRUE(q != Quaternion::Euler(20, 40, 61));
}

TEST(Quaternion, Normalize) {
  Quaternion q(0, 2, 0, 2);
  // normalized() returns a copy and leaves q as it was, so the in-place Normalize below still
  // starts from length sqrt(8). Both reduce it to (0, 0.7071, 0, 0.7071), a yaw of 90.
  EXPECT_NEAR(Quaternion::Dot(q.normalized(), q.normalized()), 1.0f, 1e-6f);
  q.Normalize();
  EXPECT_SAME_ROTATION(q, Quaternion::Euler(0, 90, 0));
  // Length zero cannot be divided out, so the identity stands in for it.
  EXPECT_EQ(Quaternion::Normalize(Quaternion(0, 0, 0, 0)), Quaternion::identity);
}

TEST(Quaternion, SlerpLerpRotateTowards) {
  const Quaternion a = Quaternion::identity, b = Quaternion::Euler(0, 90, 0);
  EXPECT_SAME_ROTATION(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0));
  EXPECT_SAME_ROTATION(Quaternion::Slerp(a, b, 0.0f), a);
  EXPECT_SAME_ROTATION(Quaternion::Slerp(a, b, 1.0f), b);
  EXPECT_SAME_ROTATION(Quaternion::Slerp(a, b, 2.0f), b);  // clamped
  // Without the clamp the turn continues at the same rate: 2 * 90 = 180 degrees.
  EXPECT_SAME_ROTATION(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::Euler(0, 180, 0));
  EXPECT_SAME_ROTATION(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0));  // symmetric case is exact
  // The short way: 350 -> 10 passes through 0, whatever the quaternion signs.
  const Quaternion from = Quaternion::Euler(0, 350, 0);
  // The negated components of yaw 10, which is the same rotation. Of the two signs, one has a
  // negative dot product with from, and blending it without a sign flip would go the long way and
  // pass through 180 at the middle.
  const Quaternion to(-Quaternion::Euler(0, 10, 0).x, -Quaternion::Euler(0, 10, 0).y, -Quaternion::Euler(0, 10, 0).z,
                      -Quaternion::Euler(0, 10, 0).w);
  EXPECT_SAME_ROTATION(Quaternion::Slerp(from, to, 0.5f), Quaternion::identity);
  EXPECT_SAME_ROTATION(Quaternion::Lerp(from, to, 0.5f), Quaternion::identity);
  // RotateTowards steps by at most the given degrees and lands exactly when close.
  const Quaternion step = Quaternion::RotateTowards(a, b, 30.0f);
  EXPECT_NEAR(Quaternion::Angle(a, step), 30.0f, 1e-2f);
  EXPECT_SAME_ROTATION(step, Quaternion::Euler(0, 30, 0));
  // 200 is more than the 90 degrees left, so the result is the target and not a turn beyond it.
  EXPECT_SAME_ROTATION(Quaternion::RotateTowards(a, b, 200.0f), b);
  // No angle is left to cover here, so a fraction computed as step over angle would divide by
  // zero.
  EXPECT_SAME_ROTATION(Quaternion::RotateTowards(b, b, 5.0f), b);
}

TEST(Quaternion, Printing) {
  std::ostringstream os;
  os << Quaternion::identity;
  // The components print in the order x, y, z, w, with whole numbers shown without decimals.
  // Failure messages that stream a quaternion use the same operator.
  EXPECT_EQ(os.str(), "(0, 0, 0, 1)");
}

}  // namespace
