/*
 * Stores terrain heights and layer weights in two flat arrays with separate resolutions, and
 * answers point queries on them. Height queries find a grid cell through Locate and then work on
 * one of its two triangles, so height and normal describe the same surface. Height edits raise
 * version_; weight edits leave it alone. Both maps start empty, and until a resolution is set
 * reads return defaults and writes are dropped.
 */
#include "platform/terrain/TerrainData.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Mathf.h"

namespace engine {

namespace {
constexpr int kMaxResolution = 4097;
}

// Flattens the terrain: all earlier heights are lost, even when the resolution stays the same.
void TerrainData::SetHeightmapResolution(int samples) {
  samples = std::clamp(samples, 2, kMaxResolution);
  heightRes_ = samples;
  heights_.assign(static_cast<std::size_t>(samples) * samples, 0.0f);
  ++version_;
}

float TerrainData::GetHeight(int x, int z) const {
  if (heightRes_ < 1) return 0.0f;
  // Indices past the border read the nearest edge sample, whereas SetHeight ignores them.
  x = std::clamp(x, 0, heightRes_ - 1);
  z = std::clamp(z, 0, heightRes_ - 1);
  return heights_[static_cast<std::size_t>(z) * heightRes_ + x] * size.y;
}

void TerrainData::SetHeight(int x, int z, float normalized) {
  if (x < 0 || z < 0 || x >= heightRes_ || z >= heightRes_) return;
  if (!std::isfinite(normalized)) normalized = 0.0f;
  heights_[static_cast<std::size_t>(z) * heightRes_ + x] = Mathf::Clamp01(normalized);
  ++version_;
}

namespace {

// The cell and the position inside it; the split of each cell into two triangles follows the
// physics heightfield (diagonal from (x+1, z) to (x, z+1)), so sampled heights match the collider.
struct Cell {
  int x, z;
  float fx, fz;
};

// Needs res of at least 2, which both callers check first. A non-finite coordinate counts as 0,
// and one outside 0..1 is clamped to the border.
Cell Locate(int res, float u, float v) {
  const float gx = Mathf::Clamp01(std::isfinite(u) ? u : 0.0f) * float(res - 1);
  const float gz = Mathf::Clamp01(std::isfinite(v) ? v : 0.0f) * float(res - 1);
  Cell c;
  // Stops at the last cell so that x + 1 is still a sample. With res 5 and u = 1, gx is 4, the
  // cell is 3 and fx is 1.
  c.x = std::min(static_cast<int>(gx), res - 2);
  c.z = std::min(static_cast<int>(gz), res - 2);
  c.fx = gx - float(c.x);
  c.fz = gz - float(c.z);
  return c;
}

}  // namespace

float TerrainData::GetInterpolatedHeight(float u, float v) const {
  if (heightRes_ < 2) return 0.0f;
  const Cell c = Locate(heightRes_, u, v);
  const float h00 = GetHeight(c.x, c.z), h10 = GetHeight(c.x + 1, c.z);
  const float h01 = GetHeight(c.x, c.z + 1), h11 = GetHeight(c.x + 1, c.z + 1);
  // The near triangle is measured from h00, the far one from h11; on the diagonal both give the
  // same height. With h00 = 0, h10 = 2, h01 = 4, h11 = 10 at fx 0.75, fz 0.5, the far one gives 10
  // - 1.5 - 4 = 4.5.
  if (c.fx + c.fz <= 1.0f) return h00 + c.fx * (h10 - h00) + c.fz * (h01 - h00);
  return h11 + (1.0f - c.fx) * (h01 - h11) + (1.0f - c.fz) * (h10 - h11);
}

Vector3 TerrainData::GetInterpolatedNormal(float u, float v) const {
  if (heightRes_ < 2) return Vector3::up;
  const Cell c = Locate(heightRes_, u, v);
  // Sample spacing in world units, matching the scaled heights, so the quotients below are true
  // slopes. The normal is constant across a triangle and changes abruptly at its edges.
  const float sx = size.x / float(heightRes_ - 1), sz = size.z / float(heightRes_ - 1);
  const float h00 = GetHeight(c.x, c.z), h10 = GetHeight(c.x + 1, c.z);
  const float h01 = GetHeight(c.x, c.z + 1), h11 = GetHeight(c.x + 1, c.z + 1);
  float dhdx, dhdz;
  if (c.fx + c.fz <= 1.0f) {
    dhdx = (h10 - h00) / sx;
    dhdz = (h01 - h00) / sz;
  } else {
    dhdx = (h11 - h01) / sx;
    dhdz = (h11 - h10) / sz;
  }
  return Vector3(-dhdx, 1.0f, -dhdz).normalized();
}

void TerrainData::SetAlphamapResolution(int samples) {
  samples = std::clamp(samples, 1, kMaxResolution);
  alphaRes_ = samples;
  // The layer count is fixed here, so fill terrainLayers first; layers added later have no weights
  // until this runs again, which discards the painted ones.
  const int layers = alphamapLayers();
  alphas_.assign(static_cast<std::size_t>(samples) * samples * layers, 0.0f);
  // A fresh map is all first layer, like a newly painted terrain.
  if (layers > 0)
    for (std::size_t i = 0; i < alphas_.size(); i += layers) alphas_[i] = 1.0f;
}

namespace {

// Layers the weight map was allocated with (terrainLayers may have changed since).
int AllocatedLayers(std::size_t values, int res) {
  // A 4 x 4 map holding 48 values has 48 / 16 = 3 layers. Indexing by this count keeps the stride
  // right after terrainLayers changes.
  return res > 0 ? static_cast<int>(values / (static_cast<std::size_t>(res) * res)) : 0;
}

}  // namespace

float TerrainData::GetAlpha(int row, int col, int layer) const {
  const int layers = AllocatedLayers(alphas_.size(), alphaRes_);
  if (row < 0 || col < 0 || layer < 0 || row >= alphaRes_ || col >= alphaRes_ || layer >= layers) return 0.0f;
  return alphas_[(static_cast<std::size_t>(row) * alphaRes_ + col) * layers + layer];
}

void TerrainData::SetAlpha(int row, int col, int layer, float w) {
  const int layers = AllocatedLayers(alphas_.size(), alphaRes_);
  if (row < 0 || col < 0 || layer < 0 || row >= alphaRes_ || col >= alphaRes_ || layer >= layers) return;
  // Sets one weight and leaves the cell's other layers as they are, so the sum is not kept at 1.
  if (!std::isfinite(w)) w = 0.0f;
  alphas_[(static_cast<std::size_t>(row) * alphaRes_ + col) * layers + layer] = Mathf::Clamp01(w);
}

int TerrainData::DominantLayerAt(float u, float v) const {
  const int layers = AllocatedLayers(alphas_.size(), alphaRes_);
  if (layers <= 0 || alphaRes_ <= 0 || !std::isfinite(u) || !std::isfinite(v)) return -1;
  const int col = std::clamp(static_cast<int>(Mathf::Clamp01(u) * alphaRes_), 0, alphaRes_ - 1);
  const int row = std::clamp(static_cast<int>(Mathf::Clamp01(v) * alphaRes_), 0, alphaRes_ - 1);
  // The strict comparison lets the lowest layer index win a tie.
  int best = 0;
  for (int l = 1; l < layers; ++l)
    if (GetAlpha(row, col, l) > GetAlpha(row, col, best)) best = l;
  return best;
}

}  // namespace engine
