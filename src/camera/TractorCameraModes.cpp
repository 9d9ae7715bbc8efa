// The views besides the chase view: hood, roadside, cinematic and top. The wheel view has no frame
// work of its own beyond its occlusion fallback (in LateUpdate).
#include <cmath>

#include "camera/TractorCamera.h"
#include "camera/VMX_CinematicCamera.h"
#include "camera/VMX_FixedCamera.h"
#include "platform/core/Mathf.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "vehicle/TractorController.h"

namespace game {

using engine::Mathf;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

void TractorCamera::HoodView() {
  TractorController* vehicle = cameraTarget.playerVehicle.get();
  if (!vehicle) return;
  // The position comes from riding on the hood marker; the player may look around the cab.
  const Quaternion carRot = vehicle->transform()->rotation();
  if (useOrbitInHoodCameraMode)
    transform()->setRotation(carRot * Quaternion::Euler(orbitY_Smoothed, orbitX_Smoothed, 0.0f));
  else
    transform()->setRotation(carRot);
}

void TractorCamera::FixedView() {
  VMX_FixedCamera* fixedCamera = VMX_FixedCamera::Instance();
  if (!fixedCamera) return;
  SceneObject* point = fixedCamera->transform();
  if (point->parent()) point->SetParent(nullptr, true);
  if (useOcclusion && occluded) {
    fixedCamera->ChangePosition();
    occluded = false;
  }
}

void TractorCamera::CinematicView() {
  VMX_CinematicCamera* cinematic = VMX_CinematicCamera::Instance();
  if (!cinematic) return;
  SceneObject* point = cinematic->transform();
  if (point->parent()) point->SetParent(nullptr, true);
  targetFieldOfView = cinematic->targetFOV;
  if (useOcclusion && occluded) cameraMode = CameraMode::TPS;
}

void TractorCamera::TopView() {
  TractorController* vehicle = cameraTarget.playerVehicle.get();
  if (!vehicle) return;
  SceneObject* car = vehicle->transform();
  const float k = Mathf::Min(std::fabs(cameraTarget.Speed()) / 100.0f, 1.0f);

  engine::Camera* cam = actualCamera.get();
  if (cam) cam->orthographic = useOrthoForTopCamera;

  // Lead the vehicle more the faster it goes, so the road ahead stays in view.
  topCameraDistanceOffset = maximumZDistanceOffset * k;
  const float size = minimumOrtSize + (maximumOrtSize - minimumOrtSize) * k;
  if (cam) cam->orthographicSize = size;
  // The same number serves a perspective camera as its field of view.
  targetFieldOfView = size;

  targetPosition = car->position() + car->forward() * topCameraDistanceOffset;
  transform()->SetPositionAndRotation(targetPosition, Quaternion::Euler(topCameraAngle));
  if (SceneObject* p = pivot.get()) p->setLocalPosition(Vector3(0.0f, 0.0f, -topCameraDistance));
}

}  // namespace game
