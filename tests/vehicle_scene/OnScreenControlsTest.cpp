// The on-screen controls: pedal ramps, how the controls combine into mobileInputs, the steering
// wheel and joystick under real pointers, the control schemes, and the drag area.

#include <cmath>
#include <vector>

#include "HudFixture.h"
#include "camera/TractorCamera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "vehicle_scene/InterfaceColor.h"
#include "vehicle_scene/VMX_InputManager.h"

namespace scene_test {
namespace {

using engine::Vector2;
using game::MobileController;

const game::VMX_Inputs& Mobile() { return *game::InterfaceButton::mobileInputs; }

class OnScreenControlsTest : public HudTest {
 protected:
  // Presses the wheel straight above its centre and drags around it clockwise to `degrees`
  // (negative: anticlockwise), 15 degrees a frame, keeping the finger down.
  void TurnWheel(int finger, float degrees, float radius = 150.0f) {
    Touch(finger, kWheelCentre + Vector2(0.0f, radius));
    const float sign = degrees < 0.0f ? -1.0f : 1.0f;
    for (float a = 15.0f; a <= std::fabs(degrees) + 0.01f; a += 15.0f) {
      const float rad = sign * a * 3.14159265f / 180.0f;
      w.PointerMove(finger + 1, kWheelCentre + Vector2(radius * std::sin(rad), radius * std::cos(rad)));
      w.Step();
    }
  }

  void Scheme(MobileController scheme) {
    settings->mobileController = scheme;
    w.Step(2);
  }
};

TEST_F(OnScreenControlsTest, HeldPedalRisesToOneInATenthAndFallsBackInATenth) {
  w.setFrameTime(0.02f);
  Hud hud = BuildHud();
  Drive();
  Touch(0, kGas);  // a real finger through the event system
  ASSERT_TRUE(hud.gas->pressing);
  w.Step(3);
  EXPECT_NEAR(hud.gas->input, 0.8f, 1e-5f) << "four frames of 0.02 s";
  w.Step();
  EXPECT_FLOAT_EQ(hud.gas->input, 1.0f) << "0.1 s";
  w.Step(3);
  EXPECT_FLOAT_EQ(hud.gas->input, 1.0f) << "held, it stays at 1";
  EXPECT_FLOAT_EQ(Mobile().throttleInput, 1.0f);

  w.PointerUp(1);
  w.Step(4);
  EXPECT_NEAR(hud.gas->input, 0.2f, 1e-5f);
  w.Step();
  EXPECT_NEAR(hud.gas->input, 0.0f, 1e-6f) << "released for 0.1 s";
  w.Step();
  EXPECT_FLOAT_EQ(hud.gas->input, 0.0f);
  w.Step();  // the controls read the pedal a frame later
  EXPECT_FLOAT_EQ(Mobile().throttleInput, 0.0f);
}

// A pedal with a slider gives the slider's value while held and springs back on release; a
// non-interactable button gives nothing even while held.
TEST_F(OnScreenControlsTest, SliderPedalFollowsItsSliderAndDisabledButtonGivesNothing) {
  game::MobileBtnControll* pedal = nullptr;
  engine::Slider* slider = nullptr;
  engine::Button* button = nullptr;
  game::MobileBtnControll* plain = nullptr;
  w.Build("Pedals", [&](engine::SceneObject* o) {
    engine::SceneObject* a = engine::SceneObject::Create("gradualGasButton", o);
    slider = a->AddComponent<engine::Slider>();
    pedal = a->AddComponent<game::MobileBtnControll>();
    engine::SceneObject* b = engine::SceneObject::Create("handbrakeButton", o);
    button = b->AddComponent<engine::Button>();
    plain = b->AddComponent<game::MobileBtnControll>();
  });
  ASSERT_EQ(pedal->slider.get(), slider);
  slider->setValue(0.6f);
  pedal->pressing = true;
  w.Step();
  EXPECT_FLOAT_EQ(pedal->input, 0.6f);
  pedal->pressing = false;
  w.Step();
  EXPECT_FLOAT_EQ(pedal->input, 0.0f);
  EXPECT_FLOAT_EQ(slider->value(), 0.0f) << "the slider springs back";

  plain->pressing = true;
  w.Step(3);
  EXPECT_GT(plain->input, 0.0f);
  button->setInteractable(false);
  w.Step();
  EXPECT_FALSE(plain->pressing);
  EXPECT_FLOAT_EQ(plain->input, 0.0f);
}

// How the held controls combine in mobileInputs (touch-button scheme, a vehicle with boost).
TEST_F(OnScreenControlsTest, HeldControlsCombineIntoMobileInputs) {
  Hud hud = BuildHud();
  game::TractorController* v = Drive();
  v->useNOS = true;
  w.Step(2);
  ASSERT_TRUE(Shown(hud.nos));

  struct Case {
    const char* name;
    std::vector<game::MobileBtnControll*> held;
    float throttle, brake, steer, handbrake, boost;
  };
  const Case cases[] = {
      {"gas and boost", {hud.gas, hud.nos}, 1, 0, 0, 0, 1},
      {"boost alone opens the throttle", {hud.nos}, 1, 0, 0, 0, 1},
      {"left and right", {hud.left, hud.right}, 0, 0, 0, 0, 0},
      {"left", {hud.left}, 0, 0, -1, 0, 0},
      {"right with brake", {hud.right, hud.brake}, 0, 1, 1, 0, 0},
      {"handbrake", {hud.handbrake}, 0, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    for (auto* b : c.held) b->pressing = true;
    w.Step(10);
    EXPECT_FLOAT_EQ(Mobile().throttleInput, c.throttle) << c.name;
    EXPECT_FLOAT_EQ(Mobile().brakeInput, c.brake) << c.name;
    EXPECT_FLOAT_EQ(Mobile().steerInput, c.steer) << c.name;
    EXPECT_FLOAT_EQ(Mobile().handbrakeInput, c.handbrake) << c.name;
    EXPECT_FLOAT_EQ(Mobile().boostInput, c.boost) << c.name;
    for (auto* b : c.held) b->pressing = false;
    w.Step(10);
  }
}

TEST_F(OnScreenControlsTest, VehicleWithoutBoostHidesTheBoostButton) {
  Hud hud = BuildHud();
  game::TractorController* v = Drive();
  ASSERT_FALSE(v->useNOS);
  w.Step();  // the new vehicle's button check shows every control for a frame
  EXPECT_FALSE(Shown(hud.nos));
  hud.nos->pressing = true;
  w.Step(10);
  EXPECT_FLOAT_EQ(Mobile().boostInput, 0.0f) << "a hidden boost button contributes nothing";
  EXPECT_FLOAT_EQ(Mobile().throttleInput, 0.0f);

  v->useNOS = true;  // the next frames show it
  w.Step(2);
  EXPECT_TRUE(Shown(hud.nos));
}

// Each scheme shows its own steering control and boost button; the brake button takes the left
// button's place under tilt and returns when another scheme shows its control again.
TEST_F(OnScreenControlsTest, SchemesShowTheirControlsAndRestoreTheBrakeButton) {
  Hud hud = BuildHud();
  game::TractorController* v = Drive();
  v->useNOS = true;
  engine::RectTransform* brake = engine::RectTransform::Of(hud.brake->sceneObject());
  engine::RectTransform* left = engine::RectTransform::Of(hud.left->sceneObject());
  const Vector2 home = brake->anchoredPosition;

  struct Case {
    MobileController scheme;
    bool left, right, wheel, joystick, nos, nosWheel, tilt;
    bool brakeAtHome;
  };
  const Case cases[] = {
      {MobileController::SteeringWheel, false, false, true, false, false, true, false, true},
      {MobileController::TouchScreen, true, true, false, false, true, false, false, true},
      {MobileController::Gyro, false, false, false, false, true, false, true, false},
      {MobileController::SteeringWheel, false, false, true, false, false, true, false, true},
      {MobileController::Gyro, false, false, false, false, true, false, true, false},
      {MobileController::Joystick, false, false, false, true, true, false, false, true},
      {MobileController::Gyro, false, false, false, false, true, false, true, false},
      {MobileController::TouchScreen, true, true, false, false, true, false, false, true},
  };
  for (const Case& c : cases) {
    const int s = static_cast<int>(c.scheme);
    Scheme(c.scheme);
    EXPECT_EQ(Shown(hud.left), c.left) << s;
    EXPECT_EQ(Shown(hud.right), c.right) << s;
    EXPECT_EQ(Shown(hud.wheel), c.wheel) << s;
    EXPECT_EQ(Shown(hud.joystick), c.joystick) << s;
    EXPECT_EQ(Shown(hud.nos), c.nos) << s;
    EXPECT_EQ(Shown(hud.nosWheel), c.nosWheel) << s;
    EXPECT_EQ(game::VMX_InputManager::Instance()->gyroUsed, c.tilt) << s;
    EXPECT_EQ(engine::InputDevices::current().accelerometerEnabled(), c.tilt) << s;
    EXPECT_TRUE(Shown(hud.gas) && Shown(hud.brake) && Shown(hud.handbrake)) << s;
    if (c.brakeAtHome) {
      EXPECT_EQ(brake->anchoredPosition, home) << s;
    } else {
      const engine::Vector3 at = brake->position(), want = left->position();
      EXPECT_NEAR(at.x, want.x, 1e-3f) << s;
      EXPECT_NEAR(at.y, want.y, 1e-3f) << s;
    }
  }
}

TEST_F(OnScreenControlsTest, TiltSteersWithTheAccelerometer) {
  BuildHud();
  Drive();
  engine::InputDevices::current().SetAccelerometer(true, {0.25f, 0.0f, -1.0f});
  Scheme(MobileController::Gyro);
  w.Step(120);
  // x 0.25 times the sensitivity 2, eased in
  EXPECT_NEAR(Mobile().steerInput, 0.5f, 1e-3f);
  Scheme(MobileController::TouchScreen);
  EXPECT_FLOAT_EQ(Mobile().steerInput, 0.0f);
  EXPECT_FALSE(engine::InputDevices::current().accelerometerEnabled());
}

TEST_F(OnScreenControlsTest, ControlsOffHideEverythingAndKeepMobileInputs) {
  settings->mobileControllerEnabled = false;
  game::InterfaceButton::mobileInputs->throttleInput = 0.7f;
  game::InterfaceButton::mobileInputs->steerInput = -0.4f;
  Hud hud = BuildHud();
  Drive();
  w.Step(3);
  for (auto* b : {hud.gas, hud.brake, hud.left, hud.right, hud.handbrake, hud.nos, hud.nosWheel})
    EXPECT_FALSE(Shown(b)) << b->sceneObject()->name();
  EXPECT_FALSE(Shown(hud.wheel));
  EXPECT_FALSE(Shown(hud.joystick));
  EXPECT_FALSE(Shown(hud.drag)) << "the drag area removes itself";
  EXPECT_FLOAT_EQ(Mobile().throttleInput, 0.7f);
  EXPECT_FLOAT_EQ(Mobile().steerInput, -0.4f);

  // Turned on while the scene runs, the controls appear and drive again.
  settings->mobileControllerEnabled = true;
  w.Step(2);
  EXPECT_TRUE(Shown(hud.gas) && Shown(hud.left) && Shown(hud.right));
  EXPECT_FLOAT_EQ(Mobile().throttleInput, 0.0f);
  // ... and off again, they hide and the record keeps its values.
  hud.gas->pressing = true;
  w.Step(10);
  settings->mobileControllerEnabled = false;
  w.Step(2);
  EXPECT_FALSE(Shown(hud.gas));
  EXPECT_FLOAT_EQ(Mobile().throttleInput, 1.0f);
}

// --- steering wheel -------------------------------------------------------------------------------

TEST_F(OnScreenControlsTest, WheelTurnedHalfATurnGivesHalfAndSpringsBack) {
  Hud hud = BuildHud();
  Drive();
  Scheme(MobileController::SteeringWheel);
  TurnWheel(0, 135.0f);
  w.Step();  // input reads the angle of the previous tick
  EXPECT_NEAR(hud.wheel->steeringWheelAngle, 135.0f, 0.01f);
  EXPECT_FLOAT_EQ(hud.wheel->input, 0.5f);
  EXPECT_NEAR(engine::RectTransform::Of(hud.wheel->sceneObject())->localEulerZ(), 360.0f - 135.0f, 0.05f);
  w.Step();
  EXPECT_FLOAT_EQ(Mobile().steerInput, 0.5f);

  w.PointerUp(1);
  w.Step(3);  // 0.05 s: on its way back at 2000 degrees per second
  EXPECT_GT(hud.wheel->steeringWheelAngle, 0.0f);
  EXPECT_LT(hud.wheel->steeringWheelAngle, 135.0f);
  w.Step(2);  // 0.083 s
  EXPECT_FLOAT_EQ(hud.wheel->steeringWheelAngle, 0.0f);
  w.Step();
  EXPECT_FLOAT_EQ(hud.wheel->input, 0.0f);

  // Anticlockwise it turns left, and it stops at full lock.
  TurnWheel(0, -300.0f);
  w.Step();
  EXPECT_FLOAT_EQ(hud.wheel->steeringWheelAngle, -270.0f);
  EXPECT_FLOAT_EQ(hud.wheel->input, -1.0f);
}

// A finger that slides into the wheel's centre dead zone does not turn it; the same angle
// farther out does.
TEST_F(OnScreenControlsTest, TouchNearTheWheelCentreLeavesIt) {
  Hud hud = BuildHud();
  Drive();
  Scheme(MobileController::SteeringWheel);
  struct Case {
    Vector2 to;  // from the centre; pressed at (50, 0), 90 degrees from up
    float turn;
  };
  const Case cases[] = {{{3.0f, -3.0f}, 0.0f}, {{0.0f, 4.9f}, 0.0f}, {{30.0f, -30.0f}, 45.0f}};
  for (const Case& c : cases) {
    Touch(0, kWheelCentre + Vector2(50.0f, 0.0f));
    const float before = hud.wheel->steeringWheelAngle;
    w.PointerMove(1, kWheelCentre + c.to);
    w.Step(2);
    EXPECT_NEAR(hud.wheel->steeringWheelAngle - before, c.turn, 0.01f) << c.to.x << "," << c.to.y;
    w.PointerUp(1);
    w.Step(10);
  }
}

// --- joystick -------------------------------------------------------------------------------------

TEST_F(OnScreenControlsTest, JoystickInsideAndBeyondItsRim) {
  Hud hud = BuildHud();
  Drive();
  Scheme(MobileController::Joystick);
  engine::RectTransform* knob = hud.joystick->handleSprite.get();
  struct Case {
    Vector2 to;  // from the centre; the base's radius is 160
    Vector2 input;
  };
  const Case cases[] = {{{80.0f, 0.0f}, {0.5f, 0.0f}}, {{0.0f, -40.0f}, {0.0f, -0.25f}}, {{300.0f, 400.0f}, {0.6f, 0.8f}}};
  for (const Case& c : cases) {
    Touch(0, kJoystickCentre);
    w.PointerMove(1, kJoystickCentre + c.to);
    w.Step(2);
    EXPECT_NEAR(hud.joystick->inputVector.x, c.input.x, 1e-4f);
    EXPECT_NEAR(hud.joystick->inputVector.y, c.input.y, 1e-4f);
    EXPECT_NEAR(knob->anchoredPosition.x, c.input.x * 160.0f, 1e-2f) << "the knob follows, on the rim at most";
    EXPECT_NEAR(knob->anchoredPosition.y, c.input.y * 160.0f, 1e-2f);
    EXPECT_NEAR(Mobile().steerInput, c.input.x, 1e-4f);
    w.PointerUp(1);
    w.Step();
    EXPECT_EQ(hud.joystick->inputVector, Vector2(0.0f, 0.0f)) << "released, it centres";
    EXPECT_EQ(knob->anchoredPosition, Vector2(0.0f, 0.0f));
  }
}

// --- several fingers and the drag area ------------------------------------------------------------

TEST_F(OnScreenControlsTest, TwoFingersOnGasAndWheelBothAct) {
  Hud hud = BuildHud();
  Drive();
  Scheme(MobileController::SteeringWheel);
  Touch(0, kGas);
  TurnWheel(1, 90.0f);
  w.Step(10);
  EXPECT_TRUE(hud.gas->pressing);
  EXPECT_TRUE(hud.wheel->steeringWheelPressed);
  EXPECT_FLOAT_EQ(Mobile().throttleInput, 1.0f);
  EXPECT_FLOAT_EQ(Mobile().steerInput, 0.33f);

  w.PointerUp(1);  // lifting the gas finger leaves the wheel held
  w.Step(10);
  EXPECT_FLOAT_EQ(Mobile().throttleInput, 0.0f);
  EXPECT_FLOAT_EQ(Mobile().steerInput, 0.33f);
}

TEST_F(OnScreenControlsTest, DragOnTheScreenOrbitsThePlayerCamera) {
  Hud hud = BuildHud();
  Drive();
  game::TractorCamera* rig = nullptr;
  w.Build("Rig", [&](engine::SceneObject* o) {
    rig = o->AddComponent<game::TractorCamera>();
    rig->BuildRig();
  });
  w.Step();
  ASSERT_EQ(game::TractorSceneManager::Instance()->activePlayerCamera.get(), rig);
  ASSERT_EQ(engine::EventSystem::HandlerAt({960.0f, 540.0f}), hud.drag->sceneObject());

  const float before = rig->currentOrbitX();
  ASSERT_TRUE(w.Drag("TractorDrag", Vector2(100.0f, 0.0f), 5, 1));
  // 100 pixels at orbitXSpeed 100 / 1000
  EXPECT_NEAR(rig->currentOrbitX() - before, 10.0f, 1e-3f);
}

// The HUD tint: the sliders start at the colour, then drive it; each image keeps its own alpha.
TEST_F(OnScreenControlsTest, HudColourFollowsItsSlidersAndKeepsEachAlpha) {
  game::InterfaceColor* tint = nullptr;
  engine::Image* a = nullptr;
  engine::Image* b = nullptr;
  std::vector<engine::Slider*> rgb;
  w.Build("Tint", [&](engine::SceneObject* o) {
    a = o->AddComponent<engine::Image>();
    b = engine::SceneObject::Create("B", o)->AddComponent<engine::Image>();
    a->color.a = 0.5f;
    for (const char* n : {"R", "G", "B"}) rgb.push_back(engine::SceneObject::Create(n, o)->AddComponent<engine::Slider>());
    tint = o->AddComponent<game::InterfaceColor>();
    tint->huds = {a, b};
    tint->hudColor = engine::Color(0.2f, 0.4f, 0.6f, 1.0f);
    tint->hudColor_R = rgb[0];
    tint->hudColor_G = rgb[1];
    tint->hudColor_B = rgb[2];
  });
  w.Step();
  EXPECT_FLOAT_EQ(rgb[1]->value(), 0.4f);
  EXPECT_EQ(a->color, engine::Color(0.2f, 0.4f, 0.6f, 0.5f));
  rgb[0]->setValue(1.0f);
  w.Step();
  EXPECT_EQ(b->color, engine::Color(1.0f, 0.4f, 0.6f, 1.0f));
  EXPECT_FLOAT_EQ(a->color.a, 0.5f);
}

}  // namespace
}  // namespace scene_test
