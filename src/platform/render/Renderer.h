#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/physics/Collider.h"  // Bounds
#include "platform/render/Material.h"

namespace engine {

class SceneObject;

// Base of everything drawn with materials. Its enabled flag hides it without touching the object.
class Renderer : public Component {
 public:
  // Shared materials; the first one draws the mesh.
  std::vector<std::shared_ptr<Material>> materials;
  bool castShadows = true;
  bool receiveShadows = true;

  // The first material (none when the list is empty).
  std::shared_ptr<Material> material() const { return materials.empty() ? nullptr : materials.front(); }
  std::shared_ptr<Material> sharedMaterial() const { return material(); }
  // Replaces the first material (adds it to an empty list).
  void setMaterial(std::shared_ptr<Material> m);

  // World-space box around what this renderer draws; a zero box at the object's position when it
  // draws nothing.
  Bounds bounds() const;
  // The same box in the object's own space.
  virtual Bounds localBounds() const;

  // --- helpers for bounds arithmetic -----------------------------------------------------------
  static Bounds FromMinMax(const Vector3& min, const Vector3& max);
  // The smallest box holding both.
  static Bounds Union(const Bounds& a, const Bounds& b);
  // The world box of local box b on obj (its position, rotation and scale).
  static Bounds ToWorld(const Bounds& b, const SceneObject& obj);

 protected:
  // False when there is nothing to draw, so bounds() falls back to the object's position.
  virtual bool hasGeometry() const { return false; }
};

}  // namespace engine
