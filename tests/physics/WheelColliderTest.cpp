#include <cmath>

#include "physics/PhysicsFixture.h"
#include "platform/terrain/Terrain.h"
#include "platform/terrain/TerrainData.h"

namespace physics_test {
namespace {

using engine::WheelHit;

constexpr float kStaticSag = Vehicle::kMass * 9.81f / (4.0f * Vehicle::kSpring);  // m, per wheel

TEST(WheelCollider, FrictionCurveRisesToTheExtremumAndSettlesOnTheAsymptote) {
  const engine::WheelFrictionCurve c{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
  EXPECT_EQ(c.Evaluate(0.0f), 0.0f);
  EXPECT_NEAR(c.Evaluate(0.4f), 1.0f, 1e-6f);
  EXPECT_NEAR(c.Evaluate(-0.4f), 1.0f, 1e-6f);  // symmetric in slip
  EXPECT_NEAR(c.Evaluate(0.8f), 0.5f, 1e-6f);
  EXPECT_NEAR(c.Evaluate(3.0f), 0.5f, 1e-6f);
  EXPECT_GT(c.Evaluate(0.2f), 0.5f);  // steep start
  EXPECT_LT(c.Evaluate(0.2f), 1.0f);
  EXPECT_NEAR(c.Evaluate(0.6f), 0.75f, 1e-6f);  // half way down the fall
  // Flat at both ends of the fall.
  EXPECT_NEAR(c.Evaluate(0.401f), c.Evaluate(0.399f), 1e-4f);
  EXPECT_NEAR(c.Evaluate(0.799f), 0.5f, 1e-4f);
}

TEST(WheelCollider, SettlesToTheStaticSagAndStaysStill) {
  PhysicsScene s;
  Ground("Ground", {200, 1, 200});
  Vehicle v = MakeVehicle({0, 0, 0});
  s.StepSeconds(4);
  for (auto* w : v.wheels) {
    ASSERT_TRUE(w->isGrounded());
    // The spring's rest point is the target position; the load sags it by m g / (4 k).
    const float sag = w->suspensionCompression() - 0.5f * Vehicle::kTravel;
    EXPECT_NEAR(sag, kStaticSag, 0.05f * kStaticSag);
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_NEAR(hit.force, Vehicle::kMass * 9.81f / 4, 0.02f * Vehicle::kMass * 9.81f / 4);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
    EXPECT_EQ(hit.collider->sceneObject()->name(), "Ground");
    EXPECT_NEAR(w->sprungMass(), Vehicle::kMass / 4, 0.02f * Vehicle::kMass / 4);
    Vector3 pos;
    Quaternion rot;
    w->GetWorldPose(pos, rot);
    EXPECT_NEAR(pos.y, Vehicle::kRadius, 2e-3f);  // the tyre sits on the ground
  }
  const Vector3 start = v.root->position();
  float maxVy = 0.0f, maxTilt = 0.0f;
  for (int i = 0; i < 3000; ++i) {  // 60 s
    s.Step();
    if (i > 50) maxVy = std::max(maxVy, std::fabs(v.body->velocity().y));
    maxTilt = std::max(maxTilt, Quaternion::Angle(v.root->rotation(), Quaternion::identity));
  }
  EXPECT_FALSE(v.body->IsSleeping());
  EXPECT_LT(Vector3::Distance(v.root->position(), start), 0.01f);
  EXPECT_LT(maxVy, 1e-3f);    // no jitter
  EXPECT_LT(maxTilt, 0.05f);  // degrees
}

TEST(WheelCollider, OverloadedVehicleRestsOnItsBumpStopsWithoutJitter) {
  PhysicsScene s;
  Ground("Ground", {200, 1, 200});
  Vehicle v = MakeVehicle({0, 0, 0});
  v.body->setMass(3 * Vehicle::kMass);  // the springs alone cannot carry it
  s.StepSeconds(4);
  const Vector3 start = v.root->position();
  float maxVy = 0.0f, load = 0.0f;
  for (int i = 0; i < 1500; ++i) {
    s.Step();
    maxVy = std::max(maxVy, std::fabs(v.body->velocity().y));
  }
  for (auto* w : v.wheels) {
    EXPECT_NEAR(w->suspensionCompression(), Vehicle::kTravel, 1e-4f);
    load += w->sprungMass();
  }
  EXPECT_NEAR(load, 3 * Vehicle::kMass, 0.01f * 3 * Vehicle::kMass);  // the stops carry the rest
  EXPECT_LT(Vector3::Distance(v.root->position(), start), 0.005f);
  EXPECT_LT(maxVy, 2e-3f);
  // The chassis never touched down: the wheels alone hold it.
  engine::RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast(v.root->position() + Vector3(0, 0.3f, 0), Vector3::down, hit, 5));
  EXPECT_EQ(hit.sceneObject()->name(), "Ground");
  EXPECT_GT(hit.distance, 0.3f + 0.2f);
}

TEST(WheelCollider, BrakedOnATenDegreeSlopeItHardlyCreeps) {
  PhysicsScene s;
  const Quaternion slope = Quaternion::Euler(-10, 0, 0);  // rising towards +z
  Ground("Slope", {200, 1, 200}, 0.0f, slope);
  Vehicle v = MakeVehicle({0, 0, 0}, slope);
  v.Brake(2000);
  s.StepSeconds(3);
  const Vector3 start = v.root->position();
  for (auto* w : v.wheels) EXPECT_TRUE(w->isGrounded());
  s.StepSeconds(60);
  EXPECT_LT(Vector3::Distance(v.root->position(), start), 0.05f);
  for (auto* w : v.wheels) EXPECT_NEAR(w->rpm(), 0.0f, 1e-3f);
  // Without brakes it rolls away down the slope.
  v.Brake(0);
  s.StepSeconds(3);
  EXPECT_LT(v.root->position().z, start.z - 2.0f);
}

TEST(WheelCollider, MotorDrivesWithNegativeSlipAndBrakeStopsWithPositiveSlip) {
  PhysicsScene s;
  Ground("Ground", {2000, 1, 2000});
  Vehicle v = MakeVehicle({0, 0, 0});
  s.StepSeconds(2);
  v.Drive(800);
  float minSlip = 1.0f;
  for (int i = 0; i < 150; ++i) {  // 3 s
    s.Step();
    WheelHit hit;
    ASSERT_TRUE(v.rl().GetGroundHit(hit));
    minSlip = std::min(minSlip, hit.forwardSlip);
    EXPECT_LE(hit.forwardSlip, 1e-4f) << "driven wheel pushing, step " << i;
  }
  const float topSpeed = v.Speed();
  EXPECT_GT(topSpeed, 5.0f);
  EXPECT_LT(minSlip, -0.01f);
  EXPECT_GT(v.rl().rpm(), 0.0f);
  EXPECT_NEAR(v.root->position().x, 0.0f, 0.05f);  // straight on

  v.Drive(0);
  v.Brake(1500);
  float maxSlip = 0.0f, minRpm = 1e9f;
  for (int i = 0; i < 250 && v.Speed() > 0.05f; ++i) {
    s.Step();
    WheelHit hit;
    ASSERT_TRUE(v.fl().GetGroundHit(hit));
    maxSlip = std::max(maxSlip, hit.forwardSlip);
    for (auto* w : v.wheels) minRpm = std::min(minRpm, w->rpm());
  }
  EXPECT_LT(v.Speed(), 0.05f);
  EXPECT_GT(maxSlip, 0.01f);
  EXPECT_GE(minRpm, 0.0f);  // the brake stops the wheel but never turns it backwards
  s.StepSeconds(2);
  EXPECT_LT(v.body->velocity().magnitude(), 0.02f);
}

TEST(WheelCollider, LockedWheelsSlideWithFullSlip) {
  PhysicsScene s;
  Ground("Ground", {2000, 1, 2000});
  Vehicle v = MakeVehicle({0, 0, 0});
  s.StepSeconds(2);
  v.body->setVelocity({0, 0, 20});
  v.Brake(20000);  // far more than the tyres can carry: the wheels lock
  s.Step(10);
  WheelHit hit;
  ASSERT_TRUE(v.fl().GetGroundHit(hit));
  EXPECT_NEAR(v.fl().rpm(), 0.0f, 1e-3f);
  EXPECT_GT(hit.forwardSlip, 0.8f);
  EXPECT_LT(hit.forwardSlip, 1.2f);
  // Sliding on the asymptote: about 0.5 x 1.25 g of deceleration.
  const float before = v.Speed();
  s.Step(25);
  const float decel = (before - v.Speed()) / 0.5f;
  EXPECT_NEAR(decel, 0.5f * 1.25f * 9.81f, 1.0f);
}

// Holds a steady speed with the rear motors while the front wheels steer.
float DriveSteady(PhysicsScene& s, Vehicle& v, float speed, float steer, float seconds) {
  v.Steer(steer);
  for (int i = 0; i < static_cast<int>(seconds / 0.02f); ++i) {
    v.Drive(std::clamp((speed - v.Speed()) * 600.0f, -1500.0f, 1500.0f));
    s.Step();
  }
  return v.Speed();
}

TEST(WheelCollider, SteeringRightTurnsRight) {
  PhysicsScene s;
  Ground("Ground", {2000, 1, 2000});
  Vehicle v = MakeVehicle({0, 0, 0});
  s.StepSeconds(2);
  DriveSteady(s, v, 10, 0, 3);
  const float yaw0 = v.root->eulerAngles().y;
  DriveSteady(s, v, 10, 10, 1.5f);
  const float yaw = engine::Mathf::DeltaAngle(yaw0, v.root->eulerAngles().y);
  EXPECT_GT(yaw, 10.0f);
  EXPECT_GT(v.root->position().x, 0.5f);  // towards +x
  EXPECT_GT(v.body->angularVelocity().y, 0.1f);
}

TEST(WheelCollider, SidewaysSlipGrowsWithCorneringSpeed) {
  float previous = 0.0f;
  for (float speed : {3.0f, 6.0f, 9.0f, 12.0f}) {
    PhysicsScene s;
    Ground("Ground", {4000, 1, 4000});
    Vehicle v = MakeVehicle({0, 0, 0});
    s.StepSeconds(2);
    DriveSteady(s, v, speed, 0, 2);
    DriveSteady(s, v, speed, 8, 4);
    WheelHit hit;
    ASSERT_TRUE(v.fl().GetGroundHit(hit));
    const float slip = std::fabs(hit.sidewaysSlip);
    EXPECT_GT(slip, previous) << "at " << speed << " m/s";
    previous = slip;
    // The front tyres slide towards the outside of the right turn: to the left of the wheel.
    EXPECT_LT(hit.sidewaysSlip, 0.0f);
  }
  EXPECT_GT(previous, 0.05f);
}

TEST(WheelCollider, AirborneWheelSpinsFreelyAndShowsFullExtension) {
  PhysicsScene s;
  Vehicle v = MakeVehicle({0, 100, 0});
  v.body->useGravity = false;
  v.fl().motorTorque = 100;
  s.Step(50);
  EXPECT_FALSE(v.fl().isGrounded());
  WheelHit hit;
  hit.force = 1;
  EXPECT_FALSE(v.fl().GetGroundHit(hit));
  EXPECT_EQ(hit.force, 0.0f);
  EXPECT_GT(v.fl().rpm(), 10.0f);
  Vector3 pos;
  Quaternion rot;
  v.fl().GetWorldPose(pos, rot);
  EXPECT_NEAR(pos.y, v.root->position().y - Vehicle::kTravel, 1e-4f);
  // Brake stops it and holds it without turning it back.
  v.fl().motorTorque = 0;
  v.fl().brakeTorque = 500;
  s.Step(20);
  EXPECT_EQ(v.fl().rpm(), 0.0f);
}

// Rolling resistance (the damping rate, per cent of the load) holds the vehicle back by that share
// of its weight at any speed, so a coasting vehicle slows evenly and stops; it never turns a wheel
// backwards, and once stopped the vehicle stays put.
TEST(WheelCollider, RollingResistanceSlowsEvenlyAndStopsWithoutTurningBack) {
  const float wheelMass = 40.0f;
  // The wheels' spin is part of what the resistance has to stop: 0.5 m r^2 / r^2 per wheel.
  const float massShare = Vehicle::kMass / (Vehicle::kMass + 4.0f * 0.5f * wheelMass);
  const struct {
    float rate;
  } cases[] = {{0.0f}, {5.0f}, {15.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    PhysicsScene s;
    Ground("Ground", {60, 1, 2000}, 0.0f, Quaternion::identity, {0, 0, 900});
    Vehicle v = MakeVehicle({0, 0, 0});
    for (auto* w : v.wheels) w->wheelDampingRate = c.rate;
    s.StepSeconds(1);
    const float v0 = DriveSteady(s, v, 15.0f, 0.0f, 6.0f);
    ASSERT_GT(v0, 13.5f);  // the steady drive droops a little against the resistance
    v.Drive(0);

    const float expected = c.rate / 100.0f * 9.81f * massShare;  // m/s^2
    float lowestRpm = 1e9f, fastDecel = -1, slowDecel = -1, stopTime = -1;
    float tFast = -1, tSlow = -1;
    for (int i = 1; i <= 60 * 50; ++i) {
      s.Step();
      const float t = i * 0.02f, speed = v.Speed();
      for (auto* w : v.wheels) lowestRpm = std::min(lowestRpm, w->rpm());
      if (tFast < 0 && speed < v0 - 1.0f) tFast = t;  // fast: from 14 to 11 m/s
      if (fastDecel < 0 && speed < v0 - 4.0f) fastDecel = 3.0f / (t - tFast);
      if (tSlow < 0 && speed < 4.0f) tSlow = t;  // slow: from 4 to 1 m/s
      if (slowDecel < 0 && speed < 1.0f) slowDecel = 3.0f / (t - tSlow);
      if (speed < 0.14f) {
        stopTime = t;
        break;
      }
    }
    if (c.rate == 0.0f) {
      EXPECT_LT(stopTime, 0.0f) << "nothing but the tyres holds it back: it rolls on";
      EXPECT_GT(v.Speed(), 0.9f * v0);
      continue;
    }
    EXPECT_NEAR(fastDecel, expected, 0.1f * expected);
    EXPECT_NEAR(slowDecel, expected, 0.1f * expected) << "the resistance does not fade with speed";
    EXPECT_NEAR(stopTime, v0 / expected, 0.1f * v0 / expected);
    // Near rest the resistance fades with the spin: the last creep dies away and never turns back.
    float slowest = 1e9f;
    for (int i = 0; i < 4 * 50; ++i) {
      s.Step();
      slowest = std::min(slowest, v.Speed());
      for (auto* w : v.wheels) lowestRpm = std::min(lowestRpm, w->rpm());
    }
    EXPECT_GE(lowestRpm, 0.0f) << "the resistance stops the wheels but never turns them backwards";
    EXPECT_GT(slowest, -0.005f) << "it never rolls back";
    EXPECT_LT(v.body->velocity().magnitude(), 0.01f) << "once stopped it stays put";
    for (auto* w : v.wheels) EXPECT_NEAR(w->rpm(), 0.0f, 0.25f);
  }
}

// In the air the wheel's bearing carries only the wheel: a spinning wheel runs down and stops at 0.
TEST(WheelCollider, AirborneWheelRunsDownToRestUnderRollingResistance) {
  PhysicsScene s;
  Vehicle v = MakeVehicle({0, 100, 0});
  v.body->useGravity = false;
  v.fl().wheelDampingRate = 10.0f;
  v.fl().motorTorque = 200;
  s.Step(50);
  const float spinning = v.fl().rpm();
  ASSERT_GT(spinning, 100.0f);
  v.fl().motorTorque = 0;
  // 10 % of the wheel's weight at its rim against 0.5 m r^2: 2 x 0.1 x g / r of spin lost per second.
  const float omega = spinning * 2.0f * 3.14159265f / 60.0f;
  const float seconds = omega / (2.0f * 0.1f * 9.81f / Vehicle::kRadius);
  float previous = spinning;
  for (int i = 0; i < static_cast<int>(seconds * 0.9f / 0.02f); ++i) {
    s.Step();
    EXPECT_LE(v.fl().rpm(), previous);
    previous = v.fl().rpm();
  }
  EXPECT_GT(v.fl().rpm(), 12.0f) << "not before its time";
  // The last turn of the wheel fades out within a second and never reverses.
  float lowest = 1e9f;
  for (int i = 0; i < static_cast<int>((seconds * 0.2f + 2.0f) / 0.02f); ++i) {
    s.Step();
    lowest = std::min(lowest, v.fl().rpm());
  }
  EXPECT_GE(lowest, 0.0f) << "stopped, not turned backwards";
  EXPECT_LT(v.fl().rpm(), 0.05f);
}

TEST(WheelCollider, NonFiniteInputsAreIgnored) {
  PhysicsScene s;
  Ground("Ground", {200, 1, 200});
  Vehicle v = MakeVehicle({0, 0, 0});
  s.StepSeconds(2);
  const float nan = std::nanf("");
  v.fl().motorTorque = nan;
  v.fr().forwardFriction.stiffness = nan;
  v.rl().suspensionSpring.spring = nan;
  v.body->AddForce({nan, 0, 0});
  v.body->setVelocity({nan, 0, 0});
  s.StepSeconds(1);
  v.root->setPosition({nan, 0, 0});
  s.Step();
  const Vector3 p = v.root->position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  EXPECT_TRUE(std::isfinite(v.fl().rpm()));
  EXPECT_TRUE(engine::Physics::Raycast({0, 5, 0}, Vector3::down, 10.0f));  // the world still answers
}

TEST(WheelCollider, FastOverHillyTerrainStaysOnTop) {
  PhysicsScene s;
  auto data = std::make_shared<engine::TerrainData>();
  data->size = {1000, 20, 1000};
  const int res = 257;
  data->SetHeightmapResolution(res);
  for (int z = 0; z < res; ++z)
    for (int x = 0; x < res; ++x) data->SetHeight(x, z, 0.5f + 0.01f * std::sin(z * 0.9f) + 0.005f * std::cos(x * 1.3f));
  SceneObject* t = SceneObject::Create("Terrain");
  t->setPosition({-500, -10, -500});
  auto* terrain = t->AddComponent<engine::Terrain>();
  terrain->terrainData = data;
  t->AddComponent<engine::TerrainCollider>()->setTerrainData(data);
  Vehicle v = MakeVehicle({0, t->position().y + terrain->SampleHeight({0, 0, -400}) + 0.2f, -400});
  s.StepSeconds(2);
  v.body->setVelocity(v.root->forward() * 35);  // the wheels spin up from the ground within a few steps
  float lowest = 1e9f;
  for (int i = 0; i < 250; ++i) {
    v.Drive(600);
    s.Step();
    const Vector3 p = v.root->position();
    lowest = std::min(lowest, p.y - (t->position().y + terrain->SampleHeight(p)));
  }
  EXPECT_GT(v.root->position().z, -400 + 100);
  EXPECT_GT(lowest, 0.1f);  // the body never sank into the ground
  EXPECT_LT(Quaternion::Angle(v.root->rotation(), Quaternion::identity), 30.0f);
}

}  // namespace
}  // namespace physics_test
