#pragma once

#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"
#include "platform/scene/Prefab.h"
#include "vehicle/VehicleTypes.h"

namespace game {

class TractorController;

// The static front door to the vehicle package for game code and scene controls: every operation
// goes to the scene manager's instance unless it names a vehicle.
class MainAllController {
 public:
  MainAllController() = delete;

  // Builds the template at the pose and returns its controller (null when the template builds none).
  static TractorController* SpawnVMX(const engine::Prefab& vehiclePrefab, const engine::Vector3& position,
                                     const engine::Quaternion& rotation, bool registerAsPlayerVehicle,
                                     bool isControllable, bool isEngineRunning);

  static void RegisterPlayerVehicle(TractorController* vehicle);
  static void RegisterPlayerVehicle(TractorController* vehicle, bool isControllable);
  static void RegisterPlayerVehicle(TractorController* vehicle, bool isControllable, bool engineState);
  static void DeRegisterPlayerVehicle();

  static void SetControl(TractorController* vehicle, bool isControllable);
  static void SetEngine(TractorController* vehicle, bool engineState);

  static void SetMobileController(MobileController mobileController);

  static void StartStopRecord();
  static void StartStopReplay();
  static void StopRecordReplay();

  static void SetBehavior(int behaviorIndex);
  static void ChangeCamera();

  static void Transport(const engine::Vector3& position, const engine::Quaternion& rotation);
  static void Transport(TractorController* vehicle, const engine::Vector3& position,
                        const engine::Quaternion& rotation);

  static void CleanSkidmarks();
  static void CleanSkidmarks(int index);

  static void Repair(TractorController* carController);
  static void Repair();

  // Kept for controls bound to them; they change nothing.
  static void SetUnits() {}
  static void SetAutomaticGear() {}

  // The name the log line uses for a control scheme ("TouchScreen", "Gyro", ...).
  static const char* MobileControllerName(MobileController mobileController);
};

}  // namespace game
