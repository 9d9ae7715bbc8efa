#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "vehicle/VehicleTypes.h"

namespace engine {
class SceneObject;
}

namespace game {

class TractorController;

// Samples the player's vehicle each frame into plain display values (read by TractorInterface on
// the same object and by anyone else) and turns the needle gauges. The values freeze while the
// vehicle cannot be driven by the player.
class InterfaceDashboard : public engine::Component {
 public:
  engine::Ref<TractorController> vehicle;
  bool autoAssignVehicle = true;

  // --- gauges (editor-set, each optional) -------------------------------------------------------
  engine::Ref<engine::SceneObject> RPMNeedle;
  engine::Ref<engine::SceneObject> KMHNeedle;
  engine::Ref<engine::SceneObject> turboGauge;
  engine::Ref<engine::SceneObject> turboNeedle;
  engine::Ref<engine::SceneObject> NOSGauge;
  engine::Ref<engine::SceneObject> NoSNeedle;
  engine::Ref<engine::SceneObject> heatGauge;
  engine::Ref<engine::SceneObject> heatNeedle;
  engine::Ref<engine::SceneObject> fuelGauge;
  engine::Ref<engine::SceneObject> fuelNeedle;

  // --- display values ---------------------------------------------------------------------------
  float RPM = 0.0f;   // rpm
  float KMH = 0.0f;   // km/h
  int direction = 1;  // 1 forward, -1 reverse, 0 neutral
  float Gear = 0.0f;  // 0-based gear index
  bool changingGear = false;
  bool NGear = false;
  bool ABS = false;
  bool ESP = false;
  bool Park = false;
  bool Headlights = false;
  IndicatorsOn indicators = IndicatorsOn::Off;

  void Update() override;

 private:
  float RPMNeedleRotation = 0.0f;
  float KMHNeedleRotation = 0.0f;
  float BoostNeedleRotation = 0.0f;
  float NoSNeedleRotation = 0.0f;
  float heatNeedleRotation = 0.0f;
  float fuelNeedleRotation = 0.0f;
};

}  // namespace game
