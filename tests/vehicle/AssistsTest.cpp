// Steering lock, the steering filter and limiter, counter-steering, the cab's steering wheel, the
// stability check and the body-side helpers of the tractor controller.

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "vehicle/ServicesOff.h"
#include "platform/core/Mathf.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "test_support/HeadlessWorld.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/WheelRig.h"
#include "vehicle/Wheel_Colliders.h"

namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;
using game::TractorController;
using game::VMX_Settings;
using game::Wheel_Colliders;


// A vehicle whose four wheels are plain wheel components (no physics), so slips can be set by hand.
class AssistsTest : public ::testing::Test {
 protected:
  // Default-made settings go in before the controller is built, and TearDown takes them out again,
  // so no test inherits another's changes.
  void SetUp() override {
    VMX_Settings::SetInstance(std::make_shared<VMX_Settings>());
    w.Build("Tractor", [&](SceneObject* root) {
      c = root->AddComponent<TractorController>();
      // The index order is front left, front right, rear left, rear right. SideSlip and the tests
      // rely on it, so keep it in step with the four assignments below.
      for (int i = 0; i < 4; ++i) wheels[i] = SceneObject::Create("Wheel " + std::to_string(i), root)->AddComponent<Wheel_Colliders>();
      c->FrontLeftWheelCollider = engine::Ref<Wheel_Colliders>(wheels[0]);
      c->FrontRightWheelCollider = engine::Ref<Wheel_Colliders>(wheels[1]);
      c->RearLeftWheelCollider = engine::Ref<Wheel_Colliders>(wheels[2]);
      c->RearRightWheelCollider = engine::Ref<Wheel_Colliders>(wheels[3]);
    });
  }
  void TearDown() override { VMX_Settings::SetInstance(nullptr); }

  // Writes the slips straight into the wheels, in the index order of SetUp. They stay until the
  // next call, since no physics recomputes them here.
  void SideSlip(float fl, float fr, float rl, float rr) {
    wheels[0]->wheelSlipAmountSideways = fl;
    wheels[1]->wheelSlipAmountSideways = fr;
    wheels[2]->wheelSlipAmountSideways = rl;
    wheels[3]->wheelSlipAmountSideways = rr;
  }

  // Declared before the world, so it is constructed first and destroyed last.
  test::ServicesOff services;
  test::HeadlessWorld w;
  // Non-owning pointers that the build callback in SetUp fills in.
  TractorController* c = nullptr;
  Wheel_Colliders* wheels[4] = {};
};

// --- steering lock ---------------------------------------------------------------------------------

TEST_F(AssistsTest, MaximumSteerAngleFollowsTheSteeringType) {
  struct Case {
    game::SteeringType type;
    float speed, angle;
  };
  // The Simple rows fit a straight line from 40 at rest to 5 at speed 120: 40 - 35 * 60 / 120 =
  // 22.5 at speed 60, and still 5 at 150. The Curve rows likewise hold at 7 beyond 200.
  const Case cases[] = {
      {game::SteeringType::Curve, 0.0f, 40.0f},     {game::SteeringType::Curve, 120.0f, 10.0f},
      {game::SteeringType::Curve, 200.0f, 7.0f},    {game::SteeringType::Curve, 260.0f, 7.0f},
      {game::SteeringType::Simple, 0.0f, 40.0f},    {game::SteeringType::Simple, 60.0f, 22.5f},
      {game::SteeringType::Simple, 150.0f, 5.0f},   {game::SteeringType::Constant, 150.0f, 40.0f},
  };
  for (const Case& k : cases) {
    c->steeringType = k.type;
    c->speed = k.speed;
    // One controller runs through the whole table. Going from 7 back to 40 at the first Simple row
    // shows that the angle comes from type and speed, not from the previous angle.
    c->MaxSteerAngle();
    EXPECT_NEAR(c->steerAngle, k.angle, 1e-3f) << static_cast<int>(k.type) << " at " << k.speed;
  }
}

// --- steering filter, limiter and counter-steering -------------------------------------------------

TEST_F(AssistsTest, SensitivityTurnsTheWheelFasterWhenSpeedHasTakenLockAway) {
  struct Case {
    float lockRatio;  // steerAngle / orgSteerAngle
    float step;       // input change in 0.1 s at sensitivity 1
  };
  // The rate falls from 10 per second with no lock left to 5 at full lock, with the ratio held at
  // zero from below. At ratio 0.5 it is 7.5 per second, so 0.1 s moves the input from -1 to -0.25.
  for (const Case& k : {Case{1.0f, 0.5f}, Case{0.5f, 0.75f}, Case{0.0f, 1.0f}, Case{-0.5f, 1.0f}}) {
    c->useSteeringSensitivity = true;
    c->steeringSensitivityFactor = 1.0f;
    // The 40 here has to equal the controller's orgSteerAngle, or the ratio in the table is not
    // the one the filter sees.
    c->steerAngle = 40.0f * k.lockRatio;
    // Reset for each row because the filter moves on from the current value. The target of 1 lies
    // 2 away, so even the largest step of 1 is not cut short by arriving.
    c->steerInput = -1.0f;
    c->counterSteerInput = 0.0f;
    c->SteeringInputFilter(1.0f, 0.1f);
    EXPECT_NEAR(c->steerInput, -1.0f + k.step, 1e-5f) << k.lockRatio;
  }
  c->useSteeringSensitivity = false;
  c->counterSteerInput = 0.2f;
  // The time step no longer matters: one call lands on 0.5 + 0.2 = 0.7.
  c->SteeringInputFilter(0.5f, 0.1f);
  EXPECT_FLOAT_EQ(c->steerInput, 0.7f) << "without sensitivity the target is taken at once, counter-steer included";
}

struct LimiterCase {
  float meanSlip, steer, limited;
};

// As a parameterized fixture, each row becomes a test with its own vehicle, so no steer input
// carries over from one case to the next.
class SteeringLimiterTest : public AssistsTest, public ::testing::WithParamInterface<LimiterCase> {};

TEST_P(SteeringLimiterTest, LimitsByTheMeanSideSlipAndHoldsIntoTheSlideBeyondFullSlip) {
  const LimiterCase& k = GetParam();
  // Unequal slips with the given mean: the limiter works on the mean of all wheels.
  SideSlip(k.meanSlip + 0.1f, k.meanSlip - 0.1f, k.meanSlip + 0.2f, k.meanSlip - 0.2f);
  c->useSteeringLimiter = true;
  // Off, so that the limiter alone decides the result.
  c->useCounterSteering = false;
  c->steerInput = k.steer;
  // Reads the wheels' slips and writes the limited value back into steerInput, which is why the
  // input is set just before.
  c->SteeringAssistance();
  EXPECT_NEAR(c->steerInput, k.limited, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Slips, SteeringLimiterTest,
                         ::testing::Values(LimiterCase{0.4f, 1.0f, 0.6f}, LimiterCase{0.4f, -1.0f, -0.6f},
                                           LimiterCase{-0.4f, 1.0f, 0.6f}, LimiterCase{0.4f, 0.3f, 0.3f},
                                           LimiterCase{1.5f, -1.0f, 0.5f}, LimiterCase{1.5f, 0.0f, 0.5f},
                                           LimiterCase{-1.5f, 1.0f, -0.5f}, LimiterCase{3.0f, 0.0f, 1.0f},
                                           LimiterCase{0.0f, 1.0f, 1.0f}));

TEST_F(AssistsTest, LimiterOffLeavesTheInputAndCounterSteeringFollowsTheDrift) {
  // With the limiter on, a mean slip of 0.9 would cut the input to 0.1, so an unchanged 1 shows
  // that it stayed out.
  SideSlip(0.9f, 0.9f, 0.9f, 0.9f);
  c->useSteeringLimiter = false;
  c->useCounterSteering = true;
  c->counterSteeringFactor = 0.5f;
  c->driftAngle = -0.6f;
  c->steerInput = 1.0f;
  c->SteeringAssistance();
  EXPECT_EQ(c->steerInput, 1.0f);
  // The drift keeps its sign: -0.6 * 0.5 = -0.3. The result goes to counterSteerInput and leaves
  // steerInput alone; SteeringInputFilter is what adds the two.
  EXPECT_FLOAT_EQ(c->counterSteerInput, -0.3f);
}

TEST_F(AssistsTest, InputStageClampsTheFinalSteerInput) {
  // With sensitivity, limiter and counter-steering off, the raw input reaches the end of the stage
  // unchanged, and only the final clamp can bring 3 down to 1.
  c->useSteeringSensitivity = false;
  c->useSteeringLimiter = false;
  c->useCounterSteering = false;
  c->inputs->steerInput = 3.0f;
  c->Inputs(w.frameTime());
  EXPECT_EQ(c->steerInput, 1.0f);
  c->inputs->steerInput = -3.0f;
  c->Inputs(w.frameTime());
  EXPECT_EQ(c->steerInput, -1.0f);
}

// --- cab steering wheel ----------------------------------------------------------------------------

TEST_F(AssistsTest, CabSteeringWheelTurnsFromItsRestPoseAboutTheChosenAxis) {
  SceneObject* model = SceneObject::Create("Steering Wheel", c->sceneObject());
  const Quaternion rest = Quaternion::Euler(-30.0f, 0.0f, 0.0f);  // tilted column
  // The tilt must be set before the first SteeringWheelModel call, because the controller takes
  // its rest pose from the model.
  model->setLocalRotation(rest);
  c->SteeringWheel = engine::Ref<SceneObject>(model);
  c->steerInput = 0.5f;
  c->steerAngle = 40.0f;
  // Five seconds of frames give the model time to come to its target angle.
  for (int i = 0; i < 300; ++i) c->SteeringWheelModel(1.0f / 60.0f);
  // The rest pose is still the original tilt although the model has turned meanwhile, so it is not
  // taken anew on each call.
  EXPECT_EQ(c->orgSteeringWheelRot, rest);
  // The target is 11 * 0.5 * 40 = 220 degrees, with a minus sign. Multiplying on the right of the
  // rest pose turns the wheel about its own tilted axis rather than the cab's.
  const Quaternion expected = rest * Quaternion::AngleAxis(-(11.0f * 0.5f * 40.0f), Vector3::forward);
  EXPECT_LT(Quaternion::Angle(model->localRotation(), expected), 0.5f);

  c->steeringWheelRotateAround = game::SteeringWheelRotateAround::YAxis;
  c->steerInput = 0.1f;
  for (int i = 0; i < 300; ++i) c->SteeringWheelModel(1.0f / 60.0f);
  // 11 * 0.1 * 40 = 44 degrees, measured from the rest pose again and not from the turn about the
  // other axis before it.
  EXPECT_LT(Quaternion::Angle(model->localRotation(), rest * Quaternion::AngleAxis(-44.0f, Vector3::up)), 0.5f);
}

// --- stability check -------------------------------------------------------------------------------

struct StabilityCase {
  float fl, fr, rl, rr;
  bool under, over;
};

class StabilityCheckTest : public AssistsTest, public ::testing::WithParamInterface<StabilityCase> {};

TEST_P(StabilityCheckTest, SumsEachAxlesSideSlipAgainstTheThreshold) {
  const StabilityCase& k = GetParam();
  SideSlip(k.fl, k.fr, k.rl, k.rr);
  // Fills frontSlip, rearSlip and the three flags from the wheels' slips in one call.
  c->ESPCheck();
  EXPECT_FLOAT_EQ(c->frontSlip, k.fl + k.fr);
  EXPECT_FLOAT_EQ(c->rearSlip, k.rl + k.rr);
  EXPECT_EQ(c->underSteering, k.under);
  EXPECT_EQ(c->overSteering, k.over);
  EXPECT_EQ(c->ESPAct, k.under || k.over);
}

// An axle sum of 0.4 raises nothing and 0.5 raises its flag, whatever the sign. Because the signed
// slips are added first, 0.4 and -0.4 cancel to zero and count as stable. The axles are judged
// separately, so the last row sets both flags at once.
INSTANTIATE_TEST_SUITE_P(Slips, StabilityCheckTest,
                         ::testing::Values(StabilityCase{0.2f, 0.2f, 0.1f, 0.1f, false, false},
                                           StabilityCase{0.25f, 0.25f, 0.0f, 0.0f, true, false},
                                           StabilityCase{-0.3f, -0.3f, 0.0f, 0.0f, true, false},
                                           StabilityCase{0.0f, 0.0f, 0.3f, 0.3f, false, true},
                                           StabilityCase{0.4f, -0.4f, 0.3f, -0.3f, false, false},
                                           StabilityCase{0.3f, 0.3f, -0.3f, -0.3f, true, true}));

TEST_F(AssistsTest, ABrokenStabilityControlReportsNothing) {
  // Each axle sums to 2, enough to raise both flags in a working control.
  SideSlip(1.0f, 1.0f, 1.0f, 1.0f);
  c->ESPBroken = true;
  c->ESPCheck();
  EXPECT_FALSE(c->ESPAct || c->underSteering || c->overSteering);
  EXPECT_EQ(c->frontSlip, 0.0f);
  EXPECT_EQ(c->rearSlip, 0.0f);
}

TEST(COMAssister, ShiftsPerYawRate) {
  EXPECT_EQ(TractorController::COMAssisterFactor(game::COMAssisterTypes::Off), 0.0f);
  EXPECT_FLOAT_EQ(TractorController::COMAssisterFactor(game::COMAssisterTypes::Slight), 0.1f);
  EXPECT_FLOAT_EQ(TractorController::COMAssisterFactor(game::COMAssisterTypes::Medium), 0.2f);
  // The one negative factor: it has the size of Medium and shifts the other way.
  EXPECT_FLOAT_EQ(TractorController::COMAssisterFactor(game::COMAssisterTypes::Opposite), -0.2f);
}

// --- body-side helpers (need a rigid body) ---------------------------------------------------------

class BodyHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VMX_Settings::SetInstance(std::make_shared<VMX_Settings>());
    // Made before the build, so that the physics world exists when the rigid body and wheel
    // colliders are added.
    physics = std::make_unique<engine::PhysicsWorld>(w.world());
    w.Build("Tractor", [&](SceneObject* root) {
      rb = root->AddComponent<engine::Rigidbody>();
      rb->useGravity = false;
      c = root->AddComponent<TractorController>();
      const char* names[] = {"FL", "FR", "RL", "RR"};
      for (int i = 0; i < 4; ++i) {
        SceneObject* o = SceneObject::Create(names[i], root);
        // Even indices go left and the first two go to the front: index 2 sits at x -0.8 and z
        // -1.3, the rear left.
        o->setLocalPosition({i % 2 == 0 ? -0.8f : 0.8f, 0.0f, i < 2 ? 1.3f : -1.3f});
        colliders[i] = o->AddComponent<engine::WheelCollider>();
        // Both components share one object, so what wheels[i] applies can be read from
        // colliders[i].
        wheels[i] = o->AddComponent<Wheel_Colliders>();
      }
      c->FrontLeftWheelCollider = engine::Ref<Wheel_Colliders>(wheels[0]);
      c->FrontRightWheelCollider = engine::Ref<Wheel_Colliders>(wheels[1]);
      c->RearLeftWheelCollider = engine::Ref<Wheel_Colliders>(wheels[2]);
      c->RearRightWheelCollider = engine::Ref<Wheel_Colliders>(wheels[3]);
    });
    c->InitGears();
    // The roles a rear-driven vehicle's wheels take when they start.
    for (int i = 0; i < 4; ++i) {
      const bool front = i < 2;
      wheels[i]->canPower = !front;
      wheels[i]->canSteer = front;
      wheels[i]->canBrake = true;
      wheels[i]->canHandbrake = !front;
      wheels[i]->brakingMultiplier = front ? 1.0f : 0.75f;
    }
    // Must match the number of wheels with canPower set, because the wheel pass divides the drive
    // by it.
    c->poweredWheels = 2;
  }
  // The physics world goes first, while the scene world it was made from still exists.
  void TearDown() override {
    physics.reset();
    VMX_Settings::SetInstance(nullptr);
  }

  test::ServicesOff services;
  test::HeadlessWorld w;
  std::unique_ptr<engine::PhysicsWorld> physics;
  engine::Rigidbody* rb = nullptr;
  TractorController* c = nullptr;
  engine::WheelCollider* colliders[4] = {};
  Wheel_Colliders* wheels[4] = {};
};

TEST_F(BodyHelpersTest, TractionHelperLightensAFrontWheelSteeredAgainstTheSlide) {
  rb->setVelocity({5.0f, 0.0f, 0.0f});  // sliding to the right
  rb->setAngularVelocity({0.0f, 2.0f, 0.0f});
  // Opposite angles on the two front wheels let a single call show both outcomes.
  colliders[0]->steerAngle = 20.0f;   // steering right, into the slide's side
  colliders[1]->steerAngle = -20.0f;  // steering left
  c->isGrounded = true;
  c->tractionHelperStrength = 0.1f;
  c->TractionHelper();
  // The vehicle faces along z and moves along x, a quarter turn apart; a slide to the right counts
  // as negative.
  EXPECT_NEAR(c->angle, -engine::Mathf::PI / 2.0f, 1e-3f);
  EXPECT_FLOAT_EQ(c->angularVelo, 2.0f);
  // This wheel's steer angle and the slide angle have opposite signs, so it loses strength times
  // yaw rate: 1 - 0.1 * 2 = 0.8. The other front wheel has matching signs and keeps 1.
  EXPECT_NEAR(wheels[0]->tractionHelpedSidewaysStiffness, 0.8f, 1e-5f);
  EXPECT_EQ(wheels[1]->tractionHelpedSidewaysStiffness, 1.0f);

  // Airborne: the helper keeps out.
  wheels[0]->tractionHelpedSidewaysStiffness = 0.3f;
  c->isGrounded = false;
  c->TractionHelper();
  // The 0.3 is a marker that the grounded calculation would not give here. In the air the last
  // stiffness is kept, not set back to 1.
  EXPECT_EQ(wheels[0]->tractionHelpedSidewaysStiffness, 0.3f);
}

TEST_F(BodyHelpersTest, SteerHelperMakesItsMarkersOnTheFirstGroundedStep) {
  c->isGrounded = false;
  c->SteerHelper(0.02f);
  EXPECT_FALSE(c->steeringDirection.exists() || c->velocityDirection.exists());
  c->isGrounded = true;
  c->SteerHelper(0.02f);
  // Asserted rather than expected, because the lines below go through both references.
  ASSERT_TRUE(c->steeringDirection.exists() && c->velocityDirection.exists());
  EXPECT_EQ(c->steeringDirection->name(), "Steering Direction");
  EXPECT_EQ(c->steeringDirection->localPosition(), Vector3(1.0f, 2.0f, 0.0f));
  EXPECT_EQ(c->velocityDirection->name(), "Velocity Direction");
  EXPECT_EQ(c->velocityDirection->localPosition(), Vector3(-1.0f, 2.0f, 0.0f));
  EXPECT_EQ(c->velocityDirection->localScale(), Vector3(0.1f, 0.1f, 3.0f));
}

TEST_F(BodyHelpersTest, AngularDragGrowsWithSpeedUpToTen) {
  c->angularDragHelperStrength = 0.1f;
  // The drag is speed * strength / 100: at 100 it is 100 * 0.1 / 100 = 0.1. At 20000 the formula
  // gives 20, which the cap holds to 10.
  for (auto [speed, drag] : {std::pair{0.0f, 0.0f}, std::pair{100.0f, 0.1f}, std::pair{20000.0f, 10.0f}}) {
    c->speed = speed;
    c->AngularDragHelper();
    EXPECT_NEAR(rb->angularDrag, drag, 1e-5f) << speed;
  }
}

// --- wheel pass and stability braking --------------------------------------------------------------

TEST_F(BodyHelpersTest, WheelPassSharesDriveAmongThePoweredWheelsAndBrakesByRole) {
  c->engineRPM = 5500.0f;  // the torque peak: 300 N m
  c->throttleInput = 1.0f;
  c->steerInput = 1.0f;
  c->steerAngle = 40.0f;
  c->WheelPass();
  // 300 * 3.23 * 4.35 is about 4215, and each of the two powered wheels gets half, about 2108.
  const float drive = 300.0f * 3.23f * 4.35f / 2.0f;
  EXPECT_EQ(colliders[0]->motorTorque, 0.0f);
  EXPECT_NEAR(colliders[2]->motorTorque, drive, 0.5f);
  EXPECT_NEAR(colliders[3]->motorTorque, drive, 0.5f);
  EXPECT_GT(colliders[0]->steerAngle, 30.0f);
  EXPECT_EQ(colliders[2]->steerAngle, 0.0f);

  // Half-open clutch, reverse, full boost: each scales the drive.
  c->clutchInput = 0.5f;
  c->direction = -1;
  c->boostInput = 1.0f;
  c->WheelPass();
  // Half clutch and full boost cancel out in size, which leaves only the sign of the reverse
  // direction.
  EXPECT_NEAR(colliders[2]->motorTorque, -drive, 0.5f);

  c->throttleInput = 0.0f;
  c->brakeInput = 0.6f;
  // From here on each pass starts from the brake torques the one before left, so the order of the
  // steps matters.
  c->WheelPass();
  // 2000 * 0.6 = 1200 at the front, and the rear multiplier of 0.75 makes that 900.
  EXPECT_FLOAT_EQ(colliders[0]->brakeTorque, 1200.0f);
  EXPECT_FLOAT_EQ(colliders[2]->brakeTorque, 900.0f);

  // Handbrake: only the handbrake wheels are touched, the fronts keep what they had.
  c->handbrakeInput = 1.0f;
  c->WheelPass();
  // The pedal is still at 0.6, but the handbrake replaces its 900 instead of adding to it, and
  // applies the full 2000 without the 0.75 multiplier.
  EXPECT_FLOAT_EQ(colliders[2]->brakeTorque, 2000.0f);
  EXPECT_FLOAT_EQ(colliders[0]->brakeTorque, 1200.0f);

  // Pedals up: brakes released, unless the stability control is braking single wheels.
  c->handbrakeInput = 0.0f;
  c->brakeInput = 0.0f;
  c->ESPAct = true;
  c->WheelPass();
  // The pass leaves the old 1200 standing, since releasing it would wipe out what the stability
  // control had set.
  EXPECT_FLOAT_EQ(colliders[0]->brakeTorque, 1200.0f);
  c->ESPAct = false;
  c->WheelPass();
  EXPECT_EQ(colliders[0]->brakeTorque, 0.0f);
  EXPECT_EQ(colliders[2]->brakeTorque, 0.0f);
}

TEST_F(BodyHelpersTest, StabilityBrakingBrakesTheWheelThatTurnsTheVehicleBackOnLine) {
  struct Case {
    float brake, handbrake;
    bool under, over;
    float frontSlip, rearSlip;
    float fl, fr, rl, rr;  // expected brake torque; -1 = untouched
  };
  // brakeTorque 2000 x ESPStrength 0.25 = 500 N m per unit of slip.
  const Case cases[] = {
      {0.0f, 0.0f, true, false, 0.6f, 0.8f, 0.0f, 400.0f, -1.0f, -1.0f},
      {0.0f, 0.0f, true, false, 0.6f, -0.8f, 400.0f, 0.0f, -1.0f, -1.0f},
      {0.0f, 0.0f, false, true, -0.6f, 0.2f, -1.0f, -1.0f, 300.0f, 0.0f},
      {0.4f, 0.0f, true, true, 0.6f, 0.8f, 0.0f, 400.0f, 0.0f, 300.0f},
      {0.5f, 0.0f, true, true, 0.6f, 0.8f, -1.0f, -1.0f, -1.0f, -1.0f},  // the driver brakes: hands off
      {0.0f, 0.5f, true, true, 0.6f, 0.8f, -1.0f, -1.0f, -1.0f, -1.0f},
  };
  for (const Case& k : cases) {
    // A marker that no row expects, which tells a wheel set to 0 from one left untouched.
    for (auto* wc : colliders) wc->brakeTorque = 77.0f;
    c->brakeInput = k.brake;
    c->handbrakeInput = k.handbrake;
    c->underSteering = k.under;
    c->overSteering = k.over;
    c->frontSlip = k.frontSlip;
    c->rearSlip = k.rearSlip;
    // Each wheel works out its own share from the controller's flags and slips, which are set by
    // hand here without ESPCheck.
    for (auto* wheel : wheels) wheel->UpdateStabilityBrake();
    const float expected[] = {k.fl, k.fr, k.rl, k.rr};
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(colliders[i]->brakeTorque, expected[i] < 0.0f ? 77.0f : expected[i], 1e-3f)
          << "case brake " << k.brake << " handbrake " << k.handbrake << " wheel " << i;
  }
  c->ESP = false;
  for (auto* wc : colliders) wc->brakeTorque = 77.0f;
  for (auto* wheel : wheels) wheel->UpdateStabilityBrake();
  EXPECT_EQ(colliders[1]->brakeTorque, 77.0f);
}

// The grounded check and the steer helper go by every wheel of the vehicle, not only the four
// corners the anti-roll bars measure: an extra wheel hanging in the air keeps the helper out.
TEST(SteerHelperOnTheGround, WaitsForEveryWheelToTouchDown) {
  for (const bool extraInTheAir : {false, true}) {
    SCOPED_TRACE(extraInTheAir ? "extra wheel in the air" : "four wheels");
    wheel_test::Rig rig;
    rig.Ground("Asphalt");
    TractorController* c = rig.Vehicle({20, 0, 20}, [&](TractorController* car) {
      if (!extraInTheAir) return;
      SceneObject* extra = SceneObject::Create("Extra", car->sceneObject()->Find("Wheel Colliders"));
      extra->setLocalPosition({0.0f, 3.0f, 0.0f});  // far above the reach of its suspension
      extra->AddComponent<engine::WheelCollider>();
      extra->AddComponent<Wheel_Colliders>();
    });
    rig.Step(50);
    ASSERT_EQ(c->AllWheelColliders().size(), extraInTheAir ? 5u : 4u);
    // Holds in both rounds: isGrounded stays true with the extra wheel in the air, so that flag
    // alone is not what keeps the helper out.
    ASSERT_TRUE(c->isGrounded);
    ASSERT_TRUE(c->velocityDirection.exists());  // made on the first grounded step

    engine::Rigidbody* rb = c->Rigid();
    rb->setVelocity(c->sceneObject()->forward() * 5.0f);
    rb->setAngularVelocity({0.0f, 0.5f, 0.0f});
    // Cleared by hand so that a value after the single step can only come from that step.
    c->velocityAngle = 0.0f;
    rig.Step(1);
    EXPECT_TRUE(c->isGrounded);
    if (extraInTheAir)
      EXPECT_EQ(c->velocityAngle, 0.0f);
    else
      EXPECT_NEAR(c->velocityAngle, 0.5f * 57.29578f, 1.0f);  // yaw rate times forward speed, capped at 1
  }
}

// The controller holds its wheel list through a physics step, never past it: a wheel taken off
// between steps is gone from the next one, and the helper then goes by the four that are left.
TEST(SteerHelperOnTheGround, AWheelTakenOffDropsOutOfTheNextStep) {
  wheel_test::Rig rig;
  rig.Ground("Asphalt");
  // Kept outside the callback so the test can destroy the wheel later; not to be used after that.
  SceneObject* extra = nullptr;
  TractorController* c = rig.Vehicle({20, 0, 20}, [&](TractorController* car) {
    extra = SceneObject::Create("Extra", car->sceneObject()->Find("Wheel Colliders"));
    extra->setLocalPosition({0.0f, 3.0f, 0.0f});  // in the air: the helper keeps out
    extra->AddComponent<engine::WheelCollider>();
    extra->AddComponent<Wheel_Colliders>();
  });
  rig.Step(50);
  ASSERT_EQ(c->AllWheelColliders().size(), 5u);
  engine::Destroy(extra);
  // One step lets the controller gather its wheels again without the destroyed one.
  rig.Step(1);
  EXPECT_EQ(c->AllWheelColliders().size(), 4u);

  engine::Rigidbody* rb = c->Rigid();
  rb->setVelocity(c->sceneObject()->forward() * 5.0f);
  rb->setAngularVelocity({0.0f, 0.5f, 0.0f});
  c->velocityAngle = 0.0f;
  rig.Step(1);
  // About 28.6 degrees, the figure of the four-wheel round above: the helper works again once the
  // hanging wheel is gone.
  EXPECT_NEAR(c->velocityAngle, 0.5f * 57.29578f, 1.0f);
}

}  // namespace
