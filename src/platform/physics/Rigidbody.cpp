/*
 * Runs a rigid body component on top of a Bullet body that may be absent at any moment. Setters
 * keep their value in the impl and, for a dynamic body, pass it on to Bullet; getters prefer
 * Bullet's state and fall back to the stored values or the scene object's pose. Forces only add to
 * sums held until a physics step uses them. Enabling registers the impl with the current physics
 * world, and disabling, destroying or deleting it takes it out again. Pose queries share one cache
 * worked out from Bullet's centre-of-mass transform.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/RigidbodyImpl.h"

namespace engine {

namespace {
bool FiniteVector(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Two transforms with the very same bytes, padding included: a kept copy of one not written since.
// A few wide compares, where comparing the floats one by one takes a branch pair each.
bool SameBytes(const btTransform& a, const btTransform& b) {
  // The loop below reads whole 8-byte words, so the size must be exactly 64 bytes; a
  // double-precision Bullet build stops here at compile time.
  static_assert(sizeof(btTransform) == 8 * sizeof(std::uint64_t));
  const auto* pa = reinterpret_cast<const unsigned char*>(&a);
  const auto* pb = reinterpret_cast<const unsigned char*>(&b);
  std::uint64_t d = 0;
  for (std::size_t i = 0; i < sizeof(btTransform); i += sizeof(std::uint64_t)) {
    std::uint64_t u, v;
    std::memcpy(&u, pa + i, sizeof u);
    std::memcpy(&v, pb + i, sizeof v);
    // Gathers every differing bit. +0 and -0 differ here though they are equal as floats, so a
    // false result does not prove the values unequal.
    d |= u ^ v;
  }
  return d == 0;
}

// btCollisionObject::activate(true), left out when it would change nothing: the body awake already
// with its sleep timer at +0 (to the bit), which is how a moving body stays.
void Wake(const btRigidBody* rb) {
  static_assert(sizeof(btScalar) == sizeof(std::uint32_t));
  if (rb->getActivationState() == ACTIVE_TAG && std::bit_cast<std::uint32_t>(rb->getDeactivationTime()) == 0u) return;
  rb->activate(true);
}
}  // namespace

// --- Rigidbody::Impl -----------------------------------------------------------------------------

Rigidbody::Impl::~Impl() {
  // The world lists bodies by raw pointer, so a body still registered must leave before its memory
  // goes.
  if (world) world->RemoveBody(this);
}

PhysicsPose Rigidbody::Impl::ObjectPose() const {
  if (rb && world) {
    const btTransform& bodyWorld = rb->getCenterOfMassTransform();
    PoseFromBody& cache = poseFromBody;
    // The same bits as the pose was made from give that pose; anything else is compared as floats
    // (a NaN never compares equal and is worked out afresh, to the same bits).
    if (cache.valid && SameBytes(cache.bodyWorld, bodyWorld) &&
        (cache.revision == bodyFromObjectRevision || SameBytes(cache.objectFromBody, objectFromBody)))
      return cache.pose;
    // Reached when the bytes differ or the cache is empty. A matching revision stands in for
    // comparing objectFromBody, so that revision has to change whenever the transform does.
    if (!cache.valid || !(cache.bodyWorld == bodyWorld) ||
        (cache.revision != bodyFromObjectRevision && !(cache.objectFromBody == objectFromBody)))
      return SteppedObjectPose();
    return cache.pose;
  }
  const SceneObject* o = sceneObject();
  if (!o) return {};
  return {o->position(), o->rotation()};
}

// Works the pose out afresh and refills the cache without checking it. The two pose methods cannot
// call each other endlessly: ObjectPose comes here only with both rb and world set, and this goes
// back only when one is missing.
PhysicsPose Rigidbody::Impl::SteppedObjectPose() const {
  if (!rb || !world) return ObjectPose();
  const btTransform& bodyWorld = rb->getCenterOfMassTransform();
  PoseFromBody& cache = poseFromBody;
  cache.bodyWorld = bodyWorld;
  cache.objectFromBody = objectFromBody;
  cache.revision = bodyFromObjectRevision;
  // The right-hand transform applies first. With an unrotated body at (10, 0, 0) and the object's
  // origin at (0, -0.5, 0) from it, the object lands at (10, -0.5, 0).
  cache.pose = PhysicsPose::From(bodyWorld * objectFromBody);
  cache.valid = true;
  return cache.pose;
}


btVector3 Rigidbody::Impl::PreStepPointVelocity(const btVector3& p) const {
  if (!rb) return btVector3(0, 0, 0);
  // A kinematic body uses Bullet's present velocities; a dynamic one uses the saved preV, preW and
  // preCom, which later changes to Bullet's velocities do not touch.
  if (kinematic) return rb->getLinearVelocity() + rb->getAngularVelocity().cross(p - rb->getCenterOfMassPosition());
  return preV + preW.cross(p - preCom);
}

void Rigidbody::Impl::AddForceAtPoint(const Vector3& f, const Vector3& worldPoint) {
  force += f;
  const Vector3 c = rb ? FromBt(rb->getCenterOfMassPosition()) : owner->worldCenterOfMass();
  // The lever is fixed at the time of the call. A force (0, 10, 0) applied 2 along +x from the
  // centre of mass adds a torque of (0, 0, 20).
  torque += Vector3::Cross(worldPoint - c, f);
}

bool Rigidbody::Impl::HasInput() const {
  const Vector3 z = Vector3::zero;
  return !SameVector(force, z) || !SameVector(torque, z) || !SameVector(accel, z) || !SameVector(angularAccel, z) ||
         !SameVector(linearImpulse, z) || !SameVector(angularImpulse, z) || !SameVector(linearDv, z) ||
         !SameVector(angularDw, z);
}

bool Rigidbody::Impl::InputFinite() const {
  // v - v is exactly 0 for every finite v and NaN for an infinity or a NaN, and a NaN survives the
  // sums: one test for all 24 numbers instead of one branch each. The sums are laid out as 24
  // floats in a row and are taken four abreast.
  static_assert(sizeof(RigidbodyForceSums) == 24 * sizeof(float));
  float v[24];
  // The cast picks out just the base part holding the sums, so no other impl field gets into the
  // array.
  std::memcpy(v, static_cast<const RigidbodyForceSums*>(this), sizeof v);
  float lane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 24; i += 4)
    for (int j = 0; j < 4; ++j) lane[j] += v[i + j] - v[i + j];
  // NaN equals nothing, so one bad number in any lane makes this false. It relies on strict IEEE
  // arithmetic: a compiler told to assume no NaNs could fold v - v to 0.
  return (lane[0] + lane[1]) + (lane[2] + lane[3]) == 0.0f;
}

void Rigidbody::Impl::ClearInput() {
  force = torque = accel = angularAccel = linearImpulse = angularImpulse = linearDv = angularDw = Vector3::zero;
}

// --- Rigidbody -----------------------------------------------------------------------------------

Rigidbody::Rigidbody() : impl_(std::make_unique<Impl>(this)), sums_(impl_.get()) {}

// Defined here because the unique_ptr needs the complete Impl type to delete it.
Rigidbody::~Rigidbody() = default;

float Rigidbody::mass() const { return impl_->mass; }

void Rigidbody::setMass(float kg) {
  // Zero and negative masses are raised too; Bullet takes a mass of 0 to mean a static body.
  if (!(kg > 1e-7f)) kg = 1e-7f;  // also catches NaN
  impl_->mass = kg;
  // unitInertia is the inertia for 1 kg: 0.4 on an axis becomes 0.8 at 2 kg.
  impl_->inertia = impl_->unitInertia * kg;
  if (impl_->rb && !impl_->kinematic) {
    impl_->rb->setMassProps(kg, ToBt(impl_->inertia));
    // setMassProps changes only the local inverse inertia; the world-space tensor has to be
    // refreshed separately.
    impl_->rb->updateInertiaTensor();
  }
}

bool Rigidbody::isKinematic() const { return impl_->kinematic; }

void Rigidbody::setIsKinematic(bool k) {
  if (impl_->kinematic == k) return;
  impl_->kinematic = k;
  impl_->structureDirty = true;
  // SyncStructure looks at the world's flag to decide on a rebuild, so marking the body alone
  // would not trigger one.
  if (impl_->world) impl_->world->structureDirty = true;
}

Vector3 Rigidbody::centerOfMass() const { return impl_->LocalCom(); }

void Rigidbody::setCenterOfMass(const Vector3& local) {
  if (!FiniteVector(local)) return;
  impl_->customCom = true;
  impl_->com = local;
}

void Rigidbody::ResetCenterOfMass() { impl_->customCom = false; }

Rigidbody::Frame Rigidbody::frame() const {
  const PhysicsPose p = impl_->ObjectPose();
  // One pose serves all three values, so they agree. Position (0, 1, 0), no rotation and a local
  // centre of (0, -0.3, 0) give a world centre of (0, 0.7, 0).
  return {p.position, p.rotation, p.position + p.rotation * impl_->LocalCom()};
}

Vector3 Rigidbody::worldCenterOfMass() const { return frame().worldCenterOfMass; }

Vector3 Rigidbody::inertiaTensor() const { return impl_->unitInertia * impl_->mass; }

Vector3 Rigidbody::velocity() const { return impl_->rb ? FromBt(impl_->rb->getLinearVelocity()) : impl_->velocity; }

void Rigidbody::setVelocity(const Vector3& v) {
  if (!FiniteVector(v)) return;
  impl_->velocity = v;
  if (impl_->rb && !impl_->kinematic) {
    impl_->rb->setLinearVelocity(ToBt(v));
    // A zero velocity does not wake a sleeping body.
    if (v.sqrMagnitude() > 0.0f) Wake(impl_->rb.get());
  }
}

Vector3 Rigidbody::angularVelocity() const {
  return impl_->rb ? FromBt(impl_->rb->getAngularVelocity()) : impl_->angularVelocity;
}

Rigidbody::Motion Rigidbody::motion() const {
  if (impl_->rb) return {FromBt(impl_->rb->getLinearVelocity()), FromBt(impl_->rb->getAngularVelocity())};
  return {impl_->velocity, impl_->angularVelocity};
}

void Rigidbody::setAngularVelocity(const Vector3& w) {
  if (!FiniteVector(w)) return;
  Vector3 c = w;
  // With a limit of 7, (0, 10, 0) becomes (0, 7, 0), keeping its axis. A negative limit turns the
  // clamp off.
  if (c.magnitude() > maxAngularVelocity && maxAngularVelocity >= 0.0f) c = c.normalized() * maxAngularVelocity;
  impl_->angularVelocity = c;
  if (impl_->rb && !impl_->kinematic) {
    impl_->rb->setAngularVelocity(ToBt(c));
    if (c.sqrMagnitude() > 0.0f) Wake(impl_->rb.get());
  }
}

Vector3 Rigidbody::position() const { return impl_->ObjectPose().position; }

Quaternion Rigidbody::rotation() const { return impl_->ObjectPose().rotation; }

void Rigidbody::MovePosition(const Vector3& p) {
  if (impl_->kinematic) {
    // The first move call fills the other half from the object's current pose; a later
    // MoveRotation then changes only the rotation and keeps this position.
    if (!impl_->hasMoveTarget) impl_->moveTarget = {p, sceneObject() ? sceneObject()->rotation() : Quaternion::identity};
    impl_->moveTarget.position = p;
    impl_->hasMoveTarget = true;
  } else if (SceneObject* o = sceneObject()) {
    o->setPosition(p);  // a dynamic body is teleported at the next step
  }
}

void Rigidbody::MoveRotation(const Quaternion& q) {
  if (impl_->kinematic) {
    if (!impl_->hasMoveTarget) impl_->moveTarget = {sceneObject() ? sceneObject()->position() : Vector3::zero, q};
    // Replaces the raw q stored just above, so the target is normalised on either path.
    impl_->moveTarget.rotation = q.normalized();
    impl_->hasMoveTarget = true;
  } else if (SceneObject* o = sceneObject()) {
    o->setRotation(q.normalized());
  }
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
  return velocity() + Vector3::Cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

Vector3 Rigidbody::GetRelativePointVelocity(const Vector3& localPoint) const {
  const PhysicsPose p = impl_->ObjectPose();
  // Only rotation and position are applied to the local point; the object's scale plays no part.
  return GetPointVelocity(p.position + p.rotation * localPoint);
}

bool Rigidbody::IsSleeping() const {
  // A body that Bullet merely marks as wanting deactivation still counts as awake.
  if (impl_->rb && impl_->world) return impl_->rb->getActivationState() == ISLAND_SLEEPING;
  return impl_->sleeping;
}

void Rigidbody::Sleep() {
  impl_->sleeping = true;
  if (impl_->rb && impl_->world && !impl_->kinematic) {
    // Velocities are cleared first so that the body does not resume its old motion on waking.
    impl_->rb->setLinearVelocity(btVector3(0, 0, 0));
    impl_->rb->setAngularVelocity(btVector3(0, 0, 0));
    impl_->rb->setActivationState(ISLAND_SLEEPING);
  }
}

void Rigidbody::WakeUp() {
  impl_->sleeping = false;
  if (impl_->rb && impl_->world && !impl_->kinematic) impl_->rb->activate(true);
}

void Rigidbody::AddRelativeForce(const Vector3& f, ForceMode mode) { AddForce(impl_->ObjectPose().rotation * f, mode); }

void Rigidbody::AddForceAtPosition(const Vector3& f, const Vector3& worldPoint, ForceMode mode) {
  // Both parts go into the sums of the same mode: with Impulse, f lands in linearImpulse and the
  // lever product in angularImpulse.
  AddForce(f, mode);
  // The turning part goes through the same mode, as the engine the game was made on does it.
  AddTorque(Vector3::Cross(worldPoint - worldCenterOfMass(), f), mode);
}

void Rigidbody::AddRelativeTorque(const Vector3& t, ForceMode mode) {
  AddTorque(impl_->ObjectPose().rotation * t, mode);
}

Vector3 Rigidbody::previousPosition() const { return impl_->previous.position; }
Quaternion Rigidbody::previousRotation() const { return impl_->previous.rotation; }

Vector3 Rigidbody::interpolatedPosition(float alpha) const {
  return Vector3::Lerp(impl_->previous.position, impl_->current.position, alpha);
}

Quaternion Rigidbody::interpolatedRotation(float alpha) const {
  return Quaternion::Slerp(impl_->previous.rotation, impl_->current.rotation, alpha);
}

// On false, position and rotation are left unwritten, so the caller must use the object's own
// pose.
bool Rigidbody::ShownPose(float alpha, Vector3& position, Quaternion& rotation) const {
  const SceneObject* obj = sceneObject();
  if (!obj || interpolation == RigidbodyInterpolation::None || !enabled()) return false;
  const Vector3 stepPos = interpolatedPosition(1.0f);
  const Quaternion stepRot = interpolatedRotation(1.0f);
  // The distance is squared: a shift of 0.002 gives 4e-6 and counts as moved by the game, while
  // 0.0005 gives 2.5e-7 and is ignored.
  if ((stepPos - obj->position()).sqrMagnitude() > 1e-6f || Quaternion::Angle(stepRot, obj->rotation()) > 0.01f)
    return false;
  const Vector3 p = interpolatedPosition(alpha);
  // A NaN position passes the distance test above, since comparisons with NaN are false, so it is
  // caught here.
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  position = p;
  rotation = interpolatedRotation(alpha);
  return true;
}

void Rigidbody::Awake() {
  if (SceneObject* o = sceneObject()) {
    // Both poses start equal, so interpolation before the first step stays at the object instead
    // of sweeping in from a default pose.
    impl_->previous = impl_->current = {o->position(), o->rotation()};
  }
}

void Rigidbody::OnEnable() {
  impl_->active = true;
  // Without a current world the body is only marked active; nothing here registers it later.
  if (PhysicsWorld* w = PhysicsWorld::current()) w->impl().AddBody(impl_.get());
}

void Rigidbody::OnDisable() {
  impl_->active = false;
  // Uses the world the body is registered in, which need not be the current one.
  if (impl_->world) impl_->world->RemoveBody(impl_.get());
}

void Rigidbody::OnDestroy() {
  impl_->active = false;
  if (impl_->world) impl_->world->RemoveBody(impl_.get());
}

}  // namespace engine
