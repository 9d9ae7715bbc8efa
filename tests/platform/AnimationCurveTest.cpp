#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/AnimationCurve.h"

using engine::AnimationCurve;
using engine::Keyframe;

namespace {

struct EvalCase {
  float time, expected;
};

// The controller's default steering curve (speed km/h -> max steer angle):
// (0, 40, in 0, out -0.3), (120, 10, in -0.115, out -0.1), (200, 7, in 0, out 0).
// Hand-worked Hermite values, with s the fraction through the segment and dt its length:
//   value = h00 v0 + h10 (out0 dt) + h01 v1 + h11 (in1 dt),
//   h00 = 2s^3 - 3s^2 + 1, h10 = s^3 - 2s^2 + s, h01 = -2s^3 + 3s^2, h11 = s^3 - s^2.
//   t = 60:  s = 0.5, dt = 120: 0.5*40 + 0.125*(-36) + 0.5*10 - 0.125*(-13.8) = 22.225
//   t = 30:  s = 0.25: h = 0.84375, 0.140625, 0.15625, -0.046875:
//            0.84375*40 + 0.140625*(-36) + 0.15625*10 - 0.046875*(-13.8)
//            = 33.75 - 5.0625 + 1.5625 + 0.646875 = 30.896875
//   t = 160: s = 0.5, dt = 80: 0.5*10 + 0.125*(-8) + 0.5*7 - 0.125*0 = 7.5
class SteeringCurveTest : public testing::TestWithParam<EvalCase> {
 protected:
  AnimationCurve curve{Keyframe(0, 40, 0, -0.3f), Keyframe(120, 10, -0.115f, -0.1f), Keyframe(200, 7, 0, 0)};
};

TEST_P(SteeringCurveTest, Evaluates) {
  EXPECT_NEAR(curve.Evaluate(GetParam().time), GetParam().expected, 1e-3f) << "t = " << GetParam().time;
}

INSTANTIATE_TEST_SUITE_P(AnimationCurve, SteeringCurveTest,
                         testing::Values(EvalCase{-50, 40},  // before the first key: first value
                                         EvalCase{0, 40}, EvalCase{30, 30.896875f}, EvalCase{60, 22.225f},
                                         EvalCase{120, 10},  // on a key: its value
                                         EvalCase{160, 7.5f}, EvalCase{200, 7},
                                         EvalCase{250, 7},  // after the last key: last value
                                         EvalCase{1e9f, 7}));

// Tangents scale with the segment length: keys (0, 0, out 2) and (2, 4, in 1); at t = 0.5,
// s = 0.25, m0 = 2*2 = 4, m1 = 1*2 = 2: 0.140625*4 + 0.15625*4 - 0.046875*2 = 1.09375.
TEST(AnimationCurve, HermiteUsesOutTangentOfLeftAndInTangentOfRight) {
  const AnimationCurve c{Keyframe(0, 0, 99, 2), Keyframe(2, 4, 1, 99)};  // the 99s are never used
  EXPECT_NEAR(c.Evaluate(0.5f), 1.09375f, 1e-5f);
  EXPECT_NEAR(c.Evaluate(1.0f), 0.5f * 0 + 0.125f * 4 + 0.5f * 4 - 0.125f * 2, 1e-5f);  // 2.25
}

TEST(AnimationCurve, EmptyAndSingleKey) {
  EXPECT_EQ(AnimationCurve().Evaluate(3.0f), 0.0f);
  const AnimationCurve one{Keyframe(5, 7, 3, 3)};
  EXPECT_EQ(one.Evaluate(-100.0f), 7.0f);
  EXPECT_EQ(one.Evaluate(5.0f), 7.0f);
  EXPECT_EQ(one.Evaluate(100.0f), 7.0f);
  EXPECT_EQ(one.Evaluate(std::numeric_limits<float>::quiet_NaN()), 7.0f);
}

TEST(AnimationCurve, InfiniteTangentMakesAStep) {
  const float inf = std::numeric_limits<float>::infinity();
  const AnimationCurve c{Keyframe(0, 1, 0, inf), Keyframe(1, 5, inf, 0), Keyframe(2, 9, 0, 0)};
  EXPECT_EQ(c.Evaluate(0.5f), 1.0f);
  EXPECT_EQ(c.Evaluate(0.999f), 1.0f);
  EXPECT_EQ(c.Evaluate(1.0f), 5.0f);
  EXPECT_NEAR(c.Evaluate(1.5f), 7.0f, 1e-5f);
}

TEST(AnimationCurve, Factories) {
  const AnimationCurve lin = AnimationCurve::Linear(0, 0, 1, 10);
  EXPECT_NEAR(lin.Evaluate(0.25f), 2.5f, 1e-5f);
  EXPECT_NEAR(lin.Evaluate(0.7f), 7.0f, 1e-5f);
  EXPECT_EQ(lin.Evaluate(2.0f), 10.0f);
  const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  EXPECT_NEAR(ease.Evaluate(0.25f), 0.15625f, 1e-6f);  // 3s^2 - 2s^3
  EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-6f);
  const AnimationCurve flat = AnimationCurve::Constant(0, 10, 3);
  EXPECT_EQ(flat.length(), 2);
  EXPECT_NEAR(flat.Evaluate(4.0f), 3.0f, 1e-6f);
  EXPECT_EQ(AnimationCurve::Linear(1, 2, 1, 5).length(), 1);
}

// Smooth tangents on (0, 0), (1, 2), (3, 3): the ends take the slope to their neighbour (2 and
// 0.5), the middle key the average (2 + 0.5) / 2 = 1.25.
//   t = 0.5: dt 1, m0 2, m1 1.25: 0.125*2 + 0.5*2 - 0.125*1.25 = 1.09375
//   t = 2:   dt 2, m0 2.5, m1 1:  0.5*2 + 0.125*2.5 + 0.5*3 - 0.125*1 = 2.6875
TEST(AnimationCurve, SmoothFactoryComputesAutoTangents) {
  const AnimationCurve c = AnimationCurve::Smooth({{0, 0}, {1, 2}, {3, 3}});
  ASSERT_EQ(c.length(), 3);
  EXPECT_FLOAT_EQ(c[0].inTangent, 2.0f);
  EXPECT_FLOAT_EQ(c[0].outTangent, 2.0f);
  EXPECT_FLOAT_EQ(c[1].inTangent, 1.25f);
  EXPECT_FLOAT_EQ(c[1].outTangent, 1.25f);
  EXPECT_FLOAT_EQ(c[2].inTangent, 0.5f);
  EXPECT_NEAR(c.Evaluate(0.5f), 1.09375f, 1e-5f);
  EXPECT_NEAR(c.Evaluate(2.0f), 2.6875f, 1e-5f);
  EXPECT_EQ(c.Evaluate(-1.0f), 0.0f);
  EXPECT_EQ(c.Evaluate(4.0f), 3.0f);
}

TEST(AnimationCurve, AddKeyTimeValueBuildsTheSameAsSmooth) {
  // The engine torque curve shape (rpm -> N m): three plain keys with automatic tangents.
  AnimationCurve added;
  EXPECT_EQ(added.AddKey(800, 150), 0);
  EXPECT_EQ(added.AddKey(5500, 300), 1);
  EXPECT_EQ(added.AddKey(7000, 200), 2);
  const AnimationCurve smooth = AnimationCurve::Smooth({{800, 150}, {5500, 300}, {7000, 200}});
  EXPECT_EQ(added.keys(), smooth.keys());
  for (float rpm = 0; rpm <= 8000; rpm += 250) EXPECT_FLOAT_EQ(added.Evaluate(rpm), smooth.Evaluate(rpm)) << rpm;
  EXPECT_EQ(added.Evaluate(800), 150.0f);
  EXPECT_EQ(added.Evaluate(5500), 300.0f);
  EXPECT_EQ(added.Evaluate(9000), 200.0f);
}

TEST(AnimationCurve, KeysStaySortedAndUnique) {
  AnimationCurve c{Keyframe(2, 20), Keyframe(0, 0), Keyframe(1, 10)};
  EXPECT_EQ(c[0].time, 0.0f);
  EXPECT_EQ(c[1].time, 1.0f);
  EXPECT_EQ(c[2].time, 2.0f);
  EXPECT_EQ(c.AddKey(Keyframe(1.5f, 15)), 2);
  EXPECT_EQ(c.AddKey(Keyframe(1.5f, 99)), -1);  // a key at that time already exists
  EXPECT_EQ(c.AddKey(1.5f, 99), -1);
  EXPECT_EQ(c.length(), 4);
  EXPECT_EQ(c[2].value, 15.0f);
  EXPECT_EQ(c[-1], Keyframe());  // out of range: a default key, no crash
  EXPECT_EQ(c[4], Keyframe());
}

TEST(AnimationCurve, MoveAndRemoveKeys) {
  AnimationCurve c{Keyframe(0, 0), Keyframe(1, 10), Keyframe(2, 20)};
  EXPECT_EQ(c.MoveKey(0, Keyframe(3, 30)), 2);  // re-sorted to the end
  EXPECT_EQ(c[2], Keyframe(3, 30));
  EXPECT_EQ(c[0].time, 1.0f);
  EXPECT_EQ(c.MoveKey(0, Keyframe(2, 5)), 0);  // time taken by another key: old time kept
  EXPECT_EQ(c[0], Keyframe(1, 5));
  EXPECT_EQ(c.MoveKey(7, Keyframe(9, 9)), -1);
  c.RemoveKey(1);
  EXPECT_EQ(c.length(), 2);
  EXPECT_EQ(c[1].time, 3.0f);
  c.RemoveKey(5);  // ignored
  EXPECT_EQ(c.length(), 2);
}

TEST(AnimationCurve, SmoothTangentsWeight) {
  AnimationCurve c{Keyframe(0, 0), Keyframe(1, 2), Keyframe(3, 3)};
  c.SmoothTangents(1, 0.0f);
  EXPECT_FLOAT_EQ(c[1].outTangent, 1.25f);
  c.SmoothTangents(1, 1.0f);  // all left slope
  EXPECT_FLOAT_EQ(c[1].inTangent, 2.0f);
  c.SmoothTangents(1, -1.0f);  // all right slope
  EXPECT_FLOAT_EQ(c[1].outTangent, 0.5f);
  c.SmoothTangents(0, 0.0f);
  EXPECT_FLOAT_EQ(c[0].outTangent, 2.0f);
  c.SmoothTangents(9, 0.0f);  // ignored
  AnimationCurve single{Keyframe(0, 1, 4, 4)};
  single.SmoothTangents(0, 0.0f);  // nothing to smooth against
  EXPECT_EQ(single[0].outTangent, 4.0f);
}

TEST(AnimationCurve, RepeatedTimesMakeAJump) {
  const AnimationCurve c{Keyframe(0, 0), Keyframe(1, 1), Keyframe(1, 5), Keyframe(2, 5)};
  EXPECT_NEAR(c.Evaluate(0.999f), 1.0f, 0.01f);
  EXPECT_EQ(c.Evaluate(1.0f), 5.0f);
  EXPECT_FALSE(std::isnan(c.Evaluate(1.0f)));
}

}  // namespace
