#pragma once

#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "platform/physics/Rigidbody.h"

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

  // Wheel collider friction curves.
  float forwardExtremumSlip = 0.375f;
  float forwardExtremumValue = 1.0f;
  float forwardAsymptoteSlip = 0.8f;
  float forwardAsymptoteValue = 0.5f;
  float forwardStiffness = 1.25f;
  float sidewaysExtremumSlip = 0.275f;
  float sidewaysExtremumValue = 1.0f;
  float sidewaysAsymptoteSlip = 0.5f;
  float sidewaysAsymptoteValue = 0.75f;
  float sidewaysStiffness = 1.25f;

  // Wheel collider suspension.
  float suspensionSpring = 45000.0f;
  float suspensionDamping = 2500.0f;
  float suspensionDistance = 0.2f;
  float forceAppPoint = 0.1f;

  // Vehicle body.
  float mass = 1500.0f;
  float drag = 0.01f;
  float angularDrag = 0.5f;
  engine::RigidbodyInterpolation interpolation = engine::RigidbodyInterpolation::Interpolate;

  static std::optional<VMX_InitialSettings> FromJson(const nlohmann::json& json, engine::ResourceContext& context);
};

}  // namespace game
