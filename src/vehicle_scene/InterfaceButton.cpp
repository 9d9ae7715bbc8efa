/*
 * Turns the on-screen controls into one shared input record. Update first brings visibility in
 * line with the settings, then SchemeStep shows the controls of the selected scheme and updates
 * the tilt value, and last the controls are read and summed into mobileInputs. Visibility decides
 * input: a hidden control reads as 0, so a scheme that is switched away stops contributing. Start
 * has to store the brake pedal's place before the first SchemeStep, because the tilt scheme moves
 * that pedal.
 */
#include "vehicle_scene/InterfaceButton.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/InputDevices.h"
#include "platform/ui/RectTransform.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle_scene/MobileBtnControll.h"
#include "vehicle_scene/TractorSceneManager.h"
#include "vehicle_scene/VMX_InputManager.h"
#include "vehicle_scene/VMX_UIJoystick.h"
#include "vehicle_scene/VMX_UISteeringWheelController.h"

namespace game {

namespace {

bool ControlsEnabled() {
  const VMX_Settings* settings = VMX_Settings::Instance();
  return settings && settings->mobileControllerEnabled;
}

// Gives null for a missing control, which Show accepts, so callers can list optional controls
// without checking each one.
template <class T>
engine::SceneObject* ObjectOf(const engine::Ref<T>& control) {
  return control.exists() ? control->sceneObject() : nullptr;
}

// Looks at the state within the hierarchy rather than the object's own flag, so a control under a
// hidden parent also counts as absent.
template <class T>
bool Live(const engine::Ref<T>& control) {
  return control.exists() && control->sceneObject()->activeInHierarchy();
}

// A pedal's value while it is there to be pressed, else 0.
float ValueOf(const engine::Ref<MobileBtnControll>& control) { return Live(control) ? control->input : 0.0f; }

}  // namespace

// Does nothing when the object's own flag already matches, which makes it cheap to call every
// frame. Since true comes back only on the step from hidden to shown, SchemeStep can use it to act
// once on entering a scheme.
bool InterfaceButton::Show(engine::SceneObject* obj, bool shown) {
  if (!obj || obj->activeSelf() == shown) return false;
  obj->SetActive(shown);
  return shown;
}

void InterfaceButton::Start() {
  if (brakeButton.exists()) {
    if (auto* rt = engine::RectTransform::Of(brakeButton->sceneObject())) {
      orgBrakeButtonPos = rt->position();
      orgBrakeAnchoredPosition = rt->anchoredPosition;
    } else {
      orgBrakeButtonPos = brakeButton->sceneObject()->position();
    }
  }
  CheckButtons();
}

void InterfaceButton::OnEnable() {
  // A token of 0 means not subscribed; the test keeps a second enable from adding another handler.
  // The handler captures this, so OnDisable has to remove it.
  if (vehicleChangedToken_ == 0)
    vehicleChangedToken_ = TractorSceneManager::OnVehicleChanged.Subscribe([this] { CheckButtons(); });
}

void InterfaceButton::OnDisable() { TractorSceneManager::OnVehicleChanged.Unsubscribe(&vehicleChangedToken_); }

void InterfaceButton::CheckButtons() {
  const bool enabled = ControlsEnabled();
  checkedEnabled_ = enabled;
  // While enabled, this shows the controls of all schemes together; SchemeStep narrows them to the
  // selected one when Update runs.
  for (engine::SceneObject* obj :
       {ObjectOf(brakeButton), ObjectOf(leftButton), ObjectOf(rightButton), ObjectOf(handbrakeButton),
        ObjectOf(NOSButton), ObjectOf(NOSButtonSteeringWheel), ObjectOf(steeringWheel), ObjectOf(joystick)})
    Show(obj, enabled);
  Show(ObjectOf(gasButton), enabled && !useGradualThrottle);
  Show(ObjectOf(gradualGasButton), enabled && useGradualThrottle);
}

void InterfaceButton::RestoreBrakePosition(bool requireCaptured) {
  if (!brakeButton.exists()) return;
  // A stored position of exactly zero counts as nothing captured, and the pedal then stays where
  // it is. The joystick scheme passes false and skips this test.
  if (requireCaptured && orgBrakeButtonPos == engine::Vector3::zero) return;
  if (auto* rt = engine::RectTransform::Of(brakeButton->sceneObject()))
    rt->anchoredPosition = orgBrakeAnchoredPosition;
  else
    brakeButton->sceneObject()->setPosition(orgBrakeButtonPos);
}

void InterfaceButton::TiltOn() {
  engine::InputDevices& devices = engine::InputDevices::current();
  VMX_InputManager* manager = VMX_InputManager::Instance();
  // The flag sits on the input manager and makes the sensor switch on once, not on every frame of
  // the tilt scheme.
  if (!manager->gyroUsed) {
    manager->gyroUsed = true;
    devices.EnableAccelerometer(true);
  }
  if (!devices.accelerometerPresent()) {
    gyroInput = 0.0f;
    return;
  }
  const VMX_Settings* settings = VMX_Settings::Instance();
  const float sensitivity = settings ? settings->gyroSensitivity : 2.0f;
  // Moves a fraction of the remaining distance each frame to smooth out sensor jitter. With
  // deltaTime 0.02 the fraction is 0.1, so a target of 1.0 gives 0.1, then 0.19. The clamp stops a
  // frame longer than 0.2 seconds from overshooting the target.
  gyroInput += (devices.acceleration().x * sensitivity - gyroInput) * std::clamp(engine::Time::deltaTime * 5.0f, 0.0f, 1.0f);
}

// Runs every frame in the other schemes. The value must go back to 0 because Update adds gyroInput
// to the steering whatever the scheme, and an old tilt would keep turning the vehicle.
void InterfaceButton::TiltOff() {
  VMX_InputManager* manager = VMX_InputManager::Instance();
  if (manager->gyroUsed) {
    manager->gyroUsed = false;
    engine::InputDevices::current().EnableAccelerometer(false);
  }
  gyroInput = 0.0f;
}

void InterfaceButton::SchemeStep() {
  const VMX_Settings* settings = VMX_Settings::Instance();
  const MobileController scheme = settings ? settings->mobileController : MobileController::TouchScreen;
  switch (scheme) {
    case MobileController::TouchScreen:
      TiltOff();
      // The other three schemes hide the left button, so its reappearance marks a change to this
      // scheme and the moment to undo the tilt scheme's pedal move.
      if (Show(ObjectOf(leftButton), true)) RestoreBrakePosition(true);
      Show(ObjectOf(rightButton), true);
      Show(ObjectOf(NOSButton), canUseNos);
      Show(ObjectOf(NOSButtonSteeringWheel), false);
      Show(ObjectOf(steeringWheel), false);
      Show(ObjectOf(joystick), false);
      break;
    case MobileController::Gyro:
      TiltOn();
      Show(ObjectOf(NOSButton), canUseNos);
      Show(ObjectOf(NOSButtonSteeringWheel), false);
      // Left and right buttons are hidden while tilting, so the brake pedal takes over the left
      // button's place.
      if (brakeButton.exists() && leftButton.exists()) {
        auto* brake = engine::RectTransform::Of(brakeButton->sceneObject());
        auto* left = engine::RectTransform::Of(leftButton->sceneObject());
        if (brake && left)
          brake->setPosition(left->position());
        else
          brakeButton->sceneObject()->setPosition(leftButton->sceneObject()->position());
      }
      Show(ObjectOf(steeringWheel), false);
      Show(ObjectOf(joystick), false);
      Show(ObjectOf(leftButton), false);
      Show(ObjectOf(rightButton), false);
      break;
    case MobileController::SteeringWheel:
      TiltOff();
      if (Show(ObjectOf(steeringWheel), true)) RestoreBrakePosition(true);
      Show(ObjectOf(NOSButtonSteeringWheel), canUseNos);
      Show(ObjectOf(NOSButton), false);
      Show(ObjectOf(joystick), false);
      Show(ObjectOf(leftButton), false);
      Show(ObjectOf(rightButton), false);
      break;
    case MobileController::Joystick:
      TiltOff();
      if (Show(ObjectOf(joystick), true)) RestoreBrakePosition(false);
      Show(ObjectOf(NOSButton), canUseNos);
      Show(ObjectOf(NOSButtonSteeringWheel), false);
      Show(ObjectOf(steeringWheel), false);
      Show(ObjectOf(leftButton), false);
      Show(ObjectOf(rightButton), false);
      break;
  }
}

void InterfaceButton::Update() {
  const bool enabled = ControlsEnabled();
  // Switching the on-screen controls on or off while the scene runs shows or hides them all, as
  // the check before the first frame would have.
  if (enabled != checkedEnabled_) CheckButtons();
  if (!enabled) return;

  SchemeStep();

  throttleInput = ValueOf(useGradualThrottle ? gradualGasButton : gasButton);
  brakeInput = ValueOf(brakeButton);
  leftInput = ValueOf(leftButton);
  rightInput = ValueOf(rightButton);
  handbrakeInput = ValueOf(handbrakeButton);
  boostInput = std::clamp(ValueOf(NOSButton) + ValueOf(NOSButtonSteeringWheel), 0.0f, 1.0f);
  throttleInput = std::clamp(throttleInput + boostInput, 0.0f, 1.0f);  // boost also opens the throttle
  steeringWheelInput = Live(steeringWheel) ? steeringWheel->input : 0.0f;
  joystickInput = Live(joystick) ? joystick->InputHorizontal() : 0.0f;

  // Swaps the pedals only when the choice changes. The values were read above, so a newly chosen
  // pedal that was still hidden gives 0 for this frame.
  if (useGradualThrottle != lastUseGradualThrottle) {
    Show(ObjectOf(gasButton), !useGradualThrottle);
    Show(ObjectOf(gradualGasButton), useGradualThrottle);
    lastUseGradualThrottle = useGradualThrottle;
  }

  const TractorController* vehicle = TractorSceneManager::Instance()->activePlayerVehicle.get();
  // Set after SchemeStep has run, so the boost buttons follow a vehicle change on the next frame.
  // Without a vehicle they are hidden.
  canUseNos = vehicle && vehicle->useNOS;

  VMX_Inputs& out = *mobileInputs;
  out.throttleInput = throttleInput;
  out.brakeInput = brakeInput;
  // Left and right held fully together cancel out: 1 - 1 = 0. Controls of unselected schemes are
  // hidden and add 0.
  out.steerInput = rightInput - leftInput + steeringWheelInput + gyroInput + joystickInput;
  out.handbrakeInput = handbrakeInput;
  out.boostInput = boostInput;
}

}  // namespace game
