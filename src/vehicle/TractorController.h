#pragma once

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

  // --- control flags --------------------------------------------------------------------------
  bool canControl = true;
  bool isGrounded = false;
  bool overrideBehavior = false;
  bool overrideInputs = false;
  bool externalController = false;

  // --- wheels and models ----------------------------------------------------------------------
  engine::Ref<engine::SceneObject> FrontLeftWheelTransform, FrontRightWheelTransform;
  engine::Ref<engine::SceneObject> RearLeftWheelTransform, RearRightWheelTransform;
  std::vector<engine::Ref<engine::SceneObject>> ExtraRearWheelsTransform;
  engine::Ref<Wheel_Colliders> FrontLeftWheelCollider, FrontRightWheelCollider;
  engine::Ref<Wheel_Colliders> RearLeftWheelCollider, RearRightWheelCollider;
  std::vector<engine::Ref<Wheel_Colliders>> ExtraRearWheelsCollider;
  bool hasExtraWheels = false;
  bool overrideAllWheels = false;
  int poweredWheels = 0;
  WheelType wheelTypeChoise = WheelType::RWD;

  // Every wheel below the vehicle (inactive ones too), gathered on first use; destroyed ones drop out.
  const std::vector<Wheel_Colliders*>& AllWheelColliders();
  const std::vector<VMX_Light*>& AllLights();

  // --- steering -------------------------------------------------------------------------------
  engine::Ref<engine::SceneObject> SteeringWheel;
  engine::Quaternion orgSteeringWheelRot = engine::Quaternion::identity;
  SteeringWheelRotateAround steeringWheelRotateAround = SteeringWheelRotateAround::ZAxis;
  float steeringWheelAngleMultiplier = 11.0f;
  SteeringType steeringType = SteeringType::Curve;
  std::shared_ptr<engine::AnimationCurve> steerAngleCurve;  // shared with the preset that set it
  float steerAngle = 40.0f;
  float orgSteerAngle = 0.0f;
  float highspeedsteerAngle = 5.0f;
  float highspeedsteerAngleAtspeed = 120.0f;
  bool useSteeringLimiter = true;
  bool useCounterSteering = true;
  bool useSteeringSensitivity = true;
  float counterSteeringFactor = 0.5f;
  float steeringSensitivityFactor = 1.0f;
  float oldSteeringInput = 0.0f;
  float steeringDifference = 0.0f;

  // --- body -----------------------------------------------------------------------------------
  engine::Rigidbody* Rigid();
  engine::Ref<engine::SceneObject> COM;
  COMAssisterTypes COMAssister = COMAssisterTypes::Off;
  float antiRollFrontHorizontal = 1000.0f;
  float antiRollRearHorizontal = 1000.0f;
  float antiRollVertical = 0.0f;
  float brakeTorque = 2000.0f;
  float downForce = 25.0f;
  float speed = 0.0f;
  float maxspeed = 240.0f;
  float resetTime = 0.0f;

  // --- engine ---------------------------------------------------------------------------------
  engine::AnimationCurve engineTorqueCurve;
  bool autoGenerateEngineRPMCurve = true;
  float maxEngineTorque = 300.0f;
  float maxEngineTorqueAtRPM = 5500.0f;
  float minEngineRPM = 800.0f;
  float maxEngineRPM = 7000.0f;
  float engineRPM = 0.0f;
  float engineRPMRaw = 0.0f;
  float engineInertia = 0.15f;
  bool useRevLimiter = true;
  bool useExhaustFlame = true;
  bool RunEngineAtAwake = true;
  bool engineRunning = false;
  float oldEngineTorque = 0.0f;
  float oldMaxTorqueAtRPM = 0.0f;
  float oldMinEngineRPM = 0.0f;
  float oldMaxEngineRPM = 0.0f;

  // --- fuel and heat --------------------------------------------------------------------------
  bool useFuelConsumption = false;
  float fuelTankCapacity = 62.0f;
  float fuelTank = 62.0f;
  float fuelConsumptionRate = 0.1f;
  bool useEngineHeat = false;
  float engineHeat = 15.0f;
  float engineCoolingWaterThreshold = 90.0f;
  float engineHeatRate = 1.0f;
  float engineCoolRate = 1.0f;

  // --- gearbox --------------------------------------------------------------------------------
  std::vector<Gear> gears;
  int totalGears = 6;
  int currentGear = 0;
  bool NGear = false;
  float finalRatio = 3.23f;
  float gearShiftingDelay = 0.35f;
  float gearShiftingThreshold = 0.75f;
  float clutchInertia = 0.25f;
  float gearShiftUpRPM = 6500.0f;
  float gearShiftDownRPM = 3500.0f;
  bool changingGear = false;
  int direction = 1;  // 1 forward, -1 reverse, 0 neutral
  bool canGoReverseNow = false;
  float launched = 0.0f;
  bool AutoReverse = true;
  bool AutomaticGear = true;
  bool semiAutomaticGear = false;
  bool UseAutomaticClutch = true;

  // --- sound ----------------------------------------------------------------------------------
  AudioType audioType = AudioType::OneSource;
  bool autoCreateEngineOffSounds = true;
  std::shared_ptr<engine::AudioClip> engineStartClip, engineClipHigh, engineClipMed, engineClipLow, engineClipIdle;
  std::shared_ptr<engine::AudioClip> engineClipHighOff, engineClipMedOff, engineClipLowOff;
  engine::Ref<engine::AudioSource> engineStartSound, engineSoundHigh, engineSoundMed, engineSoundLow, engineSoundIdle;
  engine::Ref<engine::AudioSource> gearShiftingSound, engineSoundHighOff, engineSoundMedOff, engineSoundLowOff;
  engine::Ref<engine::AudioSource> crashSound, reversingSound, windSound, brakeSound, NOSSound, turboSound, blowSound;
  float minEngineSoundPitch = 0.75f;
  float maxEngineSoundPitch = 1.75f;
  float minEngineSoundVolume = 0.05f;
  float maxEngineSoundVolume = 0.85f;
  float idleEngineSoundVolume = 0.85f;
  engine::Vector3 engineSoundPosition{0.0f, 0.0f, 1.5f};
  engine::Vector3 gearSoundPosition{0.0f, -0.5f, 0.5f};
  engine::Vector3 turboSoundPosition{0.0f, 0.0f, 1.5f};
  engine::Vector3 exhaustSoundPosition{0.0f, -0.5f, -2.0f};
  engine::Vector3 windSoundPosition{0.0f, 0.0f, 2.0f};

  // --- inputs ---------------------------------------------------------------------------------
  std::shared_ptr<VMX_Inputs> inputs = std::make_shared<VMX_Inputs>();
  float throttleInput = 0.0f;
  float brakeInput = 0.0f;
  float steerInput = 0.0f;
  float counterSteerInput = 0.0f;
  float clutchInput = 0.0f;
  float handbrakeInput = 0.0f;
  float boostInput = 0.0f;
  float fuelInput = 0.0f;
  bool cutGas = false;
  bool permanentGas = false;
  bool lowBeamHeadLightsOn = false;
  bool highBeamHeadLightsOn = false;
  IndicatorsOn indicatorsOn = IndicatorsOn::Off;
  float indicatorTimer = 0.0f;

  // --- damage and contact effects -------------------------------------------------------------
  std::unique_ptr<VMX_Damage> damage;
  bool useDamage = true;
  bool useCollisionParticles = true;
  bool useCollisionAudio = true;
  std::vector<engine::Ref<engine::ParticleSystem>> contactSparkeList;
  std::vector<engine::Ref<engine::ParticleSystem>> scratchSparkeList;
  int maximumContactSparkle = 5;
  engine::Ref<engine::SceneObject> allContactParticles;

  // --- assists --------------------------------------------------------------------------------
  float oldRotation = 0.0f;
  engine::Ref<engine::SceneObject> velocityDirection;
  engine::Ref<engine::SceneObject> steeringDirection;
  float velocityAngle = 0.0f;
  float angle = 0.0f;
  float angularVelo = 0.0f;
  bool ABS = true;
  bool TCS = true;
  bool ESP = true;
  bool steeringHelper = true;
  bool tractionHelper = true;
  bool angularDragHelper = false;
  float ABSThreshold = 0.35f;
  float TCSStrength = 0.5f;
  float ESPThreshold = 0.5f;
  float ESPStrength = 0.25f;
  float steerHelperLinearVelStrength = 0.1f;
  float steerHelperAngularVelStrength = 0.1f;
  float tractionHelperStrength = 0.1f;
  float angularDragHelperStrength = 0.1f;
  bool ABSAct = false;
  bool TCSAct = false;
  bool ESPAct = false;
  bool ESPBroken = false;
  float frontSlip = 0.0f;
  float rearSlip = 0.0f;
  bool underSteering = false;
  bool overSteering = false;
  bool driftingNow = false;
  float driftAngle = 0.0f;

  // --- boost ----------------------------------------------------------------------------------
  float turboBoost = 0.0f;
  float NoS = 100.0f;
  float NoSConsumption = 25.0f;
  float NoSRegenerateTime = 10.0f;
  bool useNOS = false;
  bool useTurbo = false;

  // --- trailer --------------------------------------------------------------------------------
  engine::Ref<VMX_TruckTrailer> attachedTrailer;  // set and cleared by the trailer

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
  bool HasRequiredParts();          // body, COM and the four wheels are there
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
  // Small sound-player helpers that tolerate a missing player.
  static bool IsPlaying(engine::AudioSource* source);
  static void PlayIfIdle(engine::AudioSource* source);
  static void StopPlaying(engine::AudioSource* source);
  void PlayBlowOff();

  engine::Ref<engine::Rigidbody> rigid_;
  std::vector<engine::Ref<Wheel_Colliders>> wheelRefs_;
  std::vector<Wheel_Colliders*> wheels_;
  std::vector<engine::Ref<VMX_Light>> lightRefs_;
  std::vector<VMX_Light*> lights_;

  engine::Event<>::Token behaviorToken_ = 0;
  std::vector<std::pair<engine::Event<>*, engine::Event<>::Token>> inputTokens_;
  engine::Event<bool>::Token nGearToken_ = 0;
};

}  // namespace game
