#pragma once

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Mathf.h"
#include "platform/core/Quaternion.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Vector3.h"
#include "platform/physics/PhysicsTypes.h"

namespace engine {

// Tyre friction curve: force factor over slip, rising from (0,0) to the extremum, then falling to
// the asymptote and flat beyond it; a two-piece spline with zero slope at both points.
struct WheelFrictionCurve {
  float extremumSlip = 0.4f;
  float extremumValue = 1.0f;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.5f;
  float stiffness = 1.0f;
  float Evaluate(float slip) const;  // |slip|, without stiffness
};

// The suspension spring pushes the wheel towards the target position along its travel: its force is
// spring * (compression - targetPosition * suspensionDistance) + damper * compression rate, never
// negative. Under a load F the wheel therefore settles F / spring beyond the target position.
struct JointSpring {
  float spring = 35000.0f;  // N/m
  float damper = 4500.0f;   // N*s/m
  float targetPosition = 0.5f;  // 0 fully extended .. 1 fully compressed rest point
};

// Slip, as the tyre model measures it. With v the contact patch's velocity over the ground (along
// forwardDir: vx, along sidewaysDir: vy) and w*r the wheel's surface speed:
//   forwardSlip  ~ (vx - w*r) / max(|vx|, |w*r|): negative under traction (the wheel turns faster than
//                  the ground goes by), positive under braking; 1 for a locked wheel sliding, -1 for a
//                  wheel spinning on the spot, 0 when rolling freely.
//   sidewaysSlip ~ vy / |v|, the sine of the slip angle: positive when the patch slides towards the
//                  wheel's right, 0..1 in size; it grows with cornering speed.
// Both are read from the tyre's deflection state (relaxed over a fraction of a metre of travel), so
// they settle within a few centimetres of rolling and stay near 0 at standstill instead of flickering.
struct WheelHit {
  Vector3 point;
  Vector3 normal;
  Vector3 forwardDir;   // along the ground, where the steered wheel points
  Vector3 sidewaysDir;  // along the ground, to the wheel's right
  float force = 0.0f;          // suspension force, N
  float forwardSlip = 0.0f;    // negative under traction, positive under braking
  float sidewaysSlip = 0.0f;   // positive sliding right
  Collider* collider = nullptr;
};

// A ray-cast wheel on the rigid body above it. Each physics step it casts along the suspension,
// applies spring and damper force at the contact, computes slip from the contact-patch velocity and
// tyre forces from the friction curves scaled by the load, and spins the wheel from motor, brake and
// tyre torque in sub-steps.
//
// Geometry (as the engine the game was made on): `center` is the wheel centre at full compression,
// the top of the travel; the wheel hangs down along the object's -y to center - up*suspensionDistance
// at full extension. The ray starts a radius above the top of travel and reaches the tyre's lowest
// point at full extension; the vehicle's own colliders and all triggers are ignored.
// Tyre forces: curve(slip) x stiffness x suspension force, forward and sideways, within a friction
// ellipse; at low speed the tyre's deflection acts as a stiff spring, so a braked wheel holds the
// body still on a slope instead of creeping. Spin: motor torque, brake torque, rolling resistance
// and the tyre's reaction, with inertia 0.5 m r^2, integrated implicitly in sub-steps.
// Rolling resistance (wheelDampingRate, set per ground by the game) is a torque against the spin of
// wheelDampingRate per cent of the wheel's load times its radius: the ground then holds the vehicle
// back by that share of its weight whatever its speed, as a real tyre does, so a coasting tractor
// comes to rest instead of rolling on for a kilometre (a share of the speed would have to be so large
// to stop it that it would eat the engine's pull at top speed). It is a damping torque in the spin
// sub-steps, taken implicitly, so it only shrinks the spin towards zero and never turns the wheel
// backwards; below 0.5 m/s of rim speed it fades with the spin, so it never holds a wheel that is
// pulled gently off the mark. In the air the wheel's own weight is the load on its bearing.
class WheelCollider : public Component {
 public:
  WheelCollider();
  ~WheelCollider() override;

  // --- editor-set values -----------------------------------------------------------------------
  Vector3 center{0, 0, 0};          // wheel centre in the object's local frame at full compression
  float radius = 0.5f;
  float mass = 20.0f;
  float wheelDampingRate = 0.25f;   // rolling resistance, per cent of the load (see above)
  float suspensionDistance = 0.3f;
  float forceAppPointDistance = 0.0f;  // where all wheel forces act: up from the tyre's lowest point
  JointSpring suspensionSpring;
  WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
  WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
  float motorTorque = 0.0f;   // N*m
  float brakeTorque = 0.0f;   // N*m, >= 0
  float steerAngle = 0.0f;    // degrees, right positive

  // --- state -----------------------------------------------------------------------------------
  float rpm() const { return *omega_ * 60.0f / (2.0f * Mathf::PI); }
  bool isGrounded() const { return *grounded_; }
  // False (and hit cleared) when not touching the ground.
  bool GetGroundHit(WheelHit& hit) const {
    if (!*grounded_) {
      hit = WheelHit{};
      return false;
    }
    hit = *hit_;
    return true;
  }
  // Wheel centre at the current compression; rotation = object rotation x steer x spin about x.
  void GetWorldPose(Vector3& position, Quaternion& rotation) const;
  // The two halves of GetWorldPose, the same to the bit: a wheel model posed by its own rolling
  // angle needs only the position, and the rotation can be put together later from its parts.
  // Inline: every wheel model asks for it every frame.
  Vector3 GetWorldPosition() const {
    const SceneObject* o = sceneObject();
    if (!o) return center;
    // The pose first (it may be rebuilt), the travel after: nothing is held across the rebuild.
    const Vector3 top = o->TransformPoint(center);
    const Vector3 up = o->up();
    const float d = std::max(suspensionDistance, 0.0f);
    const float c = *grounded_ ? *compression_ : 0.0f;
    return top - up * (d - c);
  }
  float spinAngle() const { return *spinDegrees_; }  // the rolling angle of the pose, degrees within a turn
  float sprungMass() const;             // suspension force / g of the last step, kg
  float suspensionCompression() const;  // metres compressed from full extension
  Rigidbody* attachedRigidbody() const;
  // Sub-step counts below and above a speed threshold (m/s), for every wheel of this body.
  // Defaults: 5 m/s, 8 below, 4 above.
  void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  struct Impl;
  Impl* impl() const { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
  // The model's read-outs (spin, rolling angle, contact), read in place: game code asks for them
  // many times a step, and a call each time would cost more than the reading.
  const float* omega_;
  const float* spinDegrees_;
  const bool* grounded_;
  const float* compression_;
  const WheelHit* hit_;
};

}  // namespace engine
