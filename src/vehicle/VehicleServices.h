#pragma once

#include <functional>
#include <memory>

#include "platform/core/Event.h"
#include "vehicle/VMX_Inputs.h"

namespace game {

class TractorController;

// The vehicle package's link to the scene-wide services (the scene manager and the input manager)
// that live above it. Vehicles only ever talk to these through here, so they run (and are tested)
// without those services; each service fills its side when it comes up:
//  - the scene manager raises OnBehaviorChanged after selecting a preset and answers
//    activePlayerVehicle (it may alias its own event to this one);
//  - the input manager answers sharedInputs and the two peripheral flags, and raises the command
//    events below (again, its own static events may simply be references to these).
// Unset answers mean: no input manager (a vehicle keeps reading the record it has), no peripherals,
// no active player vehicle.
struct VehicleServices {
  // --- scene manager ---
  static inline engine::Event<> OnBehaviorChanged;
  static inline std::function<TractorController*()> activePlayerVehicle;

  // --- input manager ---
  static inline std::function<std::shared_ptr<VMX_Inputs>()> sharedInputs;
  static inline std::function<bool()> logitechSteeringUsed;
  static inline std::function<bool()> logitechHShifterUsed;

  static inline engine::Event<> OnStartStopEngine;
  static inline engine::Event<> OnLowBeamHeadlights;
  static inline engine::Event<> OnHighBeamHeadlights;
  static inline engine::Event<> OnIndicatorLeft;
  static inline engine::Event<> OnIndicatorRight;
  static inline engine::Event<> OnIndicatorHazard;
  static inline engine::Event<> OnGearShiftUp;
  static inline engine::Event<> OnGearShiftDown;
  static inline engine::Event<bool> OnNGear;
  static inline engine::Event<> OnTrailerDetach;

  static TractorController* ActivePlayerVehicle() { return activePlayerVehicle ? activePlayerVehicle() : nullptr; }
  static bool SteeringWheelUsed() { return logitechSteeringUsed && logitechSteeringUsed(); }
  static bool HShifterUsed() { return logitechHShifterUsed && logitechHShifterUsed(); }
  static std::shared_ptr<VMX_Inputs> SharedInputs() { return sharedInputs ? sharedInputs() : nullptr; }
};

}  // namespace game
