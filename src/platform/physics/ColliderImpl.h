#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsHandle.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

// Bullet side of one collider: its shape, and where it sits (a child of a body's compound, or an
// object of its own for static colliders and for triggers).
struct Collider::Impl : PhysicsHandle {
  explicit Impl(Collider* o) : PhysicsHandle(Kind::Collider), owner(o) {}
  ~Impl();

  Collider* owner;
  PhysicsWorld::Impl* world = nullptr;  // registered in
  bool active = false;                  // enabled and active in the hierarchy
  bool shapeDirty = true;

  // --- shape -------------------------------------------------------------------------------------
  std::unique_ptr<btCollisionShape> shape;
  std::vector<float> heights;        // terrain samples in metres (Bullet reads them in place)
  btTransform shapeOffset = btTransform::getIdentity();  // shape frame in the collider object's frame
  float volume = 0.0f;               // for the mass split of a compound
  Vector3 builtScale{1, 1, 1};
  std::uint64_t builtTerrainVersion = 0;
  Vector3 builtTerrainSize{0, 0, 0};
  bool isTerrain = false;

  // Builds the shape from the collider's current values; leaves shape null when there is nothing
  // to collide with (a terrain collider without data, a mesh without vertices).
  void BuildShape();
  // True when values the shape was built from (scale, terrain data) have changed since. Asked of
  // every collider every step, so the usual case stays inline.
  bool ShapeOutOfDate() const {
    const SceneObject* o = sceneObject();
    if (!o) return false;
    if (isTerrain) return TerrainOutOfDate();
    return !SameVector(o->lossyScale(), builtScale);
  }
  bool TerrainOutOfDate() const;

  // --- placement ---------------------------------------------------------------------------------
  bool placed = false;
  bool placedTrigger = false;
  Rigidbody::Impl* body = nullptr;   // attached body (compound child, or a trigger following it)
  int childIndex = -1;               // index in the body's compound
  PhysicsPose relPose;               // collider object relative to the body object (compound children)
  std::unique_ptr<btCollisionObject> object;  // own object: static colliders and all triggers
  PhysicsPose lastPose;              // world pose last given to the own object

  SceneObject* sceneObject() const { return owner->sceneObject(); }
  // World transform of the shape from the collider object's current pose.
  btTransform ShapeWorldTransform() const;
};

}  // namespace engine
