#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Vector3.h"
#include "platform/physics/PhysicsTypes.h"

namespace engine {

// A texture layer of a terrain: a name and its colour for drawing.
struct TerrainLayer {
  std::string name;
  float r = 0.5f, g = 0.5f, b = 0.5f;
};

// Heights and texture-layer weights of a terrain. Heights are normalised (0..1 of size.y) on a
// square grid of heightmapResolution samples; weight maps are [row][column][layer] with rows along
// z and columns along x, alphamapResolution on a side.
class TerrainData {
 public:
  Vector3 size{100, 20, 100};

  void SetHeightmapResolution(int samples);  // samples per side (>= 2)
  int heightmapResolution() const { return heightRes_; }
  float GetHeight(int x, int z) const;       // metres
  void SetHeight(int x, int z, float normalized);
  float GetInterpolatedHeight(float u, float v) const;  // u along x, v along z, 0..1; metres
  Vector3 GetInterpolatedNormal(float u, float v) const;
  const std::vector<float>& heights() const { return heights_; }

  std::vector<TerrainLayer> terrainLayers;
  void SetAlphamapResolution(int samples);  // allocates weights for terrainLayers.size() layers
  int alphamapResolution() const { return alphaRes_; }
  int alphamapLayers() const { return static_cast<int>(terrainLayers.size()); }
  float GetAlpha(int row, int col, int layer) const;
  void SetAlpha(int row, int col, int layer, float w);
  // The layer of largest weight at a normalised position (u along x, v along z), -1 without layers.
  int DominantLayerAt(float u, float v) const;

  // Grows whenever the heights change, so colliders built from them know to rebuild.
  std::uint64_t version() const { return version_; }

 private:
  std::uint64_t version_ = 1;
  int heightRes_ = 0;
  std::vector<float> heights_;  // [z * res + x], normalised
  int alphaRes_ = 0;
  std::vector<float> alphas_;   // [(row * res + col) * layers + layer]
};

}  // namespace engine
