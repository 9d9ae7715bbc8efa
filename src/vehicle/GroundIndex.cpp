#include "vehicle/GroundIndex.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/terrain/Terrain.h"
#include "platform/terrain/TerrainData.h"

namespace game {

GroundIndex::Provider& GroundIndex::ProviderSlot() {
  static Provider provider;
  return provider;
}

void GroundIndex::SetProvider(Provider provider) { ProviderSlot() = std::move(provider); }

bool GroundIndex::HasProvider() { return static_cast<bool>(ProviderSlot()); }

IndexedTerrain GroundIndex::Describe(engine::Terrain* terrain) {
  IndexedTerrain record;
  record.terrain = terrain;
  if (!terrain) return record;
  record.terrainData = terrain->terrainData;
  if (auto* object = terrain->sceneObject())
    if (auto* collider = object->GetComponent<engine::TerrainCollider>()) record.terrainCollider = collider->material;
  if (record.terrainData) {
    record.alphamapWidth = record.terrainData->alphamapResolution();
    record.alphamapHeight = record.terrainData->alphamapResolution();
    record.numTextures = record.terrainData->alphamapLayers();
  }
  return record;
}

const std::vector<IndexedTerrain>* GroundIndex::Terrains() {
  if (auto& provider = ProviderSlot()) return provider();
  // No scene manager to ask: index the active terrains as they stand. Rebuilt per call because
  // terrains come and go with scenes; a scene has one or two, so this is cheap.
  static std::vector<IndexedTerrain> direct;
  direct.clear();
  for (engine::Terrain* terrain : engine::Terrain::activeTerrains())
    if (terrain && terrain->terrainData) direct.push_back(Describe(terrain));
  return direct.empty() ? nullptr : &direct;
}

}  // namespace game
