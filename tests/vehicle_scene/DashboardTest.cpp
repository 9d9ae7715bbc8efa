// The dashboard: display values, needles, labels, lamps, the recording label, gauge visibility and
// the display types, on the fixture's driving canvas with a bare player vehicle.

#include <string>

#include "HudFixture.h"

namespace scene_test {
namespace {

using engine::Color;
using game::TractorInterface;

class DashboardTest : public HudTest {
 protected:
  void SetUp() override {
    // The base SetUp switches the on-screen controls on, so it has to run before the next line. In
    // the other order the controls would be on again in every test here.
    HudTest::SetUp();
    settings->mobileControllerEnabled = false;  // keyboard layout: gauges only
  }

  // Gives the needle's turn in degrees, clockwise positive. A z rotation of -40 comes back as 40
  // degrees about an axis with negative z, so it returns 40; one of +40 has positive z and returns
  // -40. At a half turn both directions are the same rotation, so the sign of a 180 result means
  // nothing.
  static float NeedleAngle(const engine::SceneObject* needle) {
    // The needle turns clockwise: the angle is minus its z rotation.
    float deg = 0.0f;
    engine::Vector3 axis;
    needle->localRotation().ToAngleAxis(deg, axis);
    return axis.z > 0.0f ? -deg : deg;
  }
};

TEST_F(DashboardTest, LabelsShowSpeedRpmAndGear) {
  Hud hud = BuildHud();
  game::TractorController* v = Drive();
  struct Case {
    game::Units units;
    float speed, rpm;
    int gear, direction;
    bool changing, neutral;
    const char* kmh;
    const char* rpmText;
    const char* gearText;
  };
  // Speed is held in km/h and scaled for MPH: 100 gives 62. The text is rounded, with 37.6
  // becoming 38 and 1234.5 going up to 1235. Gears count from zero, so gear 2 reads "3". Direction
  // -1 shows R in place of the number, and a gear change or neutral shows N.
  const Case cases[] = {
      {game::Units::MPH, 100.0f, 2000.0f, 2, 1, false, false, "62\nMPH", "2000", "3"},
      {game::Units::KMH, 37.6f, 1234.5f, 0, 1, false, false, "38\nKMH", "1235", "1"},
      {game::Units::KMH, 8.0f, 900.0f, 0, -1, false, false, "8\nKMH", "900", "R"},
      {game::Units::KMH, 20.0f, 3000.0f, 1, 1, true, false, "20\nKMH", "3000", "N"},
      {game::Units::KMH, 0.0f, 800.0f, 0, 1, false, true, "0\nKMH", "800", "N"},
  };
  for (const Case& c : cases) {
    settings->units = c.units;
    v->speed = c.speed;
    v->engineRPM = c.rpm;
    v->currentGear = c.gear;
    v->direction = c.direction;
    v->changingGear = c.changing;
    v->NGear = c.neutral;
    w.Step();
    EXPECT_EQ(hud.KMHLabel->text, c.kmh);
    EXPECT_EQ(hud.RPMLabel->text, c.rpmText);
    // The expected speed text is added to the message because it differs in every row and so tells
    // which case failed.
    EXPECT_EQ(hud.GearLabel->text, c.gearText) << c.kmh;
  }
}

TEST_F(DashboardTest, NeedlesTurnClockwiseAndTheRevNeedleStopsAt180) {
  Hud hud = BuildHud();
  game::TractorController* v = Drive();
  struct Case {
    game::Units units;
    float rpm, speed;
    float revAngle, speedAngle;
  };
  // The rev needle turns one degree per 50 rpm: 4500 gives 90 and 9000 gives 180. 12000 would give
  // 240 but is held at 180. The speed needle turns one degree per displayed unit, so 100 km/h in
  // MPH gives 62.
  const Case cases[] = {
      {game::Units::KMH, 4500.0f, 40.0f, 90.0f, 40.0f},
      {game::Units::KMH, 9000.0f, 0.0f, 180.0f, 0.0f},
      {game::Units::KMH, 12000.0f, 0.0f, 180.0f, 0.0f},
      {game::Units::MPH, 1000.0f, 100.0f, 20.0f, 62.0f},
  };
  for (const Case& c : cases) {
    settings->units = c.units;
    v->engineRPM = c.rpm;
    v->speed = c.speed;
    w.Step();
    // The absolute value is needed for the 180 rows, where NeedleAngle may return either sign. The
    // speed rows stay well below a half turn, so they are compared with their sign and also prove
    // the direction.
    EXPECT_NEAR(std::fabs(NeedleAngle(hud.RPMNeedle)), c.revAngle, 0.01f) << c.rpm;
    EXPECT_NEAR(NeedleAngle(hud.KMHNeedle), c.speedAngle, 0.01f) << c.speed;
  }
}

TEST_F(DashboardTest, LampsAndIndicators) {
  Hud hud = BuildHud();
  game::TractorController* v = Drive();
  // The off colour is read from the display itself, so changing that setting does not break the
  // test. An unlit indicator is the lit colour with red, green and blue halved and alpha kept at
  // 1.
  const Color red(1, 0, 0, 1), green(0, 1, 0, 1), off = hud.display->color_Off;
  const Color lit(1, 0.5f, 0, 1), unlit(0.5f, 0.25f, 0, 1);

  v->handbrakeInput = 0.1f;
  w.Step();
  EXPECT_EQ(hud.park->color, off) << "exactly 0.1 is not parked";
  v->handbrakeInput = 0.11f;
  w.Step();
  EXPECT_EQ(hud.park->color, red);

  EXPECT_EQ(hud.headlights->color, off);
  v->highBeamHeadLightsOn = true;
  w.Step();
  EXPECT_EQ(hud.headlights->color, green);

  // The lamp lights from 500 rpm below the maximum, limit included: with 7000, 6499 is still dim
  // and 6500 is full red.
  v->maxEngineRPM = 7000.0f;
  v->engineRPM = 6499.0f;
  w.Step();
  EXPECT_EQ(hud.rpmIndicator->color, Color(0.1f, 0, 0, 1));
  v->engineRPM = 6500.0f;
  w.Step();
  EXPECT_EQ(hud.rpmIndicator->color, red);

  struct Case {
    game::IndicatorsOn on;
    Color left, right;
  };
  // Each row after the first changes at least one lamp, so an indicator that merely kept its
  // previous colour would fail.
  const Case cases[] = {{game::IndicatorsOn::Off, unlit, unlit},
                        {game::IndicatorsOn::Right, unlit, lit},
                        {game::IndicatorsOn::Left, lit, unlit},
                        {game::IndicatorsOn::All, lit, lit}};
  for (const Case& c : cases) {
    v->indicatorsOn = c.on;
    w.Step();
    EXPECT_EQ(hud.leftIndicator->color, c.left) << static_cast<int>(c.on);
    EXPECT_EQ(hud.rightIndicator->color, c.right) << static_cast<int>(c.on);
  }
}

TEST_F(DashboardTest, RecordingLabelFollowsTheRecordMode) {
  Hud hud = BuildHud();
  Drive();
  // Read after Drive, which is what sets the scene manager up.
  game::TractorSceneManager* m = game::TractorSceneManager::Instance();
  struct Case {
    game::RecordMode mode;
    bool shown;
    const char* text;
    Color color;
  };
  // The row order matters. Neutral hides the label and empties its text but leaves the colour
  // alone, so the second row expects the red left by Record and the last row the green left by
  // Play.
  const Case cases[] = {{game::RecordMode::Record, true, "Recording", Color(1, 0, 0, 1)},
                        {game::RecordMode::Neutral, false, "", Color(1, 0, 0, 1)},
                        {game::RecordMode::Play, true, "Playing", Color(0, 1, 0, 1)},
                        {game::RecordMode::Neutral, false, "", Color(0, 1, 0, 1)}};
  for (const Case& c : cases) {
    m->recordMode = c.mode;
    w.Step();
    EXPECT_EQ(Shown(hud.recordingLabel), c.shown) << c.text;
    EXPECT_EQ(hud.recordingLabel->text, c.text);
    EXPECT_EQ(hud.recordingLabel->color, c.color) << c.text;
  }
}

TEST_F(DashboardTest, GaugesShowWithTheirVehicleFeature) {
  Hud hud = BuildHud();
  game::TractorController* v = Drive();
  // A bare vehicle has none of the features on, so all four gauges must start hidden.
  for (auto* g : {hud.NOSGauge, hud.turboGauge, hud.heatGauge, hud.fuelGauge}) EXPECT_FALSE(Shown(g)) << g->name();
  v->useNOS = true;
  v->useEngineHeat = true;
  w.Step();
  EXPECT_TRUE(Shown(hud.NOSGauge));
  EXPECT_TRUE(Shown(hud.heatGauge));
  EXPECT_FALSE(Shown(hud.turboGauge));
  EXPECT_FALSE(Shown(hud.fuelGauge));
  // Turning NOS off again checks that a gauge also disappears when its feature goes, not just that
  // it can appear.
  v->useNOS = false;
  v->useTurbo = v->useFuelConsumption = true;
  w.Step();
  EXPECT_FALSE(Shown(hud.NOSGauge));
  EXPECT_TRUE(Shown(hud.turboGauge));
  EXPECT_TRUE(Shown(hud.fuelGauge));
}

// The display values freeze while the player cannot drive, and show nothing without auto-assign.
TEST_F(DashboardTest, ValuesFreezeWhileTheVehicleIsNotDriven) {
  Hud hud = BuildHud();
  game::TractorController* v = Drive();
  v->engineRPM = 3000.0f;
  w.Step();
  // An assertion, because the later checks for 3000 prove nothing unless the value was really
  // taken over once.
  ASSERT_FLOAT_EQ(hud.dashboard->RPM, 3000.0f);
  v->canControl = false;
  // The engine stays at 5000 from here on, so any update that slipped through would show up
  // against 3000.
  v->engineRPM = 5000.0f;
  w.Step();
  EXPECT_FLOAT_EQ(hud.dashboard->RPM, 3000.0f);
  EXPECT_EQ(hud.RPMLabel->text, "3000") << "the label keeps the last value";
  // Control is given back at the same moment as the external controller takes over, so the
  // external flag alone must keep the value frozen.
  v->canControl = true;
  v->externalController = true;
  w.Step();
  EXPECT_FLOAT_EQ(hud.dashboard->RPM, 3000.0f);
  v->externalController = false;
  // Both driving flags now allow updates, which leaves auto-assign as the sole reason for the
  // dashboard to drop its vehicle. RPM still holds the old 3000.
  hud.dashboard->autoAssignVehicle = false;
  w.Step();
  EXPECT_FALSE(hud.dashboard->vehicle.exists());
  EXPECT_FLOAT_EQ(hud.dashboard->RPM, 3000.0f);
}

TEST_F(DashboardTest, DisplayTypesSwitchTheGroups) {
  Hud hud = BuildHud();
  Drive();
  struct Case {
    TractorInterface::DisplayType type;
    bool controls, gauges, customization;
  };
  // Full appears twice, after Customization and after TopButtonsOnly, to show that hidden groups
  // come back from either state. TopButtonsOnly and Off look the same for these three groups.
  const Case cases[] = {{TractorInterface::DisplayType::Customization, false, false, true},
                        {TractorInterface::DisplayType::Full, true, true, false},
                        {TractorInterface::DisplayType::TopButtonsOnly, false, false, false},
                        {TractorInterface::DisplayType::Full, true, true, false},
                        {TractorInterface::DisplayType::Off, false, false, false}};
  for (const Case& c : cases) {
    hud.display->SetDisplayType(c.type);
    w.Step();
    const int t = static_cast<int>(c.type);
    EXPECT_EQ(Shown(hud.controllerButtons), c.controls) << t;
    EXPECT_EQ(Shown(hud.gauges), c.gauges) << t;
    EXPECT_EQ(Shown(hud.customizationMenu), c.customization) << t;
  }
}

// With disableUIWhenNoPlayerVehicle the scene manager switches the dashboard off while the player
// cannot drive, and back to Full (or keeps Customization) when they can.
TEST_F(DashboardTest, SceneManagerDrivesTheDisplayType) {
  Hud hud = BuildHud();
  // Drive passes the callback on to Manager before it creates the vehicle and steps the world, so
  // the flag is not a late change.
  game::TractorController* v = Drive([](game::TractorSceneManager* m) { m->disableUIWhenNoPlayerVehicle = true; });
  // The manager switches its active canvas. Were that another object, the checks below would be
  // watching the wrong display.
  ASSERT_EQ(game::TractorSceneManager::Instance()->activePlayerCanvas.get(), hud.display);
  w.Step();
  EXPECT_EQ(hud.display->displayType, TractorInterface::DisplayType::Full);
  EXPECT_TRUE(Shown(hud.gauges));

  v->canControl = false;
  // Two frames leave time for the manager to change the type and for the groups to follow.
  w.Step(2);
  EXPECT_EQ(hud.display->displayType, TractorInterface::DisplayType::Off);
  EXPECT_FALSE(Shown(hud.gauges));
  EXPECT_FALSE(Shown(hud.controllerButtons));

  v->canControl = true;
  w.Step(2);
  EXPECT_TRUE(Shown(hud.gauges));
  // Set while the player can drive: a manager that forced Full whenever driving is possible would
  // undo this within the two frames.
  hud.display->SetDisplayType(TractorInterface::DisplayType::Customization);
  w.Step(2);
  EXPECT_EQ(hud.display->displayType, TractorInterface::DisplayType::Customization);
  EXPECT_TRUE(Shown(hud.customizationMenu));
}

TEST_F(DashboardTest, SchemeDropdownWorksOnlyWithOnScreenControls) {
  Hud hud = BuildHud();
  Drive();
  EXPECT_FALSE(hud.dropdown->interactable());
  // The setting is changed on a running HUD, so the dropdown has to follow it within a frame and
  // not just read it at start.
  settings->mobileControllerEnabled = true;
  w.Step();
  EXPECT_TRUE(hud.dropdown->interactable());
}

}  // namespace
}  // namespace scene_test
