/*
 * Drives the canvas in two ticks: Update shows or hides the groups by display type, and LateUpdate
 * writes the labels and lamp colours. Speed, rpm, gear and most telltales come from the dashboard
 * component, the heat, fuel and rev warnings straight from the vehicle, and the recording label
 * from the scene manager. Labels, lamps and groups may be left unset, as each write checks first.
 */
#include "vehicle_scene/TractorInterface.h"

#include <cmath>
#include <string>

#include "platform/core/SceneObject.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle_scene/InterfaceDashboard.h"
#include "vehicle_scene/TractorSceneManager.h"

namespace game {

namespace {

// A whole number, halves away from zero, never "-0".
std::string Whole(float value) {
  // llround has no defined result for NaN or infinity, so those show as 0. Going through an
  // integer also turns -0.4 into "0".
  const long long n = std::isfinite(value) ? std::llround(value) : 0;
  return std::to_string(n);
}

void ShowGroup(const engine::Ref<engine::SceneObject>& group, bool shown) {
  // Update calls this every frame, so SetActive runs only when the state really changes.
  if (group.exists() && group->activeSelf() != shown) group->SetActive(shown);
}

void Tint(const engine::Ref<engine::Image>& image, const engine::Color& color) {
  if (image.exists()) image->color = color;
}

const engine::Color kRed(1.0f, 0.0f, 0.0f, 1.0f);
const engine::Color kGreen(0.0f, 1.0f, 0.0f, 1.0f);
const engine::Color kIndicatorLit(1.0f, 0.5f, 0.0f, 1.0f);
const engine::Color kIndicatorUnlit(0.5f, 0.25f, 0.0f, 1.0f);

engine::Color Warning(bool on) { return engine::Color(on ? 1.0f : 0.1f, 0.0f, 0.0f, 1.0f); }

}  // namespace

InterfaceDashboard* TractorInterface::Inputs() {
  // The lookup repeats for as long as nothing is found, so a dashboard added later is still picked
  // up.
  if (!inputs.exists()) inputs = engine::Ref<InterfaceDashboard>(GetComponent<InterfaceDashboard>());
  return inputs.get();
}

void TractorInterface::Update() {
  if (mobileControllersDropdown.exists()) {
    const VMX_Settings* settings = VMX_Settings::Instance();
    mobileControllersDropdown->setInteractable(settings && settings->mobileControllerEnabled);
  }

  switch (displayType) {
    case DisplayType::Full:
      ShowGroup(controllerButtons, true);
      ShowGroup(gauges, true);
      ShowGroup(customizationMenu, false);
      break;
    case DisplayType::Customization:
      ShowGroup(controllerButtons, false);
      ShowGroup(gauges, false);
      ShowGroup(customizationMenu, true);
      break;
    case DisplayType::TopButtonsOnly:
    case DisplayType::Off:
      ShowGroup(controllerButtons, false);
      ShowGroup(gauges, false);
      ShowGroup(customizationMenu, false);
      break;
  }
}

void TractorInterface::LateUpdate() {
  // The display values come from the dashboard on this object; without one there is nothing to show.
  const InterfaceDashboard* dash = Inputs();
  if (!dash || !dash->enabled()) return;

  TractorController* active = TractorSceneManager::Instance()->activePlayerVehicle.get();
  // With no active player vehicle the previous reference stays, and the lamps below go on reading
  // that vehicle while it exists.
  if (autoAssignVehicle && active) vehicle = engine::Ref<TractorController>(active);
  const TractorController* v = vehicle.get();
  if (!v) return;

  const VMX_Settings* settings = VMX_Settings::Instance();
  const bool mph = settings && settings->units == Units::MPH;

  if (RPMLabel.exists()) RPMLabel->text = Whole(dash->RPM);
  // 0.62 is roughly the number of miles in a kilometre: 100 km/h shows as 62.
  if (KMHLabel.exists()) KMHLabel->text = mph ? Whole(dash->KMH * 0.62f) + "\nMPH" : Whole(dash->KMH) + "\nKMH";
  if (GearLabel.exists()) {
    // Neutral and a shift in progress win over the direction. Gear counts from zero, so gear 0
    // going forward shows as "1"; a direction other than 1 shows as "R".
    if (dash->NGear || dash->changingGear)
      GearLabel->text = "N";
    else if (dash->direction == 1)
      GearLabel->text = Whole(dash->Gear + 1.0f);
    else
      GearLabel->text = "R";
  }

  if (recordingLabel.exists()) {
    engine::SceneObject* label = recordingLabel->sceneObject();
    switch (TractorSceneManager::Instance()->recordMode) {
      case RecordMode::Record:
        if (!label->activeSelf()) label->SetActive(true);
        recordingLabel->text = "Recording";
        recordingLabel->color = kRed;
        break;
      case RecordMode::Play:
        if (!label->activeSelf()) label->SetActive(true);
        recordingLabel->text = "Playing";
        recordingLabel->color = kGreen;
        break;
      case RecordMode::Neutral:
        if (label->activeSelf()) label->SetActive(false);
        recordingLabel->text.clear();
        break;
    }
  }

  Tint(ABS, dash->ABS ? color_On : color_Off);
  Tint(ESP, dash->ESP ? color_On : color_Off);
  Tint(Park, dash->Park ? kRed : color_Off);
  Tint(Headlights, dash->Headlights ? kGreen : color_Off);

  Tint(heatIndicator, Warning(v->engineHeat >= 100.0f));
  Tint(fuelIndicator, Warning(v->fuelTank < 10.0f));
  // Lights up 500 rpm before the limit: with a maximum of 7000 it turns red from 6500.
  Tint(rpmIndicator, Warning(v->engineRPM >= v->maxEngineRPM - 500.0f));

  // The indicators are coloured as a pair; if one lamp is unset, the other is left alone too.
  if (leftIndicator.exists() && rightIndicator.exists()) {
    const IndicatorsOn on = dash->indicators;
    const bool left = on == IndicatorsOn::Left || on == IndicatorsOn::All;
    const bool right = on == IndicatorsOn::Right || on == IndicatorsOn::All;
    leftIndicator->color = left ? kIndicatorLit : kIndicatorUnlit;
    rightIndicator->color = right ? kIndicatorLit : kIndicatorUnlit;
  }
}

}  // namespace game
