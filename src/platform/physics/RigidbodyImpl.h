#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/BulletMath.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsHandle.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace engine {

// Bullet side of a rigid body. Bullet bodies sit at their centre of mass with axes along the
// principal axes of inertia, so the body frame is the object frame moved by bodyFromObject; the
// object's pose is always bodyWorld * bodyFromObject^-1 and the compound children are placed
// relative to the body frame.
struct Rigidbody::Impl : PhysicsHandle, RigidbodyForceSums {
  explicit Impl(Rigidbody* o) : PhysicsHandle(Kind::Body), owner(o) {}
  ~Impl();

  Rigidbody* owner;
  PhysicsWorld::Impl* world = nullptr;
  bool active = false;
  bool structureDirty = true;

  float mass = 1.0f;
  bool kinematic = false;
  bool customCom = false;
  Vector3 com{0, 0, 0};          // custom centre of mass, object-local
  Vector3 autoCom{0, 0, 0};      // centre of mass from the colliders
  Quaternion principal = Quaternion::identity;
  btMatrix3x3 principalBasis = btMatrix3x3::getIdentity();  // principal as a matrix, kept with it
  void SetPrincipal(const Quaternion& q) {
    principal = q;
    principalBasis = btMatrix3x3(ToBt(q));
  }
  Vector3 inertia{1, 1, 1};      // principal moments for the current mass
  Vector3 unitInertia{1.0f / 6.0f, 1.0f / 6.0f, 1.0f / 6.0f};  // per kg
  btTransform bodyFromObject = btTransform::getIdentity();
  btTransform objectFromBody = btTransform::getIdentity();  // its inverse, kept with it
  std::uint64_t bodyFromObjectRevision = 0;                 // counts the changes of the two
  void SetBodyFromObject(const btTransform& t) {
    bodyFromObject = t;
    objectFromBody = t.inverse();
    ++bodyFromObjectRevision;
  }

  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> rb;
  std::vector<Collider::Impl*> children;  // compound order
  std::vector<Collider::Impl*> triggers;  // trigger colliders following this body
  std::vector<WheelCollider::Impl*> wheels;
  float minHalfExtent = 0.5f;             // for continuous detection

  // State kept while there is no Bullet body (or read before the first step).
  Vector3 velocity{0, 0, 0};
  Vector3 angularVelocity{0, 0, 0};
  bool sleeping = false;

  // The force sums (RigidbodyForceSums, kept until the next physics step).
  bool HasInput() const;
  bool InputFinite() const;
  void ClearInput();

  // Poses.
  bool hasWritten = false;
  PhysicsPose written;                  // object pose physics last wrote (or read)
  PhysicsPose previous, current;        // poses at the last two steps
  bool hasMoveTarget = false;
  PhysicsPose moveTarget;

  // Velocities the solver started from in the last step, for contact reports.
  btVector3 preV{0, 0, 0}, preW{0, 0, 0}, preCom{0, 0, 0};

  // Values the Bullet body was built with.
  bool appliedDetect = true;
  bool appliedKinematic = false;

  bool InWorld() const { return rb && world; }
  bool IsDynamic() const { return !kinematic; }
  SceneObject* sceneObject() const { return owner->sceneObject(); }
  PhysicsPose ObjectPose() const;            // from the Bullet body when present, else the object
  // The same, worked out afresh from a body that has just been stepped (a cache hit is unlikely
  // then), and kept for the queries that follow.
  PhysicsPose SteppedObjectPose() const;
  // The last pose ObjectPose worked out from the Bullet body, with the transforms it came from:
  // game code asks several times a step (forces at points, relative torques), the body moves once.
  // The mass-point frame rarely moves: when its revision is the one the pose was made with, it is
  // the very transform the pose was made from and needs no comparing.
  struct PoseFromBody {
    bool valid = false;
    btTransform bodyWorld, objectFromBody;
    std::uint64_t revision = 0;
    PhysicsPose pose;
  };
  mutable PoseFromBody poseFromBody;
  btTransform BodyFromObject() const { return btTransform(principalBasis, ToBt(LocalCom())); }  // current centre of mass
  Vector3 LocalCom() const { return customCom ? com : autoCom; }
  // Velocity of a world point from the pre-step state (what contacts and wheels measure against).
  btVector3 PreStepPointVelocity(const btVector3& p) const;
  void AddForceAtPoint(const Vector3& f, const Vector3& worldPoint);
};

}  // namespace engine
