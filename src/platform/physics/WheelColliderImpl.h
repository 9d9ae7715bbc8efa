#pragma once

#include <limits>

#include "platform/physics/BulletMath.h"
#include "platform/physics/Physics.h"
#include "platform/physics/WheelCollider.h"

namespace engine {

// State of one wheel between physics steps.
struct WheelCollider::Impl {
  explicit Impl(WheelCollider* o) : owner(o) {}
  ~Impl();

  WheelCollider* owner;
  PhysicsWorld::Impl* world = nullptr;
  bool active = false;
  Rigidbody::Impl* body = nullptr;

  // Sub-steps of the spin integration, chosen by the body's speed.
  float substepThreshold = 5.0f;
  int substepsBelow = 8;
  int substepsAbove = 4;

  float omega = 0.0f;        // rad/s, positive rolling forwards
  float spinDegrees = 0.0f;  // accumulated rolling angle for the pose
  float compression = 0.0f;  // m from full extension, clamped to the travel
  float load = 0.0f;         // suspension force of the last step, N
  // Tyre deflections (m) along the ground: longitudinal and lateral. They relax towards
  // relaxationLength * slip while rolling and hold like a spring at standstill.
  float deflectX = 0.0f;
  float deflectY = 0.0f;
  bool grounded = false;
  WheelHit hit;
  // The steered heading in the object's frame for the steer angle it was made from.
  float steerCached = std::numeric_limits<float>::quiet_NaN();
  Vector3 steerForward{0, 0, 1};
  float poseSteerCached = std::numeric_limits<float>::quiet_NaN();  // the same for the posed wheel
  Quaternion poseSteer = Quaternion::identity;

  // One physics step: ray, suspension, tyre forces and spin. Forces go into the body's
  // accumulators, which the world applies before the Bullet step.
  void Step(PhysicsWorld::Impl& w, float dt);
  void SpinFree(float dt);
  SceneObject* sceneObject() const { return owner->sceneObject(); }
};

}  // namespace engine
