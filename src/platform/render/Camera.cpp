/*
 * Maps points between world, viewport and screen space for a camera, builds its view and
 * projection matrices, and finds cameras for the rest of the engine. The constructor and
 * destructor keep a registry, which main and allCameras filter afresh on each call. The
 * conversions all take the view size from HalfExtents and work from the object's position and
 * rotation.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace engine {

namespace {
// Keeps the projection finite whatever a designer or an easing step leaves in the fields.
float SafeFov(float f) { return Mathf::Clamp(std::isnan(f) ? 60.0f : f, 0.00001f, 179.0f); }
// The sign is dropped, so a size of -5 acts as 5; the floor keeps the divisions by the half
// extents finite.
float SafeSize(float s) { return std::isnan(s) || std::fabs(s) < 1e-6f ? 1e-6f : std::fabs(s); }
// The sign survives, so a point just behind the camera still counts as behind: -1e-8 becomes
// -1e-6.
float SafeDepth(float z) { return std::fabs(z) < 1e-6f ? (z < 0 ? -1e-6f : 1e-6f) : z; }

// Every camera in creation order, so the main camera is found each frame without a walk over all
// components (a race scene holds thousands).
std::vector<Camera*>& Registry() {
  // Built on first use, so a camera constructed during static initialisation finds it ready.
  static std::vector<Camera*> cameras;
  return cameras;
}

}  // namespace

Camera::Camera() { Registry().push_back(this); }

Camera::~Camera() {
  auto& r = Registry();
  // Erasing with remove keeps the others in creation order, on which main's choice depends.
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

bool Camera::FoundInCurrentWorld() const {
  const World* w = World::current();
  const SceneObject* o = sceneObject();
  if (!w || !o || !alive() || destroyHookRun_ || !o->activeInHierarchy()) return false;
  // The world lists just its root objects, so membership is settled by climbing to the topmost
  // parent.
  const SceneObject* top = o;
  while (top->parent()) top = top->parent();
  for (const auto& root : w->roots())
    if (root.get() == top) return true;
  return false;
}

Camera* Camera::main() {
  for (Camera* c : Registry())
    if (c->enabled() && c->FoundInCurrentWorld() && c->CompareTag("MainCamera")) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* c : Registry())
    if (c->enabled() && c->FoundInCurrentWorld()) out.push_back(c);
  return out;
}

void Camera::SetPixelSize(int width, int height) {
  // At least one pixel each way, so aspect() never divides by zero.
  pixelWidth_ = width < 1 ? 1 : width;
  pixelHeight_ = height < 1 ? 1 : height;
}

void Camera::HalfExtents(float& hx, float& hy) const {
  // A 60 degree field gives hy = tan(30°), about 0.577; at 1920 x 1080 hx is then about 1.026.
  hy = orthographic ? SafeSize(orthographicSize) : std::tan(SafeFov(fieldOfView) * 0.5f * Mathf::Deg2Rad);
  hx = hy * aspect();
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  const SceneObject* o = sceneObject();
  if (!o) return Vector3::zero;
  const Vector3 local = Quaternion::Inverse(o->rotation()) * (world - o->position());
  float hx, hy;
  HalfExtents(hx, hy);
  // Perspective divides by depth, orthographic does not. With hx = 1, a local point (1, 0, 2)
  // lands at viewport x = 0.5 + 0.5 * 1 / 2 = 0.75. The returned z stays the unguarded depth.
  const float d = orthographic ? 1.0f : SafeDepth(local.z);
  return {0.5f + 0.5f * local.x / (hx * d), 0.5f + 0.5f * local.y / (hy * d), local.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  const Vector3 v = WorldToViewportPoint(world);
  return {v.x * pixelWidth_, v.y * pixelHeight_, v.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  const SceneObject* o = sceneObject();
  if (!o) return Vector3::zero;
  float hx, hy;
  HalfExtents(hx, hy);
  // Pixels become -1..1 across the view: x = 1440 of 1920 gives 0.5.
  const float nx = 2.0f * screen.x / pixelWidth_ - 1.0f, ny = 2.0f * screen.y / pixelHeight_ - 1.0f;
  const float d = orthographic ? 1.0f : screen.z;
  return o->position() + o->rotation() * Vector3(nx * hx * d, ny * hy * d, screen.z);
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
  const SceneObject* o = sceneObject();
  if (!o) return Ray{};
  float hx, hy;
  HalfExtents(hx, hy);
  const float nx = 2.0f * viewport.x - 1.0f, ny = 2.0f * viewport.y - 1.0f;
  const Quaternion r = o->rotation();
  // Orthographic rays run parallel, so the viewport position moves the origin and leaves the
  // direction alone.
  if (orthographic)
    return Ray(o->position() + r * Vector3(nx * hx, ny * hy, nearClipPlane), r * Vector3::forward);
  // With z = 1, scaling by nearClipPlane puts the origin exactly on the near plane.
  const Vector3 dir(nx * hx, ny * hy, 1.0f);
  return Ray(o->position() + r * (dir * nearClipPlane), r * dir);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
  return ViewportPointToRay({screen.x / pixelWidth_, screen.y / pixelHeight_, 0.0f});
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  const SceneObject* o = sceneObject();
  return o ? Matrix4x4::WorldToCamera(o->position(), o->rotation()) : Matrix4x4::identity;
}

Matrix4x4 Camera::projectionMatrix() const {
  // A far plane at or before the near one is moved 0.01 beyond it, so the depth range never
  // becomes zero.
  const float n = nearClipPlane, f = farClipPlane > nearClipPlane ? farClipPlane : nearClipPlane + 0.01f;
  if (orthographic) {
    float hx, hy;
    HalfExtents(hx, hy);
    return Matrix4x4::Ortho(-hx, hx, -hy, hy, n, f);
  }
  return Matrix4x4::Perspective(SafeFov(fieldOfView), aspect(), n, f);
}

}  // namespace engine
