#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/Mesh.h"
#include "platform/terrain/TerrainData.h"

namespace engine {

// An RGBA8 picture kept on the CPU, rows bottom-up (row 0 is v = 0), ready to upload as a texture.
struct TextureImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// What a terrain looks like to the renderer: its surface mesh in the terrain's own space (corner
// at the origin, over +x and +z) and the ground colours blended from its texture layers.
struct TerrainSurface {
  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<TextureImage> colors;  // sampled with the mesh's uv (u along x, v along z)
};

// Turns terrain data into drawable geometry. Heights and weights have no change counter of their
// own, so the mesher fingerprints them and rebuilds only when the fingerprint moves.
class TerrainMesher {
 public:
  // Grid step cap: bigger heightmaps are drawn at every n-th sample so one terrain stays a few
  // hundred thousand vertices at most.
  static constexpr int kMaxSamplesPerSide = 513;

  static TerrainSurface Build(const TerrainData& data);
  // Blends the layer colours by the weight maps; no layers or no weights give one grey texel.
  static std::shared_ptr<TextureImage> BlendLayers(const TerrainData& data);
  static std::uint64_t Fingerprint(const TerrainData& data);
};

}  // namespace engine
