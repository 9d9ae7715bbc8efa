#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/terrain/TerrainData.h"

namespace engine {

// A terrain in the scene: its data placed at the object's position (corner at the origin of the
// object, extending over +x and +z). Enabled terrains are listed in activeTerrains().
class Terrain : public Component {
 public:
  std::shared_ptr<TerrainData> terrainData;

  Vector3 GetPosition() const;
  float SampleHeight(const Vector3& worldPos) const;  // height above the terrain's own y
  // Texture-layer weight-map cell under a world position: false when outside the terrain.
  bool WorldToAlphamap(const Vector3& worldPos, int& row, int& col) const;
  int DominantLayerAt(const Vector3& worldPos) const;

  static const std::vector<Terrain*>& activeTerrains();
  static Terrain* activeTerrain();  // first active one, or null

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
