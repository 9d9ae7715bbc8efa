#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Vector3.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/WheelCollider.h"
#include "platform/scene/Prefab.h"
#include "vehicle/GroundIndex.h"
#include "vehicle/VMX_Core.h"

namespace engine {
class AudioClip;
class AudioSource;
class ParticleSystem;
class Rigidbody;
class Terrain;
}  // namespace engine

namespace game {

class TractorController;
class VMX_GroundMaterials;
struct GroundMaterialFrictions;

// One wheel of a vehicle. Sits on the object of a physics wheel collider below the vehicle and owns
// everything of that wheel: the model's pose, ground detection, tyre friction per ground, slip, skid
// marks, ground particles, skid and bump sounds, flat tyres, its share of the stability control, and
// the final motor torque, brake torque and steer angle the controller hands it.
//
// Set-up in code (as a prefab would): the vehicle root carries Rigidbody + TractorController; each
// wheel is a child object with engine::WheelCollider and Wheel_Colliders; the controller gives each
// wheel its model (wheelModel) on creation.
class Wheel_Colliders : public VMX_Core {
 public:
  Wheel_Colliders();
  ~Wheel_Colliders() override;

  // --- cached neighbours (found on first use) --------------------------------------------------
  // Cached neighbours, asked many times a step: the cached case stays inline.
  TractorController* CarController() { return carController_.exists() ? carController_.get() : FindCarController(); }
  engine::WheelCollider* WheelCollider() { return wheelCollider_.exists() ? wheelCollider_.get() : FindWheelCollider(); }
  engine::Rigidbody* Rigid() { return rigid_.exists() ? rigid_.get() : FindRigid(); }

  // --- tuning (editor-set; the controller sets the roles from its drive layout) ------------------
  engine::Ref<engine::SceneObject> wheelModel;  ///< the visible wheel; replaced on start by its pivot
  bool alignWheel = true;             ///< the model follows the collider's pose
  bool drawSkid = true;               ///< this wheel leaves skid marks
  bool canPower = false;              ///< takes drive torque
  float powerMultiplier = 1.0f;       ///< share of the drive torque, 0..2
  bool canSteer = false;              ///< steers
  float steeringMultiplier = 1.0f;    ///< share of the steer angle, -1..1 (negative: rear steer)
  bool canBrake = false;              ///< takes brake torque
  float brakingMultiplier = 1.0f;     ///< share of the brake torque, 0..2
  bool canHandbrake = false;          ///< takes the handbrake
  float handbrakeMultiplier = 1.0f;   ///< share of the handbrake torque, 0..5
  float wheelWidth = 0.275f;          ///< skid-mark width (m), 0..2
  float wheelOffset = 0.0f;           ///< held for the customisation panel (m)
  float camber = 0.0f;                ///< model tilt about the forward axis (deg), -30..30
  float caster = 0.0f;                ///< model tilt about the sideways axis (deg), -30..30
  float toe = 0.0f;                   ///< steer offset, in on the left and out on the right (deg), -10..10
  float minForwardStiffness = 0.9f;   ///< drift model: least forward grip multiplier, 0..10
  float maxForwardStiffness = 1.0f;   ///< drift model: most forward grip multiplier, 0..10
  float minSidewaysStiffness = 0.5f;  ///< drift model: least sideways grip multiplier, 0..10
  float maxSidewaysStiffness = 1.0f;  ///< drift model: most sideways grip multiplier, 0..10
  float deflateRadiusMultiplier = 0.8f;      ///< radius share of a flat tyre, 0..1
  float deflatedStiffnessMultiplier = 0.5f;  ///< grip share of a flat tyre, 0..1

  // --- state written by the passes --------------------------------------------------------------
  engine::WheelHit wheelHit;          ///< the ground contact of the last step
  bool isGrounded = false;            ///< the wheel touches ground
  int groundIndex = 0;                ///< entry of VMX_GroundMaterials::frictions under the wheel
  engine::Vector3 wheelPosition{0, 0, 0};  ///< collider pose, world (m)
  engine::Quaternion wheelRotation = engine::Quaternion::identity;  ///< collider pose, world
  float wheelRPM2Speed = 0.0f;        ///< rim speed (km/h), >= 0
  int lastSkidmark = -1;              ///< the skid-mark strip this wheel continues, -1 = none
  float wheelSlipAmountForward = 0.0f;   ///< forward slip of the contact, -1..1 in use
  float wheelSlipAmountSideways = 0.0f;  ///< sideways slip of the contact, -1..1 in use
  float totalSlip = 0.0f;                ///< |forward| + |sideways| slip, 0..2

  // Friction curves as in force, and as authored (the drift model and the presets start from these).
  engine::WheelFrictionCurve forwardFrictionCurve;
  engine::WheelFrictionCurve sidewaysFrictionCurve;
  engine::WheelFrictionCurve forwardFrictionCurve_Org;
  engine::WheelFrictionCurve sidewaysFrictionCurve_Org;

  engine::Ref<engine::AudioSource> audioSource;  ///< skid sound
  std::shared_ptr<engine::AudioClip> audioClip;  ///< skid clip of the current ground
  float audioVolume = 1.0f;                      ///< skid volume of the current ground, 0..1

  std::vector<engine::Ref<engine::ParticleSystem>> allWheelParticles;  ///< one per ground material

  float tractionHelpedSidewaysStiffness = 1.0f;  ///< sideways grip left by the traction helper, 0..1

  float bumpForce = 0.0f;  ///< rise of the suspension force over the last step (N)
  float oldForce = 0.0f;   ///< suspension force of the last step (N)

  float RotationValue = 0.0f;  ///< the model's spin, wrapped (deg), 0..360

  bool deflated = false;     ///< the tyre is flat
  float defRadius = -1.0f;   ///< inflated radius, kept while flat (m); -1 before the first flat

  engine::Ref<engine::AudioSource> flatSource;              ///< flat-tyre rolling sound
  engine::Ref<engine::ParticleSystem> wheelDeflateParticles;  ///< flat-tyre effect

  // --- settings accessors ----------------------------------------------------------------------
  std::shared_ptr<engine::AudioClip> DeflateAudio() const;
  std::shared_ptr<engine::AudioClip> InflateAudio() const;
  std::shared_ptr<engine::AudioClip> FlatAudio() const;
  // The flat-tyre effect template (instantiated on the first Deflate into wheelDeflateParticles).
  engine::Prefab WheelDeflateParticles() const;

  // --- operations ------------------------------------------------------------------------------
  void ApplyMotorTorque(float torque);
  void ApplyBrakeTorque(float torque);
  void ApplySteering(float steerInput, float angle);
  void UpdateWheelFrictions();
  void Deflate();
  void Inflate();
  bool IsSkidding();
  bool CheckOvertorque();
  static engine::Vector3 ConvertToSplatMapCoordinate(const engine::Terrain* terrain, const engine::Vector3& playerPos);
  static engine::WheelFrictionCurve SetFrictionCurves(const engine::WheelFrictionCurve& curve, float extremumSlip,
                                                      float extremumValue, float asymptoteSlip, float asymptoteValue);

  // --- the rules, callable on their own --------------------------------------------------------
  // Steer angle of a wheel for a steer input and lock: the inside wheel of the turn steers further
  // (Ackermann), toe added on the left and taken off on the right.
  static float SteerAngle(float steerInput, float angle, bool rightOfCentre, float toe);
  // Anti-lock: releases the brake (returns 0, active true) while the wheel's forward slip reaches
  // the threshold under any real brake torque.
  static float AntiLock(float torque, float forwardSlip, float threshold, bool& active);
  // Traction control: cuts the motor torque of a wheel spinning beyond the ground's slip threshold.
  static float TractionControl(float torque, float colliderRpm, float forwardSlip, float groundSlip, float strength,
                               bool& active);
  // Forward and sideways stiffness for a ground's stiffnesses and the wheel's state.
  static void GroundStiffness(float groundForward, float groundSideways, bool canHandbrake, float handbrakeInput,
                              float tractionHelped, bool deflated, float deflatedMultiplier, float& forward,
                              float& sideways);
  // Drift model: grip falls with the square of the sideways speed and with brake slip.
  struct DriftBounds {
    float minForward = 0.9f, maxForward = 1.0f, minSideways = 0.5f, maxSideways = 1.0f;
  };
  static void DriftFrictions(engine::WheelFrictionCurve& forward, engine::WheelFrictionCurve& sideways,
                             const engine::WheelFrictionCurve& forwardOrg, const engine::WheelFrictionCurve& sidewaysOrg,
                             float sidewaysVelocity, float forwardSlip, const DriftBounds& bounds);
  // Ground index under a wheel: a listed collider material first, then the texture layer of an
  // indexed terrain of that material (highest layer with any weight), else 0.
  static int FindGroundIndex(const VMX_GroundMaterials& materials, bool grounded, const engine::WheelHit& hit,
                             const engine::Vector3& wheelPos, const std::vector<IndexedTerrain>* terrains);

  // --- hooks -----------------------------------------------------------------------------------
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void FixedUpdate() override;

  // The per-step pieces, in the order FixedUpdate runs them.
  void DetectGround();
  void UpdateFrictions();
  void UpdateSlip();
  void UpdateSkidmarks();
  void UpdateParticles();
  void UpdateSounds();
  void UpdateFlatTyre();
  void UpdateStabilityBrake();
  void AlignWheel();

 private:
  // The passes that read the ground entry, given the one FixedUpdate looked up for the step (the
  // public ones look it up themselves), and the neighbours FixedUpdate has in hand. Each runs for
  // every wheel every step: they are folded into the step's pass, which then reads the wheel's
  // state once instead of once per call.
  // Returns the first ground entry listed for the hit collider's material when it looked one up,
  // else -1: no entry before it has that material, so the flat-tyre check starts there.
  [[gnu::always_inline]] inline int DetectGround(engine::WheelCollider* wc);
  [[gnu::always_inline]] inline void UpdateFrictions(TractorController* c, engine::WheelCollider* wc,
                                                     const GroundMaterialFrictions* ground);
  [[gnu::always_inline]] inline void UpdateSlip(bool placed);
  [[gnu::always_inline]] inline void UpdateSkidmarks(const GroundMaterialFrictions* ground);
  void UpdateParticles(const GroundMaterialFrictions* ground, bool placed);
  [[gnu::always_inline]] inline void UpdateSounds(const GroundMaterialFrictions* ground);
  // firstListed: the first ground entry with the hit material (0 when not known, -1 when none).
  [[gnu::always_inline]] inline void UpdateFlatTyre(engine::WheelCollider* wc, bool placed, int firstListed);
  [[gnu::always_inline]] inline void UpdateStabilityBrake(TractorController* c);
  [[gnu::noinline]] void RollFlat(float rpm);  // the flat tyre's rumble, by the wheel's spin
  // The wheel stands on a real contact point (the hit of the last ground detection).
  bool Placed() const { return isGrounded && wheelHit.point != engine::Vector3::zero; }
  bool AnyWheelParticles() const;
  void ResetWheelState();
  void CreatePivot();
  void SetDefaultRoles();
  void CreateSkidSound();
  void CreateGroundParticles();
  void PlayOneShot(const std::shared_ptr<engine::AudioClip>& clip, float minDistance, float maxDistance,
                   float volume);
  [[gnu::always_inline]] inline bool RightOfCentre() const;
  TractorController* FindCarController();
  engine::WheelCollider* FindWheelCollider();
  engine::Rigidbody* FindRigid();

  engine::Ref<TractorController> carController_;
  engine::Ref<engine::WheelCollider> wheelCollider_;
  engine::Ref<engine::Rigidbody> rigid_;
  engine::Event<>::Token behaviorToken_ = 0;
  // Sine and cosine of half the steer angle the model was last posed with: the angle holds over long
  // stretches while the spin changes every frame. NaN until the first pose.
  float modelSteerAngle_ = std::numeric_limits<float>::quiet_NaN();
  float modelSteerSin_ = 0.0f, modelSteerCos_ = 1.0f;
  // The side RightOfCentre found last, and the chain it was found on (see there).
  mutable bool sideKnown_ = false, sideRight_ = false;
  mutable const engine::SceneObject* sideVehicle_ = nullptr;
  mutable std::uint64_t sideHierarchy_ = 0, sidePoses_ = 0;
};

}  // namespace game
