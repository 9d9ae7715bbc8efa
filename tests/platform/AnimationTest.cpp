/*
 * Steps a HeadlessWorld in fixed quarter-second frames and compares the local pose an Animation
 * gives its SceneObject with hand-worked values. Slide supplies a one-second clip and Animated
 * builds an object at height 2 that carries it. Clip values are offsets from a rest pose, so
 * expected positions are rest plus offset. Since frames are exact fractions of a second, a step
 * count fixes the clip time.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/animation/Animation.h"
#include "platform/core/SceneObject.h"
#include "MathTestUtil.h"
#include "test_support/HeadlessWorld.h"

using namespace engine;

namespace {

// x goes 0 -> 1 over one second, as local offsets from where the object was built.
std::shared_ptr<AnimationClip> Slide() {
  // Runs from (0, 0) to (1, 1), so x equals the clip time and the tests can read one as the other.
  auto c = std::make_shared<AnimationClip>("slide");
  c->positionX = AnimationCurve::Linear(0, 0, 1, 1);
  return c;
}

Animation* Animated(test::HeadlessWorld& w, std::shared_ptr<AnimationClip> clip, bool enabled = true,
                    WrapMode mode = WrapMode::Default) {
  return w.Build("implement", [&](SceneObject* o) {
            // Placed inside the build callback so that the rest pose already has y = 2, which the
            // 2.5 and 1.5 of the bob test rely on.
            o->setLocalPosition({0, 2, 0});
            auto* a = o->AddComponent<Animation>();
            a->AddClip(clip);
            a->wrapMode = mode;
            a->setEnabled(enabled);
          })
      ->GetComponent<Animation>();
}

struct WrapCase {
  const char* name;
  WrapMode mode;
  int frames;  // of 1/4 s
  float x;
  bool playing;
};

class AnimationWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(AnimationWrap, EndOfClip) {
  const WrapCase& c = GetParam();
  test::HeadlessWorld w(0.25f);
  Animation* a = Animated(w, Slide(), true, c.mode);
  w.Step(c.frames);
  EXPECT_NEAR(a->sceneObject()->localPosition().x, c.x, 1e-5f);
  EXPECT_FLOAT_EQ(a->sceneObject()->localPosition().y, 2.0f) << "an unkeyed channel keeps its value";
  EXPECT_EQ(a->isPlaying(), c.playing);
}

// Five frames are 1.25 s on a 1 s clip: Loop gives 1.25 - 1 = 0.25, PingPong 2 - 1.25 = 0.75, and
// Once rests at 1 and stops. ClampForever shows the same last pose but still counts as playing.
INSTANTIATE_TEST_SUITE_P(Modes, AnimationWrap,
                         ::testing::Values(WrapCase{"loop_midway", WrapMode::Loop, 2, 0.5f, true},
                                           WrapCase{"loop_wraps", WrapMode::Loop, 5, 0.25f, true},
                                           WrapCase{"once_stops_on_last_pose", WrapMode::Once, 5, 1.0f, false},
                                           WrapCase{"clip_default_is_loop", WrapMode::Default, 5, 0.25f, true},
                                           WrapCase{"pingpong_returns", WrapMode::PingPong, 5, 0.75f, true},
                                           WrapCase{"clamp_forever_holds", WrapMode::ClampForever, 7, 1.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AnimationEnabled, EnablingPlaysDisablingHoldsAndEnablingContinues) {
  test::HeadlessWorld w(0.25f);
  Animation* a = Animated(w, Slide(), false);
  SceneObject* o = a->sceneObject();
  w.Step(3);
  EXPECT_FALSE(a->isPlaying()) << "an implement's motion waits for its switch";
  EXPECT_FLOAT_EQ(o->localPosition().x, 0.0f);

  a->setEnabled(true);
  w.Step(1);
  EXPECT_NEAR(o->localPosition().x, 0.25f, 1e-5f);
  a->setEnabled(false);
  w.Step(4);
  EXPECT_NEAR(o->localPosition().x, 0.25f, 1e-5f) << "held while disabled";
  a->setEnabled(true);
  w.Step(1);
  EXPECT_NEAR(o->localPosition().x, 0.5f, 1e-5f) << "continues where it was";

  // A finished one-shot motion starts over when switched on again.
  a->wrapMode = WrapMode::Once;
  // From 0.5 s, four frames would reach 1.5 s, past the end, so the Once clip has finished.
  w.Step(4);
  ASSERT_FALSE(a->isPlaying());
  a->setEnabled(false);
  a->setEnabled(true);
  EXPECT_TRUE(a->isPlaying());
  // No frame has run since the switch, so enabling itself must put the object back at the first
  // pose.
  EXPECT_NEAR(o->localPosition().x, 0.0f, 1e-5f);
}

TEST(AnimationAuthored, BobAndSpinMoveAroundTheRestPose) {
  test::HeadlessWorld w(0.25f);
  Animation* bob = Animated(w, AnimationClip::Bob("bob", {0, 0.5f, 0}, 2.0f));
  w.Step(2);  // a quarter period: the top
  EXPECT_VEC3_NEAR(bob->sceneObject()->localPosition(), Vector3(0, 2.5f, 0), 1e-5f);
  w.Step(4);  // three quarters: the bottom
  EXPECT_VEC3_NEAR(bob->sceneObject()->localPosition(), Vector3(0, 1.5f, 0), 1e-5f);

  Animation* spin = Animated(w, AnimationClip::Spin("spin", {0, 360, 0}, 4.0f));
  spin->sceneObject()->setLocalRotation(Quaternion::Euler(0, 10, 0));
  // The rotation was changed after the build, so the rest pose is taken again; the turn then
  // starts from 10 degrees, and 10 + 90 = 100 after 1 s of the 4 s turn.
  spin->CaptureRestPose();
  w.Step(4);  // a quarter turn from the rest heading
  EXPECT_SAME_ROTATION(spin->sceneObject()->localRotation(), Quaternion::Euler(0, 100, 0));
  w.Step(16);  // whole turns later, still turning the same way
  EXPECT_SAME_ROTATION(spin->sceneObject()->localRotation(), Quaternion::Euler(0, 100, 0));
  EXPECT_TRUE(spin->isPlaying());
  EXPECT_FALSE(spin->Play("none")) << "no clip of that name";
}

}  // namespace
