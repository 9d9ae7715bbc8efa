#include "platform/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Mathf.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsRay.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace engine {

// --- friction curve ------------------------------------------------------------------------------

float WheelFrictionCurve::Evaluate(float slip) const {
  const float x = std::fabs(slip);
  if (!(x > 0.0f)) return 0.0f;
  const float ext = std::max(extremumSlip, 1e-4f);
  if (x < ext) {
    const float u = x / ext;
    return extremumValue * u * (2.0f - u);  // rises from zero, flat at the extremum
  }
  const float asym = asymptoteSlip;
  if (!(asym > ext) || x >= asym) return asymptoteValue;
  const float u = (x - ext) / (asym - ext);
  return extremumValue + (asymptoteValue - extremumValue) * u * u * (3.0f - 2.0f * u);
}

namespace {

float Peak(const WheelFrictionCurve& c) { return std::max(0.0f, std::max(c.extremumValue, c.asymptoteValue)); }

// Values handed in by game code, with anything non-finite read as `fallback`.
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Relaxation length of the tyre deflection. At standstill the deflection is a spring of stiffness
// peak force * curve slope / length against the wheel's share of the mass; the length is kept long
// enough that this spring stays well inside what one physics step can integrate.
float RelaxationLength(float stiffness, float slopeAtZero, float g, float dt) {
  const float perMass = std::max(0.0f, stiffness) * slopeAtZero * g;  // spring / (mass share) * length
  const float wMax = 0.35f / std::max(dt, 1e-4f);
  return std::max(0.25f, perMass / (wMax * wMax));
}

// Low-speed damping of the deflection spring, fading out as rolling takes over.
float LowSpeedFade(float speed) { return std::clamp(1.0f - speed / 2.0f, 0.0f, 1.0f); }

// Torque of the rolling resistance: `percent` of the load, acting at the rim.
float RollingResistance(float percent, float load, float radius) {
  return std::max(0.0f, Finite(percent, 0.0f)) * 0.01f * std::max(0.0f, load) * radius;
}

// Below this rim speed (m/s) the rolling resistance fades with the spin instead of holding the wheel,
// so a gentle pull still moves a vehicle off on soft ground.
constexpr float kRollingFadeSpeed = 0.5f;

// The rolling resistance as a damping rate (N*m per rad/s) at spin `omega`: the full torque at
// speed, fading in proportion to the spin near rest. Taken into the implicit spin update it only
// ever shrinks the spin towards zero, never past it.
float RollingDamping(float torque, float omega, float radius) {
  return torque / std::max(std::fabs(omega), kRollingFadeSpeed / radius);
}

// Spin after one implicit step: `num / den` without the brake; the brake removes up to `brake`
// of spin but never turns the wheel the other way.
float ApplyBrakeInv(float num, float invDen, float brake) {
  const float free = num * invDen;
  if (brake <= 0.0f) return free;
  const float db = brake * invDen;
  if (free > db) return free - db;
  if (free < -db) return free + db;
  return 0.0f;
}
float ApplyBrake(float num, float den, float brake) {
  if (brake <= 0.0f) return num / den;
  return ApplyBrakeInv(num, 1.0f / den, brake);
}

btVector3 CurrentPointVelocity(const btCollisionObject* obj, const btVector3& p) {
  if (const btRigidBody* rb = btRigidBody::upcast(obj))
    return rb->getLinearVelocity() + rb->getAngularVelocity().cross(p - rb->getCenterOfMassPosition());
  return btVector3(0, 0, 0);
}

}  // namespace

// --- WheelCollider::Impl -------------------------------------------------------------------------
//
// The tyre model. Each tyre is a brush whose contact patch deflects against the rim: e_x along the
// wheel's heading, e_y across it (metres; deflectX and deflectY). The patch grips the ground and
// relaxes back towards the rim over a relaxation length L as the tyre rolls:
//
//   de_y/dt = v_y - (|v| / L_y) e_y              at steady rolling e_y / L_y = v_y / |v| = sin(slip angle)
//   de_x/dt = v_x - r w - (d_x / L_x) e_x        d_x = max(|v_x|, |r w|), so e_x / L_x is the slip ratio
//
// with v the contact patch's velocity over the ground, w the wheel's spin and r its radius. The slip
// s = e / L goes through the friction curve mu for the force, scaled by the load F_z:
//
//   F = -sign(e) k F_z mu(|e| / L) - c (slip velocity)
//
// k being the curve's stiffness. At standstill the deflection is a plain spring of rate
// k F_z mu'(0) / L against the wheel's share of the mass F_z / g: it holds a parked vehicle on a
// slope without creep, and c, that spring's critical damping fading out by 2 m/s, keeps it from
// ringing. L is kept long enough (at least 0.25 m) for the spring to stay well inside what one
// physics step can integrate.
//
// The spin follows I dw/dt = T_motor - r F_x - T_rolling - T_brake, I = m r^2 / 2. The tyre is far
// stiffer than the wheel's inertia can follow explicitly, so each sub-step h is implicit (backward
// Euler) in e_x and w together. The new deflection is linear in the new spin,
//
//   e_x' = (e_x + h v_x - h r w') / R,           R = 1 + h d_x / L_x
//
// the curve is linearised about the old deflection, F_x' = F(e_x) - K (e_x' - e_x) - c (v_x - r w')
// with K = k F_z mu'(|e_x| / L_x) / L_x, so F_x' = F_0 + F_1 w' and the spin has one unknown:
//
//   (I + h T_rolling / |w| + h r F_1) w' = I w + h T_motor - h r F_0
//
// Both sides are multiplied through by R (and by the spin floor of the rolling term), so that one
// division per sub-step serves the solve and the new deflection. The brake is Coulomb friction on
// that solve: it removes up to h T_brake of the wheel's momentum and never turns it backwards.
// Rolling resistance enters as the damping rate T_rolling / |w| (fading near rest), so it too can
// only slow the wheel.
//
// The lateral deflection does not depend on the spin and is stepped first. Both forces share one
// friction ellipse, (F_x / F_x,peak)^2 + (F_y / F_y,peak)^2 <= 1: the cornering force takes what it
// needs and the forward force is capped at F_x,peak sqrt(1 - (F_y / F_y,peak)^2); a capped force is
// held fixed and the spin solved again with it. The sub-steps' forces are averaged and applied
// once, with the suspension force, at the force application point.

namespace {

// The rolling angle advanced by `degrees`, kept within a turn: fmod's exact result, called only
// when the angle has gone past a whole turn (every few steps at speed).
float AdvanceSpin(float spin, float degrees) {
  const float next = spin + degrees;
  return std::fabs(next) < 360.0f ? next : std::fmod(next, 360.0f);
}

// Spin inertia of a wheel as a solid disc, from values handed in by game code.
float WheelInertia(float mass, float radius) { return std::max(0.5f * mass * radius * radius, 1e-3f); }
float WheelMass(const WheelCollider& wc) { return std::max(Finite(wc.mass, 20.0f), 0.01f); }
float WheelRadius(const WheelCollider& wc) { return std::max(Finite(wc.radius, 0.5f), 0.01f); }

bool SameCurve(const WheelFrictionCurve& a, const WheelFrictionCurve& b) {
  return a.extremumSlip == b.extremumSlip && a.extremumValue == b.extremumValue && a.asymptoteSlip == b.asymptoteSlip &&
         a.asymptoteValue == b.asymptoteValue && a.stiffness == b.stiffness;
}

}  // namespace

struct WheelCollider::Impl::Mount {
  float radius;      // m
  float travel;      // suspension distance, m
  Quaternion rotation;  // of the wheel's object
  Vector3 up;
  Vector3 top;       // wheel centre at full compression
  Vector3 heading;   // the steered forward direction
  Vector3 origin;    // the ray starts here, a radius above the top of travel...
  float rayLength;   // ...and reaches the tyre's lowest point at full extension
};

struct WheelCollider::Impl::Contact {
  const btCollisionObject* object = nullptr;
  Collider::Impl* collider = nullptr;
  Vector3 point, normal;
  float compression = 0.0f;  // m from full extension, within the travel
  float bump = 0.0f;         // m pushed past the top of travel
  Vector3 velocity;          // of the wheel's body at the point, relative to the ground, as the step began
};

struct WheelCollider::Impl::TyreResult {
  Vector3 forwardDir, sidewaysDir;  // the tyre's frame on the ground
  float forwardForce = 0.0f, sidewaysForce = 0.0f;  // N, averaged over the sub-steps
  float forwardSlip = 0.0f, sidewaysSlip = 0.0f;
};

WheelCollider::Impl::~Impl() {
  if (world) world->RemoveWheel(this);
}

inline void WheelCollider::Impl::LeaveGround(float dt) {
  grounded = false;
  hit = {};
  load = 0.0f;
  compression = 0.0f;
  deflectX = deflectY = 0.0f;
  // The wheel spins on under motor and brake; its bearing carries its own weight.
  const WheelCollider& wc = *owner;
  const float radius = WheelRadius(wc), mass = WheelMass(wc);
  const float inertia = WheelInertia(mass, radius);
  const float rolling = RollingResistance(wc.wheelDampingRate, mass * Physics::gravity().magnitude(), radius);
  omega = ApplyBrake(inertia * omega + dt * Finite(wc.motorTorque, 0.0f), inertia + dt * RollingDamping(rolling, omega, radius),
                     dt * std::max(0.0f, Finite(wc.brakeTorque, 0.0f)));
  if (!std::isfinite(omega)) omega = 0.0f;
  spinDegrees = AdvanceSpin(spinDegrees, omega * dt * Mathf::Rad2Deg);
}

inline const WheelCollider::Impl::TyreConstants& WheelCollider::Impl::TyreConstantsFor(
    const WheelFrictionCurve& forward, const WheelFrictionCurve& sideways, float dt, float g) {
  TyreConstants& constants = tyreConstants;
  if (constants.dt == dt && constants.g == g && SameCurve(constants.forwardSource, forward) &&
      SameCurve(constants.sidewaysSource, sideways))
    return constants;
  constants.forwardSource = forward;
  constants.sidewaysSource = sideways;
  constants.dt = dt;
  constants.g = g;
  constants.forward = PreparedCurve(forward);
  constants.sideways = PreparedCurve(sideways);
  constants.lengthX = RelaxationLength(forward.stiffness, constants.forward.SlopeAtZero(), g, dt);
  constants.lengthY = RelaxationLength(sideways.stiffness, constants.sideways.SlopeAtZero(), g, dt);
  constants.invLengthX = 1.0f / constants.lengthX;
  constants.invLengthY = 1.0f / constants.lengthY;
  constants.peakX = Peak(forward);
  constants.peakY = Peak(sideways);
  return constants;
}

inline WheelCollider::Impl::Mount WheelCollider::Impl::MountOf(const SceneObject& object) {
  const WheelCollider& wc = *owner;
  Mount mount;
  mount.radius = WheelRadius(wc);
  mount.travel = std::max(Finite(wc.suspensionDistance, 0.0f), 0.0f);
  mount.rotation = object.rotation();
  mount.up = mount.rotation * Vector3::up;
  mount.top = object.TransformPoint(wc.center);
  // The steered heading in the object's frame changes only when the steering does (no sin/cos per step).
  const float steer = Finite(wc.steerAngle, 0.0f);
  if (!(steer == steerCached)) {
    steerCached = steer;
    steerForward = Quaternion::AngleAxis(steer, Vector3::up) * Vector3::forward;
  }
  mount.heading = mount.rotation * steerForward;
  // Starting a radius above the top of travel, the ray still finds the ground under a wheel pushed
  // past its bump stop.
  mount.origin = mount.top + mount.up * mount.radius;
  mount.rayLength = 2.0f * mount.radius + mount.travel;
  return mount;
}

inline bool WheelCollider::Impl::CastToGround(PhysicsWorld::Impl& physics, const btRigidBody* self, const Mount& mount,
                                              Contact& contact) {
  const btVector3 from = ToBt(mount.origin), to = ToBt(mount.origin - mount.up * mount.rayLength);
  RayHitRecord ray;
  if (!PhysicsRay::ClosestSolidExcept(physics, from, to, self, ray)) return false;  // the vehicle itself and triggers ignored
  const float distance = ray.fraction * mount.rayLength;
  const float rawCompression = mount.travel - (distance - 2.0f * mount.radius);
  contact.object = ray.object;
  contact.collider = ray.collider;
  contact.bump = std::max(0.0f, rawCompression - mount.travel);
  contact.compression = std::clamp(rawCompression, 0.0f, mount.travel);
  contact.normal = FromBt(ray.normal).normalized();
  if (Vector3::Dot(contact.normal, mount.up) < 0.0f) contact.normal = -contact.normal;
  contact.point = mount.origin - mount.up * distance;
  // Velocities as the step began (this step's forces are not applied yet).
  const btVector3 at = ToBt(contact.point);
  const btVector3 bodyVelocity =
      self->getLinearVelocity() + self->getAngularVelocity().cross(at - self->getCenterOfMassPosition());
  contact.velocity = FromBt(bodyVelocity) - FromBt(CurrentPointVelocity(ray.object, at));
  return true;
}

inline float WheelCollider::Impl::SuspensionForce(const Mount& mount, const Contact& contact, float dt) const {
  const JointSpring& spring = owner->suspensionSpring;
  // The compression rate comes from the approach to the ground plane, so that driving along a slope
  // is not mistaken for the spring extending.
  const float normalUp = std::max(Vector3::Dot(contact.normal, mount.up), 0.3f);
  const float compressionRate = -Vector3::Dot(contact.velocity, contact.normal) / normalUp;
  const float rest = Mathf::Clamp01(Finite(spring.targetPosition, 0.5f)) * mount.travel;
  float force = std::max(0.0f, Finite(spring.spring, 0.0f) * (contact.compression - rest) +
                                   Finite(spring.damper, 0.0f) * compressionRate);
  if (contact.bump > 0.0f && !body->kinematic) {
    // Past the top of travel: a stiff stop that removes this wheel's share of the approach speed.
    const float safeDt = std::max(dt, 1e-4f);
    const btScalar denom = body->rb->computeImpulseDenominator(ToBt(contact.point), ToBt(contact.normal));
    const float share = denom > 0 ? 1.0f / float(denom) / float(std::max<std::size_t>(1, body->wheels.size())) : 0.0f;
    force += share * (0.2f * contact.bump / (safeDt * safeDt) + std::max(0.0f, compressionRate) / safeDt);
  }
  return force;
}

inline WheelCollider::Impl::TyreResult WheelCollider::Impl::SolveTyre(const Mount& mount, const Contact& contact, float dt) {
  const WheelCollider& wc = *owner;
  TyreResult tyre;
  // The tyre's frame on the ground.
  const Vector3& normal = contact.normal;
  Vector3 forwardDir = Vector3::ProjectOnPlane(mount.heading, normal).normalized();
  if (forwardDir.sqrMagnitude() == 0.0f)
    forwardDir = Vector3::ProjectOnPlane(mount.rotation * Vector3::forward, normal).normalized();
  tyre.forwardDir = forwardDir;
  tyre.sidewaysDir = Vector3::Cross(normal, forwardDir);
  const float vx = Vector3::Dot(contact.velocity, tyre.forwardDir);
  const float vy = Vector3::Dot(contact.velocity, tyre.sidewaysDir);
  const float r = mount.radius;  // r and, below, the sub-step h as in the derivation above

  if (body->kinematic) {
    // Carried along by the game: the wheel just rolls with the ground.
    omega = vx / r;
    deflectX = deflectY = 0.0f;
    return tyre;
  }

  const float g = std::max(Physics::gravity().magnitude(), 1.0f);
  const TyreConstants& constants = TyreConstantsFor(wc.forwardFriction, wc.sidewaysFriction, dt, g);
  const PreparedCurve& forward = constants.forward;
  const PreparedCurve& sideways = constants.sideways;
  const float invLengthX = constants.invLengthX, invLengthY = constants.invLengthY;
  const float fullX = std::max(0.0f, wc.forwardFriction.stiffness) * load;  // k F_z
  const float fullY = std::max(0.0f, wc.sidewaysFriction.stiffness) * load;
  const float peakX = fullX * constants.peakX;
  const float peakY = fullY * constants.peakY;
  const float invPeakY = peakY > 0.0f ? 1.0f / peakY : 0.0f;
  // Critical damping of the standstill deflection spring against the wheel's share of the mass.
  const float massShare = load / g;
  const float criticalX = std::sqrt(std::max(0.0f, fullX * forward.SlopeAtZero() * invLengthX * massShare));
  const float criticalY = std::sqrt(std::max(0.0f, fullY * sideways.SlopeAtZero() * invLengthY * massShare));

  const float inertia = WheelInertia(WheelMass(wc), r);
  const float motor = Finite(wc.motorTorque, 0.0f);
  const float brake = std::max(0.0f, Finite(wc.brakeTorque, 0.0f));
  const float rolling = RollingResistance(wc.wheelDampingRate, load, r);
  const float bodySpeed = body->rb->getLinearVelocity().length();
  const int steps = std::clamp(bodySpeed < substepThreshold ? substepsBelow : substepsAbove, 1, 64);
  const float h = dt / float(steps);

  // What stays the same over the sub-steps: the contact-patch velocity does not change within the
  // step, only the deflections and the spin do.
  const float patchSpeed = std::sqrt(vx * vx + vy * vy);
  const float keepY = 1.0f / (1.0f + h * patchSpeed * invLengthY);  // lateral relaxation per sub-step
  const float dampingY = criticalY * LowSpeedFade(patchSpeed) * vy;
  const float speedX = std::fabs(vx), hvx = h * vx, hvy = h * vy;
  const float hMotor = h * motor, hBrake = h * brake, hRolling = h * rolling, hr = h * r;
  const float rollingFloor = kRollingFadeSpeed / r;
  float sumX = 0.0f, sumY = 0.0f;
  for (int subStep = 0; subStep < steps; ++subStep) {
    // Lateral: relaxes towards L_y sin(slip angle) while moving, springs at rest. The curve is zero
    // at zero deflection, so a sign copy stands in for -sign(e_y).
    deflectY = (deflectY + hvy) * keepY;
    float fy = std::copysign(fullY * sideways.ValueAt(std::fabs(deflectY) * invLengthY), -deflectY) - dampingY;
    fy = std::clamp(fy, -peakY, peakY);
    // What the friction ellipse leaves of the forward force, squared (the root is only needed when
    // the force meets it).
    const float shareY = fy * invPeakY;
    const float capX2 = peakY > 0.0f ? peakX * peakX * std::max(0.0f, 1.0f - shareY * shareY) : peakX * peakX;

    // Longitudinal deflection and spin together, everything below scaled by the relaxation R.
    const float rimSpeed = std::fabs(omega * r);
    const float slipSpeed = std::max(speedX, rimSpeed);  // d_x
    const float relax = 1.0f + h * slipSpeed * invLengthX;
    float value, slope;
    forward.At(std::fabs(deflectX) * invLengthX, value, slope);
    const float curve = std::copysign(fullX * value, -deflectX);  // F(e_x)
    const float tangent = std::max(0.0f, fullX * slope * invLengthX);  // K
    const float dampingX = criticalX * LowSpeedFade(slipSpeed);
    // F_x' = (force0 + force1 w') / R.
    const float force0 = relax * (curve + tangent * deflectX - dampingX * vx) - tangent * (deflectX + hvx);
    const float force1 = tangent * hr + relax * dampingX * r;
    // The spin solve, multiplied through by R and by the rolling term's spin floor
    // (T_rolling / |w| = hRolling / spinFloor): one division gives both 1 / R and the solve's
    // 1 / denominator.
    const float spinFloor = std::max(std::fabs(omega), rollingFloor);
    const float momentum = inertia * omega + hMotor;
    const float denominator = relax * (inertia * spinFloor + hRolling) + hr * spinFloor * force1;
    const float inv = 1.0f / (relax * denominator);
    const float invRelax = denominator * inv;
    float newOmega = ApplyBrakeInv(spinFloor * (relax * momentum - hr * force0), relax * inv, relax * spinFloor * hBrake);
    float fx = (force0 + force1 * newOmega) * invRelax;
    if (fx * fx > capX2) {
      // Past the friction ellipse: the force is held at its cap and the spin solved again with it.
      const float capX = std::sqrt(capX2);
      fx = std::clamp(fx, -capX, capX);
      newOmega = ApplyBrake(spinFloor * (momentum - hr * fx), inertia * spinFloor + hRolling, spinFloor * hBrake);
    }
    deflectX = (deflectX + hvx - hr * newOmega) * invRelax;
    omega = newOmega;
    if (!std::isfinite(omega + deflectX + deflectY + fx + fy))  // a bad curve or torque from game code
      omega = deflectX = deflectY = fx = fy = 0.0f;
    sumX += fx;
    sumY += fy;
  }
  tyre.forwardForce = sumX / float(steps);
  tyre.sidewaysForce = sumY / float(steps);
  tyre.forwardSlip = deflectX / constants.lengthX;
  tyre.sidewaysSlip = deflectY / constants.lengthY;
  return tyre;
}

inline void WheelCollider::Impl::ApplyForces(const Mount& mount, const Contact& contact, float suspension,
                                             const TyreResult& tyre) {
  btRigidBody* rb = body->rb.get();
  // Everything acts at the force application point, measured up from the tyre's lowest point.
  const Vector3 wheelCentre = mount.top - mount.up * (mount.travel - contact.compression);
  const Vector3 appPoint = wheelCentre - mount.up * mount.radius + mount.up * owner->forceAppPointDistance;
  const Vector3 total =
      contact.normal * suspension + tyre.forwardDir * tyre.forwardForce + tyre.sidewaysDir * tyre.sidewaysForce;
  if (rb->getActivationState() == ISLAND_SLEEPING) {
    if (std::fabs(Finite(owner->motorTorque, 0.0f)) == 0.0f) return;  // a sleeping body is woken by the motor only
    rb->activate(true);
  }
  body->AddForceAtPoint(total, appPoint);
  // The ground takes the reaction when it is a body of its own.
  if (auto* other = static_cast<const PhysicsHandle*>(contact.object->getUserPointer());
      other && other->kind == PhysicsHandle::Kind::Body) {
    auto* ground = static_cast<Rigidbody::Impl*>(const_cast<PhysicsHandle*>(other));
    if (!ground->kinematic) ground->AddForceAtPoint(-total, contact.point);
  }
}

void WheelCollider::Impl::Step(PhysicsWorld::Impl& physics, float dt) {
  const SceneObject* object = sceneObject();
  if (!object || !body || !body->InWorld()) return LeaveGround(dt);
  const Mount mount = MountOf(*object);
  Contact contact;
  if (!CastToGround(physics, body->rb.get(), mount, contact)) return LeaveGround(dt);

  const float suspension = SuspensionForce(mount, contact, dt);
  load = suspension;
  compression = contact.compression;
  grounded = true;

  const TyreResult tyre = SolveTyre(mount, contact, dt);
  if (!body->kinematic) ApplyForces(mount, contact, suspension, tyre);

  hit.point = contact.point;
  hit.normal = contact.normal;
  hit.forwardDir = tyre.forwardDir;
  hit.sidewaysDir = tyre.sidewaysDir;
  hit.force = suspension;
  hit.forwardSlip = tyre.forwardSlip;
  hit.sidewaysSlip = tyre.sidewaysSlip;
  hit.collider = contact.collider ? contact.collider->owner : nullptr;
  spinDegrees = AdvanceSpin(spinDegrees, omega * dt * Mathf::Rad2Deg);
}

// --- WheelCollider -------------------------------------------------------------------------------

WheelCollider::WheelCollider()
    : impl_(std::make_unique<Impl>(this)),
      omega_(&impl_->omega),
      spinDegrees_(&impl_->spinDegrees),
      grounded_(&impl_->grounded),
      compression_(&impl_->compression),
      hit_(&impl_->hit) {}

WheelCollider::~WheelCollider() = default;

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
  const SceneObject* o = sceneObject();
  if (!o) {
    position = center;
    rotation = Quaternion::identity;
    return;
  }
  position = GetWorldPosition();
  // The steering and rolling parts are kept for the angles they were made from: wheels are posed
  // every frame, the rolling angle moves only in a physics step.
  if (!(steerAngle == impl_->poseSteerCached) || std::signbit(steerAngle) != std::signbit(impl_->poseSteerCached)) {
    impl_->poseSteerCached = steerAngle;
    impl_->poseSteer = Quaternion::AngleAxis(steerAngle, Vector3::up);
  }
  const float spin = impl_->spinDegrees;  // keyed with its sign: -0 and 0 make differently signed zeros
  if (!(spin == impl_->poseSpinCached) || std::signbit(spin) != std::signbit(impl_->poseSpinCached)) {
    impl_->poseSpinCached = spin;
    impl_->poseSpin = Quaternion::AngleAxis(spin, Vector3::right);
  }
  rotation = o->rotation() * impl_->poseSteer * impl_->poseSpin;
}

float WheelCollider::sprungMass() const {
  return impl_->load / std::max(Physics::gravity().magnitude(), 1.0f);
}

float WheelCollider::suspensionCompression() const { return impl_->grounded ? impl_->compression : 0.0f; }

Rigidbody* WheelCollider::attachedRigidbody() const {
  if (impl_->body) return impl_->body->owner;
  for (const SceneObject* o = sceneObject(); o; o = o->parent())
    for (Rigidbody* rb : o->GetComponents<Rigidbody>())
      if (rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove) {
  // One call configures the whole vehicle, as with the engine the game was made on.
  auto apply = [&](Impl* wheel) {
    wheel->substepThreshold = std::max(0.0f, speedThreshold);
    wheel->substepsBelow = std::clamp(stepsBelow, 1, 64);
    wheel->substepsAbove = std::clamp(stepsAbove, 1, 64);
  };
  apply(impl_.get());
  if (impl_->body)
    for (Impl* wheel : impl_->body->wheels) apply(wheel);
}

void WheelCollider::Awake() {}

void WheelCollider::OnEnable() {
  impl_->active = true;
  if (PhysicsWorld* w = PhysicsWorld::current()) w->impl().AddWheel(impl_.get());
}

void WheelCollider::OnDisable() {
  impl_->active = false;
  impl_->grounded = false;
  if (impl_->world) impl_->world->RemoveWheel(impl_.get());
}

void WheelCollider::OnDestroy() {
  impl_->active = false;
  if (impl_->world) impl_->world->RemoveWheel(impl_.get());
}

}  // namespace engine
