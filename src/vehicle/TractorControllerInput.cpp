#include "platform/core/Mathf.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Rigidbody.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/Wheel_Colliders.h"

// The input stage of each frame, and the other frame-side driver aids: overturn reset and the cab's
// steering-wheel model.

namespace game {

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

void TractorController::Inputs(float dt) {
  if (canControl && !externalController) {
    if (!overrideInputs)
      if (auto shared = VehicleServices::SharedInputs()) inputs = std::move(shared);
    if (!inputs) inputs = std::make_shared<VMX_Inputs>();
    const VMX_Inputs& in = *inputs;

    if (!AutomaticGear || semiAutomaticGear) {
      // Manual boxes pass the throttle through as it comes: the final clamp below bounds it.
      throttleInput = (changingGear || cutGas) ? 0.0f : in.throttleInput;
      brakeInput = Mathf::Clamp01(in.brakeInput);
    } else {
      // An automatic drives backwards on the brake pedal, so the pedals swap out of forward drive.
      const bool forward = direction == 1;
      throttleInput = (changingGear || cutGas) ? 0.0f : Mathf::Clamp01(forward ? in.throttleInput : in.brakeInput);
      brakeInput = cutGas ? 0.0f : Mathf::Clamp01(forward ? in.brakeInput : in.throttleInput);
    }

    SteeringInputFilter(in.steerInput, dt);
    SteeringAssistance();

    handbrakeInput = in.handbrakeInput;
    boostInput = in.boostInput;

    if (VehicleServices::HShifterUsed()) {
      currentGear = in.gearInput;
      if (in.gearInput == -1) {
        currentGear = 0;
        direction = -1;
        NGear = false;
      } else if (in.gearInput == -2) {
        currentGear = 0;
        direction = 1;
        NGear = true;
      } else {
        direction = 1;
        NGear = false;
      }
    }

    if (!UseAutomaticClutch) clutchInput = NGear ? 1.0f : in.clutchInput;
  } else if (!canControl && !externalController) {
    // Parked: handbrake on, the clutch left where it was.
    throttleInput = brakeInput = steerInput = boostInput = 0.0f;
    handbrakeInput = 1.0f;
  }

  if (fuelInput <= 0.0f) {
    throttleInput = 0.0f;
    engineRunning = false;
  }
  if (changingGear || cutGas) throttleInput = 0.0f;
  if (!(useNOS && NoS >= 5.0f && throttleInput >= 0.75f)) boostInput = 0.0f;

  throttleInput = Mathf::Clamp01(throttleInput);
  brakeInput = Mathf::Clamp01(brakeInput);
  boostInput = Mathf::Clamp01(boostInput);
  handbrakeInput = Mathf::Clamp01(handbrakeInput);
  steerInput = Mathf::Clamp(steerInput, -1.0f, 1.0f);

  // A steering-wheel peripheral has its own force feedback and lock: no software help on top.
  if (VehicleServices::SteeringWheelUsed()) {
    useSteeringLimiter = useCounterSteering = useSteeringSensitivity = false;
    steeringType = SteeringType::Constant;
  }

  ReverseLogic(ForwardVelocity());
}

void TractorController::SteeringInputFilter(float rawSteer, float dt) {
  const float target = rawSteer + counterSteerInput;
  if (!useSteeringSensitivity) {
    steerInput = target;
    return;
  }
  // Less lock left at speed means the wheel may turn faster over what remains.
  const float lockRatio = orgSteerAngle != 0.0f ? steerAngle / orgSteerAngle : 1.0f;
  const float rate = 10.0f - 5.0f * Mathf::Clamp01(lockRatio);
  steerInput = Mathf::MoveTowards(steerInput, target, dt * steeringSensitivityFactor * rate);
}

void TractorController::SteeringAssistance() {
  const auto& wheels = AllWheelColliders();
  float slip = 0.0f;
  for (const Wheel_Colliders* w : wheels) slip += w->wheelSlipAmountSideways;
  if (!wheels.empty()) slip /= static_cast<float>(wheels.size());

  if (useSteeringLimiter) {
    const float limit = Mathf::Clamp(1.0f - Mathf::Abs(slip), -1.0f, 1.0f);
    if (limit > 0.0f)
      steerInput = Mathf::Clamp(steerInput, -limit, limit);
    else  // sliding past full slip: hold the wheel into the slide
      steerInput = -Mathf::Sign(slip) * limit;
  }
  if (useCounterSteering) counterSteerInput = counterSteeringFactor * driftAngle;
}

void TractorController::ReverseLogic(float forwardVelocity) {
  if (AutoReverse || (brakeInput < 0.5f && speed < 5.0f))
    canGoReverseNow = true;
  else if (brakeInput > 0.0f && forwardVelocity > 1.0f)
    canGoReverseNow = false;

  if (!AutomaticGear || semiAutomaticGear || changingGear || VehicleServices::HShifterUsed()) return;
  if (brakeInput > 0.9f && forwardVelocity < 1.0f && canGoReverseNow && direction != -1)
    StartCoroutine(ChangeGear(-1));
  else if (throttleInput < 0.1f && forwardVelocity > -1.0f && direction == -1)
    StartCoroutine(ChangeGear(0));
}

void TractorController::OverturnCheck(float dt) {
  VMX_Settings* settings = VMX_Settings::Instance();
  engine::Rigidbody* rb = Rigid();
  if (!settings || !settings->autoReset || speed >= 5.0f || !rb || rb->isKinematic()) return;
  engine::SceneObject* self = sceneObject();
  const Vector3 euler = self->eulerAngles();
  const float roll = Mathf::Repeat(euler.z, 360.0f);
  if (!(roll > 60.0f && roll < 300.0f)) return;
  resetTime += dt;
  if (resetTime > 3.0f) {
    const Vector3 upright = self->position() + Vector3{0.0f, 3.0f, 0.0f};
    const Quaternion heading = Quaternion::Euler(0.0f, euler.y, 0.0f);
    self->SetPositionAndRotation(upright, heading);  // the body follows its object's pose
    resetTime = 0.0f;
  }
}

void TractorController::SteeringWheelModel(float dt) {
  if (!SteeringWheel) return;
  engine::SceneObject* wheel = SteeringWheel.get();
  // The rest pose is whatever the model holds on the first frame.
  if (orgSteeringWheelRot.eulerAngles() == Vector3::zero) orgSteeringWheelRot = wheel->localRotation();
  Vector3 axis = Vector3::forward;
  if (steeringWheelRotateAround == SteeringWheelRotateAround::XAxis) axis = Vector3::right;
  if (steeringWheelRotateAround == SteeringWheelRotateAround::YAxis) axis = Vector3::up;
  const Quaternion target =
      orgSteeringWheelRot * Quaternion::AngleAxis(-(steeringWheelAngleMultiplier * steerInput * steerAngle), axis);
  wheel->setLocalRotation(Quaternion::Lerp(wheel->localRotation(), target, dt * 5.0f));
}

}  // namespace game
