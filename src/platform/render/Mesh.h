#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"
#include "platform/physics/Collider.h"  // Bounds

namespace engine {

// Triangle mesh data, shared between filters through std::shared_ptr<Mesh>. Winding is clockwise
// seen from the front (the engine's left-handed convention), so a face normal is
// Cross(b - a, c - a). Every change bumps version(), which tells a backend to upload it again.
// Normals, uv and colours are per vertex; one whose length differs from the vertex count is not drawn.
class Mesh {
 public:
  Mesh() = default;
  explicit Mesh(std::string name) : name(std::move(name)) {}

  std::string name;

  const std::vector<Vector3>& vertices() const { return vertices_; }
  // Refused (false, nothing changed) when the triangles index past the new vertices; clear or
  // replace the triangles first. Recalculates the bounds.
  bool setVertices(std::vector<Vector3> v);
  const std::vector<Vector3>& normals() const { return normals_; }
  void setNormals(std::vector<Vector3> n);
  const std::vector<Vector2>& uv() const { return uv_; }
  void setUV(std::vector<Vector2> uv);
  const std::vector<Color>& colors() const { return colors_; }
  void setColors(std::vector<Color> c);
  // Three indices per triangle. Refused (false, nothing changed) when the count is not a multiple
  // of 3 or an index is outside the vertices.
  const std::vector<int>& triangles() const { return triangles_; }
  bool setTriangles(std::vector<int> t);

  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  int triangleCount() const { return static_cast<int>(triangles_.size() / 3); }
  // Empties every array (keeps the name and the dynamic hint).
  void Clear();

  // Area-weighted average of the face normals around each vertex (vertices on no triangle get up).
  void RecalculateNormals();
  // Tight box around the vertices (zero box at the origin for no vertices).
  void RecalculateBounds();
  const Bounds& bounds() const { return bounds_; }
  void setBounds(const Bounds& b);

  // Hint that this mesh changes often (skid marks, deformed bodies): a backend streams it.
  void MarkDynamic() { dynamic_ = true; }
  bool isDynamic() const { return dynamic_; }

  std::uint64_t version() const { return version_; }

 private:
  void Touch() { ++version_; }

  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uv_;
  std::vector<Color> colors_;
  std::vector<int> triangles_;
  Bounds bounds_;
  bool dynamic_ = false;
  std::uint64_t version_ = 0;
};

using MeshRef = std::shared_ptr<Mesh>;

}  // namespace engine
