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

// A friction curve prepared for many evaluations in one step: value (as Evaluate) and slope at
// once, without divisions (the sub-step loop runs this twice per wheel per sub-step).
struct PreparedCurve {
  float ext, invExt, asym, invSpan, ev, av, dv;
  bool flatBeyond;  // no falling part: the asymptote value from the extremum on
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
float ApplyBrake(float num, float den, float brake) {
  if (brake <= 0.0f) return num / den;
  const float inv = 1.0f / den;
  const float free = num * inv;
  const float db = brake * inv;
  if (free > db) return free - db;
  if (free < -db) return free + db;
  return 0.0f;
}

btVector3 CurrentPointVelocity(const btCollisionObject* obj, const btVector3& p) {
  if (const btRigidBody* rb = btRigidBody::upcast(obj))
    return rb->getLinearVelocity() + rb->getAngularVelocity().cross(p - rb->getCenterOfMassPosition());
  return btVector3(0, 0, 0);
}

}  // namespace

// --- WheelCollider::Impl -------------------------------------------------------------------------

WheelCollider::Impl::~Impl() {
  if (world) world->RemoveWheel(this);
}

void WheelCollider::Impl::SpinFree(float dt) {
  const WheelCollider& wc = *owner;
  const float r = std::max(Finite(wc.radius, 0.5f), 0.01f);
  const float m = std::max(Finite(wc.mass, 20.0f), 0.01f);
  const float inertia = std::max(0.5f * m * r * r, 1e-3f);
  const float g = Physics::gravity().magnitude();
  const float rolling = RollingResistance(wc.wheelDampingRate, m * g, r);  // the bearing carries the wheel
  omega = ApplyBrake(inertia * omega + dt * Finite(wc.motorTorque, 0.0f), inertia + dt * RollingDamping(rolling, omega, r),
                     dt * std::max(0.0f, Finite(wc.brakeTorque, 0.0f)));
  if (!std::isfinite(omega)) omega = 0.0f;
  spinDegrees = std::fmod(spinDegrees + omega * dt * Mathf::Rad2Deg, 360.0f);
  deflectX = deflectY = 0.0f;
}

void WheelCollider::Impl::Step(PhysicsWorld::Impl& w, float dt) {
  const WheelCollider& wc = *owner;
  SceneObject* o = sceneObject();
  grounded = false;
  Rigidbody::Impl* b = body;
  if (!o || !b || !b->InWorld()) {
    hit = {};
    load = 0.0f;
    compression = 0.0f;
    SpinFree(dt);
    return;
  }
  btRigidBody* rb = b->rb.get();
  const float r = std::max(Finite(wc.radius, 0.5f), 0.01f);
  const float d = std::max(Finite(wc.suspensionDistance, 0.0f), 0.0f);
  const Quaternion q = o->rotation();
  const Vector3 up = q * Vector3::up;
  const Vector3 top = o->TransformPoint(wc.center);  // wheel centre at full compression
  // The steered heading in the object's frame changes only when the steering does (no sin/cos per step).
  const float steer = Finite(wc.steerAngle, 0.0f);
  if (!(steer == steerCached)) {
    steerCached = steer;
    steerForward = Quaternion::AngleAxis(steer, Vector3::up) * Vector3::forward;
  }
  const Vector3 wheelForward = q * steerForward;

  // The ray starts a radius above the top of travel so that a wheel pushed past its bump stop still
  // finds the ground; it reaches the tyre's lowest point at full extension.
  const Vector3 origin = top + up * r;
  const float length = 2.0f * r + d;
  const btVector3 from = ToBt(origin), to = ToBt(origin - up * length);
  // Ignore the vehicle itself and every trigger.
  RayHitRecord ray;
  const bool found = PhysicsRay::ClosestSolidExcept(w, from, to, rb, ray);
  if (!found) {
    hit = {};
    load = 0.0f;
    compression = 0.0f;
    SpinFree(dt);
    return;
  }

  const float hitDistance = ray.fraction * length;
  const float rawCompression = d - (hitDistance - 2.0f * r);
  const float bump = std::max(0.0f, rawCompression - d);
  const float c = std::clamp(rawCompression, 0.0f, d);
  Vector3 n = FromBt(ray.normal).normalized();
  if (Vector3::Dot(n, up) < 0.0f) n = -n;
  const Vector3 hp = origin - up * hitDistance;

  // Velocities as the step began (forces of this step are not applied yet).
  const btVector3 com = rb->getCenterOfMassPosition();
  auto bodyVelocity = [&](const Vector3& p) {
    return FromBt(rb->getLinearVelocity() + rb->getAngularVelocity().cross(ToBt(p) - com));
  };
  const Vector3 vRel = bodyVelocity(hp) - FromBt(CurrentPointVelocity(ray.object, ToBt(hp)));

  // Suspension: compression rate from the approach to the ground plane, so that driving along a
  // slope is not mistaken for the spring extending.
  const float nUp = std::max(Vector3::Dot(n, up), 0.3f);
  const float compressionRate = -Vector3::Dot(vRel, n) / nUp;
  const JointSpring& spring = wc.suspensionSpring;
  const float rest = Mathf::Clamp01(Finite(spring.targetPosition, 0.5f)) * d;
  float suspension = std::max(0.0f, Finite(spring.spring, 0.0f) * (c - rest) + Finite(spring.damper, 0.0f) * compressionRate);
  const bool awake = rb->getActivationState() != ISLAND_SLEEPING;
  const float dtSafe = std::max(dt, 1e-4f);
  if (bump > 0.0f && !b->kinematic) {
    // Past the top of travel: a stiff stop that removes this wheel's share of the approach speed.
    const btScalar denom = rb->computeImpulseDenominator(ToBt(hp), ToBt(n));
    const float share = denom > 0 ? 1.0f / float(denom) / float(std::max<std::size_t>(1, b->wheels.size())) : 0.0f;
    suspension += share * (0.2f * bump / (dtSafe * dtSafe) + std::max(0.0f, compressionRate) / dtSafe);
  }
  load = suspension;
  compression = c;
  grounded = true;

  // Ground frame of the tyre.
  Vector3 f = Vector3::ProjectOnPlane(wheelForward, n).normalized();
  if (f.sqrMagnitude() == 0.0f) f = Vector3::ProjectOnPlane(q * Vector3::forward, n).normalized();
  const Vector3 side = Vector3::Cross(n, f);
  const float vx = Vector3::Dot(vRel, f);
  const float vy = Vector3::Dot(vRel, side);

  const WheelFrictionCurve& fc = wc.forwardFriction;
  const WheelFrictionCurve& sc = wc.sidewaysFriction;
  const float g = std::max(Physics::gravity().magnitude(), 1.0f);
  const PreparedCurve fcp(fc), scp(sc);
  const float slopeX0 = fcp.SlopeAtZero(), slopeY0 = scp.SlopeAtZero();
  const float lx = RelaxationLength(fc.stiffness, slopeX0, g, dt);
  const float ly = RelaxationLength(sc.stiffness, slopeY0, g, dt);
  const float invLx = 1.0f / lx, invLy = 1.0f / ly;
  const float fxMax = std::max(0.0f, fc.stiffness) * load;
  const float fyMax = std::max(0.0f, sc.stiffness) * load;
  const float peakX = fxMax * Peak(fc);
  const float peakY = fyMax * Peak(sc);
  const float massShare = load / g;
  const float cx0 = std::sqrt(std::max(0.0f, fxMax * slopeX0 * invLx * massShare));
  const float cy0 = std::sqrt(std::max(0.0f, fyMax * slopeY0 * invLy * massShare));

  const float inertia = std::max(0.5f * std::max(Finite(wc.mass, 20.0f), 0.01f) * r * r, 1e-3f);
  const float motor = b->kinematic ? 0.0f : Finite(wc.motorTorque, 0.0f);
  const float brake = std::max(0.0f, Finite(wc.brakeTorque, 0.0f));
  const float rolling = RollingResistance(wc.wheelDampingRate, load, r);
  const float speed = rb->getLinearVelocity().length();
  const int steps = std::clamp(speed < substepThreshold ? substepsBelow : substepsAbove, 1, 64);
  const float h = dt / float(steps);

  if (b->kinematic) {
    // Carried along by the game: the wheel just rolls with the ground.
    omega = vx / r;
    deflectX = deflectY = 0.0f;
  } else {
    // Everything that stays the same over the sub-steps, worked out once: the contact-patch velocity
    // does not change within the step, only the deflections and the spin do.
    const float invPeakY = peakY > 0.0f ? 1.0f / peakY : 0.0f;
    const float dy = std::sqrt(vx * vx + vy * vy);
    const float keepY = 1.0f / (1.0f + h * dy * invLy);  // lateral relaxation per sub-step
    const float hvx = h * vx, hvy = h * vy;
    const float dampY = cy0 * LowSpeedFade(dy) * vy;
    const float hMotor = h * motor, hBrake = h * brake, hRolling = h * rolling, hr = h * r;
    const float rollingFloor = kRollingFadeSpeed / r;
    float sumX = 0.0f, sumY = 0.0f;
    for (int k = 0; k < steps; ++k) {
      // Lateral deflection: relaxes towards ly * sin(slip angle) while moving, springs at rest.
      deflectY = (deflectY + hvy) * keepY;
      // The curve's value is zero at zero deflection, so a sign copy stands in for -Sign(deflection).
      float fy = std::copysign(fyMax * scp.ValueAt(std::fabs(deflectY) * invLy), -deflectY) - dampY;
      fy = std::clamp(fy, -peakY, peakY);
      // The friction ellipse leaves this much of the forward force (squared: the root is only needed
      // when the force meets it).
      const float fyShare = fy * invPeakY;
      const float capX2 = peakY > 0.0f ? peakX * peakX * std::max(0.0f, 1.0f - fyShare * fyShare) : peakX * peakX;

      // Longitudinal deflection and spin, solved together implicitly (the tyre is far stiffer than
      // the wheel's inertia can follow explicitly at this step length).
      const float dx = std::max(std::fabs(vx), std::fabs(omega * r));
      const float invRelax = 1.0f / (1.0f + h * dx * invLx);
      const float a = h * invRelax;
      const float eBase = (deflectX + hvx) * invRelax;  // deflection after the step = eBase - a * r * omega'
      float value, slope;
      fcp.At(std::fabs(deflectX) * invLx, value, slope);
      const float curve = std::copysign(fxMax * value, -deflectX);
      const float kc = std::max(0.0f, fxMax * slope * invLx);
      const float cx = cx0 * LowSpeedFade(dx);
      const float fConst = curve - kc * (eBase - deflectX) - cx * vx;  // force = fConst + fSlope * omega'
      const float fSlope = kc * a * r + cx * r;
      const float damp = hRolling / std::max(std::fabs(omega), rollingFloor);
      const float spin = inertia * omega + hMotor;
      float newOmega = ApplyBrake(spin - hr * fConst, inertia + damp + hr * fSlope, hBrake);
      float fx = fConst + fSlope * newOmega;
      if (fx * fx > capX2) {
        const float capX = std::sqrt(capX2);
        fx = std::clamp(fx, -capX, capX);
        newOmega = ApplyBrake(spin - hr * fx, inertia + damp, hBrake);
      }
      deflectX = eBase - a * r * newOmega;
      omega = newOmega;
      if (!std::isfinite(omega + deflectX + deflectY + fx + fy))  // a bad curve or torque from game code
        omega = deflectX = deflectY = fx = fy = 0.0f;
      sumX += fx;
      sumY += fy;
    }
    const float fx = sumX / float(steps), fy = sumY / float(steps);

    // Everything acts at the force application point, measured up from the tyre's lowest point.
    const Vector3 wheelCentre = top - up * (d - c);
    const Vector3 appPoint = wheelCentre - up * r + up * wc.forceAppPointDistance;
    const Vector3 total = n * suspension + f * fx + side * fy;
    if (!awake && std::fabs(motor) > 0.0f) rb->activate(true);
    if (rb->getActivationState() != ISLAND_SLEEPING) {
      b->AddForceAtPoint(total, appPoint);
      if (auto* other = static_cast<const PhysicsHandle*>(ray.object->getUserPointer());
          other && other->kind == PhysicsHandle::Kind::Body) {
        auto* ob = static_cast<Rigidbody::Impl*>(const_cast<PhysicsHandle*>(other));
        if (!ob->kinematic) ob->AddForceAtPoint(-total, hp);
      }
    }
  }

  hit.point = hp;
  hit.normal = n;
  hit.forwardDir = f;
  hit.sidewaysDir = side;
  hit.force = suspension;
  hit.forwardSlip = b->kinematic ? 0.0f : deflectX / lx;
  hit.sidewaysSlip = b->kinematic ? 0.0f : deflectY / ly;
  hit.collider = ray.collider ? ray.collider->owner : nullptr;
  spinDegrees = std::fmod(spinDegrees + omega * dt * Mathf::Rad2Deg, 360.0f);
}

// --- WheelCollider -------------------------------------------------------------------------------

WheelCollider::WheelCollider() : impl_(std::make_unique<Impl>(this)) {}

WheelCollider::~WheelCollider() = default;

float WheelCollider::rpm() const { return impl_->omega * 60.0f / (2.0f * Mathf::PI); }

bool WheelCollider::isGrounded() const { return impl_->grounded; }

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  if (!impl_->grounded) {
    hit = WheelHit{};
    return false;
  }
  hit = impl_->hit;
  return true;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
  const SceneObject* o = sceneObject();
  if (!o) {
    position = center;
    rotation = Quaternion::identity;
    return;
  }
  const Quaternion q = o->rotation();
  const float d = std::max(suspensionDistance, 0.0f);
  const float c = impl_->grounded ? impl_->compression : 0.0f;
  position = o->TransformPoint(center) - (q * Vector3::up) * (d - c);
  // The steering part is kept for the angle it was made from: wheels are posed every frame.
  if (!(steerAngle == impl_->poseSteerCached)) {
    impl_->poseSteerCached = steerAngle;
    impl_->poseSteer = Quaternion::AngleAxis(steerAngle, Vector3::up);
  }
  rotation = q * impl_->poseSteer * Quaternion::AngleAxis(impl_->spinDegrees, Vector3::right);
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
  auto apply = [&](Impl* w) {
    w->substepThreshold = std::max(0.0f, speedThreshold);
    w->substepsBelow = std::clamp(stepsBelow, 1, 64);
    w->substepsAbove = std::clamp(stepsAbove, 1, 64);
  };
  apply(impl_.get());
  if (impl_->body)
    for (Impl* w : impl_->body->wheels) apply(w);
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
