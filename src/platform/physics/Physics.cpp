/*
 * Answers ray, line, sphere-sweep and sphere-overlap queries against the current physics world. A
 * query fetches that world through QueryWorld, which brings its structure up to date first, and
 * packs the layer mask and trigger choice into a QueryFilter. Rays go to PhysicsRay, while sweeps
 * and overlaps run Bullet's own tests with the callbacks defined here. Cast hits arrive as
 * fractions and become distances by way of the clamped length. Without a current world a query
 * finds nothing.
 */
#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsRay.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace engine {

namespace {

Vector3 gGravity{0.0f, -9.81f, 0.0f};

// Longer rays lose all precision in single-precision Bullet; no scene is anywhere near this size.
constexpr float kMaxQueryDistance = 20000.0f;

struct QueryFilter {
  int layerMask;
  bool triggers;
  bool Accepts(const Collider::Impl* c) const {
    if (!c) return false;
    const SceneObject* o = c->sceneObject();
    // The mask has one bit per layer: kDefaultRaycastLayers has bit 2 clear, so a collider on
    // layer 2 gives 4 & ~4 = 0 and is refused.
    if (!o || !(layerMask & (1 << o->layer()))) return false;
    return triggers || !c->placedTrigger;
  }
  // Early test per broadphase proxy, before any shape work. It may let through objects whose hits
  // Accepts later refuses, but must not refuse one that could hold an accepted collider.
  bool MayAccept(const btBroadphaseProxy* proxy) const {
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    auto* h = static_cast<const PhysicsHandle*>(obj->getUserPointer());
    if (!h) return false;
    // A body's compound is filtered child by child when a hit comes in.
    if (h->kind == PhysicsHandle::Kind::Body) return true;
    return Accepts(static_cast<const Collider::Impl*>(h));
  }
};

bool HitsTriggers(QueryTriggerInteraction q) {
  return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}

PhysicsWorld::Impl* QueryWorld() {
  PhysicsWorld* w = PhysicsWorld::current();
  if (!w) return nullptr;
  w->impl().SyncStructure();  // colliders made this frame are visible to queries at once
  return &w->impl();
}

RaycastHit MakeHit(const Collider::Impl* c, const Vector3& point, const Vector3& normal, float distance) {
  RaycastHit h;
  h.point = point;
  h.normal = normal.normalized();
  h.distance = distance;
  h.collider = c->owner;
  h.isTrigger = c->placedTrigger;
  return h;
}

struct SweepQuery : btCollisionWorld::ConvexResultCallback {
  SweepQuery(const QueryFilter& f, float length) : filter(f), length(length) {}
  QueryFilter filter;
  float length;
  bool found = false;
  RaycastHit best;

  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.MayAccept(proxy); }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const Collider::Impl* c = PhysicsWorld::Impl::Resolve(r.m_hitCollisionObject, child);
    // Returning the unchanged fraction drops this hit without shortening the sweep, so a refused
    // collider cannot hide an accepted one behind it.
    if (!filter.Accepts(c)) return m_closestHitFraction;
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                           : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    m_closestHitFraction = r.m_hitFraction;
    best = MakeHit(c, FromBt(r.m_hitPointLocal), FromBt(n), r.m_hitFraction * length);
    found = true;
    return m_closestHitFraction;
  }
};

struct OverlapQuery : btCollisionWorld::ContactResultCallback {
  OverlapQuery(const QueryFilter& f, const btCollisionObject* probe) : filter(f), probe(probe) {}
  QueryFilter filter;
  const btCollisionObject* probe;
  std::vector<Collider*> found;

  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.MayAccept(proxy); }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // A positive distance means the shapes are near each other but not touching; zero counts as
    // overlap.
    if (cp.getDistance() > 0.0f) return 0;
    // The probe can be on either side of the pair, so it is recognised by address and the index is
    // taken from the other side.
    const bool firstIsProbe = w0->getCollisionObject() == probe;
    const btCollisionObject* other = firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
    const Collider::Impl* c = PhysicsWorld::Impl::Resolve(other, firstIsProbe ? index1 : index0);
    if (!filter.Accepts(c)) return 0;
    // One collider can yield several contact points, so repeats are dropped by owner.
    if (std::find(found.begin(), found.end(), c->owner) == found.end()) found.push_back(c->owner);
    return 0;
  }
};

// Normalizes the direction into dir and clamps maxDistance in place, so callers must measure with
// the changed value: the default 1e9 becomes 20000. The negated comparison also refuses a NaN
// distance.
bool PrepareRay(const Vector3& origin, const Vector3& direction, float& maxDistance, Vector3& dir) {
  dir = direction.normalized();
  if (dir.sqrMagnitude() == 0.0f || !(maxDistance > 0.0f)) return false;
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return false;
  maxDistance = std::min(maxDistance, kMaxQueryDistance);
  return true;
}

}  // namespace

Vector3 Physics::gravity() { return gGravity; }
void Physics::setGravity(const Vector3& g) { gGravity = g; }

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
  Vector3 dir;
  PhysicsWorld::Impl* w = QueryWorld();
  if (!w || !PrepareRay(origin, direction, maxDistance, dir)) return false;
  const QueryFilter filter{layerMask, HitsTriggers(q)};
  RayHitRecord r;
  if (!PhysicsRay::Closest(*w, ToBt(origin), ToBt(origin + dir * maxDistance), nullptr,
                           [&](const Collider::Impl* c) { return filter.Accepts(c); }, r))
    return false;
  // The fraction is of the clamped ray: 0.25 of a 40 unit ray is a hit at distance 10. On a miss
  // the caller's hit stays untouched.
  hit = MakeHit(r.collider, origin + dir * (r.fraction * maxDistance), FromBt(r.normal), r.fraction * maxDistance);
  return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, layerMask, q);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask,
                       QueryTriggerInteraction q) {
  const Vector3 d = end - start;
  // Raycast normalizes d, so its length goes in separately: (0,0,0) to (3,0,4) casts 5 units.
  // Coinciding ends give length 0, which PrepareRay refuses, so the result is a miss.
  return Raycast(start, d, hit, d.magnitude(), layerMask, q);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, int layerMask, QueryTriggerInteraction q) {
  RaycastHit hit;
  return Linecast(start, end, hit, layerMask, q);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction q) {
  std::vector<RaycastHit> out;
  Vector3 dir;
  PhysicsWorld::Impl* w = QueryWorld();
  if (!w || !PrepareRay(origin, direction, maxDistance, dir)) return out;
  const QueryFilter filter{layerMask, HitsTriggers(q)};
  std::vector<RayHitRecord> hits;
  PhysicsRay::All(*w, ToBt(origin), ToBt(origin + dir * maxDistance), nullptr,
                  [&](const Collider::Impl* c) { return filter.Accepts(c); }, hits);
  for (const RayHitRecord& r : hits)
    out.push_back(MakeHit(r.collider, origin + dir * (r.fraction * maxDistance), FromBt(r.normal), r.fraction * maxDistance));
  // PhysicsRay::All gathers hits in broadphase order, at most one per collider; nearest-first
  // order comes from this sort.
  std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return out;
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit, float maxDistance,
                         int layerMask, QueryTriggerInteraction q) {
  Vector3 dir;
  PhysicsWorld::Impl* w = QueryWorld();
  if (!w || !(radius > 0.0f) || !PrepareRay(origin, direction, maxDistance, dir)) return false;
  btSphereShape sphere(radius);
  const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * maxDistance));
  // The length given here must be the clamped maxDistance that also set the end point. The
  // distance reported is the travel of the sphere's centre: radius 1 moving straight at a wall 10
  // away gives about 9.
  SweepQuery cb({layerMask, HitsTriggers(q)}, maxDistance);
  w->dynamics->convexSweepTest(&sphere, from, to, cb);
  if (!cb.found) return false;
  hit = cb.best;
  return true;
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                              QueryTriggerInteraction q) {
  PhysicsWorld::Impl* w = QueryWorld();
  if (!w || !(radius > 0.0f)) return {};
  btSphereShape sphere(radius);
  // The probe is a local object that is not added to the world; contactTest works from its shape
  // and transform. The sphere has to outlive the call because the probe holds only a pointer to
  // it.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapQuery cb({layerMask, HitsTriggers(q)}, &probe);
  w->dynamics->contactTest(&probe, cb);
  return cb.found;
}

}  // namespace engine
