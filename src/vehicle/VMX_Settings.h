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
#include "vehicle/FieldTable.h"
#include "vehicle/VehicleTypes.h"

namespace engine {
class AudioClip;
class AudioMixerGroup;
class ResourceContext;
}  // namespace engine

namespace game {

// One behaviour preset: the assist switches a vehicle gets and the ranges its own tuning is held in.
struct BehaviorType {
  std::string behaviorName;  ///< display name of the preset

  // Switches handed to the vehicle as they are.
  bool steeringHelper = true;               ///< steer helper on
  bool tractionHelper = true;               ///< traction helper on
  bool angularDragHelper = false;           ///< angular-drag helper on
  bool counterSteering = true;              ///< counter-steering on (useCounterSteering)
  bool limitSteering = true;                ///< steer lock falls with speed (useSteeringLimiter)
  bool steeringSensitivity = true;          ///< steering sensitivity filter on (useSteeringSensitivity)
  bool ABS = false;                         ///< anti-lock brakes on
  bool ESP = false;                         ///< stability control on
  bool TCS = false;                         ///< traction control on
  bool applyExternalWheelFrictions = false;  ///< wheels use the drift friction model
  bool applyRelativeTorque = false;         ///< steering adds a yaw torque while grounded

  SteeringType steeringType = SteeringType::Curve;  ///< steering model handed to the vehicle
  // Steer angle (degrees) over speed (km/h). Shared: a vehicle given this preset uses this very
  // curve object, so retuning the preset retunes every vehicle on it.
  std::shared_ptr<engine::AnimationCurve> steeringCurve = std::make_shared<engine::AnimationCurve>();
  COMAssisterTypes comAssister = COMAssisterTypes::Off;  ///< centre-of-mass shift handed to the vehicle

  // Ranges the vehicle's own tuning is clamped into (each Minimum <= its Maximum).
  float highSpeedSteerAngleMinimum = 2.5f;             ///< steer lock at speed (deg), 0..90
  float highSpeedSteerAngleMaximum = 10.0f;            ///< steer lock at speed (deg), 0..90
  float highSpeedSteerAngleAtspeedMinimum = 80.0f;     ///< speed of that lock (km/h), 0..500
  float highSpeedSteerAngleAtspeedMaximum = 200.0f;    ///< speed of that lock (km/h), 0..500
  float counterSteeringMinimum = 0.1f;                 ///< counter-steer factor, 0..1
  float counterSteeringMaximum = 1.0f;                 ///< counter-steer factor, 0..1
  float steeringSensitivityMinimum = 0.5f;             ///< steering sensitivity factor, 0..1
  float steeringSensitivityMaximum = 1.0f;             ///< steering sensitivity factor, 0..1
  float steerHelperAngularVelStrengthMinimum = 0.0f;   ///< steer helper yaw share, 0..1
  float steerHelperAngularVelStrengthMaximum = 1.0f;   ///< steer helper yaw share, 0..1
  float steerHelperLinearVelStrengthMinimum = 0.0f;    ///< steer helper velocity share, 0..1
  float steerHelperLinearVelStrengthMaximum = 1.0f;    ///< steer helper velocity share, 0..1
  float tractionHelperStrengthMinimum = 0.0f;          ///< traction helper strength, 0..1
  float tractionHelperStrengthMaximum = 1.0f;          ///< traction helper strength, 0..1
  float antiRollFrontHorizontalMinimum = 1000.0f;      ///< least front anti-roll stiffness (N per unit travel), >= 0
  float antiRollRearHorizontalMinimum = 1000.0f;       ///< least rear anti-roll stiffness (N per unit travel), >= 0
  float gearShiftingDelayMaximum = 0.15f;              ///< longest shift (s), >= 0
  float angularDrag = 0.1f;                            ///< body angular drag imposed (1/s), >= 0
  float angularDragHelperMinimum = 0.0f;               ///< angular-drag helper strength, 0..1
  float angularDragHelperMaximum = 1.0f;               ///< angular-drag helper strength, 0..1

  // Tyre curve points the wheels take (slip as a ratio, value as a share of the load).
  float forwardExtremumSlip = 0.4f;     ///< forward peak slip, 0..10
  float forwardExtremumValue = 1.0f;    ///< forward peak grip, 0..10
  float forwardAsymptoteSlip = 0.8f;    ///< forward sliding slip, 0..10
  float forwardAsymptoteValue = 0.5f;   ///< forward sliding grip, 0..10
  float sidewaysExtremumSlip = 0.2f;    ///< sideways peak slip, 0..10
  float sidewaysExtremumValue = 1.0f;   ///< sideways peak grip, 0..10
  float sidewaysAsymptoteSlip = 0.5f;   ///< sideways sliding slip, 0..10
  float sidewaysAsymptoteValue = 0.75f;  ///< sideways sliding grip, 0..10

  // The switches and numbers above, as the asset names them.
  static FieldTable<BehaviorType> Fields();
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
  // malformed (the next call tries again). Asked many times a step, so the loaded one is inline.
  static VMX_Settings* Instance() { return current_ ? current_ : LoadInstance(); }
  // Replaces the cached asset (tools and tests impose their own settings); null empties the cache.
  static void SetInstance(std::shared_ptr<VMX_Settings> settings);
  static constexpr const char* kResourcePath = "VMX Assets/VMX_Settings";

  // The preset in force: none while overrideBehavior is false or the index lies outside the list.
  // Asked by every wheel and the controller each step, so inline.
  BehaviorType* selectedBehaviorType() {
    if (!overrideBehavior) return nullptr;
    // The selection keeps the index in range; a stale one must still not reach past the list.
    if (behaviorSelectedIndex < 0 || behaviorSelectedIndex >= static_cast<int>(behaviorTypes.size())) return nullptr;
    return &behaviorTypes[static_cast<std::size_t>(behaviorSelectedIndex)];
  }

  // Every field is authored in the asset and only read while the game runs, except the preset
  // selection that the scene manager writes.
  int behaviorSelectedIndex = 0;       ///< the preset in force, an index into behaviorTypes
  bool overrideBehavior = true;        ///< presets are imposed at all
  bool overrideFPS = true;             ///< the scene manager caps the frame rate at maxFPS
  bool overrideFixedTimeStep = true;   ///< the scene manager sets the physics step to fixedTimeStep
  float fixedTimeStep = 0.02f;         ///< physics step (s), 0.001..0.1
  float maxAngularVelocity = 6.0f;     ///< spin cap of every vehicle body (rad/s), 0.1..1000
  int maxFPS = 60;                     ///< frame-rate cap (frames/s), 10..1000, -1 = none
  bool useFixedWheelColliders = true;  ///< wheel mass = vehicle mass / 15 when a wheel starts
  bool lockAndUnlockCursor = true;     ///< the scene manager locks the cursor while driving
  std::vector<BehaviorType> behaviorTypes;  ///< the behaviour presets
  bool autoReset = true;               ///< an overturned vehicle at rest is set upright

  engine::Prefab contactParticles;       ///< sparks of a hard contact
  engine::Prefab scratchParticles;       ///< sparks of a scrape
  engine::Prefab wheelDeflateParticles;  ///< effect of a tyre going flat

  Units units = Units::KMH;                    ///< speed unit of the dashboard only
  bool useTelemetry = false;                   ///< shifts are logged and the telemetry read-out is made
  MobileController mobileController = MobileController::TouchScreen;  ///< on-screen steering scheme
  bool mobileControllerEnabled = false;        ///< on-screen controls shown and used
  float UIButtonSensitivity = 10.0f;           ///< rise rate of a held pedal button (1/s), 0.01..1000
  float UIButtonGravity = 10.0f;               ///< fall rate of a released pedal button (1/s), 0.01..1000
  float gyroSensitivity = 2.0f;                ///< tilt-steering gain, -100..100 (negative inverts)
  engine::Prefab VMXTelemetry;                 ///< the telemetry read-out template
  bool dontUseAnyParticleEffects = false;      ///< no wheel particle effects at all
  bool dontUseSkidmarks = false;               ///< no skid marks

  std::shared_ptr<engine::AudioMixerGroup> audioMixer;  ///< output group of every vehicle sound
  std::string audioMixerName;                           ///< the group's name in the asset
  std::vector<std::shared_ptr<engine::AudioClip>> gearShiftingClips;  ///< one picked per gear change
  std::vector<std::shared_ptr<engine::AudioClip>> crashClips;         ///< one picked per hard contact
  std::shared_ptr<engine::AudioClip> reversingClip, windClip, brakeClip;  ///< the reverse, wind and brake loops
  std::shared_ptr<engine::AudioClip> wheelDeflateClip, wheelInflateClip, wheelFlatClip;  ///< tyre sounds
  std::shared_ptr<engine::AudioClip> bumpClip;              ///< suspension bump
  std::shared_ptr<engine::AudioClip> NOSClip, turboClip;    ///< boost and turbo loops
  std::vector<std::shared_ptr<engine::AudioClip>> blowoutClip;  ///< blow-off sounds, one picked each time

  float maxGearShiftingSoundVolume = 0.25f;  ///< gear-change volume, 0..1
  float maxCrashSoundVolume = 1.0f;          ///< full-scale crash volume, 0..1
  float maxWindSoundVolume = 0.1f;           ///< wind volume at 300 km/h, 0..1
  float maxBrakeSoundVolume = 0.1f;          ///< full-scale brake-hiss volume, 0..1

  // The plain switches and numbers above, as the asset names them.
  static FieldTable<VMX_Settings> Fields();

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

 private:
  static VMX_Settings* LoadInstance();
  static inline VMX_Settings* current_ = nullptr;  // what the loaded or installed asset is, null before
};

}  // namespace game
