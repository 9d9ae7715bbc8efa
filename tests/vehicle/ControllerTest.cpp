// The tractor controller's set-up, lifecycle, events, input stage and operations, plus a few runs of a
// complete four-wheel vehicle on the physics engine.

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "vehicle/ServicesOff.h"
#include "platform/audio/AudioLowPassFilter.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Mathf.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/PrimitiveMesh.h"
#include "test_support/HeadlessWorld.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_Damage.h"
#include "vehicle/VMX_InitialSettings.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/Wheel_Colliders.h"

namespace {

using engine::Mathf;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;
using game::TractorController;
using game::VehicleServices;
using game::VMX_Settings;


// Every test starts from a fresh settings asset and no scene services.
class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { VMX_Settings::SetInstance(std::make_shared<VMX_Settings>()); }
  // The settings instance is shared by the whole process, so it is cleared here to keep one test's
  // changes out of the next.
  void TearDown() override { VMX_Settings::SetInstance(nullptr); }

  // The author callback runs inside Build, before the vehicle's creation work reads the fields.
  // That is how an authored threshold of 2 can come back as 1. Anything set on the returned
  // pointer comes too late for creation.
  TractorController* Make(const std::function<void(TractorController*)>& author = {}) {
    TractorController* made = nullptr;
    w.Build("Tractor", [&](SceneObject* o) {
      made = o->AddComponent<TractorController>();
      if (author) author(made);
    });
    made->InitGears();
    return made;
  }

  // Members are destroyed in reverse order, so the world and the vehicles in it go before the
  // services do.
  test::ServicesOff services;
  test::HeadlessWorld w;
};

// --- creation --------------------------------------------------------------------------------------

TEST_F(ControllerTest, CreationHoldsShiftThresholdAndEngineInertiaInRange) {
  struct Case {
    float threshold, inertia, expectedThreshold, expectedInertia;
  };
  // The threshold is clamped to 0.25 and 1. The inertia behaves differently at its two ends: a
  // value that is too low rises to 0.02, but one that is too high falls back to 0.15 instead of
  // stopping at the limit. So 0.5 becomes 0.15 while 0.4 is kept.
  const Case cases[] = {{2.0f, 0.5f, 1.0f, 0.15f}, {0.1f, 0.01f, 0.25f, 0.02f}, {0.6f, 0.3f, 0.6f, 0.3f},
                        {0.75f, 0.4f, 0.75f, 0.4f}};
  for (const Case& k : cases) {
    TractorController* c = Make([&](TractorController* t) {
      t->gearShiftingThreshold = k.threshold;
      t->engineInertia = k.inertia;
    });
    EXPECT_FLOAT_EQ(c->gearShiftingThreshold, k.expectedThreshold);
    EXPECT_FLOAT_EQ(c->engineInertia, k.expectedInertia);
  }
}

TEST_F(ControllerTest, CreationKeepsTheAuthoredLockAndBuildsItsHoldersAndSoundPlayers) {
  TractorController* c = Make([](TractorController* t) { t->steerAngle = 35.0f; });
  EXPECT_EQ(c->orgSteerAngle, 35.0f);
  SceneObject* root = c->sceneObject();
  ASSERT_NE(root->Find("All Contact Particles"), nullptr);
  SceneObject* audio = root->Find("All Audio Sources");
  ASSERT_NE(audio, nullptr);
  // One engine layer with its off-throttle twin, idle, reverse, wind and brake.
  EXPECT_EQ(audio->GetComponentsInChildren<engine::AudioSource>(true).size(), 6u);
  ASSERT_TRUE(c->engineSoundHighOff.exists());
  EXPECT_NE(c->engineSoundHighOff->GetComponent<engine::AudioLowPassFilter>(), nullptr);
  EXPECT_FALSE(c->reversingSound->isPlaying());
  EXPECT_TRUE(c->engineRunning);
  EXPECT_EQ(c->fuelInput, 1.0f);
  // The curve may be absent, so it is asserted before it is dereferenced.
  ASSERT_TRUE(c->steerAngleCurve);
  // The curve starts at 40 although the authored lock is 35, so it is not derived from steerAngle.
  EXPECT_FLOAT_EQ(c->steerAngleCurve->Evaluate(0.0f), 40.0f);
}

TEST_F(ControllerTest, AudioTypeOffMakesNoEngineLayers) {
  TractorController* c = Make([](TractorController* t) { t->audioType = game::AudioType::Off; });
  EXPECT_FALSE(c->engineSoundHigh.exists());
  EXPECT_FALSE(c->engineSoundHighOff.exists());
  // Switching the audio type off drops the engine layers but still makes the idle source, so
  // Audio() has to cope with the missing layers and mute the idle one.
  ASSERT_TRUE(c->engineSoundIdle.exists());
  c->Audio();
  EXPECT_EQ(c->engineSoundIdle->volume(), 0.0f);
}

TEST_F(ControllerTest, AStoppedEngineIsSilent) {
  TractorController* c = Make();
  c->KillEngine();
  // The speed is set after the engine is killed, so the silence has to come from the stopped state
  // and not from low revs.
  c->engineRPM = 3000.0f;
  c->Audio();
  EXPECT_EQ(c->engineSoundHigh->pitch(), 0.0f);
  EXPECT_EQ(c->engineSoundIdle->volume(), 0.0f);
}

TEST_F(ControllerTest, ExternallyDrivenVehicleStartsRunningAndNeverAnnouncesItself) {
  int spawned = 0;
  auto token = TractorController::OnVMXPlayerSpawned.Subscribe([&](TractorController*) { ++spawned; });
  TractorController* rival = Make([](TractorController* t) {
    // Start at awake is switched off on purpose: external control alone must be enough to get the
    // engine running.
    t->RunEngineAtAwake = false;
    t->externalController = true;
  });
  // Three frames leave time for the announcement that a player's vehicle makes at the end of its
  // first frame.
  w.Step(3);
  EXPECT_TRUE(rival->engineRunning);
  EXPECT_EQ(rival->fuelInput, 1.0f);
  EXPECT_EQ(spawned, 0);
  // The handler refers to a local variable, so it must be removed before the test returns.
  TractorController::OnVMXPlayerSpawned.Unsubscribe(token);
}

TEST_F(ControllerTest, AnnouncesItselfAtTheEndOfTheFrameItIsEnabledIn) {
  std::vector<TractorController*> seen;
  auto token = TractorController::OnVMXPlayerSpawned.Subscribe([&](TractorController* t) { seen.push_back(t); });
  TractorController* c = Make();
  // Nothing has been announced yet, although creation is complete. A listener therefore sees the
  // vehicle only after the rest of that frame has run.
  EXPECT_TRUE(seen.empty());
  w.Step();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], c);
  w.Step(3);
  EXPECT_EQ(seen.size(), 1u);

  // Going off and on within one frame gives one more announcement, which shows that it is tied to
  // enabling and not to creation.
  c->setEnabled(false);
  c->setEnabled(true);
  w.Step();
  EXPECT_EQ(seen.size(), 2u);
  TractorController::OnVMXPlayerSpawned.Unsubscribe(token);
}

TEST_F(ControllerTest, DestroyingTheVehicleAnnouncesIt) {
  TractorController* gone = nullptr;
  auto token = TractorController::OnVMXPlayerDestroyed.Subscribe([&](TractorController* t) { gone = t; });
  TractorController* c = Make();
  engine::Destroy(c->sceneObject());
  // Destroy takes effect during the step, not at the call. The vehicle may be gone by the time of
  // the comparison below, which uses its address only.
  w.Step();
  EXPECT_EQ(gone, c);
  TractorController::OnVMXPlayerDestroyed.Unsubscribe(token);
}

TEST_F(ControllerTest, EnablingClearsTheDrivingStateButKeepsFuel) {
  TractorController* c = Make();
  // Every field gets a value that differs from its reset value, so a field the reset forgets is
  // caught.
  c->changingGear = c->NGear = c->cutGas = c->ABSAct = c->driftingNow = true;
  c->currentGear = 3;
  c->direction = -1;
  c->launched = 0.7f;
  c->throttleInput = c->clutchInput = 0.8f;
  // Half a tank is neither empty nor full, so both a cleared and a refilled tank would be noticed.
  c->fuelInput = 0.5f;
  c->engineRPM = 5000.0f;
  c->setEnabled(false);
  c->setEnabled(true);
  EXPECT_FALSE(c->changingGear || c->NGear || c->cutGas || c->ABSAct || c->driftingNow);
  EXPECT_EQ(c->currentGear, 0);
  EXPECT_EQ(c->direction, 1);
  EXPECT_EQ(c->launched, 0.0f);
  EXPECT_EQ(c->throttleInput, 0.0f);
  EXPECT_EQ(c->clutchInput, 0.0f);
  EXPECT_EQ(c->fuelInput, 0.5f);
  // The revs go back to idle and not to zero.
  EXPECT_EQ(c->engineRPM, c->minEngineRPM);
}

// --- input stage -----------------------------------------------------------------------------------

struct PedalCase {
  // The row's name, then the gearbox set-up, then the two pedals as pressed, then the throttle and
  // brake that the vehicle should end up with.
  const char* name;
  bool automatic, semiAutomatic;
  int direction;
  float throttlePedal, brakePedal;
  float throttle, brake;
};

class PedalMappingTest : public ControllerTest, public ::testing::WithParamInterface<PedalCase> {};

TEST_P(PedalMappingTest, AutomaticBoxesSwapThePedalsOutOfForwardDrive) {
  const PedalCase& k = GetParam();
  TractorController* c = Make();
  c->AutomaticGear = k.automatic;
  c->semiAutomaticGear = k.semiAutomatic;
  c->direction = k.direction;
  c->inputs->throttleInput = k.throttlePedal;
  c->inputs->brakeInput = k.brakePedal;
  c->Inputs(w.frameTime());
  EXPECT_FLOAT_EQ(c->throttleInput, k.throttle);
  EXPECT_FLOAT_EQ(c->brakeInput, k.brake);
}

// The last argument turns each row's name into the test's suffix, so names must be unique and
// contain only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Boxes, PedalMappingTest,
    ::testing::Values(PedalCase{"AutoForward", true, false, 1, 0.7f, 0.2f, 0.7f, 0.2f},
                      PedalCase{"AutoReverse", true, false, -1, 0.7f, 0.2f, 0.2f, 0.7f},
                      PedalCase{"AutoNeutral", true, false, 0, 0.7f, 0.2f, 0.2f, 0.7f},
                      PedalCase{"ManualReverse", false, false, -1, 0.7f, 0.2f, 0.7f, 0.2f},
                      PedalCase{"SemiAutoReverse", true, true, -1, 0.7f, 0.2f, 0.7f, 0.2f},
                      PedalCase{"AutoClamped", true, false, 1, 1.5f, -0.5f, 1.0f, 0.0f},
                      PedalCase{"ManualClamped", false, false, 1, 1.5f, 2.0f, 1.0f, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerTest, AParkedVehicleHoldsItsHandbrakeAndLeavesTheClutch) {
  TractorController* c = Make();
  c->UseAutomaticClutch = false;
  // 0.4 differs from the pedal's 0.9 and from zero, so the check at the end can tell an untouched
  // clutch from one that was read or released.
  c->clutchInput = 0.4f;
  c->inputs->throttleInput = 1.0f;
  c->inputs->clutchInput = 0.9f;
  c->inputs->steerInput = 1.0f;
  c->SetCanControl(false);
  c->Inputs(w.frameTime());
  EXPECT_EQ(c->throttleInput, 0.0f);
  EXPECT_EQ(c->steerInput, 0.0f);
  EXPECT_EQ(c->handbrakeInput, 1.0f);
  EXPECT_EQ(c->clutchInput, 0.4f);
}

TEST_F(ControllerTest, InputsComeFromTheInputManagerUnlessOverriddenOrDrivenExternally) {
  auto shared = std::make_shared<game::VMX_Inputs>();
  shared->throttleInput = 0.6f;
  int asked = 0;
  // Counts its calls, so the test can tell a record that was never asked for from one that was
  // read and then ignored.
  VehicleServices::sharedInputs = [&] {
    ++asked;
    return shared;
  };
  TractorController* c = Make();
  c->Inputs(w.frameTime());
  // Compares pointers: the vehicle works on the shared record itself and not on a copy, so later
  // changes to it reach the vehicle.
  EXPECT_EQ(c->inputs, shared);
  EXPECT_FLOAT_EQ(c->throttleInput, 0.6f);

  auto own = std::make_shared<game::VMX_Inputs>();
  own->throttleInput = 0.3f;
  // The shared source stays installed, so the override has to win over it and not merely fill a
  // gap.
  c->OverrideInputs(own);
  c->Inputs(w.frameTime());
  EXPECT_EQ(c->inputs, own);
  EXPECT_FLOAT_EQ(c->throttleInput, 0.3f);

  // The rival's AI writes the working inputs itself; the shared record is never read.
  asked = 0;
  c->DisableOverrideInputs();
  c->SetExternalControl(true);
  c->throttleInput = 0.9f;
  c->Inputs(w.frameTime());
  EXPECT_EQ(asked, 0);
  EXPECT_FLOAT_EQ(c->throttleInput, 0.9f);

  // The optional argument ties external control to the override: passing true clears the flag when
  // the override ends and sets it when one begins.
  c->DisableOverrideInputs(true);
  EXPECT_FALSE(c->externalController);
  c->OverrideInputs(own, true);
  EXPECT_TRUE(c->overrideInputs);
  EXPECT_TRUE(c->externalController);
}

TEST_F(ControllerTest, AnEmptyTankCutsThrottleAndStopsTheEngineInTheSameFrame) {
  TractorController* c = Make();
  c->inputs->throttleInput = 1.0f;
  c->fuelInput = 0.0f;
  // A single call has to do both. The throttle is cut and the engine stopped without a world step
  // in between.
  c->Inputs(w.frameTime());
  EXPECT_EQ(c->throttleInput, 0.0f);
  EXPECT_FALSE(c->engineRunning);
}

TEST_F(ControllerTest, BoostNeedsItsSwitchAReserveAndThreeQuartersThrottle) {
  struct Case {
    bool useNOS;
    float reserve, throttle, boost;
  };
  // Both limits are inclusive: a reserve of 5 with throttle 0.75 boosts, while 4.9 or 0.74 does
  // not. The rows share one vehicle, so the second also shows that a boost already given is taken
  // back.
  const Case cases[] = {{true, 100.0f, 0.8f, 1.0f}, {true, 100.0f, 0.74f, 0.0f}, {true, 4.9f, 1.0f, 0.0f},
                        {false, 100.0f, 1.0f, 0.0f}, {true, 5.0f, 0.75f, 1.0f}};
  TractorController* c = Make();
  for (const Case& k : cases) {
    c->useNOS = k.useNOS;
    c->NoS = k.reserve;
    c->inputs->throttleInput = k.throttle;
    c->inputs->boostInput = 1.0f;
    c->Inputs(w.frameTime());
    EXPECT_EQ(c->boostInput, k.boost) << k.reserve << " " << k.throttle;
  }
}

TEST_F(ControllerTest, AnHShifterSetsGearDirectionAndNeutral) {
  VehicleServices::logitechHShifterUsed = [] { return true; };
  TractorController* c = Make();
  struct Case {
    int gearInput, gear, direction;
    bool neutral;
  };
  // The order matters because the vehicle is shared. Gear 3 follows neutral and so has to clear
  // NGear, and neutral follows reverse and so has to turn the direction forward again.
  for (const Case& k : {Case{-1, 0, -1, false}, Case{-2, 0, 1, true}, Case{3, 3, 1, false}}) {
    c->inputs->gearInput = k.gearInput;
    c->Inputs(w.frameTime());
    EXPECT_EQ(c->currentGear, k.gear) << k.gearInput;
    EXPECT_EQ(c->direction, k.direction) << k.gearInput;
    EXPECT_EQ(c->NGear, k.neutral) << k.gearInput;
  }
}

TEST_F(ControllerTest, ASteeringWheelPeripheralSwitchesTheSoftwareSteeringAidsOff) {
  VehicleServices::logitechSteeringUsed = [] { return true; };
  TractorController* c = Make();
  c->inputs->steerInput = 0.8f;
  c->Inputs(w.frameTime());
  EXPECT_FALSE(c->useSteeringLimiter || c->useCounterSteering || c->useSteeringSensitivity);
  EXPECT_EQ(c->steeringType, game::SteeringType::Constant);
  // The first call switches the aids off. The steering is judged after a second one, which runs
  // with them off from the start and must pass 0.8 through unfiltered.
  c->Inputs(w.frameTime());
  EXPECT_FLOAT_EQ(c->steerInput, 0.8f);
}

TEST_F(ControllerTest, ManualClutchFollowsThePedalAndOpensInNeutral) {
  TractorController* c = Make();
  c->UseAutomaticClutch = false;
  c->inputs->clutchInput = 0.3f;
  c->Inputs(w.frameTime());
  EXPECT_FLOAT_EQ(c->clutchInput, 0.3f);
  // Neutral overrides the pedal, which is still at 0.3, and opens the clutch fully.
  c->NGear = true;
  c->Inputs(w.frameTime());
  EXPECT_EQ(c->clutchInput, 1.0f);
}

// --- commands --------------------------------------------------------------------------------------

TEST_F(ControllerTest, InputManagerCommandsActOnlyWhileTheDriverHasControl) {
  TractorController* c = Make();
  VehicleServices::OnLowBeamHeadlights.Raise();
  EXPECT_TRUE(c->lowBeamHeadLightsOn);
  VehicleServices::OnHighBeamHeadlights.Raise();
  EXPECT_TRUE(c->highBeamHeadLightsOn);

  using game::IndicatorsOn;
  VehicleServices::OnIndicatorLeft.Raise();
  EXPECT_EQ(c->indicatorsOn, IndicatorsOn::Left);
  // Choosing the other side replaces the current one, and choosing the same side again switches it
  // off.
  VehicleServices::OnIndicatorRight.Raise();
  EXPECT_EQ(c->indicatorsOn, IndicatorsOn::Right);
  VehicleServices::OnIndicatorRight.Raise();
  EXPECT_EQ(c->indicatorsOn, IndicatorsOn::Off);
  VehicleServices::OnIndicatorHazard.Raise();
  EXPECT_EQ(c->indicatorsOn, IndicatorsOn::All);

  VehicleServices::OnNGear.Raise(true);
  EXPECT_TRUE(c->NGear);
  // Neutral is left again before the gear shift is requested. No frame is stepped afterwards, so
  // the shift is still under way when it is checked.
  VehicleServices::OnNGear.Raise(false);
  VehicleServices::OnGearShiftUp.Raise();
  EXPECT_TRUE(c->changingGear);
  VehicleServices::OnStartStopEngine.Raise();
  EXPECT_FALSE(c->engineRunning);

  // From here on each blocking state is tried alone: control is handed back before external
  // control starts, and that ends before the component is disabled. The low beams, on since the
  // first command, must stay on throughout.
  c->SetCanControl(false);
  VehicleServices::OnLowBeamHeadlights.Raise();
  EXPECT_TRUE(c->lowBeamHeadLightsOn);
  c->SetCanControl(true);
  c->SetExternalControl(true);
  VehicleServices::OnLowBeamHeadlights.Raise();
  EXPECT_TRUE(c->lowBeamHeadLightsOn);

  // A disabled vehicle hears nothing.
  c->SetExternalControl(false);
  c->setEnabled(false);
  VehicleServices::OnLowBeamHeadlights.Raise();
  EXPECT_TRUE(c->lowBeamHeadLightsOn);
}

TEST_F(ControllerTest, EngineStartsOneSecondAfterTheKeyUnlessStartedInstantly) {
  TractorController* c = Make();
  c->KillEngine();
  EXPECT_EQ(c->fuelInput, 0.0f);
  c->StartEngine();
  // 0.9 s and then 1.1 s in total enclose the one-second delay without depending on the exact
  // frame.
  w.StepSeconds(0.9);
  EXPECT_FALSE(c->engineRunning);
  w.StepSeconds(0.2);
  EXPECT_TRUE(c->engineRunning);
  EXPECT_EQ(c->fuelInput, 1.0f);

  // The engine is running at this point, so the toggle stops it.
  c->KillOrStartEngine();
  EXPECT_FALSE(c->engineRunning);
  c->StartEngine(true);
  EXPECT_TRUE(c->engineRunning);
  c->SetEngine(false);
  EXPECT_FALSE(c->engineRunning);
}

TEST_F(ControllerTest, RepairIsARequestToTheDamageModel) {
  TractorController* c = Make();
  ASSERT_TRUE(c->damage);
  // Only the request flag is set here. The damage model acts on it later, and no frame is stepped
  // that would let it do so.
  c->Repair();
  EXPECT_TRUE(c->damage->repairNow);
}

// --- a complete vehicle on the physics engine -----------------------------------------------------

// A generic tractor-sized four-wheeler on a flat ground slab: box body, centre-of-mass marker, four
// wheel children each with a wheel collider and a wheel component, as a prefab would build it.
class PhysicsVehicleTest : public ControllerTest {
 protected:
  void SetUp() override {
    // The base class installs the settings, which have to be there before a vehicle is built.
    ControllerTest::SetUp();
    physics = std::make_unique<engine::PhysicsWorld>(w.world());
    w.Build("Ground", [](SceneObject* g) {
      // The slab is 1 m thick and centred at -0.5, so its top surface lies at y = 0.
      g->setPosition({0.0f, -0.5f, 0.0f});
      g->AddComponent<engine::BoxCollider>()->setSize({400.0f, 1.0f, 400.0f});
    });
  }
  void TearDown() override {
    // The physics world is built on the headless world, so it goes first, while that world and the
    // settings still exist.
    physics.reset();
    ControllerTest::TearDown();
  }

  // Links the body, centre of mass, wheel models and wheel colliders inside one Build call, so
  // creation sees a complete vehicle. The author callback runs last and can override whatever was
  // set here.
  TractorController* BuildVehicle(const std::function<void(TractorController*)>& author = {}) {
    TractorController* made = nullptr;
    w.Build("Tractor", [&](SceneObject* root) {
      // The wheel centres start 1 m above the ground with a radius of 0.45 m, so the vehicle drops
      // first. That is why the driving test lets time pass before it presses a pedal.
      root->setPosition({0.0f, 1.0f, 0.0f});
      auto* body = root->AddComponent<engine::Rigidbody>();
      body->setMass(1500.0f);
      auto* box = root->AddComponent<engine::BoxCollider>();
      // The box reaches from 0 to 1 above the root, so its underside is level with the wheel
      // centres and stays off the ground.
      box->setCenter({0.0f, 0.5f, 0.0f});
      box->setSize({1.8f, 1.0f, 3.6f});
      made = root->AddComponent<TractorController>();
      SceneObject* com = SceneObject::Create("COM", root);
      com->setLocalPosition({0.0f, 0.1f, 0.0f});
      made->COM = engine::Ref<SceneObject>(com);

      SceneObject* holder = SceneObject::Create("Wheel Colliders", root);
      const struct {
        const char* name;
        Vector3 at;
      } corners[] = {{"FL", {-0.8f, 0.0f, 1.3f}}, {"FR", {0.8f, 0.0f, 1.3f}}, {"RL", {-0.8f, 0.0f, -1.3f}},
                     {"RR", {0.8f, 0.0f, -1.3f}}};
      game::Wheel_Colliders* wheels[4];
      for (int i = 0; i < 4; ++i) {
        // The visible model hangs below the root, apart from the collider's holder. Both can use
        // the same local position because the holder sits unmoved at the root's origin.
        SceneObject* model = SceneObject::Create(std::string(corners[i].name) + " Model", root);
        model->setLocalPosition(corners[i].at);
        SceneObject* wheel = SceneObject::Create(corners[i].name, holder);
        wheel->setLocalPosition(corners[i].at);
        auto* wc = wheel->AddComponent<engine::WheelCollider>();
        wc->radius = 0.45f;
        wc->suspensionDistance = 0.2f;
        // Under normal gravity each wheel carries about 1500 * 9.81 / 4 = 3680 N, which compresses
        // this spring by some 0.08 m, within the 0.2 m of travel.
        wc->suspensionSpring.spring = 45000.0f;
        wc->suspensionSpring.damper = 2500.0f;
        wheels[i] = wheel->AddComponent<game::Wheel_Colliders>();
        engine::Ref<SceneObject> m(model);
        // The indices follow the order of the corners table, so reordering that table means
        // changing these four lines and the collider links below.
        if (i == 0) made->FrontLeftWheelTransform = m;
        if (i == 1) made->FrontRightWheelTransform = m;
        if (i == 2) made->RearLeftWheelTransform = m;
        if (i == 3) made->RearRightWheelTransform = m;
      }
      made->FrontLeftWheelCollider = engine::Ref<game::Wheel_Colliders>(wheels[0]);
      made->FrontRightWheelCollider = engine::Ref<game::Wheel_Colliders>(wheels[1]);
      made->RearLeftWheelCollider = engine::Ref<game::Wheel_Colliders>(wheels[2]);
      made->RearRightWheelCollider = engine::Ref<game::Wheel_Colliders>(wheels[3]);
      if (author) author(made);
    });
    return made;
  }

  float ForwardSpeed(TractorController* c) {
    // World velocity is turned into the vehicle's own axes. The result is signed, and a negative
    // value means moving backwards.
    return c->sceneObject()->InverseTransformDirection(c->Rigid()->velocity()).z;
  }

  std::unique_ptr<engine::PhysicsWorld> physics;
};

TEST_F(PhysicsVehicleTest, SettlesAndStaysAtRestWithNoInput) {
  TractorController* c = BuildVehicle();
  w.StepSeconds(2.0);
  const Vector3 settled = c->sceneObject()->position();
  w.StepSeconds(2.0);
  EXPECT_LT(Vector3::Distance(c->sceneObject()->position(), settled), 0.02f);
  EXPECT_LT(c->speed, 0.5f);
  EXPECT_TRUE(c->isGrounded);
  EXPECT_EQ(c->poweredWheels, 2);  // rear-wheel drive by default
}

TEST_F(PhysicsVehicleTest, ThrottleDrivesForwardThroughTheGearsAndTheBrakePedalReverses) {
  TractorController* c = BuildVehicle();
  w.StepSeconds(1.0);
  c->inputs->throttleInput = 1.0f;
  // The second argument limits the wait to 1200 frames, so a vehicle that never shifts up fails
  // the test instead of hanging it.
  ASSERT_TRUE(w.StepUntil([&] { return c->currentGear >= 1; }, 60 * 20));
  EXPECT_GE(c->speed, 29.0f);
  EXPECT_GT(ForwardSpeed(c), 0.0f);

  c->inputs->throttleInput = 0.0f;
  c->inputs->brakeInput = 1.0f;
  // The brake pedal first slows the vehicle while it still counts as driving forward. Once the
  // direction turns to -1 the automatic box swaps the pedals, and the same pedal becomes the
  // throttle.
  ASSERT_TRUE(w.StepUntil([&] { return c->direction == -1; }, 60 * 30));
  w.StepSeconds(3.0);
  EXPECT_LT(ForwardSpeed(c), -0.5f) << "holding the brake pedal in reverse drives backwards";
}

TEST_F(PhysicsVehicleTest, AnEmptyGearTableIsRebuiltWithALogLine) {
  TractorController* c = BuildVehicle();
  c->gears.clear();
  // The table is emptied after creation, so the running vehicle has to notice it by itself.
  w.Step(3);
  EXPECT_GE(w.log().CountContaining("Gear can not be 0! Recreating gears..."), 1u);
  EXPECT_EQ(c->gears.size(), 6u);
}

// The step rebuilds the generated torque curve when any of its four inputs moves, and never touches
// a curve the designer drew (auto-generation off), whichever input moves.
TEST_F(PhysicsVehicleTest, TheTorqueCurveFollowsItsInputsOnlyWhileGenerated) {
  // Pointers to members let one loop change a different field of the vehicle on each pass.
  const struct {
    const char* input;
    float TractorController::*field;
  } inputs[] = {{"maxEngineTorque", &TractorController::maxEngineTorque},
                {"maxEngineTorqueAtRPM", &TractorController::maxEngineTorqueAtRPM},
                {"minEngineRPM", &TractorController::minEngineRPM},
                {"maxEngineRPM", &TractorController::maxEngineRPM}};
  for (bool generated : {true, false}) {
    for (const auto& in : inputs) {
      TractorController* c = BuildVehicle([&](TractorController* t) {
        t->autoGenerateEngineRPMCurve = generated;
        // Flat at 123 over the whole range, so a single sample shows whether the curve was
        // replaced.
        t->engineTorqueCurve = engine::AnimationCurve::Linear(0.0f, 123.0f, 10000.0f, 123.0f);  // drawn by hand
      });
      // One step runs with the old value, so the change below happens to a vehicle that is already
      // running.
      w.Step();
      c->*in.field *= 1.1f;
      w.Step(2);
      const bool rebuilt = c->engineTorqueCurve.Evaluate(c->maxEngineTorqueAtRPM) != 123.0f;
      EXPECT_EQ(rebuilt, generated) << in.input << (generated ? " with" : " without") << " auto-generation";
      // Every vehicle is built on the same spot, so this one must be gone before the next appears.
      // A deferred destroy would leave both there.
      engine::DestroyImmediate(c->sceneObject());
    }
  }
}

TEST_F(PhysicsVehicleTest, AnOverturnedVehicleAtRestIsRightedAfterThreeSecondsOnly) {
  TractorController* c = BuildVehicle();
  // The check is called by hand and the world is not stepped, so time passes only through dt.
  c->Rigid()->useGravity = false;
  SceneObject* body = c->sceneObject();
  body->setRotation(Quaternion::Euler(0.0f, 30.0f, 90.0f));
  const Vector3 start = body->position();
  const float dt = 1.0f / 60.0f;

  c->speed = 2.0f;
  for (int i = 0; i < 170; ++i) c->OverturnCheck(dt);  // 2.83 s
  EXPECT_NEAR(body->eulerAngles().z, 90.0f, 1e-3f);
  // The total is now 190 frames, or 3.17 s, just past the limit.
  for (int i = 0; i < 20; ++i) c->OverturnCheck(dt);
  // Only the roll is removed: the heading of 30 degrees survives. The vehicle is also lifted by 3
  // m so that it comes down on its wheels.
  EXPECT_NEAR(Quaternion::Angle(body->rotation(), Quaternion::Euler(0.0f, 30.0f, 0.0f)), 0.0f, 0.1f);
  EXPECT_NEAR(body->position().y, start.y + 3.0f, 1e-3f);
  EXPECT_LT(c->resetTime, 0.5f);

  // On its side but still sliding, or only tilted: no reset.
  for (auto [roll, speed] : {std::pair{90.0f, 5.0f}, std::pair{45.0f, 0.0f}, std::pair{305.0f, 0.0f}}) {
    body->setRotation(Quaternion::Euler(0.0f, 0.0f, roll));
    c->resetTime = 0.0f;
    c->speed = speed;
    // 300 frames are 5 s, well beyond the limit, so a reset would have happened if the case
    // allowed one.
    for (int i = 0; i < 300; ++i) c->OverturnCheck(dt);
    // DeltaAngle compares around the circle, so -55 and 305 count as the same roll.
    EXPECT_NEAR(Mathf::DeltaAngle(body->eulerAngles().z, roll), 0.0f, 1e-2f) << roll << " at " << speed;
  }

  // Lying still on its side for a second, then back on its wheels: the timer is kept.
  body->setRotation(Quaternion::Euler(0.0f, 0.0f, 120.0f));
  c->speed = 0.0f;
  c->resetTime = 0.0f;
  for (int i = 0; i < 60; ++i) c->OverturnCheck(dt);
  body->setRotation(Quaternion::identity);
  for (int i = 0; i < 60; ++i) c->OverturnCheck(dt);
  // The second on its wheels neither adds to the timer nor clears it. Separate spells on the side
  // therefore add up towards the three seconds.
  EXPECT_NEAR(c->resetTime, 1.0f, 1e-3f);
}

TEST_F(PhysicsVehicleTest, SmokePreviewFreezesTheBody) {
  TractorController* c = BuildVehicle();
  c->PreviewSmokeParticle(true);
  EXPECT_TRUE(c->canControl && c->permanentGas && c->Rigid()->isKinematic());
  c->PreviewSmokeParticle(false);
  // Ending the preview leaves canControl false, so a caller that wants to drive afterwards has to
  // hand control back.
  EXPECT_FALSE(c->canControl || c->permanentGas || c->Rigid()->isKinematic());
}

TEST_F(PhysicsVehicleTest, BuildingWheelCollidersNeedsEveryModelAndSizesEachFromItsTyre) {
  auto initial = std::make_shared<game::VMX_InitialSettings>();
  initial->suspensionSpring = 12345.0f;
  initial->sidewaysStiffness = 0.8f;
  initial->mass = 2500.0f;
  game::VMX_InitialSettings::SetInstance(initial);

  TractorController* c = nullptr;
  SceneObject* root = w.Build("Bare Tractor", [&](SceneObject* o) {
    o->setPosition({5.0f, 1.0f, 5.0f});
    // The root is turned by 30 degrees so that the pose check near the end can notice a rotation
    // that was changed for measuring and not put back.
    o->setRotation(Quaternion::Euler(0.0f, 30.0f, 0.0f));
    c = o->AddComponent<TractorController>();
  });
  game::VMX_Core::CreateWheelColliders(c);
  EXPECT_EQ(w.log().CountContaining("You haven't choosen your Wheel Models. Please select all of your Wheel Models before "
                                    "creating Wheel Colliders. Script needs to know their sizes and positions, aye?"),
            1u);
  EXPECT_EQ(root->Find("Wheel Colliders"), nullptr);

  // Tyres: 0.9 m cylinders turned onto their side, so the deepest renderer is 0.9 m tall.
  const Vector3 corners[] = {{-0.8f, 0.45f, 1.3f}, {0.8f, 0.45f, 1.3f}, {-0.8f, 0.45f, -1.3f}, {0.8f, 0.45f, -1.3f}};
  // Addresses of the vehicle's own fields, in the order of the corners, so the loop can fill them
  // by index.
  engine::Ref<SceneObject>* slots[] = {&c->FrontLeftWheelTransform, &c->FrontRightWheelTransform,
                                       &c->RearLeftWheelTransform, &c->RearRightWheelTransform};
  for (int i = 0; i < 4; ++i) {
    SceneObject* tyre = engine::PrimitiveMesh::CreateObject(engine::PrimitiveType::Cylinder, "Tyre " + std::to_string(i), root);
    tyre->setLocalPosition(corners[i]);
    // Lays the cylinder's axis along x like an axle, which makes its 0.9 m diameter the height
    // that the radius is taken from.
    tyre->setLocalRotation(Quaternion::Euler(0.0f, 0.0f, 90.0f));
    tyre->setLocalScale({0.9f, 0.2f, 0.9f});
    *slots[i] = engine::Ref<SceneObject>(tyre);
  }
  game::VMX_Core::CreateWheelColliders(c);
  // Cleared before the assertions, because a failed ASSERT leaves the test at once and TearDown
  // does not reset this instance.
  game::VMX_InitialSettings::SetInstance(nullptr);

  ASSERT_NE(root->Find("Wheel Colliders"), nullptr);
  ASSERT_TRUE(c->FrontLeftWheelCollider.exists() && c->RearRightWheelCollider.exists());
  SceneObject* fl = c->FrontLeftWheelCollider->sceneObject();
  // The collider is a new object that takes its model's name and position but lives under the
  // holder.
  EXPECT_EQ(fl->name(), "Tyre 0");
  EXPECT_EQ(fl->parent(), root->Find("Wheel Colliders"));
  EXPECT_LT(Vector3::Distance(fl->position(), c->FrontLeftWheelTransform->position()), 1e-3f);
  engine::WheelCollider* wc = fl->GetComponent<engine::WheelCollider>();
  ASSERT_NE(wc, nullptr);
  // Half of the tyre's 0.9 m height.
  EXPECT_NEAR(wc->radius, 0.45f, 1e-3f);
  EXPECT_EQ(wc->suspensionSpring.spring, 12345.0f);
  EXPECT_EQ(wc->suspensionSpring.targetPosition, 0.5f);
  EXPECT_EQ(wc->sidewaysFriction.stiffness, 0.8f);
  // The mass of the wheel alone. The 2500 from the initial settings is for the body and is checked
  // after the reset below.
  EXPECT_EQ(wc->mass, 40.0f);
  EXPECT_EQ(wc->wheelDampingRate, 1.0f);
  EXPECT_LT(Quaternion::Angle(root->rotation(), Quaternion::Euler(0.0f, 30.0f, 0.0f)), 1e-3f) << "pose restored";

  // Resetting the component starts the body over from the initial settings, without wheels.
  game::VMX_InitialSettings::SetInstance(initial);
  c->Reset();
  game::VMX_InitialSettings::SetInstance(nullptr);
  ASSERT_NE(c->Rigid(), nullptr);
  EXPECT_EQ(c->Rigid()->mass(), 2500.0f);
  // The holder made earlier has to be gone, so the colliders must be created again after a reset.
  EXPECT_EQ(root->Find("Wheel Colliders"), nullptr);
  ASSERT_TRUE(c->COM.exists());
  EXPECT_EQ(c->COM->parent(), root);
  // The marker is back at the root's origin, so any tuned centre of mass has to be set again.
  EXPECT_EQ(c->COM->localPosition(), Vector3::zero);
}

}  // namespace
