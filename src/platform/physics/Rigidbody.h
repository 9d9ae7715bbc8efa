#pragma once

#include "platform/core/Component.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"
#include "platform/physics/PhysicsTypes.h"

namespace engine {

enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };
enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

// What a body's force calls add up until the next physics step, one sum per force mode.
struct RigidbodyForceSums {
  Vector3 force{0, 0, 0}, torque{0, 0, 0};                  // N, N*m over the step
  Vector3 accel{0, 0, 0}, angularAccel{0, 0, 0};            // m/s^2, rad/s^2 over the step
  Vector3 linearImpulse{0, 0, 0}, angularImpulse{0, 0, 0};  // N*s, N*m*s at once
  Vector3 linearDv{0, 0, 0}, angularDw{0, 0, 0};            // m/s, rad/s at once
};

// A Bullet rigid body driven by the scene object's pose. The colliders on this object and on its
// children (that have no body of their own) form its compound shape.
class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  // --- editor-set values (may change at any time) ----------------------------------------------
  float mass() const;
  void setMass(float kg);
  float drag = 0.0f;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic() const;
  void setIsKinematic(bool k);
  RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
  float maxAngularVelocity = 7.0f;  // rad/s
  CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
  bool detectCollisions = true;
  bool freezeRotation = false;
  // Mass-normalised kinetic energy (0.5 v^2) below which the body may fall asleep; 0 keeps it awake.
  float sleepThreshold = 0.005f;

  // Local centre of mass. Setting it moves the mass point without moving the body.
  Vector3 centerOfMass() const;
  void setCenterOfMass(const Vector3& local);
  void ResetCenterOfMass();
  Vector3 worldCenterOfMass() const;
  // Where physics holds the body now and its world centre of mass, worked out together: the same
  // values position(), rotation() and worldCenterOfMass() return, for code that needs several of them
  // within one physics step (nothing moves the body between its own steps).
  struct Frame {
    Vector3 position;
    Quaternion rotation;
    Vector3 worldCenterOfMass;
  };
  Frame frame() const;
  Vector3 inertiaTensor() const;  // principal moments, kg*m^2

  // --- state -----------------------------------------------------------------------------------
  Vector3 velocity() const;
  void setVelocity(const Vector3& v);
  Vector3 angularVelocity() const;  // rad/s, world
  // velocity() and angularVelocity() in one call.
  struct Motion {
    Vector3 velocity, angularVelocity;
  };
  Motion motion() const;
  void setAngularVelocity(const Vector3& w);
  Vector3 position() const;
  Quaternion rotation() const;
  void MovePosition(const Vector3& p);
  void MoveRotation(const Quaternion& q);
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;
  Vector3 GetRelativePointVelocity(const Vector3& localPoint) const;
  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  // --- forces (accumulated and applied at the next physics step) -------------------------------
  // Only sums: vehicles push many times a step, so they stay inline.
  void AddForce(const Vector3& f, ForceMode mode = ForceMode::Force) {
    switch (mode) {
      case ForceMode::Force: sums_->force += f; break;
      case ForceMode::Acceleration: sums_->accel += f; break;
      case ForceMode::Impulse: sums_->linearImpulse += f; break;
      case ForceMode::VelocityChange: sums_->linearDv += f; break;
    }
  }
  void AddRelativeForce(const Vector3& f, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& f, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& t, ForceMode mode = ForceMode::Force) {
    switch (mode) {
      case ForceMode::Force: sums_->torque += t; break;
      case ForceMode::Acceleration: sums_->angularAccel += t; break;
      case ForceMode::Impulse: sums_->angularImpulse += t; break;
      case ForceMode::VelocityChange: sums_->angularDw += t; break;
    }
  }
  void AddRelativeTorque(const Vector3& t, ForceMode mode = ForceMode::Force);
  // A force and a torque in the same mode in one call: AddForceAtPosition once the caller knows the
  // lever, or AddRelativeTorque once it knows the rotation.
  void AddForceAndTorque(const Vector3& f, const Vector3& t, ForceMode mode = ForceMode::Force) {
    AddForce(f, mode);
    AddTorque(t, mode);
  }
  // A run of AddForceAndTorque calls in ForceMode::Force with nothing else pushing the body between
  // them: the sums are read once, added to in the same order, and written back when the batch goes,
  // which gives the very sums the single calls would.
  class ForceBatch {
   public:
    explicit ForceBatch(Rigidbody& rb) : sums_(*rb.sums_), force_(sums_.force), torque_(sums_.torque) {}
    ForceBatch(const ForceBatch&) = delete;
    ForceBatch& operator=(const ForceBatch&) = delete;
    ~ForceBatch() {
      sums_.force = force_;
      sums_.torque = torque_;
    }
    void Add(const Vector3& f, const Vector3& t) {
      force_ += f;
      torque_ += t;
    }

   private:
    RigidbodyForceSums& sums_;
    Vector3 force_, torque_;
  };

  // --- rendering -------------------------------------------------------------------------------
  // Pose at the last two physics steps, for interpolation between them by the backend.
  Vector3 previousPosition() const;
  Quaternion previousRotation() const;
  Vector3 interpolatedPosition(float alpha) const;
  Quaternion interpolatedRotation(float alpha) const;
  // The pose to show between physics steps: interpolated when interpolation is on, unless the game
  // moved the object itself since the last step (then its own pose is the truth; false).
  bool ShownPose(float alpha, Vector3& position, Quaternion& rotation) const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  struct Impl;
  Impl* impl() const { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
  RigidbodyForceSums* sums_;  // the impl's own sums
};

}  // namespace engine
