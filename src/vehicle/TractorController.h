#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/AnimationCurve.h"
#include "platform/core/Event.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Vector3.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Prefab.h"
#include "vehicle/FieldTable.h"
#include "vehicle/Gear.h"
#include "vehicle/VMX_Core.h"
#include "vehicle/VMX_Inputs.h"
#include "vehicle/VehicleTypes.h"

namespace engine {
class AudioClip;
class AudioSource;
class ParticleSystem;
class Rigidbody;
class SceneObject;
}  // namespace engine

namespace game {

class Wheel_Colliders;
class VMX_Damage;
class VMX_Light;
class VMX_TruckTrailer;

// A drivable vehicle: driver inputs in, engine speed, drive and brake torque and steer angles out.
//
// What a vehicle is made of (a prefab builds exactly this, inside one engine::ActivationBatch so the
// fields below are filled before the hooks run):
//   root object  - engine::Rigidbody (mass ~ the tractor's), a collider for the body (BoxCollider or
//                  MeshCollider, possibly on children), and this TractorController;
//   "COM"        - child marker whose local position is the centre of mass; assign it to COM;
//   wheel models - the visible wheels (children anywhere below the root); assign them to
//                  FrontLeftWheelTransform ... RearRightWheelTransform (+ ExtraRearWheelsTransform);
//   "Wheel Colliders"/<model name> - one child per wheel at the wheel's centre, each holding an
//                  engine::WheelCollider (radius, suspension, friction) and a Wheel_Colliders; assign
//                  them to FrontLeftWheelCollider ... (+ ExtraRearWheelsCollider). The editor-style
//                  shortcut is VMX_Core::CreateWheelColliders(controller) once the models are set.
//   optional     - SteeringWheel (the cab's wheel model), VMX_Light components below the root.
// The controller creates the rest itself: "All Audio Sources", "All Contact Particles", and the two
// direction markers of the steer helper. It does nothing while the rigid body, COM or one of the
// four wheels is missing.
//
// Every frame: input stage, sounds, overturn check, damage, steering-wheel model, indicator clock,
// launch and drift measures. Every physics step: centre of mass, speed, torque curve and gear table
// upkeep, engine speed, steer lock, wheel drive, clutch and gearbox, anti-roll, rev limiter, turbo,
// boost, fuel, heat, helpers, stability check, preset yaw torque, downforce - in that order.
// The steps are public so that tools and tests can drive one stage on a vehicle without physics.
class TractorController : public VMX_Core {
 public:
  TractorController();
  ~TractorController() override;

  // Each section lists the tuning first (editor-set, read by the passes) and then the state the
  // passes write. Units as the vehicle code uses them: km/h, rpm, N·m, N, degrees, metres, seconds.

  // --- control flags --------------------------------------------------------------------------
  bool canControl = true;           ///< the driver (or the input manager) drives this vehicle
  bool overrideBehavior = false;    ///< this vehicle ignores the behaviour presets
  bool overrideInputs = false;      ///< `inputs` comes from another component, not the input manager
  bool externalController = false;  ///< game code writes the working inputs itself (rival, replay)
  bool isGrounded = false;          ///< state: any wheel touches ground, each physics step

  // --- wheels and models ----------------------------------------------------------------------
  engine::Ref<engine::SceneObject> FrontLeftWheelTransform, FrontRightWheelTransform;  ///< visible wheel models
  engine::Ref<engine::SceneObject> RearLeftWheelTransform, RearRightWheelTransform;    ///< visible wheel models
  std::vector<engine::Ref<engine::SceneObject>> ExtraRearWheelsTransform;  ///< models of extra rear axles
  engine::Ref<Wheel_Colliders> FrontLeftWheelCollider, FrontRightWheelCollider;  ///< the four wheels
  engine::Ref<Wheel_Colliders> RearLeftWheelCollider, RearRightWheelCollider;    ///< the four wheels
  std::vector<engine::Ref<Wheel_Colliders>> ExtraRearWheelsCollider;  ///< parallel to ExtraRearWheelsTransform
  bool hasExtraWheels = false;                 ///< extra rear axles are fitted
  bool overrideAllWheels = false;              ///< wheels keep their authored power, steer and brake roles
  WheelType wheelTypeChoise = WheelType::RWD;  ///< drive layout the wheels take their roles from
  int poweredWheels = 0;                       ///< state: wheels with canPower, each physics step

  // Every wheel below the vehicle (inactive ones too), gathered on first use; destroyed ones drop out.
  // Asked several times a step: the usual answer (every entry still alive) stays inline.
  const std::vector<Wheel_Colliders*>& AllWheelColliders() {
    if (stepWheels_) return *stepWheels_;
    return !wheelRefs_.empty() && AllAlive(wheelRefs_) ? wheels_ : GatherWheels();
  }
  const std::vector<VMX_Light*>& AllLights() {
    return !lightRefs_.empty() && AllAlive(lightRefs_) ? lights_ : GatherLights();
  }

  // --- steering -------------------------------------------------------------------------------
  engine::Ref<engine::SceneObject> SteeringWheel;  ///< the cab's steering-wheel model, optional
  SteeringWheelRotateAround steeringWheelRotateAround = SteeringWheelRotateAround::ZAxis;  ///< its spin axis
  float steeringWheelAngleMultiplier = 11.0f;  ///< wheel-model turn per degree of steer lock, 0..50
  SteeringType steeringType = SteeringType::Curve;           ///< how the steer lock follows speed
  // Steer lock (deg) over speed (km/h); shared with the preset that set it.
  std::shared_ptr<engine::AnimationCurve> steerAngleCurve;
  float highspeedsteerAngle = 5.0f;            ///< steer lock reached at highspeedsteerAngleAtspeed (deg), 0..90
  float highspeedsteerAngleAtspeed = 120.0f;   ///< speed of that lock (km/h), 0..500
  bool useSteeringLimiter = true;              ///< steer input held in while the wheels slide sideways
  bool useCounterSteering = true;              ///< the rear wheels' slide adds a counter-steer
  bool useSteeringSensitivity = true;          ///< steer input follows the driver at a limited rate
  float counterSteeringFactor = 0.5f;          ///< counter-steer share of the drift angle, 0..1
  float steeringSensitivityFactor = 1.0f;      ///< scale of that rate (5..10 per s at 1), 0..1
  float oldSteeringInput = 0.0f;               ///< held, not used
  float steeringDifference = 0.0f;             ///< held, not used
  float steerAngle = 40.0f;                    ///< state: steer lock at this speed (deg), 0..90; authored: at rest
  float orgSteerAngle = 0.0f;                  ///< state: steerAngle as authored, kept on creation (deg)
  engine::Quaternion orgSteeringWheelRot = engine::Quaternion::identity;  ///< state: wheel model's rest rotation

  // --- body -----------------------------------------------------------------------------------
  engine::Rigidbody* Rigid() {  // cached
    if (stepBody_) return stepBody_;
    if (engine::Rigidbody* rb = rigid_.get()) return rb;
    return FindRigid();
  }
  engine::Ref<engine::SceneObject> COM;              ///< centre-of-mass marker, a child of the vehicle
  COMAssisterTypes COMAssister = COMAssisterTypes::Off;  ///< centre-of-mass shift with yaw rate
  float antiRollFrontHorizontal = 1000.0f;           ///< front anti-roll stiffness (N per unit travel), 0..100000
  float antiRollRearHorizontal = 1000.0f;            ///< rear anti-roll stiffness (N per unit travel), 0..100000
  float antiRollVertical = 0.0f;                     ///< anti-pitch stiffness (N per unit travel), 0..100000
  float brakeTorque = 2000.0f;                       ///< full brake torque per wheel (N·m), 0..50000
  float downForce = 25.0f;                           ///< downforce per forward speed (N per m/s), 0..1000
  float maxspeed = 240.0f;                           ///< top speed the gear table is built for (km/h), 1..500
  float speed = 0.0f;                                ///< state: body speed (km/h), >= 0
  float resetTime = 0.0f;                            ///< state: time spent overturned at rest (s), 0..3

  // --- engine ---------------------------------------------------------------------------------
  engine::AnimationCurve engineTorqueCurve;  ///< torque (N·m) over engine speed (rpm)
  bool autoGenerateEngineRPMCurve = true;    ///< the torque curve follows the four values below
  float maxEngineTorque = 300.0f;            ///< peak torque (N·m), 0..5000
  float maxEngineTorqueAtRPM = 5500.0f;      ///< engine speed of the peak (rpm), 0..20000
  float minEngineRPM = 800.0f;               ///< idle speed (rpm), 0..20000
  float maxEngineRPM = 7000.0f;              ///< red line (rpm), 0..20000
  float engineInertia = 0.15f;               ///< how slowly the engine speed follows its target, 0.02..0.4
  bool useRevLimiter = true;                 ///< the throttle is cut at the red line
  bool useExhaustFlame = true;               ///< the exhaust shows flames on a cut
  bool RunEngineAtAwake = true;              ///< the engine runs from creation
  float engineRPM = 0.0f;                    ///< state: engine speed as shown and heard (rpm)
  float engineRPMRaw = 0.0f;                 ///< state: engine speed before smoothing (rpm)
  bool engineRunning = false;                ///< state: the engine runs
  // The values the torque curve was last built from, one key compared as a whole each step.
  float oldEngineTorque = 0.0f;    ///< state: maxEngineTorque of the last build (N·m)
  float oldMaxTorqueAtRPM = 0.0f;  ///< state: maxEngineTorqueAtRPM of the last build (rpm)
  float oldMinEngineRPM = 0.0f;    ///< state: minEngineRPM of the last build (rpm)
  float oldMaxEngineRPM = 0.0f;    ///< state: maxEngineRPM of the last build (rpm)

  // --- fuel and heat --------------------------------------------------------------------------
  bool useFuelConsumption = false;           ///< the engine burns fuel
  float fuelTankCapacity = 62.0f;            ///< tank size (l), 0..1000
  float fuelConsumptionRate = 0.1f;          ///< burn at 10000 rpm (l/s), 0..10
  bool useEngineHeat = false;                ///< the engine heats with speed
  float engineCoolingWaterThreshold = 90.0f;  ///< heat above which the radiator cools (°C), 15..120
  float engineHeatRate = 1.0f;               ///< heating at 10000 rpm (°C/s), 0..100
  float engineCoolRate = 1.0f;               ///< radiator cooling (°C/s), 0..100
  float fuelTank = 62.0f;                    ///< state: fuel left (l), 0..fuelTankCapacity
  float engineHeat = 15.0f;                  ///< state: engine temperature (°C), 15..120

  // --- gearbox --------------------------------------------------------------------------------
  std::vector<Gear> gears;             ///< the gear table; built on the first step that finds it empty
  int totalGears = 6;                  ///< forward gears, 1..8
  float finalRatio = 3.23f;            ///< final drive ratio, 0.1..20
  float gearShiftingDelay = 0.35f;     ///< length of a shift (s), 0..1
  float gearShiftingThreshold = 0.75f;  ///< share of a gear's top speed where the next is taken, 0.25..1
  float clutchInertia = 0.25f;         ///< clutch slip held at a full-throttle launch in first, 0..1
  float gearShiftUpRPM = 6500.0f;      ///< shift-up engine speed (rpm), 0..20000
  float gearShiftDownRPM = 3500.0f;    ///< shift-down engine speed (rpm), 0..20000
  bool AutoReverse = true;             ///< holding the brake at rest selects reverse
  bool AutomaticGear = true;           ///< the gearbox shifts by itself
  bool semiAutomaticGear = false;      ///< the driver shifts, the clutch is automatic
  bool UseAutomaticClutch = true;      ///< the clutch follows the wheel speed
  int currentGear = 0;                 ///< state: gear index, 0-based
  bool NGear = false;                  ///< state: neutral
  bool changingGear = false;           ///< state: a shift is under way
  int direction = 1;                   ///< state: 1 forward, -1 reverse, 0 neutral
  bool canGoReverseNow = false;        ///< state: slow enough to take reverse
  float launched = 0.0f;               ///< state: how long the throttle has been held, 0..1

  // --- sound ----------------------------------------------------------------------------------
  AudioType audioType = AudioType::OneSource;  ///< layers of the engine sound
  bool autoCreateEngineOffSounds = true;       ///< off-throttle layers made from the on-throttle clips
  // The engine clips: start, the on-throttle layers and idle, then the off-throttle layers.
  std::shared_ptr<engine::AudioClip> engineStartClip, engineClipHigh, engineClipMed, engineClipLow, engineClipIdle;
  std::shared_ptr<engine::AudioClip> engineClipHighOff, engineClipMedOff, engineClipLowOff;
  float minEngineSoundPitch = 0.75f;    ///< engine pitch at rest, 0..3
  float maxEngineSoundPitch = 1.75f;    ///< engine pitch at the red line, 0..3
  float minEngineSoundVolume = 0.05f;   ///< held, not used, 0..1
  float maxEngineSoundVolume = 0.85f;   ///< engine layers at full scale, 0..1
  float idleEngineSoundVolume = 0.85f;  ///< idle layer at rest, 0..1
  engine::Vector3 engineSoundPosition{0.0f, 0.0f, 1.5f};     ///< engine sounds, local to the vehicle (m)
  engine::Vector3 gearSoundPosition{0.0f, -0.5f, 0.5f};      ///< gear and reverse sounds, local (m)
  engine::Vector3 turboSoundPosition{0.0f, 0.0f, 1.5f};      ///< turbo sound, local (m)
  engine::Vector3 exhaustSoundPosition{0.0f, -0.5f, -2.0f};  ///< boost and blow-off sounds, local (m)
  engine::Vector3 windSoundPosition{0.0f, 0.0f, 2.0f};       ///< wind sound, local (m)
  // The players made on creation (and the one-shots of the moment).
  engine::Ref<engine::AudioSource> engineStartSound, engineSoundHigh, engineSoundMed, engineSoundLow, engineSoundIdle;
  engine::Ref<engine::AudioSource> gearShiftingSound, engineSoundHighOff, engineSoundMedOff, engineSoundLowOff;
  engine::Ref<engine::AudioSource> crashSound, reversingSound, windSound, brakeSound, NOSSound, turboSound, blowSound;

  // --- inputs ---------------------------------------------------------------------------------
  std::shared_ptr<VMX_Inputs> inputs = std::make_shared<VMX_Inputs>();  ///< the raw driver record, read each frame
  // The working inputs, written by the input stage (or by an external controller).
  float throttleInput = 0.0f;      ///< 0..1
  float brakeInput = 0.0f;         ///< 0..1
  float steerInput = 0.0f;         ///< right positive, -1..1
  float counterSteerInput = 0.0f;  ///< drift-angle steer, -1..1
  float clutchInput = 0.0f;        ///< 0..1, 1 = disengaged
  float handbrakeInput = 0.0f;     ///< 0..1
  float boostInput = 0.0f;         ///< 0..1
  float fuelInput = 0.0f;          ///< 0..1, 0 starves the engine
  bool cutGas = false;             ///< throttle forced to 0 (rev limiter, shift cut)
  bool permanentGas = false;       ///< the smoke preview holds the engine up
  bool lowBeamHeadLightsOn = false;   ///< low beams on
  bool highBeamHeadLightsOn = false;  ///< high beams on
  IndicatorsOn indicatorsOn = IndicatorsOn::Off;  ///< which indicators blink
  float indicatorTimer = 0.0f;     ///< blink clock (s), grows every frame

  // --- damage and contact effects -------------------------------------------------------------
  std::unique_ptr<VMX_Damage> damage;  ///< the damage model this vehicle owns
  bool useDamage = true;               ///< contacts deform and repair runs
  bool useCollisionParticles = true;   ///< contacts throw sparks
  bool useCollisionAudio = true;       ///< contacts make crash sounds
  int maximumContactSparkle = 5;       ///< spark effects kept per kind, 0..100
  std::vector<engine::Ref<engine::ParticleSystem>> contactSparkeList;  ///< state: hard-contact sparks
  std::vector<engine::Ref<engine::ParticleSystem>> scratchSparkeList;  ///< state: scrape sparks
  engine::Ref<engine::SceneObject> allContactParticles;  ///< state: holder of the spark effects

  // --- assists --------------------------------------------------------------------------------
  bool ABS = true;                              ///< anti-lock brakes
  bool TCS = true;                              ///< traction control
  bool ESP = true;                              ///< stability control
  bool steeringHelper = true;                   ///< steer helper
  bool tractionHelper = true;                   ///< traction helper
  bool angularDragHelper = false;               ///< angular-drag helper
  float ABSThreshold = 0.35f;                   ///< forward slip that releases a brake, 0..1
  float TCSStrength = 0.5f;                     ///< share of torque cut on a spinning wheel, 0..1
  float ESPThreshold = 0.5f;                    ///< slip that starts the stability brake, 0..1
  float ESPStrength = 0.25f;                    ///< stability brake share of brakeTorque, 0..1
  float steerHelperLinearVelStrength = 0.1f;    ///< steer helper velocity share, 0..1
  float steerHelperAngularVelStrength = 0.1f;   ///< steer helper yaw share, 0..1
  float tractionHelperStrength = 0.1f;          ///< traction helper strength, 0..1
  float angularDragHelperStrength = 0.1f;       ///< angular-drag helper strength, 0..1
  engine::Ref<engine::SceneObject> velocityDirection;  ///< state: steer helper's velocity marker
  engine::Ref<engine::SceneObject> steeringDirection;  ///< state: steer helper's steering marker
  float oldRotation = 0.0f;    ///< state: heading of the last step (deg), for the yaw change
  float velocityAngle = 0.0f;  ///< state: yaw rate scaled by forward speed (deg/s)
  float angle = 0.0f;          ///< state: angle between heading and velocity (rad)
  float angularVelo = 0.0f;    ///< state: yaw rate (rad/s)
  bool ABSAct = false;         ///< state: anti-lock is releasing a brake
  bool TCSAct = false;         ///< state: traction control is cutting torque
  bool ESPAct = false;         ///< state: stability control is braking
  bool ESPBroken = false;      ///< state: stability control failed (damage)
  float frontSlip = 0.0f;      ///< state: front axle sideways slip
  float rearSlip = 0.0f;       ///< state: rear axle sideways slip
  bool underSteering = false;  ///< state: the front slides
  bool overSteering = false;   ///< state: the rear slides
  bool driftingNow = false;    ///< state: |driftAngle| > 0.25
  float driftAngle = 0.0f;     ///< state: mean rear sideways slip

  // --- boost ----------------------------------------------------------------------------------
  bool useNOS = false;               ///< boost fitted
  bool useTurbo = false;             ///< turbo fitted
  float NoSConsumption = 25.0f;      ///< boost burn (units/s), 0..100
  float NoS = 100.0f;                ///< state: boost reserve, 0..100
  float NoSRegenerateTime = 10.0f;   ///< state: time since boost was last used (s)
  float turboBoost = 0.0f;           ///< state: turbo pressure, 0..30

  // --- trailer --------------------------------------------------------------------------------
  engine::Ref<VMX_TruckTrailer> attachedTrailer;  ///< set and cleared by the trailer

  // The plain numbers and switches above by name, with unit and range: the recorder, the telemetry
  // read-out and the lab trace copy through it.
  static FieldTable<TractorController> Fields();

  // --- events (shared by all vehicles) --------------------------------------------------------
  static inline engine::Event<TractorController*> OnVMXPlayerSpawned;
  static inline engine::Event<TractorController*> OnVMXPlayerDestroyed;
  static inline engine::Event<TractorController*, const engine::Collision&> OnVMXPlayerCollision;

  // --- operations other systems call ----------------------------------------------------------
  void StartEngine();
  void StartEngine(bool instantStart);
  void KillEngine();
  void KillOrStartEngine();
  void SetEngine(bool state);
  void SetCanControl(bool state) { canControl = state; }
  void SetExternalControl(bool state) { externalController = state; }
  void OverrideInputs(std::shared_ptr<VMX_Inputs> newInputs);
  void OverrideInputs(std::shared_ptr<VMX_Inputs> newInputs, bool enableExternalController);
  void DisableOverrideInputs();
  void DisableOverrideInputs(bool disableExternalController);
  void Repair();
  void DetachTrailer();
  void PreviewSmokeParticle(bool state);
  void GearShiftUp();
  void GearShiftDown();
  void GearShiftTo(int gear);
  void CheckBehavior();
  void ReCreateEngineTorqueCurve();
  // What the generated torque curve is built from (maxEngineTorque, maxEngineTorqueAtRPM,
  // minEngineRPM, maxEngineRPM), and the same four as of the last build (the old* fields).
  std::array<float, 4> TorqueCurveKey() const {
    return {maxEngineTorque, maxEngineTorqueAtRPM, minEngineRPM, maxEngineRPM};
  }
  std::array<float, 4> BuiltTorqueCurveKey() const {
    return {oldEngineTorque, oldMaxTorqueAtRPM, oldMinEngineRPM, oldMaxEngineRPM};
  }
  void InitGears();
  // The timed shift: cut, wait gearShiftingDelay, then take the gear (-1 = reverse).
  engine::Routine ChangeGear(int gear);

  // Building-time operation: body from VMX_InitialSettings, a fresh "COM", torque curve and the
  // default steering curve.
  void Reset();

  // --- read-only accessors --------------------------------------------------------------------
  bool runEngineAtAwake() const { return RunEngineAtAwake; }
  bool autoReverse() const { return AutoReverse; }
  bool automaticGear() const { return AutomaticGear; }
  bool useAutomaticClutch() const { return UseAutomaticClutch; }
  static std::vector<std::shared_ptr<engine::AudioClip>> GearShiftingClips();
  static std::vector<std::shared_ptr<engine::AudioClip>> CrashClips();
  static std::shared_ptr<engine::AudioClip> ReversingClip();
  static std::shared_ptr<engine::AudioClip> WindClip();
  static std::shared_ptr<engine::AudioClip> BrakeClip();
  static std::shared_ptr<engine::AudioClip> NOSClip();
  static std::shared_ptr<engine::AudioClip> TurboClip();
  static std::vector<std::shared_ptr<engine::AudioClip>> BlowClip();
  static engine::Prefab contactSparkle();
  static engine::Prefab scratchSparkle();

  // --- input-manager handlers (only while controllable and not externally driven) -------------
  void VMX_InputManager_OnStartStopEngine();
  void VMX_InputManager_OnLowBeamHeadlights();
  void VMX_InputManager_OnHighBeamHeadlights();
  void VMX_InputManager_OnIndicatorLeft();
  void VMX_InputManager_OnIndicatorRight();
  void VMX_InputManager_OnIndicatorHazard();
  void VMX_InputManager_OnGearShiftUp();
  void VMX_InputManager_OnGearShiftDown();
  void VMX_InputManager_OnNGear(bool state);
  void VMX_InputManager_OnTrailerDetach();

  // --- hooks ----------------------------------------------------------------------------------
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionStay(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;

  // --- the stages of a frame ------------------------------------------------------------------
  bool HasRequiredParts() {  // body, COM and the four wheels are there (asked every frame and step)
    return Rigid() && COM.exists() && FrontLeftWheelCollider.exists() && FrontRightWheelCollider.exists() &&
           RearLeftWheelCollider.exists() && RearRightWheelCollider.exists();
  }
  void Inputs(float dt);            // the whole input stage, reverse logic included
  void SteeringInputFilter(float rawSteer, float dt);
  void SteeringAssistance();
  // Reverse permission and the automatic change into and out of reverse; v = forward velocity, m/s.
  void ReverseLogic(float forwardVelocity);
  void OverturnCheck(float dt);
  void SteeringWheelModel(float dt);
  void Audio();                     // engine layers, wind and brake hiss

  // --- the stages of a physics step -----------------------------------------------------------
  void COMShift();
  float WheelRpmSum();              // |rpm| summed over the powered wheels
  // Engine speed from the clutch-weighted free-rev and wheel-driven targets.
  void EngineSpeed(float dt, float wheelRpmSum);
  void MaxSteerAngle();
  void WheelPass();
  void AutomaticClutch(float dt, float wheelRpmSum);
  void AutomaticGearbox();
  void AntiRollBars();
  void RevLimiter();
  void Turbo(float dt);
  void Boost(float dt);
  void Fuel(float dt);
  void EngineHeat(float dt);
  void SteerHelper(float dt);
  void TractionHelper();
  void AngularDragHelper();
  void ESPCheck();
  void PresetYawTorque();
  void DownForce();
  // The over-speed cut the wheels ask before applying drive torque: true = no torque.
  bool CheckOvertorque() const;
  void ReversingSoundUpdate();
  void TurboSoundUpdate(float dt);

  // --- pure rules, shared with tools ----------------------------------------------------------
  // Built-in ratios for a gearbox of n gears (all 0 for an unsupported count).
  static std::vector<float> GearRatios(int totalGears);
  // The gear table for n gears up to maxspeed, handing over at the threshold share of each top speed.
  static std::vector<Gear> BuildGears(int totalGears, float maxspeed, float gearShiftingThreshold);
  // The default steer-angle curve: 40 degrees at rest, 10 at 120 km/h, 7 at 200 km/h.
  static engine::AnimationCurve DefaultSteerAngleCurve();
  // Centre-of-mass shift factor per yaw rate.
  static float COMAssisterFactor(COMAssisterTypes type);

  // --- sound and effects set-up ---------------------------------------------------------------
  void CreateAudios();
  void EnsureBoostSounds();
  void EnsureTurboSound();

 private:
  engine::Routine VMXPlayerSpawned();
  engine::Routine StartEngineDelayed();
  void Subscribe();
  void Unsubscribe();
  void FillSparkPool(std::vector<engine::Ref<engine::ParticleSystem>>& pool, const engine::Prefab& prefab);
  float ForwardVelocity();
  engine::Rigidbody* FindRigid();
  template <class T>
  static bool AllAlive(const std::vector<engine::Ref<T>>& refs) {
    for (const auto& r : refs)
      if (!r.exists()) return false;
    return true;
  }
  const std::vector<Wheel_Colliders*>& GatherWheels();
  const std::vector<VMX_Light*>& GatherLights();
  // Small sound-player helpers that tolerate a missing player.
  static bool IsPlaying(engine::AudioSource* source);
  static void PlayIfIdle(engine::AudioSource* source);
  static void StopPlaying(engine::AudioSource* source);
  void PlayBlowOff();

  engine::Ref<engine::Rigidbody> rigid_;
  // The body and the wheel list as the physics step found them, held for the length of the step:
  // nothing the step does destroys a component at once (destruction waits for the end of the frame),
  // so they stay the answers of Rigid() and AllWheelColliders() until it ends.
  engine::Rigidbody* stepBody_ = nullptr;
  const std::vector<Wheel_Colliders*>* stepWheels_ = nullptr;
  // What the anti-roll bars measured this physics step, for the passes later in the same step
  // (nothing in between moves the body, its centre of mass or a wheel, or steps the physics): the
  // body's world centre of mass for the downforce and its rotation for the yaw torques, and whether
  // any of the four wheels touches ground and whether each has a ground point (a wheel off the ground
  // reads a cleared hit, at zero), for the grounded check and the steer helper when the wheels are
  // just those four.
  bool stepMeasured_ = false;
  engine::Vector3 stepCom_{};
  engine::Quaternion stepRotation_{};
  std::array<const Wheel_Colliders*, 4> stepCorners_{};
  bool stepAnyCornerGrounded_ = false;
  bool stepCornersGrounded_ = false;
  // The wheel list is the four corners in order and they were measured this step.
  bool StepWheelsAreCorners(const std::vector<Wheel_Colliders*>& wheels) const {
    return stepMeasured_ && wheels.size() == 4 && wheels[0] == stepCorners_[0] && wheels[1] == stepCorners_[1] &&
           wheels[2] == stepCorners_[2] && wheels[3] == stepCorners_[3];
  }
  // The steer helper's marker rotation, remade only when the front wheel's angle changes.
  bool steerMarkValid_ = false;
  float steerMarkAngle_ = 0.0f;
  engine::Quaternion steerMarkRotation_ = engine::Quaternion::identity;
  std::vector<engine::Ref<Wheel_Colliders>> wheelRefs_;
  std::vector<Wheel_Colliders*> wheels_;
  std::vector<engine::Ref<VMX_Light>> lightRefs_;
  std::vector<VMX_Light*> lights_;

  engine::Event<>::Token behaviorToken_ = 0;
  std::vector<std::pair<engine::Event<>*, engine::Event<>::Token>> inputTokens_;
  engine::Event<bool>::Token nGearToken_ = 0;
};

}  // namespace game
