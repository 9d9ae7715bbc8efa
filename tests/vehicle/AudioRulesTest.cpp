// The vehicle's own sounds each frame: the engine layers per audio type, wind and brake hiss.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/WheelCollider.h"
#include "test_support/HeadlessWorld.h"
#include "vehicle/ServicesOff.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle/WheelRig.h"

namespace {

using engine::AudioSource;
using engine::SceneObject;
using game::AudioType;
using game::TractorController;
using game::VMX_Settings;

// A vehicle with no wheels: its frame does nothing, so Audio() reads exactly the state a test sets.
struct AudioRules : ::testing::Test {
  void SetUp() override {
    auto s = std::make_shared<VMX_Settings>();
    s->maxWindSoundVolume = 0.6f;
    VMX_Settings::SetInstance(s);
  }
  void TearDown() override { VMX_Settings::SetInstance(nullptr); }

  TractorController* Make(AudioType type) {
    TractorController* made = nullptr;
    w.Build("Tractor", [&](SceneObject* o) {
      made = o->AddComponent<TractorController>();
      made->audioType = type;
      // Players without a clip never play; any clip will do here.
      const auto clip = engine::AudioClip::Create("Loop", std::vector<float>(441, 0.0f), 44100);
      for (auto* c : {&made->engineClipHigh, &made->engineClipMed, &made->engineClipLow, &made->engineClipIdle,
                      &made->engineClipHighOff, &made->engineClipMedOff, &made->engineClipLowOff})
        *c = clip;
    });
    return made;
  }

  test::ServicesOff services;
  test::HeadlessWorld w;
};

// Levels of the layers (max volume 0.85, max rpm 7000): the low layer rises to its peak at half revs,
// the medium one comes in from a third, the high one from half. On-throttle players play the level
// times the pedal, their off-throttle twins the level times the rest of it.
TEST_F(AudioRules, LayerVolumesAcrossTheRevRangeForEachAudioType) {
  struct Case {
    AudioType type;
    float rpm, throttle;
    float high, medium, low;  // full-throttle levels (-1: no such layer)
  };
  const float v = 0.85f;
  const Case cases[] = {
      {AudioType::OneSource, 0.0f, 1.0f, v, -1, -1},
      {AudioType::OneSource, 5250.0f, 0.25f, v, -1, -1},
      {AudioType::TwoSource, 0.0f, 1.0f, 0.0f, -1, 0.0f},
      {AudioType::TwoSource, 1750.0f, 1.0f, 0.0f, -1, v * 0.5f},
      {AudioType::TwoSource, 5250.0f, 1.0f, v * 0.5f, -1, v * 0.4375f},
      {AudioType::TwoSource, 7000.0f, 0.5f, v, -1, v * 0.25f},
      {AudioType::ThreeSource, 1000.0f, 1.0f, 0.0f, 0.0f, v * 2.0f / 7.0f},  // medium still below zero weight
      {AudioType::ThreeSource, 1750.0f, 1.0f, 0.0f, v * 0.25f, v * 0.5f},
      {AudioType::ThreeSource, 3500.0f, 1.0f, 0.0f, v * 0.75f, v * 0.625f},
      {AudioType::ThreeSource, 5250.0f, 1.0f, v * 0.5f, v * 0.625f, v * 0.4375f},
      {AudioType::ThreeSource, 7000.0f, 0.0f, v, v * 0.5f, v * 0.25f},
      {AudioType::ThreeSource, 9000.0f, 1.0f, v, v * 0.5f, v * 0.25f},  // beyond the maximum: held there
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << static_cast<int>(k.type) << " rpm " << k.rpm << " throttle "
                                      << k.throttle);
    TractorController* c = Make(k.type);
    ASSERT_TRUE(c->engineRunning);
    c->engineRPM = k.rpm;
    c->throttleInput = k.throttle;
    c->Audio();
    const float m = std::min(k.rpm / 7000.0f, 1.0f);
    const float pitch = 0.75f + m;
    auto check = [&](const engine::Ref<AudioSource>& on, const engine::Ref<AudioSource>& off, float level) {
      if (level < 0.0f) {
        EXPECT_FALSE(on.exists());
        EXPECT_FALSE(off.exists());
        return;
      }
      ASSERT_TRUE(on.exists());
      ASSERT_TRUE(off.exists());
      EXPECT_NEAR(on->volume(), level * k.throttle, 1e-4f);
      EXPECT_NEAR(off->volume(), level * (1.0f - k.throttle), 1e-4f);
      EXPECT_NEAR(on->pitch(), pitch, 1e-4f);
      EXPECT_NEAR(off->pitch(), pitch, 1e-4f);
      EXPECT_TRUE(on->isPlaying());
    };
    check(c->engineSoundHigh, c->engineSoundHighOff, k.high);
    check(c->engineSoundMed, c->engineSoundMedOff, k.medium);
    check(c->engineSoundLow, c->engineSoundLowOff, k.low);
    // Idle fades out towards the top of the range whatever the type.
    EXPECT_NEAR(c->engineSoundIdle->volume(), 0.85f * (1.0f - m), 1e-4f);
    EXPECT_TRUE(c->engineSoundIdle->isPlaying());
  }
}

TEST_F(AudioRules, OffTypeSilencesAndStopsIdleEvenWithTheEngineRunning) {
  TractorController* c = Make(AudioType::Off);
  for (auto* s : {&c->engineSoundHigh, &c->engineSoundMed, &c->engineSoundLow, &c->engineSoundHighOff,
                  &c->engineSoundMedOff, &c->engineSoundLowOff})
    EXPECT_FALSE(s->exists());
  c->engineRPM = 2000.0f;
  c->throttleInput = 1.0f;
  c->Audio();
  EXPECT_EQ(c->engineSoundIdle->volume(), 0.0f);
  EXPECT_EQ(c->engineSoundIdle->pitch(), 1.0f);
  EXPECT_FALSE(c->engineSoundIdle->isPlaying());
}

TEST_F(AudioRules, AStoppedEngineKeepsEveryLayerAtPitchZeroAndIdleSilent) {
  TractorController* c = Make(AudioType::ThreeSource);
  c->KillEngine();
  c->engineRPM = 3500.0f;
  c->throttleInput = 1.0f;
  c->Audio();
  for (auto* s : {&c->engineSoundHigh, &c->engineSoundMed, &c->engineSoundLow, &c->engineSoundHighOff,
                  &c->engineSoundMedOff, &c->engineSoundLowOff, &c->engineSoundIdle})
    EXPECT_EQ((*s)->pitch(), 0.0f);
  EXPECT_EQ(c->engineSoundIdle->volume(), 0.0f);
}

TEST_F(AudioRules, WindIsSilentAtRestAndFullFrom300KmH) {
  TractorController* c = Make(AudioType::OneSource);
  const struct {
    float speed, volume;
  } cases[] = {{0.0f, 0.0f}, {150.0f, 0.3f}, {300.0f, 0.6f}, {420.0f, 0.6f}};
  for (const auto& k : cases) {
    c->speed = k.speed;
    c->Audio();
    EXPECT_NEAR(c->windSound->volume(), k.volume, 1e-5f) << k.speed << " km/h";
    EXPECT_GE(c->windSound->pitch(), 0.9f);
    EXPECT_LE(c->windSound->pitch(), 1.0f);
  }
}

// Brake hiss needs rolling front wheels and their brake torque; a vehicle going backwards never hisses.
TEST(BrakeHiss, HissesWhenBrakingForwardAndNeverInReverse) {
  test::ServicesOff services;
  wheel_test::Rig rig;
  rig.settings->maxBrakeSoundVolume = 0.5f;
  rig.Ground("Asphalt");
  TractorController* car = rig.Vehicle({20, 0, 10});
  rig.Step(25);
  car->Rigid()->setVelocity({0, 0, 8});
  rig.Step(5);
  engine::WheelCollider* fl = wheel_test::FL(car)->WheelCollider();
  engine::WheelCollider* fr = wheel_test::FR(car)->WheelCollider();
  ASSERT_GT(fl->rpm(), 50.0f) << "the front wheels roll";

  auto hissWith = [&](int direction, float share) {
    car->direction = direction;
    fl->brakeTorque = fr->brakeTorque = car->brakeTorque * share;
    car->Audio();
    return car->brakeSound->volume();
  };
  EXPECT_NEAR(hissWith(1, 1.0f), 0.5f, 1e-4f);
  EXPECT_NEAR(hissWith(1, 0.5f), 0.25f, 1e-4f);
  EXPECT_EQ(hissWith(1, 0.0f), 0.0f);
  EXPECT_EQ(hissWith(-1, 1.0f), 0.0f);
  EXPECT_EQ(hissWith(0, 1.0f), 0.0f);
}

}  // namespace
