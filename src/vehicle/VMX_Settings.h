#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/AnimationCurve.h"
#include "platform/scene/Prefab.h"
#include "vehicle/VehicleTypes.h"

namespace engine {
class AudioClip;
class AudioMixerGroup;
class ResourceContext;
}  // namespace engine

namespace game {

// One behaviour preset: the assist switches a vehicle gets and the ranges its own tuning is held in.
struct BehaviorType {
  std::string behaviorName;

  bool steeringHelper = true;
  bool tractionHelper = true;
  bool angularDragHelper = false;
  bool counterSteering = true;
  bool limitSteering = true;
  bool steeringSensitivity = true;
  bool ABS = false;
  bool ESP = false;
  bool TCS = false;
  bool applyExternalWheelFrictions = false;
  bool applyRelativeTorque = false;

  SteeringType steeringType = SteeringType::Curve;
  // Steer angle (degrees) over speed (km/h). Shared: a vehicle given this preset uses this very
  // curve object, so retuning the preset retunes every vehicle on it.
  std::shared_ptr<engine::AnimationCurve> steeringCurve = std::make_shared<engine::AnimationCurve>();
  COMAssisterTypes comAssister = COMAssisterTypes::Off;

  float highSpeedSteerAngleMinimum = 2.5f;
  float highSpeedSteerAngleMaximum = 10.0f;
  float highSpeedSteerAngleAtspeedMinimum = 80.0f;
  float highSpeedSteerAngleAtspeedMaximum = 200.0f;
  float counterSteeringMinimum = 0.1f;
  float counterSteeringMaximum = 1.0f;
  float steeringSensitivityMinimum = 0.5f;
  float steeringSensitivityMaximum = 1.0f;
  float steerHelperAngularVelStrengthMinimum = 0.0f;
  float steerHelperAngularVelStrengthMaximum = 1.0f;
  float steerHelperLinearVelStrengthMinimum = 0.0f;
  float steerHelperLinearVelStrengthMaximum = 1.0f;
  float tractionHelperStrengthMinimum = 0.0f;
  float tractionHelperStrengthMaximum = 1.0f;
  float antiRollFrontHorizontalMinimum = 1000.0f;
  float antiRollRearHorizontalMinimum = 1000.0f;
  float gearShiftingDelayMaximum = 0.15f;
  float angularDrag = 0.1f;
  float angularDragHelperMinimum = 0.0f;
  float angularDragHelperMaximum = 1.0f;

  float forwardExtremumSlip = 0.4f;
  float forwardExtremumValue = 1.0f;
  float forwardAsymptoteSlip = 0.8f;
  float forwardAsymptoteValue = 0.5f;
  float sidewaysExtremumSlip = 0.2f;
  float sidewaysExtremumValue = 1.0f;
  float sidewaysAsymptoteSlip = 0.5f;
  float sidewaysAsymptoteValue = 0.75f;
};

// The global vehicle settings asset ("VMX Assets/VMX_Settings"), loaded on first use and kept for
// the run. Every field is authored in the asset; the initialisers are those of a fresh asset.
//
// Templates are prefab names resolved through engine::Prefabs when used (content registers its
// prefabs at start-up, possibly after the asset was read). Clips are looked up by name through
// `clipLibrary` when content has installed one; until then they stay null and the vehicles are
// silent.
class VMX_Settings {
 public:
  // The cached asset; loads it while the cache is empty. Null only when the asset is absent or
  // malformed (the next call tries again).
  static VMX_Settings* Instance();
  // Replaces the cached asset (tools and tests impose their own settings); null empties the cache.
  static void SetInstance(std::shared_ptr<VMX_Settings> settings);
  static constexpr const char* kResourcePath = "VMX Assets/VMX_Settings";

  // The preset in force: none while overrideBehavior is false or the index lies outside the list.
  BehaviorType* selectedBehaviorType();

  int behaviorSelectedIndex = 0;
  bool overrideBehavior = true;
  bool overrideFPS = true;
  bool overrideFixedTimeStep = true;
  float fixedTimeStep = 0.02f;
  float maxAngularVelocity = 6.0f;
  int maxFPS = 60;
  bool useFixedWheelColliders = true;
  bool lockAndUnlockCursor = true;
  std::vector<BehaviorType> behaviorTypes;
  bool autoReset = true;

  engine::Prefab contactParticles;
  engine::Prefab scratchParticles;
  engine::Prefab wheelDeflateParticles;

  Units units = Units::KMH;
  bool useTelemetry = false;
  MobileController mobileController = MobileController::TouchScreen;
  bool mobileControllerEnabled = false;
  float UIButtonSensitivity = 10.0f;
  float UIButtonGravity = 10.0f;
  float gyroSensitivity = 2.0f;
  engine::Prefab VMXTelemetry;
  bool dontUseAnyParticleEffects = false;
  bool dontUseSkidmarks = false;

  std::shared_ptr<engine::AudioMixerGroup> audioMixer;  // output group of every vehicle sound
  std::string audioMixerName;                           // the group's name in the asset
  std::vector<std::shared_ptr<engine::AudioClip>> gearShiftingClips;
  std::vector<std::shared_ptr<engine::AudioClip>> crashClips;
  std::shared_ptr<engine::AudioClip> reversingClip, windClip, brakeClip;
  std::shared_ptr<engine::AudioClip> wheelDeflateClip, wheelInflateClip, wheelFlatClip;
  std::shared_ptr<engine::AudioClip> bumpClip;
  std::shared_ptr<engine::AudioClip> NOSClip, turboClip;
  std::vector<std::shared_ptr<engine::AudioClip>> blowoutClip;

  float maxGearShiftingSoundVolume = 0.25f;
  float maxCrashSoundVolume = 1.0f;
  float maxWindSoundVolume = 0.1f;
  float maxBrakeSoundVolume = 0.1f;

  // --- asset references by name -----------------------------------------------------------------
  // Finds a clip by the name the asset gives; content installs it once its clips exist.
  static inline std::function<std::shared_ptr<engine::AudioClip>(const std::string&)> clipLibrary;
  // Clip names as read from the asset, by field name ("windClip", "crashClips", ...).
  std::map<std::string, std::vector<std::string>> clipNames;
  // Fills the clip fields from clipNames through clipLibrary (done on load; call again after
  // installing a library later). Unknown names stay null.
  void ResolveClips();
  // The template itself, or the prefab registered under its name; empty when neither exists.
  static engine::Prefab Resolve(const engine::Prefab& prefab);
  static bool Holds(const engine::Prefab& prefab) { return static_cast<bool>(Resolve(prefab)); }

  static std::optional<VMX_Settings> FromJson(const nlohmann::json& json, engine::ResourceContext& context);
};

}  // namespace game
