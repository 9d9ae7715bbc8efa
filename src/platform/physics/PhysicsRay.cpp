#include "platform/physics/PhysicsRay.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace engine {

namespace {

// Ray against one shape placed at `t`, between fractions 0 and `maxFraction`.
bool RayShape(const btCollisionObject* owner, const btCollisionShape* shape, const btTransform& t, const btVector3& from,
              const btVector3& to, float maxFraction, float& fraction, btVector3& normal) {
  const int type = shape->getShapeType();
  if (type == BOX_SHAPE_PROXYTYPE) {
    const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    const btTransform inv = t.inverse();
    const btVector3 o = inv * from;
    const btVector3 d = inv(to) - o;
    float tMin = -1e30f, tMax = 1e30f;
    int axis = -1;
    float sign = 1.0f;
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(d[i]) < 1e-12f) {
        if (o[i] < -half[i] || o[i] > half[i]) return false;
        continue;
      }
      float t0 = (-half[i] - o[i]) / d[i], t1 = (half[i] - o[i]) / d[i];
      float s = -1.0f;  // entering through the low face
      if (t0 > t1) {
        std::swap(t0, t1);
        s = 1.0f;
      }
      if (t0 > tMin) {
        tMin = t0;
        axis = i;
        sign = s;
      }
      tMax = std::min(tMax, t1);
      if (tMin > tMax) return false;
    }
    if (axis < 0 || tMin < 0.0f || tMin > maxFraction) return false;  // inside, or beyond the ray
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    fraction = tMin;
    normal = t.getBasis() * n;
    return true;
  }
  if (type == SPHERE_SHAPE_PROXYTYPE) {
    const float r = static_cast<const btSphereShape*>(shape)->getRadius();
    const btVector3 c = t.getOrigin();
    const btVector3 d = to - from;
    const btVector3 m = from - c;
    const float a = d.dot(d);
    const float b = m.dot(d);
    const float cc = m.dot(m) - r * r;
    if (cc <= 0.0f || a <= 0.0f) return false;  // starts inside
    const float disc = b * b - a * cc;
    if (disc < 0.0f) return false;
    const float f = (-b - std::sqrt(disc)) / a;
    if (f < 0.0f || f > maxFraction) return false;
    fraction = f;
    normal = (from + d * f - c).normalized();
    return true;
  }
  if (type == TERRAIN_SHAPE_PROXYTYPE) {
    // What Bullet's rayTestSingle does for a heightfield, without its result-callback plumbing and
    // second dispatch on the shape type (one of these per wheel per step).
    struct TerrainHit : btTriangleRaycastCallback {
      TerrainHit(const btVector3& f, const btVector3& t, const btMatrix3x3& basis)
          : btTriangleRaycastCallback(f, t, kF_FilterBackfaces), basis(basis) {}
      const btMatrix3x3& basis;
      btVector3 normal{0, 0, 0};
      bool found = false;
      btScalar reportHit(const btVector3& hitNormalLocal, btScalar hitFraction, int, int) override {
        normal = basis * hitNormalLocal;
        found = true;
        return hitFraction;
      }
    };
    const btTransform inv = t.inverse();
    const btVector3 fromLocal = inv * from, toLocal = inv * to;
    TerrainHit cb(fromLocal, toLocal, t.getBasis());
    cb.m_hitFraction = maxFraction;
    static_cast<const btHeightfieldTerrainShape*>(shape)->performRaycast(&cb, fromLocal, toLocal);
    if (!cb.found || cb.m_hitFraction > maxFraction) return false;
    fraction = cb.m_hitFraction;
    normal = cb.normal;
    return true;
  }
  btCollisionWorld::ClosestRayResultCallback cb(from, to);
  cb.m_closestHitFraction = maxFraction;
  // Terrain and mesh surfaces are one-sided for queries: a ray from below or inside does not hit them.
  if (shape->isConcave()) cb.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
  btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to),
                                  const_cast<btCollisionObject*>(owner), shape, t, cb);
  if (!cb.hasHit() || cb.m_closestHitFraction > maxFraction) return false;
  fraction = cb.m_closestHitFraction;
  normal = cb.m_hitNormalWorld;
  return true;
}

// Every object the broadphase finds along the ray is tested against the ray at once, in the order
// the broadphase finds them (no list of objects to allocate per ray).
template <class ObjectFilter, class ColliderFilter, class OnHit>
struct BroadphaseRay : btBroadphaseRayCallback {
  BroadphaseRay(const btVector3& from, const btVector3& to, const ObjectFilter& objects, const ColliderFilter& colliders,
                float& maxFraction, OnHit& onHit)
      : from(from), to(to), objects(objects), colliders(colliders), maxFraction(maxFraction), onHit(onHit) {
    btVector3 dir = to - from;
    const float len = dir.length();
    dir = len > 0 ? dir / len : btVector3(1, 0, 0);
    for (int i = 0; i < 3; ++i) m_rayDirectionInverse[i] = dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[i];
    m_signs[0] = m_rayDirectionInverse[0] < 0.0f;
    m_signs[1] = m_rayDirectionInverse[1] < 0.0f;
    m_signs[2] = m_rayDirectionInverse[2] < 0.0f;
    m_lambda_max = len;
  }
  const btVector3& from;
  const btVector3& to;
  const ObjectFilter& objects;
  const ColliderFilter& colliders;
  float& maxFraction;
  OnHit& onHit;

  bool process(const btBroadphaseProxy* proxy) override {
    Test(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }

  void Test(const btCollisionObject* obj) {
    auto* h = static_cast<const PhysicsHandle*>(obj->getUserPointer());
    if (!h || !objects(obj)) return;
    float f = 1.0f;
    btVector3 n;
    if (h->kind == PhysicsHandle::Kind::Collider) {
      auto* c = static_cast<Collider::Impl*>(const_cast<PhysicsHandle*>(h));
      if (!colliders(c)) return;
      if (RayShape(obj, obj->getCollisionShape(), obj->getWorldTransform(), from, to, maxFraction, f, n))
        onHit(RayHitRecord{c, obj, f, n});
      return;
    }
    auto* b = static_cast<const Rigidbody::Impl*>(h);
    if (!b->compound) return;
    const btTransform& bt = obj->getWorldTransform();
    const int count = std::min<int>(b->compound->getNumChildShapes(), static_cast<int>(b->children.size()));
    for (int i = 0; i < count; ++i) {
      Collider::Impl* c = b->children[i];
      if (!colliders(c)) continue;
      if (RayShape(obj, b->compound->getChildShape(i), bt * b->compound->getChildTransform(i), from, to, maxFraction, f, n))
        onHit(RayHitRecord{c, obj, f, n});
    }
  }
};

template <class ObjectFilter, class ColliderFilter, class OnHit>
void Cast(PhysicsWorld::Impl& w, const btVector3& from, const btVector3& to, const ObjectFilter& objects,
          const ColliderFilter& colliders, float& maxFraction, OnHit&& onHit) {
  BroadphaseRay<ObjectFilter, ColliderFilter, OnHit> ray(from, to, objects, colliders, maxFraction, onHit);
  w.broadphase->rayTest(from, to, ray);
}

// A std::function filter where one is set, else everything passes.
template <class Arg>
struct Optional {
  const std::function<bool(Arg)>& f;
  bool operator()(Arg a) const { return !f || f(a); }
};

template <class ObjectFilter, class ColliderFilter>
bool ClosestOf(PhysicsWorld::Impl& w, const btVector3& from, const btVector3& to, const ObjectFilter& objects,
               const ColliderFilter& colliders, RayHitRecord& hit) {
  float maxFraction = 1.0f;
  bool found = false;
  Cast(w, from, to, objects, colliders, maxFraction, [&](const RayHitRecord& r) {
    if (r.fraction > maxFraction) return;
    maxFraction = r.fraction;
    hit = r;
    found = true;
  });
  return found;
}

}  // namespace

bool PhysicsRay::Closest(PhysicsWorld::Impl& w, const btVector3& from, const btVector3& to, const ObjectFilter& objects,
                         const ColliderFilter& colliders, RayHitRecord& hit) {
  return ClosestOf(w, from, to, Optional<const btCollisionObject*>{objects}, Optional<const Collider::Impl*>{colliders}, hit);
}

bool PhysicsRay::ClosestSolidExcept(PhysicsWorld::Impl& w, const btVector3& from, const btVector3& to,
                                    const btCollisionObject* self, RayHitRecord& hit) {
  return ClosestOf(
      w, from, to, [self](const btCollisionObject* obj) { return obj != self && obj->hasContactResponse(); },
      [](const Collider::Impl*) { return true; }, hit);
}

void PhysicsRay::All(PhysicsWorld::Impl& w, const btVector3& from, const btVector3& to, const ObjectFilter& objects,
                     const ColliderFilter& colliders, std::vector<RayHitRecord>& hits) {
  float maxFraction = 1.0f;
  Cast(w, from, to, Optional<const btCollisionObject*>{objects}, Optional<const Collider::Impl*>{colliders}, maxFraction,
       [&](const RayHitRecord& r) {
         for (RayHitRecord& h : hits)
           if (h.collider == r.collider) {
             if (r.fraction < h.fraction) h = r;
             return;
           }
         hits.push_back(r);
       });
}

}  // namespace engine
