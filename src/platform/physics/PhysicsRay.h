#pragma once

#include <functional>

#include "platform/physics/PhysicsWorldImpl.h"

namespace engine {

// Ray casts against the physics world. Boxes and spheres are intersected exactly (Bullet's own
// iterative ray test drifts by centimetres on a 2 km ground box); other shapes go to Bullet.
// A ray that starts inside a box or sphere does not hit it.
struct RayHitRecord {
  Collider::Impl* collider = nullptr;
  const btCollisionObject* object = nullptr;
  float fraction = 1.0f;
  btVector3 normal{0, 1, 0};
};

class PhysicsRay {
 public:
  using ObjectFilter = std::function<bool(const btCollisionObject*)>;
  using ColliderFilter = std::function<bool(const Collider::Impl*)>;

  // Nearest hit, or every hit (nearest per collider) when `all` is set.
  static bool Closest(PhysicsWorld::Impl& w, const btVector3& from, const btVector3& to, const ObjectFilter& objects,
                      const ColliderFilter& colliders, RayHitRecord& hit);
  // Nearest hit on anything solid but `self` (a wheel's ray: its own body and all triggers ignored).
  static bool ClosestSolidExcept(PhysicsWorld::Impl& w, const btVector3& from, const btVector3& to,
                                 const btCollisionObject* self, RayHitRecord& hit);
  static void All(PhysicsWorld::Impl& w, const btVector3& from, const btVector3& to, const ObjectFilter& objects,
                  const ColliderFilter& colliders, std::vector<RayHitRecord>& hits);
};

}  // namespace engine
