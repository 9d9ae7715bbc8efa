/*
 * Checks engine::Mathf against values worked out by hand: angle wrapping, interpolation, rounding,
 * tolerant comparison, elementary functions and damped smoothing. Shortest angle differences run
 * as a table through a parameterised fixture, and the other groups are plain tests. Exact
 * comparison is used where a result has to land on a value, such as a clamp limit or a reached
 * target, and a tolerance where rounding error is expected. The smoothing calls carry state in a
 * velocity passed by reference, so it is set again before each independent case. One test also
 * writes the global engine::Time::deltaTime and puts the old value back at its end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Mathf.h"
#include "platform/core/Time.h"

using engine::Mathf;

namespace {

// One row, in degrees: expected is the signed turn that takes current to target, give or take
// whole turns. The rows are aggregate-initialised, so the field order matters.
struct DeltaAngleCase {
  float current, target, expected;
};

class DeltaAngleTest : public testing::TestWithParam<DeltaAngleCase> {};

TEST_P(DeltaAngleTest, ShortestSignedDifference) {
  const auto& c = GetParam();
  EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.expected, 1e-4f) << c.current << " -> " << c.target;
}

// The raw difference is brought into the range above -180 up to and including 180. For 0 -> 190
// that is 190 - 360 = -170, for 359.5 -> 0.5 it is -359 + 360 = 1, and for 180 -> 0 the raw -180
// becomes +180.
INSTANTIATE_TEST_SUITE_P(Mathf, DeltaAngleTest,
                         testing::Values(DeltaAngleCase{350, 10, 20},     // across 0/360, forwards
                                         DeltaAngleCase{10, 350, -20},    // across 0/360, backwards
                                         DeltaAngleCase{0, 180, 180},     // half turn is +180, never -180
                                         DeltaAngleCase{180, 0, 180},
                                         DeltaAngleCase{90, -90, 180},
                                         DeltaAngleCase{0, 190, -170},
                                         DeltaAngleCase{0, 540, 180},
                                         DeltaAngleCase{720, 10, 10},     // whole turns drop out
                                         DeltaAngleCase{-10, 10, 20},
                                         DeltaAngleCase{-350, 350, -20},  // -350 is 10
                                         DeltaAngleCase{45, 45, 0},
                                         DeltaAngleCase{359.5f, 0.5f, 1}));

TEST(Mathf, Constants) {
  EXPECT_NEAR(Mathf::PI, 3.14159265f, 1e-6f);
  EXPECT_NEAR(90.0f * Mathf::Deg2Rad, Mathf::PI / 2, 1e-6f);
  EXPECT_NEAR(Mathf::PI * Mathf::Rad2Deg, 180.0f, 1e-4f);
  EXPECT_TRUE(std::isinf(Mathf::Infinity));
  EXPECT_GT(Mathf::Epsilon, 0.0f);
  // 1e-40 lies below the smallest normal float (about 1.18e-38), so Epsilon has to be a denormal.
  // The check above it therefore also needs denormals not to be flushed to zero.
  EXPECT_LT(Mathf::Epsilon, 1e-40f);  // Unity's Epsilon is the smallest float, not FLT_EPSILON
}

TEST(Mathf, SignAbsMinMax) {
  EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);  // Unity: 0 counts as positive
  EXPECT_EQ(Mathf::Sign(-0.001f), -1.0f);
  EXPECT_EQ(Mathf::Sign(3.0f), 1.0f);
  EXPECT_EQ(Mathf::Abs(-2.5f), 2.5f);
  EXPECT_EQ(Mathf::Abs(-3), 3);
  EXPECT_EQ(Mathf::Min(2.0f, -1.0f), -1.0f);
  EXPECT_EQ(Mathf::Max(2.0f, -1.0f), 2.0f);
  EXPECT_EQ(Mathf::Min({3.0f, -2.0f, 5.0f}), -2.0f);
  EXPECT_EQ(Mathf::Max({3.0f, -2.0f, 5.0f}), 5.0f);
  // An empty list has no first element to start from, so the result is defined as 0.
  EXPECT_EQ(Mathf::Max(std::initializer_list<float>{}), 0.0f);
  EXPECT_EQ(Mathf::Min(4, 7), 4);
}

TEST(Mathf, ClampAndLerp) {
  EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
  EXPECT_EQ(Mathf::Clamp(-5.0f, 0.0f, 3.0f), 0.0f);
  EXPECT_EQ(Mathf::Clamp(7, 0, 5), 5);
  EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
  EXPECT_EQ(Mathf::Clamp01(-0.5f), 0.0f);
  EXPECT_FLOAT_EQ(Mathf::Lerp(10.0f, 20.0f, 0.25f), 12.5f);
  EXPECT_FLOAT_EQ(Mathf::Lerp(10.0f, 20.0f, 2.0f), 20.0f);  // clamped
  EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(10.0f, 20.0f, 2.0f), 30.0f);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 12.5f), 0.25f);
  // (30 - 10) / (20 - 10) = 2 is clamped to 1, so the inverse is limited to 0..1 just as Lerp
  // limits t.
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 30.0f), 1.0f);
  EXPECT_EQ(Mathf::InverseLerp(5.0f, 5.0f, 5.0f), 0.0f);  // empty range: 0, not NaN
  // At the midpoint the curve meets the straight line, so this alone would not tell SmoothStep
  // from Lerp. The quarter point below does: Lerp would give 2.5 there.
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f);
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f);  // 3t^2 - 2t^3 = 0.15625
}

TEST(Mathf, LerpAngleAndMoveTowardsAngleTakeTheShortWay) {
  // The result is not wrapped back into 0..360: 350 + 20 * 0.5 is 360, not 0. Callers that need a
  // canonical angle have to wrap it themselves.
  EXPECT_NEAR(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f, 1e-4f);
  EXPECT_NEAR(Mathf::LerpAngle(10.0f, 350.0f, 0.5f), 0.0f, 1e-4f);
  EXPECT_NEAR(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f, 1e-4f);
  // The step of 50 exceeds the 20 degrees left, so the target comes back as it was passed in, 10
  // and not its equivalent 370.
  EXPECT_NEAR(Mathf::MoveTowardsAngle(350.0f, 10.0f, 50.0f), 10.0f, 1e-4f);  // arrives exactly
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
}

TEST(Mathf, RepeatAndPingPong) {
  EXPECT_NEAR(Mathf::Repeat(370.0f, 360.0f), 10.0f, 1e-4f);
  // The remainder takes the sign of the length, not of the value: a plain fmod would give -10
  // here.
  EXPECT_NEAR(Mathf::Repeat(-10.0f, 360.0f), 350.0f, 1e-4f);
  EXPECT_NEAR(Mathf::Repeat(3.5f, 1.0f), 0.5f, 1e-6f);
  EXPECT_NEAR(Mathf::PingPong(0.5f, 2.0f), 0.5f, 1e-6f);
  // PingPong has a period of twice the length, here 4. 3 is on the way back, so 4 - 3 = 1; 5 is 1
  // into the next period and gives 1 again.
  EXPECT_NEAR(Mathf::PingPong(3.0f, 2.0f), 1.0f, 1e-6f);
  EXPECT_NEAR(Mathf::PingPong(5.0f, 2.0f), 1.0f, 1e-6f);
}

TEST(Mathf, RoundingMatchesUnity) {
  EXPECT_EQ(Mathf::Round(2.5f), 2.0f);  // halves go to even, as .NET's Math.Round
  EXPECT_EQ(Mathf::Round(3.5f), 4.0f);
  EXPECT_EQ(Mathf::Round(-2.5f), -2.0f);
  EXPECT_EQ(Mathf::Round(2.6f), 3.0f);
  EXPECT_EQ(Mathf::RoundToInt(2.5f), 2);
  EXPECT_EQ(Mathf::RoundToInt(-1.7f), -2);
  // Floor goes towards minus infinity. A plain cast to int truncates towards zero and would give
  // -1.
  EXPECT_EQ(Mathf::FloorToInt(-1.2f), -2);
  EXPECT_EQ(Mathf::CeilToInt(-1.2f), -1);
  EXPECT_EQ(Mathf::CeilToInt(1.2f), 2);
  EXPECT_EQ(Mathf::Floor(1.9f), 1.0f);
  EXPECT_EQ(Mathf::Ceil(1.1f), 2.0f);
}

TEST(Mathf, Approximately) {
  // Adding 1e-7 to 1 rounds to the next representable float, so the two values differ by a single
  // step.
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.0001f));
  // The gap of 0.5 is 5e-7 of the magnitude and passes, while the far smaller gap of 0.0001 above
  // is 1e-4 of its magnitude and fails.
  EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));  // relative tolerance
  EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
}

TEST(Mathf, Transcendental) {
  EXPECT_NEAR(Mathf::Sqrt(16.0f), 4.0f, 1e-6f);
  EXPECT_NEAR(Mathf::Pow(2.0f, 10.0f), 1024.0f, 1e-3f);
  EXPECT_NEAR(Mathf::Sin(Mathf::PI / 2), 1.0f, 1e-6f);
  EXPECT_NEAR(Mathf::Cos(0.0f), 1.0f, 1e-6f);
  EXPECT_NEAR(Mathf::Tan(Mathf::PI / 4), 1.0f, 1e-6f);
  EXPECT_NEAR(Mathf::Asin(1.0f), Mathf::PI / 2, 1e-6f);
  EXPECT_NEAR(Mathf::Acos(0.0f), Mathf::PI / 2, 1e-6f);
  EXPECT_NEAR(Mathf::Atan(1.0f), Mathf::PI / 4, 1e-6f);
  // The arguments are y, then x. The point (-1, 1) lies in the second quadrant, so the angle is
  // 135 degrees; Atan(y / x) would give -45.
  EXPECT_NEAR(Mathf::Atan2(1.0f, -1.0f), 3 * Mathf::PI / 4, 1e-6f);
  EXPECT_NEAR(Mathf::Exp(1.0f), 2.7182818f, 1e-5f);
  EXPECT_NEAR(Mathf::Log(Mathf::Exp(2.0f)), 2.0f, 1e-5f);
  // The value comes first and the base second: 2 to the power 3 is 8.
  EXPECT_NEAR(Mathf::Log(8.0f, 2.0f), 3.0f, 1e-5f);
  EXPECT_NEAR(Mathf::Log10(1000.0f), 3.0f, 1e-5f);
}

// One step of the Gems-4 smoothing worked by hand. current 0, target 10, velocity 0,
// smoothTime 1, dt 0.1:
//   omega = 2 / 1 = 2, x = omega * dt = 0.2
//   exp = 1 / (1 + 0.2 + 0.48 * 0.04 + 0.235 * 0.008) = 1 / 1.22108 = 0.8189472
//   change = 0 - 10 = -10, temp = (0 + 2 * -10) * 0.1 = -2
//   velocity = (0 - 2 * -2) * exp = 4 * exp = 3.2757886
//   output = 10 + (-10 + -2) * exp = 10 - 12 * exp = 0.1726341
TEST(MathfSmoothDamp, OneStepByHand) {
  // Read as the incoming speed and overwritten with the outgoing one, which is why it is a named
  // variable that a caller keeps from frame to frame.
  float velocity = 0.0f;
  const float out = Mathf::SmoothDamp(0.0f, 10.0f, velocity, 1.0f, Mathf::Infinity, 0.1f);
  EXPECT_NEAR(out, 0.1726341f, 1e-5f);
  EXPECT_NEAR(velocity, 3.2757886f, 1e-5f);
}

// With maxSpeed 2 the change is clamped to 2 * smoothTime = 2, so the target seen is 2:
//   temp = (0 + 2 * -2) * 0.1 = -0.4, velocity = 0.8 * exp = 0.6551577,
//   output = 2 + (-2.4) * exp = 0.0345268
TEST(MathfSmoothDamp, MaxSpeedClampsTheChange) {
  // Starting at rest from 0, the step scales with the change. Cutting it from 10 to 2 divides both
  // results of the uncapped step by five: 0.1726341 / 5 = 0.0345268 and 3.2757886 / 5 = 0.6551577.
  float velocity = 0.0f;
  const float out = Mathf::SmoothDamp(0.0f, 10.0f, velocity, 1.0f, 2.0f, 0.1f);
  EXPECT_NEAR(out, 0.0345268f, 1e-5f);
  EXPECT_NEAR(velocity, 0.6551577f, 1e-5f);
}

TEST(MathfSmoothDamp, NeverOvershoots) {
  // 9.99 -> 10 with a large velocity would fly past 10: it stops on the target, velocity 0.
  float velocity = 50.0f;
  // Without the stop, temp = (50 - 0.02) * 0.1 = 4.998 and the output would be 10 + 4.988 *
  // 0.8189472, about 14.08. The comparison is exact because the target itself has to be returned.
  EXPECT_EQ(Mathf::SmoothDamp(9.99f, 10.0f, velocity, 1.0f, Mathf::Infinity, 0.1f), 10.0f);
  // Any speed left over here would carry the value past the target on the next frame.
  EXPECT_EQ(velocity, 0.0f);
  // Approaching from above.
  velocity = -50.0f;
  // Passing the target now means falling below it, so the overshoot test has to depend on the side
  // the value started from.
  EXPECT_EQ(Mathf::SmoothDamp(10.01f, 10.0f, velocity, 1.0f, Mathf::Infinity, 0.1f), 10.0f);
  EXPECT_EQ(velocity, 0.0f);
}

TEST(MathfSmoothDamp, ConvergesOverManySteps) {
  float value = 0.0f, velocity = 0.0f;
  // Each step feeds its value and velocity into the next. 600 steps of 1/60 s are 10 s, over
  // thirty times the smoothing time of 0.3 s, so both should have settled.
  for (int i = 0; i < 600; ++i) value = Mathf::SmoothDamp(value, 10.0f, velocity, 0.3f, Mathf::Infinity, 1.0f / 60);
  EXPECT_NEAR(value, 10.0f, 1e-3f);
  EXPECT_NEAR(velocity, 0.0f, 1e-2f);
}

TEST(MathfSmoothDamp, ZeroFrameTimeHoldsStillWithoutNaN) {
  float velocity = 2.0f;
  // With dt 0 the decay factor is 1 and temp is 0, so the output is target + change, which is the
  // starting value, and the velocity passes through untouched.
  EXPECT_EQ(Mathf::SmoothDamp(3.0f, 10.0f, velocity, 1.0f, Mathf::Infinity, 0.0f), 3.0f);
  EXPECT_EQ(velocity, 2.0f);
  velocity = 0.0f;
  // Already on the target with no time elapsed: a velocity computed as distance over time would be
  // 0 / 0 here.
  EXPECT_EQ(Mathf::SmoothDamp(10.0f, 10.0f, velocity, 1.0f, Mathf::Infinity, 0.0f), 10.0f);
  EXPECT_FALSE(std::isnan(velocity));
}

TEST(MathfSmoothDamp, ShortOverloadsUseTimeDeltaTime) {
  // deltaTime is shared by the whole process, so the value is kept for the restore at the end;
  // otherwise later tests would run with 0.1.
  const float saved = engine::Time::deltaTime;
  engine::Time::deltaTime = 0.1f;
  // Each call gets its own velocity starting at 0. Sharing one would let the first call change the
  // input of the second, and the order in which the two macro arguments are evaluated is not
  // fixed.
  float v1 = 0.0f, v2 = 0.0f, v3 = 0.0f;
  EXPECT_FLOAT_EQ(Mathf::SmoothDamp(0.0f, 10.0f, v1, 1.0f), 0.1726341f);
  EXPECT_FLOAT_EQ(v1, 3.2757886f);
  EXPECT_FLOAT_EQ(Mathf::SmoothDamp(0.0f, 10.0f, v2, 1.0f, 2.0f), Mathf::SmoothDamp(0.0f, 10.0f, v3, 1.0f, 2.0f, 0.1f));
  float a1 = 0.0f, a2 = 0.0f;
  EXPECT_FLOAT_EQ(Mathf::SmoothDampAngle(350.0f, 10.0f, a1, 1.0f),
                  Mathf::SmoothDampAngle(350.0f, 10.0f, a2, 1.0f, Mathf::Infinity, 0.1f));
  // Still reached when a check above fails, because EXPECT macros carry on. An ASSERT added above
  // would return early and leave 0.1 behind.
  engine::Time::deltaTime = saved;
}

// SmoothDampAngle 350 -> 10 aims at 370 (the near equivalent): change = -20, temp = -4,
// output = 370 - 24 * exp = 350.3452681, velocity = 8 * exp = 6.5515773.
TEST(MathfSmoothDamp, AngleGoesTheShortWayAcrossZero) {
  float velocity = 0.0f;
  const float out = Mathf::SmoothDampAngle(350.0f, 10.0f, velocity, 1.0f, Mathf::Infinity, 0.1f);
  EXPECT_NEAR(out, 350.3452681f, 1e-4f);
  EXPECT_NEAR(velocity, 6.5515773f, 1e-4f);
  // And the other way round it decreases.
  velocity = 0.0f;
  // Seen from 10, the near equivalent of 350 is -10, so the angle falls and the velocity is
  // negative.
  EXPECT_LT(Mathf::SmoothDampAngle(10.0f, 350.0f, velocity, 1.0f, Mathf::Infinity, 0.1f), 10.0f);
  EXPECT_LT(velocity, 0.0f);
}

}  // namespace
