#include "camera/VMX_FixedCamera.h"

#include "camera/TractorCamera.h"
#include "platform/app/Random.h"
#include "platform/core/Mathf.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"
#include "vehicle/TractorController.h"

namespace game {

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

bool VMX_FixedCamera::Tracked(TractorCamera*& rig, TractorController*& vehicle) {
  rig = TractorCamera::SceneCamera();
  vehicle = rig ? rig->cameraTarget.playerVehicle.get() : nullptr;
  return vehicle != nullptr;
}

void VMX_FixedCamera::LateUpdate() {
  if (!canTrackNow) return;
  TractorCamera* rig = nullptr;
  TractorController* vehicle = nullptr;
  if (!Tracked(rig, vehicle)) return;

  engine::SceneObject* self = transform();
  engine::SceneObject* car = vehicle->transform();
  const float s = rig->cameraTarget.Speed();
  const Vector3 carPos = car->position();
  const Vector3 carForward = car->forward();

  distance = Vector3::Distance(self->position(), carPos);
  // Wide while the vehicle is close, narrowing as it drives off.
  const float a = distance <= maxDistance / 10.0f ? 70.0f : maximumFOV;
  rig->targetFieldOfView = a + (minimumFOV - a) * Mathf::Clamp01(distance * 1.5f / maxDistance);

  // Look a little ahead of the vehicle, more the faster it goes.
  targetPosition = carPos + carForward * s * 0.05f;
  // A slow drift against the vehicle's travel keeps the shot from looking locked off.
  self->Translate(carForward * s * engine::Time::deltaTime / -50.0f, engine::Space::Self);
  self->LookAt(targetPosition);

  if (distance > maxDistance) ChangePosition();
}

void VMX_FixedCamera::BeginTracking() {
  canTrackNow = true;
  // Without a target yet it waits for the set-up that comes with one.
  if (placeOnFirstUse && ChangePosition()) placeOnFirstUse = false;
}

bool VMX_FixedCamera::ChangePosition() {
  if (!canTrackNow) return false;
  TractorCamera* rig = nullptr;
  TractorController* vehicle = nullptr;
  if (!Tracked(rig, vehicle)) return false;

  engine::SceneObject* self = transform();
  engine::SceneObject* car = vehicle->transform();
  const Vector3 carPos = car->position();

  const float r = engine::Random::Range(-15.0f, 15.0f);
  const Quaternion turn = Quaternion::AngleAxis(r, Vector3::up);
  const Vector3 d = turn * car->forward();
  const Vector3 o = carPos + Vector3::up * 3.0f;

  engine::RaycastHit hit;
  const bool hitSomething = engine::Physics::Raycast(o, d, hit, maxDistance, engine::LayerMask::kAllLayers);
  engine::SceneObject* hitObject = hitSomething ? hit.sceneObject() : nullptr;
  const bool clear = !hitSomething || hit.isTrigger || (hitObject && hitObject->IsChildOf(car));
  if (clear) {
    const float h = engine::Random::Range(0.5f, 2.5f);
    self->setPosition(carPos + Vector3::up * h);
    self->setRotation(turn * car->rotation());
    self->Translate(Vector3::forward * (maxDistance * 0.9f), engine::Space::Self);
  } else {
    const float h = engine::Random::Range(0.5f, 2.5f);
    self->setPosition(hit.point + Vector3::up * h);
  }
  // Step towards the vehicle so the obstacle itself does not fill the shot.
  self->LookAt(carPos);
  self->Translate(Vector3::forward * 5.0f, engine::Space::Self);
  return true;
}

}  // namespace game
