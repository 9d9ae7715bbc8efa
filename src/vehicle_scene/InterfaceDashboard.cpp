/*
 * Reads the player's vehicle once per frame, shows the gauges for the features it uses, copies its
 * state into the public values and then derives and applies the needle angles. The angles are
 * worked out before any needle turns, and a needle that is not set is skipped.
 */
#include "vehicle_scene/InterfaceDashboard.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle_scene/TractorSceneManager.h"

namespace game {

namespace {

void ShowGauge(const engine::Ref<engine::SceneObject>& gauge, bool shown) {
  if (gauge.exists() && gauge->activeSelf() != shown) gauge->SetActive(shown);
}

// Gauge faces run clockwise, so the needle turns by minus the angle about z; x and y stay.
void TurnNeedle(const engine::Ref<engine::SceneObject>& needle, float angle) {
  if (!needle.exists()) return;
  engine::Vector3 e = needle->localEulerAngles();
  e.z = -angle;
  needle->setLocalEulerAngles(e);
}

}  // namespace

void InterfaceDashboard::Update() {
  TractorController* active = TractorSceneManager::Instance()->activePlayerVehicle.get();
  vehicle = engine::Ref<TractorController>(autoAssignVehicle ? active : nullptr);
  TractorController* v = vehicle.get();
  // Leaving here also keeps the gauges' visibility and the needles as they were.
  if (!v || !v->canControl || v->externalController) return;

  ShowGauge(NOSGauge, v->useNOS);
  ShowGauge(turboGauge, v->useTurbo);
  ShowGauge(heatGauge, v->useEngineHeat);
  ShowGauge(fuelGauge, v->useFuelConsumption);

  RPM = v->engineRPM;
  KMH = v->speed;
  direction = v->direction;
  Gear = static_cast<float>(v->currentGear);
  changingGear = v->changingGear;
  NGear = v->NGear;
  ABS = v->ABSAct;
  ESP = v->ESPAct;
  // Slight handbrake input, up to and including 0.1, does not light the parking lamp.
  Park = v->handbrakeInput > 0.1f;
  Headlights = v->lowBeamHeadLightsOn || v->highBeamHeadLightsOn;
  indicators = v->indicatorsOn;

  const VMX_Settings* settings = VMX_Settings::Instance();
  const bool mph = settings && settings->units == Units::MPH;
  // One degree per 50 rpm: 4500 rpm gives 90 degrees, and from 9000 rpm on the needle rests at
  // 180.
  RPMNeedleRotation = std::clamp(v->engineRPM / 50.0f, 0.0f, 180.0f);
  // One degree per unit of speed: 100 km/h turns the needle by 100, or by 62 in mph. KMH itself
  // stays in km/h.
  KMHNeedleRotation = mph ? v->speed * 0.62f : v->speed;
  // This gauge and the next three sweep 270 degrees at full scale, here at 30, so a boost of 15
  // gives 135.
  BoostNeedleRotation = v->turboBoost / 30.0f * 270.0f;
  NoSNeedleRotation = v->NoS / 100.0f * 270.0f;
  heatNeedleRotation = v->engineHeat / 110.0f * 270.0f;
  // An empty tank capacity would turn the needle by infinity.
  fuelNeedleRotation = v->fuelTankCapacity > 0.0f ? v->fuelTank / v->fuelTankCapacity * 270.0f : 0.0f;

  TurnNeedle(RPMNeedle, RPMNeedleRotation);
  TurnNeedle(KMHNeedle, KMHNeedleRotation);
  TurnNeedle(turboNeedle, BoostNeedleRotation);
  TurnNeedle(NoSNeedle, NoSNeedleRotation);
  TurnNeedle(heatNeedle, heatNeedleRotation);
  TurnNeedle(fuelNeedle, fuelNeedleRotation);
}

}  // namespace game
