/*
 * Turns a mesh into GPU-ready vertices and indices, filling in missing attributes first and then
 * checking each triangle's winding against the supplied normals. Vertex order is kept, so the
 * mesh's indices stay valid for the packed array; only the order within a triangle may change.
 */
#include "platform/backend/MeshPacker.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Adding 0.5 rounds to nearest, so 0.5 becomes 128. NaN and infinity give 0, as converting NaN to
// an integer is undefined.
std::uint8_t Byte(float c) {
  return std::isfinite(c) ? static_cast<std::uint8_t>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f) : 0;
}
}  // namespace

PackedMesh MeshPacker::Pack(const Mesh& mesh) {
  PackedMesh out;
  const auto& pos = mesh.vertices();
  const auto& tris = mesh.triangles();
  const std::size_t n = pos.size();
  std::vector<Vector3> normals = mesh.normals();
  const bool givenNormals = normals.size() == n;
  // The mesh is const, so normals are computed on a scratch copy.
  if (!givenNormals) {
    Mesh copy;
    copy.setVertices(pos);
    copy.setTriangles(tris);
    copy.RecalculateNormals();
    normals = copy.normals();
  }
  const bool hasUV = mesh.uv().size() == n, hasColor = mesh.colors().size() == n;

  out.vertices.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    PackedVertex& v = out.vertices[i];
    v.pos[0] = pos[i].x;
    v.pos[1] = pos[i].y;
    v.pos[2] = pos[i].z;
    v.normal[0] = normals[i].x;
    v.normal[1] = normals[i].y;
    v.normal[2] = normals[i].z;
    v.uv[0] = hasUV ? mesh.uv()[i].x : 0.0f;
    v.uv[1] = hasUV ? mesh.uv()[i].y : 0.0f;
    const Color c = hasColor ? mesh.colors()[i] : Color::white;
    v.color[0] = Byte(c.r);
    v.color[1] = Byte(c.g);
    v.color[2] = Byte(c.b);
    v.color[3] = Byte(c.a);
  }

  out.indices.assign(tris.begin(), tris.end());
  if (givenNormals) {
    auto& idx = out.indices;
    // Writing the bound as t + 2 avoids unsigned underflow on an empty list and skips an
    // incomplete last triangle.
    for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
      const Vector3 &a = pos[idx[t]], &b = pos[idx[t + 1]], &c = pos[idx[t + 2]];
      const Vector3 face = Vector3::Cross(b - a, c - a);
      const Vector3 sum = normals[idx[t]] + normals[idx[t + 1]] + normals[idx[t + 2]];
      // A negative dot product means the face points away from its summed normals; swapping two
      // corners turns (0, 1, 2) into (0, 2, 1). A degenerate triangle gives zero and is left
      // alone.
      if (Vector3::Dot(face, sum) < 0.0f) {
        std::swap(idx[t + 1], idx[t + 2]);
        ++out.flippedTriangles;
      }
    }
  }
  return out;
}

}  // namespace engine
