/*
 * Computes the boxes that renderers report and replaces their first material. bounds() asks
 * hasGeometry() and localBounds(), which derived classes override, then ToWorld applies the scene
 * object's transform. Boxes hold a centre and half-sizes, so FromMinMax converts from corners.
 */
#include "platform/render/Renderer.h"

#include <cmath>

#include "platform/core/SceneObject.h"

namespace engine {

void Renderer::setMaterial(std::shared_ptr<Material> m) {
  if (materials.empty())
    materials.push_back(std::move(m));
  else
    materials.front() = std::move(m);
}

Bounds Renderer::localBounds() const { return Bounds{}; }

Bounds Renderer::bounds() const {
  const SceneObject* obj = sceneObject();
  if (!obj) return Bounds{};
  if (!hasGeometry()) return Bounds{obj->position(), Vector3::zero};
  return ToWorld(localBounds(), *obj);
}

Bounds Renderer::FromMinMax(const Vector3& min, const Vector3& max) {
  // Corners (0,0,0) and (2,4,6) give centre (1,2,3) and half-size (1,2,3).
  return Bounds{(min + max) * 0.5f, (max - min) * 0.5f};
}

Bounds Renderer::Union(const Bounds& a, const Bounds& b) {
  return FromMinMax(Vector3::Min(a.min(), b.min()), Vector3::Max(a.max(), b.max()));
}

Bounds Renderer::ToWorld(const Bounds& b, const SceneObject& obj) {
  // Each local half-axis lands somewhere in the world; their absolute components add up to the
  // half-size of the box around the turned box.
  const Vector3 ax = obj.TransformVector(Vector3(b.extents.x, 0, 0));
  const Vector3 ay = obj.TransformVector(Vector3(0, b.extents.y, 0));
  const Vector3 az = obj.TransformVector(Vector3(0, 0, b.extents.z));
  // A 1 m cube turned 45 degrees about y at scale 1 gets 0.354 + 0.354, about 0.707, in x and z,
  // while y stays 0.5.
  const Vector3 e(std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x), std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
                  std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z));
  return Bounds{obj.TransformPoint(b.center), e};
}

}  // namespace engine
