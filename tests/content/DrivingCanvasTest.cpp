// The driving HUD on the test track: what is shown in which scheme, that nothing overlaps or leaves
// the screen at the sizes we ship, that labels fit, and that its controls work through real pointers.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/TestTrackScene.h"
#include "platform/core/Rect.h"
#include "platform/input/InputDevices.h"
#include "platform/physics/Physics.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "test_support/HeadlessWorld.h"
#include "ui/AlertMessage.h"
#include "ui/ControlSchemeDropdown.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle/VehicleServices.h"
#include "vehicle_scene/InterfaceButton.h"
#include "vehicle_scene/InterfaceDashboard.h"
#include "vehicle_scene/MainAllController.h"
#include "vehicle_scene/MobileBtnControll.h"
#include "vehicle_scene/TractorInterface.h"
#include "vehicle_scene/TractorSceneManager.h"
#include "vehicle_scene/VMX_UIJoystick.h"
#include "vehicle_scene/VMX_UISteeringWheelController.h"

namespace {

using engine::EventSystem;
using engine::RectTransform;
using engine::SceneObject;
using engine::Vector2;
using game::MobileController;

// The HUD's separate pieces: no two that show may overlap.
const char* const kPieces[] = {
    "leftButton", "rightButton", "steeringWheel", "joystick", "gasButton", "gradualGasButton", "brakeButton",
    "handbrakeButton", "NOSButton", "NOSButtonSteeringWheel", "RevGauge", "SpeedGauge", "NOSGauge", "turboGauge",
    "heatGauge", "fuelGauge", "Telltales", "mobileControllersDropdown", "recordingLabel",
};
// The touch controls: a press at their centre must reach them.
const char* const kControls[] = {"leftButton", "rightButton", "steeringWheel", "joystick", "gasButton", "brakeButton",
                                 "handbrakeButton", "NOSButton", "NOSButtonSteeringWheel", "mobileControllersDropdown"};

// Fixture for the HUD tests. Each test builds the flat track through Load, then looks up HUD
// objects by path and checks what is active, where it lies on the screen and how it reacts to
// pointers. The settings and the vehicle services are reached through statics and so outlive a
// test, which is why TearDown puts them back.
class DrivingCanvasTest : public ::testing::Test {
 protected:
  test::HeadlessWorld world;
  // Declared after the world because it is constructed from it. Members are built in the order
  // they are declared, so swapping these two lines would hand physics a world that does not exist
  // yet.
  std::unique_ptr<engine::PhysicsWorld> physics = std::make_unique<engine::PhysicsWorld>(world.world());

  // Puts the scheme back to no touch and clears the shared pointers, so a later test does not
  // start with inputs or a vehicle from this one. Physics is reset by hand here, while the world
  // it was built on is still alive.
  void TearDown() override {
    game::VMX_Settings* s = game::VMX_Settings::Instance();
    s->mobileControllerEnabled = false;
    s->mobileController = MobileController::TouchScreen;
    physics.reset();
    game::VehicleServices::sharedInputs = nullptr;
    game::VehicleServices::logitechSteeringUsed = nullptr;
    game::VehicleServices::logitechHShifterUsed = nullptr;
    game::VehicleServices::activePlayerVehicle = nullptr;
    engine::RenderSettings::Reset();
  }

  // Screen size and scheme are set before the scene is built, so its first frame already runs with
  // them. Ten frames pass before the caller looks at the HUD. A test may call this repeatedly:
  // each call loads the scene again into the same world.
  void Load(bool touch, MobileController scheme, int w = 1920, int h = 1080) {
    engine::InputDevices::current().SetScreenSize(w, h);
    game::VMX_Settings::Instance()->mobileControllerEnabled = touch;
    game::VMX_Settings::Instance()->mobileController = scheme;
    world.LoadScene(game::TestTrackSceneIndex(game::TrackKind::Flat), [] { game::BuildTestTrackScene(game::TrackKind::Flat); });
    world.Step(10);
  }

  // Finds switched-off objects too, so a non-null result says nothing about visibility. Use Shown
  // for that.
  static SceneObject* Find(const std::string& path) { return EventSystem::FindByPathIncludingInactive(path); }
  static bool Shown(const std::string& path) { return EventSystem::FindByPath(path) != nullptr; }
  // Gives nullptr both when the path leads nowhere and when the object there carries no Text, so
  // callers that are unsure of the path check the result first.
  static engine::Text* Label(const std::string& path) {
    SceneObject* o = Find(path);
    return o ? o->GetComponent<engine::Text>() : nullptr;
  }
};

// Two rectangles overlap when their spans cross on both axes, each by more than eps. With a ending
// at x = 100, a neighbour starting at 99.6 passes as touching (99.6 is not below 99.5), while one
// starting at 99 counts as crossing on x.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  const float eps = 0.5f;  // touching edges are fine
  return a.xMin() < b.xMax() - eps && b.xMin() < a.xMax() - eps && a.yMin() < b.yMax() - eps && b.yMin() < a.yMax() - eps;
}

// Every scheme at the two 16:9 sizes, a wide phone and a 4:3 tablet: with everything a vehicle could
// show switched on (small gauges, boost, the recording label), the pieces that show stay on screen
// and apart, and each touch control takes a press at its centre (no label or lamp swallows it).
TEST_F(DrivingCanvasTest, NothingOverlapsAndEveryControlTakesItsPress) {
  struct Screen {
    int w, h;
  };
  // Four sizes times five schemes gives twenty scene loads. Scheme -1 stands for play without
  // touch, while 0 to 3 are cast to MobileController.
  for (const Screen s : {Screen{1280, 720}, Screen{1920, 1080}, Screen{2400, 1080}, Screen{1024, 768}})
    for (int scheme = -1; scheme < 4; ++scheme) {
      const bool touch = scheme >= 0;
      Load(touch, touch ? static_cast<MobileController>(scheme) : MobileController::TouchScreen, s.w, s.h);
      const std::string where = std::to_string(s.w) + "x" + std::to_string(s.h) + " scheme " + std::to_string(scheme);
      // Needs Find rather than FindByPath, since these pieces may be off. No frame is stepped
      // between here and the checks, so per-frame HUD code gets no chance to switch them off again
      // before their rectangles are read.
      for (const char* g : {"NOSGauge", "turboGauge", "heatGauge", "fuelGauge", "recordingLabel"}) Find(g)->SetActive(true);
      // The boost button has two versions. Scheme 2, the steering wheel, uses its own, and the
      // other touch schemes share NOSButton, so one of the two is switched on to match the layout
      // under test.
      if (touch) Find(scheme == 2 ? "NOSButtonSteeringWheel" : "NOSButton")->SetActive(true);

      std::vector<std::pair<std::string, engine::Rect>> shown;
      // Pieces that are off in this scheme are left out, so controls of different schemes may
      // occupy the same spot without failing the pair check below.
      for (const char* name : kPieces)
        if (SceneObject* o = EventSystem::FindByPath(name)) shown.emplace_back(name, RectTransform::Of(o)->screenRect());
      for (const auto& [name, r] : shown) {
        EXPECT_TRUE(r.xMin() >= 0 && r.yMin() >= 0 && r.xMax() <= s.w && r.yMax() <= s.h) << name << " leaves the screen, " << where;
        for (const auto& [other, q] : shown) {
          // Ordering by name visits each pair once and keeps a piece from being compared with
          // itself: gasButton is checked against joystick, but not joystick against gasButton.
          if (name < other) {
            EXPECT_FALSE(Overlap(r, q)) << name << " overlaps " << other << ", " << where;
          }
        }
      }
      for (const char* name : kControls) {
        if (SceneObject* o = EventSystem::FindByPath(name)) {
          const Vector2 c = RectTransform::Of(o)->screenCenter();
          // Compares identity: the object that would take a press at this point must be the
          // control itself. Anything else lying over the centre and catching the press makes the
          // two differ.
          EXPECT_EQ(EventSystem::HandlerAt(c), o) << name << ", " << where;
        }
      }
    }
}

// Which controls show: the scheme table, and without touch only the gauges, lamps and labels.
TEST_F(DrivingCanvasTest, SchemesShowTheirControlsAndKeyboardPlayShowsOnlyTheDashboard) {
  // The two lists need not cover the whole HUD. A name in neither is simply not checked for that
  // scheme, as with NOSButton in scheme 1.
  struct Case {
    int scheme;  // -1: no touch
    std::vector<std::string> shown, hidden;
  };
  const Case cases[] = {
      {-1, {"RevGauge", "SpeedGauge", "Telltales", "KMHLabel", "GearLabel", "RPMLabel", "mobileControllersDropdown"},
       {"gasButton", "brakeButton", "leftButton", "rightButton", "steeringWheel", "joystick", "handbrakeButton", "TractorDrag"}},
      {0, {"leftButton", "rightButton", "gasButton", "brakeButton", "handbrakeButton", "TractorDrag"},
       {"steeringWheel", "joystick", "gradualGasButton", "NOSButton"}},
      {1, {"gasButton", "brakeButton", "handbrakeButton"}, {"leftButton", "rightButton", "steeringWheel", "joystick"}},
      {2, {"steeringWheel", "gasButton", "brakeButton"}, {"leftButton", "rightButton", "joystick", "NOSButtonSteeringWheel"}},
      {3, {"joystick", "gasButton", "brakeButton"}, {"leftButton", "rightButton", "steeringWheel"}},
  };
  for (const Case& c : cases) {
    Load(c.scheme >= 0, c.scheme >= 0 ? static_cast<MobileController>(c.scheme) : MobileController::TouchScreen);
    for (const auto& n : c.shown) EXPECT_TRUE(Shown(n)) << n << " in scheme " << c.scheme;
    for (const auto& n : c.hidden) EXPECT_FALSE(Shown(n)) << n << " in scheme " << c.scheme;
    auto* picker = Find("mobileControllersDropdown")->GetComponent<engine::Dropdown>();
    // The picker stays visible without touch, as the first case lists, but must then refuse input.
    // With any touch scheme it has to be usable.
    EXPECT_EQ(picker->IsInteractable(), c.scheme >= 0);
  }
  // The scene manager found the HUD, and the track has its message box.
  EXPECT_TRUE(game::TractorSceneManager::Instance()->activePlayerCanvas.exists());
  EXPECT_TRUE(game::AlertMessage::instance.exists());
}

// The longest things each label will say still fit its box.
TEST_F(DrivingCanvasTest, LabelsFitTheirLongestText) {
  Load(true, MobileController::TouchScreen);
  struct Case {
    const char* label;
    std::vector<std::string> texts;
  };
  // Taken from the dropdown's own list, so an option added there is measured here without touching
  // this test.
  const std::vector<std::string> options(std::begin(game::ControlSchemeDropdown::kOptions), std::end(game::ControlSchemeDropdown::kOptions));
  const Case cases[] = {
      {"KMHLabel", {"188\nKMH", "117\nMPH", "0\nKMH"}},
      {"RPMLabel", {"9999", "10000"}},
      {"GearLabel", {"N", "R", "8"}},
      {"recordingLabel", {"Recording", "Playing"}},
      {"mobileControllersDropdown/Label", options},
  };
  for (const Case& c : cases) {
    engine::Text* t = Label(c.label);
    ASSERT_NE(t, nullptr) << c.label;
    // The box is read once, before any text is replaced, and every candidate text is measured
    // against that same size.
    const Vector2 box = t->rectTransform()->size();
    for (const std::string& s : c.texts) {
      // Written straight into the label and measured without stepping a frame, so the HUD cannot
      // replace it with a live reading first. The speed texts hold a line break, which is why
      // height is checked as well as width.
      t->text = s;
      EXPECT_LE(t->preferredWidth(), box.x) << c.label << " \"" << s << "\"";
      EXPECT_LE(t->preferredHeight(), box.y) << c.label << " \"" << s << "\"";
    }
  }
}

// Fields and the objects they hold share names: scenarios and tests rely on it.
TEST_F(DrivingCanvasTest, ObjectsAreNamedAfterTheFieldsThatHoldThem) {
  Load(true, MobileController::TouchScreen);
  SceneObject* root = Find("DrivingCanvas");
  ASSERT_NE(root, nullptr);
  auto* b = root->GetComponent<game::InterfaceButton>();
  auto* d = root->GetComponent<game::InterfaceDashboard>();
  auto* t = root->GetComponent<game::TractorInterface>();
  // All three components are dereferenced while the table below is built, so a missing one has to
  // end the test here.
  ASSERT_TRUE(b && d && t);
  auto name = [](const engine::Component* c) { return c ? c->sceneObject()->name() : std::string("<none>"); };
  auto objName = [](const SceneObject* o) { return o ? o->name() : std::string("<none>"); };
  const std::pair<std::string, std::string> fields[] = {
      {"gasButton", name(b->gasButton.get())}, {"gradualGasButton", name(b->gradualGasButton.get())},
      {"brakeButton", name(b->brakeButton.get())}, {"leftButton", name(b->leftButton.get())},
      {"rightButton", name(b->rightButton.get())}, {"handbrakeButton", name(b->handbrakeButton.get())},
      {"NOSButton", name(b->NOSButton.get())}, {"NOSButtonSteeringWheel", name(b->NOSButtonSteeringWheel.get())},
      {"steeringWheel", name(b->steeringWheel.get())}, {"joystick", name(b->joystick.get())},
      {"RPMNeedle", objName(d->RPMNeedle.get())}, {"KMHNeedle", objName(d->KMHNeedle.get())},
      {"NOSGauge", objName(d->NOSGauge.get())}, {"NoSNeedle", objName(d->NoSNeedle.get())},
      {"turboGauge", objName(d->turboGauge.get())}, {"turboNeedle", objName(d->turboNeedle.get())},
      {"heatGauge", objName(d->heatGauge.get())}, {"heatNeedle", objName(d->heatNeedle.get())},
      {"fuelGauge", objName(d->fuelGauge.get())}, {"fuelNeedle", objName(d->fuelNeedle.get())},
      {"controllerButtons", objName(t->controllerButtons.get())}, {"gauges", objName(t->gauges.get())},
      {"customizationMenu", objName(t->customizationMenu.get())}, {"RPMLabel", name(t->RPMLabel.get())},
      {"KMHLabel", name(t->KMHLabel.get())}, {"GearLabel", name(t->GearLabel.get())},
      {"recordingLabel", name(t->recordingLabel.get())}, {"ABS", name(t->ABS.get())}, {"ESP", name(t->ESP.get())},
      {"Park", name(t->Park.get())}, {"Headlights", name(t->Headlights.get())},
      {"leftIndicator", name(t->leftIndicator.get())}, {"rightIndicator", name(t->rightIndicator.get())},
      {"heatIndicator", name(t->heatIndicator.get())}, {"fuelIndicator", name(t->fuelIndicator.get())},
      {"rpmIndicator", name(t->rpmIndicator.get())}, {"mobileControllersDropdown", name(t->mobileControllersDropdown.get())},
  };
  // EXPECT rather than ASSERT, so one run lists every field whose object is misnamed.
  for (const auto& [field, object] : fields) EXPECT_EQ(object, field);
}

// Through real pointers: the picker switches the scheme (and follows a switch made elsewhere), and a
// finger on the gas pedal drives the tractor while the speed label follows.
TEST_F(DrivingCanvasTest, PickerSwitchesSchemesAndTheGasPedalDrives) {
  // Touch has to be on, as the picker takes no input without it.
  Load(true, MobileController::TouchScreen);
  const game::VMX_Settings* settings = game::VMX_Settings::Instance();
  // The first click opens the list and the second picks from it, so the order matters. Item2
  // corresponds to scheme 2, the steering wheel.
  ASSERT_TRUE(world.Click("mobileControllersDropdown"));
  ASSERT_TRUE(world.Click("DropdownList/List/Item2"));
  world.Step(2);
  EXPECT_EQ(settings->mobileController, MobileController::SteeringWheel);
  EXPECT_TRUE(Shown("steeringWheel"));
  EXPECT_FALSE(Shown("leftButton"));
  EXPECT_TRUE(world.log().Contains("Mobile Controller has been changed to SteeringWheel"));

  // This switch bypasses the picker, so its caption can only change by following the setting. Two
  // frames are allowed for that.
  game::MainAllController::SetMobileController(MobileController::Joystick);
  world.Step(2);
  EXPECT_EQ(Label("mobileControllersDropdown/Label")->text, "Joystick");
  EXPECT_TRUE(Shown("joystick"));

  // Pointer 1 stays down through the three seconds of driving until PointerUp below releases the
  // same id.
  ASSERT_TRUE(world.PressOn("gasButton", 1));
  world.StepSeconds(3.0);
  EXPECT_FLOAT_EQ(game::InterfaceButton::mobileInputs->throttleInput, 1.0f);
  // A copy of the text while the pedal is held, so the checks that follow concern the moving
  // reading.
  const std::string moving = Label("KMHLabel")->text;

  // The exact speed is left open: any reading other than zero will do, provided the unit still
  // stands on its own line.
  EXPECT_NE(moving, "0\nKMH");
  EXPECT_NE(moving.find("\nKMH"), std::string::npos);
  world.PointerUp(1);
  world.StepSeconds(0.5);
  // Half a second after the release the throttle must be back at zero, which shows that the pedal
  // does not stay pressed once the finger lifts.
  EXPECT_FLOAT_EQ(game::InterfaceButton::mobileInputs->throttleInput, 0.0f);
}

}  // namespace
