#include "camera/VMX_CinematicCamera.h"

#include "camera/TractorCamera.h"
#include "platform/core/Quaternion.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "vehicle/TractorController.h"

namespace game {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

SceneObject* VMX_CinematicCamera::Pivot() {
  if (SceneObject* p = pivot.get()) return p;
  // An authored "Pivot" child is taken as it is. A new one is raised to a camera operator's eye
  // height: our own point follows the vehicle's reference point, which sits on the ground, and a
  // lens there films the underside of the road.
  SceneObject* p = transform()->Find("Pivot");
  if (!p) {
    p = SceneObject::Create("Pivot", transform());
    p->setLocalPosition(Vector3(0.0f, kLensHeight, 0.0f));
    p->setLocalRotation(Quaternion::identity);
  }
  pivot = p;
  return p;
}

void VMX_CinematicCamera::Awake() { Pivot(); }

void VMX_CinematicCamera::Update() {
  TractorCamera* rig = TractorCamera::SceneCamera();
  TractorController* vehicle = rig ? rig->cameraTarget.playerVehicle.get() : nullptr;
  if (!vehicle) return;

  SceneObject* self = transform();
  SceneObject* car = vehicle->transform();
  // Turn to face the vehicle's front, keeping our own pitch and roll.
  const Vector3 own = self->eulerAngles();
  const Quaternion facing = Quaternion::Euler(own.x, car->eulerAngles().y + 180.0f, own.z);
  self->setRotation(Quaternion::Slerp(self->rotation(), facing, engine::Time::deltaTime * 3.0f));

  targetPosition = car->position() - self->forward() * 10.0f;
  self->setPosition(targetPosition);
}

}  // namespace game
