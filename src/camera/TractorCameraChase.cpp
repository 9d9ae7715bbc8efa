// The chase view (TPS) and what only it uses: orbit reset, auto-focus, crash shake, occlusion ray.
#include <cmath>

#include "camera/TractorCamera.h"
#include "platform/core/Mathf.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "vehicle/TractorController.h"

namespace game {

using engine::Mathf;
using engine::Quaternion;
using engine::SceneObject;
using engine::Time;
using engine::Vector3;

namespace {

// A routine with nothing to do, for the forms that find nothing to size.
engine::Routine Idle() { co_return; }

float DampAngle(float current, float target, float& velocity, float smoothTime) {
  return Mathf::SmoothDampAngle(current, target, velocity, smoothTime, Mathf::Infinity, Time::deltaTime);
}

}  // namespace

void TractorCamera::ChaseView() {
  TractorController* vehicle = cameraTarget.playerVehicle.get();
  if (!vehicle) return;
  SceneObject* self = transform();
  SceneObject* car = vehicle->transform();
  const float dt = Time::deltaTime;
  // Follow the pose the vehicle is drawn at: between physics steps an interpolating body is shown
  // part-way, and a view tied to its step pose would make it shudder on screen.
  Vector3 carPos = car->position();
  Quaternion carRot = car->rotation();
  if (const engine::Rigidbody* rb = vehicle->GetComponent<engine::Rigidbody>())
    if (const engine::PhysicsWorld* physics = engine::PhysicsWorld::current())
      rb->ShownPose(physics->interpolationAlpha(), carPos, carRot);

  // Work from last frame's heading; pitch and tilt are added on top at the end.
  self->setRotation(TPSLastRotation);

  if (vehicle->direction != lastDirection) direction = vehicle->direction;
  lastDirection = vehicle->direction;

  // Reversing (and neutral) swings the view round to look where the vehicle is going.
  const float a = (TPSAutoReverse && direction != 1) ? 180.0f : 0.0f;
  float b = lookBackNow ? 1.0f : TPSRotationDamping;
  // Airborne: the view all but stops turning, so a tumbling jump does not spin the camera.
  if (TPSFreeFall && Time::timeSinceLevelLoad >= 1.0 && !vehicle->isGrounded) b = -500.0f;
  const float T = 1.0f - b;
  const float c = lookBackNow ? 180.0f : a;

  const Vector3 rigAngles = self->eulerAngles();
  const Vector3 carAngles = carRot.eulerAngles();
  const bool orbiting = useOrbitInTPSCameraMode && orbitX != 0.0f;

  float x = 0.0f;
  if (TPSLockX) {
    const float s = c == 180.0f ? -1.0f : 1.0f;
    x = DampAngle(rigAngles.x, s * carAngles.x, xVelocity, T);
  }
  if (useOrbitInTPSCameraMode && orbitY != 0.0f) x = orbitY_Smoothed;

  float y = 0.0f;
  if (TPSLockY && orbiting)
    y = DampAngle(rigAngles.y, carAngles.y + orbitX_Smoothed, yVelocity, 0.025f);
  else if (TPSLockY)
    y = DampAngle(rigAngles.y, carAngles.y + c, yVelocity, T);
  else if (orbiting)
    y = DampAngle(rigAngles.y, orbitX_Smoothed, yVelocity, 0.025f);

  float z = 0.0f;
  if (TPSLockZ) z = DampAngle(rigAngles.z, carAngles.z, zVelocity, T);

  // A degenerate frame (a NaN from a broken body pose) keeps last frame's view.
  if (std::isnan(x) || std::isnan(y) || std::isnan(z)) return;

  const Quaternion R = Quaternion::Euler(x, y, z);
  Vector3 p = carPos + R * Vector3(0.0f, 0.0f, -(TPSDistance + zoomScroll)) + carRot * TPSOffset +
              Vector3(0.0f, TPSHeight, 0.0f);
  // Drop back while accelerating, close in while braking.
  if (TPSDynamic) p -= carRot * acceleration_Smoothed / 20.0f;
  self->SetPositionAndRotation(p, R);

  // The shake eases out; the pivot chases it at twice the rate so the jolt reads as a jolt.
  collisionPos += (Vector3::zero - collisionPos) * Mathf::Clamp01(dt * 5.0f);
  collisionRot = Quaternion::Lerp(collisionRot, Quaternion::identity, dt * 5.0f);
  if (SceneObject* pv = pivot.get()) {
    pv->setLocalPosition(pv->localPosition() + (collisionPos - pv->localPosition()) * Mathf::Clamp01(dt * 10.0f));
    pv->setLocalRotation(Quaternion::Lerp(pv->localRotation(), collisionRot, dt * 10.0f));
  }

  targetFieldOfView =
      TPSMinimumFOV + (TPSMaximumFOV - TPSMinimumFOV) * Mathf::Min(std::fabs(cameraTarget.Speed()) / 150.0f, 1.0f);

  const float v = cameraTarget.Velocity().x;
  TPSTiltAngle = TPSTiltMultiplier * TPSTiltMaximum * Mathf::Clamp(v, -1.0f, 1.0f) * std::fabs(v) / 250.0f;

  if (useOcclusion) OcclusionRay(carPos);

  TPSLastRotation = self->rotation();
  self->setRotation(self->rotation() * Quaternion::Euler(TPSPitch, 0.0f, TPSYaw + TPSTiltAngle));
}

void TractorCamera::OrbitReset() {
  if (orbitX != oldOrbitX) {
    oldOrbitX = orbitX;
    orbitResetTimer = 2.0f;
  }
  if (orbitY != oldOrbitY) {
    oldOrbitY = orbitY;
    orbitResetTimer = 2.0f;
  }
  if (orbitResetTimer > 0.0f) orbitResetTimer -= Time::deltaTime;
  // At speed the view springs back behind the vehicle a while after the last orbit change.
  if (orbitReset && cameraTarget.Speed() >= 25.0f && orbitResetTimer <= 0.0f) {
    orbitX = 0.0f;
    orbitY = 0.0f;
  }
}

// --- auto-focus -----------------------------------------------------------------------------------

float TractorCamera::SizeMeasure(const SceneObject* obj) {
  if (!obj) return 0.0f;
  bool any = false;
  engine::Bounds box;
  for (engine::Renderer* r : obj->GetComponentsInChildren<engine::Renderer>()) {
    // Smoke, dust and trails change size all the time; they must not zoom the camera.
    if (r->GetComponent<engine::ParticleSystem>()) continue;
    const engine::Bounds b = r->bounds();
    box = any ? engine::Renderer::Union(box, b) : b;
    any = true;
  }
  if (!any) return 0.0f;
  return Mathf::Max({box.extents.x, box.extents.y, box.extents.z});
}

engine::Routine TractorCamera::AutoFocus() {
  // Without a vehicle there is nothing to size the view to: the designer's values stay.
  TractorController* vehicle = cameraTarget.playerVehicle.get();
  if (!vehicle) return Idle();
  return AutoFocusTo(SizeMeasure(vehicle->transform()));
}

engine::Routine TractorCamera::AutoFocus(SceneObject* transformBounds) {
  return AutoFocusTo(SizeMeasure(transformBounds));
}

engine::Routine TractorCamera::AutoFocus(SceneObject* transformBounds1, SceneObject* transformBounds2) {
  return AutoFocusTo(SizeMeasure(transformBounds1) + SizeMeasure(transformBounds2));
}

engine::Routine TractorCamera::AutoFocus(SceneObject* transformBounds1, SceneObject* transformBounds2,
                                         SceneObject* transformBounds3) {
  return AutoFocusTo(SizeMeasure(transformBounds1) + SizeMeasure(transformBounds2) + SizeMeasure(transformBounds3));
}

engine::Routine TractorCamera::AutoFocusTo(float size) {
  // Glide for three seconds, then land exactly, so the last frame never leaves a remainder.
  float timer = 3.0f;
  while (timer > 0.0f) {
    const float dt = Time::deltaTime;
    timer -= dt;
    TPSDistance += (size * 2.8f - TPSDistance) * Mathf::Clamp01(dt * 2.0f);
    TPSHeight += (size * 0.65f - TPSHeight) * Mathf::Clamp01(dt * 2.0f);
    co_await engine::NextFrame{};
  }
  TPSDistance = size * 2.8f;
  TPSHeight = size * 0.65f;
}

// --- crash shake ----------------------------------------------------------------------------------

void TractorCamera::Collision(const engine::Collision& collision) {
  if (!enabled() || !isRendering || cameraMode != CameraMode::TPS || !TPSCollision) return;
  if (collision.contacts.empty()) return;
  SceneObject* self = transform();

  const Vector3 r = collision.relativeVelocity;
  const Vector3 u = self->up();
  const Vector3 n = collision.contacts.front().normal;
  // Landings and kerbs push along the view's up axis; those must not shake it.
  const Vector3 rr = r * (1.0f - std::fabs(Vector3::Dot(u, n)));
  const float m = rr.magnitude();
  const Vector3 d = m > 0.00001f ? rr / m : Vector3::zero;
  if (m * std::fabs(Vector3::Dot(n, d)) < 5.0f) return;

  collisionDirection = self->InverseTransformDirection(rr) / 30.0f;
  collisionPos += collisionDirection * -5.0f;
  collisionRot = Quaternion::Euler(-10.0f * collisionDirection.z, -10.0f * collisionDirection.y,
                                   -10.0f * collisionDirection.x);
  if (engine::Camera* cam = actualCamera.get())
    targetFieldOfView = cam->fieldOfView - Mathf::Min(r.magnitude(), 15.0f);
}

// --- occlusion ------------------------------------------------------------------------------------

bool TractorCamera::BlockedLine(const Vector3& from, engine::RaycastHit& out) const {
  const TractorController* vehicle = cameraTarget.playerVehicle.get();
  if (!vehicle) return false;
  const SceneObject* car = vehicle->sceneObject();
  const Vector3 to = transform()->position();
  const Vector3 line = to - from;
  const float length = line.magnitude();
  if (length <= Vector3::kEpsilon) return false;

  // The vehicle's own body and trigger volumes lie on the line all the time; what hides the vehicle
  // is the nearest solid thing that is not part of it.
  bool found = false;
  for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(from, line / length, length, occlusionLayerMask,
                                                                   engine::QueryTriggerInteraction::Collide)) {
    if (hit.isTrigger || !hit.collider) continue;
    const SceneObject* obj = hit.sceneObject();
    if (!obj || obj->IsChildOf(car)) continue;
    if (!found || hit.distance < out.distance) {
      out = hit;
      found = true;
    }
  }
  return found;
}

void TractorCamera::OcclusionRay(const Vector3& from) {
  engine::RaycastHit hit;
  if (BlockedLine(from, hit)) transform()->setPosition(hit.point + hit.normal * 0.2f);
}

void TractorCamera::CheckOcclusion() {
  TractorController* vehicle = cameraTarget.playerVehicle.get();
  if (!vehicle) return;
  engine::RaycastHit hit;
  // Only a mode set-up (or the roadside camera after it moves) clears the flag.
  if (BlockedLine(vehicle->transform()->position(), hit)) occluded = true;
}

}  // namespace game
