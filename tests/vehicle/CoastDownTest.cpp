// Coasting: a tractor let go at top speed rolls to a stop on the shipped ground tuning, as the lab's
// coast-down run measures it, without the resistance eating its top speed or rolling it backwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "content/TractorCatalog.h"
#include "content/TractorPrefab.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "test_support/HeadlessWorld.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_GroundMaterials.h"
#include "vehicle/VMX_Inputs.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle/Wheel_Colliders.h"

namespace {

using engine::SceneObject;
using engine::Vector3;

struct Coast {
  float topSpeed = 0;      // km/h, the most over the last 10 s of full throttle
  float stopSeconds = -1;  // from the release until below 0.5 km/h; -1 when it never got there
  float stopMetres = 0;
  float lowestWheelRpm = 0;   // over the coast: below 0 a wheel was turned backwards
  float speedAfterStop = 0;   // largest |speed| in the second second after the stop, km/h
};

// Full throttle on a long level slab of `ground` until top speed, then pedals up in gear.
Coast CoastDown(const game::TractorSpec& spec, const char* ground) {
  // The shipped grounds and settings, as the lab and the game load them.
  game::VMX_GroundMaterials::SetInstance(nullptr);
  game::VMX_Settings::SetInstance(nullptr);
  EXPECT_NE(game::VMX_GroundMaterials::Instance(), nullptr) << "the ground materials load from the asset folder";
  test::HeadlessWorld w{0.02f};  // one physics step per frame
  engine::PhysicsWorld physics{w.world()};
  game::TractorController* car = nullptr;
  w.Build("Scene", [&](SceneObject* root) {
    SceneObject* slab = SceneObject::Create("Ground", root);
    slab->setPosition({0, -1, 550});
    auto* box = slab->AddComponent<engine::BoxCollider>();
    box->setSize({40, 2, 1200});
    box->material = game::VMX_GroundMaterials::SurfaceMaterial(ground);
    SceneObject* tractor = game::BuildTractor(spec, root);
    tractor->setPosition({0, 0.25f, 0});
    car = tractor->GetComponent<game::TractorController>();
  });
  Coast c;
  if (!car) {
    ADD_FAILURE() << "no controller on " << spec.name;
    return c;
  }
  auto inputs = std::make_shared<game::VMX_Inputs>();
  car->OverrideInputs(inputs);

  inputs->throttleInput = 1;
  w.Step(15 * 50);
  for (int i = 0; i < 10 * 50; ++i) {  // the rev limiter makes the top speed hunt a little: its peak
    w.Step();
    c.topSpeed = std::max(c.topSpeed, car->speed);
  }

  inputs->throttleInput = 0;
  const Vector3 from = car->sceneObject()->position();
  c.lowestWheelRpm = 1e9f;
  for (int i = 1; i <= 40 * 50; ++i) {
    w.Step();
    for (game::Wheel_Colliders* wheel : car->AllWheelColliders())
      if (engine::WheelCollider* wc = wheel->WheelCollider()) c.lowestWheelRpm = std::min(c.lowestWheelRpm, wc->rpm());
    if (car->speed < 0.5f) {
      c.stopSeconds = static_cast<float>(i) * 0.02f;
      const Vector3 d = car->sceneObject()->position() - from;
      c.stopMetres = std::sqrt(d.x * d.x + d.z * d.z);
      break;
    }
  }
  for (int i = 0; i < 2 * 50 && c.stopSeconds >= 0; ++i) {
    w.Step();
    if (i < 50) continue;  // the last creep below the threshold dies out first
    const float forward = Vector3::Dot(car->Rigid()->velocity(), car->sceneObject()->forward()) * 3.6f;
    c.speedAfterStop = std::max(c.speedAfterStop, std::fabs(forward));
  }
  game::VMX_GroundMaterials::SetInstance(nullptr);
  game::VMX_Settings::SetInstance(nullptr);
  return c;
}

// Asphalt lets a tractor roll for about 15 s (the resistance is a share of the weight, so the time
// grows with the top speed: 16 s from 30 km/h, 24 s from 45); soil and crop hold it back for about
// 6 s. Released in gear from top speed, every tractor the game sells stops within those bounds and
// stays stopped. On asphalt the resistance leaves the top speed where the over-speed cut puts it.
TEST(CoastDown, EveryTractorStopsWithinItsGroundsTimeAndKeepsItsTopSpeed) {
  auto catalog = game::TractorCatalog::Instance();
  ASSERT_TRUE(catalog) << "the tractor catalogue loads from the asset folder";
  const struct {
    const char* ground;
    float minSeconds, maxSeconds;
    bool keepsTopSpeed;
  } grounds[] = {
      {"Asphalt", 12.0f, 26.0f, true},
      {"Soil", 4.0f, 8.0f, false},
  };
  int tractors = 0;
  for (const game::TractorSpec& spec : catalog->tractors()) {
    if (spec.reference) continue;
    ++tractors;
    for (const auto& g : grounds) {
      SCOPED_TRACE(spec.name + " on " + g.ground);
      const Coast c = CoastDown(spec, g.ground);
      if (g.keepsTopSpeed) {
        ASSERT_TRUE(spec.maxspeed.has_value());
        EXPECT_GE(c.topSpeed, 0.95f * *spec.maxspeed);
      }
      EXPECT_GT(c.topSpeed, 15.0f);
      ASSERT_GE(c.stopSeconds, 0.0f) << "still rolling 40 s after the release, from " << c.topSpeed << " km/h";
      EXPECT_GE(c.stopSeconds, g.minSeconds) << "from " << c.topSpeed << " km/h in " << c.stopMetres << " m";
      EXPECT_LE(c.stopSeconds, g.maxSeconds) << "from " << c.topSpeed << " km/h in " << c.stopMetres << " m";
      EXPECT_GE(c.lowestWheelRpm, -0.5f) << "the resistance turned a wheel backwards";
      EXPECT_LT(c.speedAfterStop, 0.2f) << "rolled on or back after stopping";
    }
  }
  EXPECT_GT(tractors, 0);
}

}  // namespace
