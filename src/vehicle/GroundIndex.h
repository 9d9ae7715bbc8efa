#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Vector3.h"
#include "platform/physics/PhysicsTypes.h"

namespace engine {
class Terrain;
class TerrainData;
}  // namespace engine

namespace game {

// One terrain as the wheels' ground lookup sees it: the terrain, its data, the surface material of
// its collider (matched against the terrain entries of the ground materials) and its weight-map size.
struct IndexedTerrain {
  engine::Terrain* terrain = nullptr;                ///< the terrain itself (not owned)
  std::shared_ptr<engine::TerrainData> terrainData;  ///< its height and weight maps
  engine::PhysicMaterialRef terrainCollider;         ///< surface material of its collider
  int alphamapWidth = 0;                             ///< weight-map width (texels)
  int alphamapHeight = 0;                            ///< weight-map height (texels)
  int numTextures = 0;                               ///< texture layers in the weight map
};

// Where the wheels find the scene's terrains. The scene manager indexes the terrains once per scene
// and installs a provider here that hands out its records (null while its index is not complete).
// Until a provider is installed the wheels index the active terrains themselves, so a test track
// without a scene manager still reads its texture layers.
class GroundIndex {
 public:
  using Provider = std::function<const std::vector<IndexedTerrain>*()>;

  // The scene manager installs its provider when it starts and removes it (empty function) when it
  // goes away.
  static void SetProvider(Provider provider);
  static bool HasProvider();

  // The terrain records the ground lookup may use; null when terrains are not indexed (a provider
  // that reports none, or no active terrain at all).
  static const std::vector<IndexedTerrain>* Terrains();

  // A record for one terrain, read from the terrain and the terrain collider on its object.
  static IndexedTerrain Describe(engine::Terrain* terrain);

 private:
  static Provider& ProviderSlot();
};

}  // namespace game
