#pragma once

#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "platform/physics/Rigidbody.h"
#include "vehicle/FieldTable.h"

namespace engine {
class ResourceContext;
}

namespace game {

// Starting values that the vehicle-building operations give new wheel colliders and bodies
// ("VMX Assets/VMX_InitialSettings"). Read while a vehicle is put together, never while it drives.
class VMX_InitialSettings {
 public:
  // The cached asset; loads it while empty; null when the asset is absent or unreadable.
  static VMX_InitialSettings* Instance();
  static void SetInstance(std::shared_ptr<VMX_InitialSettings> settings);
  static constexpr const char* kResourcePath = "VMX Assets/VMX_InitialSettings";

  // Wheel collider friction curves (slip as a ratio, value as a share of the load).
  float forwardExtremumSlip = 0.375f;    ///< forward peak slip, 0..10
  float forwardExtremumValue = 1.0f;     ///< forward peak grip, 0..10
  float forwardAsymptoteSlip = 0.8f;     ///< forward sliding slip, 0..10
  float forwardAsymptoteValue = 0.5f;    ///< forward sliding grip, 0..10
  float forwardStiffness = 1.25f;        ///< forward grip multiplier, 0..10
  float sidewaysExtremumSlip = 0.275f;   ///< sideways peak slip, 0..10
  float sidewaysExtremumValue = 1.0f;    ///< sideways peak grip, 0..10
  float sidewaysAsymptoteSlip = 0.5f;    ///< sideways sliding slip, 0..10
  float sidewaysAsymptoteValue = 0.75f;  ///< sideways sliding grip, 0..10
  float sidewaysStiffness = 1.25f;       ///< sideways grip multiplier, 0..10

  // Wheel collider suspension.
  float suspensionSpring = 45000.0f;  ///< spring rate (N/m), >= 0
  float suspensionDamping = 2500.0f;  ///< damper rate (N*s/m), >= 0
  float suspensionDistance = 0.2f;    ///< suspension travel (m), >= 0
  float forceAppPoint = 0.1f;         ///< where the tyre force acts along the suspension (m), 0..1

  // Vehicle body.
  float mass = 1500.0f;      ///< body mass (kg), > 0
  float drag = 0.01f;        ///< linear drag (1/s), >= 0
  float angularDrag = 0.5f;  ///< angular drag (1/s), >= 0
  engine::RigidbodyInterpolation interpolation = engine::RigidbodyInterpolation::Interpolate;  ///< pose smoothing

  // The numbers above, as the asset names them.
  static FieldTable<VMX_InitialSettings> Fields();

  static std::optional<VMX_InitialSettings> FromJson(const nlohmann::json& json, engine::ResourceContext& context);
};

}  // namespace game
