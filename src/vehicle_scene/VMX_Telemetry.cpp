/*
 * Takes a fresh snapshot of the player's vehicle on each update. Update() finds the vehicle and
 * clears the old lists; Sample() then copies the fields that share a name in the two field tables,
 * reads the wheels, and formats both into text. The text is built last because it prints the
 * numbers just copied. Value() searches that text, so its answers are as old as the last Update().
 */
#include "vehicle_scene/VMX_Telemetry.h"

#include <cmath>
#include <cstdio>

#include "platform/core/SceneObject.h"
#include "platform/physics/WheelCollider.h"
#include "vehicle/TractorController.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/Wheel_Colliders.h"

namespace game {

namespace {

// NaN and infinity print as zero, so a bad physics value cannot put "nan" into a line.
// Fixed(41.6f, 0) gives "42".
std::string Fixed(float v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, std::isfinite(v) ? static_cast<double>(v) : 0.0);
  return buf;
}

const char* OnOff(bool b) { return b ? "On" : "Off"; }

// Neutral wins over direction. Sample() also passes true during a shift, so a gear change reads
// "N". Otherwise the 0-based index is raised by one: gear 2 going forward reads "3".
std::string GearText(int gear, int direction, bool neutral) {
  if (neutral) return "N";
  if (direction == -1) return "R";
  return std::to_string(gear + 1);
}

}  // namespace

void VMX_Telemetry::Update() {
  vehicle = engine::Ref<TractorController>(VehicleServices::ActivePlayerVehicle());
  TractorController* car = vehicle.get();
  hasVehicle = car != nullptr;
  // Cleared even when no vehicle is found, so no old text or wheels linger. The plain numbers such
  // as speed keep their last values then, so check hasVehicle before using them.
  lines.clear();
  wheels.clear();
  if (car) Sample(*car);
}

FieldTable<VMX_Telemetry> VMX_Telemetry::Fields() {
  using T = VMX_Telemetry;
  // The name strings are the keys that Sample() links on, so they must match the names in
  // TractorController's table.
  static constexpr Field<T> fields[] = {
      Num("speed", &T::speed, "km/h", 0),
      Num("engineRPM", &T::engineRPM, "rpm"),
      Num("currentGear", &T::currentGear, ""),
      Num("direction", &T::direction, "", -1, 1),
      Flag("NGear", &T::NGear),
      Flag("changingGear", &T::changingGear),
      Flag("engineRunning", &T::engineRunning),
      Num("throttleInput", &T::throttleInput, "", 0, 1),
      Num("brakeInput", &T::brakeInput, "", 0, 1),
      Num("steerInput", &T::steerInput, "", -1, 1),
      Num("handbrakeInput", &T::handbrakeInput, "", 0, 1),
      Num("clutchInput", &T::clutchInput, "", 0, 1),
      Flag("ABSAct", &T::ABSAct),
      Flag("TCSAct", &T::TCSAct),
      Flag("ESPAct", &T::ESPAct),
  };
  return fields;
}

void VMX_Telemetry::Sample(TractorController& car) {
  // Linked on the first call and shared by all later ones, so the name matching is not repeated
  // each frame.
  static const auto links = LinkByName(TractorController::Fields(), Fields());
  CopyFields(links, car, *this);

  for (Wheel_Colliders* wheel : car.AllWheelColliders()) {
    // Missing wheels are skipped, so an index into `wheels` need not match the vehicle's own wheel
    // order; go by the name.
    if (!engine::Exists(wheel)) continue;
    WheelReading r;
    r.name = wheel->sceneObject()->name();
    r.grounded = wheel->isGrounded;
    r.groundIndex = wheel->groundIndex;
    // Without a collider, rpm, torques and steer angle stay at their zero defaults, while slip and
    // ground data are still filled in.
    if (engine::WheelCollider* collider = wheel->WheelCollider()) {
      r.rpm = collider->rpm();
      r.motorTorque = collider->motorTorque;
      r.brakeTorque = collider->brakeTorque;
      r.steerAngle = collider->steerAngle;
    }
    r.forwardSlip = wheel->wheelSlipAmountForward;
    r.sidewaysSlip = wheel->wheelSlipAmountSideways;
    r.suspensionForce = wheel->wheelHit.force;
    wheels.push_back(std::move(r));
  }

  lines.push_back("Speed: " + Fixed(speed, 0) + " km/h");
  lines.push_back("RPM: " + Fixed(engineRPM, 0));
  lines.push_back("Gear: " + GearText(currentGear, direction, NGear || changingGear));
  lines.push_back("Engine: " + std::string(engineRunning ? "Running" : "Off"));
  lines.push_back("Throttle: " + Fixed(throttleInput, 2));
  lines.push_back("Brake: " + Fixed(brakeInput, 2));
  lines.push_back("Steer: " + Fixed(steerInput, 2));
  lines.push_back("Handbrake: " + Fixed(handbrakeInput, 2));
  lines.push_back("Clutch: " + Fixed(clutchInput, 2));
  lines.push_back(std::string("ABS: ") + OnOff(ABSAct));
  lines.push_back(std::string("TCS: ") + OnOff(TCSAct));
  lines.push_back(std::string("ESP: ") + OnOff(ESPAct));
  for (const WheelReading& w : wheels)
    lines.push_back(w.name + ": " + (w.grounded ? "ground " + std::to_string(w.groundIndex) : std::string("air")) +
                    ", " + Fixed(w.rpm, 0) + " rpm, motor " + Fixed(w.motorTorque, 0) + " Nm, brake " +
                    Fixed(w.brakeTorque, 0) + " Nm, slip " + Fixed(w.forwardSlip, 2) + "/" + Fixed(w.sidewaysSlip, 2));
}

// The ": " is part of the match, so a name must be complete. "Speed" on "Speed: 42 km/h" returns
// "42 km/h", unit included. The first match wins, so a wheel named like an earlier line is not
// reached.
std::string VMX_Telemetry::Value(const std::string& name) const {
  const std::string prefix = name + ": ";
  for (const std::string& line : lines)
    if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
  return {};
}

engine::Prefab VMX_Telemetry::Template() {
  engine::Prefab prefab;
  prefab.name = "VMXTelemetry";
  prefab.build = [](engine::SceneObject* parent) {
    engine::SceneObject* root = engine::SceneObject::Create("VMXTelemetry", parent);
    root->AddComponent<VMX_Telemetry>();
    return root;
  };
  return prefab;
}

void VMX_Telemetry::RegisterTemplate() {
  const engine::Prefab prefab = Template();
  engine::Prefabs::Register(prefab.name, prefab.build);
}

}  // namespace game
