// Terrain indexing by the scene manager and the wheels' ground lookup that reads it.

#include "platform/terrain/Terrain.h"
#include "platform/terrain/TerrainData.h"
#include "vehicle/GroundIndex.h"
#include "vehicle/Wheel_Colliders.h"
#include "vehicle_scene/SceneFixture.h"

namespace scene_test {
namespace {

using engine::SceneObject;
using engine::Vector3;
using game::TractorSceneManager;

// Adds terrain builders to the common fixture. Tests build their terrains before the manager and
// then step the world, because indexing takes place over the following frames.
class TerrainIndexTest : public SceneTest {
 protected:
  // A flat 40 m square terrain centred on x = centreX, its left half texture layer 0 and its right
  // half layer 1 (each cell also carries a little of layer 0 on the right, so weights really are read).
  SceneObject* LayeredTerrain(const std::string& name, float centreX, const engine::PhysicMaterialRef& material) {
    return w.Build(name, [&](SceneObject* o) {
      auto data = std::make_shared<engine::TerrainData>();
      data->size = Vector3(40.0f, 10.0f, 40.0f);
      data->SetHeightmapResolution(17);
      data->terrainLayers = {{"soil"}, {"mud"}};
      data->SetAlphamapResolution(8);
      for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) {
          // Eight cells across 40 m are 5 m each, so column 4 begins exactly at centreX. The two
          // weights of a cell add up to 1, and on the right layer 1 outweighs layer 0 by 0.8 to
          // 0.2.
          const bool right = col >= 4;
          data->SetAlpha(row, col, 0, right ? 0.2f : 1.0f);
          data->SetAlpha(row, col, 1, right ? 0.8f : 0.0f);
        }
      // The position is the terrain's corner, not its middle: for centreX 0 the square runs from
      // -20 to 20 on both axes.
      o->setPosition({centreX - 20.0f, 0.0f, -20.0f});
      o->AddComponent<engine::Terrain>()->terrainData = data;
      auto* collider = o->AddComponent<engine::TerrainCollider>();
      collider->setTerrainData(data);
      // This material ties the terrain to its ground entry: the index records it, and the friction
      // entry in the wheel test names the same object.
      collider->material = material;
    });
  }

  // Has a Terrain component but neither data nor collider, which is enough to keep the index from
  // being completed.
  SceneObject* BareTerrain(const std::string& name) {
    return w.Build(name, [](SceneObject* o) { o->AddComponent<engine::Terrain>(); });
  }

  engine::PhysicMaterialRef terrainMaterial = std::make_shared<engine::PhysicMaterial>();
};

TEST_F(TerrainIndexTest, ASceneWithoutTerrainsIsNeverIndexed) {
  TractorSceneManager* m = Manager();
  w.Step(10);
  EXPECT_FALSE(m->terrainsInitialized);
  // The record list stays unset rather than becoming an empty list, and the wheels' lookup
  // likewise gets null.
  EXPECT_FALSE(m->terrains.has_value());
  EXPECT_TRUE(m->allTerrains.empty());
  EXPECT_EQ(game::GroundIndex::Terrains(), nullptr);
}

TEST_F(TerrainIndexTest, EveryTerrainIsReadOnceIntoItsRecord) {
  LayeredTerrain("Field", 0.0f, terrainMaterial);
  TractorSceneManager* m = Manager();
  EXPECT_EQ(game::GroundIndex::Terrains(), nullptr) << "nothing is published before indexing ends";
  w.Step(10);
  ASSERT_TRUE(m->terrainsInitialized);
  ASSERT_TRUE(m->terrains.has_value());
  ASSERT_EQ(m->terrains->size(), 1u);
  const game::Terrains& t = m->terrains->front();
  EXPECT_EQ(t.terrain.get(), m->allTerrains.front().get());
  EXPECT_EQ(t.terrainCollider, terrainMaterial);
  EXPECT_EQ(t.alphamapWidth, 8);
  EXPECT_EQ(t.alphamapHeight, 8);
  EXPECT_FLOAT_EQ(t.mNumTextures, 2.0f);
  // Weights are indexed by row, column and then layer, here 8 by 8 by 2. Column 5 lies in the
  // right half and reads 0.2 and 0.8; column 2 lies in the left half and reads 1.0 for layer 0.
  ASSERT_EQ(t.mSplatmapData.size(), 8u);
  ASSERT_EQ(t.mSplatmapData[3].size(), 8u);
  ASSERT_EQ(t.mSplatmapData[3][5].size(), 2u);
  EXPECT_FLOAT_EQ(t.mSplatmapData[3][5][0], 0.2f);
  EXPECT_FLOAT_EQ(t.mSplatmapData[3][5][1], 0.8f);
  EXPECT_FLOAT_EQ(t.mSplatmapData[3][2][0], 1.0f);

  const auto* published = game::GroundIndex::Terrains();
  ASSERT_NE(published, nullptr);
  ASSERT_EQ(published->size(), 1u);
  EXPECT_EQ(published->front().terrainCollider, terrainMaterial);
  EXPECT_EQ(published->front().numTextures, 2);

  // Once the manager is gone the wheels index the terrains themselves again.
  engine::DestroyImmediate(m->sceneObject());
  EXPECT_FALSE(game::GroundIndex::HasProvider());
}

TEST_F(TerrainIndexTest, ATerrainWithoutDataIsReportedAndNothingIsPublished) {
  LayeredTerrain("Field", 0.0f, terrainMaterial);
  BareTerrain("Bare Field");
  TractorSceneManager* m = Manager();
  w.Step(10);
  // Exactly one report although ten frames pass, so the error is not repeated every frame.
  EXPECT_EQ(w.log().CountContaining(engine::LogLevel::Error,
                                    "Terrain data of the Bare Field is missing! Check the terrain data..."),
            1u);
  EXPECT_FALSE(m->terrainsInitialized);
  // Both terrains are still listed: the missing data stops the indexing, not the search for
  // terrains.
  EXPECT_EQ(m->allTerrains.size(), 2u);
  EXPECT_EQ(game::GroundIndex::Terrains(), nullptr)
      << "the complete terrain is not published on its own either: ground falls back to collider materials";
}

// Ground materials: 0 the default, 1 soil, 2 mud; the terrain's two layers map to soil and mud.
TEST_F(TerrainIndexTest, AWheelOnAnIndexedTerrainReadsTheGroundOfTheLayerUnderIt) {
  auto materials = std::make_shared<game::VMX_GroundMaterials>();
  // Entry 0 gets no material of its own and serves as the fallback that wheels report when the
  // terrain cannot be looked up.
  materials->frictions.resize(3);
  materials->frictions[1].groundMaterial = std::make_shared<engine::PhysicMaterial>();
  materials->frictions[2].groundMaterial = std::make_shared<engine::PhysicMaterial>();
  game::TerrainFrictions terrainEntry;
  terrainEntry.groundMaterial = terrainMaterial;
  // Position in this list is the terrain layer and the value is the ground entry: layer 0 leads to
  // entry 1, layer 1 to entry 2.
  terrainEntry.splatmapIndexes = {{1}, {2}};
  materials->terrainFrictions.push_back(terrainEntry);
  game::VMX_GroundMaterials::SetInstance(materials);

  for (bool complete : {true, false}) {
    SCOPED_TRACE(complete ? "indexed" : "index incomplete");
    StartPhysics();
    SceneObject* field = LayeredTerrain("Field", 0.0f, terrainMaterial);
    SceneObject* bare = complete ? nullptr : BareTerrain("Bare Field");
    TractorSceneManager* m = Manager([](TractorSceneManager* s) { s->registerLastSpawnedVehicleAsPlayerVehicle = false; });
    // At x = 8 the column is (8 + 20) / 5 = 5.6, so cell 5 in the mud half; at x = -8 it is 2.4,
    // so cell 2 in the soil half.
    game::TractorController* onMud = Tractor({8.0f, 0.3f, 0.0f});
    game::TractorController* onSoil = Tractor({-8.0f, 0.3f, 0.0f});
    ASSERT_TRUE(onMud && onSoil);
    w.StepSeconds(1.0);
    ASSERT_EQ(m->terrainsInitialized, complete);
    for (auto [tractor, expected] : {std::pair{onMud, 2}, std::pair{onSoil, 1}})
      for (game::Wheel_Colliders* wheel : tractor->AllWheelColliders()) {
        ASSERT_TRUE(wheel->isGrounded) << wheel->sceneObject()->name();
        // With one terrain incomplete, even wheels standing on the complete field report ground 0.
        EXPECT_EQ(wheel->groundIndex, complete ? expected : 0) << wheel->sceneObject()->name();
      }
    // The objects go before the physics world they live in, which the next round creates anew. In
    // the complete round there is no bare terrain, hence the null check.
    for (SceneObject* o : {field, bare, m->sceneObject(), onMud->sceneObject(), onSoil->sceneObject()})
      if (o) engine::DestroyImmediate(o);
    physics.reset();
  }
}

}  // namespace
}  // namespace scene_test
