#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/Mesh.h"

namespace engine {

// One vertex as the GPU reads it: position, normal, uv, colour as normalised bytes.
struct PackedVertex {
  float pos[3];
  float normal[3];
  float uv[2];
  std::uint8_t color[4];
};

struct PackedMesh {
  std::vector<PackedVertex> vertices;
  std::vector<std::uint32_t> indices;
  int flippedTriangles = 0;  // triangles turned round to face the way their normals say
};

// Flattens a mesh into one interleaved vertex array and an index list. Arrays whose length does
// not match the vertices are left out: computed normals, zero uv and white stand in. Faces are
// culled by winding, so a triangle wound against its own vertex normals would vanish from the
// side it is meant to be seen from; such triangles are turned round.
class MeshPacker {
 public:
  static PackedMesh Pack(const Mesh& mesh);
};

}  // namespace engine
