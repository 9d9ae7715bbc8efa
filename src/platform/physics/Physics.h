#pragma once

#include <vector>

#include "platform/core/World.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/PhysicsTypes.h"

namespace engine {

// Queries against the current physics world.
struct Physics {
  static Vector3 gravity();
  static void setGravity(const Vector3& g);

  // Nearest hit along the ray within maxDistance on the layers of mask. Triggers are hit unless
  // the query says Ignore (hit.isTrigger tells which it was).
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = 1e9f,
                      int layerMask = LayerMask::kDefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = 1e9f,
                      int layerMask = LayerMask::kDefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit,
                       int layerMask = LayerMask::kDefaultRaycastLayers,
                       QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Linecast(const Vector3& start, const Vector3& end, int layerMask = LayerMask::kDefaultRaycastLayers,
                       QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance = 1e9f,
                                            int layerMask = LayerMask::kDefaultRaycastLayers,
                                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance = 1e9f, int layerMask = LayerMask::kDefaultRaycastLayers,
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius,
                                              int layerMask = LayerMask::kAllLayers,
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static inline bool queriesHitTriggers = true;
};

// The Bullet world of the running game; the frame loop steps it at the fixed step (see World.h).
// One per World; a scene load removes the bodies of the destroyed objects with them.
class PhysicsWorld : public EngineSystem {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  static PhysicsWorld* current();

  void PhysicsStep(float dt) override;
  void PhysicsCallbacks() override;
  void ObjectDestroyed(SceneObject* obj) override;

  // Fraction of the way from the last physics step to the next, for render interpolation.
  float interpolationAlpha() const;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  World& world_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
