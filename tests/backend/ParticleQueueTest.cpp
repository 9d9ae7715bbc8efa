// How particles and lamps reach the drawing: sorting, blend groups, streaks, what is left out, and
// the lamps that light the scene. No window needed.
#ifdef FURROW_HAVE_BACKEND

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/backend/ParticleQueue.h"
#include "platform/backend/RenderQueue.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "test_support/HeadlessWorld.h"

namespace {

using engine::Color;
using engine::ParticleQueue;
using engine::ParticleSystem;
using engine::SceneObject;
using engine::Vector3;

// A camera at the origin looking along +z, and an empty particle system to emit from by hand.
struct Queue : ::testing::Test {
  test::HeadlessWorld w;
  engine::RenderQueue render;
  ParticleQueue particles;

  void SetUp() override {
    w.Build("Camera", [](SceneObject* o) {
      o->setTag("MainCamera");
      o->AddComponent<engine::Camera>()->farClipPlane = 100.0f;
    });
  }
  ParticleSystem* System(const char* name, const Vector3& at, const std::function<void(ParticleSystem&)>& tune = {}) {
    ParticleSystem* ps = nullptr;
    w.Build(name, [&](SceneObject* o) {
      o->setPosition(at);
      ps = o->AddComponent<ParticleSystem>();
      ps->main.playOnAwake = false;
      ps->main.startSpeed = 0.0f;
      ps->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
      if (tune) tune(*ps);
    });
    return ps;
  }
  engine::Light* Lamp(const Vector3& at, engine::LightType type, float intensity = 1.0f) {
    engine::Light* l = nullptr;
    w.Build("Lamp", [&](SceneObject* o) {
      o->setPosition(at);
      o->setRotation(engine::Quaternion::Euler(0, 180, 0));  // facing the camera
      l = o->AddComponent<engine::Light>();
      l->type = type;
      l->intensity = intensity;
      l->range = 10.0f;
      l->spotAngle = 60.0f;
    });
    return l;
  }
  void Collect() {
    render.Collect(w.world(), 1.0f, 640, 480);
    particles.Collect(w.world(), render);
  }
};

TEST_F(Queue, BlendedSpritesOfEverySystemAreSortedFarToNearAndGlowsKeptApart) {
  for (float z : {10.0f, 30.0f, 20.0f}) System("Dust", {0, 0, z})->Emit(1);
  System("Smoke", {1, 0, 25})->Emit(2);
  System("Sparks", {0, 0, 5}, [](ParticleSystem& ps) {
    ps.renderer.blendMode = engine::ParticleBlendMode::Additive;
    ps.renderer.lit = false;
  })->Emit(3);
  System("Behind", {0, 0, -5})->Emit(4);  // behind the camera
  System("Too far", {0, 0, 150})->Emit(1);
  Collect();

  ASSERT_EQ(particles.blended().size(), 5u);
  for (std::size_t i = 1; i < particles.blended().size(); ++i)
    EXPECT_GE(particles.blended()[i - 1].position[2], particles.blended()[i].position[2]);
  EXPECT_EQ(particles.blended().front().position[2], 30.0f);
  ASSERT_EQ(particles.glowing().size(), 3u);
  EXPECT_EQ(particles.glowing()[0].lit, 0.0f);
  EXPECT_EQ(particles.blended()[0].lit, 1.0f);
  EXPECT_EQ(particles.systems(), 7);  // every system with particles, seen or not
}

TEST_F(Queue, SpritesCarryTheirColourAndSizeNowAndStreaksTheirVelocity) {
  ParticleSystem* ps = System("Rain", {0, 5, 20}, [](ParticleSystem& p) {
    p.main.startSize = 0.5f;
    p.main.startLifetime = 0.5f;
    p.main.startSpeed = 10.0f;
    p.main.startColor = Color(1, 0, 0, 1);
    p.sizeOverLifetime.enabled = true;
    p.sizeOverLifetime.endMultiplier = 3.0f;
    p.colorOverLifetime.enabled = true;
    p.colorOverLifetime.endColor = Color(0, 0, 1, 0);
    p.shape.angle = 0.0f;
    p.renderer.renderMode = engine::ParticleRenderMode::Stretched;
    p.renderer.velocityScale = 0.1f;
  });
  ps->sceneObject()->setRotation(engine::Quaternion::Euler(90, 0, 0));  // emits straight down
  ps->Emit(1);
  w.setFrameTime(0.25f);
  w.Step(1);  // half its life
  Collect();
  ASSERT_EQ(particles.blended().size(), 1u);
  const auto& s = particles.blended()[0];
  EXPECT_NEAR(s.size, 0.5f * 2.0f, 1e-4f);
  EXPECT_NEAR(s.color[0], 0.5f, 1e-4f);
  EXPECT_NEAR(s.color[2], 0.5f, 1e-4f);
  EXPECT_NEAR(s.color[3], 0.5f, 1e-4f);
  // Half the streak: 10 m/s down times 0.1 m per m/s, halved.
  EXPECT_NEAR(s.axis[1], -0.5f, 1e-4f);
  EXPECT_NEAR(s.axis[0], 0.0f, 1e-4f);
}

TEST_F(Queue, LitLampsGlowAndTheNearestLightTheScene) {
  engine::Light* head = Lamp({0, 1, 10}, engine::LightType::Spot, 2.0f);
  Lamp({0, 1, 12}, engine::LightType::Spot, 0.0f);  // dark: nothing
  Lamp({0, 1, 11}, engine::LightType::Directional);  // the sun is not a lamp
  engine::Light* off = Lamp({0, 1, 13}, engine::LightType::Point);
  off->setEnabled(false);
  for (int i = 0; i < 10; ++i) Lamp({static_cast<float>(i), 0, 20.0f + i}, engine::LightType::Point);
  Collect();

  ASSERT_EQ(particles.spots().size(), 1u);
  const engine::SpotLamp& s = particles.spots()[0];
  EXPECT_NEAR(s.position.z, 10.0f, 1e-4f);
  EXPECT_NEAR(s.direction.z, -1.0f, 1e-4f);
  EXPECT_NEAR(s.color.x, 2.0f, 1e-4f);  // white times intensity
  EXPECT_NEAR(s.cosOuter, std::cos(30.0f * 3.14159265f / 180.0f), 1e-4f);
  EXPECT_GT(s.cosInner, s.cosOuter);
  ASSERT_EQ(particles.points().size(), static_cast<std::size_t>(ParticleQueue::kMaxPoints));
  EXPECT_NEAR(particles.points().back().position.z, 27.0f, 1e-4f) << "the farthest two left out";
  EXPECT_EQ(particles.glowing().size(), 11u) << "every lit lamp glows";

  // A spot seen from behind is only a faint lens.
  const float faced = particles.glowing()[0].color[3];
  head->sceneObject()->setRotation(engine::Quaternion::identity);
  Collect();
  EXPECT_LT(particles.glowing()[0].color[3], faced * 0.5f);
}

TEST_F(Queue, SpritesNearTheLensStopGrowingOnScreenAndFade) {
  auto puff = [&](float z) {
    System("Puff", {0, 0, z}, [](ParticleSystem& p) {
      p.main.startSize = 2.0f;
      p.main.startColor = Color(1, 1, 1, 0.8f);
    })->Emit(1);
  };
  puff(2.0f);   // 2 m in front of a 60-degree lens: would cover nine tenths of the screen's height
  puff(20.0f);  // far enough to keep its size
  Collect();
  ASSERT_EQ(particles.blended().size(), 2u);
  const auto& far = particles.blended()[0];
  const auto& near = particles.blended()[1];
  EXPECT_FLOAT_EQ(far.size, 2.0f);
  EXPECT_FLOAT_EQ(far.color[3], 0.8f);
  const float span = 2.0f * 2.0f * std::tan(30.0f * 3.14159265f / 180.0f);  // screen height at 2 m
  EXPECT_NEAR(near.size, ParticleQueue::kMaxScreenShare * span, 1e-4f);
  EXPECT_NEAR(near.color[3], 0.8f * near.size / 2.0f, 1e-4f) << "fades by what it lost";
}

TEST_F(Queue, OnlyLampsWhoseReachMeetsTheViewLightTheScene) {
  Lamp({0, 1, -25}, engine::LightType::Point);  // behind, out of reach of anything on screen
  Lamp({0, 1, -25}, engine::LightType::Spot);
  Lamp({0, 1, -4}, engine::LightType::Point);   // behind, but its pool spills into the view
  Lamp({300, 1, 10}, engine::LightType::Spot);  // far off to the side
  Collect();
  EXPECT_TRUE(particles.spots().empty());
  ASSERT_EQ(particles.points().size(), 1u);
  EXPECT_NEAR(particles.points()[0].position.z, -4.0f, 1e-4f);
}

}  // namespace

#endif
