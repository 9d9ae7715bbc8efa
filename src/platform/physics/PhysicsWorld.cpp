#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace engine {

namespace {

PhysicsWorld* gCurrent = nullptr;

PhysicsPose PoseOf(const SceneObject* o) { return {o->position(), o->rotation()}; }

bool Finite(const PhysicsPose& p) {
  return std::isfinite(p.position.x + p.position.y + p.position.z + p.rotation.x + p.rotation.y + p.rotation.z + p.rotation.w);
}

// Pose of `child` in the frame of `parent`, both unscaled world poses.
PhysicsPose Relative(const PhysicsPose& parent, const PhysicsPose& child) {
  const Quaternion inv = Quaternion::Inverse(parent.rotation);
  return {inv * (child.position - parent.position), inv * child.rotation};
}

Rigidbody::Impl* OwnerBody(const btCollisionObject* obj) {
  auto* h = static_cast<PhysicsHandle*>(obj->getUserPointer());
  if (!h) return nullptr;
  if (h->kind == PhysicsHandle::Kind::Body) return static_cast<Rigidbody::Impl*>(h);
  return static_cast<Collider::Impl*>(h)->body;
}

// Group test plus: colliders of one body never meet each other (its triggers ride along with it).
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const Rigidbody::Impl* b0 = OwnerBody(static_cast<btCollisionObject*>(p0->m_clientObject));
    return !b0 || b0 != OwnerBody(static_cast<btCollisionObject*>(p1->m_clientObject));
  }
};

// Bullet multiplies the frictions (and restitutions) of the two sides; square roots make two
// equal materials combine to their own value.
void ApplyMaterial(btCollisionObject* obj, const PhysicMaterialRef& m) {
  const float f = m ? std::max(0.0f, m->dynamicFriction) : 0.6f;
  const float e = m ? std::clamp(m->bounciness, 0.0f, 1.0f) : 0.0f;
  obj->setFriction(std::sqrt(f));
  obj->setRestitution(std::sqrt(e));
}

// The terrain collider behind a collision object, when it is one with samples to read.
const Collider::Impl* TerrainOf(const btCollisionObject* obj) {
  auto* h = static_cast<const PhysicsHandle*>(obj->getUserPointer());
  if (!h || h->kind != PhysicsHandle::Kind::Collider) return nullptr;
  auto* c = static_cast<const Collider::Impl*>(h);
  return c->isTerrain && c->shape && !c->heights.empty() ? c : nullptr;
}

// More than the contact threshold and collision margins Bullet adds around a part or a triangle
// (a few centimetres).
constexpr btScalar kTerrainClearance = 0.1f;

// True when the bounds `lo`..`hi` (world) are clear above every terrain sample beneath them, so that
// no triangle of the terrain can come near anything inside. An unrotated terrain only.
bool ClearAboveTerrain(const btCollisionObject* obj, const Collider::Impl& terrain, btVector3 lo, btVector3 hi) {
  const btTransform& t = obj->getWorldTransform();
  if (!(t.getBasis() == btMatrix3x3::getIdentity())) return false;
  lo -= btVector3(kTerrainClearance, kTerrainClearance, kTerrainClearance);
  hi += btVector3(kTerrainClearance, kTerrainClearance, kTerrainClearance);
  if (!std::isfinite(lo.x() + lo.y() + lo.z() + hi.x() + hi.y() + hi.z())) return false;
  const std::vector<float>& heights = terrain.heights;
  const int res = static_cast<int>(std::lround(std::sqrt(double(heights.size()))));
  if (res < 2 || static_cast<std::size_t>(res) * res != heights.size()) return false;
  const btVector3& spacing = terrain.shape->getLocalScaling();
  const btVector3 corner = t.getOrigin() - terrain.shapeOffset.getOrigin();  // of sample (0, 0), at height 0
  const float fx0 = std::floor((lo.x() - corner.x()) / spacing.x()), fx1 = std::ceil((hi.x() - corner.x()) / spacing.x());
  const float fz0 = std::floor((lo.z() - corner.z()) / spacing.z()), fz1 = std::ceil((hi.z() - corner.z()) / spacing.z());
  if (fx1 < 0.0f || fz1 < 0.0f || fx0 > float(res - 1) || fz0 > float(res - 1)) return true;  // off the terrain
  const int x0 = std::max(0, int(fx0)), x1 = std::min(res - 1, int(fx1));
  const int z0 = std::max(0, int(fz0)), z1 = std::min(res - 1, int(fz1));
  const float below = lo.y() - corner.y();
  for (int z = z0; z <= z1; ++z) {
    const float* row = heights.data() + static_cast<std::size_t>(z) * res;
    for (int x = x0; x <= x1; ++x)
      if (!(row[x] < below)) return false;
  }
  return true;
}

// Bullet's pair pass, except for a body well clear of the terrain: there Bullet would walk the
// heightfield cells under each of the body's parts only to find nothing, and keep nothing. Contacts
// the pair still holds from an earlier step are dropped, as that pass would drop them.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  const Collider::Impl* t0 = TerrainOf(o0);
  const Collider::Impl* t1 = t0 ? nullptr : TerrainOf(o1);
  const bool clear = t0 ? !TerrainOf(o1) && ClearAboveTerrain(o0, *t0, pair.m_pProxy1->m_aabbMin, pair.m_pProxy1->m_aabbMax)
                        : t1 && ClearAboveTerrain(o1, *t1, pair.m_pProxy0->m_aabbMin, pair.m_pProxy0->m_aabbMax);
  if (!clear) return btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
  if (pair.m_algorithm) {
    btManifoldArray manifolds;
    pair.m_algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i)
      if (manifolds[i]->getNumContacts() > 0) manifolds[i]->clearManifold();
  }
}

template <class T>
void EraseValue(std::vector<T*>& v, T* x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

}  // namespace

// --- PhysicsWorld --------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>(world)) {
  world_.AddSystem(this);
  gCurrent = this;
  // Components enabled before the physics existed join now.
  for (Collider* c : world_.FindObjectsOfType<Collider>())
    if (c->impl()->active) impl_->AddCollider(c->impl());
  for (Rigidbody* b : world_.FindObjectsOfType<Rigidbody>())
    if (b->impl()->active) impl_->AddBody(b->impl());
  for (WheelCollider* w : world_.FindObjectsOfType<WheelCollider>())
    if (w->impl()->active) impl_->AddWheel(w->impl());
}

PhysicsWorld::~PhysicsWorld() {
  world_.RemoveSystem(this);
  impl_.reset();
  if (gCurrent == this) gCurrent = nullptr;
}

PhysicsWorld* PhysicsWorld::current() { return gCurrent; }

void PhysicsWorld::PhysicsStep(float dt) { impl_->Step(dt); }

void PhysicsWorld::PhysicsCallbacks() { impl_->DeliverEvents(); }

void PhysicsWorld::ObjectDestroyed(SceneObject* obj) {
  // Components leave in their disable hooks; this catches any that never got one. Only the object's
  // own components are looked at, so destroying an object costs what it holds, not a walk over
  // every collider, body and wheel of the world.
  for (const auto& comp : obj->components())
    if (auto* c = dynamic_cast<Collider*>(comp.get())) impl_->RemoveCollider(c->impl());
  for (const auto& comp : obj->components())
    if (auto* b = dynamic_cast<Rigidbody*>(comp.get())) impl_->RemoveBody(b->impl());
  for (const auto& comp : obj->components())
    if (auto* w = dynamic_cast<WheelCollider*>(comp.get())) impl_->RemoveWheel(w->impl());
}

float PhysicsWorld::interpolationAlpha() const {
  const double dt = Time::fixedDeltaTime;
  if (dt <= 0.0) return 1.0f;
  return static_cast<float>(std::clamp((Time::time - Time::fixedTime) / dt, 0.0, 1.0));
}

// --- Impl: set-up --------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl(World& w) : world(w) {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  dispatcher->setNearCallback(NearCallback);
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamics = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  // Gravity and drag are applied by us, in the order the game's engine uses (see ApplyForces).
  dynamics->setGravity(btVector3(0, 0, 0));
  // Static colliders get their bounds refreshed only when they move (hundreds of field patches).
  dynamics->setForceUpdateAllAabbs(false);
  // Push every penetration apart without adding velocity (Bullet only does so for deep ones), so a
  // hit with no bounciness does not rebound off the position correction.
  dynamics->getSolverInfo().m_splitImpulse = true;
  dynamics->getSolverInfo().m_splitImpulsePenetrationThreshold = 0.0f;
  filter = std::make_unique<PairFilter>();
  dynamics->getPairCache()->setOverlapFilterCallback(filter.get());
}

PhysicsWorld::Impl::~Impl() {
  DetachAll();
  dynamics.reset();
  solver.reset();
  broadphase.reset();
  dispatcher.reset();
  config.reset();
  filter.reset();
}

void PhysicsWorld::Impl::DetachAll() {
  for (Collider::Impl* c : std::vector<Collider::Impl*>(colliders)) RemoveCollider(c);
  for (Rigidbody::Impl* b : std::vector<Rigidbody::Impl*>(bodies)) RemoveBody(b);
  for (WheelCollider::Impl* w : std::vector<WheelCollider::Impl*>(wheels)) RemoveWheel(w);
  touching.clear();
  events.clear();
}

// --- Impl: registration --------------------------------------------------------------------------

void PhysicsWorld::Impl::AddCollider(Collider::Impl* c) {
  if (c->world == this) return;
  if (c->world) c->world->RemoveCollider(c);
  c->world = this;
  c->placed = false;
  colliders.push_back(c);
  structureDirty = true;
}

void PhysicsWorld::Impl::RemoveCollider(Collider::Impl* c) {
  if (c->world != this) return;
  Unplace(c);
  ForgetPairsOf(c);
  EraseValue(colliders, c);
  c->world = nullptr;
}

void PhysicsWorld::Impl::AddBody(Rigidbody::Impl* b) {
  if (b->world == this) return;
  if (b->world) b->world->RemoveBody(b);
  b->world = this;
  b->structureDirty = true;
  bodies.push_back(b);
  structureDirty = true;
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody::Impl* b) {
  if (b->world != this) return;
  RemoveBodyObject(b);
  for (Collider::Impl* c : std::vector<Collider::Impl*>(b->children)) Unplace(c);
  for (Collider::Impl* c : std::vector<Collider::Impl*>(b->triggers)) Unplace(c);
  for (WheelCollider::Impl* w : b->wheels) w->body = nullptr;
  b->wheels.clear();
  b->children.clear();
  b->triggers.clear();
  b->rb.reset();
  b->compound.reset();
  b->hasWritten = false;
  EraseValue(bodies, b);
  b->world = nullptr;
  structureDirty = true;
}

void PhysicsWorld::Impl::AddWheel(WheelCollider::Impl* w) {
  if (w->world == this) return;
  if (w->world) w->world->RemoveWheel(w);
  w->world = this;
  wheels.push_back(w);
  structureDirty = true;
}

void PhysicsWorld::Impl::RemoveWheel(WheelCollider::Impl* w) {
  if (w->world != this) return;
  if (w->body) EraseValue(w->body->wheels, w);
  w->body = nullptr;
  w->grounded = false;
  EraseValue(wheels, w);
  w->world = nullptr;
}

void PhysicsWorld::Impl::ForgetPairsOf(const Collider::Impl* c) {
  // A collider that leaves reports no exit, as in the engine the game was made on.
  for (auto it = touching.begin(); it != touching.end();) {
    if (it->first.a == c || it->first.b == c)
      it = touching.erase(it);
    else
      ++it;
  }
}

Rigidbody::Impl* PhysicsWorld::Impl::FindBodyFor(SceneObject* obj) const {
  for (SceneObject* o = obj; o; o = o->parent())
    for (const auto& comp : o->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
        if (rb->impl()->world == this && rb->impl()->active) return rb->impl();
  return nullptr;
}

Collider::Impl* PhysicsWorld::Impl::Resolve(const btCollisionObject* obj, int childIndex) {
  if (!obj) return nullptr;
  auto* h = static_cast<PhysicsHandle*>(obj->getUserPointer());
  if (!h) return nullptr;
  if (h->kind == PhysicsHandle::Kind::Collider) return static_cast<Collider::Impl*>(h);
  auto* b = static_cast<Rigidbody::Impl*>(h);
  if (childIndex >= 0 && childIndex < static_cast<int>(b->children.size())) return b->children[childIndex];
  return b->children.size() == 1 ? b->children[0] : nullptr;
}

btVector3 PhysicsWorld::Impl::PointVelocity(const btCollisionObject* obj, const btVector3& p) {
  if (Rigidbody::Impl* b = obj ? OwnerBody(obj) : nullptr) return b->PreStepPointVelocity(p);
  return btVector3(0, 0, 0);
}

// --- Impl: structure -----------------------------------------------------------------------------

void PhysicsWorld::Impl::Unplace(Collider::Impl* c) {
  // Bodies resting on it wake up: asleep, they would never test the rebuilt or removed ground again.
  for (const auto& [key, touch] : touching) {
    const Collider::Impl* other = key.a == c ? key.b : (key.b == c ? key.a : nullptr);
    if (other && other->body && other->body->rb && !other->body->kinematic) {
      other->body->rb->activate(true);
      other->body->sleeping = false;
    }
  }
  if (c->object) {
    if (c->object->getBroadphaseHandle()) dynamics->removeCollisionObject(c->object.get());
    c->object.reset();
  }
  if (Rigidbody::Impl* b = c->body) {
    const auto before = b->children.size();
    EraseValue(b->children, c);
    if (b->children.size() != before) {
      b->structureDirty = true;
      RemoveBodyObject(b);  // its compound still names the shape: keep it out of the world until rebuilt
      structureDirty = true;
    }
    EraseValue(b->triggers, c);
  }
  c->body = nullptr;
  c->placed = false;
  c->childIndex = -1;
}

void PhysicsWorld::Impl::Place(Collider::Impl* c, Rigidbody::Impl* target) {
  c->placed = true;
  c->placedTrigger = c->owner->isTrigger();
  if (target && !c->placedTrigger) {
    c->body = target;
    target->children.push_back(c);
    target->structureDirty = true;
    return;
  }
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(c->shape.get());
  obj->setUserPointer(static_cast<PhysicsHandle*>(c));
  c->lastPose = PoseOf(c->sceneObject());
  obj->setWorldTransform(c->lastPose.bt() * c->shapeOffset);
  ApplyMaterial(obj.get(), c->owner->material);
  int group = PhysicsGroup::Static;
  int flags = obj->getCollisionFlags();
  if (c->placedTrigger) {
    flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (target) {
      group = PhysicsGroup::BodyTrigger;
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      obj->setActivationState(DISABLE_DEACTIVATION);
      c->body = target;
      target->triggers.push_back(c);
    } else {
      group = PhysicsGroup::StaticTrigger;
      flags |= btCollisionObject::CF_STATIC_OBJECT;
      obj->setActivationState(ISLAND_SLEEPING);
    }
  } else {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
    obj->setActivationState(ISLAND_SLEEPING);
  }
  obj->setCollisionFlags(flags);
  dynamics->addCollisionObject(obj.get(), group, PhysicsGroup::MaskOf(group));
  c->object = std::move(obj);
}

void PhysicsWorld::Impl::RemoveBodyObject(Rigidbody::Impl* b) {
  if (b->rb && b->rb->isInWorld()) {
    b->velocity = FromBt(b->rb->getLinearVelocity());
    b->angularVelocity = FromBt(b->rb->getAngularVelocity());
    // A rebuild keeps the body as awake or asleep as it is now (a put-to-sleep body woken since by a
    // force or a contact must not fall asleep again in mid-air).
    if (!b->kinematic) b->sleeping = b->rb->getActivationState() == ISLAND_SLEEPING;
    dynamics->removeRigidBody(b->rb.get());
  }
}

namespace {

// Centre of mass, principal axes and moments (per kg) of a body's colliders, mass split by volume.
void ComputeMassProperties(Rigidbody::Impl* b, const std::vector<btTransform>& local) {
  const auto& ch = b->children;
  const std::size_t n = ch.size();
  b->SetPrincipal(Quaternion::identity);
  if (n == 0) {
    b->autoCom = Vector3::zero;
    b->unitInertia = Vector3(1.0f, 1.0f, 1.0f) / 6.0f;
    b->minHalfExtent = 0.5f;
    return;
  }
  float totalVolume = 0.0f;
  for (const Collider::Impl* c : ch) totalVolume += std::max(0.0f, c->volume);
  std::vector<float> w(n);
  for (std::size_t i = 0; i < n; ++i)
    w[i] = totalVolume > 1e-12f ? std::max(0.0f, ch[i]->volume) / totalVolume : 1.0f / float(n);
  btVector3 com(0, 0, 0);
  for (std::size_t i = 0; i < n; ++i) com += local[i].getOrigin() * w[i];
  btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
  float minHalf = 1e9f;
  for (std::size_t i = 0; i < n; ++i) {
    btVector3 inertia(0, 0, 0);
    ch[i]->shape->calculateLocalInertia(w[i], inertia);
    const btMatrix3x3& r = local[i].getBasis();
    tensor += r.scaled(inertia) * r.transpose();
    const btVector3 d = local[i].getOrigin() - com;
    const btScalar d2 = d.length2();
    tensor += btMatrix3x3(w[i] * (d2 - d.x() * d.x()), -w[i] * d.x() * d.y(), -w[i] * d.x() * d.z(),
                          -w[i] * d.y() * d.x(), w[i] * (d2 - d.y() * d.y()), -w[i] * d.y() * d.z(),
                          -w[i] * d.z() * d.x(), -w[i] * d.z() * d.y(), w[i] * (d2 - d.z() * d.z()));
    btVector3 lo, hi;
    ch[i]->shape->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 half = (hi - lo) * 0.5f;
    minHalf = std::min(minHalf, std::min(half.x(), std::min(half.y(), half.z())));
  }
  const float trace = tensor[0][0] + tensor[1][1] + tensor[2][2];
  const float off = std::fabs(tensor[0][1]) + std::fabs(tensor[0][2]) + std::fabs(tensor[1][2]);
  if (off > 1e-5f * trace) {
    btMatrix3x3 rot;
    rot.setIdentity();
    tensor.diagonalize(rot, 1e-9f, 32);
    btQuaternion q;
    rot.getRotation(q);
    b->SetPrincipal(FromBt(q).normalized());
  }
  b->autoCom = FromBt(com);
  b->unitInertia = Vector3::Max(Vector3(tensor[0][0], tensor[1][1], tensor[2][2]), Vector3(1e-6f, 1e-6f, 1e-6f));
  b->minHalfExtent = std::max(1e-3f, minHalf);
}

}  // namespace

void PhysicsWorld::Impl::RebuildBody(Rigidbody::Impl* b) {
  RemoveBodyObject(b);
  SceneObject* o = b->sceneObject();
  const PhysicsPose objPose = PoseOf(o);
  std::vector<btTransform> local(b->children.size());
  for (std::size_t i = 0; i < b->children.size(); ++i) {
    Collider::Impl* c = b->children[i];
    c->relPose = c->sceneObject() == o ? PhysicsPose{} : Relative(objPose, PoseOf(c->sceneObject()));
    local[i] = c->relPose.bt() * c->shapeOffset;
  }
  ComputeMassProperties(b, local);
  b->SetBodyFromObject(b->BodyFromObject());
  const btTransform& objectFromBody = b->objectFromBody;
  // Bullet's tree over the parts pays off with several; a body of one part (most vehicles) would
  // only keep it up to date every time its centre of mass moves.
  const bool partTree = b->children.size() > 1;
  auto compound = std::make_unique<btCompoundShape>(partTree, static_cast<int>(b->children.size()));
  for (std::size_t i = 0; i < b->children.size(); ++i) {
    compound->addChildShape(objectFromBody * local[i], b->children[i]->shape.get());
    b->children[i]->childIndex = static_cast<int>(i);
  }
  b->inertia = b->unitInertia * b->mass;
  if (!b->rb) {
    btRigidBody::btRigidBodyConstructionInfo ci(b->mass, nullptr, compound.get(), ToBt(b->inertia));
    b->rb = std::make_unique<btRigidBody>(ci);
    b->rb->setUserPointer(static_cast<PhysicsHandle*>(b));
    b->rb->setLinearVelocity(ToBt(b->velocity));
    b->rb->setAngularVelocity(ToBt(b->angularVelocity));
  } else {
    b->rb->setCollisionShape(compound.get());
  }
  b->compound = std::move(compound);
  btRigidBody* rb = b->rb.get();
  Rigidbody* owner = b->owner;
  b->kinematic = owner->isKinematic();
  int flags = rb->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b->kinematic) {
    rb->setMassProps(0.0f, btVector3(0, 0, 0));
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;  // Bullet marks zero-mass bodies static; undo that
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
  } else {
    rb->setMassProps(b->mass, ToBt(b->inertia));
  }
  rb->setCollisionFlags(flags);
  rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  rb->setGravity(btVector3(0, 0, 0));
  rb->setDamping(0.0f, 0.0f);
  rb->setAngularFactor(owner->freezeRotation ? 0.0f : 1.0f);
  ApplyMaterial(rb, b->children.empty() ? PhysicMaterialRef() : b->children.front()->owner->material);
  rb->setCenterOfMassTransform(objPose.bt() * b->bodyFromObject);
  rb->updateInertiaTensor();
  const int group = b->kinematic ? PhysicsGroup::Kinematic : PhysicsGroup::Dynamic;
  const int mask = owner->detectCollisions && !b->children.empty() ? PhysicsGroup::MaskOf(group) : 0;
  dynamics->addRigidBody(rb, group, mask);
  if (b->kinematic)
    rb->forceActivationState(DISABLE_DEACTIVATION);
  else
    rb->forceActivationState(b->sleeping ? ISLAND_SLEEPING : ACTIVE_TAG);
  b->appliedDetect = owner->detectCollisions;
  b->appliedKinematic = b->kinematic;
  b->written = PoseOf(o);
  if (!b->hasWritten) b->previous = b->current = b->written;
  b->hasWritten = true;
  b->structureDirty = false;
}

void PhysicsWorld::Impl::RebuildStructure() {
  structureDirty = false;
  std::vector<std::pair<Collider::Impl*, Rigidbody::Impl*>> toPlace;
  for (Collider::Impl* c : colliders) {
    // Terrains never ride on bodies.
    Rigidbody::Impl* target = dynamic_cast<TerrainCollider*>(c->owner) ? nullptr : FindBodyFor(c->sceneObject());
    const bool trigger = c->owner->isTrigger();
    if (c->placed && c->body == target && c->placedTrigger == trigger && !c->shapeDirty) continue;
    Unplace(c);
    toPlace.emplace_back(c, target);
  }
  for (Rigidbody::Impl* b : bodies)
    if (b->structureDirty) RemoveBodyObject(b);
  for (auto& [c, target] : toPlace) {
    if (c->shapeDirty || !c->shape) c->BuildShape();
    if (c->shape) Place(c, target);
  }
  for (Rigidbody::Impl* b : bodies) b->wheels.clear();
  for (WheelCollider::Impl* w : wheels) {
    w->body = FindBodyFor(w->sceneObject());
    if (w->body) w->body->wheels.push_back(w);
  }
  for (Rigidbody::Impl* b : bodies)
    if (b->structureDirty || !b->rb || !b->rb->isInWorld()) RebuildBody(b);
}

// --- Impl: the step ------------------------------------------------------------------------------

namespace {

// Equal transforms, origins first: a moving centre of mass changes only the origin, every step.
bool SameTransform(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getBasis() == b.getBasis();
}

void UpdateChildTransforms(Rigidbody::Impl* b) {
  if (!b->compound) return;
  const btTransform& objectFromBody = b->objectFromBody;
  const int n = static_cast<int>(b->children.size());
  for (int i = 0; i < n && i < b->compound->getNumChildShapes(); ++i) {
    const Collider::Impl* c = b->children[i];
    // A collider on the body's own object sits at the identity there (no pose to multiply in).
    const btTransform t = c->sceneObject() == b->sceneObject() ? objectFromBody * c->shapeOffset
                                                               : objectFromBody * c->relPose.bt() * c->shapeOffset;
    b->compound->updateChildTransform(i, t, i + 1 == n);
  }
}

}  // namespace

void PhysicsWorld::Impl::SyncPoses(float /*dt*/) {
  inertiaFresh.clear();
  // Static colliders the game moved (a kinematic-style move of an object without a body).
  for (Collider::Impl* c : colliders) {
    if (!c->object || c->body) continue;
    const PhysicsPose p = PoseOf(c->sceneObject());
    if (p.SameAs(c->lastPose) || !Finite(p)) continue;
    c->lastPose = p;
    c->object->setWorldTransform(p.bt() * c->shapeOffset);
    dynamics->updateSingleAabb(c->object.get());
  }
  for (Rigidbody::Impl* b : bodies) {
    if (!b->InWorld()) continue;
    btRigidBody* rb = b->rb.get();
    Rigidbody* owner = b->owner;
    SceneObject* o = b->sceneObject();
    PhysicsPose objPose = PoseOf(o);
    if (!Finite(objPose) || (b->hasMoveTarget && !Finite(b->moveTarget))) {
      // Game code put the object somewhere impossible: keep the body where it was.
      b->hasMoveTarget = false;
      o->SetPositionAndRotation(b->written.position, b->written.rotation);
      objPose = b->written;
    }

    rb->setAngularFactor(owner->freezeRotation ? 0.0f : 1.0f);
    const float sleepSpeed = std::sqrt(2.0f * std::max(0.0f, owner->sleepThreshold));
    rb->setSleepingThresholds(sleepSpeed, sleepSpeed);

    const btTransform bodyFromObject = b->BodyFromObject();
    if (b->kinematic) {
      if (b->hasMoveTarget) {
        o->SetPositionAndRotation(b->moveTarget.position, b->moveTarget.rotation);
        b->hasMoveTarget = false;
        objPose = PoseOf(o);
      }
      if (!SameTransform(bodyFromObject, b->bodyFromObject)) {
        b->SetBodyFromObject(bodyFromObject);
        UpdateChildTransforms(b);
      }
      // Bullet derives the kinematic velocity from the previous pose to this one.
      rb->setWorldTransform(objPose.bt() * b->bodyFromObject);
      b->written = objPose;
    } else {
      bool placed = false;  // setCenterOfMassTransform worked out the world inertia for the new pose
      if (!objPose.SameAs(b->written)) {
        // Moved by game code: teleport, keeping the velocity.
        rb->setCenterOfMassTransform(objPose.bt() * b->bodyFromObject);
        dynamics->updateSingleAabb(rb);
        b->written = objPose;
        placed = true;
      }
      if (!SameTransform(bodyFromObject, b->bodyFromObject)) {
        // The mass point moves, the object does not: shift the body under it and give the new
        // mass point the velocity that point already had.
        const btVector3 oldCom = rb->getCenterOfMassPosition();
        b->SetBodyFromObject(bodyFromObject);
        const btTransform moved = objPose.bt() * bodyFromObject;
        const btVector3 v = rb->getLinearVelocity() + rb->getAngularVelocity().cross(moved.getOrigin() - oldCom);
        const btVector3 w = rb->getAngularVelocity();
        rb->setCenterOfMassTransform(moved);
        rb->setLinearVelocity(v);
        rb->setAngularVelocity(w);
        placed = true;
        UpdateChildTransforms(b);
        // The shape stays where it was in the world, only the body frame moved under it; an awake
        // body's bounds are refreshed by the Bullet step before anything collides with them.
        if (!rb->isActive()) dynamics->updateSingleAabb(rb);
      }
      if (placed) inertiaFresh.push_back(rb);
    }
    // Colliders on child objects that the game moved relative to the body.
    bool childMoved = false;
    for (Collider::Impl* c : b->children) {
      if (c->sceneObject() == o) continue;
      const PhysicsPose rel = Relative(objPose, PoseOf(c->sceneObject()));
      if (rel.SameAs(c->relPose)) continue;
      c->relPose = rel;
      childMoved = true;
    }
    if (childMoved) UpdateChildTransforms(b);
    for (Collider::Impl* t : b->triggers)
      if (t->object) t->object->setWorldTransform(t->ShapeWorldTransform());
  }
}

void PhysicsWorld::Impl::StepWheels(float dt) {
  for (WheelCollider::Impl* w : wheels) w->Step(*this, dt);
}

void PhysicsWorld::Impl::ApplyForces(float dt) {
  const btVector3 g = ToBt(Physics::gravity());
  std::size_t fresh = 0;  // SyncPoses noted them in this same order
  for (Rigidbody::Impl* b : bodies) {
    if (!b->InWorld()) continue;
    btRigidBody* rb = b->rb.get();
    Rigidbody* owner = b->owner;
    if (b->kinematic) {
      b->ClearInput();
      continue;
    }
    if (!b->InputFinite()) b->ClearInput();  // a NaN would poison the broadphase; drop the step's input
    const bool input = b->HasInput();
    if (rb->getActivationState() == ISLAND_SLEEPING && !input) {
      b->preV = b->preW = btVector3(0, 0, 0);
      b->preCom = rb->getCenterOfMassPosition();
      continue;
    }
    if (input) rb->activate(true);
    // Placed by SyncPoses this step, the body's world inertia is already that of its pose: only
    // the wheels ran since, and they read the body without moving it or changing its mass.
    if (fresh < inertiaFresh.size() && inertiaFresh[fresh] == rb)
      ++fresh;
    else
      rb->updateInertiaTensor();
    const btMatrix3x3& invI = rb->getInvInertiaTensorWorld();
    const float invMass = 1.0f / b->mass;
    btVector3 v = rb->getLinearVelocity();
    btVector3 w = rb->getAngularVelocity();
    // Force and Acceleration act over the step, Impulse and VelocityChange at once.
    if (owner->useGravity) v += g * dt;
    v += (ToBt(b->force) * invMass + ToBt(b->accel)) * dt + ToBt(b->linearImpulse) * invMass + ToBt(b->linearDv);
    w += invI * (ToBt(b->torque) * dt + ToBt(b->angularImpulse)) + ToBt(b->angularAccel) * dt + ToBt(b->angularDw);
    // Drag as the game's engine applies it: v *= 1 / (1 + drag * dt), after the forces.
    v *= 1.0f / (1.0f + std::max(0.0f, owner->drag) * dt);
    w *= 1.0f / (1.0f + std::max(0.0f, owner->angularDrag) * dt);
    if (owner->freezeRotation) w.setZero();
    const float maxW = owner->maxAngularVelocity;
    if (maxW >= 0.0f && w.length() > maxW) w *= maxW / w.length();
    rb->setLinearVelocity(v);
    rb->setAngularVelocity(w);
    b->ClearInput();
    b->preV = v;
    b->preW = w;
    b->preCom = rb->getCenterOfMassPosition();
  }
}

namespace {

// What a fast body's swept sphere may stop at: what its own contacts would meet.
struct CcdSweep : btCollisionWorld::ClosestConvexResultCallback {
  explicit CcdSweep(const btRigidBody* me) : ClosestConvexResultCallback(btVector3(0, 0, 0), btVector3(0, 0, 0)), me(me) {}
  const btRigidBody* me;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const btBroadphaseProxy* mine = me->getBroadphaseHandle();
    if (obj == me || !obj->hasContactResponse() || !mine) return false;
    if (!(proxy->m_collisionFilterGroup & mine->m_collisionFilterMask) || !(mine->m_collisionFilterGroup & proxy->m_collisionFilterMask))
      return false;
    return OwnerBody(obj) != OwnerBody(me);
  }
};

}  // namespace

// Continuous detection: a body that moved further than half its smallest extent in one step is
// swept from where it was; if the sweep meets something it is put back at the first touch and
// loses the speed it had into that surface. (Bullet's own motion clamping skips compound shapes,
// and every body here is a compound.)
void PhysicsWorld::Impl::ClampFastMotion(Rigidbody::Impl* b) {
  btRigidBody* rb = b->rb.get();
  const btVector3 p0 = b->preCom, p1 = rb->getCenterOfMassPosition();
  const btVector3 motion = p1 - p0;
  const float threshold = 0.5f * b->minHalfExtent;
  if (motion.length2() <= threshold * threshold) return;
  btSphereShape sphere(0.8f * b->minHalfExtent);
  CcdSweep cb(rb);
  dynamics->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), p0), btTransform(btQuaternion::getIdentity(), p1), cb);
  if (!cb.hasHit()) return;
  const btVector3 n = cb.m_hitNormalWorld;
  if (n.dot(motion) >= 0.0f) return;
  btTransform t = rb->getCenterOfMassTransform();
  t.setOrigin(p0 + motion * cb.m_closestHitFraction);
  rb->setCenterOfMassTransform(t);
  btVector3 v = rb->getLinearVelocity();
  const float vn = v.dot(n);
  if (vn < 0.0f) rb->setLinearVelocity(v - n * vn);
  dynamics->updateSingleAabb(rb);
}

void PhysicsWorld::Impl::WriteBack() {
  for (Rigidbody::Impl* b : bodies) {
    if (!b->InWorld()) continue;
    btRigidBody* rb = b->rb.get();
    SceneObject* o = b->sceneObject();
    if (!b->kinematic && rb->isActive() && b->owner->collisionDetectionMode != CollisionDetectionMode::Discrete)
      ClampFastMotion(b);
    if (!b->kinematic) {
      const float maxW = b->owner->maxAngularVelocity;
      const btVector3 w = rb->getAngularVelocity();
      if (maxW >= 0.0f && w.length() > maxW) rb->setAngularVelocity(w * (maxW / w.length()));
      if (rb->isActive()) {
        PhysicsPose p = b->SteppedObjectPose();  // kept for the game's queries until the body moves again
        p.rotation.Normalize();
        o->SetPositionAndRotation(p.position, p.rotation);
        b->written = PoseOf(o);
      }
    }
    b->previous = b->current;
    b->current = b->written;
    for (Collider::Impl* t : b->triggers)
      if (t->object) t->object->setWorldTransform(t->ShapeWorldTransform());
  }
}

void PhysicsWorld::Impl::Step(float dt) {
  if (!(dt > 0.0f)) return;
  lastDt = dt;
  for (Collider::Impl* c : colliders)
    if (c->placed && c->ShapeOutOfDate()) {
      c->shapeDirty = true;
      structureDirty = true;
    }
  for (Rigidbody::Impl* b : bodies)
    if (b->InWorld() && (b->owner->detectCollisions != b->appliedDetect || b->owner->isKinematic() != b->appliedKinematic)) {
      b->structureDirty = true;
      structureDirty = true;
    }
  SyncStructure();
  SyncPoses(dt);
  StepWheels(dt);
  ApplyForces(dt);
  dynamics->stepSimulation(dt, 0);
  WriteBack();
  CollectContacts();
}

// --- Impl: contacts and triggers -----------------------------------------------------------------

// The end of a touch, from its last report without that step's contacts and impulse.
PhysicsWorld::Impl::Event PhysicsWorld::Impl::ExitOf(const Touch& t) {
  Collision fa = t.forA, fb = t.forB;
  fa.contacts.clear();
  fb.contacts.clear();
  fa.impulse = fb.impulse = Vector3::zero;
  return {t.trigger ? EventType::TriggerExit : EventType::CollisionExit, t.a, t.b, fa, fb};
}

void PhysicsWorld::Impl::CollectContacts() {
  const int manifolds = dispatcher->getNumManifolds();
  if (touching.empty()) {
    // Most steps nothing touches and nothing did: no points, so no touches, events or exits.
    int i = 0;
    while (i < manifolds && dispatcher->getManifoldByIndexInternal(i)->getNumContacts() == 0) ++i;
    if (i == manifolds) return;
  }
  struct Accum {
    Touch touch;
    btVector3 relSum{0, 0, 0};  // velocity of b relative to a
    int n = 0;
  };
  std::unordered_map<PairKey, Accum, PairHash> now;
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      Collider::Impl* c0 = Resolve(o0, pt.m_index0);
      Collider::Impl* c1 = Resolve(o1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1 || c0->world != this || c1->world != this) continue;
      const bool trigger = c0->placedTrigger || c1->placedTrigger;
      const bool swap = c1 < c0;
      const PairKey key = swap ? PairKey{c1, c0} : PairKey{c0, c1};
      const bool was = touching.count(key) != 0;
      // Slightly looser to stay in than to get in, so resting contacts do not flicker.
      const float limit = trigger ? (was ? 0.01f : 0.0f) : (was ? 0.02f : 0.005f);
      const float dist = pt.getDistance();
      if (dist > limit) continue;
      Accum& acc = now[key];
      Collider::Impl* a = swap ? c1 : c0;
      Collider::Impl* bb = swap ? c0 : c1;
      if (acc.n == 0 && !acc.touch.a.exists()) {
        acc.touch.trigger = trigger;
        acc.touch.a = a->owner;
        acc.touch.b = bb->owner;
        Collision& fa = acc.touch.forA;
        fa.collider = bb->owner;
        fa.rigidbody = bb->body ? bb->body->owner : nullptr;
        fa.sceneObject = bb->sceneObject();
        Collision& fb = acc.touch.forB;
        fb.collider = a->owner;
        fb.rigidbody = a->body ? a->body->owner : nullptr;
        fb.sceneObject = a->sceneObject();
      }
      if (trigger) continue;
      const btVector3 mid = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
      // Bullet's normal points from object 1 towards object 0.
      const Vector3 n0 = FromBt(pt.m_normalWorldOnB);
      const Vector3 nA = swap ? -n0 : n0;
      const float j0 = pt.getAppliedImpulse();
      acc.touch.forA.contacts.push_back({FromBt(mid), nA, dist, a->owner, bb->owner});
      acc.touch.forB.contacts.push_back({FromBt(mid), -nA, dist, bb->owner, a->owner});
      acc.touch.forA.impulse += nA * j0;
      acc.touch.forB.impulse -= nA * j0;
      const btCollisionObject* objA = swap ? o1 : o0;
      const btCollisionObject* objB = swap ? o0 : o1;
      acc.relSum += PointVelocity(objB, mid) - PointVelocity(objA, mid);
      ++acc.n;
    }
  }
  for (auto& [key, acc] : now) {
    if (acc.n > 0) {
      const Vector3 rel = FromBt(acc.relSum / float(acc.n));
      acc.touch.forA.relativeVelocity = rel;
      acc.touch.forB.relativeVelocity = -rel;
    }
    auto it = touching.find(key);
    if (it != touching.end() && it->second.trigger != acc.touch.trigger) {
      // One side turned into a trigger (or back) while touching: the old kind of touch ends, the new
      // one begins.
      events.push_back(ExitOf(it->second));
      it = touching.end();
    }
    if (it == touching.end())
      events.push_back({acc.touch.trigger ? EventType::TriggerEnter : EventType::CollisionEnter, acc.touch.a, acc.touch.b,
                        acc.touch.forA, acc.touch.forB});
    else if (!acc.touch.trigger)
      events.push_back({EventType::CollisionStay, acc.touch.a, acc.touch.b, acc.touch.forA, acc.touch.forB});
  }
  for (auto& [key, t] : touching)
    if (!now.count(key)) events.push_back(ExitOf(t));
  touching.clear();
  for (auto& [key, acc] : now) touching.emplace(key, std::move(acc.touch));
}

namespace {

// Hooks go to the collider's object and to its body's object, active objects only. Components are
// snapshotted first because hooks may add or destroy components.
template <class F>
void DeliverTo(Collider* self, F&& hook) {
  // Held by Ref: a hook on the first object may destroy the second (a child's hook its parent).
  Ref<SceneObject> targets[2] = {self->sceneObject(), nullptr};
  if (Rigidbody::Impl* b = self->impl()->body) targets[1] = b->sceneObject();
  if (targets[1].get() == targets[0].get()) targets[1] = nullptr;
  for (const Ref<SceneObject>& target : targets) {
    SceneObject* obj = target.get();
    if (!obj || !obj->activeInHierarchy()) continue;
    std::vector<Ref<Component>> comps;
    comps.reserve(obj->components().size());
    for (const auto& c : obj->components()) comps.emplace_back(c.get());
    Ref<SceneObject> keep(obj);
    for (auto& c : comps) {
      if (!keep.exists() || !obj->activeInHierarchy()) break;
      if (c.exists() && !c->destroyRequested()) hook(c.get());
    }
  }
}

// The other side as it is now: its body may have gone (or come) since the pair was recorded, and an
// exit is built from the last record of the pair.
void Refresh(Collision& c, Collider* other) {
  c.collider = other;
  Rigidbody::Impl* body = other->impl()->body;
  c.rigidbody = body ? body->owner : nullptr;
  c.sceneObject = other->sceneObject();
}

}  // namespace

void PhysicsWorld::Impl::DeliverQueued() {
  std::vector<Event> batch = std::move(events);
  events.clear();
  // A collider that left the world (disabled by an earlier hook of this batch) gets nothing more.
  auto live = [this](const Ref<Collider>& c) { return c.exists() && c->impl()->world == this; };
  for (Event& e : batch) {
    if (!live(e.a) || !live(e.b)) continue;
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    switch (e.type) {
      case EventType::TriggerEnter:
        DeliverTo(a, [b](Component* c) { c->OnTriggerEnter(b); });
        if (live(e.a) && live(e.b)) DeliverTo(b, [a](Component* c) { c->OnTriggerEnter(a); });
        break;
      case EventType::TriggerExit:
        DeliverTo(a, [b](Component* c) { c->OnTriggerExit(b); });
        if (live(e.a) && live(e.b)) DeliverTo(b, [a](Component* c) { c->OnTriggerExit(a); });
        break;
      case EventType::CollisionEnter:
        Refresh(e.forA, b);
        DeliverTo(a, [&e](Component* c) { c->OnCollisionEnter(e.forA); });
        if (!live(e.a) || !live(e.b)) break;
        Refresh(e.forB, a);
        DeliverTo(b, [&e](Component* c) { c->OnCollisionEnter(e.forB); });
        break;
      case EventType::CollisionStay:
        Refresh(e.forA, b);
        DeliverTo(a, [&e](Component* c) { c->OnCollisionStay(e.forA); });
        if (!live(e.a) || !live(e.b)) break;
        Refresh(e.forB, a);
        DeliverTo(b, [&e](Component* c) { c->OnCollisionStay(e.forB); });
        break;
      case EventType::CollisionExit:
        Refresh(e.forA, b);
        DeliverTo(a, [&e](Component* c) { c->OnCollisionExit(e.forA); });
        if (!live(e.a) || !live(e.b)) break;
        Refresh(e.forB, a);
        DeliverTo(b, [&e](Component* c) { c->OnCollisionExit(e.forB); });
        break;
    }
  }
}

}  // namespace engine
