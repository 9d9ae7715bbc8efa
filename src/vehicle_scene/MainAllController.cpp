/*
 * A static front for game code that keeps no state of its own. Calls look up the scene manager,
 * the settings or the skidmarks manager anew and pass the request on, or act directly on the
 * vehicle they are given. When the target is absent the request is dropped, so callers need no
 * checks of their own. Only spawning does more: it creates the vehicle, then sets control,
 * registration and engine in that order.
 */
#include "vehicle_scene/MainAllController.h"

#include <string>

#include "platform/app/Log.h"
#include "platform/core/SceneObject.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_Damage.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle/VMX_SkidmarksManager.h"
#include "vehicle_scene/TractorSceneManager.h"

namespace game {

namespace {
// Null only without a running world; every forward tolerates that.
TractorSceneManager* Scene() { return TractorSceneManager::Instance(); }
}  // namespace

// Returns null when the prefab is empty, when nothing could be instantiated or when the new object
// has no TractorController, so callers must check the result before using it.
TractorController* MainAllController::SpawnVMX(const engine::Prefab& vehiclePrefab, const engine::Vector3& position,
                                               const engine::Quaternion& rotation, bool registerAsPlayerVehicle,
                                               bool isControllable, bool isEngineRunning) {
  if (!vehiclePrefab) return nullptr;
  engine::SceneObject* root = engine::Instantiate(vehiclePrefab, position, rotation);
  if (!root) return nullptr;
  root->SetActive(true);
  // The controller may sit on a child object, so the returned vehicle need not be on the prefab's
  // root.
  TractorController* vehicle = root->GetComponentInChildren<TractorController>(true);
  if (!vehicle) return nullptr;
  // Set before registration, so the manager receives the vehicle with its control state already in
  // place.
  vehicle->canControl = isControllable;
  if (registerAsPlayerVehicle)
    if (TractorSceneManager* scene = Scene()) scene->RegisterPlayer(vehicle);
  // One of the two calls is made in either case, so the caller's choice decides and not the state
  // the prefab came with.
  if (isEngineRunning)
    vehicle->StartEngine(true);
  else
    vehicle->KillEngine();
  return vehicle;
}

// Passes no control or engine state and leaves both to the manager; the longer overloads hand over
// the caller's values.
void MainAllController::RegisterPlayerVehicle(TractorController* vehicle) {
  if (TractorSceneManager* scene = Scene()) scene->RegisterPlayer(vehicle);
}

void MainAllController::RegisterPlayerVehicle(TractorController* vehicle, bool isControllable) {
  if (TractorSceneManager* scene = Scene()) scene->RegisterPlayer(vehicle, isControllable);
}

void MainAllController::RegisterPlayerVehicle(TractorController* vehicle, bool isControllable, bool engineState) {
  if (TractorSceneManager* scene = Scene()) scene->RegisterPlayer(vehicle, isControllable, engineState);
}

void MainAllController::DeRegisterPlayerVehicle() {
  if (TractorSceneManager* scene = Scene()) scene->DeRegisterPlayer();
}

void MainAllController::SetControl(TractorController* vehicle, bool isControllable) {
  // The existence test lets a caller pass null, in which case nothing happens.
  if (engine::Exists(vehicle)) vehicle->canControl = isControllable;
}

void MainAllController::SetEngine(TractorController* vehicle, bool engineState) {
  if (!engine::Exists(vehicle)) return;
  if (engineState)
    vehicle->StartEngine();
  else
    vehicle->KillEngine();
}

const char* MainAllController::MobileControllerName(MobileController mobileController) {
  switch (mobileController) {
    case MobileController::TouchScreen: return "TouchScreen";
    case MobileController::Gyro: return "Gyro";
    case MobileController::SteeringWheel: return "SteeringWheel";
    case MobileController::Joystick: return "Joystick";
  }
  // Reached only by a number cast to the enum that matches no scheme. SetMobileController compares
  // against this exact text, so the two must change together.
  return "Unknown";
}

void MainAllController::SetMobileController(MobileController mobileController) {
  // Nothing else needs to be notified: InterfaceButton reads this setting in every SchemeStep and
  // swaps its controls on its next enabled Update.
  if (VMX_Settings* settings = VMX_Settings::Instance()) settings->mobileController = mobileController;
  // The four schemes are logged by name, while a cast value such as 7 is logged as "7".
  const char* name = MobileControllerName(mobileController);
  // A value outside the scheme list has no name; its number stands in.
  const std::string shown = std::string(name) == "Unknown" ? std::to_string(static_cast<int>(mobileController)) : name;
  engine::Log::Info("Mobile Controller has been changed to " + shown);
}

void MainAllController::StartStopRecord() {
  if (TractorSceneManager* scene = Scene()) scene->Record();
}

void MainAllController::StartStopReplay() {
  if (TractorSceneManager* scene = Scene()) scene->Play();
}

void MainAllController::StopRecordReplay() {
  if (TractorSceneManager* scene = Scene()) scene->Stop();
}

void MainAllController::SetBehavior(int behaviorIndex) {
  if (TractorSceneManager* scene = Scene()) scene->SetBehavior(behaviorIndex);
  engine::Log::Info("Behavior has been changed to " + std::to_string(behaviorIndex));
}

void MainAllController::ChangeCamera() {
  if (TractorSceneManager* scene = Scene()) scene->ChangeCamera();
}

// Names no vehicle, so the choice of which one to move is the manager's; the overload below takes
// it from the caller.
void MainAllController::Transport(const engine::Vector3& position, const engine::Quaternion& rotation) {
  if (TractorSceneManager* scene = Scene()) scene->Transport(position, rotation);
}

void MainAllController::Transport(TractorController* vehicle, const engine::Vector3& position,
                                  const engine::Quaternion& rotation) {
  if (TractorSceneManager* scene = Scene()) scene->Transport(vehicle, position, rotation);
}

void MainAllController::CleanSkidmarks() {
  if (VMX_SkidmarksManager* marks = VMX_SkidmarksManager::Instance()) marks->CleanSkidmarks();
}

void MainAllController::CleanSkidmarks(int index) {
  if (VMX_SkidmarksManager* marks = VMX_SkidmarksManager::Instance()) marks->CleanSkidmarks(index);
}

// Only raises a flag on the vehicle's damage part, so the repair is not done by this call itself.
// A vehicle without a damage part is skipped.
void MainAllController::Repair(TractorController* carController) {
  if (engine::Exists(carController) && carController->damage) carController->damage->repairNow = true;
}

// Repairs the active player vehicle through the overload above; with no scene manager or no active
// vehicle it does nothing.
void MainAllController::Repair() {
  TractorSceneManager* scene = Scene();
  if (!scene) return;
  if (TractorController* vehicle = scene->activePlayerVehicle.get()) Repair(vehicle);
}

}  // namespace game
