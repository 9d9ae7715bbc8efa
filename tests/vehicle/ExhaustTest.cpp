// The exhaust's smoke and flame follow the engine.

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/SceneObject.h"
#include "platform/particles/ParticleSystem.h"
#include "test_support/HeadlessWorld.h"
#include "vehicle/ServicesOff.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_Exhaust.h"
#include "vehicle/VMX_Settings.h"

namespace {

using engine::ParticleSystem;
using engine::SceneObject;
using game::TractorController;
using game::VMX_Exhaust;

// A vehicle without wheels (its frame leaves the engine state as the test sets it) with an exhaust
// whose effects are found by name below the outlet.
struct Exhaust : ::testing::Test {
  // Declared before the world, so it is in place before the world is built and outlives it.
  test::ServicesOff services;
  test::HeadlessWorld w;
  TractorController* car = nullptr;
  VMX_Exhaust* exhaust = nullptr;
  ParticleSystem* smoke = nullptr;
  ParticleSystem* flame = nullptr;

  void SetUp() override {
    // The settings are one shared instance. A fresh one is put in before the controller exists,
    // and TearDown removes it again so nothing carries over to the next test.
    game::VMX_Settings::SetInstance(std::make_shared<game::VMX_Settings>());
    w.Build("Tractor", [&](SceneObject* o) {
      car = o->AddComponent<TractorController>();
      SceneObject* outlet = SceneObject::Create("Outlet", o);
      exhaust = outlet->AddComponent<VMX_Exhaust>();
      auto effect = [&](const char* name) {
        // The particle system sits in a child of the named object, so finding the effect means
        // searching below the name, not just on it.
        SceneObject* holder = SceneObject::Create(name, outlet);
        auto* ps = SceneObject::Create("Emitter", holder)->AddComponent<ParticleSystem>();
        // With automatic play off, an emitting system proves that the exhaust started it.
        ps->main.playOnAwake = false;
        return ps;
      };
      smoke = effect("ExhaustSmoke");
      flame = effect("ExhaustFlame");
    });
    car->maxEngineRPM = 2500.0f;
    w.Step(1);
  }
  void TearDown() override { game::VMX_Settings::SetInstance(nullptr); }

  // Writes the controller's resulting throttle and engine speed directly, then runs one frame. The
  // expectations follow straight after, so the effects must react within that frame.
  void Run(float throttle, float rpm) {
    car->throttleInput = throttle;
    car->engineRPM = rpm;
    w.Step(1);
  }
};

TEST_F(Exhaust, SmokeThickensAndDarkensWithLoad) {
  ASSERT_TRUE(exhaust->smoke.exists());
  ASSERT_TRUE(car->engineRunning);
  Run(0.0f, 800.0f);
  EXPECT_TRUE(smoke->isEmitting());
  EXPECT_TRUE(smoke->emission.enabled);
  const float idleRate = smoke->emission.rateOverTime, idleSize = smoke->main.startSize;
  const engine::Color idleColor = smoke->main.startColor;
  EXPECT_FLOAT_EQ(idleRate, exhaust->minEmission);

  // 2000 of 2500 rpm is 80 % of the range, and with full throttle that already gives the maximum
  // emission.
  Run(1.0f, 2000.0f);
  EXPECT_FLOAT_EQ(smoke->emission.rateOverTime, exhaust->maxEmission);
  EXPECT_GT(smoke->main.startSize, idleSize);
  EXPECT_LT(smoke->main.startColor.r, idleColor.r) << "darker";
  EXPECT_GT(smoke->main.startColor.a, idleColor.a) << "thicker";

  Run(0.5f, 2000.0f);
  EXPECT_GT(smoke->emission.rateOverTime, idleRate);
  EXPECT_LT(smoke->emission.rateOverTime, exhaust->maxEmission);

  car->KillEngine();
  // Full throttle on purpose: with the engine stopped the pedal must not count as load.
  Run(1.0f, 0.0f);
  EXPECT_FALSE(smoke->emission.enabled) << "no smoke from a stopped engine";
  EXPECT_EQ(exhaust->load(), 0.0f);
}

TEST_F(Exhaust, FlamesOnlyUnderFullLoadHighInTheRangeWhenAllowedOrPreviewed) {
  // Of 2500 rpm, 2300 is 92 % and high enough, 1500 is 60 % and is not; a throttle of 0.6 is too
  // little as well. The preview row needs neither permission nor load, and the last row shows a
  // stopped engine giving no flame.
  const struct {
    bool allowed, preview, running;
    float throttle, rpm;
    bool flames;
  } cases[] = {
      {true, false, true, 1.0f, 2300.0f, true},   {true, false, true, 1.0f, 1500.0f, false},
      {true, false, true, 0.6f, 2300.0f, false},  {false, false, true, 1.0f, 2300.0f, false},
      {false, true, true, 0.0f, 800.0f, true},    {true, false, false, 1.0f, 2300.0f, false},
  };
  for (const auto& k : cases) {
    // All five inputs are written for each row, because the vehicle is shared by the rows and
    // keeps its values from the one before.
    car->useExhaustFlame = k.allowed;
    exhaust->previewFlames = k.preview;
    car->engineRunning = k.running;
    Run(k.throttle, k.rpm);
    EXPECT_EQ(exhaust->flaming(), k.flames) << k.allowed << k.preview << k.running << " " << k.throttle << " " << k.rpm;
    EXPECT_EQ(flame->emission.enabled, k.flames);
    if (k.flames) {
      EXPECT_TRUE(flame->isEmitting());
    }
  }
}

TEST_F(Exhaust, TheSmokePreviewHoldsFullLoad) {
  // permanentGas overrides both inputs: at zero throttle and 800 rpm the load is still 1.
  car->permanentGas = true;
  Run(0.0f, 800.0f);
  EXPECT_EQ(exhaust->load(), 1.0f);
  EXPECT_FLOAT_EQ(smoke->emission.rateOverTime, exhaust->maxEmission);
}

}  // namespace
