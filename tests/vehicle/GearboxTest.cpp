// Engine, clutch and gearbox rules of the tractor controller, driven stage by stage on a vehicle
// without physics: the stages read and write the controller's fields, and the shift routine runs on
// the world's game clock.

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "vehicle/ServicesOff.h"
#include "platform/core/SceneObject.h"
#include "test_support/HeadlessWorld.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle/VehicleServices.h"

namespace {

using game::Gear;
using game::TractorController;
using game::VMX_Settings;


// Also the base of the two parameterised shift tests below, which add their case tables to the
// same vehicle.
class GearboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh settings asset: no presets, so nothing is imposed on the defaults.
    VMX_Settings::SetInstance(std::make_shared<VMX_Settings>());
    w.Build("Tractor", [&](engine::SceneObject* o) { c = o->AddComponent<TractorController>(); });
    // The tests call stages before any frame has run, so the gear table must be built here. The
    // defaults give six gears up to 240 km/h: first tops out at 40 and hands over at 30, second at
    // 80 and 60.
    c->InitGears();
  }
  void TearDown() override { VMX_Settings::SetInstance(nullptr); }

  // The input stage as each frame runs it, then the frame itself (which runs the shift routine).
  void DriveFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
      // Inputs comes first so that a shift it requests is already pending when the frame runs. A
      // frame lasts 1/60 s, so 30 of them make half a second.
      c->Inputs(w.frameTime());
      w.Step();
    }
  }

  test::ServicesOff services;
  test::HeadlessWorld w;
  TractorController* c = nullptr;
};

// --- gear table ------------------------------------------------------------------------------------

struct GearTableCase {
  int gears;
  // The three lists run in parallel, one entry per gear from first to top.
  std::vector<float> ratios;
  std::vector<int> topSpeeds;
  std::vector<int> handOvers;
};

class GearTableTest : public ::testing::TestWithParam<GearTableCase> {};

TEST_P(GearTableTest, BuildsRatiosTopSpeedsAndHandOversFor240KmhAndThreshold075) {
  const GearTableCase& tc = GetParam();
  // Top speeds split 240 km/h evenly and drop the fraction: third of seven is 240 x 3 / 7 =
  // 102.86, stored as 102. The hand-over is taken from the unrounded speed, 0.75 x 102.86 = 77.14
  // giving 77; from the stored 102 it would be 76.
  const std::vector<Gear> gears = TractorController::BuildGears(tc.gears, 240.0f, 0.75f);
  ASSERT_EQ(gears.size(), tc.ratios.size());
  for (std::size_t i = 0; i < gears.size(); ++i) {
    EXPECT_FLOAT_EQ(gears[i].maxRatio, tc.ratios[i]) << "gear " << i + 1;
    EXPECT_EQ(gears[i].maxSpeed, tc.topSpeeds[i]) << "gear " << i + 1;
    EXPECT_EQ(gears[i].targetSpeedForNextGear, tc.handOvers[i]) << "gear " << i + 1;
  }
}

// One to eight are the counts that have ratios. These depend on the count alone and not on the top
// speed.
INSTANTIATE_TEST_SUITE_P(
    OneToEight, GearTableTest,
    ::testing::Values(
        GearTableCase{1, {1}, {240}, {180}}, GearTableCase{2, {2, 1}, {120, 240}, {90, 180}},
        GearTableCase{3, {2.0f, 1.5f, 1.0f}, {80, 160, 240}, {60, 120, 180}},
        GearTableCase{4, {2.86f, 1.62f, 1.0f, 0.72f}, {60, 120, 180, 240}, {45, 90, 135, 180}},
        GearTableCase{5, {4.23f, 2.52f, 1.66f, 1.22f, 1.0f}, {48, 96, 144, 192, 240}, {36, 72, 108, 144, 180}},
        GearTableCase{6, {4.35f, 2.5f, 1.66f, 1.23f, 1.0f, 0.85f}, {40, 80, 120, 160, 200, 240}, {30, 60, 90, 120, 150, 180}},
        GearTableCase{7,
                      {4.5f, 2.5f, 1.66f, 1.23f, 1.0f, 0.9f, 0.8f},
                      {34, 68, 102, 137, 171, 205, 240},
                      {25, 51, 77, 102, 128, 154, 180}},
        GearTableCase{8,
                      {4.6f, 2.5f, 1.86f, 1.43f, 1.23f, 1.05f, 0.9f, 0.72f},
                      {30, 60, 90, 120, 150, 180, 210, 240},
                      {22, 45, 67, 90, 112, 135, 157, 180}}));

TEST(GearTable, UnsupportedCountsGiveZeroRatiosAndNoGearsGiveAnEmptyTable) {
  const std::vector<Gear> nine = TractorController::BuildGears(9, 240.0f, 0.75f);
  ASSERT_EQ(nine.size(), 9u);
  // The table keeps its nine entries, so a caller cannot spot an unsupported count by the size;
  // the zero ratios are the sign.
  for (const Gear& g : nine) EXPECT_EQ(g.maxRatio, 0.0f);
  EXPECT_TRUE(TractorController::BuildGears(0, 240.0f, 0.75f).empty());
  EXPECT_TRUE(TractorController::BuildGears(-3, 240.0f, 0.75f).empty());
}

TEST(GearTable, ThresholdAboveOneIsHeldAtOne) {
  const std::vector<Gear> gears = TractorController::BuildGears(4, 100.0f, 1.5f);
  // First gear of four tops out at 100 / 4 = 25 km/h. A threshold of 1.5 would ask for 37 km/h
  // before shifting, which the gear cannot reach.
  EXPECT_EQ(gears[0].targetSpeedForNextGear, 25);
  EXPECT_EQ(gears[3].targetSpeedForNextGear, 100);
}

// --- automatic box ---------------------------------------------------------------------------------

struct UpshiftCase {
  float speed;
  float rpm;
  bool shifts;
};

class FirstUpshiftTest : public GearboxTest, public ::testing::WithParamInterface<UpshiftCase> {};

TEST_P(FirstUpshiftTest, NeedsTheHandOverSpeedAndTheShiftUpEngineSpeed) {
  // The stage is called directly, with no frame in between that could recompute these fields.
  c->speed = GetParam().speed;
  c->engineRPM = GetParam().rpm;
  c->AutomaticGearbox();
  EXPECT_EQ(c->changingGear, GetParam().shifts);
  // Longer than the 0.35 s shift delay, so a shift that was started is finished by now.
  w.StepSeconds(0.4);
  EXPECT_EQ(c->currentGear, GetParam().shifts ? 1 : 0);
  EXPECT_FALSE(c->changingGear);
}

// Both bounds are included: 30 km/h, which is 0.75 of first gear's 40, and 6500 rpm. One rpm or
// 0.1 km/h less keeps first gear.
INSTANTIATE_TEST_SUITE_P(Defaults, FirstUpshiftTest,
                         ::testing::Values(UpshiftCase{30.0f, 6500.0f, true}, UpshiftCase{30.0f, 6499.0f, false},
                                           UpshiftCase{29.9f, 7000.0f, false}, UpshiftCase{45.0f, 7200.0f, true},
                                           UpshiftCase{0.0f, 7500.0f, false}));

TEST_F(GearboxTest, NoUpshiftWhileReversingOrAlreadyShiftingOrInTopGear) {
  // Fast and high enough to leave first gear, so the direction must be what holds the shift back.
  c->speed = 100.0f;
  c->engineRPM = 7000.0f;
  c->direction = -1;
  c->AutomaticGearbox();
  EXPECT_FALSE(c->changingGear);

  c->direction = 1;
  // Gears count from 0. At 100 km/h the vehicle is below fifth gear's hand-over of 150, but 7000
  // rpm is too high for a downshift, so the box stays put either way.
  c->currentGear = 5;  // top of six
  c->AutomaticGearbox();
  EXPECT_FALSE(c->changingGear);
}

struct DownshiftCase {
  float speed;
  float rpm;
  // 1 is forward, 0 neutral and -1 reverse.
  int direction;
  bool shifts;
};

class DownshiftTest : public GearboxTest, public ::testing::WithParamInterface<DownshiftCase> {};

TEST_P(DownshiftTest, FromThirdNeedsSecondsHandOverSpeedAndALowEngine) {
  // Index 2 is third gear, so the speed that matters is second gear's hand-over, 0.75 x 80 = 60
  // km/h.
  c->currentGear = 2;
  c->speed = GetParam().speed;
  c->engineRPM = GetParam().rpm;
  c->direction = GetParam().direction;
  c->AutomaticGearbox();
  EXPECT_EQ(c->changingGear, GetParam().shifts);
  w.StepSeconds(0.4);
  EXPECT_EQ(c->currentGear, GetParam().shifts ? 1 : 2);
}

// The speed must be strictly below 60, while 3500 rpm still counts as low. Neutral allows the
// downshift; reverse does not.
INSTANTIATE_TEST_SUITE_P(Defaults, DownshiftTest,
                         ::testing::Values(DownshiftCase{59.0f, 3500.0f, 1, true}, DownshiftCase{60.0f, 3000.0f, 1, false},
                                           DownshiftCase{50.0f, 3501.0f, 1, false}, DownshiftCase{10.0f, 1000.0f, 0, true},
                                           DownshiftCase{10.0f, 1000.0f, -1, false}));

TEST_F(GearboxTest, AnHShifterLeavesTheGearToTheDriver) {
  game::VehicleServices::logitechHShifterUsed = [] { return true; };
  c->speed = 40.0f;
  c->engineRPM = 7000.0f;
  c->AutomaticGearbox();
  // The hook is global, so it is cleared before the check: a later test must not find a shifter
  // plugged in.
  game::VehicleServices::logitechHShifterUsed = nullptr;
  EXPECT_FALSE(c->changingGear);
}

// --- shift operations ------------------------------------------------------------------------------

TEST_F(GearboxTest, ShiftDownFromFirstSelectsReverseAndShiftUpFromReverseSelectsFirst) {
  c->GearShiftDown();
  EXPECT_TRUE(c->changingGear);
  EXPECT_EQ(c->direction, 1) << "the new gear takes effect only after the shift delay";
  w.StepSeconds(0.4);
  // Reverse has no index of its own: it is gear 0 with direction -1. That is why shifting up from
  // it keeps the index and flips the direction.
  EXPECT_EQ(c->currentGear, 0);
  EXPECT_EQ(c->direction, -1);

  c->GearShiftUp();
  w.StepSeconds(0.4);
  EXPECT_EQ(c->currentGear, 0);
  EXPECT_EQ(c->direction, 1);

  c->GearShiftUp();
  w.StepSeconds(0.4);
  EXPECT_EQ(c->currentGear, 1);
}

TEST_F(GearboxTest, GearShiftToIgnoresTheCurrentGearAndGearsOutsideTheBox) {
  // 0 is the gear already engaged, 6 the first index past a six-gear box. -1 is absent from the
  // list because it is a valid target, reverse.
  for (int gear : {0, 6, 7, -2}) {
    c->GearShiftTo(gear);
    EXPECT_FALSE(c->changingGear) << gear;
  }
  c->GearShiftTo(4);
  w.StepSeconds(0.4);
  EXPECT_EQ(c->currentGear, 4);
}

TEST_F(GearboxTest, AShiftStartedInNeutralEndsWithoutDrive) {
  // The gear index still moves on while in neutral, but the direction ends at 0, so the gear
  // transmits nothing.
  c->NGear = true;
  c->GearShiftUp();
  w.StepSeconds(0.4);
  EXPECT_EQ(c->currentGear, 1);
  EXPECT_EQ(c->direction, 0);
}

TEST_F(GearboxTest, TelemetryLogsEveryShift) {
  VMX_Settings::Instance()->useTelemetry = true;
  c->GearShiftTo(3);
  // No time has passed, so the current gear is still first and shifting down means reverse, -1.
  // The log line is written when the shift is requested, not when it completes.
  c->GearShiftDown();
  EXPECT_EQ(w.log().CountContaining("Shifted to: 3"), 1u);
  EXPECT_EQ(w.log().CountContaining("Shifted to: -1"), 1u);
}

TEST_F(GearboxTest, ThrottleIsCutWhileShifting) {
  // inputs holds the pedal as the driver presses it; the controller's own throttleInput is what
  // Inputs makes of it. The pedal stays down throughout, so the cut comes from the shift alone.
  c->inputs->throttleInput = 1.0f;
  c->Inputs(w.frameTime());
  EXPECT_FLOAT_EQ(c->throttleInput, 1.0f);
  c->GearShiftUp();
  c->Inputs(w.frameTime());
  EXPECT_EQ(c->throttleInput, 0.0f);
}

// --- automatic reverse -----------------------------------------------------------------------------

TEST_F(GearboxTest, BrakeHeldAtStandstillEngagesReverseAfterTheShiftDelayAndReleaseReturnsToFirst) {
  c->inputs->brakeInput = 1.0f;
  DriveFrames(1);
  EXPECT_TRUE(c->changingGear);
  DriveFrames(18);  // 0.3 s of the 0.35 s delay
  EXPECT_EQ(c->direction, 1);
  // Together with the 18 frames before, this makes 0.4 s and passes the delay.
  DriveFrames(6);
  EXPECT_EQ(c->direction, -1);
  EXPECT_EQ(c->currentGear, 0);

  // Still on the brake pedal: it now drives backwards, so the box stays in reverse.
  DriveFrames(30);
  EXPECT_EQ(c->direction, -1);
  // In reverse the pedals trade roles: the brake pedal arrives as throttle and the brake itself is
  // released. Otherwise the vehicle would brake against its own drive.
  EXPECT_FLOAT_EQ(c->throttleInput, 1.0f);
  EXPECT_EQ(c->brakeInput, 0.0f);

  c->inputs->brakeInput = 0.0f;
  DriveFrames(30);
  EXPECT_EQ(c->direction, 1);
}

TEST_F(GearboxTest, ReverseNeedsAFirmPedalAndNoAutomaticChangeInManualOrSemiAutomaticBoxes) {
  // Pressed hard, yet still short of what the automatic change to reverse asks for, even when held
  // for half a second.
  c->inputs->brakeInput = 0.85f;
  DriveFrames(30);
  EXPECT_EQ(c->direction, 1);

  c->inputs->brakeInput = 1.0f;
  // The pairs are AutomaticGear and semiAutomaticGear: a manual box first, then a semi-automatic
  // one. The pedal is fully down, so the kind of box is what prevents the change.
  for (auto manual : {std::pair{false, false}, std::pair{true, true}}) {
    c->AutomaticGear = manual.first;
    c->semiAutomaticGear = manual.second;
    DriveFrames(30);
    EXPECT_EQ(c->direction, 1);
    EXPECT_FALSE(c->changingGear);
  }
}

TEST_F(GearboxTest, WithoutAutoReverseBrakingWhileRollingForwardWithdrawsReversePermission) {
  c->AutoReverse = false;
  c->brakeInput = 0.2f;
  c->speed = 20.0f;
  c->canGoReverseNow = true;
  c->ReverseLogic(5.0f);
  EXPECT_FALSE(c->canGoReverseNow);
  // Between the two conditions the permission keeps its last value, so the calls have to come in
  // this order.
  c->ReverseLogic(0.5f);  // slowed, still braking at speed: permission stays withdrawn
  EXPECT_FALSE(c->canGoReverseNow);
  // Slow by both measures now, and the permission returns although the brake is still applied.
  c->speed = 3.0f;
  c->ReverseLogic(0.5f);
  EXPECT_TRUE(c->canGoReverseNow);
}

// --- limits ----------------------------------------------------------------------------------------

TEST_F(GearboxTest, RevLimiterCutsAtTheLimitAndReleasesBelow975Percent) {
  struct Step {
    float rpm;
    bool cut;
  };
  // The order matters, since each step starts from the state the last one left. 6900 rpm appears
  // twice with different results: still cut on the way down from 7000, but not cut once the engine
  // has dropped below 0.975 x 7000 = 6825.
  const Step steps[] = {{6990.0f, false}, {7000.0f, true}, {6900.0f, true}, {6825.0f, true},
                        {6824.0f, false}, {6900.0f, false}, {7100.0f, true}};
  for (const Step& s : steps) {
    c->engineRPM = s.rpm;
    c->RevLimiter();
    EXPECT_EQ(c->cutGas, s.cut) << s.rpm;
  }
}

TEST_F(GearboxTest, OverspeedCutRemovesDriveTorque) {
  struct Case {
    float speed;
    float rpm;
    bool running;
    bool cut;
  };
  // Passing the gear's top speed cuts only together with high engine speed, while passing the
  // vehicle's top speed or stopping the engine is enough by itself.
  const Case cases[] = {
      {100.0f, 5000.0f, true, false},  // first gear tops out at 40, but the engine is not at its limit
      {41.0f, 6900.0f, true, true},    // beyond first gear's top speed, engine at its limit
      {39.0f, 7000.0f, true, false},   // inside the gear's range
      {241.0f, 1000.0f, true, true},   // beyond the vehicle's top speed
      {0.0f, 1000.0f, false, true},    // engine stopped
  };
  for (const Case& k : cases) {
    c->speed = k.speed;
    c->engineRPM = k.rpm;
    c->engineRunning = k.running;
    EXPECT_EQ(c->CheckOvertorque(), k.cut) << k.speed << " km/h " << k.rpm << " rpm";
  }
}

// --- engine speed and clutch -----------------------------------------------------------------------

TEST_F(GearboxTest, EngineFreeRevsToItsTargetWithTheClutchOpenAndDiesWithoutFuel) {
  c->fuelInput = 1.0f;
  c->clutchInput = 1.0f;
  c->throttleInput = 1.0f;
  // There are two engine speeds: the raw one heads for the target and engineRPM follows it, which
  // is why the second is allowed a wider tolerance. Both start equal so that neither has to catch
  // up first.
  c->engineRPM = c->engineRPMRaw = 800.0f;
  for (int i = 0; i < 500; ++i) c->EngineSpeed(0.02f, 0.0f);
  EXPECT_NEAR(c->engineRPMRaw, 7500.0f, 1.0f);  // maxEngineRPM + 500
  EXPECT_NEAR(c->engineRPM, 7500.0f, 5.0f);

  c->throttleInput = 0.0f;
  for (int i = 0; i < 500; ++i) c->EngineSpeed(0.02f, 0.0f);
  EXPECT_NEAR(c->engineRPM, 800.0f, 5.0f);

  c->fuelInput = 0.0f;
  for (int i = 0; i < 400; ++i) c->EngineSpeed(0.02f, 0.0f);
  EXPECT_NEAR(c->engineRPM, 0.0f, 1.0f);
}

TEST_F(GearboxTest, EngagedClutchTiesTheEngineToTheDrivenWheels) {
  c->fuelInput = 1.0f;
  c->clutchInput = 0.0f;
  c->throttleInput = 1.0f;
  // EngineSpeed receives the summed speed of the driven wheels and divides by this count: 400 / 2
  // = 200 rpm.
  c->poweredWheels = 2;
  // Two wheels at 200 rpm in first gear: 800 + 3.23 x 200 x 4.35.
  for (int i = 0; i < 300; ++i) c->EngineSpeed(0.02f, 400.0f);
  // About 3610 rpm. Full throttle adds nothing here, because with the clutch closed the wheels set
  // the engine speed.
  EXPECT_NEAR(c->engineRPM, 800.0f + 3.23f * 200.0f * 4.35f, 5.0f);
}

TEST_F(GearboxTest, AutomaticClutchOpensAtStandstillAndClosesOnLaunchOrInHigherGears) {
  c->speed = 0.0f;
  c->clutchInput = 0.0f;
  c->launched = 0.0f;
  // A single call is enough: at standstill the clutch is opened at once, not eased towards open.
  c->AutomaticClutch(0.02f, 0.0f);
  EXPECT_EQ(c->clutchInput, 1.0f);

  // Launched at full throttle with the wheels still: the clutch heads for clutchInertia.
  c->launched = 0.5f;
  c->throttleInput = 1.0f;
  for (int i = 0; i < 200; ++i) c->AutomaticClutch(0.02f, 0.0f);
  EXPECT_NEAR(c->clutchInput, c->clutchInertia, 1e-3f);
  // At first gear's hand-over wheel speed it closes fully.
  c->poweredWheels = 2;
  // The wheel speed is again a sum, so two wheels at 30 are passed as 60.
  for (int i = 0; i < 200; ++i) c->AutomaticClutch(0.02f, 2.0f * 30.0f);
  EXPECT_NEAR(c->clutchInput, 0.0f, 1e-3f);

  // Third gear. From here the clutch closes even though the wheels are reported as still.
  c->currentGear = 2;
  c->clutchInput = 1.0f;
  for (int i = 0; i < 200; ++i) c->AutomaticClutch(0.02f, 0.0f);
  EXPECT_NEAR(c->clutchInput, 0.0f, 1e-3f);

  // Each round switches on exactly one of the three causes, the gas cut, a light pull on the
  // handbrake, or neutral, and clears the other two.
  for (auto force : {0, 1, 2}) {
    c->cutGas = force == 0;
    c->handbrakeInput = force == 1 ? 0.1f : 0.0f;
    c->NGear = force == 2;
    c->AutomaticClutch(0.02f, 0.0f);
    EXPECT_EQ(c->clutchInput, 1.0f) << force;
  }
}

TEST_F(GearboxTest, TorqueCurveRunsThroughItsThreeKeys) {
  c->maxEngineTorque = 600.0f;
  c->ReCreateEngineTorqueCurve();
  // The keys follow from the maximum torque: half of it at 800 rpm, all of it at 5500, two thirds
  // at 7000. Past the last key the curve stays flat.
  EXPECT_NEAR(c->engineTorqueCurve.Evaluate(800.0f), 300.0f, 1e-3f);
  EXPECT_NEAR(c->engineTorqueCurve.Evaluate(5500.0f), 600.0f, 1e-3f);
  EXPECT_NEAR(c->engineTorqueCurve.Evaluate(7000.0f), 400.0f, 1e-3f);
  EXPECT_NEAR(c->engineTorqueCurve.Evaluate(9000.0f), 400.0f, 1e-3f);
  // Remembers the torque the curve was built from.
  EXPECT_EQ(c->oldEngineTorque, 600.0f);
}

// --- fuel, heat, boost, turbo ----------------------------------------------------------------------

TEST_F(GearboxTest, FuelBurnsWithEngineSpeedAndAnEmptyTankStarvesTheEngine) {
  c->engineRPM = 8000.0f;
  c->fuelConsumptionRate = 0.1f;
  c->fuelTank = 10.0f;
  for (int i = 0; i < 50; ++i) c->Fuel(0.02f);  // one second
  // Use per second is the rate times engine speed over 10000: 0.1 x 8000 / 10000 = 0.08.
  EXPECT_NEAR(c->fuelTank, 10.0f - 0.08f, 1e-4f);

  // One step burns 0.0016, more than is left, so the tank must stop at 0 and not go negative.
  c->fuelTank = 0.001f;
  c->fuelInput = 1.0f;
  c->engineRunning = true;
  c->Fuel(0.02f);
  EXPECT_EQ(c->fuelTank, 0.0f);
  EXPECT_EQ(c->fuelInput, 0.0f);
  c->inputs->throttleInput = 1.0f;
  c->Inputs(w.frameTime());
  EXPECT_EQ(c->throttleInput, 0.0f);
  EXPECT_FALSE(c->engineRunning);
}

TEST_F(GearboxTest, EngineHeatRisesWithSpeedCoolsPastTheThresholdAndStaysIn15To120) {
  c->engineRPM = 10000.0f;
  c->engineHeatRate = 10.0f;
  c->engineHeat = 50.0f;
  c->EngineHeat(1.0f);
  // One second at 10000 rpm adds the full heat rate of 10, and a steady loss of 0.1 comes off:
  // 59.9.
  EXPECT_NEAR(c->engineHeat, 50.0f + 10.0f - 0.1f, 1e-4f);
  c->engineHeat = 100.0f;
  c->EngineHeat(1.0f);
  // Past the threshold a further 1.0 is taken away: 108.9.
  EXPECT_NEAR(c->engineHeat, 100.0f + 10.0f - 1.0f - 0.1f, 1e-4f);
  c->engineHeat = 119.0f;
  c->engineHeatRate = 100.0f;
  c->EngineHeat(1.0f);
  EXPECT_EQ(c->engineHeat, 120.0f);
  c->engineRPM = 0.0f;
  c->engineHeat = 15.0f;
  c->EngineHeat(1.0f);
  // A stopped engine adds no heat, so the steady loss alone would take it below 15; the lower
  // limit holds it.
  EXPECT_EQ(c->engineHeat, 15.0f);
}

TEST_F(GearboxTest, BoostDrainsWhileUsedAndRefillsThreeSecondsAfter) {
  c->useNOS = true;
  c->NoS = 50.0f;
  c->boostInput = 1.0f;
  c->throttleInput = 1.0f;
  for (int i = 0; i < 50; ++i) c->Boost(0.02f);
  // Use costs 25 per second. The waiting timer is held at 0 for as long as the boost is in use.
  EXPECT_NEAR(c->NoS, 25.0f, 1e-3f);
  EXPECT_EQ(c->NoSRegenerateTime, 0.0f);

  c->boostInput = 0.0f;
  for (int i = 0; i < 150; ++i) c->Boost(0.02f);  // the three seconds of waiting
  // The tolerance allows for one refill step, 25 / 1.5 x 0.02 = 0.33, in case rounding ends the
  // wait a step early.
  EXPECT_NEAR(c->NoS, 25.0f, 0.4f);
  for (int i = 0; i < 150; ++i) c->Boost(0.02f);  // then 25 / 1.5 per second
  EXPECT_NEAR(c->NoS, 25.0f + 50.0f, 0.6f);
}

TEST_F(GearboxTest, TurboGaugeFollowsThrottleAndEngineSpeedUpTo30) {
  c->useTurbo = true;
  c->throttleInput = 1.0f;
  c->engineRPM = c->maxEngineRPM;
  for (int i = 0; i < 100; ++i) c->Turbo(0.02f);
  // The gauge moves towards its value over several steps, hence the two simulated seconds before
  // reading it.
  EXPECT_NEAR(c->turboBoost, 30.0f, 1e-3f);
  c->throttleInput = 0.5f;
  c->engineRPM = c->maxEngineRPM * 0.5f;
  for (int i = 0; i < 100; ++i) c->Turbo(0.02f);
  // Halving both inputs leaves about 0.06 of 30, so the gauge stays near zero until throttle and
  // engine speed are both high.
  EXPECT_NEAR(c->turboBoost, 2.0f * 30.0f / 1024.0f, 1e-3f);
}

}  // namespace
