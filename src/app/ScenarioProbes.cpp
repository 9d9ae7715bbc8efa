/*
 * Turns the state of a vehicle or a camera into JSON by field name, for the scenario's print step.
 * Each component has one table that pairs a name with a small reader function; checking, listing
 * and reading names all walk that table, so they cannot disagree about which names exist. The
 * readers pass through the ToJson overloads, which choose the JSON form from the C++ type, and
 * floats end up in FloatJson for rounding. The tables are built on first use and do not change
 * afterwards.
 */
#include "app/ScenarioProbes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <type_traits>

#include "camera/TractorCamera.h"
#include "platform/core/SceneObject.h"
#include "vehicle/TractorController.h"

namespace furrow {

namespace {

using Json = nlohmann::ordered_json;

// An overload of its own, so flags print as true and false; through the int one they would become
// 1 and 0.
Json ToJson(bool v) { return v; }
Json ToJson(int v) { return v; }
Json ToJson(float v) { return FloatJson(v); }
Json ToJson(const engine::Vector3& v) { return Json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z)}); }
Json ToJson(const std::string& v) { return v; }
// Scoped enums do not convert to int by themselves, so the cast is spelled out; the requires
// clause keeps other types out of this overload.
template <class E>
  requires std::is_enum_v<E>
Json ToJson(E v) {
  return static_cast<int>(v);
}

// One readable value of a component. The name is a bare pointer, which is enough because the
// tables hold string literals.
template <class T>
struct Field {
  const char* name;
  std::function<Json(const T&)> read;
};

// The field's spelling becomes its JSON name, so renaming the member also renames what scripts
// must ask for. Both macros expect an alias T for the component at the place of use.
#define F(field) {#field, [](const T& c) { return ToJson(c.field); }}
// For values that are not plain public members: expr is evaluated with c as the component.
#define GET(label, expr) {label, [](const T& c) { return ToJson(expr); }}

// A linear search that stops at the first match; null when no entry has the name.
template <class T>
Json Read(const std::vector<Field<T>>& table, const T& c, std::string_view name) {
  for (const Field<T>& f : table)
    if (name == f.name) return f.read(c);
  return nullptr;
}

template <class T>
std::vector<std::string> Names(const std::vector<Field<T>>& table) {
  std::vector<std::string> out;
  for (const Field<T>& f : table) out.emplace_back(f.name);
  return out;
}

// Built once, on the first call, as a function-local static. The name and position entries go
// through the scene object, so the component being read must be attached to one.
const std::vector<Field<game::TractorController>>& VehicleTable() {
  using T = game::TractorController;
  static const std::vector<Field<T>> table = {
    GET("name", c.sceneObject()->name()), GET("position", c.sceneObject()->position()),
    F(canControl), F(isGrounded), F(overrideBehavior), F(overrideInputs), F(externalController), F(hasExtraWheels),
    F(overrideAllWheels), F(poweredWheels), F(wheelTypeChoise), F(steeringWheelRotateAround),
    F(steeringWheelAngleMultiplier), F(steeringType), F(steerAngle), F(orgSteerAngle), F(highspeedsteerAngle),
    F(highspeedsteerAngleAtspeed), F(useSteeringLimiter), F(useCounterSteering), F(useSteeringSensitivity),
    F(counterSteeringFactor), F(steeringSensitivityFactor), F(oldSteeringInput), F(steeringDifference),
    F(COMAssister), F(antiRollFrontHorizontal), F(antiRollRearHorizontal), F(antiRollVertical), F(brakeTorque),
    F(downForce), F(speed), F(maxspeed), F(resetTime), F(autoGenerateEngineRPMCurve), F(maxEngineTorque),
    F(maxEngineTorqueAtRPM), F(minEngineRPM), F(maxEngineRPM), F(engineRPM), F(engineRPMRaw), F(engineInertia),
    F(useRevLimiter), F(useExhaustFlame), F(RunEngineAtAwake), F(engineRunning), F(oldEngineTorque),
    F(oldMaxTorqueAtRPM), F(oldMinEngineRPM), F(oldMaxEngineRPM), F(useFuelConsumption), F(fuelTankCapacity),
    F(fuelTank), F(fuelConsumptionRate), F(useEngineHeat), F(engineHeat), F(engineCoolingWaterThreshold),
    F(engineHeatRate), F(engineCoolRate), F(totalGears), F(currentGear), F(NGear), F(finalRatio),
    F(gearShiftingDelay), F(gearShiftingThreshold), F(clutchInertia), F(gearShiftUpRPM), F(gearShiftDownRPM),
    F(changingGear), F(direction), F(canGoReverseNow), F(launched), F(AutoReverse), F(AutomaticGear),
    F(semiAutomaticGear), F(UseAutomaticClutch), F(audioType), F(autoCreateEngineOffSounds), F(minEngineSoundPitch),
    F(maxEngineSoundPitch), F(minEngineSoundVolume), F(maxEngineSoundVolume), F(idleEngineSoundVolume),
    F(engineSoundPosition), F(gearSoundPosition), F(turboSoundPosition), F(exhaustSoundPosition),
    F(windSoundPosition), F(throttleInput), F(brakeInput), F(steerInput), F(counterSteerInput), F(clutchInput),
    F(handbrakeInput), F(boostInput), F(fuelInput), F(cutGas), F(permanentGas), F(lowBeamHeadLightsOn),
    F(highBeamHeadLightsOn), F(indicatorsOn), F(indicatorTimer), F(useDamage), F(useCollisionParticles),
    F(useCollisionAudio), F(maximumContactSparkle), F(oldRotation), F(velocityAngle), F(angle), F(angularVelo),
    F(ABS), F(TCS), F(ESP), F(steeringHelper), F(tractionHelper), F(angularDragHelper), F(ABSThreshold),
    F(TCSStrength), F(ESPThreshold), F(ESPStrength), F(steerHelperLinearVelStrength),
    F(steerHelperAngularVelStrength), F(tractionHelperStrength), F(angularDragHelperStrength), F(ABSAct), F(TCSAct),
    F(ESPAct), F(ESPBroken), F(frontSlip), F(rearSlip), F(underSteering), F(overSteering), F(driftingNow),
    F(driftAngle), F(turboBoost), F(NoS), F(NoSConsumption), F(NoSRegenerateTime), F(useNOS), F(useTurbo),
  };
  return table;
}

// Works as the vehicle table does. An entry written with F needs a member that is accessible here;
// private state comes through an accessor and gets its label by hand.
const std::vector<Field<game::TractorCamera>>& CameraTable() {
  using T = game::TractorCamera;
  static const std::vector<Field<T>> table = {
    GET("name", c.sceneObject()->name()), GET("position", c.sceneObject()->position()),
    F(isRendering), F(cameraMode), F(TPSLockX), F(TPSLockY), F(TPSLockZ), F(TPSFreeFall), F(TPSDynamic),
    F(useTopCameraMode), F(useHoodCameraMode), F(useOrbitInTPSCameraMode), F(useOrbitInHoodCameraMode),
    F(useWheelCameraMode), F(useFixedCameraMode), F(useCinematicCameraMode), F(useOrthoForTopCamera),
    F(useOcclusion), F(occlusionLayerMask), F(useAutoChangeCamera), F(topCameraAngle), F(topCameraDistance),
    F(maximumZDistanceOffset), F(TPSDistance), F(TPSHeight), F(TPSRotationDamping), F(TPSTiltMaximum),
    F(TPSTiltMultiplier), F(TPSYaw), F(TPSPitch), F(TPSAutoFocus), F(TPSAutoReverse), F(TPSCollision),
    F(TPSOffset), F(targetFieldOfView), F(TPSMinimumFOV), F(TPSMaximumFOV), F(hoodCameraFOV), F(wheelCameraFOV),
    F(minimumOrtSize), F(maximumOrtSize), F(cameraSwitchCount), F(acceleration), F(lastVelocity),
    F(acceleration_Smoothed), F(zoomScrollMultiplier), F(minimumScroll), F(maximumScroll), F(minOrbitY),
    F(maxOrbitY), F(orbitXSpeed), F(orbitYSpeed), F(orbitSmooth), F(orbitReset), F(lookBackNow),
    // The private state, through its read-outs, by the names the fields have inside.
    GET("occluded", c.occludedNow()), GET("lastCameraMode", c.previousMode()), GET("direction", c.travelDirection()),
    GET("zoomScroll", c.currentZoomScroll()), GET("orbitX", c.currentOrbitX()), GET("orbitY", c.currentOrbitY()),
    GET("orbitX_Smoothed", c.smoothedOrbitX()), GET("orbitY_Smoothed", c.smoothedOrbitY()),
    GET("TPSTiltAngle", c.currentTiltAngle()), GET("topCameraDistanceOffset", c.topLookAhead()),
    GET("targetPosition", c.topTargetPosition()),
  };
  return table;
}

#undef F
#undef GET

}  // namespace

// Prints seven significant digits and parses the text back: 0.3f arrives as 0.30000001192...,
// becomes "0.3" and then the double 0.3, while 12345.678 becomes 12345.68. Large whole numbers are
// rounded too, so 123456789 turns into 123456800.
Json FloatJson(double value) {
  // JSON has no NaN or infinity, so both come out as null.
  if (!std::isfinite(value)) return nullptr;
  // Sign, seven digits, point and a three-digit exponent take 14 characters, so the text fits with
  // room to spare.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", value);
  return std::strtod(buf, nullptr);
}

// Needs no vehicle, so a name can be checked before a scene is loaded. ReadVehicleField cannot
// serve for that: its null also stands for a value that is not finite.
bool HasVehicleField(std::string_view name) {
  for (const auto& f : VehicleTable())
    if (name == f.name) return true;
  return false;
}

bool HasCameraField(std::string_view name) {
  for (const auto& f : CameraTable())
    if (name == f.name) return true;
  return false;
}

std::vector<std::string> VehicleFieldNames() { return Names(VehicleTable()); }
std::vector<std::string> CameraFieldNames() { return Names(CameraTable()); }

Json ReadVehicleField(const game::TractorController& vehicle, std::string_view name) {
  return Read(VehicleTable(), vehicle, name);
}

Json ReadCameraField(const game::TractorCamera& camera, std::string_view name) {
  return Read(CameraTable(), camera, name);
}

}  // namespace furrow
