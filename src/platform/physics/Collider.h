#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Vector3.h"
#include "platform/physics/PhysicsTypes.h"

namespace engine {

class TerrainData;

struct Bounds {
  Vector3 center;
  Vector3 extents;
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  Vector3 size() const { return extents * 2.0f; }
  bool Contains(const Vector3& p) const;
};

// Base of every collider. A collider below a rigid body (without one of its own in between) joins
// that body's compound; otherwise it is static (or moved kinematically with its object's pose).
class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool t);
  PhysicMaterialRef material;  // surface material; null means the default surface
  Rigidbody* attachedRigidbody() const;
  Bounds bounds() const;
  Vector3 ClosestPoint(const Vector3& p) const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  struct Impl;
  Impl* impl() const { return impl_.get(); }

 protected:
  // Shape in the object's local frame has changed: rebuild it at the next step.
  void MarkShapeDirty();

 private:
  bool isTrigger_ = false;
  std::unique_ptr<Impl> impl_;
};

class BoxCollider : public Collider {
 public:
  Vector3 center() const { return center_; }
  void setCenter(const Vector3& c) { center_ = c; MarkShapeDirty(); }
  Vector3 size() const { return size_; }
  void setSize(const Vector3& s) { size_ = s; MarkShapeDirty(); }

 private:
  Vector3 center_{0, 0, 0};
  Vector3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
 public:
  Vector3 center() const { return center_; }
  void setCenter(const Vector3& c) { center_ = c; MarkShapeDirty(); }
  float radius() const { return radius_; }
  void setRadius(float r) { radius_ = r; MarkShapeDirty(); }

 private:
  Vector3 center_{0, 0, 0};
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  Vector3 center() const { return center_; }
  void setCenter(const Vector3& c) { center_ = c; MarkShapeDirty(); }
  float radius() const { return radius_; }
  void setRadius(float r) { radius_ = r; MarkShapeDirty(); }
  float height() const { return height_; }
  void setHeight(float h) { height_ = h; MarkShapeDirty(); }
  int direction() const { return direction_; }  // 0 x, 1 y, 2 z
  void setDirection(int d) { direction_ = d; MarkShapeDirty(); }

 private:
  Vector3 center_{0, 0, 0};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

// Convex hull of the given local-space points.
class MeshCollider : public Collider {
 public:
  const std::vector<Vector3>& vertices() const { return vertices_; }
  void setVertices(std::vector<Vector3> v) { vertices_ = std::move(v); MarkShapeDirty(); }
  bool convex = true;

 private:
  std::vector<Vector3> vertices_;
};

// Heightfield collider of a terrain's data, placed at its object's position.
class TerrainCollider : public Collider {
 public:
  const std::shared_ptr<TerrainData>& terrainData() const { return data_; }
  void setTerrainData(std::shared_ptr<TerrainData> d) { data_ = std::move(d); MarkShapeDirty(); }

 private:
  std::shared_ptr<TerrainData> data_;
};

}  // namespace engine
