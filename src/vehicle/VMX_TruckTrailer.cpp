/*
 * Couples a trailer to a tractor through links held on both sides, and keeps the two coupling
 * points together with an impulse pair at each physics step. While free, FixedUpdate looks for a
 * hitch in reach; while coupled, it measures the gap and the relative velocity, lets go if the gap
 * is too wide, and otherwise has CouplingImpulse solve for the impulse. Attaching and detaching
 * must go through AttachTrailer and DetachTrailer, which keep both links in step and tell the
 * camera.
 */
#include "vehicle/VMX_TruckTrailer.h"

#include "platform/core/Mathf.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"
#include "vehicle/TractorController.h"

namespace game {

using engine::Vector3;

engine::Rigidbody* VMX_TruckTrailer::Rigid() {
  if (!rigid_.exists()) rigid_ = GetComponent<engine::Rigidbody>();
  return rigid_.get();
}

Vector3 VMX_TruckTrailer::HookWorldPosition() const { return sceneObject()->TransformPoint(hookPosition); }

Vector3 VMX_TruckTrailer::HitchWorldPosition(const TractorController* vehicle) const {
  return vehicle ? vehicle->sceneObject()->TransformPoint(hitchPosition) : HookWorldPosition();
}

void VMX_TruckTrailer::AttachTrailer(TractorController* vehicle) {
  if (!vehicle || attached()) return;
  // One trailer per hitch.
  if (vehicle->attachedTrailer.exists() && vehicle->attachedTrailer.get() != this) return;
  carController = vehicle;
  vehicle->attachedTrailer = this;
  if (cameraFocus) cameraFocus(sceneObject(), vehicle->sceneObject());
}

void VMX_TruckTrailer::DetachTrailer() {
  TractorController* vehicle = carController.get();
  // The own link is dropped first, so the trailer also comes free when the vehicle no longer
  // exists, and attached() is already false when the camera callback runs.
  carController.reset();
  if (!vehicle) return;
  if (vehicle->attachedTrailer.get() == this) vehicle->attachedTrailer.reset();
  // Reached only after a real detach: disabling a free trailer returns above and starts no
  // reattach delay.
  detachedAt_ = engine::Time::time;
  if (cameraFocus) cameraFocus(nullptr, vehicle->sceneObject());
}

namespace {

// Velocity change at a body's coupling point per unit impulse along `impulse` (the body's part of
// the joint's effective-mass matrix applied to a vector).
Vector3 PointResponse(const VMX_TruckTrailer::JointBody& b, const Vector3& impulse) {
  // An immovable side adds nothing to K, so the other body alone takes the whole correction.
  if (b.inverseMass <= 0.0f) return Vector3::zero;
  const Vector3 angular = Vector3::Cross(b.lever, impulse);
  // The moments of inertia are given about the body's own axes, so the angular impulse is turned
  // into that frame, divided axis by axis, and the spin is turned back to world space.
  Vector3 local = engine::Quaternion::Inverse(b.rotation) * angular;
  local.x = b.inertia.x > 0.0f ? local.x / b.inertia.x : 0.0f;
  local.y = b.inertia.y > 0.0f ? local.y / b.inertia.y : 0.0f;
  local.z = b.inertia.z > 0.0f ? local.z / b.inertia.z : 0.0f;
  const Vector3 spin = b.rotation * local;
  return impulse * b.inverseMass + Vector3::Cross(spin, b.lever);
}

VMX_TruckTrailer::JointBody Describe(engine::Rigidbody* body, const Vector3& point) {
  VMX_TruckTrailer::JointBody b;
  if (!body || body->isKinematic() || body->mass() <= 0.0f) return b;
  b.inverseMass = 1.0f / body->mass();
  b.inertia = body->inertiaTensor();
  b.rotation = body->rotation();
  b.lever = point - body->worldCenterOfMass();
  return b;
}

}  // namespace

Vector3 VMX_TruckTrailer::CouplingImpulse(const JointBody& trailer, const JointBody& tractor, const Vector3& gap,
                                          const Vector3& gapVelocity, float stiffness, float dt) {
  // K maps an impulse on the pair to the change of the hook's velocity relative to the hitch.
  const Vector3 axes[3] = {Vector3::right, Vector3::up, Vector3::forward};
  Vector3 k[3];  // columns
  // Each column is the velocity change caused by a unit impulse along one axis. The two responses
  // add up because the hitch receives the opposite impulse, which moves it away from the hook.
  for (int j = 0; j < 3; ++j) k[j] = PointResponse(trailer, axes[j]) + PointResponse(tractor, axes[j]);
  const float det = Vector3::Dot(k[0], Vector3::Cross(k[1], k[2]));
  // With two immovable bodies K is zero and has no inverse. The negated comparison also catches a
  // NaN determinant.
  if (!(engine::Mathf::Abs(det) > 1e-12f) || dt <= 0.0f) return Vector3::zero;
  // Bodies of 1000 kg and 4000 kg with no lever have 0.00125 on K's diagonal. A resting gap of 0.1
  // m at stiffness 0.2 and dt 0.02 s asks for -1 m/s, which takes -800 N s.
  const Vector3 target = -(gapVelocity + gap * (engine::Mathf::Clamp01(stiffness) / dt));
  // Cramer's rule for K p = target.
  return Vector3(Vector3::Dot(target, Vector3::Cross(k[1], k[2])), Vector3::Dot(k[0], Vector3::Cross(target, k[2])),
                 Vector3::Dot(k[0], Vector3::Cross(k[1], target))) /
         det;
}

void VMX_TruckTrailer::TryAutoAttach() {
  // detachedAt_ starts far in the past, so a new trailer may hook up without waiting.
  if (!autoAttach || engine::Time::time - detachedAt_ < reattachDelay) return;
  engine::World* world = engine::World::current();
  if (!world) return;
  const Vector3 hook = HookWorldPosition();
  for (TractorController* vehicle : world->FindObjectsOfType<TractorController>()) {
    if (vehicle->attachedTrailer.exists()) continue;
    if (Vector3::Distance(HitchWorldPosition(vehicle), hook) <= attachDistance) {
      AttachTrailer(vehicle);
      // The first free tractor in reach wins, not the nearest.
      return;
    }
  }
}

void VMX_TruckTrailer::FixedUpdate() {
  TractorController* vehicle = carController.get();
  if (!vehicle) {
    TryAutoAttach();
    return;
  }
  engine::Rigidbody* trailer = Rigid();
  if (!trailer) return;
  engine::Rigidbody* tractor = vehicle->Rigid();

  const Vector3 hook = HookWorldPosition();
  const Vector3 hitch = HitchWorldPosition(vehicle);
  const Vector3 stretch = hitch - hook;
  // Torn apart (a crash, a teleport): let go rather than fling the trailer across the field.
  if (stretch.magnitude() > breakDistance) {
    DetachTrailer();
    return;
  }
  const Vector3 hitchVelocity = tractor ? tractor->GetPointVelocity(hitch) : Vector3::zero;
  const Vector3 gapVelocity = trailer->GetPointVelocity(hook) - hitchVelocity;
  const Vector3 impulse = CouplingImpulse(Describe(trailer, hook), Describe(tractor, hitch), hook - hitch, gapVelocity,
                                          jointStiffness, engine::Time::fixedDeltaTime);
  trailer->AddForceAtPosition(impulse, hook, engine::ForceMode::Impulse);
  // A tractor that is absent or kinematic enters the solution as immovable, so it gets no
  // counter-impulse.
  if (tractor && !tractor->isKinematic()) tractor->AddForceAtPosition(-impulse, hitch, engine::ForceMode::Impulse);
}

void VMX_TruckTrailer::OnDisable() { DetachTrailer(); }

}  // namespace game
