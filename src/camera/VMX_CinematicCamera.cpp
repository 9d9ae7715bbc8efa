#include "camera/VMX_CinematicCamera.h"

#include "camera/TractorCamera.h"
#include "platform/core/Quaternion.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "vehicle/TractorController.h"
#include "vehicle_scene/TractorSceneManager.h"

namespace game {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

SceneObject* VMX_CinematicCamera::Pivot() {
  if (SceneObject* p = pivot.get()) return p;
  // An authored "Pivot" child is taken as it is; a new one starts at our own pose.
  SceneObject* p = transform()->Find("Pivot");
  if (!p) {
    p = SceneObject::Create("Pivot", transform());
    p->setLocalPosition(Vector3::zero);
    p->setLocalRotation(Quaternion::identity);
  }
  pivot = p;
  return p;
}

void VMX_CinematicCamera::Awake() { Pivot(); }

void VMX_CinematicCamera::Update() {
  TractorCamera* rig = TractorSceneManager::Instance()->activePlayerCamera.get();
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
