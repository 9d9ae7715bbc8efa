/*
 * Runs one wheel of a vehicle: its grip, marks, dust, sounds, flat tyre and visible model. Each
 * physics step first finds the ground under the wheel, then derives friction and a smoothed slip
 * from the contact, and feeds that slip to the skid marks, particles and skid sound. The contact,
 * ground index and slip are shared state, so the order of the passes matters. The controller hands
 * over torque and steering through the Apply methods, which filter them before writing to the
 * collider. Each frame, AlignWheel poses the model from the collider, separately from the physics
 * passes.
 */
#include "vehicle/Wheel_Colliders.h"

#include <algorithm>
#include <cmath>

#include "platform/app/Log.h"
#include "platform/app/Random.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Mathf.h"
#include "platform/core/Time.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Prefab.h"
#include "platform/terrain/Terrain.h"
#include "platform/terrain/TerrainData.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_GroundMaterials.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle/VMX_SkidmarksManager.h"
#include "vehicle/VehicleServices.h"

namespace game {

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;
using engine::WheelFrictionCurve;

namespace {

// Ackermann angles (degrees) of a 2.55 m wheelbase turning about a point 6 m out with a 1.5 m
// track: the inside wheel follows the tighter circle.
constexpr float kInnerAckermann = 25.906507f;  // atan(2.55 / (6 - 0.75))
constexpr float kOuterAckermann = 20.695452f;  // atan(2.55 / (6 + 0.75))

VMX_Settings* Settings() { return VMX_Settings::Instance(); }

std::shared_ptr<engine::AudioMixerGroup> Mixer() {
  VMX_Settings* s = Settings();
  return s ? s->audioMixer : nullptr;
}

// The centre of the combined render bounds of a model and its children; its own position when
// it has no renderer.
Vector3 GetBoundsCenter(engine::SceneObject* model) {
  auto renderers = model->GetComponentsInChildren<engine::MeshRenderer>(true);
  bool any = false;
  Vector3 lo, hi;
  for (auto* r : renderers) {
    const engine::Bounds b = r->bounds();
    // The first renderer sets both corners. Starting from zero vectors instead would pull the
    // world origin into the box and shift the centre.
    if (!any) {
      lo = b.min();
      hi = b.max();
      any = true;
    } else {
      lo = Vector3::Min(lo, b.min());
      hi = Vector3::Max(hi, b.max());
    }
  }
  return any ? (lo + hi) * 0.5f : model->position();
}

void SetEmission(engine::ParticleSystem* ps, bool on) {
  if (!ps) return;
  // Switching off only closes the emission and does not stop the system. Play is called only on
  // one that is not running, so repeated calls with the same value do not restart it.
  ps->emission.enabled = on;
  if (on && !ps->isPlaying()) ps->Play();
}

// Quaternion::Euler(spinDeg, steer, 0) with the sine and cosine of half the steer angle given, the
// same to the bit.
Quaternion SpinThenSteer(float spinDeg, float sy, float cy) {
  // A quaternion takes half angles, hence 0.5 on top of the degree conversion. The third axis has
  // no turn, so its sine and cosine are passed as 0 and 1.
  const float hx = spinDeg * (0.5f * Mathf::Deg2Rad);
  return Quaternion::FromHalfAngles(std::sin(hx), std::cos(hx), sy, cy, 0.0f, 1.0f);
}

// Mathf::Repeat(t, 360) to the bit. An angle already inside the turn comes back as it is (the
// division then stays below 1, as it does for the largest float below 360, so the floor is 0);
// only zero, a wrap or a non-number takes the full formula.
float WrapTurn(float t) { return t > 0.0f && t < 360.0f ? t : Mathf::Repeat(t, 360.0f); }

// The ground entry in force (entry 0 when the index is off the list); null without materials.
// Asked several times a step by every wheel, and smaller than a call.
[[gnu::always_inline]] inline const GroundMaterialFrictions* Ground(int index) {
  // The returned pointer leads into the frictions list itself, so it must not be kept across a
  // change to that list.
  VMX_GroundMaterials* m = VMX_GroundMaterials::Instance();
  if (!m || m->frictions.empty()) return nullptr;
  if (index < 0 || index >= static_cast<int>(m->frictions.size())) index = 0;
  return &m->frictions[static_cast<std::size_t>(index)];
}

engine::ParticleSystem* ParticlesOf(engine::SceneObject* o) {
  return o ? o->GetComponentInChildren<engine::ParticleSystem>(true) : nullptr;
}

}  // namespace

Wheel_Colliders::Wheel_Colliders() = default;
Wheel_Colliders::~Wheel_Colliders() = default;

// --- neighbours ---------------------------------------------------------------------------------

TractorController* Wheel_Colliders::FindCarController() {
  // Searches again and replaces the stored link, whatever it held before.
  carController_ = GetComponentInParent<TractorController>();
  return carController_.get();
}

engine::WheelCollider* Wheel_Colliders::FindWheelCollider() {
  wheelCollider_ = GetComponent<engine::WheelCollider>();
  return wheelCollider_.get();
}

engine::Rigidbody* Wheel_Colliders::FindRigid() {
  // The body comes from the controller, not from a search of its own. Without a controller the
  // link found earlier is returned.
  if (TractorController* c = CarController()) rigid_ = c->Rigid();
  return rigid_.get();
}

std::shared_ptr<engine::AudioClip> Wheel_Colliders::DeflateAudio() const {
  VMX_Settings* s = Settings();
  return s ? s->wheelDeflateClip : nullptr;
}
std::shared_ptr<engine::AudioClip> Wheel_Colliders::InflateAudio() const {
  VMX_Settings* s = Settings();
  return s ? s->wheelInflateClip : nullptr;
}
std::shared_ptr<engine::AudioClip> Wheel_Colliders::FlatAudio() const {
  VMX_Settings* s = Settings();
  return s ? s->wheelFlatClip : nullptr;
}

engine::Prefab Wheel_Colliders::WheelDeflateParticles() const {
  VMX_Settings* s = Settings();
  // Without settings this is an empty prefab, which Deflate tests before instantiating.
  return s ? VMX_Settings::Resolve(s->wheelDeflateParticles) : engine::Prefab{};
}

bool Wheel_Colliders::RightOfCentre() const {
  auto* self = const_cast<Wheel_Colliders*>(this);
  TractorController* c = self->CarController();
  const engine::SceneObject* own = sceneObject();
  // With no vehicle above, or with the wheel on the vehicle's own object, the local x position is
  // all there is to go by. Zero counts as right here and in the other branches, so a centred wheel
  // gets a definite side.
  if (!c || c->sceneObject() == own) return own->localPosition().x >= 0.0f;
  // Walked up the local poses to the vehicle: no world pose is needed, and the side stays put while
  // the vehicle moves (a round trip through world space could flip a wheel sitting on the centre line).
  const engine::SceneObject* vehicle = c->sceneObject();
  // The answer hangs on the local poses of the links below the vehicle alone. While the chain is the
  // same (no object changed parent) every link's change count only grows, so their sum does too:
  // the same chain and the same sum mean the same poses, and the side found last time holds.
  std::uint64_t poses = own->localPoseRevision();
  const engine::SceneObject* link = own->parent();
  for (; link && link != vehicle; link = link->parent()) poses += link->localPoseRevision();
  // The walk ran out of parents without meeting the vehicle, so there is no local chain to follow
  // and world space has to serve. This answer is not cached.
  if (!link) return vehicle->InverseTransformPoint(own->position()).x >= 0.0f;
  const std::uint64_t hierarchy = engine::SceneObject::hierarchyRevision();
  // An equal sum alone proves nothing, since another chain could reach the same total. The vehicle
  // and the hierarchy count must match as well.
  if (sideKnown_ && sideVehicle_ == vehicle && sideHierarchy_ == hierarchy && sidePoses_ == poses) return sideRight_;
  // Each pass carries the point one frame up: scale, rotate, then shift. A wheel at x = 0.5 under
  // a link at x = -1 that is yawed by 180 degrees ends at -1 - 0.5 = -1.5, which is the left side.
  Vector3 p = own->localPosition();
  for (const engine::SceneObject* o = own->parent(); o != vehicle; o = o->parent())
    p = o->localPosition() + o->localRotation() * Vector3::Scale(o->localScale(), p);
  sideKnown_ = true;
  sideVehicle_ = vehicle;
  sideHierarchy_ = hierarchy;
  sidePoses_ = poses;
  sideRight_ = p.x >= 0.0f;
  return sideRight_;
}

// --- pure rules ---------------------------------------------------------------------------------

float Wheel_Colliders::SteerAngle(float steerInput, float angle, bool rightOfCentre, float toe) {
  // The angle acts as a scale on the fixed Ackermann angles. At full right input and angle 40 the
  // factor is about 1.78, so the right wheel, on the inside of the turn, gets about 46.1 degrees
  // and the left about 36.8.
  const float s = angle * (Mathf::PI / 180.0f) * 2.55f;
  float result = 0.0f;
  if (steerInput > 0.0f)
    result = steerInput * (rightOfCentre ? kInnerAckermann : kOuterAckermann) * s;
  else if (steerInput < 0.0f)
    result = steerInput * (rightOfCentre ? kOuterAckermann : kInnerAckermann) * s;
  // Toe has opposite signs on the two sides, so a positive value turns both wheels towards the
  // centre line. It applies with zero input too.
  return rightOfCentre ? result - toe : result + toe;
}

float Wheel_Colliders::AntiLock(float torque, float forwardSlip, float threshold, bool& active) {
  // The torque counts as at most 1 here, so for ordinary torques the slip alone decides. With
  // threshold 0.35, a slip of 0.4 releases a brake of 2000, while a torque of 0.5 gives only 0.2
  // and passes unchanged.
  if (Mathf::Clamp01(torque) * Mathf::Abs(forwardSlip) >= threshold) {
    active = true;
    return 0.0f;
  }
  active = false;
  return torque;
}

float Wheel_Colliders::TractionControl(float torque, float colliderRpm, float forwardSlip, float groundSlip,
                                       float strength, bool& active) {
  // Near standstill the torque passes untouched, so a vehicle can pull away even while the slip
  // reads high.
  if (Mathf::Abs(colliderRpm) < 1.0f) {
    active = false;
    return torque;
  }
  const float s = Mathf::Abs(forwardSlip);
  if (s > groundSlip) {
    active = true;
    // The cut is made twice, the second time on what the first left. Torque 1000 at slip 0.5 and
    // strength 0.5 drops to 750, then by another 187.5 to 562.5.
    const float t1 = torque - s * torque * strength;
    const float r = t1 * s * strength;
    // The rolling direction picks the limit, so the cut can reach zero but cannot reverse the
    // drive. While the wheel slips, torque against its roll also comes out as zero.
    if (colliderRpm > 1.0f) return Mathf::Max(0.0f, t1 - Mathf::Max(r, 0.0f));
    return Mathf::Min(0.0f, t1 + Mathf::Max(-r, 0.0f));
  }
  active = false;
  return torque;
}

void Wheel_Colliders::GroundStiffness(float groundForward, float groundSideways, bool canHandbrake,
                                      float handbrakeInput, float tractionHelped, bool deflated,
                                      float deflatedMultiplier, float& forward, float& sideways) {
  forward = groundForward;
  // A handbrake pulled past three quarters takes a quarter of the sideways grip, which lets the
  // tail step out. The forward grip is left alone.
  const float handbrake = (canHandbrake && handbrakeInput > 0.75f) ? 0.75f : 1.0f;
  sideways = handbrake * groundSideways * tractionHelped;
  // The flat-tyre loss multiplies with the handbrake loss. Sideways stiffness 1 with the handbrake
  // on and a multiplier of 0.5 ends at 0.375.
  if (deflated) {
    forward *= deflatedMultiplier;
    sideways *= deflatedMultiplier;
  }
}

void Wheel_Colliders::DriftFrictions(WheelFrictionCurve& forward, WheelFrictionCurve& sideways,
                                     const WheelFrictionCurve& forwardOrg, const WheelFrictionCurve& sidewaysOrg,
                                     float sidewaysVelocity, float forwardSlip, const DriftBounds& b) {
  // Grip falls with the square of the sideways speed: 5 m/s takes off 0.5, and a forward slip of
  // 0.2 makes that 0.7. Negative slip adds nothing.
  float a = sidewaysVelocity * sidewaysVelocity / 50.0f;
  if (forwardSlip > 0.0f) a += forwardSlip;
  // Subtracting from the original curve, not the current one, keeps the loss from piling up step
  // after step. An original value of 1 less 0.7 gives 0.3, which is then held within the bounds.
  forward.extremumValue = Mathf::Clamp(forwardOrg.extremumValue - a, b.minForward, b.maxForward);
  forward.asymptoteValue = Mathf::Clamp(forwardOrg.asymptoteValue - a, b.minForward, b.maxForward);
  sideways.extremumValue = Mathf::Clamp(sidewaysOrg.extremumValue - a, b.minSideways, b.maxSideways);
  sideways.asymptoteValue = Mathf::Clamp(sidewaysOrg.asymptoteValue - a, b.minSideways, b.maxSideways);
}

WheelFrictionCurve Wheel_Colliders::SetFrictionCurves(const WheelFrictionCurve& curve, float extremumSlip,
                                                      float extremumValue, float asymptoteSlip, float asymptoteValue) {
  // Copying the curve first carries its stiffness over, as only the slips and values are replaced.
  WheelFrictionCurve c = curve;
  c.extremumSlip = extremumSlip;
  c.extremumValue = extremumValue;
  c.asymptoteSlip = asymptoteSlip;
  c.asymptoteValue = asymptoteValue;
  return c;
}

Vector3 Wheel_Colliders::ConvertToSplatMapCoordinate(const engine::Terrain* terrain, const Vector3& playerPos) {
  if (!terrain || !terrain->terrainData) return Vector3::zero;
  const engine::TerrainData& data = *terrain->terrainData;
  const Vector3 origin = terrain->GetPosition();
  const float res = static_cast<float>(data.alphamapResolution());
  // Yields a position in splat-map cells with its fraction kept. On a terrain that starts at -500
  // and is 1000 wide, x = 0 at resolution 512 gives 256. Points off the terrain fall outside
  // 0..resolution, so callers have to clamp. A zero size gives 0 instead of a division by zero.
  const float x = data.size.x != 0.0f ? (playerPos.x - origin.x) / data.size.x * res : 0.0f;
  const float z = data.size.z != 0.0f ? (playerPos.z - origin.z) / data.size.z * res : 0.0f;
  return {x, 0.0f, z};
}

int Wheel_Colliders::FindGroundIndex(const VMX_GroundMaterials& materials, bool grounded, const engine::WheelHit& hit,
                                     const Vector3& wheelPos, const std::vector<IndexedTerrain>* terrains) {
  // A contact point at exactly the origin is treated as no contact, as in the other passes that
  // test the point.
  if (!grounded || hit.point == Vector3::zero || !hit.collider) return 0;
  const engine::PhysicMaterialRef& material = hit.collider->material;
  // The default surface (no material) is entry 0 by definition: never match it by identity.
  if (!material) return 0;

  // The table goes first: a material listed there settles the ground before any terrain is looked
  // at.
  if (const int listed = materials.IndexOf(material.get()); listed >= 0) return listed;

  // Without a terrain list, a material that is not in the table falls back to entry 0.
  if (!terrains) return 0;
  for (const TerrainFrictions& entry : materials.terrainFrictions) {
    if (entry.groundMaterial != material) continue;
    for (const IndexedTerrain& t : *terrains) {
      // The entry and the terrain are paired by sharing the same collider material. The first pair
      // that fits decides, since each path below returns.
      if (t.terrainCollider != material || !t.terrain || !t.terrainData) continue;
      const engine::TerrainData& data = *t.terrainData;
      const int res = data.alphamapResolution();
      int layer = 0;
      if (res > 0) {
        const Vector3 c = ConvertToSplatMapCoordinate(t.terrain, wheelPos);
        // Truncated as cells; a wheel just off the edge reads the edge cell.
        const int col = Mathf::Clamp(static_cast<int>(c.x), 0, res - 1);
        const int row = Mathf::Clamp(static_cast<int>(c.z), 0, res - 1);
        // The layer count is capped by what the terrain data holds, so GetAlpha is not asked for a
        // layer past the end. A recorded texture count of zero or less means all the data's
        // layers.
        const int layers = std::min(t.numTextures > 0 ? t.numTextures : data.alphamapLayers(), data.alphamapLayers());
        for (int k = 0; k < layers; ++k)
          if (data.GetAlpha(row, col, k) > 0.0f) layer = k;  // the highest layer with any weight wins
      }
      // A painted layer without a mapping, or one mapped to an index outside the frictions table,
      // counts as the default ground.
      if (layer < 0 || layer >= static_cast<int>(entry.splatmapIndexes.size())) return 0;
      const int index = entry.splatmapIndexes[static_cast<std::size_t>(layer)].index;
      return (index >= 0 && index < static_cast<int>(materials.frictions.size())) ? index : 0;
    }
  }
  return 0;
}

// --- lifecycle ----------------------------------------------------------------------------------

void Wheel_Colliders::Start() {
  engine::WheelCollider* wc = WheelCollider();
  TractorController* ctrl = CarController();
  VMX_Settings* settings = Settings();

  // A vehicle of 3000 kg gets wheels of 200 kg, in place of the mass set on the collider.
  if (settings && settings->useFixedWheelColliders && wc)
    if (engine::Rigidbody* body = Rigid()) wc->mass = body->mass() / 15.0f;

  CreatePivot();
  // Records the base curves that DriftFrictions later subtracts from.
  UpdateWheelFrictions();
  if (ctrl && !ctrl->overrideAllWheels) SetDefaultRoles();
  CreateSkidSound();
  if (!(settings && settings->dontUseAnyParticleEffects)) CreateGroundParticles();
}

void Wheel_Colliders::CreatePivot() {
  engine::SceneObject* model = wheelModel.get();
  if (!model) return;
  auto* pivot = engine::SceneObject::Create("Pivot_" + model->name(), model->parent());
  // The pivot sits at the middle of the visible shape, so the wheel spins about its centre even
  // when the model's own origin lies elsewhere. It must be placed before the model is hung under
  // it.
  pivot->SetPositionAndRotation(GetBoundsCenter(model), sceneObject()->rotation());
  model->SetParent(pivot, true);
  // From here on wheelModel is the pivot, and posing, showing and hiding act on it with the model
  // below. A second call would wrap the pivot in another one.
  wheelModel = pivot;
}

void Wheel_Colliders::SetDefaultRoles() {
  TractorController* c = CarController();
  if (!c) return;
  // Roles are only switched on here. A wheel that is in neither pair keeps the flags it was given,
  // and a flag already set is not cleared.
  if (this == c->FrontLeftWheelCollider.get() || this == c->FrontRightWheelCollider.get()) {
    canSteer = true;
    canBrake = true;
    brakingMultiplier = 1.0f;
  }
  if (this == c->RearLeftWheelCollider.get() || this == c->RearRightWheelCollider.get()) {
    canHandbrake = true;
    canBrake = true;
    brakingMultiplier = 0.75f;
  }
}

void Wheel_Colliders::CreateSkidSound() {
  TractorController* c = CarController();
  // An existing source is kept, so a repeated call adds no second loop.
  if (!c || audioSource.exists()) return;
  audioSource = NewAudioSource(c->sceneObject(), {.audioMixer = Mixer(),
                                                  .audioName = "Skid Sound AudioSource",
                                                  .minDistance = 5.0f,
                                                  .maxDistance = 50.0f,
                                                  .audioClip = audioClip,
                                                  .loop = true,
                                                  .playNow = true});
  // The source is created on the vehicle's object, so it has to be moved to the wheel to sound
  // from there.
  if (auto* s = audioSource.get()) s->sceneObject()->setPosition(sceneObject()->position());
}

void Wheel_Colliders::CreateGroundParticles() {
  VMX_GroundMaterials* materials = VMX_GroundMaterials::Instance();
  // A filled list is left alone; filling it again would add slots past the last ground and break
  // the match between slot and ground.
  if (!materials || !allWheelParticles.empty()) return;
  for (const GroundMaterialFrictions& ground : materials->frictions) {
    engine::ParticleSystem* ps = nullptr;
    const engine::Prefab templ = VMX_Settings::Resolve(ground.groundParticles);
    if (templ) {
      engine::SceneObject* o = engine::Instantiate(templ, sceneObject()->position(), sceneObject()->rotation());
      if (o) {
        o->SetParent(sceneObject(), false);
        o->setLocalPosition(Vector3::zero);
        o->setLocalRotation(Quaternion::identity);
        ps = ParticlesOf(o);
        // Silent until UpdateParticles opens the slot of the ground the wheel skids on.
        if (ps) ps->emission.enabled = false;
      }
    }
    // A ground without an effect keeps an empty slot, so slot i still belongs to ground i.
    allWheelParticles.emplace_back(ps);
  }
}

void Wheel_Colliders::ResetWheelState() {
  totalSlip = 0.0f;
  wheelSlipAmountForward = 0.0f;
  wheelSlipAmountSideways = 0.0f;
  bumpForce = 0.0f;
  oldForce = 0.0f;
  if (auto* s = audioSource.get()) {
    s->setVolume(0.0f);
    s->Stop();
  }
  // The collider keeps the last torque and steer angle written to it, so without this a disabled
  // wheel would go on driving or braking.
  if (engine::WheelCollider* wc = WheelCollider()) {
    wc->motorTorque = 0.0f;
    wc->brakeTorque = 0.0f;
    wc->steerAngle = 0.0f;
  }
}

void Wheel_Colliders::OnEnable() {
  // The token is tested so that enabling twice in a row does not subscribe twice.
  if (behaviorToken_ == 0)
    behaviorToken_ = VehicleServices::OnBehaviorChanged.Subscribe([this] { UpdateWheelFrictions(); });
  if (auto* model = wheelModel.get())
    if (!model->activeSelf()) model->SetActive(true);
  ResetWheelState();
}

void Wheel_Colliders::OnDisable() {
  // The handler captures a bare pointer to this wheel, so it must not stay subscribed once the
  // wheel is out of use.
  VehicleServices::OnBehaviorChanged.Unsubscribe(&behaviorToken_);
  if (auto* model = wheelModel.get()) model->SetActive(false);
  ResetWheelState();
}

// --- each frame ---------------------------------------------------------------------------------

void Wheel_Colliders::Update() {
  TractorController* c = CarController();
  if (!c || !c->enabled() || !alignWheel) return;
  AlignWheel();
}

void Wheel_Colliders::AlignWheel() {
  engine::SceneObject* model = wheelModel.get();
  if (!model) {
    TractorController* c = CarController();
    engine::Log::Warning(sceneObject()->name() + " wheel of the " + (c ? c->sceneObject()->name() : std::string()) +
                         " is missing wheel model.");
    return;
  }
  engine::WheelCollider* wc = WheelCollider();
  if (!wc) return;
  // Only the position is used for the model. Its spin comes from RotationValue, which advances by
  // rpm * 6 degrees per second, since one turn a minute is 360 degrees in 60 s: 100 rpm over 0.02
  // s adds 12 degrees.
  wc->GetWorldPose(wheelPosition, wheelRotation);
  // Wrapped so the angle keeps its precision over a long drive; the pose is the same.
  RotationValue = WrapTurn(RotationValue + wc->rpm() * 6.0f * engine::Time::deltaTime);
  // Keyed on the angle's bits: -0 and 0 have sines of different sign (a NaN never matches).
  if (!(wc->steerAngle == modelSteerAngle_) || std::signbit(wc->steerAngle) != std::signbit(modelSteerAngle_)) {
    modelSteerAngle_ = wc->steerAngle;
    const float half = modelSteerAngle_ * (0.5f * Mathf::Deg2Rad);
    modelSteerSin_ = std::sin(half);
    modelSteerCos_ = std::cos(half);
  }
  // The model's own turn first: the collider's rotation is read after the sines, not held across them.
  const Quaternion turn = SpinThenSteer(RotationValue, modelSteerSin_, modelSteerCos_);
  const Quaternion objectRotation = sceneObject()->rotation();
  // Placing the model moves nothing the rotation is made from, so both go in one set.
  model->SetPositionAndRotation(wheelPosition, objectRotation * turn);

  if (camber == 0.0f && caster == 0.0f) return;  // the side only picks the sign of these two
  const bool left = !RightOfCentre();
  // Both tilts are laid on the pose set just above, which is rebuilt on each call, so they do not
  // add up over the frames. The sign flips with the side, so left and right wheels lean as mirror
  // images.
  if (camber != 0.0f) model->RotateAround(model->position(), sceneObject()->forward(), left ? -camber : camber);
  if (caster != 0.0f) model->RotateAround(model->position(), sceneObject()->right(), left ? -caster : caster);
}

// --- each physics step --------------------------------------------------------------------------

void Wheel_Colliders::FixedUpdate() {
  TractorController* c = CarController();
  engine::WheelCollider* wc = WheelCollider();
  if (!c || !c->enabled() || !wc) return;

  // Circumference times turns per hour, in km/h: radius 0.5 m at 100 rpm gives 18.84. A wheel
  // turning backwards reads 0.
  wheelRPM2Speed = Mathf::Max(0.0f, wc->radius * 6.28f * wc->rpm() * 60.0f / 1000.0f);

  // Worked out anew each step, so a change of drive layout takes effect at once. With the override
  // on, canPower stays as it was set by hand.
  if (!c->overrideAllWheels) {
    switch (c->wheelTypeChoise) {
      case WheelType::FWD:
        canPower = this == c->FrontLeftWheelCollider.get() || this == c->FrontRightWheelCollider.get();
        break;
      case WheelType::RWD:
        canPower = this == c->RearLeftWheelCollider.get() || this == c->RearRightWheelCollider.get();
        break;
      case WheelType::AWD:
      case WheelType::BIASED: canPower = true; break;
    }
  }

  // Must come first, as it sets the contact and ground index that the passes below read.
  // UpdateSlip in turn has to run before the marks, particles and sounds, which compare totalSlip
  // with the ground's limit.
  const int firstListed = DetectGround(wc);
  // Only DetectGround moves the index and the hit, and nothing in these passes touches the ground
  // table: one look-up, and one reading of where the wheel touches, serve them all.
  const GroundMaterialFrictions* ground = Ground(groundIndex);
  const bool placed = Placed();
  UpdateFrictions(c, wc, ground);
  UpdateSlip(placed);
  UpdateSkidmarks(ground);
  if (AnyWheelParticles()) UpdateParticles(ground, placed);
  UpdateSounds(ground);
  UpdateFlatTyre(wc, placed, firstListed);
  UpdateStabilityBrake(c);
}

void Wheel_Colliders::DetectGround() { DetectGround(WheelCollider()); }

// Returns the first table entry that has the hit material, or -1. That can differ from
// groundIndex, which may come from a terrain layer; UpdateFlatTyre uses the result to start its
// search.
int Wheel_Colliders::DetectGround(engine::WheelCollider* wc) {
  if (wc) {
    isGrounded = wc->GetGroundHit(wheelHit);  // clears the hit when off the ground
  } else {
    // An old contact must not outlive the collider, or later passes would go on using its slip and
    // force.
    isGrounded = false;
    wheelHit = engine::WheelHit{};
  }
  VMX_GroundMaterials* materials = VMX_GroundMaterials::Instance();
  if (!materials) {
    groundIndex = 0;
    return -1;
  }
  const std::vector<IndexedTerrain>* terrains = nullptr;
  int listed = -1;
  if (isGrounded && wheelHit.collider && wheelHit.collider->material) {
    // A listed collider material is the answer the full search would give: its first entry.
    listed = materials->IndexOf(wheelHit.collider->material.get());
    if (listed >= 0 && wheelHit.point != Vector3::zero) {
      groundIndex = listed;
      return listed;
    }
    if (listed < 0) terrains = GroundIndex::Terrains();  // only asked when the collider material is not listed
  }
  groundIndex = FindGroundIndex(*materials, isGrounded, wheelHit, sceneObject()->position(), terrains);
  return listed;
}

void Wheel_Colliders::UpdateFrictions() {
  TractorController* c = CarController();
  engine::WheelCollider* wc = WheelCollider();
  UpdateFrictions(c, wc, Ground(groundIndex));
}

void Wheel_Colliders::UpdateFrictions(TractorController* c, engine::WheelCollider* wc,
                                      const GroundMaterialFrictions* ground) {
  // Without a ground entry the collider keeps the friction it has.
  if (!c || !wc || !ground) return;

  float forward = 1.0f, sideways = 1.0f;
  GroundStiffness(ground->forwardStiffness, ground->sidewaysStiffness, canHandbrake, c->handbrakeInput,
                  tractionHelpedSidewaysStiffness, deflated, deflatedStiffnessMultiplier, forward, sideways);
  forwardFrictionCurve.stiffness = forward;
  sidewaysFrictionCurve.stiffness = sideways;

  VMX_Settings* settings = Settings();
  BehaviorType* preset = settings ? settings->selectedBehaviorType() : nullptr;
  if (!c->overrideBehavior && preset && preset->applyExternalWheelFrictions) {
    float sideVelocity = 0.0f;
    // The velocity is turned into this object's frame, where x is the sideways part that the drift
    // loss grows with.
    if (engine::Rigidbody* body = Rigid()) sideVelocity = sceneObject()->InverseTransformDirection(body->velocity()).x;
    DriftFrictions(forwardFrictionCurve, sidewaysFrictionCurve, forwardFrictionCurve_Org, sidewaysFrictionCurve_Org,
                   sideVelocity, wheelHit.forwardSlip,
                   DriftBounds{minForwardStiffness, maxForwardStiffness, minSidewaysStiffness, maxSidewaysStiffness});
  }

  // The wheel's own curves are edited and then assigned whole, so the stiffness and any drift
  // change reach the collider together.
  wc->forwardFriction = forwardFrictionCurve;
  wc->sidewaysFriction = sidewaysFrictionCurve;
  wc->wheelDampingRate = ground->damp;
}

void Wheel_Colliders::UpdateWheelFrictions() {
  engine::WheelCollider* wc = WheelCollider();
  if (!wc) return;
  // Starts from what the collider holds now. With a preset in force, all four slip and value
  // numbers of each curve are replaced, so nothing an earlier drift step took off survives into
  // the new base.
  forwardFrictionCurve = wc->forwardFriction;
  sidewaysFrictionCurve = wc->sidewaysFriction;
  TractorController* c = CarController();
  VMX_Settings* settings = Settings();
  BehaviorType* preset = settings ? settings->selectedBehaviorType() : nullptr;
  if (preset && c && !c->overrideBehavior) {
    forwardFrictionCurve = SetFrictionCurves(forwardFrictionCurve, preset->forwardExtremumSlip,
                                             preset->forwardExtremumValue, preset->forwardAsymptoteSlip,
                                             preset->forwardAsymptoteValue);
    sidewaysFrictionCurve = SetFrictionCurves(sidewaysFrictionCurve, preset->sidewaysExtremumSlip,
                                              preset->sidewaysExtremumValue, preset->sidewaysAsymptoteSlip,
                                              preset->sidewaysAsymptoteValue);
  }
  wc->forwardFriction = forwardFrictionCurve;
  wc->sidewaysFriction = sidewaysFrictionCurve;
  // The base for DriftFrictions, taken only after any preset has been written.
  forwardFrictionCurve_Org = wc->forwardFriction;
  sidewaysFrictionCurve_Org = wc->sidewaysFriction;
}

void Wheel_Colliders::UpdateSlip() { UpdateSlip(Placed()); }

void Wheel_Colliders::UpdateSlip(bool placed) {
  if (placed) {
    wheelSlipAmountForward = wheelHit.forwardSlip;
    wheelSlipAmountSideways = wheelHit.sidewaysSlip;
  } else {
    // Without a usable contact the target is zero, so totalSlip fades out over the next steps and
    // does not drop at once.
    wheelSlipAmountForward = 0.0f;
    wheelSlipAmountSideways = 0.0f;
  }
  // The mean of both slips, approached by a fifth per 0.02 s step. Forward 0.4 and sideways 0.6
  // give a target of 0.5, so totalSlip goes from 0 to 0.1, then 0.18. The clamp keeps a long step
  // from overshooting.
  const float target = (Mathf::Abs(wheelSlipAmountSideways) + Mathf::Abs(wheelSlipAmountForward)) / 2.0f;
  totalSlip = Mathf::Lerp(totalSlip, target, Mathf::Clamp01(engine::Time::fixedDeltaTime * 10.0f));
}

void Wheel_Colliders::UpdateSkidmarks() { UpdateSkidmarks(Ground(groundIndex)); }

void Wheel_Colliders::UpdateSkidmarks(const GroundMaterialFrictions* ground) {
  VMX_Settings* settings = Settings();
  if (!drawSkid || (settings && settings->dontUseSkidmarks)) return;
  // No mark below the ground's slip: the body's velocity is only needed past it.
  engine::Rigidbody* body = ground && totalSlip > ground->slip ? Rigid() : nullptr;
  if (!body) {
    // Forgetting the section ends the strip; the next mark then starts a new one and is not joined
    // across the gap.
    lastSkidmark = -1;
    return;
  }
  const Vector3 velocity = body->velocity();
  // The contact is carried ahead by one step of travel: 0.2 m at 10 m/s and 0.02 s.
  const Vector3 skidPoint = wheelHit.point + velocity * engine::Time::fixedDeltaTime;
  if (velocity.magnitude() > 1.0f && isGrounded && wheelHit.normal != Vector3::zero &&
      wheelHit.point != Vector3::zero && skidPoint != Vector3::zero && Mathf::Abs(skidPoint.x) > 1.0f &&
      Mathf::Abs(skidPoint.z) > 1.0f) {
    // The slip serves as the mark's intensity, which the renderer caps at 1. The returned index is
    // kept to join the next point, and is -1 when the manager saw a change of ground.
    lastSkidmark = VMX_SkidmarksManager::Instance()->AddSkidMark(skidPoint, wheelHit.normal, totalSlip, wheelWidth,
                                                                 lastSkidmark, groundIndex);
  } else {
    lastSkidmark = -1;
  }
}

bool Wheel_Colliders::AnyWheelParticles() const {
  for (const auto& slot : allWheelParticles)
    if (slot.exists()) return true;
  return false;
}

void Wheel_Colliders::UpdateParticles() { UpdateParticles(Ground(groundIndex), Placed()); }

// Called by the step only when a slot holds a live system: with none there is nothing to do.
void Wheel_Colliders::UpdateParticles(const GroundMaterialFrictions* ground, bool placed) {
  VMX_Settings* settings = Settings();
  if (settings && settings->dontUseAnyParticleEffects) return;
  if (!ground) return;
  const bool skidding = totalSlip > ground->slip;
  Vector3 at;  // the same spot for every system, found on first use
  bool found = false;
  // Effects neither add nor drop slots, so the count is read once.
  const std::size_t slots = allWheelParticles.size();
  for (std::size_t i = 0; i < slots; ++i) {
    engine::ParticleSystem* ps = allWheelParticles[i].get();
    if (!ps) continue;
    // Each live system is told on each step, so moving to another ground closes the old effect in
    // the same pass that opens the new one.
    SetEmission(ps, skidding && static_cast<int>(i) == groundIndex);
    // Off the ground the systems stay at the last contact, while their emission has still been
    // updated above.
    if (!placed) continue;
    if (!found) {
      // Lifted 5 cm along the wheel object's up axis, so the effect does not start inside the
      // ground.
      at = wheelHit.point + sceneObject()->up() * 0.05f;
      found = true;
    }
    ps->sceneObject()->setPosition(at);
  }
}

void Wheel_Colliders::UpdateSounds() { UpdateSounds(Ground(groundIndex)); }

void Wheel_Colliders::UpdateSounds(const GroundMaterialFrictions* ground) {
  if (!ground) return;
  // Assigned only when it differs (stored pointer or owner): the copy costs two atomic counts.
  if (audioClip != ground->groundSound || audioClip.owner_before(ground->groundSound) ||
      ground->groundSound.owner_before(audioClip))
    audioClip = ground->groundSound;
  audioVolume = ground->volume;

  if (engine::AudioSource* skid = audioSource.get()) {
    if (totalSlip > ground->slip) {
      // The clip is swapped only when the ground's sound changed, so a running loop is not
      // disturbed on each step.
      if (skid->clip() != audioClip) skid->setClip(audioClip);
      if (!skid->isPlaying()) skid->Play();
      engine::Rigidbody* body = Rigid();
      // Below 1 m/s the loop is muted but keeps playing, so a wheel spinning on a standing vehicle
      // makes no skid sound.
      if (body && body->velocity().magnitude() > 1.0f) {
        skid->setVolume(Mathf::Clamp01(totalSlip) * audioVolume);
        // Louder skids sound lower: volume 0.5 gives pitch 0.9, and full volume gives 0.8. The
        // volume must be set first, as it is read back here.
        skid->setPitch(1.0f - 0.2f * Mathf::Clamp01(skid->volume()));
      } else {
        skid->setVolume(0.0f);
      }
    } else {
      skid->setVolume(0.0f);
      if (skid->volume() <= 0.05f && skid->isPlaying()) skid->Stop();
    }
  }

  // The rise in contact force since the last step; a falling load is negative and makes no bump. A
  // rise of 5600 plays at volume 0.2, and one of 8000 at 1.
  bumpForce = wheelHit.force - oldForce;
  if (bumpForce >= 5000.0f) {
    VMX_Settings* settings = Settings();
    TractorController* c = CarController();
    // Without a clip there is nothing to hear: skip the player rather than make one that dies at once.
    if (settings && settings->bumpClip && c) {
      if (engine::AudioSource* bump = NewAudioSource(c->sceneObject(), {.audioMixer = Mixer(),
                                                                        .audioName = "Bump Sound AudioSource",
                                                                        .minDistance = 5.0f,
                                                                        .maxDistance = 50.0f,
                                                                        .volume = (bumpForce - 5000.0f) / 3000.0f,
                                                                        .audioClip = settings->bumpClip,
                                                                        .playNow = true,
                                                                        .destroyAfterFinished = true}))
        bump->setPitch(engine::Random::Range(0.9f, 1.1f));
    }
  }
  oldForce = wheelHit.force;
}

void Wheel_Colliders::UpdateFlatTyre() {
  // Passing 0 starts the search at the first entry, as no earlier look-up is at hand to shorten
  // it.
  if (engine::WheelCollider* wc = WheelCollider()) UpdateFlatTyre(wc, Placed(), 0);
}

void Wheel_Colliders::UpdateFlatTyre(engine::WheelCollider* wc, bool placed, int firstListed) {
  if (deflated) {
    RollFlat(wc->rpm());
  } else if (engine::AudioSource* flat = flatSource.get()) {
    // Inflate does not touch the loop; it ends here on the next step.
    if (flat->isPlaying()) flat->Stop();
  }

  // Set on each step, so the effect closes again once the wheel slows to 100 rpm, leaves the
  // ground or is inflated. Rolling backwards gives a negative rpm and shows none.
  if (engine::ParticleSystem* ps = wheelDeflateParticles.get()) SetEmission(ps, deflated && wc->rpm() > 100.0f && isGrounded);

  // A flat tyre stays flat until Inflate: Deflate would do nothing, so the grounds are not searched.
  // Entries before the first with the hit material cannot match, and with none listed none can.
  if (!deflated && placed && firstListed >= 0 && wheelHit.collider && wheelHit.collider->material) {
    if (VMX_GroundMaterials* materials = VMX_GroundMaterials::Instance()) {
      const engine::PhysicMaterial* material = wheelHit.collider->material.get();
      const std::size_t entries = materials->frictions.size();
      // Several entries may share a material, so the search goes on past the first until the end.
      // Once one has deflated the tyre, further calls return at once.
      for (std::size_t i = static_cast<std::size_t>(firstListed); i < entries; ++i) {
        const GroundMaterialFrictions& ground = materials->frictions[i];
        if (ground.deflate && ground.groundMaterial.get() == material) Deflate();
      }
    }
  }
}

// Kept apart from the step's pass, which seldom runs it: the pass stays small.
void Wheel_Colliders::RollFlat(float rpm) {
  // The source is made on the first flat and kept, so later flats reuse it.
  if (!flatSource.exists()) {
    std::shared_ptr<engine::AudioClip> clip = FlatAudio();
    flatSource = NewAudioSource(sceneObject(), {.audioMixer = Mixer(),
                                                .audioName = clip ? clip->name() : std::string("Flat Tyre AudioSource"),
                                                .minDistance = 1.0f,
                                                .maxDistance = 15.0f,
                                                .volume = 0.5f,
                                                .audioClip = clip,
                                                .loop = true});
  }
  if (engine::AudioSource* flat = flatSource.get()) {
    // Loudness follows the wheel speed in either direction: 500 rpm gives 0.5, and from 1000 rpm
    // it is full.
    flat->setVolume(Mathf::Min(Mathf::Abs(rpm * 0.001f), 1.0f));
    // In the air the loop is muted, not stopped, so it carries on when the wheel lands.
    if (!isGrounded) flat->setVolume(0.0f);
    if (!flat->isPlaying()) flat->Play();
  }
}

void Wheel_Colliders::UpdateStabilityBrake() { UpdateStabilityBrake(CarController()); }

void Wheel_Colliders::UpdateStabilityBrake(TractorController* c) {
  // Once the driver brakes by half or more, on either brake, the correction stays out and leaves
  // the brake torque alone.
  if (!c || !c->ESP || c->brakeInput >= 0.5f || c->handbrakeInput >= 0.5f) return;
  const float b = c->brakeTorque * c->ESPStrength;
  if (c->underSteering) {
    // The sign of the slip picks the side. With brakeTorque 2000, strength 0.25 and rearSlip -0.4,
    // the front left gets 500 * 0.4 = 200 and the front right 0. ApplyBrakeTorque assigns, so this
    // replaces the torque set before and does not add to it.
    if (this == c->FrontLeftWheelCollider.get()) ApplyBrakeTorque(b * Mathf::Max(-c->rearSlip, 0.0f));
    if (this == c->FrontRightWheelCollider.get()) ApplyBrakeTorque(b * Mathf::Max(c->rearSlip, 0.0f));
  }
  if (c->overSteering) {
    // Oversteer works the same way on the rear pair, driven by the front slip.
    if (this == c->RearLeftWheelCollider.get()) ApplyBrakeTorque(b * Mathf::Max(-c->frontSlip, 0.0f));
    if (this == c->RearRightWheelCollider.get()) ApplyBrakeTorque(b * Mathf::Max(c->frontSlip, 0.0f));
  }
}

// --- flat tyres ---------------------------------------------------------------------------------

void Wheel_Colliders::PlayOneShot(const std::shared_ptr<engine::AudioClip>& clip, float minDistance, float maxDistance,
                                  float volume) {
  // Without a clip no player is made, since it would have nothing to play.
  if (!clip) return;
  NewAudioSource(sceneObject(), {.audioMixer = Mixer(),
                                 .audioName = clip->name(),
                                 .minDistance = minDistance,
                                 .maxDistance = maxDistance,
                                 .volume = volume,
                                 .audioClip = clip,
                                 .playNow = true,
                                 .destroyAfterFinished = true});
}

void Wheel_Colliders::Deflate() {
  if (deflated) return;
  deflated = true;
  engine::WheelCollider* wc = WheelCollider();
  if (wc) {
    // -1 marks a radius not yet recorded. It is taken once, from the full tyre, so repeated flats
    // do not shrink the wheel further: 0.5 m with a multiplier of 0.8 gives 0.4 each time.
    if (defRadius == -1.0f) defRadius = wc->radius;
    wc->radius = deflateRadiusMultiplier * defRadius;
  }
  PlayOneShot(DeflateAudio(), 5.0f, 50.0f, 1.0f);

  // The effect is created on the first flat and reused. It is not switched on here; UpdateFlatTyre
  // does that while the wheel rolls.
  if (!wheelDeflateParticles.exists()) {
    const engine::Prefab templ = WheelDeflateParticles();
    if (templ) {
      if (engine::SceneObject* o = engine::Instantiate(templ, sceneObject()->position(), sceneObject()->rotation())) {
        o->SetParent(sceneObject(), false);
        o->setLocalPosition(Vector3(0.0f, -0.2f, 0.0f));
        o->setLocalRotation(Quaternion::identity);
        wheelDeflateParticles = ParticlesOf(o);
      }
    }
  }

  // The burst shoves the wheel sideways, one way or the other.
  if (engine::Rigidbody* body = Rigid())
    body->AddForceAtPosition(sceneObject()->right() * engine::Random::Range(-1.0f, 1.0f) * 30.0f,
                             sceneObject()->position(), engine::ForceMode::Acceleration);
}

void Wheel_Colliders::Inflate() {
  if (!deflated) return;
  // Clearing the flag is enough for the rest: the next step ends the flat loop, closes the
  // particles and restores the full stiffness.
  deflated = false;
  if (engine::WheelCollider* wc = WheelCollider())
    if (defRadius != -1.0f) wc->radius = defRadius;
  PlayOneShot(InflateAudio(), 5.0f, 50.0f, 1.0f);
}

// --- what the controller hands over ---------------------------------------------------------------

void Wheel_Colliders::ApplyMotorTorque(float torque) {
  TractorController* c = CarController();
  engine::WheelCollider* wc = WheelCollider();
  if (!c || !wc) return;
  if (c->TCS) {
    const GroundMaterialFrictions* ground = Ground(groundIndex);
    // Without a ground entry the limit is 0, so any forward slip brings traction control in.
    const float groundSlip = ground ? ground->slip : 0.0f;
    // Uses the slip stored by the last UpdateSlip, which is 0 off the ground, so a wheel in the
    // air keeps its full torque here.
    torque = TractionControl(torque, wc->rpm(), wheelSlipAmountForward, groundSlip, c->TCSStrength, c->TCSAct);
  }
  if (c->CheckOvertorque()) torque = 0.0f;  // CheckOvertorque() with the controller in hand
  // Torques of 1 or less in either direction are written as zero, so a tiny remainder does not
  // keep the wheel driven.
  wc->motorTorque = Mathf::Abs(torque) > 1.0f ? torque : 0.0f;
}

void Wheel_Colliders::ApplyBrakeTorque(float torque) {
  TractorController* c = CarController();
  engine::WheelCollider* wc = WheelCollider();
  if (!c || !wc) return;
  // A handbrake pulled past 0.1 bypasses the anti-lock, so it can still lock the wheel.
  if (c->ABS && c->handbrakeInput <= 0.1f) torque = AntiLock(torque, wheelHit.forwardSlip, c->ABSThreshold, c->ABSAct);
  // The collider takes no negative brake torque.
  wc->brakeTorque = Mathf::Abs(torque) > 1.0f ? Mathf::Max(torque, 0.0f) : 0.0f;
}

void Wheel_Colliders::ApplySteering(float steerInput, float angle) {
  engine::WheelCollider* wc = WheelCollider();
  if (!wc) return;
  // A wheel held straight with no toe points ahead on either side: no need to ask which side it is.
  const bool straight = steerInput == 0.0f && toe == 0.0f;
  wc->steerAngle = straight ? SteerAngle(0.0f, angle, true, 0.0f) : SteerAngle(steerInput, angle, RightOfCentre(), toe);
}

bool Wheel_Colliders::CheckOvertorque() {
  TractorController* c = CarController();
  return c && c->CheckOvertorque();
}

bool Wheel_Colliders::IsSkidding() {
  TractorController* c = CarController();
  const GroundMaterialFrictions* ground = Ground(groundIndex);
  if (!c || !ground) return false;
  // The slip of each wheel is measured against the ground under this one, so the answer can differ
  // between wheels standing on different grounds.
  for (Wheel_Colliders* w : c->AllWheelColliders())
    if (w && w->totalSlip > ground->slip) return true;
  return false;
}

}  // namespace game
