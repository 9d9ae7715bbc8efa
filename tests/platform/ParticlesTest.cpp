/*
 * Steps particle systems through fixed frames in a headless world and checks how many particles
 * live, when the system counts as playing and where the particles go. Each test builds its own
 * world, changes module settings on the live system and then steps, so the settings have to take
 * effect after construction too. The frame of 1/8 s is exact in binary floating point, which lets
 * births and deaths be counted exactly rather than within a margin.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/core/SceneObject.h"
#include "platform/particles/ParticleSystem.h"
#include "MathTestUtil.h"
#include "test_support/HeadlessWorld.h"

using namespace engine;

namespace {

// Frames of 1/8 s and 8 particles a second with a 1 s life: one birth per frame, eight alive.
ParticleSystem* Dust(test::HeadlessWorld& w, bool playOnAwake = true) {
  // The settings are made while the object is being built, because a system that plays on awake is
  // already playing when Build returns.
  return w.Build("dust", [&](SceneObject* o) {
            auto* ps = o->AddComponent<ParticleSystem>();
            ps->main.playOnAwake = playOnAwake;
            ps->main.startLifetime = 1.0f;
            ps->emission.rateOverTime = 8.0f;
          })
      ->GetComponent<ParticleSystem>();
}

TEST(ParticlesEmission, RateFillsUpToLifetimeTimesRate) {
  test::HeadlessWorld w(0.125f);
  ParticleSystem* ps = Dust(w);
  ASSERT_TRUE(ps->isPlaying()) << "plays on awake";
  w.Step(4);
  EXPECT_EQ(ps->particleCount(), 4);
  w.Step(20);
  EXPECT_EQ(ps->particleCount(), 8) << "births and deaths balance";
  // The comparison is strict: a particle whose age reaches its lifetime is already gone after the
  // step.
  for (const auto& p : ps->particles()) EXPECT_LT(p.age, p.lifetime);

  ps->emission.setRateOverTimeMultiplier(16.0f);  // for a constant rate the multiplier is the rate
  EXPECT_EQ(ps->emission.rateOverTime, 16.0f);
  // 20 frames are 2.5 s, longer than a lifetime, so the particles born at the old rate are gone
  // and 16 a second x 1 s are alive.
  w.Step(20);
  EXPECT_EQ(ps->particleCount(), 16);
}

TEST(ParticlesEmission, OffStopsBirthsAndTheRestDieWithTheirLifetime) {
  test::HeadlessWorld w(0.125f);
  ParticleSystem* ps = Dust(w);
  w.Step(12);
  ps->emission.enabled = false;
  // Of the eight alive, the four oldest reach 1 s within these four frames.
  w.Step(4);
  EXPECT_EQ(ps->particleCount(), 4) << "no new ones while the old age out";
  w.Step(4);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isPlaying()) << "switching emission off does not stop the system";
  ps->emission.enabled = true;
  // Two frames give two births: the time spent switched off is not made up for.
  w.Step(2);
  EXPECT_EQ(ps->particleCount(), 2);

  // A plain Stop ends the births and leaves the living particles to finish, unlike the clearing
  // variant below.
  ps->Stop();
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying()) << "still playing while particles live";
  // Eight frames are one full lifetime, enough for even the youngest particle to die.
  w.Step(8);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());

  ps->Play();
  w.Step(3);
  ps->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
}

TEST(ParticlesEmission, OneCycleWithoutLoopAndTheParticleCap) {
  test::HeadlessWorld w(0.125f);
  ParticleSystem* ps = Dust(w, false);
  ps->main.loop = false;
  ps->main.duration = 0.5f;
  ps->main.maxParticles = 3;
  EXPECT_FALSE(ps->isPlaying());
  // The cap holds for direct emission too: three are born and the other two are dropped, not kept
  // for later.
  ps->Emit(5);
  EXPECT_EQ(ps->particleCount(), 3) << "capped";
  w.Step(8);
  EXPECT_EQ(ps->particleCount(), 0) << "emitted ones live and die without playing";

  ps->main.maxParticles = 100;
  ps->Play();
  // The cycle of 0.5 s is four frames long, with one birth in each.
  w.Step(4);
  EXPECT_FALSE(ps->isEmitting()) << "the half-second cycle is over";
  EXPECT_EQ(ps->particleCount(), 4);
  w.Step(8);
  EXPECT_FALSE(ps->isPlaying());
}

// A rate far beyond anything drawable fills the system to its cap and no further.
TEST(ParticlesEmission, AnEndlessRateStopsAtTheCap) {
  test::HeadlessWorld w(0.125f);
  ParticleSystem* ps = Dust(w, true);
  ps->main.maxParticles = 50;
  // The births owed for a frame are infinite here, so they have to be limited before they become
  // an integer; converting an out-of-range float to an integer is undefined.
  ps->emission.rateOverTime = std::numeric_limits<float>::infinity();
  w.Step(3);
  EXPECT_EQ(ps->particleCount(), 50);
  // Finite, but 1e30 x 0.125 is still far beyond what an integer count can hold.
  ps->emission.rateOverTime = 1e30f;
  w.Step(3);
  EXPECT_EQ(ps->particleCount(), 50);
}

TEST(ParticlesSimulation, GravityAndSimulationSpace) {
  test::HeadlessWorld w(0.125f);
  ParticleSystem* ps = Dust(w, false);
  // Without a start speed, all of the velocity measured below comes from gravity.
  ps->main.startSpeed = 0.0f;
  ps->main.gravityModifier = 1.0f;
  ps->main.startLifetime = 10.0f;
  ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
  SceneObject* o = ps->sceneObject();
  o->setPosition({5, 0, 0});
  o->setEulerAngles({0, 0, 90});  // gravity is the world's whatever way the emitter points
  ps->Emit(1);
  // Eight frames make exactly one second, so the downward speed equals the acceleration of 9.81.
  w.Step(8);
  EXPECT_NEAR(ps->particles()[0].velocity.y, -9.81f, 1e-4f);
  o->setPosition({20, 0, 0});
  EXPECT_NEAR(ps->WorldPosition(ps->particles()[0]).x, 5.0f, 1e-4f) << "world particles stay behind";

  // Empties the list so that index 0 below is the new local particle and not the old world one.
  ps->Clear();
  ps->main.simulationSpace = ParticleSystemSimulationSpace::Local;
  ps->main.gravityModifier = 0.0f;
  ps->Emit(1);
  o->setPosition({30, 0, 0});
  EXPECT_VEC3_NEAR(ps->WorldPosition(ps->particles()[0]), Vector3(30, 0, 0), 1e-4f) << "local ones move along";
}

}  // namespace
