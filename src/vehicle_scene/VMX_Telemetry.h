#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Prefab.h"
#include "vehicle/FieldTable.h"

namespace game {

class TractorController;

// A debug read-out of the player vehicle: speed, engine, gearbox, pedals, assists and every wheel,
// sampled each frame into numbers and ready-made "name: value" lines. It draws nothing; a debug
// overlay (or a test) reads `lines`.
class VMX_Telemetry : public engine::Component {
 public:
  struct WheelReading {
    std::string name;
    bool grounded = false;
    int groundIndex = 0;
    float rpm = 0.0f;
    float motorTorque = 0.0f;
    float brakeTorque = 0.0f;
    float steerAngle = 0.0f;
    float forwardSlip = 0.0f;
    float sidewaysSlip = 0.0f;
    float suspensionForce = 0.0f;
  };

  engine::Ref<TractorController> vehicle;  // the scene manager's player vehicle, refreshed each frame

  bool hasVehicle = false;
  // The vehicle's fields of the same names, copied through the two field tables each frame.
  float speed = 0.0f;           ///< km/h
  float engineRPM = 0.0f;       ///< rpm
  int currentGear = 0;          ///< gear index, 0-based
  int direction = 1;            ///< 1 forward, -1 reverse, 0 neutral
  bool NGear = false;           ///< neutral
  bool changingGear = false;    ///< a shift is under way
  bool engineRunning = false;   ///< the engine runs
  float throttleInput = 0.0f;   ///< 0..1
  float brakeInput = 0.0f;      ///< 0..1
  float steerInput = 0.0f;      ///< -1..1
  float handbrakeInput = 0.0f;  ///< 0..1
  float clutchInput = 0.0f;     ///< 0..1, 1 = disengaged
  bool ABSAct = false;          ///< anti-lock releasing a brake
  bool TCSAct = false;          ///< traction control cutting torque
  bool ESPAct = false;          ///< stability control braking
  std::vector<WheelReading> wheels;

  // The read-out numbers above by name.
  static FieldTable<VMX_Telemetry> Fields();

  // "Speed: 42 km/h", "RPM: 2100", ... in a fixed order; empty without a vehicle.
  std::vector<std::string> lines;
  // One value of `lines` by its name ("Speed", "RPM", "Gear", ...); empty when absent.
  std::string Value(const std::string& name) const;

  void Update() override;

  // The template the scene manager copies when telemetry is switched on ("VMXTelemetry").
  static engine::Prefab Template();
  static void RegisterTemplate();

 private:
  void Sample(TractorController& car);
};

}  // namespace game
