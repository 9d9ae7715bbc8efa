#include "platform/physics/PhysicsRay.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace engine {

namespace {

// Bullet's heightfield keeps its layout to itself; pointers to its members, taken through a class
// derived from it, read them from any heightfield.
struct HeightfieldLayout : btHeightfieldTerrainShape {
  static constexpr auto origin = &HeightfieldLayout::m_localOrigin;
  static constexpr auto stickWidth = &HeightfieldLayout::m_heightStickWidth;
  static constexpr auto stickLength = &HeightfieldLayout::m_heightStickLength;
  static constexpr auto width = &HeightfieldLayout::m_width;
  static constexpr auto length = &HeightfieldLayout::m_length;
  static constexpr auto data = &HeightfieldLayout::m_heightfieldDataFloat;
  static constexpr auto dataType = &HeightfieldLayout::m_heightDataType;
  static constexpr auto flipQuadEdges = &HeightfieldLayout::m_flipQuadEdges;
  static constexpr auto diamond = &HeightfieldLayout::m_useDiamondSubdivision;
  static constexpr auto zigzag = &HeightfieldLayout::m_useZigzagSubdivision;
  static constexpr auto flipWinding = &HeightfieldLayout::m_flipTriangleWinding;
  static constexpr auto upAxis = &HeightfieldLayout::m_upAxis;
  static constexpr auto scaling = &HeightfieldLayout::m_localScaling;
};

// Bullet's ray-triangle test step for step (the same sums in the same order, so the same bits),
// compiled here where it can be inlined and leave early.
inline void RayTriangle(btTriangleRaycastCallback& cb, const btVector3* triangle, int partId, int triangleIndex) {
  const btVector3& vert0 = triangle[0];
  const btVector3& vert1 = triangle[1];
  const btVector3& vert2 = triangle[2];
  btVector3 triangleNormal = (vert1 - vert0).cross(vert2 - vert0);
  const btScalar dist = vert0.dot(triangleNormal);
  btScalar distA = triangleNormal.dot(cb.m_from);
  distA -= dist;
  btScalar distB = triangleNormal.dot(cb.m_to);
  distB -= dist;
  if (distA * distB >= btScalar(0.0)) return;  // both ends on one side
  if ((cb.m_flags & btTriangleRaycastCallback::kF_FilterBackfaces) != 0 && distA <= btScalar(0.0)) return;
  const btScalar distance = distA / (distA - distB);
  if (!(distance < cb.m_hitFraction)) return;
  // Inside the triangle, with a tolerance scaled to its size for hits right on an edge.
  btScalar edgeTolerance = triangleNormal.length2();
  edgeTolerance *= btScalar(-0.0001);
  btVector3 point;
  point.setInterpolate3(cb.m_from, cb.m_to, distance);
  const btVector3 v0p = vert0 - point;
  const btVector3 v1p = vert1 - point;
  if (!(v0p.cross(v1p).dot(triangleNormal) >= edgeTolerance)) return;
  const btVector3 v2p = vert2 - point;
  if (!(v1p.cross(v2p).dot(triangleNormal) >= edgeTolerance)) return;
  if (!(v2p.cross(v0p).dot(triangleNormal) >= edgeTolerance)) return;
  triangleNormal.normalize();
  if ((cb.m_flags & btTriangleRaycastCallback::kF_KeepUnflippedNormal) == 0 && distA <= btScalar(0.0))
    cb.m_hitFraction = cb.reportHit(-triangleNormal, distance, partId, triangleIndex);
  else
    cb.m_hitFraction = cb.reportHit(triangleNormal, distance, partId, triangleIndex);
}

// A wheel's ray is short and nearly vertical: it mostly starts and ends inside one cell of the
// heightfield. Such a ray is tested here against that cell's two triangles, the same triangles in
// the same order Bullet's grid walk would hand to `cb`, without the walk. False (nothing tested)
// for any other ray or heightfield layout, which then goes to Bullet.
bool RayInOneCell(const btHeightfieldTerrainShape& hf, btTriangleRaycastCallback& cb, const btVector3& fromLocal,
                  const btVector3& toLocal) {
  using L = HeightfieldLayout;
  if (hf.*L::dataType != PHY_FLOAT || hf.*L::upAxis != 1 || hf.*L::flipQuadEdges || hf.*L::diamond || hf.*L::zigzag ||
      hf.*L::flipWinding)
    return false;
  const btVector3& scale = hf.*L::scaling;
  const btVector3& origin = hf.*L::origin;
  // Grid coordinates of the two ends, as Bullet's walk finds its cells.
  const btVector3 begin = fromLocal / scale + origin, end = toLocal / scale + origin;
  if (!(begin.distance(end) >= 0.001f)) return false;  // Bullet skips tiny rays
  const float bx = std::floor(begin.x()), bz = std::floor(begin.z());
  // Well inside one cell: clear of its edges, where the walk's own rounding decides.
  constexpr float kEdge = 1e-3f;
  auto inside = [](float v, float cell) { return v - cell > kEdge && cell + 1.0f - v > kEdge; };
  if (!inside(begin.x(), bx) || !inside(begin.z(), bz) || !inside(end.x(), bx) || !inside(end.z(), bz)) return false;
  const int w = hf.*L::stickWidth, l = hf.*L::stickLength;
  if (!(bx >= 0.0f && bz >= 0.0f && bx < float(w - 1) && bz < float(l - 1))) return false;
  const int x = int(bx), z = int(bz);
  // The cell's corners as getVertex gives them.
  const float* heights = hf.*L::data;
  const float halfW = -(hf.*L::width) / btScalar(2.0), halfL = -(hf.*L::length) / btScalar(2.0);
  auto vertex = [&](int vx, int vz) {
    btVector3 v(halfW + vx, heights[vz * w + vx] - origin.getY(), halfL + vz);
    v *= scale;
    return v;
  };
  const btVector3 v00 = vertex(x, z), v01 = vertex(x, z + 1), v10 = vertex(x + 1, z), v11 = vertex(x + 1, z + 1);
  const btVector3 first[3] = {v00, v01, v10}, second[3] = {v10, v01, v11};
  // The cell's diagonal parts the triangles: a ray that stays clearly on one side of it (a margin
  // far wider than the test's edge tolerance) cannot hit the other one, which is then skipped.
  constexpr float kDiagonal = 0.01f;
  const float sideBegin = begin.x() - bx + begin.z() - bz, sideEnd = end.x() - bx + end.z() - bz;
  const bool firstOnly = sideBegin < 1.0f - kDiagonal && sideEnd < 1.0f - kDiagonal;
  const bool secondOnly = sideBegin > 1.0f + kDiagonal && sideEnd > 1.0f + kDiagonal;
  if (!secondOnly) RayTriangle(cb, first, x, z);
  if (!firstOnly) RayTriangle(cb, second, x, z);
  return true;
}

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
    const auto* hf = static_cast<const btHeightfieldTerrainShape*>(shape);
    if (!RayInOneCell(*hf, cb, fromLocal, toLocal))
      hf->performRaycast(&cb, fromLocal, toLocal);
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
