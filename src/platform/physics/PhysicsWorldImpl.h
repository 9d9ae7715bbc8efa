#pragma once

#include <cstdint>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/ColliderImpl.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidbodyImpl.h"
#include "platform/physics/WheelColliderImpl.h"

namespace engine {

// Collision filter groups. Bullet's defaults drop static-kinematic pairs; ours keep exactly the
// pairs the game needs: anything against dynamic bodies, triggers against everything that moves,
// and triggers riding on bodies against static colliders.
namespace PhysicsGroup {
constexpr int Dynamic = 1;
constexpr int Static = 2;
constexpr int Kinematic = 4;
constexpr int StaticTrigger = 8;
constexpr int BodyTrigger = 16;
constexpr int All = Dynamic | Static | Kinematic | StaticTrigger | BodyTrigger;
constexpr int MaskOf(int group) {
  switch (group) {
    case Dynamic: return All;
    case Static: return Dynamic | BodyTrigger;
    case Kinematic: return Dynamic | StaticTrigger | BodyTrigger;
    case StaticTrigger: return Dynamic | Kinematic | BodyTrigger;
    case BodyTrigger: return All;
    default: return 0;
  }
}
}  // namespace PhysicsGroup

struct PhysicsWorld::Impl {
  explicit Impl(World& w);
  ~Impl();

  World& world;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
  std::unique_ptr<btOverlapFilterCallback> filter;

  std::vector<Collider::Impl*> colliders;
  std::vector<Rigidbody::Impl*> bodies;
  std::vector<WheelCollider::Impl*> wheels;
  bool structureDirty = true;
  std::uint64_t seenHierarchy = 0;  // SceneObject::hierarchyRevision() at the last structure pass
  float lastDt = 0.02f;
  // Bodies SyncPoses placed with setCenterOfMassTransform this step (which also works out their
  // world inertia), so ApplyForces need not work it out again.
  std::vector<const btRigidBody*> inertiaFresh;

  // --- registration (components call these from their enable/disable hooks) -------------------
  void AddCollider(Collider::Impl* c);
  void RemoveCollider(Collider::Impl* c);
  void AddBody(Rigidbody::Impl* b);
  void RemoveBody(Rigidbody::Impl* b);
  void AddWheel(WheelCollider::Impl* w);
  void RemoveWheel(WheelCollider::Impl* w);
  void DetachAll();

  // --- the step ---------------------------------------------------------------------------------
  void SyncStructure() {
    // An object moved to another parent may have brought colliders to a body or taken them away.
    if (seenHierarchy != SceneObject::hierarchyRevision()) {
      seenHierarchy = SceneObject::hierarchyRevision();
      structureDirty = true;
    }
    if (structureDirty) RebuildStructure();
  }
  void RebuildStructure();
  void SyncPoses(float dt);
  void StepWheels(float dt);
  void ApplyForces(float dt);
  void Step(float dt);
  void WriteBack();
  void ClampFastMotion(Rigidbody::Impl* b);
  void CollectContacts();
  void DeliverEvents() {
    if (!events.empty()) DeliverQueued();
  }
  void DeliverQueued();

  // --- helpers ----------------------------------------------------------------------------------
  Rigidbody::Impl* FindBodyFor(SceneObject* obj) const;
  void Unplace(Collider::Impl* c);
  void Place(Collider::Impl* c, Rigidbody::Impl* target);
  void RebuildBody(Rigidbody::Impl* b);
  void RemoveBodyObject(Rigidbody::Impl* b);
  void ForgetPairsOf(const Collider::Impl* c);
  static Collider::Impl* Resolve(const btCollisionObject* obj, int childIndex);
  // Velocity of a collision object's material at a world point, as the step started.
  static btVector3 PointVelocity(const btCollisionObject* obj, const btVector3& p);

  // --- contacts and triggers --------------------------------------------------------------------
  struct PairKey {
    const Collider::Impl* a;
    const Collider::Impl* b;
    bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
  };
  struct PairHash {
    std::size_t operator()(const PairKey& k) const {
      return std::hash<const void*>()(k.a) * 31u ^ std::hash<const void*>()(k.b);
    }
  };
  struct Touch {
    bool trigger = false;
    Ref<Collider> a, b;
    Collision forA, forB;  // last report (exit reports reuse it without contacts)
  };
  std::unordered_map<PairKey, Touch, PairHash> touching;

  enum class EventType { TriggerEnter, TriggerExit, CollisionEnter, CollisionStay, CollisionExit };
  struct Event {
    EventType type;
    Ref<Collider> a, b;
    Collision forA, forB;
  };
  static Event ExitOf(const Touch& t);
  std::vector<Event> events;
};

}  // namespace engine
