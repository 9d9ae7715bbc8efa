/*
 * Builds a complete HUD scene in code and gives tests direct pointers into it. HudTest sets the
 * screen size and turns the on-screen controls on, BuildHud creates the objects and wires them
 * into the three HUD components, and Drive adds the scene manager and a player vehicle. A test
 * then writes to the vehicle, settings or manager, steps the world and reads the result back
 * through the Hud pointers. Layout numbers are shared between BuildHud and the touch points of
 * HudTest, so the two have to change together.
 */
#pragma once

// A small driving canvas for the HUD tests: every on-screen control, gauge, label and lamp the
// HUD components know, named after the fields that hold them and laid out at the 1920x1080
// reference so real pointers can press them.

#include <string>

#include "SceneFixture.h"
#include "platform/core/Color.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "vehicle_scene/InterfaceButton.h"
#include "vehicle_scene/InterfaceDashboard.h"
#include "vehicle_scene/MobileBtnControll.h"
#include "vehicle_scene/TractorDrag.h"
#include "vehicle_scene/TractorInterface.h"
#include "vehicle_scene/VMX_UIJoystick.h"
#include "vehicle_scene/VMX_UISteeringWheelController.h"

namespace scene_test {

// Plain pointers into the scene that BuildHud created. The struct owns none of them, so they are
// usable just as long as the scene objects exist. A default Hud is all null; BuildHud fills every
// member.
struct Hud {
  engine::SceneObject* root = nullptr;
  game::InterfaceButton* buttons = nullptr;
  // The dashboard receives the needles and the four feature gauges and holds values such as RPM.
  // The display receives the groups, labels, lamps and dropdown.
  game::InterfaceDashboard* dashboard = nullptr;
  game::TractorInterface* display = nullptr;

  engine::SceneObject* controllerButtons = nullptr;
  engine::SceneObject* gauges = nullptr;
  engine::SceneObject* customizationMenu = nullptr;
  // Reachable for tests only; BuildHud does not hand it to any of the three HUD components.
  game::TractorDrag* drag = nullptr;

  game::MobileBtnControll* gas = nullptr;
  game::MobileBtnControll* brake = nullptr;
  game::MobileBtnControll* left = nullptr;
  game::MobileBtnControll* right = nullptr;
  game::MobileBtnControll* handbrake = nullptr;
  game::MobileBtnControll* nos = nullptr;
  game::MobileBtnControll* nosWheel = nullptr;
  game::VMX_UISteeringWheelController* wheel = nullptr;
  game::VMX_UIJoystick* joystick = nullptr;

  // Needles and gauges are kept as scene objects because tests look at their rotation and
  // visibility. Labels and lamps are kept as components, for their text and colour.
  engine::SceneObject* RPMNeedle = nullptr;
  engine::SceneObject* KMHNeedle = nullptr;
  engine::SceneObject* NOSGauge = nullptr;
  engine::SceneObject* turboGauge = nullptr;
  engine::SceneObject* heatGauge = nullptr;
  engine::SceneObject* fuelGauge = nullptr;
  engine::Text* RPMLabel = nullptr;
  engine::Text* KMHLabel = nullptr;
  engine::Text* GearLabel = nullptr;
  engine::Text* recordingLabel = nullptr;
  engine::Image* park = nullptr;
  engine::Image* headlights = nullptr;
  engine::Image* leftIndicator = nullptr;
  engine::Image* rightIndicator = nullptr;
  engine::Image* rpmIndicator = nullptr;
  engine::Dropdown* dropdown = nullptr;
};

// Base for HUD tests. The tests call BuildHud first and Drive second, so the canvas is already
// there when the manager and vehicle arrive. A subclass that wants other settings changes them
// after this SetUp.
class HudTest : public SceneTest {
 protected:
  // Screen centres of the controls (1920x1080, canvas units = pixels).
  static constexpr engine::Vector2 kWheelCentre{292.0f, 292.0f};  // 384 wide at (100, 100)
  static constexpr engine::Vector2 kJoystickCentre{260.0f, 260.0f};  // 320 wide at (100, 100)
  // Centre of the gas pedal box in BuildHud: 1700 + 160 / 2 = 1780 and 100 + 240 / 2 = 220. Moving
  // or resizing a control there means recomputing its centre here, or touches will miss it.
  static constexpr engine::Vector2 kGas{1780.0f, 220.0f};

  void SetUp() override {
    SceneTest::SetUp();
    // The screen has the size the layout was drawn for, which is what lets canvas coordinates
    // double as pointer positions.
    engine::InputDevices::current().SetScreenSize(1920, 1080);
    settings->mobileControllerEnabled = true;
  }

  // The driving canvas, hooks run once it is complete.
  Hud BuildHud() {
    Hud h;
    // The callback fills h by reference, and h is returned right after Build, so all creation and
    // wiring has to happen inside it. Wiring placed after this call would come too late for the
    // components' hooks.
    h.root = w.Build("DrivingCanvas", [&](engine::SceneObject* root) {
      root->AddComponent<engine::RectTransform>();
      root->AddComponent<engine::Canvas>();
      // Both are added while their fields are still empty. That works because the fields are
      // filled further down, before the hooks run.
      h.dashboard = root->AddComponent<game::InterfaceDashboard>();
      h.display = root->AddComponent<game::TractorInterface>();

      h.controllerButtons = Group("controllerButtons", root);
      {
        // Covers the whole canvas and is created before the other controls, which lie over it.
        // Zero alpha makes it invisible, yet it stays a raycast target, so it can still receive
        // drags.
        engine::Image* area = Box("TractorDrag", h.controllerButtons, 0, 0, 1920, 1080);
        area->color = engine::Color(0, 0, 0, 0);
        h.drag = area->sceneObject()->AddComponent<game::TractorDrag>();
      }
      h.left = Pedal("leftButton", h.controllerButtons, 100, 100, 192, 192);
      h.right = Pedal("rightButton", h.controllerButtons, 320, 100, 192, 192);
      // The boxes on the right side do not overlap: brake ends at x 1640 and gas starts at 1700,
      // and the next row starts at y 400, above their top at 340. A finger on one can't hit its
      // neighbour.
      h.brake = Pedal("brakeButton", h.controllerButtons, 1480, 100, 160, 240);
      h.gas = Pedal("gasButton", h.controllerButtons, 1700, 100, 160, 240);
      h.handbrake = Pedal("handbrakeButton", h.controllerButtons, 1480, 400, 192, 192);
      h.nos = Pedal("NOSButton", h.controllerButtons, 1700, 400, 192, 192);
      h.nosWheel = Pedal("NOSButtonSteeringWheel", h.controllerButtons, 1700, 650, 192, 192);
      {
        // Wheel, joystick and the left and right pedals share the lower left corner. The wheel
        // spans 100 to 484 and the joystick 100 to 420, so what a touch there hits depends on
        // which of them are active.
        engine::Image* img = Box("steeringWheel", h.controllerButtons, 100, 100, 384, 384);
        img->sprite = "steering_wheel";
        img->sceneObject()->AddComponent<engine::CanvasGroup>();
        h.wheel = img->sceneObject()->AddComponent<game::VMX_UISteeringWheelController>();
      }
      {
        engine::Image* base = Box("joystick", h.controllerButtons, 100, 100, 320, 320);
        h.joystick = base->sceneObject()->AddComponent<game::VMX_UIJoystick>();
        engine::RectTransform* knob = engine::RectTransform::Create("handleSprite", base->sceneObject());
        knob->sizeDelta = {160, 160};
        // The knob lies on top of the base, where the joystick component sits. As a raycast target
        // it would catch the touches meant for the base.
        knob->sceneObject()->AddComponent<engine::Image>()->raycastTarget = false;
        h.joystick->backgroundSprite = engine::RectTransform::Of(base->sceneObject());
        h.joystick->handleSprite = knob;
      }

      h.gauges = Group("gauges", root);
      // Gauges are decoration over the drag area: pointers pass through them.
      h.RPMNeedle = Deco("RPMNeedle", h.gauges, 700, 50, 384, 384);
      h.KMHNeedle = Deco("KMHNeedle", h.gauges, 1000, 50, 384, 384);
      h.NOSGauge = Deco("NOSGauge", h.gauges, 700, 500, 192, 192);
      h.turboGauge = Deco("turboGauge", h.gauges, 900, 500, 192, 192);
      h.heatGauge = Deco("heatGauge", h.gauges, 1100, 500, 192, 192);
      h.fuelGauge = Deco("fuelGauge", h.gauges, 1300, 500, 192, 192);
      h.RPMLabel = Label("RPMLabel", h.gauges, 700, 50);
      h.KMHLabel = Label("KMHLabel", h.gauges, 1000, 50);
      h.GearLabel = Label("GearLabel", h.gauges, 850, 50);
      h.recordingLabel = Label("recordingLabel", h.gauges, 900, 1000);
      // Deco returns the scene object, so the lamps fetch the Image back from it; the display and
      // the tests need its colour.
      h.park = Deco("Park", h.gauges, 700, 900, 96, 96)->GetComponent<engine::Image>();
      h.headlights = Deco("Headlights", h.gauges, 800, 900, 96, 96)->GetComponent<engine::Image>();
      h.leftIndicator = Deco("leftIndicator", h.gauges, 900, 900, 96, 96)->GetComponent<engine::Image>();
      h.rightIndicator = Deco("rightIndicator", h.gauges, 1000, 900, 96, 96)->GetComponent<engine::Image>();
      h.rpmIndicator = Deco("rpmIndicator", h.gauges, 1100, 900, 96, 96)->GetComponent<engine::Image>();

      h.customizationMenu = Group("customizationMenu", root);
      // A child of the root and not of controllerButtons, so hiding that group does not hide the
      // dropdown with it.
      h.dropdown = Box("mobileControllersDropdown", root, 1600, 960, 300, 80)->sceneObject()->AddComponent<engine::Dropdown>();
      h.dropdown->options = {"TouchScreen", "Gyro", "SteeringWheel", "Joystick"};

      // Added once all controls exist, so its fields can be set directly from h. A new pressable
      // control needs its own line here as well as a member in Hud.
      h.buttons = root->AddComponent<game::InterfaceButton>();
      h.buttons->gasButton = h.gas;
      h.buttons->brakeButton = h.brake;
      h.buttons->leftButton = h.left;
      h.buttons->rightButton = h.right;
      h.buttons->handbrakeButton = h.handbrake;
      h.buttons->NOSButton = h.nos;
      h.buttons->NOSButtonSteeringWheel = h.nosWheel;
      h.buttons->steeringWheel = h.wheel;
      h.buttons->joystick = h.joystick;

      game::InterfaceDashboard* d = h.dashboard;
      d->RPMNeedle = h.RPMNeedle;
      d->KMHNeedle = h.KMHNeedle;
      d->NOSGauge = h.NOSGauge;
      d->turboGauge = h.turboGauge;
      d->heatGauge = h.heatGauge;
      d->fuelGauge = h.fuelGauge;

      game::TractorInterface* t = h.display;
      t->controllerButtons = h.controllerButtons;
      t->gauges = h.gauges;
      t->customizationMenu = h.customizationMenu;
      t->RPMLabel = h.RPMLabel;
      t->KMHLabel = h.KMHLabel;
      t->GearLabel = h.GearLabel;
      t->recordingLabel = h.recordingLabel;
      t->Park = h.park;
      t->Headlights = h.headlights;
      t->leftIndicator = h.leftIndicator;
      t->rightIndicator = h.rightIndicator;
      t->rpmIndicator = h.rpmIndicator;
      t->mobileControllersDropdown = h.dropdown;
    });
    return h;
  }

  // The HUD with a scene manager and a registered player vehicle (a bare controller: it keeps
  // whatever values a test writes into it).
  game::TractorController* Drive(const std::function<void(game::TractorSceneManager*)>& author = {}) {
    // The manager comes first so that it is already there when the vehicle announces itself.
    Manager(author);
    game::TractorController* v = Vehicle("Player");
    // The second frame lets the rest of the scene react to a vehicle that was announced only at
    // the end of the first.
    w.Step(2);  // the vehicle announces itself at the end of its first frame
    return v;
  }

  // A finger on a point for one frame (finger f is pointer f + 1).
  void Touch(int finger, engine::Vector2 at) {
    // Finger 0 becomes pointer 1. Nothing here lifts the pointer again, so a second call with
    // another finger adds a touch, and a test that needs a release has to do it itself.
    w.PointerDown(finger + 1, at);
    w.Step();
  }

  // Takes the parents into account: a gauge that is active itself still counts as hidden while its
  // group is off. Colour and alpha play no part.
  static bool Shown(const engine::SceneObject* o) { return o->activeInHierarchy(); }
  // For components such as Text or Image, which are asked through their scene object. A
  // SceneObject pointer picks the plain overload above, since a non-template wins over an equally
  // good template.
  template <class T>
  static bool Shown(const T* c) {
    return c->sceneObject()->activeInHierarchy();
  }

 private:
  static engine::SceneObject* Group(const std::string& name, engine::SceneObject* parent) {
    return engine::RectTransform::Create(name, parent, true)->sceneObject();
  }

  // Takes the lower left corner and size. With the anchors at the parent's lower left and the
  // pivot in the middle, the position must be the centre, hence the added half size: x 1700 with
  // width 160 is placed at 1780.
  static engine::Image* Box(const std::string& name, engine::SceneObject* parent, float x, float y, float width,
                            float height) {
    engine::RectTransform* rt = engine::RectTransform::Create(name, parent);
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = {x + width * 0.5f, y + height * 0.5f};
    rt->sizeDelta = {width, height};
    return rt->sceneObject()->AddComponent<engine::Image>();
  }

  static engine::SceneObject* Deco(const std::string& name, engine::SceneObject* parent, float x, float y,
                                   float width, float height) {
    engine::Image* image = Box(name, parent, x, y, width, height);
    // Without this a gauge or lamp would take pointers away from the drag area beneath it.
    image->raycastTarget = false;
    return image->sceneObject();
  }

  static game::MobileBtnControll* Pedal(const std::string& name, engine::SceneObject* parent, float x, float y,
                                        float width, float height) {
    // The button component goes on the same object as the Image from Box, which is left as a
    // raycast target so that the pedal can be pressed.
    return Box(name, parent, x, y, width, height)->sceneObject()->AddComponent<game::MobileBtnControll>();
  }

  static engine::Text* Label(const std::string& name, engine::SceneObject* parent, float x, float y) {
    engine::RectTransform* rt = engine::RectTransform::Create(name, parent);
    rt->anchorMin = rt->anchorMax = {0, 0};
    // Unlike Box, this leaves the pivot at its default and adds no half size, so x and y place the
    // pivot and not necessarily the lower left corner.
    rt->anchoredPosition = {x, y};
    rt->sizeDelta = {200, 120};
    auto* text = rt->sceneObject()->AddComponent<engine::Text>();
    text->raycastTarget = false;
    return text;
  }
};

}  // namespace scene_test
