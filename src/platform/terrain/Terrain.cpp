/*
 * Turns world positions into normalised terrain coordinates (u along x, v along z, measured from
 * the object's corner) and leaves the height and weight lookups to TerrainData. OnEnable and
 * OnDisable maintain one shared list of enabled terrains, in the order they were enabled.
 */
#include "platform/terrain/Terrain.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"

namespace engine {

namespace {

std::vector<Terrain*>& Active() {
  static std::vector<Terrain*> list;
  return list;
}

}  // namespace

Vector3 Terrain::GetPosition() const { return sceneObject() ? sceneObject()->position() : Vector3::zero; }

float Terrain::SampleHeight(const Vector3& worldPos) const {
  if (!terrainData) return 0.0f;
  const Vector3 p = GetPosition();
  const Vector3 s = terrainData->size;
  const float u = s.x != 0.0f ? (worldPos.x - p.x) / s.x : 0.0f;
  const float v = s.z != 0.0f ? (worldPos.z - p.z) / s.z : 0.0f;
  return terrainData->GetInterpolatedHeight(u, v);
}

bool Terrain::WorldToAlphamap(const Vector3& worldPos, int& row, int& col) const {
  if (!terrainData || terrainData->alphamapResolution() <= 0) return false;
  const Vector3 p = GetPosition();
  const Vector3 s = terrainData->size;
  if (!(s.x > 0.0f) || !(s.z > 0.0f)) return false;
  const float u = (worldPos.x - p.x) / s.x, v = (worldPos.z - p.z) / s.z;
  // Written as a negated test so a NaN coordinate is rejected too, before it can reach the integer
  // casts.
  if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f)) return false;
  const int res = terrainData->alphamapResolution();
  // The far edge belongs to the last cell: at resolution 64, u = 1 gives 64 and is pulled back to
  // 63.
  col = std::min(static_cast<int>(u * res), res - 1);
  row = std::min(static_cast<int>(v * res), res - 1);
  return true;
}

int Terrain::DominantLayerAt(const Vector3& worldPos) const {
  int row = 0, col = 0;
  if (!WorldToAlphamap(worldPos, row, col)) return -1;
  const int res = terrainData->alphamapResolution();
  // Passes the cell's centre so truncation there finds the same cell: column 3 of 8 gives 0.4375,
  // and 0.4375 * 8 = 3.5 becomes 3.
  return terrainData->DominantLayerAt((float(col) + 0.5f) / float(res), (float(row) + 0.5f) / float(res));
}

const std::vector<Terrain*>& Terrain::activeTerrains() { return Active(); }

Terrain* Terrain::activeTerrain() { return Active().empty() ? nullptr : Active().front(); }

void Terrain::OnEnable() {
  auto& list = Active();
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Terrain::OnDisable() {
  auto& list = Active();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

}  // namespace engine
