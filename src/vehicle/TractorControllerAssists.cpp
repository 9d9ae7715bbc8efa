#include <cmath>

#include "platform/core/Mathf.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle/Wheel_Colliders.h"

// Steering lock for the speed and the aids that keep the vehicle on its line: centre-of-mass shift,
// anti-roll bars, steer and traction helpers, angular-drag helper, stability check, the preset's yaw
// torque and downforce.

namespace game {

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

namespace {

// Rigidbody::AddForceAtPosition with the body's world centre of mass already known: forces do not
// move it within a physics step, so the assists find it once for all their pushes.
// A push of nothing (a bar without stiffness or travel difference, downforce at a standstill) needs
// no test to leave it out: the body's sums start every step at +0 and only ever add, so they are
// never -0, and adding a zero force and its zero torque (a finite lever) leaves every bit as it was.
inline void PushAt(engine::Rigidbody* rb, const Vector3& f, const Vector3& at, const Vector3& com) {
  rb->AddForceAndTorque(f, Vector3::Cross(at - com, f), engine::ForceMode::Force);
}

// Rigidbody::AddRelativeTorque through the body's rotation when the anti-roll bars have read it this
// step (the body has not moved since), else the body's own.
inline void AddRelativeTorque(engine::Rigidbody* rb, bool measured, const Quaternion& rotation, const Vector3& torque,
                              engine::ForceMode mode) {
  if (measured)
    rb->AddTorque(rotation * torque, mode);
  else
    rb->AddRelativeTorque(torque, mode);
}

}  // namespace

engine::AnimationCurve TractorController::DefaultSteerAngleCurve() {
  return engine::AnimationCurve({engine::Keyframe(0.0f, 40.0f, 0.0f, -0.3f),
                                 engine::Keyframe(120.0f, 10.0f, -0.115f, -0.1f), engine::Keyframe(200.0f, 7.0f, 0.0f, 0.0f)});
}

float TractorController::COMAssisterFactor(COMAssisterTypes type) {
  switch (type) {
    case COMAssisterTypes::Slight: return 1.0f / 10.0f;
    case COMAssisterTypes::Medium: return 1.0f / 5.0f;
    case COMAssisterTypes::Opposite: return -1.0f / 5.0f;
    case COMAssisterTypes::Off: break;
  }
  return 0.0f;
}

void TractorController::COMShift() {
  engine::Rigidbody* rb = Rigid();
  const engine::SceneObject* com = COM.get();
  if (!rb || !com) return;
  engine::SceneObject* self = sceneObject();
  const float yawRate = self->InverseTransformDirection(rb->angularVelocity()).y;
  // The marker is normally a direct child; one placed deeper is measured in the vehicle's frame.
  Vector3 local = com->parent() == self ? com->localPosition() : self->InverseTransformPoint(com->position());
  local.x += yawRate * COMAssisterFactor(COMAssister);
  rb->setCenterOfMass(local);
}

void TractorController::MaxSteerAngle() {
  switch (steeringType) {
    case SteeringType::Curve:
      steerAngle = steerAngleCurve ? steerAngleCurve->Evaluate(speed) : orgSteerAngle;
      break;
    case SteeringType::Simple:
      steerAngle = orgSteerAngle + (highspeedsteerAngle - orgSteerAngle) *
                                       (highspeedsteerAngleAtspeed != 0.0f ? Mathf::Clamp01(speed / highspeedsteerAngleAtspeed) : 1.0f);
      break;
    case SteeringType::Constant:
      steerAngle = orgSteerAngle;
      break;
  }
}

void TractorController::AntiRollBars() {
  engine::Rigidbody* rb = Rigid();
  Wheel_Colliders* fl = FrontLeftWheelCollider.get();
  Wheel_Colliders* fr = FrontRightWheelCollider.get();
  Wheel_Colliders* rl = RearLeftWheelCollider.get();
  Wheel_Colliders* rr = RearRightWheelCollider.get();
  if (!rb || !fl || !fr || !rl || !rr) return;

  struct Corner {
    Wheel_Colliders* wheel;
    engine::WheelCollider* collider;
    bool active = false;  // the wheel component runs: a bar with an idle end does nothing
    bool grounded = false;
    float travel = 1.0f;
    Vector3 up{}, position{};  // where the bar pushes, and along what
    Vector3 point{};           // the ground hit, zero off the ground
  };
  auto measure = [](Wheel_Colliders* w) __attribute__((always_inline)) {
    Corner c{w, w->WheelCollider()};
    c.active = w->isActiveAndEnabled();
    engine::WheelHit hit;
    if (c.collider && c.collider->GetGroundHit(hit)) {
      c.grounded = true;
      c.point = hit.point;
      const engine::SceneObject* t = w->transform();
      // Turned through the pose's kept matrix: the rotation's own products, to the bit.
      c.up = t->up();
      c.position = t->position();
      // The height of the hit in the wheel's frame: InverseTransformPoint's y, worked out alone.
      const float y = t->InverseTransformDirection(hit.point - c.position).y;
      const float scaleY = t->lossyScale().y;
      const float localY = scaleY != 0.0f ? y / scaleY : 0.0f;
      c.travel = c.collider->suspensionDistance != 0.0f
                     ? (-localY - c.collider->radius) / c.collider->suspensionDistance
                     : 0.0f;
    }
    return c;
  };
  const Corner FL = measure(fl), FR = measure(fr), RL = measure(rl), RR = measure(rr);

  // The centre of mass found once for all eight pushes, and kept for the downforce later in the step
  // with the rotation for the yaw torques.
  const engine::Rigidbody::Frame body = rb->frame();
  const Vector3 com = body.worldCenterOfMass;
  stepCom_ = com;
  stepRotation_ = body.rotation;
  stepCorners_ = {fl, fr, rl, rr};
  stepAnyCornerGrounded_ = FL.grounded || FR.grounded || RL.grounded || RR.grounded;
  stepCornersGrounded_ = !(FL.point == Vector3::zero) && !(FR.point == Vector3::zero) && !(RL.point == Vector3::zero) &&
                         !(RR.point == Vector3::zero);
  // Kept for the later passes only within a physics step, which moves nothing in between; a pass run
  // on its own measures afresh.
  stepMeasured_ = stepBody_ != nullptr;
  // Each corner is pushed by two bars from the same place: its lever is found once. The eight pushes
  // go into the body's sums in their order as PushAt would add them, held together until the last.
  auto leverOf = [&com](const Corner& c) { return c.grounded ? c.position - com : Vector3{}; };
  const Vector3 lFL = leverOf(FL), lFR = leverOf(FR), lRL = leverOf(RL), lRR = leverOf(RR);
  engine::Rigidbody::ForceBatch sums(*rb);
  auto push = [&sums](const Corner& c, const Vector3& lever, float force) __attribute__((always_inline)) {
    if (!c.grounded) return;
    const Vector3 f = c.up * force;
    sums.Add(f, Vector3::Cross(lever, f));
  };
  auto bar = [&](const Corner& a, const Vector3& la, const Corner& b, const Vector3& lb, float stiffness) {
    if (!a.active || !b.active) return;
    const float f = (a.travel - b.travel) * stiffness;
    push(a, la, -f);
    push(b, lb, f);
  };
  bar(FL, lFL, FR, lFR, antiRollFrontHorizontal);
  bar(RL, lRL, RR, lRR, antiRollRearHorizontal);
  bar(FL, lFL, RL, lRL, antiRollVertical);
  bar(FR, lFR, RR, lRR, antiRollVertical);
}

void TractorController::SteerHelper(float dt) {
  engine::Rigidbody* rb = Rigid();
  if (!isGrounded || !rb) return;
  engine::SceneObject* self = sceneObject();

  engine::SceneObject* velocityMarker = velocityDirection.get();
  engine::SceneObject* steeringMarker = steeringDirection.get();
  if (!steeringMarker || !velocityMarker) {
    // The two markers only carry headings; they are made on the first grounded step.
    if (!steeringDirection) {
      auto* marker = engine::SceneObject::Create("Steering Direction", self);
      marker->setLocalPosition({1.0f, 2.0f, 0.0f});
      marker->setLocalScale({0.1f, 0.1f, 3.0f});
      steeringDirection = engine::Ref<engine::SceneObject>(marker);
    }
    if (!velocityDirection) {
      auto* marker = engine::SceneObject::Create("Velocity Direction", self);
      marker->setLocalPosition({-1.0f, 2.0f, 0.0f});
      marker->setLocalScale({0.1f, 0.1f, 3.0f});
      velocityDirection = engine::Ref<engine::SceneObject>(marker);
    }
    return;
  }

  // Any wheel off the ground (its hit point unset) and the helper keeps out of it. When the wheels
  // are just the four corners in order (the usual vehicle), the anti-roll bars read them this step.
  const auto& wheels = AllWheelColliders();
  if (StepWheelsAreCorners(wheels)) {
    if (!stepCornersGrounded_) return;
  } else {
    for (Wheel_Colliders* w : wheels) {
      engine::WheelHit hit;
      if (engine::WheelCollider* wc = w->WheelCollider()) wc->GetGroundHit(hit);
      if (hit.point == Vector3::zero) return;
    }
  }

  // The body's velocity, read once: nothing below changes it before the turn is applied.
  const engine::Rigidbody::Motion motion = rb->motion();
  const Vector3 velocity = motion.velocity;
  const Vector3 v = self->InverseTransformDirection(velocity);
  velocityAngle = motion.angularVelocity.y * Mathf::Clamp(v.z, -1.0f, 1.0f) * 57.29578f;
  velocityMarker->setLocalRotation(
      Quaternion::Lerp(velocityMarker->localRotation(),
                       Quaternion::AngleAxis(Mathf::Clamp(velocityAngle / 3.0f, -45.0f, 45.0f), Vector3::up), dt * 20.0f));
  Wheel_Colliders* frontLeft = FrontLeftWheelCollider.get();
  const engine::WheelCollider* frontLeftCollider = frontLeft ? frontLeft->WheelCollider() : nullptr;
  const float frontSteer = frontLeftCollider ? frontLeftCollider->steerAngle : 0.0f;
  // The wheels hold their angle over long stretches: turn it into a rotation only when it moves.
  if (!steerMarkValid_ || !(frontSteer == steerMarkAngle_)) {
    steerMarkAngle_ = frontSteer;
    steerMarkRotation_ = Quaternion::AngleAxis(frontSteer, Vector3::up);
    steerMarkValid_ = true;
  }
  steeringMarker->setLocalRotation(steerMarkRotation_);

  const Quaternion s = steeringMarker->localRotation();
  const Quaternion u = velocityMarker->localRotation();
  float a = Mathf::Abs(Quaternion::Dot(s, u)) > 0.999999f ? 0.0f : Quaternion::Angle(s, u);
  if (!(s.y > u.y)) a = -a;
  AddRelativeTorque(rb, stepMeasured_, stepRotation_,
                    Vector3::up * (steerHelperAngularVelStrength * a * Mathf::Clamp(v.z, -10.0f, 10.0f) / 1000.0f),
                    engine::ForceMode::VelocityChange);

  // Let the velocity follow the turn, but not across a heading wrap or a sudden spin.
  const float heading = self->rotation().yawDegrees();
  if (Mathf::Abs(oldRotation - heading) < 10.0f) {
    const Quaternion turn = Quaternion::AngleAxis((heading - oldRotation) * steerHelperLinearVelStrength * 0.5f, Vector3::up);
    rb->setVelocity(turn * velocity);
  }
  oldRotation = heading;
}

void TractorController::TractionHelper() {
  engine::Rigidbody* rb = Rigid();
  if (!isGrounded || !rb) return;
  engine::SceneObject* self = sceneObject();
  const Vector3 up = self->up();
  const engine::Rigidbody::Motion motion = rb->motion();
  Vector3 u = Vector3::ProjectOnPlane(motion.velocity, up);
  u = u.normalized();  // zero at 1e-5 and below
  angle = -std::asin(Mathf::Clamp(Vector3::Dot(Vector3::Cross(self->forward(), u), up), -1.0f, 1.0f));
  angularVelo = motion.angularVelocity.y;

  for (Wheel_Colliders* w : {FrontLeftWheelCollider.get(), FrontRightWheelCollider.get()}) {
    if (!w) continue;
    engine::WheelCollider* wc = w->WheelCollider();
    const float steer = wc ? wc->steerAngle : 0.0f;
    // A wheel steered against the direction of travel loses grip as the body spins.
    w->tractionHelpedSidewaysStiffness =
        angle * steer < 0.0f ? 1.0f - Mathf::Clamp01(tractionHelperStrength * Mathf::Abs(angularVelo)) : 1.0f;
  }
}

void TractorController::AngularDragHelper() {
  if (engine::Rigidbody* rb = Rigid()) rb->angularDrag = 10.0f * Mathf::Clamp01(speed * angularDragHelperStrength / 1000.0f);
}

void TractorController::ESPCheck() {
  if (ESPBroken || !FrontLeftWheelCollider || !FrontRightWheelCollider || !RearLeftWheelCollider ||
      !RearRightWheelCollider) {
    ESPAct = underSteering = overSteering = false;
    frontSlip = rearSlip = 0.0f;
    return;
  }
  frontSlip = FrontLeftWheelCollider->wheelSlipAmountSideways + FrontRightWheelCollider->wheelSlipAmountSideways;
  rearSlip = RearLeftWheelCollider->wheelSlipAmountSideways + RearRightWheelCollider->wheelSlipAmountSideways;
  underSteering = Mathf::Abs(frontSlip) >= ESPThreshold;
  overSteering = Mathf::Abs(rearSlip) >= ESPThreshold;
  ESPAct = underSteering || overSteering;
}

void TractorController::PresetYawTorque() {
  engine::Rigidbody* rb = Rigid();
  VMX_Settings* settings = VMX_Settings::Instance();
  if (overrideBehavior || !rb || !settings || !isGrounded) return;
  const BehaviorType* preset = settings->selectedBehaviorType();
  if (!preset || !preset->applyRelativeTorque) return;
  const float raw = inputs ? inputs->steerInput : 0.0f;
  AddRelativeTorque(rb, stepMeasured_, stepRotation_, Vector3::up * (2.5f * raw * static_cast<float>(direction)),
                    engine::ForceMode::Acceleration);
}

void TractorController::DownForce() {
  engine::Rigidbody* rb = Rigid();
  const engine::SceneObject* com = COM.get();
  if (!rb || !com) return;
  engine::SceneObject* self = sceneObject();
  const float forward = Mathf::Clamp(self->InverseTransformDirection(rb->velocity()).z, 0.0f, 300.0f);
  // At the centre-of-mass marker (a direct child placed through the body's pose, as its own world pose
  // would be rebuilt), with the centre of mass the anti-roll bars found this step when they ran.
  const Vector3 at = com->parent() == self ? self->TransformPoint(com->localPosition()) : com->position();
  PushAt(rb, -self->up() * downForce * forward, at, stepMeasured_ ? stepCom_ : rb->worldCenterOfMass());
}

}  // namespace game
