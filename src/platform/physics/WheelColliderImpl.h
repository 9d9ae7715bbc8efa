#pragma once

#include <algorithm>
#include <limits>

#include "platform/physics/BulletMath.h"
#include "platform/physics/Physics.h"
#include "platform/physics/WheelCollider.h"

namespace engine {

// A friction curve prepared for many evaluations in one step: value (as Evaluate) and slope at
// once, without divisions (the sub-step loop runs this twice per wheel per sub-step).
struct PreparedCurve {
  float ext = 1.0f, invExt = 1.0f, asym = 1.0f, invSpan = 0.0f, ev = 0.0f, av = 0.0f, dv = 0.0f;
  bool flatBeyond = true;  // no falling part: the asymptote value from the extremum on
  PreparedCurve() = default;
  explicit PreparedCurve(const WheelFrictionCurve& c)
      : ext(std::max(c.extremumSlip, 1e-4f)),
        invExt(1.0f / ext),
        asym(c.asymptoteSlip),
        invSpan(asym > ext ? 1.0f / (asym - ext) : 0.0f),
        ev(c.extremumValue),
        av(c.asymptoteValue),
        dv(c.asymptoteValue - c.extremumValue),
        flatBeyond(!(asym > ext)) {}
  // Value (as Evaluate) and slope at |slip| = x >= 0.
  inline void At(float x, float& value, float& slope) const {
    if (x < ext) {
      const float u = x * invExt;
      value = x > 0.0f ? ev * u * (2.0f - u) : 0.0f;
      slope = ev * 2.0f * (1.0f - u) * invExt;
      return;
    }
    if (flatBeyond || x >= asym) {
      value = av;
      slope = 0.0f;
      return;
    }
    const float u = (x - ext) * invSpan;
    value = ev + dv * u * u * (3.0f - 2.0f * u);
    slope = dv * 6.0f * u * (1.0f - u) * invSpan;
  }
  float SlopeAtZero() const { return ev * 2.0f * invExt; }
  inline float ValueAt(float x) const {
    if (x < ext) {
      const float u = x * invExt;
      return x > 0.0f ? ev * u * (2.0f - u) : 0.0f;
    }
    if (flatBeyond || x >= asym) return av;
    const float u = (x - ext) * invSpan;
    return ev + dv * u * u * (3.0f - 2.0f * u);
  }
};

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
  float poseSpinCached = std::numeric_limits<float>::quiet_NaN();  // and the rolling part for its angle
  Quaternion poseSpin = Quaternion::identity;
  // The tyre's constants, worked out again only when the curves or the step length change (the
  // game writes the curves every step, mostly as they were).
  struct TyreConstants {
    WheelFrictionCurve forwardSource, sidewaysSource;  // what they were worked out from
    float dt = 0.0f, g = 0.0f;
    PreparedCurve forward, sideways;
    float lengthX = 1.0f, lengthY = 1.0f;        // relaxation lengths, m
    float invLengthX = 1.0f, invLengthY = 1.0f;
    float peakX = 0.0f, peakY = 0.0f;            // the curves' highest values
  } tyreConstants;
  const TyreConstants& TyreConstantsFor(const WheelFrictionCurve& forward, const WheelFrictionCurve& sideways, float dt,
                                        float g);

  // One physics step, in stages: cast along the suspension, suspension force, tyre solve in
  // sub-steps, apply the forces. Forces go into the body's accumulators, which the world applies
  // before the Bullet step.
  void Step(PhysicsWorld::Impl& physics, float dt);
  SceneObject* sceneObject() const { return owner->sceneObject(); }

  // The stages' records (defined with the stages).
  struct Mount;       // where the wheel hangs this step
  struct Contact;     // the ground the ray found under it
  struct TyreResult;  // the tyre's forces and slips of the step

  Mount MountOf(const SceneObject& object);
  static bool CastToGround(PhysicsWorld::Impl& physics, const btRigidBody* self, const Mount& mount, Contact& contact);
  float SuspensionForce(const Mount& mount, const Contact& contact, float dt) const;
  TyreResult SolveTyre(const Mount& mount, const Contact& contact, float dt);
  void ApplyForces(const Mount& mount, const Contact& contact, float suspension, const TyreResult& tyre);
  // No ground under the wheel (or no body to carry it): the one exit for both.
  void LeaveGround(float dt);
};

}  // namespace engine
