/*
 * Gathers driver input into one shared record and turns button actions into events. RefreshInputs
 * does the frame's work: it makes sure the record exists, tries once to load the action asset,
 * then fills the record from the on-screen controls or from the asset. Commands bypass the record:
 * they are subscribed once when the asset loads and raise their events from its callbacks. The
 * vehicle package reaches the record and the wheel flags through hooks that look the manager up on
 * each call.
 */
#include "vehicle_scene/VMX_InputManager.h"

#include <utility>

#include "platform/input/Cursor.h"
#include "platform/input/InputActionAsset.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle_scene/GamePause.h"
#include "vehicle_scene/InterfaceButton.h"

namespace game {

namespace {

// Tried once per run: a missing or broken asset file is reported by the loader, and retrying every
// frame would only repeat that.
bool inputActionsTried = false;

// Gives null when the asset or the map is missing, and callers take that as "no input": the
// readers return zero and the subscribers do nothing.
engine::InputAction* FindAction(const char* map, const char* action) {
  auto& asset = VMX_InputManager::inputActions;
  if (!asset) return nullptr;
  engine::InputActionMap* m = asset->FindActionMap(map);
  return m ? m->FindAction(action) : nullptr;
}

float ReadFloat(const char* map, const char* action) {
  engine::InputAction* a = FindAction(map, action);
  return a ? a->ReadValue<float>() : 0.0f;
}

engine::Vector2 ReadVector(const char* map, const char* action) {
  engine::InputAction* a = FindAction(map, action);
  return a ? a->ReadValue<engine::Vector2>() : engine::Vector2(0.0f, 0.0f);
}

// No subscription token is kept, so the handler stays for as long as the asset does. Calling this
// twice for one action on the same asset would raise its event twice per press.
void OnPress(const char* map, const char* action, std::function<void()> raise) {
  if (engine::InputAction* a = FindAction(map, action))
    a->performed.Subscribe([raise = std::move(raise)](const engine::InputAction::CallbackContext&) { raise(); });
}

void OnRelease(const char* map, const char* action, std::function<void()> raise) {
  if (engine::InputAction* a = FindAction(map, action))
    a->canceled.Subscribe([raise = std::move(raise)](const engine::InputAction::CallbackContext&) { raise(); });
}

}  // namespace

VMX_InputManager::VMX_InputManager() = default;
VMX_InputManager::~VMX_InputManager() = default;

// The hooks capture no manager but ask Instance() each time, so they never hold a pointer to one
// that has been destroyed.
void VMX_InputManager::InstallVehicleServices() {
  // Asking creates the manager, like any other first access to it.
  VehicleServices::sharedInputs = []() -> std::shared_ptr<VMX_Inputs> {
    VMX_InputManager* manager = Instance();
    if (!manager) return nullptr;
    // A vehicle may ask before Awake has made the record. The same object is handed out from then
    // on, which is how later refreshes reach its holders.
    if (!manager->inputs) manager->inputs = std::make_shared<VMX_Inputs>();
    return manager->inputs;
  };
  VehicleServices::logitechSteeringUsed = [] {
    VMX_InputManager* manager = Instance();
    return manager && manager->logitechSteeringUsed;
  };
  VehicleServices::logitechHShifterUsed = [] {
    VMX_InputManager* manager = Instance();
    return manager && manager->logitechHShifterUsed;
  };
}

// Clearing the tried flag as well is what lets the next RefreshInputs load the asset again and
// subscribe the commands anew.
void VMX_InputManager::ResetInputActions() {
  if (inputActions) inputActions->Disable();
  inputActions.reset();
  inputActionsTried = false;
}

void VMX_InputManager::CreateInputActions() {
  // Set before loading, so a failed load also counts as the one attempt.
  inputActionsTried = true;
  inputActions = engine::InputActionAsset::LoadDefault();
  if (!inputActions) return;
  inputActions->Enable();

  OnPress("Vehicle", "Start/Stop Engine", [] { OnStartStopEngine.Raise(); });
  OnPress("Vehicle", "Low Beam Lights", [] { OnLowBeamHeadlights.Raise(); });
  OnPress("Vehicle", "High Beam Lights", [] { OnHighBeamHeadlights.Raise(); });
  OnPress("Camera", "Change Camera", [] { OnChangeCamera.Raise(); });
  OnPress("Vehicle", "Indicator Left", [] { OnIndicatorLeft.Raise(); });
  OnPress("Vehicle", "Indicator Right", [] { OnIndicatorRight.Raise(); });
  OnPress("Vehicle", "Indicator Hazard", [] { OnIndicatorHazard.Raise(); });
  OnPress("Vehicle", "Gear Shift Up", [] { OnGearShiftUp.Raise(); });
  OnPress("Vehicle", "Gear Shift Down", [] { OnGearShiftDown.Raise(); });
  // N Gear, Slow Motion and Look Back are held commands: true on press here, false from the
  // matching release handlers below. The other actions act on the press alone.
  OnPress("Vehicle", "N Gear", [] { OnNGear.Raise(true); });
  OnPress("Optional", "Slow Motion", [] { OnSlowMotion.Raise(true); });
  OnPress("Optional", "Record", [] { OnRecord.Raise(); });
  OnPress("Optional", "Replay", [] { OnReplay.Raise(); });
  OnPress("Camera", "Look Back", [] { OnLookBack.Raise(true); });
  OnPress("Vehicle", "Trailer Detach", [] { OnTrailerDetach.Raise(); });
  OnPress("Optional", "Pause", [] { GamePause::Back(); });

  OnRelease("Vehicle", "N Gear", [] { OnNGear.Raise(false); });
  OnRelease("Optional", "Slow Motion", [] { OnSlowMotion.Raise(false); });
  OnRelease("Camera", "Look Back", [] { OnLookBack.Raise(false); });
}

// Only sharedInputs is tested, standing for all three hooks, since InstallVehicleServices sets
// them together.
void VMX_InputManager::Awake() {
  if (!inputs) inputs = std::make_shared<VMX_Inputs>();
  // The package's hooks may have been cleared (tests do); a live manager puts them back.
  if (!VehicleServices::sharedInputs) InstallVehicleServices();
}

void VMX_InputManager::Update() { RefreshInputs(); }

void VMX_InputManager::RefreshInputs() {
  // Repeated from Awake because this method can also be called on its own.
  if (!inputs) inputs = std::make_shared<VMX_Inputs>();
  // Comes before the on-screen branch, which returns early; otherwise the commands would never be
  // subscribed while those controls are on.
  if (!inputActions && !inputActionsTried) CreateInputActions();

  const VMX_Settings* settings = VMX_Settings::Instance();
  if (settings && settings->mobileControllerEnabled) {
    // Values are copied into the existing record rather than swapping the pointer, since vehicles
    // hold on to that record. Fields not listed here keep their last values.
    const VMX_Inputs& mobile = *InterfaceButton::mobileInputs;
    inputs->throttleInput = mobile.throttleInput;
    inputs->brakeInput = mobile.brakeInput;
    inputs->steerInput = mobile.steerInput;
    inputs->handbrakeInput = mobile.handbrakeInput;
    inputs->boostInput = mobile.boostInput;
    return;
  }

  inputs->throttleInput = ReadFloat("Vehicle", "Throttle");
  inputs->brakeInput = ReadFloat("Vehicle", "Brake");
  inputs->steerInput = ReadFloat("Vehicle", "Steering");
  inputs->handbrakeInput = ReadFloat("Vehicle", "Handbrake");
  inputs->boostInput = ReadFloat("Vehicle", "NOS");
  inputs->clutchInput = ReadFloat("Vehicle", "Clutch");
  // The gear comes from the manager's own field, not from an action.
  inputs->gearInput = logitechGear;
  // While a panel or the pause has the pointer, moving it or turning the wheel is meant for them,
  // not for swinging the camera.
  const bool pointerForUI = engine::Cursor::pointerWantedByUI();
  // Zero is written rather than skipping the update, so an orbit already under way stops when the
  // UI takes the pointer.
  const engine::Vector2 orbit = pointerForUI ? engine::Vector2(0.0f, 0.0f) : ReadVector("Camera", "Orbit");
  inputs->orbitX = orbit.x;
  inputs->orbitY = orbit.y;
  inputs->scroll = pointerForUI ? engine::Vector2(0.0f, 0.0f) : ReadVector("Camera", "Zoom");
}

}  // namespace game
