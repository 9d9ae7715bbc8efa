/*
 * Drives a vehicle through its life: Awake prepares wheels, curves and sounds, OnEnable clears the
 * transient driving state and subscribes to the shared input events, and OnDisable and OnDestroy
 * drop those subscriptions. Update does the per-frame work, while FixedUpdate runs the driving
 * stages in a fixed order, with the body and wheel list held in step fields for its duration. The
 * engine operations meet both loops through `engineRunning` and `fuelInput`. Input events pass a
 * check on who controls the vehicle before they change its state or call the same operations other
 * code uses.
 */
#include "vehicle/TractorController.h"

#include "platform/app/Log.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Mathf.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "vehicle/VMX_Damage.h"
#include "vehicle/VMX_InitialSettings.h"
#include "vehicle/VMX_Light.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle/VMX_TruckTrailer.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/Wheel_Colliders.h"

// Lifecycle, the per-frame and per-step order, and the operations other systems call. The stages
// themselves live in TractorControllerInput.cpp, TractorControllerDrivetrain.cpp,
// TractorControllerAssists.cpp, TractorControllerAudio.cpp and TractorControllerEffects.cpp.

namespace game {

using engine::Mathf;

TractorController::TractorController() : damage(std::make_unique<VMX_Damage>()) {
  // A vehicle put together in code starts as a freshly added one in the editor would: with the torque
  // curve of its engine values and the default steering curve, so it drives without authoring either.
  ReCreateEngineTorqueCurve();
  steerAngleCurve = std::make_shared<engine::AnimationCurve>(DefaultSteerAngleCurve());
}

// Defaulted here, where VMX_Damage is a complete type, which deleting it through a unique_ptr
// requires.
TractorController::~TractorController() = default;

namespace {

// The components of type T under `root` (inactive ones too), gathered into `refs` on first use; `out`
// gets the ones still alive, and the destroyed ones drop out of `refs`.
template <class T>
const std::vector<T*>& GatherAlive(engine::SceneObject* root, std::vector<engine::Ref<T>>& refs, std::vector<T*>& out) {
  // The hierarchy is searched only while `refs` is empty. A component added later is therefore not
  // picked up as long as an earlier one is alive; once all of them are destroyed, the next call
  // but one at the latest searches again. A vehicle with no such component searches on every call.
  if (refs.empty() && root) {
    for (T* c : root->GetComponentsInChildren<T>(true)) refs.emplace_back(c);
  }
  // `out` is refilled in place and returned by reference, so a list kept from an earlier call
  // changes with the next one. Copy it if it has to outlast that.
  out.clear();
  std::vector<engine::Ref<T>> alive;
  for (const auto& r : refs)
    if (r.exists()) {
      out.push_back(r.get());
      alive.push_back(r);
    }
  refs = std::move(alive);
  return out;
}

}  // namespace

// --- neighbours ----------------------------------------------------------------------------------

engine::Rigidbody* TractorController::FindRigid() {
  // Looks the body up anew on each call and stores the result even when there is none, replacing
  // the earlier reference.
  rigid_ = engine::Ref<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
  return rigid_.get();
}

const std::vector<Wheel_Colliders*>& TractorController::GatherWheels() { return GatherAlive(sceneObject(), wheelRefs_, wheels_); }

const std::vector<VMX_Light*>& TractorController::GatherLights() { return GatherAlive(sceneObject(), lightRefs_, lights_); }

// Turns the world velocity into the vehicle's own axes and takes the part along its nose, in
// metres per second. The sign gives the direction: rolling straight back at 10 m/s yields -10,
// while sliding purely sideways yields 0. Without a body or an object the result is 0.
float TractorController::ForwardVelocity() {
  engine::Rigidbody* rb = Rigid();
  if (!rb || !sceneObject()) return 0.0f;
  return sceneObject()->InverseTransformDirection(rb->velocity()).z;
}

// --- lifecycle -----------------------------------------------------------------------------------

void TractorController::Awake() {
  VMX_Settings* settings = VMX_Settings::Instance();
  if (engine::Rigidbody* rb = Rigid(); rb && settings) rb->maxAngularVelocity = settings->maxAngularVelocity;

  gearShiftingThreshold = Mathf::Clamp(gearShiftingThreshold, 0.25f, 1.0f);
  // An inertia far above the usable range is a leftover of older tuning: fall back to the default.
  if (engineInertia > 0.4f)
    engineInertia = 0.15f;
  else
    engineInertia = Mathf::Clamp(engineInertia, 0.02f, 0.4f);

  // The torque curve is kept as authored until one of its inputs changes (and, with auto-generation
  // off, for good).
  if (engineTorqueCurve.length() == 0) ReCreateEngineTorqueCurve();
  oldEngineTorque = maxEngineTorque;
  oldMaxTorqueAtRPM = maxEngineTorqueAtRPM;
  oldMinEngineRPM = minEngineRPM;
  oldMaxEngineRPM = maxEngineRPM;

  // The vehicle's own transform references replace whatever model a wheel collider held before,
  // even when the reference here is empty.
  if (FrontLeftWheelCollider) FrontLeftWheelCollider->wheelModel = FrontLeftWheelTransform;
  if (FrontRightWheelCollider) FrontRightWheelCollider->wheelModel = FrontRightWheelTransform;
  if (RearLeftWheelCollider) RearLeftWheelCollider->wheelModel = RearLeftWheelTransform;
  if (RearRightWheelCollider) RearRightWheelCollider->wheelModel = RearRightWheelTransform;
  // Extra wheels pair with their models by index. With four colliders and two transforms,
  // colliders 2 and 3 keep the model they already have.
  for (std::size_t i = 0; i < ExtraRearWheelsCollider.size(); ++i)
    if (ExtraRearWheelsCollider[i] && i < ExtraRearWheelsTransform.size())
      ExtraRearWheelsCollider[i]->wheelModel = ExtraRearWheelsTransform[i];

  orgSteerAngle = steerAngle;

  allContactParticles = engine::Ref<engine::SceneObject>(engine::SceneObject::Create("All Contact Particles", sceneObject()));

  CreateAudios();

  if (!overrideBehavior) CheckBehavior();

  // Starts the engine without the start sound and the one-second wait of StartEngineDelayed. With
  // the flag already set when OnEnable runs, the engine speed there begins at idle.
  if (RunEngineAtAwake || externalController) {
    engineRunning = true;
    fuelInput = 1.0f;
  }

  if (!steerAngleCurve || steerAngleCurve->length() == 0)
    steerAngleCurve = std::make_shared<engine::AnimationCurve>(DefaultSteerAngleCurve());
}

// Clears what belongs to one stretch of driving, so that a vehicle switched off and on again
// starts at gear index 0, facing forward, with no leftover pedal or steering input. Whether the
// engine runs, the fuel input and the lights are not reset here.
void TractorController::OnEnable() {
  changingGear = NGear = cutGas = permanentGas = false;
  ABSAct = TCSAct = ESPAct = false;
  underSteering = overSteering = driftingNow = false;
  currentGear = 0;
  direction = 1;
  driftAngle = oldRotation = angularVelo = frontSlip = rearSlip = velocityAngle = angle = launched = resetTime = 0.0f;
  throttleInput = brakeInput = steerInput = counterSteerInput = clutchInput = handbrakeInput = boostInput = 0.0f;
  // Only a running engine is put at idle speed; for a stopped one both values stay as they were.
  if (engineRunning) engineRPM = engineRPMRaw = minEngineRPM;

  StartCoroutine(VMXPlayerSpawned());
  Subscribe();
}

void TractorController::OnDisable() { Unsubscribe(); }

void TractorController::OnDestroy() {
  // The handlers capture `this`, so none may stay subscribed once the object is gone. After an
  // OnDisable the list of input tokens is already empty and the loop over it does nothing.
  Unsubscribe();
  if (OnVMXPlayerDestroyed.count() > 0) OnVMXPlayerDestroyed.Raise(this);
}

void TractorController::Subscribe() {
  // Dropping earlier subscriptions first keeps one handler per event. With two, a single key press
  // would toggle the low beam on and straight off again.
  Unsubscribe();
  behaviorToken_ = VehicleServices::OnBehaviorChanged.Subscribe([this] { CheckBehavior(); });
  // Binds a member function to an event without arguments and stores the event's address beside
  // the token, so Unsubscribe can walk one list instead of naming each event. The events must
  // therefore outlive the subscription.
  auto add = [this](engine::Event<>& e, void (TractorController::*handler)()) {
    inputTokens_.emplace_back(&e, e.Subscribe([this, handler] { (this->*handler)(); }));
  };
  add(VehicleServices::OnStartStopEngine, &TractorController::VMX_InputManager_OnStartStopEngine);
  add(VehicleServices::OnLowBeamHeadlights, &TractorController::VMX_InputManager_OnLowBeamHeadlights);
  add(VehicleServices::OnHighBeamHeadlights, &TractorController::VMX_InputManager_OnHighBeamHeadlights);
  add(VehicleServices::OnIndicatorLeft, &TractorController::VMX_InputManager_OnIndicatorLeft);
  add(VehicleServices::OnIndicatorRight, &TractorController::VMX_InputManager_OnIndicatorRight);
  add(VehicleServices::OnIndicatorHazard, &TractorController::VMX_InputManager_OnIndicatorHazard);
  add(VehicleServices::OnGearShiftUp, &TractorController::VMX_InputManager_OnGearShiftUp);
  add(VehicleServices::OnGearShiftDown, &TractorController::VMX_InputManager_OnGearShiftDown);
  add(VehicleServices::OnTrailerDetach, &TractorController::VMX_InputManager_OnTrailerDetach);
  // This event carries a bool and does not fit the list of argument-free events, hence its own
  // token.
  nGearToken_ = VehicleServices::OnNGear.Subscribe([this](bool state) { VMX_InputManager_OnNGear(state); });
}

void TractorController::Unsubscribe() {
  VehicleServices::OnBehaviorChanged.Unsubscribe(&behaviorToken_);
  for (auto& [event, token] : inputTokens_) event->Unsubscribe(token);
  inputTokens_.clear();
  VehicleServices::OnNGear.Unsubscribe(&nGearToken_);
}

engine::Routine TractorController::VMXPlayerSpawned() {
  // Waiting until the end of the frame lets code that creates the vehicle still set
  // `externalController` or add a listener in the same frame; the flag is read only afterwards.
  co_await engine::WaitForEndOfFrame{};
  if (!externalController) OnVMXPlayerSpawned.Raise(this);
}

engine::Routine TractorController::StartEngineDelayed() {
  if (engineRunning) co_return;
  VMX_Settings* settings = VMX_Settings::Instance();
  engineStartSound = engine::Ref<engine::AudioSource>(
      NewAudioSource(sceneObject(), {.audioMixer = settings ? settings->audioMixer : nullptr,
                                     .localPosition = engineSoundPosition,
                                     .audioName = "Engine Start AudioSource",
                                     .minDistance = 1.0f,
                                     .maxDistance = 10.0f,
                                     .volume = 1.0f,
                                     .audioClip = engineStartClip,
                                     .playNow = true,
                                     .destroyAfterFinished = true}));
  // The sound comes first and the engine counts as running one second of waiting later, so until
  // then callers still see `engineRunning` as false.
  co_await engine::WaitForSeconds{1.0f};
  engineRunning = true;
  fuelInput = 1.0f;
}

// --- the frame and the physics step ----------------------------------------------------------------

void TractorController::Update() {
  // The rear wheels are used further down without a null check, which relies on this test.
  if (!HasRequiredParts()) return;
  const float dt = engine::Time::deltaTime;

  Inputs(dt);
  Audio();
  OverturnCheck(dt);
  if (useDamage && damage) {
    damage->UpdateRepair();
    damage->UpdateDamage();
  }
  SteeringWheelModel(dt);
  indicatorTimer += dt;

  // A measure of how long the throttle has been held, kept within 0..1. Full throttle fills it
  // from 0 in one second, half throttle in two. Below 0.1 it drains by 1 per second, whatever
  // small input remains.
  if (throttleInput >= 0.1f)
    launched += throttleInput * dt;
  else
    launched -= dt;
  launched = Mathf::Clamp01(launched);

  // Despite the name this is the mean sideways slip of the two rear wheels, not an angle. Slips of
  // 0.4 and 0.2 give 0.3, which is over the 0.25 limit and counts as drifting; the sign is
  // ignored, so both sides are treated alike. Opposite slips cancel out.
  driftAngle = (RearLeftWheelCollider->wheelSlipAmountSideways + RearRightWheelCollider->wheelSlipAmountSideways) / 2.0f;
  driftingNow = Mathf::Abs(driftAngle) > 0.25f;
}

void TractorController::FixedUpdate() {
  if (!HasRequiredParts()) return;
  const float dt = engine::Time::fixedDeltaTime;
  engine::Rigidbody* rb = Rigid();
  // Fetched once for the stages of this step. Both pointers are valid only until the end of the
  // step, where they are cleared.
  stepBody_ = rb;
  stepWheels_ = &AllWheelColliders();

  // Reset at both ends of the step, so that nothing marked as measured in one step still counts in
  // the next.
  stepMeasured_ = false;
  COMShift();
  // Metres per second to km/h: 10 m/s gives 36. As a magnitude it has no sign and is positive in
  // reverse too; ForwardVelocity tells the direction.
  speed = rb->velocity().magnitude() * 3.6f;

  // The switch guards the whole key, not just the torque: with auto-generation off the curve is the
  // designer's own, and moving the idle speed or the red line must not overwrite it with ours.
  if (autoGenerateEngineRPMCurve && TorqueCurveKey() != BuiltTorqueCurveKey()) ReCreateEngineTorqueCurve();

  // Has to come before the drivetrain stages below, so that they find a filled gear list.
  if (gears.empty()) {
    engine::Log::Info("Gear can not be 0! Recreating gears...");
    InitGears();
  }

  // Counted afresh each step, ahead of the engine and wheel stages, so a change to a wheel's
  // `canPower` takes effect at the next step.
  poweredWheels = 0;
  for (Wheel_Colliders* w : AllWheelColliders())
    if (w->canPower) ++poweredWheels;

  // Read once before WheelPass and handed to both the engine speed and the clutch, so the two work
  // from the same sum.
  const float wheelRpm = WheelRpmSum();
  EngineSpeed(dt, wheelRpm);
  MaxSteerAngle();
  WheelPass();

  // Without control only the automatic clutch and gearbox pause; the other stages go on, so the
  // vehicle still rolls and settles.
  if (canControl) {
    if (UseAutomaticClutch) AutomaticClutch(dt, wheelRpm);
    if (AutomaticGear) AutomaticGearbox();
  }

  AntiRollBars();

  // The anti-roll bars have just read the four corners' ground; other wheel lists are asked.
  if (const auto& wheels = AllWheelColliders(); StepWheelsAreCorners(wheels)) {
    isGrounded = stepAnyCornerGrounded_;
  } else {
    // One wheel on the ground is enough. A wheel component without an engine collider is passed
    // over.
    isGrounded = false;
    for (Wheel_Colliders* w : wheels)
      if (engine::WheelCollider* wc = w->WheelCollider(); wc && wc->isGrounded()) isGrounded = true;
  }

  if (useRevLimiter) RevLimiter();
  if (useTurbo) Turbo(dt);
  if (useNOS) Boost(dt);
  if (useFuelConsumption) Fuel(dt);
  if (useEngineHeat) EngineHeat(dt);

  if (steeringHelper) SteerHelper(dt);
  if (tractionHelper) TractionHelper();
  if (angularDragHelper) AngularDragHelper();

  if (ESP) {
    ESPCheck();
  } else {
    // With ESP off its check does not run, so the flags and slip values from when it was last on
    // would otherwise linger.
    ESPAct = underSteering = overSteering = false;
    frontSlip = rearSlip = 0.0f;
  }

  PresetYawTorque();
  DownForce();
  stepMeasured_ = false;
  // A pointer kept past the step could refer to a body destroyed in the meantime.
  stepBody_ = nullptr;
  stepWheels_ = nullptr;
}

// --- operations ----------------------------------------------------------------------------------

void TractorController::StartEngine() {
  if (!engineRunning) StartCoroutine(StartEngineDelayed());
}

// Both ways end in the same state, fuel input 1 and engine running. The instant one gets there at
// once and silently, the other through the delayed start, which does nothing when the engine
// already runs.
void TractorController::StartEngine(bool instantStart) {
  if (instantStart) {
    fuelInput = 1.0f;
    engineRunning = true;
  } else {
    StartEngine();
  }
}

void TractorController::KillEngine() {
  fuelInput = 0.0f;
  engineRunning = false;
}

void TractorController::KillOrStartEngine() {
  if (engineRunning)
    KillEngine();
  else
    StartEngine();
}

void TractorController::SetEngine(bool state) {
  if (state)
    StartEngine();
  else
    KillEngine();
}

// The object is shared with the caller, not copied, so later changes the caller makes to it are
// seen here. A null argument is replaced by a fresh VMX_Inputs, which keeps `inputs` non-null
// while the override is on.
void TractorController::OverrideInputs(std::shared_ptr<VMX_Inputs> newInputs) {
  overrideInputs = true;
  inputs = newInputs ? std::move(newInputs) : std::make_shared<VMX_Inputs>();
}

void TractorController::OverrideInputs(std::shared_ptr<VMX_Inputs> newInputs, bool enableExternalController) {
  OverrideInputs(std::move(newInputs));
  externalController = enableExternalController;
}

// Only the flag changes: the override object stays in `inputs`, and `externalController` keeps its
// value.
void TractorController::DisableOverrideInputs() { overrideInputs = false; }

void TractorController::DisableOverrideInputs(bool disableExternalController) {
  overrideInputs = false;
  externalController = !disableExternalController;
}

void TractorController::Repair() {
  // This only raises a flag for the damage object, whose updates run from Update and only while
  // `useDamage` is on.
  if (damage) damage->repairNow = true;
}

void TractorController::DetachTrailer() {
  if (attachedTrailer) attachedTrailer->DetachTrailer();
}

void TractorController::PreviewSmokeParticle(bool state) {
  canControl = state;
  permanentGas = state;
  // A kinematic body is not moved by forces, so the preview holds the vehicle in place while the
  // gas is on.
  if (engine::Rigidbody* rb = Rigid()) rb->setIsKinematic(state);
}

// Runs in Awake and again whenever the shared behavior changes. A vehicle with its own behavior,
// or with no preset selected in the settings, keeps its present values.
void TractorController::CheckBehavior() {
  VMX_Settings* settings = VMX_Settings::Instance();
  if (overrideBehavior || !settings || !settings->selectedBehaviorType()) return;
  SetBehavior(this);
}

void TractorController::Reset() {
  engine::SceneObject* self = sceneObject();
  if (!self) return;
  engine::Rigidbody* rb = Rigid();
  if (!rb) {
    rb = self->AddComponent<engine::Rigidbody>();
    // The stored reference has to follow the newly added body, or Rigid() could go on without it.
    rigid_ = engine::Ref<engine::Rigidbody>(rb);
  }
  if (const VMX_InitialSettings* initial = VMX_InitialSettings::Instance()) {
    rb->setMass(initial->mass);
    rb->drag = initial->drag;
    rb->angularDrag = initial->angularDrag;
    rb->interpolation = initial->interpolation;
  }
  // Immediate destruction removes the old children before the new "COM" is created, so two of that
  // name never stand side by side. The "Wheel Colliders" child is removed but not rebuilt here.
  for (const char* name : {"COM", "Wheel Colliders"})
    if (engine::SceneObject* old = self->Find(name)) engine::DestroyImmediate(old);
  engine::SceneObject* com = engine::SceneObject::Create("COM", self);
  com->setLocalPosition(engine::Vector3::zero);
  com->setLocalRotation(engine::Quaternion::identity);
  com->setLocalScale(engine::Vector3::one);
  COM = engine::Ref<engine::SceneObject>(com);
  // Both curves are replaced, hand-made ones included.
  ReCreateEngineTorqueCurve();
  steerAngleCurve = std::make_shared<engine::AnimationCurve>(DefaultSteerAngleCurve());
}

// --- accessors -----------------------------------------------------------------------------------

namespace {
// Looked up on every call and possibly null. The accessors below turn missing settings into an
// empty list, a null clip or an empty prefab, so their callers have to cope with those.
VMX_Settings* Settings() { return VMX_Settings::Instance(); }
}  // namespace

// The list is returned by value: changing it leaves the settings alone, though the clips in it are
// shared.
std::vector<std::shared_ptr<engine::AudioClip>> TractorController::GearShiftingClips() {
  return Settings() ? Settings()->gearShiftingClips : std::vector<std::shared_ptr<engine::AudioClip>>{};
}
std::vector<std::shared_ptr<engine::AudioClip>> TractorController::CrashClips() {
  return Settings() ? Settings()->crashClips : std::vector<std::shared_ptr<engine::AudioClip>>{};
}
std::shared_ptr<engine::AudioClip> TractorController::ReversingClip() {
  return Settings() ? Settings()->reversingClip : nullptr;
}
std::shared_ptr<engine::AudioClip> TractorController::WindClip() { return Settings() ? Settings()->windClip : nullptr; }
std::shared_ptr<engine::AudioClip> TractorController::BrakeClip() { return Settings() ? Settings()->brakeClip : nullptr; }
std::shared_ptr<engine::AudioClip> TractorController::NOSClip() { return Settings() ? Settings()->NOSClip : nullptr; }
std::shared_ptr<engine::AudioClip> TractorController::TurboClip() { return Settings() ? Settings()->turboClip : nullptr; }
std::vector<std::shared_ptr<engine::AudioClip>> TractorController::BlowClip() {
  return Settings() ? Settings()->blowoutClip : std::vector<std::shared_ptr<engine::AudioClip>>{};
}
engine::Prefab TractorController::contactSparkle() {
  return Settings() ? VMX_Settings::Resolve(Settings()->contactParticles) : engine::Prefab{};
}
engine::Prefab TractorController::scratchSparkle() {
  return Settings() ? VMX_Settings::Resolve(Settings()->scratchParticles) : engine::Prefab{};
}

// --- input-manager handlers ----------------------------------------------------------------------

namespace {
// All enabled vehicles subscribe to the same events, so each handler asks this first. Without it
// one key press would also act on vehicles that are parked without control or driven by an
// external controller.
bool Listens(const TractorController& c) { return c.canControl && !c.externalController; }
}  // namespace

void TractorController::VMX_InputManager_OnStartStopEngine() {
  if (!Listens(*this)) return;
  if (engineRunning)
    KillEngine();
  else
    StartEngine();
}
void TractorController::VMX_InputManager_OnLowBeamHeadlights() {
  if (Listens(*this)) lowBeamHeadLightsOn = !lowBeamHeadLightsOn;
}
void TractorController::VMX_InputManager_OnHighBeamHeadlights() {
  if (Listens(*this)) highBeamHeadLightsOn = !highBeamHeadLightsOn;
}
void TractorController::VMX_InputManager_OnIndicatorLeft() {
  // Pressing the active side again switches it off, while any other state goes straight to this
  // side: from Right or All to Left, without passing through Off. The right and hazard handlers
  // follow the same pattern.
  if (Listens(*this)) indicatorsOn = indicatorsOn == IndicatorsOn::Left ? IndicatorsOn::Off : IndicatorsOn::Left;
}
void TractorController::VMX_InputManager_OnIndicatorRight() {
  if (Listens(*this)) indicatorsOn = indicatorsOn == IndicatorsOn::Right ? IndicatorsOn::Off : IndicatorsOn::Right;
}
void TractorController::VMX_InputManager_OnIndicatorHazard() {
  if (Listens(*this)) indicatorsOn = indicatorsOn == IndicatorsOn::All ? IndicatorsOn::Off : IndicatorsOn::All;
}
void TractorController::VMX_InputManager_OnGearShiftUp() {
  // The check on control sits in the handler, so code calling GearShiftUp, GearShiftDown or
  // DetachTrailer directly does not pass through it.
  if (Listens(*this)) GearShiftUp();
}
void TractorController::VMX_InputManager_OnGearShiftDown() {
  if (Listens(*this)) GearShiftDown();
}
void TractorController::VMX_InputManager_OnNGear(bool state) {
  // Takes the event's value instead of toggling, so a repeated event with the same value changes
  // nothing.
  if (Listens(*this)) NGear = state;
}
void TractorController::VMX_InputManager_OnTrailerDetach() {
  if (Listens(*this)) DetachTrailer();
}

}  // namespace game
