/*
 * Stores mesh arrays behind setters that keep each triangle index within the vertices, so the
 * normal calculation can index without checks. Changes to the arrays or bounds raise the version.
 */
#include "platform/render/Mesh.h"

#include <algorithm>

namespace engine {

bool Mesh::setVertices(std::vector<Vector3> v) {
  const int n = static_cast<int>(v.size());
  // Negative indices need no test here, since setTriangles has already refused them.
  for (int i : triangles_)
    if (i >= n) return false;
  vertices_ = std::move(v);
  RecalculateBounds();  // bumps the version
  return true;
}

void Mesh::setNormals(std::vector<Vector3> n) {
  normals_ = std::move(n);
  Touch();
}

void Mesh::setUV(std::vector<Vector2> uv) {
  uv_ = std::move(uv);
  Touch();
}

void Mesh::setColors(std::vector<Color> c) {
  colors_ = std::move(c);
  Touch();
}

bool Mesh::setTriangles(std::vector<int> t) {
  if (t.size() % 3 != 0) return false;
  // Indices are checked against the present vertices, so a new mesh needs its vertices set before
  // its triangles.
  const int n = vertexCount();
  for (int i : t)
    if (i < 0 || i >= n) return false;
  triangles_ = std::move(t);
  Touch();
  return true;
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  uv_.clear();
  colors_.clear();
  triangles_.clear();
  bounds_ = Bounds{};
  Touch();
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> acc(vertices_.size(), Vector3::zero);
  for (std::size_t t = 0; t + 2 < triangles_.size(); t += 3) {
    const int a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
    // The cross product's length is twice the area, so big faces weigh more.
    const Vector3 n = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    acc[a] += n;
    acc[b] += n;
    acc[c] += n;
  }
  for (Vector3& n : acc) {
    const Vector3 u = n.normalized();
    // A zero sum also arises when opposite faces cancel or all the triangles at a vertex have no
    // area; up stands in then too.
    n = u == Vector3::zero ? Vector3::up : u;
  }
  normals_ = std::move(acc);
  Touch();
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = Bounds{};
  } else {
    Vector3 lo = vertices_[0], hi = vertices_[0];
    for (const Vector3& v : vertices_) {
      lo = Vector3::Min(lo, v);
      hi = Vector3::Max(hi, v);
    }
    bounds_.center = (lo + hi) * 0.5f;
    bounds_.extents = (hi - lo) * 0.5f;
  }
  Touch();
}

void Mesh::setBounds(const Bounds& b) {
  // Holds until setVertices, RecalculateBounds or Clear replaces it.
  bounds_ = b;
  Touch();
}

}  // namespace engine
