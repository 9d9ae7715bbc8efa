#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Prefab.h"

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
  float speed = 0.0f;      // km/h
  float engineRPM = 0.0f;
  int currentGear = 0;
  int direction = 1;
  bool NGear = false;
  bool changingGear = false;
  bool engineRunning = false;
  float throttleInput = 0.0f;
  float brakeInput = 0.0f;
  float steerInput = 0.0f;
  float handbrakeInput = 0.0f;
  float clutchInput = 0.0f;
  bool ABSAct = false;
  bool TCSAct = false;
  bool ESPAct = false;
  std::vector<WheelReading> wheels;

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
