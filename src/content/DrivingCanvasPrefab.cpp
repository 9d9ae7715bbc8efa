#include "content/DrivingCanvasPrefab.h"

#include <iterator>
#include <string>

#include "content/UiKit.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/ControlSchemeDropdown.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle_scene/InterfaceButton.h"
#include "vehicle_scene/InterfaceDashboard.h"
#include "vehicle_scene/MobileBtnControll.h"
#include "vehicle_scene/TractorDrag.h"
#include "vehicle_scene/TractorInterface.h"
#include "vehicle_scene/VMX_UIJoystick.h"
#include "vehicle_scene/VMX_UISteeringWheelController.h"

namespace game {

using engine::Color;
using engine::Image;
using engine::Ref;
using engine::RectTransform;
using engine::SceneObject;
using engine::Text;
using engine::TextAnchor;
using engine::Vector2;

namespace {

// Layout on the 1920x1080 reference, canvas units.
constexpr float kMargin = 48.0f;      // kept free along the screen's edges
constexpr float kArrow = 180.0f;      // left / right buttons
constexpr float kWheel = 360.0f;      // steering wheel
constexpr float kJoystick = 320.0f;   // joystick base
constexpr float kKnob = 150.0f;
constexpr Vector2 kPedal{176.0f, 264.0f};
constexpr float kRound = 140.0f;      // handbrake, boost
constexpr float kGap = 32.0f;         // between neighbouring controls
constexpr float kGauge = 300.0f;      // rev and speed faces
constexpr float kGaugeGap = 24.0f;
constexpr float kGaugeBottom = 20.0f;
constexpr float kSmallGauge = 124.0f; // boost, turbo, heat, fuel
constexpr float kLamp = 54.0f;
constexpr float kLampGap = 14.0f;

const Color kAmber{1.0f, 0.69f, 0.13f, 1.0f};
const Color kSoftText{0.80f, 0.86f, 0.93f, 1.0f};
const Color kCaption{0.62f, 0.69f, 0.77f, 1.0f};
// An unlit telltale: a faint white outline rather than full white, so a lit one stands out.
const Color kLampOff{1.0f, 1.0f, 1.0f, 0.30f};
const Color kIndicatorOff{0.5f, 0.25f, 0.0f, 1.0f};
const Color kWarnOff{0.1f, 0.0f, 0.0f, 1.0f};

// A rectangle anchored at `anchor` of its parent, its pivot at `pivot`, placed `pos` from the anchor.
RectTransform* Place(const std::string& name, SceneObject* parent, Vector2 anchor, Vector2 pivot, Vector2 pos,
                     Vector2 size) {
  RectTransform* rt = RectTransform::Create(name, parent);
  rt->anchorMin = rt->anchorMax = anchor;
  rt->pivot = pivot;
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return rt;
}

Image* AddImage(RectTransform* rt, const std::string& sprite, const Color& color = Color::white, bool raycast = false) {
  auto* img = rt->sceneObject()->AddComponent<Image>();
  img->sprite = sprite;
  img->color = color;
  img->raycastTarget = raycast;
  return img;
}

Image* AddSliced(RectTransform* rt, const std::string& sprite, const Color& color, bool raycast = false) {
  Image* img = AddImage(rt, sprite, color, raycast);
  img->type = engine::ImageType::Sliced;
  return img;
}

// Labels over the drag area never take its touches.
Text* AddLabel(RectTransform* rt, const std::string& text, float size, engine::FontStyle style, const Color& color,
               TextAnchor align = TextAnchor::MiddleCenter) {
  return ui_kit::AddText(rt, text, size, style, color, align);
}

// A pedal or button: its art is its hit area; a press darkens it (the Button's tint), the
// MobileBtnControll ramps its value.
MobileBtnControll* Control(RectTransform* rt, const std::string& sprite) {
  AddImage(rt, sprite, Color::white, true);
  auto* button = rt->sceneObject()->AddComponent<engine::Button>();
  button->colors.pressedColor = Color(0.62f, 0.62f, 0.62f, 1.0f);
  button->colors.highlightedColor = Color::white;
  button->colors.selectedColor = Color::white;
  return rt->sceneObject()->AddComponent<MobileBtnControll>();
}

// A needle exactly over its face, turning about the face's centre.
SceneObject* Needle(SceneObject* face, const std::string& name, const std::string& sprite) {
  RectTransform* rt = RectTransform::Create(name, face, true);
  rt->pivot = {0.5f, 0.5f};
  AddImage(rt, sprite);
  return rt->sceneObject();
}

struct SmallGauge {
  SceneObject* gauge;
  SceneObject* needle;
};

SmallGauge MakeSmallGauge(SceneObject* parent, const std::string& name, const std::string& needleName,
                          const std::string& caption, Vector2 pos) {
  RectTransform* rt = Place(name, parent, {0.5f, 0.0f}, {0.5f, 0.0f}, pos, {kSmallGauge, kSmallGauge});
  AddImage(rt, "gauge_small");
  RectTransform* label = Place("Caption", rt->sceneObject(), {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 14.0f}, {96.0f, 28.0f});
  AddLabel(label, caption, 20.0f, engine::FontStyle::Bold, kCaption);
  SceneObject* needle = Needle(rt->sceneObject(), needleName, "needle_small");
  return {rt->sceneObject(), needle};
}

Image* Lamp(SceneObject* row, const std::string& name, const std::string& sprite, int slot, const Color& off) {
  const float x = 24.0f + slot * (kLamp + kLampGap);
  RectTransform* rt = Place(name, row, {0.0f, 0.5f}, {0.0f, 0.5f}, {x, 0.0f}, {kLamp, kLamp});
  return AddImage(rt, sprite, off);
}

}  // namespace

SceneObject* BuildDrivingCanvas(SceneObject* parent) {
  engine::ActivationBatch batch;  // every field is wired before the first hook runs

  RectTransform* rootRect = RectTransform::Create("DrivingCanvas", parent, true);
  SceneObject* root = rootRect->sceneObject();
  root->AddComponent<engine::Canvas>();
  auto* dashboard = root->AddComponent<InterfaceDashboard>();
  auto* hud = root->AddComponent<TractorInterface>();
  auto* controls = root->AddComponent<InterfaceButton>();
  hud->color_Off = kLampOff;

  // --- the drag area, under everything: a drag anywhere else orbits the camera ---------------------
  RectTransform* drag = RectTransform::Create("TractorDrag", root, true);
  AddImage(drag, "", Color(1.0f, 1.0f, 1.0f, 0.0f), true);
  drag->sceneObject()->AddComponent<TractorDrag>();

  // --- gauges, bottom centre -------------------------------------------------------------------
  RectTransform* gaugesRect = RectTransform::Create("gauges", root, true);
  SceneObject* gauges = gaugesRect->sceneObject();
  hud->gauges = Ref<SceneObject>(gauges);

  const float half = kGauge * 0.5f + kGaugeGap * 0.5f;
  const float k = kGauge / 360.0f;  // label places were drawn up on a 360 face
  RectTransform* rev = Place("RevGauge", gauges, {0.5f, 0.0f}, {0.5f, 0.0f}, {-half, kGaugeBottom}, {kGauge, kGauge});
  AddImage(rev, "gauge_rev");
  // The rev face keeps its lower half for the gear (large) and the rpm under it.
  RectTransform* gear = Place("GearLabel", rev->sceneObject(), {0.5f, 0.5f}, {0.5f, 1.0f}, {0.0f, -30.0f * k}, {132.0f * k, 92.0f * k});
  hud->GearLabel = Ref<Text>(AddLabel(gear, "N", 76.0f * k, engine::FontStyle::Bold, kAmber));
  RectTransform* rpm = Place("RPMLabel", rev->sceneObject(), {0.5f, 0.5f}, {0.5f, 1.0f}, {0.0f, -124.0f * k}, {150.0f * k, 34.0f * k});
  hud->RPMLabel = Ref<Text>(AddLabel(rpm, "0", 28.0f * k, engine::FontStyle::Normal, kSoftText));
  dashboard->RPMNeedle = Ref<SceneObject>(Needle(rev->sceneObject(), "RPMNeedle", "needle_rev"));

  RectTransform* speed = Place("SpeedGauge", gauges, {0.5f, 0.0f}, {0.5f, 0.0f}, {half, kGaugeBottom}, {kGauge, kGauge});
  AddImage(speed, "gauge_speed");
  // Speed over its unit, below the needle's hub.
  RectTransform* kmh = Place("KMHLabel", speed->sceneObject(), {0.5f, 0.5f}, {0.5f, 1.0f}, {0.0f, -28.0f * k}, {180.0f * k, 122.0f * k});
  Text* kmhLabel = AddLabel(kmh, "0\nKMH", 50.0f * k, engine::FontStyle::Bold, Color::white);
  kmhLabel->lineSpacing = 0.95f;
  hud->KMHLabel = Ref<Text>(kmhLabel);
  dashboard->KMHNeedle = Ref<SceneObject>(Needle(speed->sceneObject(), "KMHNeedle", "needle_speed"));

  // Boost and turbo stacked between the steering arrows and the pair, heat and fuel between the
  // pair and the brake (on the reference width; wider screens only open the gaps); each shows only
  // on vehicles that have it.
  const float pairEdge = kGaugeGap * 0.5f + kGauge;
  const float leftX = ((kMargin + 2.0f * kArrow + kGap - 960.0f) - pairEdge) * 0.5f;
  const float rightX = ((960.0f - kMargin - 2.0f * kPedal.x - kGap) + pairEdge) * 0.5f;
  const float lowY = kGaugeBottom + 8.0f, highY = lowY + kSmallGauge + 16.0f;
  const SmallGauge nos = MakeSmallGauge(gauges, "NOSGauge", "NoSNeedle", "NOS", {leftX, lowY});
  const SmallGauge turbo = MakeSmallGauge(gauges, "turboGauge", "turboNeedle", "TURBO", {leftX, highY});
  const SmallGauge heat = MakeSmallGauge(gauges, "heatGauge", "heatNeedle", "HEAT", {rightX, highY});
  const SmallGauge fuel = MakeSmallGauge(gauges, "fuelGauge", "fuelNeedle", "FUEL", {rightX, lowY});
  dashboard->NOSGauge = Ref<SceneObject>(nos.gauge);
  dashboard->NoSNeedle = Ref<SceneObject>(nos.needle);
  dashboard->turboGauge = Ref<SceneObject>(turbo.gauge);
  dashboard->turboNeedle = Ref<SceneObject>(turbo.needle);
  dashboard->heatGauge = Ref<SceneObject>(heat.gauge);
  dashboard->heatNeedle = Ref<SceneObject>(heat.needle);
  dashboard->fuelGauge = Ref<SceneObject>(fuel.gauge);
  dashboard->fuelNeedle = Ref<SceneObject>(fuel.needle);
  for (const SmallGauge& g : {nos, turbo, heat, fuel}) g.gauge->SetActive(false);  // the dashboard shows what the vehicle has

  // Telltales in one row over the gauges: indicators at the ends, assists and lights, then warnings.
  const int lamps = 9;
  const float rowWidth = 48.0f + lamps * kLamp + (lamps - 1) * kLampGap;
  RectTransform* row = Place("Telltales", gauges, {0.5f, 0.0f}, {0.5f, 0.0f},
                             {0.0f, kGaugeBottom + kGauge + 14.0f}, {rowWidth, kLamp + 20.0f});
  AddSliced(row, "panel_dark", Color::white);
  SceneObject* r = row->sceneObject();
  hud->leftIndicator = Ref<Image>(Lamp(r, "leftIndicator", "indicator_left", 0, kIndicatorOff));
  hud->ABS = Ref<Image>(Lamp(r, "ABS", "lamp_abs", 1, kLampOff));
  hud->ESP = Ref<Image>(Lamp(r, "ESP", "lamp_esp", 2, kLampOff));
  hud->Park = Ref<Image>(Lamp(r, "Park", "lamp_park", 3, kLampOff));
  hud->Headlights = Ref<Image>(Lamp(r, "Headlights", "lamp_headlights", 4, kLampOff));
  hud->heatIndicator = Ref<Image>(Lamp(r, "heatIndicator", "lamp_heat", 5, kWarnOff));
  hud->fuelIndicator = Ref<Image>(Lamp(r, "fuelIndicator", "lamp_fuel", 6, kWarnOff));
  hud->rpmIndicator = Ref<Image>(Lamp(r, "rpmIndicator", "lamp_rpm", 7, kWarnOff));
  hud->rightIndicator = Ref<Image>(Lamp(r, "rightIndicator", "indicator_right", 8, kIndicatorOff));

  // --- on-screen controls ------------------------------------------------------------------------
  RectTransform* buttonsRect = RectTransform::Create("controllerButtons", root, true);
  SceneObject* buttons = buttonsRect->sceneObject();
  hud->controllerButtons = Ref<SceneObject>(buttons);

  // Steering, bottom left: the arrows, or the wheel, or the joystick, by scheme.
  const Vector2 bottomLeft{0.0f, 0.0f}, bottomCentre{0.5f, 0.0f}, centre{0.5f, 0.5f};
  RectTransform* left = Place("leftButton", buttons, bottomLeft, bottomCentre, {kMargin + kArrow * 0.5f, kMargin}, {kArrow, kArrow});
  controls->leftButton = Ref<MobileBtnControll>(Control(left, "arrow_left"));
  RectTransform* right = Place("rightButton", buttons, bottomLeft, bottomCentre,
                               {kMargin + kArrow * 1.5f + kGap, kMargin}, {kArrow, kArrow});
  controls->rightButton = Ref<MobileBtnControll>(Control(right, "arrow_right"));

  const Vector2 steerCentre{kMargin + kWheel * 0.5f, kMargin + kWheel * 0.5f};
  RectTransform* wheel = Place("steeringWheel", buttons, bottomLeft, centre, steerCentre, {kWheel, kWheel});
  AddImage(wheel, "steering_wheel", Color::white, true);
  wheel->sceneObject()->AddComponent<engine::CanvasGroup>();
  controls->steeringWheel = Ref<VMX_UISteeringWheelController>(wheel->sceneObject()->AddComponent<VMX_UISteeringWheelController>());

  RectTransform* stick = Place("joystick", buttons, bottomLeft, centre, steerCentre, {kJoystick, kJoystick});
  auto* joystick = stick->sceneObject()->AddComponent<VMX_UIJoystick>();
  RectTransform* base = RectTransform::Create("backgroundSprite", stick->sceneObject(), true);
  AddImage(base, "joystick_base", Color::white, true);
  RectTransform* knob = Place("handleSprite", base->sceneObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {kKnob, kKnob});
  AddImage(knob, "joystick_knob");
  joystick->backgroundSprite = Ref<RectTransform>(base);
  joystick->handleSprite = Ref<RectTransform>(knob);
  controls->joystick = Ref<VMX_UIJoystick>(joystick);

  // Pedals, bottom right: gas at the edge, brake inside it, handbrake and boost above them.
  const Vector2 bottomRight{1.0f, 0.0f};
  const float gasX = -(kMargin + kPedal.x * 0.5f);
  const float brakeX = gasX - kPedal.x - kGap;
  const float upperY = kMargin + kPedal.y + 28.0f;
  RectTransform* gas = Place("gasButton", buttons, bottomRight, bottomCentre, {gasX, kMargin}, kPedal);
  controls->gasButton = Ref<MobileBtnControll>(Control(gas, "pedal_gas"));

  // The gradual pedal: how far up the pedal the finger is sets the throttle.
  RectTransform* gradual = Place("gradualGasButton", buttons, bottomRight, bottomCentre, {gasX, kMargin}, kPedal);
  AddImage(gradual, "pedal_gas", Color::white, true);
  RectTransform* fill = RectTransform::Create("Fill", gradual->sceneObject(), true);
  fill->setOffsetMin({22.0f, 16.0f});
  fill->setOffsetMax({-22.0f, -16.0f});
  AddSliced(fill, "slider_fill", Color(0.29f, 0.88f, 0.55f, 0.45f));
  auto* slider = gradual->sceneObject()->AddComponent<engine::Slider>();
  slider->direction = engine::SliderDirection::BottomToTop;
  slider->fillRect = Ref<RectTransform>(fill);
  controls->gradualGasButton = Ref<MobileBtnControll>(gradual->sceneObject()->AddComponent<MobileBtnControll>());
  gradual->sceneObject()->SetActive(false);  // the button check shows the pedal in use

  RectTransform* brake = Place("brakeButton", buttons, bottomRight, bottomCentre, {brakeX, kMargin}, kPedal);
  controls->brakeButton = Ref<MobileBtnControll>(Control(brake, "pedal_brake"));

  RectTransform* handbrake = Place("handbrakeButton", buttons, bottomRight, bottomCentre, {brakeX, upperY}, {kRound, kRound});
  controls->handbrakeButton = Ref<MobileBtnControll>(Control(handbrake, "handbrake"));
  // The wheel layout has its own boost button; it sits where the other one does, as only one of
  // them shows at a time.
  RectTransform* nosButton = Place("NOSButton", buttons, bottomRight, bottomCentre, {gasX, upperY}, {kRound, kRound});
  controls->NOSButton = Ref<MobileBtnControll>(Control(nosButton, "boost"));
  RectTransform* nosWheel = Place("NOSButtonSteeringWheel", buttons, bottomRight, bottomCentre, {gasX, upperY}, {kRound, kRound});
  controls->NOSButtonSteeringWheel = Ref<MobileBtnControll>(Control(nosWheel, "boost"));

  // --- along the top: the scheme picker and the recording label ----------------------------------
  RectTransform* pickerRect = Place("mobileControllersDropdown", root, {0.0f, 1.0f}, {0.0f, 1.0f}, {kMargin, -40.0f}, {400.0f, 84.0f});
  AddSliced(pickerRect, "panel_dark", Color::white, true);
  auto* picker = pickerRect->sceneObject()->AddComponent<engine::Dropdown>();
  picker->options.assign(std::begin(ControlSchemeDropdown::kOptions), std::end(ControlSchemeDropdown::kOptions));
  picker->colors.disabledColor = Color::white;  // the picker's canvas group fades all of it instead
  pickerRect->sceneObject()->AddComponent<engine::CanvasGroup>();
  picker->listSprite = "panel_dark";
  picker->listColor = Color::white;
  picker->itemHeight = 72.0f;
  picker->itemFontSize = 32.0f;
  picker->selectedItemColor = Color(kAmber.r, kAmber.g, kAmber.b, 0.30f);
  RectTransform* caption = Place("Label", pickerRect->sceneObject(), {0.0f, 0.5f}, {0.0f, 0.5f}, {28.0f, 0.0f}, {290.0f, 60.0f});
  picker->captionText = Ref<Text>(AddLabel(caption, "", 32.0f, engine::FontStyle::Bold, Color::white, TextAnchor::MiddleLeft));
  RectTransform* arrow = Place("Arrow", pickerRect->sceneObject(), {1.0f, 0.5f}, {1.0f, 0.5f}, {-20.0f, 0.0f}, {52.0f, 52.0f});
  AddImage(arrow, "dropdown_arrow", kAmber);
  pickerRect->sceneObject()->AddComponent<ControlSchemeDropdown>();
  hud->mobileControllersDropdown = Ref<engine::Dropdown>(picker);

  RectTransform* recording = Place("recordingLabel", root, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -40.0f}, {300.0f, 72.0f});
  // The pill behind the words sits on the label's own object, so it shows and hides with it.
  AddSliced(recording, "panel_dark", Color::white);
  Text* rec = AddLabel(recording, "", 38.0f, engine::FontStyle::Bold, Color::red);
  hud->recordingLabel = Ref<Text>(rec);
  recording->sceneObject()->SetActive(false);

  // The customisation panel's place; the customisation screen fills it.
  SceneObject* customise = RectTransform::Create("customizationMenu", root, true)->sceneObject();
  hud->customizationMenu = Ref<SceneObject>(customise);
  customise->SetActive(false);

  if (const VMX_Settings* settings = VMX_Settings::Instance())
    picker->SetValueWithoutNotify(static_cast<int>(settings->mobileController));
  return root;
}

}  // namespace game
