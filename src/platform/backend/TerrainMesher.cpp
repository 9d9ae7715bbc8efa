/*
 * Turns terrain data into something drawable: a grid mesh built from the heightmap and one colour
 * image blended from the layer weights. Build makes both, getting the image from BlendLayers, and
 * the mesh's UVs run from 0 to 1 across the terrain. Fingerprint hashes the size, heights, layer
 * colours and weights that Build reads, so a changed hash means the surface is out of date. An
 * input newly read by Build has to go into Fingerprint too, or changes to it would go unnoticed.
 */
#include "platform/backend/TerrainMesher.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Mathf.h"

namespace engine {

namespace {

std::uint8_t ToByte(float c) {
  // Clamping does not remove NaN, and converting NaN to an integer is undefined, so non-finite
  // input becomes 0 first. The added half rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
  if (!std::isfinite(c)) return 0;
  return static_cast<std::uint8_t>(Mathf::Clamp01(c) * 255.0f + 0.5f);
}

// FNV-1a over raw bytes: cheap enough to run every frame over a few hundred thousand floats.
struct Hasher {
  std::uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  // Hashes the bit pattern, not the value, so 0.0 and -0.0 count as different while an unchanged
  // NaN hashes the same each time.
  void Float(float f) { Bytes(&f, sizeof f); }
};

}  // namespace

std::uint64_t TerrainMesher::Fingerprint(const TerrainData& data) {
  Hasher h;
  h.Float(data.size.x);
  h.Float(data.size.y);
  h.Float(data.size.z);
  const int res = data.heightmapResolution();
  h.Bytes(&res, sizeof res);
  const auto& heights = data.heights();
  if (!heights.empty()) h.Bytes(heights.data(), heights.size() * sizeof(float));
  for (const TerrainLayer& l : data.terrainLayers) {
    h.Float(l.r);
    h.Float(l.g);
    h.Float(l.b);
  }
  const int ares = data.alphamapResolution(), layers = data.alphamapLayers();
  h.Bytes(&ares, sizeof ares);
  for (int row = 0; row < ares; ++row)
    for (int col = 0; col < ares; ++col)
      for (int l = 0; l < layers; ++l) h.Float(data.GetAlpha(row, col, l));
  return h.h;
}

std::shared_ptr<TextureImage> TerrainMesher::BlendLayers(const TerrainData& data) {
  auto img = std::make_shared<TextureImage>();
  const int res = data.alphamapResolution(), layers = data.alphamapLayers();
  // Without weights or layers the result is a single mid-grey pixel, so the caller still gets a
  // usable image.
  if (res <= 0 || layers <= 0) {
    img->width = img->height = 1;
    img->rgba = {128, 128, 128, 255};
    return img;
  }
  img->width = img->height = res;
  img->rgba.resize(static_cast<std::size_t>(res) * res * 4);
  for (int row = 0; row < res; ++row) {
    for (int col = 0; col < res; ++col) {
      float r = 0, g = 0, b = 0, total = 0;
      for (int l = 0; l < layers; ++l) {
        // Negative weights count as zero, and so does NaN, because std::max keeps its first
        // argument when the comparison fails; the next line drops infinity.
        const float w = std::max(0.0f, data.GetAlpha(row, col, l));
        if (!std::isfinite(w)) continue;
        const TerrainLayer& layer = data.terrainLayers[static_cast<std::size_t>(l)];
        r += layer.r * w;
        g += layer.g * w;
        b += layer.b * w;
        total += w;
      }
      // Weights are meant to sum to one; normalise anyway so a painted-over cell is not dimmed.
      if (total > 1e-6f) {
        // Weights 0.5 on red 1 and 0.25 on red 0 sum to 0.5, and dividing by 0.75 gives 0.667,
        // stored as 170.
        r /= total;
        g /= total;
        b /= total;
      } else {
        const TerrainLayer& first = data.terrainLayers.front();
        r = first.r;
        g = first.g;
        b = first.b;
      }
      std::uint8_t* px = &img->rgba[(static_cast<std::size_t>(row) * res + col) * 4];
      px[0] = ToByte(r);
      px[1] = ToByte(g);
      px[2] = ToByte(b);
      px[3] = 255;
    }
  }
  return img;
}

TerrainSurface TerrainMesher::Build(const TerrainData& data) {
  TerrainSurface out;
  out.colors = BlendLayers(data);
  auto mesh = std::make_shared<Mesh>("Terrain");
  const int res = data.heightmapResolution();
  // Written as !(x > 0) so that a NaN size is refused as well. The colours are already set and the
  // mesh is empty but not null.
  if (res < 2 || !(data.size.x > 0.0f) || !(data.size.z > 0.0f)) {
    out.mesh = mesh;  // nothing to draw
    return out;
  }
  // Division rounded up, giving the smallest step that keeps a side within kMaxSamplesPerSide. If
  // the cap were 5, a resolution of 10 would give (9 + 3) / 4 = 3 and samples 0, 3, 6, 9.
  const int step = std::max(1, (res - 1 + kMaxSamplesPerSide - 2) / (kMaxSamplesPerSide - 1));
  std::vector<int> samples;  // heightmap indices drawn along each side, always ending on the edge
  for (int i = 0; i < res - 1; i += step) samples.push_back(i);
  samples.push_back(res - 1);
  const int n = static_cast<int>(samples.size());

  std::vector<Vector3> v, nrm;
  std::vector<Vector2> uv;
  v.reserve(static_cast<std::size_t>(n) * n);
  nrm.reserve(v.capacity());
  uv.reserve(v.capacity());
  const float inv = 1.0f / static_cast<float>(res - 1);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const float u = samples[static_cast<std::size_t>(i)] * inv, w = samples[static_cast<std::size_t>(j)] * inv;
      float h = data.GetHeight(samples[static_cast<std::size_t>(i)], samples[static_cast<std::size_t>(j)]);
      if (!std::isfinite(h)) h = 0.0f;
      v.emplace_back(u * data.size.x, h, w * data.size.z);
      // Central differences over the full-resolution samples, so decimated grids keep smooth light.
      const int x = samples[static_cast<std::size_t>(i)], z = samples[static_cast<std::size_t>(j)];
      // At the border the missing neighbour is replaced by the sample itself, so the slope becomes
      // a one-sided difference and dx or dz shrinks to one cell to match.
      const int x0 = std::max(0, x - 1), x1 = std::min(res - 1, x + 1);
      const int z0 = std::max(0, z - 1), z1 = std::min(res - 1, z + 1);
      const float dx = (x1 - x0) * data.size.x * inv, dz = (z1 - z0) * data.size.z * inv;
      const float dhdx = dx > 0 ? (data.GetHeight(x1, z) - data.GetHeight(x0, z)) / dx : 0.0f;
      const float dhdz = dz > 0 ? (data.GetHeight(x, z1) - data.GetHeight(x, z0)) / dz : 0.0f;
      Vector3 normal = Vector3(-dhdx, 1.0f, -dhdz).normalized();
      // Neighbour heights are read here without the finite check made above, so a bad one can
      // spoil the slope; such a vertex is lit as flat ground.
      if (!std::isfinite(normal.x) || normal == Vector3::zero) normal = Vector3::up;
      nrm.push_back(normal);
      uv.emplace_back(u, w);
    }
  }
  std::vector<int> tris;
  tris.reserve(static_cast<std::size_t>(n - 1) * (n - 1) * 6);
  for (int j = 0; j + 1 < n; ++j) {
    for (int i = 0; i + 1 < n; ++i) {
      // Vertices are stored row by row along x, so adding n moves one row along z. With n = 3 the
      // first cell has a = 0, d = 1, b = 3, c = 4, giving triangles 0, 3, 4 and 0, 4, 1.
      const int a = j * n + i, d = a + 1, b = a + n, c = b + 1;
      // Clockwise seen from above: (x, z) -> (x, z + 1) -> (x + 1, z + 1).
      tris.insert(tris.end(), {a, b, c, a, c, d});
    }
  }
  mesh->setVertices(std::move(v));
  mesh->setNormals(std::move(nrm));
  mesh->setUV(std::move(uv));
  mesh->setTriangles(std::move(tris));
  out.mesh = mesh;
  return out;
}

}  // namespace engine
