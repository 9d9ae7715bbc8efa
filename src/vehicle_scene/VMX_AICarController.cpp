/*
 * Drives a vehicle towards a goal by writing its pedal and steering inputs every frame. Update
 * measures the flat distance and the heading error, Decide turns them into inputs without changing
 * any state, and Update then copies the result to the output fields and to the vehicle.
 */
#include "vehicle_scene/VMX_AICarController.h"

#include <cmath>

#include "platform/core/Mathf.h"
#include "platform/core/SceneObject.h"
#include "vehicle/TractorController.h"

namespace game {

using engine::Mathf;
using engine::Vector3;

// Looked up on first use and again whenever the stored reference no longer exists; callers must
// handle null.
TractorController* VMX_AICarController::CarController() {
  if (!carController_.exists()) carController_ = engine::Ref<TractorController>(GetComponentInParent<TractorController>());
  return carController_.get();
}

void VMX_AICarController::Awake() {
  // Taken before the vehicle's first frame, so it never announces itself as the player's.
  if (TractorController* car = CarController()) car->externalController = true;
}

void VMX_AICarController::OnEnable() {
  if (TractorController* car = CarController()) car->externalController = true;
  StartCoroutine(Announce());
}

void VMX_AICarController::OnDisable() {
  // Let go of the pedals: a vehicle without its driver rolls to a stop.
  if (TractorController* car = CarController()) {
    car->throttleInput = 0.0f;
    car->steerInput = 0.0f;
    car->brakeInput = 0.5f;
  }
}

void VMX_AICarController::OnDestroy() {
  if (OnVMXAIDestroyed.count() > 0) OnVMXAIDestroyed.Raise(this);
}

// Waiting for the end of the frame lets listeners that subscribe later in the same frame still
// hear the event. Every enabling announces again.
engine::Routine VMX_AICarController::Announce() {
  co_await engine::WaitForEndOfFrame{};
  if (OnVMXAISpawned.count() > 0) OnVMXAISpawned.Raise(this);
}

VMX_AICarController::Drive VMX_AICarController::Decide(float headingError, float distance, float speedKmh) const {
  Drive d;
  // Brake held below the point where an automatic box would shift into reverse.
  constexpr float kMaxBrake = 0.8f;
  if (distance <= stopDistance) {
    d.arrived = true;
    d.brake = kMaxBrake;
    return d;
  }
  // With the default sensitivity of 1/30, an error of 15 degrees gives half steer, and 30 or more
  // gives full lock.
  d.steer = Mathf::Clamp(headingError * steerSensitivity, -1.0f, 1.0f);
  float wanted = maximumSpeed * Mathf::Lerp(1.0f, turnSpeedFactor, std::fabs(d.steer));
  // The guard keeps the divisor positive. With the defaults, 9 m away gives (9 - 3) / 12, half the
  // wanted speed.
  if (slowDownDistance > stopDistance)
    wanted *= Mathf::Clamp01((distance - stopDistance) / (slowDownDistance - stopDistance));
  wanted = Mathf::Max(wanted, Mathf::Min(5.0f, maximumSpeed));  // always creep up to the target
  if (std::fabs(headingError) > 90.0f) wanted = Mathf::Min(wanted, 8.0f);  // turning round

  // Being 5 km/h too slow gives half throttle; up to 3 km/h too fast coasts; 10 too fast brakes at
  // 0.5.
  const float gap = wanted - speedKmh;
  if (gap > 0.0f) {
    d.throttle = Mathf::Clamp01(gap / 10.0f);
  } else if (gap < -3.0f) {
    d.brake = Mathf::Clamp(-gap / 20.0f, 0.0f, kMaxBrake);
  }
  return d;
}

void VMX_AICarController::Update() {
  TractorController* car = CarController();
  if (!car) return;
  engine::SceneObject* self = car->sceneObject();
  const Vector3 goal = target.exists() ? target->position() : targetPoint;
  Vector3 local = self->InverseTransformPoint(goal);
  local.y = 0.0f;
  Vector3 flat = goal - self->position();
  flat.y = 0.0f;
  distanceToTarget = flat.magnitude();
  // Zero is straight ahead and +90 is directly right, matching the sign Decide expects.
  const float headingError = std::atan2(local.x, local.z) * Mathf::Rad2Deg;

  const Drive d = Decide(headingError, distanceToTarget, car->speed);
  reachedTarget = d.arrived;
  throttleOutput = d.throttle;
  brakeOutput = d.brake;
  steerOutput = d.steer;

  car->externalController = true;
  car->throttleInput = d.throttle;
  car->brakeInput = d.brake;
  car->steerInput = d.steer;
  // The handbrake waits until the foot brake has brought the speed below 2 km/h.
  car->handbrakeInput = d.arrived && car->speed < 2.0f ? 1.0f : 0.0f;
}

}  // namespace game
