#pragma once

#include <memory>

#include "platform/core/Event.h"
#include "platform/core/VMX_Singleton.h"
#include "vehicle/VMX_Inputs.h"
#include "vehicle/VehicleServices.h"

namespace engine {
class InputActionAsset;
}  // namespace engine

namespace game {

// The input-action asset with the "Vehicle", "Camera" and "Optional" maps.
using VMX_InputActions = engine::InputActionAsset;

// Turns the driver's devices into one shared input record, refreshed every frame, and discrete
// commands into static events. With on-screen controls switched on, the analogue values come from
// InterfaceButton::mobileInputs instead of the action asset; the commands keep working either way.
//
// The events the vehicles listen to are the vehicle package's own (VehicleServices), so a vehicle
// never needs this class; the others belong to the camera, the scene manager and the recorders.
class VMX_InputManager : public engine::VMX_Singleton<VMX_InputManager> {
 public:
  VMX_InputManager();
  ~VMX_InputManager() override;

  // The record every controllable vehicle reads (by shared pointer, so they see each refresh).
  std::shared_ptr<VMX_Inputs> inputs;

  bool gyroUsed = false;              // tilt steering; the on-screen controls set it
  bool logitechSteeringUsed = false;  // a steering-wheel peripheral steers
  bool logitechHShifterUsed = false;  // an H shifter picks the gear
  int logitechGear = 0;               // the shifter's gear: -1 reverse, -2 neutral

  // The action asset, created and enabled on first use and kept for the run (across scenes).
  // Null when the asset file could not be read: then only the on-screen controls drive.
  static inline std::shared_ptr<VMX_InputActions> inputActions;

  // --- command events ---------------------------------------------------------------------------
  static inline engine::Event<>& OnStartStopEngine = VehicleServices::OnStartStopEngine;
  static inline engine::Event<>& OnLowBeamHeadlights = VehicleServices::OnLowBeamHeadlights;
  static inline engine::Event<>& OnHighBeamHeadlights = VehicleServices::OnHighBeamHeadlights;
  static inline engine::Event<> OnChangeCamera;
  static inline engine::Event<>& OnIndicatorLeft = VehicleServices::OnIndicatorLeft;
  static inline engine::Event<>& OnIndicatorRight = VehicleServices::OnIndicatorRight;
  static inline engine::Event<>& OnIndicatorHazard = VehicleServices::OnIndicatorHazard;
  static inline engine::Event<>& OnGearShiftUp = VehicleServices::OnGearShiftUp;
  static inline engine::Event<>& OnGearShiftDown = VehicleServices::OnGearShiftDown;
  static inline engine::Event<bool>& OnNGear = VehicleServices::OnNGear;
  static inline engine::Event<bool> OnSlowMotion;
  static inline engine::Event<> OnRecord;
  static inline engine::Event<> OnReplay;
  static inline engine::Event<bool> OnLookBack;
  static inline engine::Event<>& OnTrailerDetach = VehicleServices::OnTrailerDetach;

  // Hands the vehicle package its way to the shared record and the peripheral flags (asking creates
  // the manager). Done by the first input or scene manager that wakes; start-up code may call it
  // earlier. Until then vehicles keep reading their own records, which is what bare test tracks want.
  static void InstallVehicleServices();

  // Drops the static asset and its handlers (tests that want a first run again).
  static void ResetInputActions();

  void Awake() override;
  void Update() override;

  // One refresh of `inputs`: the frame hook's work, callable on its own.
  void RefreshInputs();

 private:
  static void CreateInputActions();
};

}  // namespace game
