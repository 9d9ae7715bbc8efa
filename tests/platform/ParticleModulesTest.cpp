// The particle modules the effects are tuned with: bursts, spreads, drag, the box shape and the
// over-lifetime fades.

#include <gtest/gtest.h>

#include "platform/core/SceneObject.h"
#include "platform/particles/ParticleSystem.h"
#include "test_support/HeadlessWorld.h"

using namespace engine;

namespace {

// Builds an emitter that produces nothing by itself: it does not start on awake and its rate is 0,
// so the counts in the tests come from bursts and Emit calls alone. Callers keep w alive for as
// long as they use the pointer.
ParticleSystem* Make(test::HeadlessWorld& w) {
  return w.Build("fx", [](SceneObject* o) {
            auto* ps = o->AddComponent<ParticleSystem>();
            ps->main.playOnAwake = false;
            ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
            ps->emission.rateOverTime = 0.0f;
          })
      ->GetComponent<ParticleSystem>();
}

TEST(ParticleModules, BurstAtTheStartOfEachCycleWhileEmissionIsOn) {
  test::HeadlessWorld w(0.1f);
  ParticleSystem* ps = Make(w);
  ps->emission.burstCount = 12;
  // At 0.1 s a frame a cycle is five frames long, so bursts fall on frames 1 and 6. The lifetime
  // of 10 s outlasts the whole test, so no death disturbs the counts.
  ps->main.duration = 0.5f;
  ps->main.startLifetime = 10.0f;
  ps->Play();
  w.Step(1);
  EXPECT_EQ(ps->particleCount(), 12);
  w.Step(4);
  EXPECT_EQ(ps->particleCount(), 12) << "one burst per cycle";
  w.Step(1);
  EXPECT_EQ(ps->particleCount(), 24) << "the next cycle bursts again";
  ps->emission.enabled = false;
  // Ten frames cover two more cycle starts, frames 11 and 16, and neither may burst.
  w.Step(10);
  EXPECT_EQ(ps->particleCount(), 24) << "emission off, no bursts";
  ps->Play();  // already playing: no fresh start, no extra burst
  w.Step(1);
  EXPECT_EQ(ps->particleCount(), 24);
}

TEST(ParticleModules, SpreadsStayInTheirRangeAndTheBoxFillsItsArea) {
  test::HeadlessWorld w(0.01f);
  ParticleSystem* ps = Make(w);
  ps->main.startSpeed = 10.0f;
  // A spread is a fraction of the base value in both directions: speed 10 with 0.3 gives 7..13,
  // size 2 with 0.5 gives 1..3 and lifetime 4 with 0.25 gives 3..5. The colour spread only
  // darkens, from 1 down to 0.6.
  ps->main.startSpeedSpread = 0.3f;
  ps->main.startSize = 2.0f;
  ps->main.startSizeSpread = 0.5f;
  ps->main.startLifetime = 4.0f;
  ps->main.startLifetimeSpread = 0.25f;
  ps->main.startColor = Color(1, 1, 1, 1);
  ps->main.startColorSpread = 0.4f;
  ps->shape.type = ParticleShapeType::Box;
  ps->shape.angle = 0.0f;
  ps->shape.boxSize = Vector3(20, 10, 0);
  // No frame is stepped afterwards, so the loop sees the particles exactly as they were born.
  ps->Emit(400);
  // The running minima and maxima start beyond any possible value, so the first particle replaces
  // them.
  float minX = 1e9f, maxX = -1e9f, minSpeed = 1e9f, maxSpeed = 0;
  for (const auto& p : ps->particles()) {
    minX = std::min(minX, p.position.x);
    maxX = std::max(maxX, p.position.x);
    const float v = p.velocity.magnitude();
    minSpeed = std::min(minSpeed, v);
    maxSpeed = std::max(maxSpeed, v);
    EXPECT_LE(std::fabs(p.position.y), 5.0f);
    EXPECT_EQ(p.position.z, 0.0f);
    EXPECT_NEAR(p.velocity.z, v, 1e-4f) << "straight along +z";
    EXPECT_GE(p.size, 1.0f);
    EXPECT_LE(p.size, 3.0f);
    EXPECT_GE(p.lifetime, 3.0f);
    EXPECT_LE(p.lifetime, 5.0f);
    EXPECT_GE(p.color.r, 0.6f - 1e-6f);
    EXPECT_EQ(p.color.r, p.color.g) << "darkened, not tinted";
    EXPECT_EQ(p.color.a, 1.0f);
  }
  // The bounds above would also hold if every particle were identical, so these check that the
  // range is really used. With 400 even draws, missing the outer tenth of the box has a chance of
  // about 0.9^400, practically nil.
  EXPECT_LT(minX, -8.0f);
  EXPECT_GT(maxX, 8.0f);
  EXPECT_GE(minSpeed, 7.0f - 1e-3f);
  EXPECT_LE(maxSpeed, 13.0f + 1e-3f);
  EXPECT_LT(minSpeed, 8.0f);
  EXPECT_GT(maxSpeed, 12.0f);
}

TEST(ParticleModules, DragSlowsAndTheFadesRunOverTheLifetime) {
  test::HeadlessWorld w(0.25f);
  ParticleSystem* ps = Make(w);
  ps->main.startSpeed = 8.0f;
  ps->main.drag = 2.0f;  // half the speed lost in each quarter-second frame
  ps->main.startLifetime = 1.0f;
  ps->main.startSize = 1.0f;
  ps->main.startColor = Color(1, 1, 1, 1);
  ps->shape.angle = 0.0f;
  ps->sizeOverLifetime.enabled = true;
  ps->sizeOverLifetime.endMultiplier = 5.0f;
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.endColor = Color(0, 0, 0, 0);
  ps->Emit(1);
  w.Step(1);
  // The reference points into the system's particle storage, so nothing may be stepped or emitted
  // while it is in use.
  const auto& p = ps->particles()[0];
  // Drag is applied as a linear factor per frame, 1 - 2 x 0.25 = 0.5. Exponential decay would
  // leave about 4.85 and fail.
  EXPECT_NEAR(p.velocity.magnitude(), 4.0f, 1e-4f);
  EXPECT_NEAR(ps->CurrentSize(p), 2.0f, 1e-4f);  // a quarter of the way: 1 + 4 x 0.25
  EXPECT_NEAR(ps->CurrentColor(p).a, 0.75f, 1e-4f);
  EXPECT_EQ(p.color.a, 1.0f) << "the start colour is kept";
  // The fades are worked out on request from the stored start values, so switching them off shows
  // at once, without another frame.
  ps->sizeOverLifetime.enabled = ps->colorOverLifetime.enabled = false;
  EXPECT_EQ(ps->CurrentSize(p), 1.0f);
  EXPECT_EQ(ps->CurrentColor(p).a, 1.0f);
}

}  // namespace
