#include <cmath>

#include "physics/PhysicsFixture.h"
#include "platform/terrain/Terrain.h"
#include "platform/terrain/TerrainData.h"

namespace physics_test {
namespace {

using engine::Terrain;
using engine::TerrainData;

// A 64 x 64 m terrain of 33 samples with uneven hills, corner at (-10, -2, 5), and a weight map
// of four layers painted in quarters (rows along z, columns along x).
struct TerrainRig {
  SceneObject* obj;
  Terrain* terrain;
  std::shared_ptr<TerrainData> data;
};

TerrainRig BuildTerrain() {
  TerrainRig r;
  r.data = std::make_shared<TerrainData>();
  r.data->size = {64, 10, 64};
  const int res = 33;
  r.data->SetHeightmapResolution(res);
  for (int z = 0; z < res; ++z)
    for (int x = 0; x < res; ++x)
      r.data->SetHeight(x, z, 0.5f + 0.3f * std::sin(x * 0.7f) * std::cos(z * 0.45f) + 0.1f * std::sin(x * z * 0.1f));
  r.data->terrainLayers = {{"soil"}, {"grass"}, {"mud"}, {"crop"}};
  const int ares = 16;
  r.data->SetAlphamapResolution(ares);
  for (int row = 0; row < ares; ++row)
    for (int col = 0; col < ares; ++col) {
      const int layer = (row < ares / 2 ? 0 : 2) + (col < ares / 2 ? 0 : 1);
      for (int l = 0; l < 4; ++l) r.data->SetAlpha(row, col, l, l == layer ? 1.0f : 0.0f);
    }
  r.obj = SceneObject::Create("Terrain");
  r.obj->setPosition({-10, -2, 5});
  r.terrain = r.obj->AddComponent<Terrain>();
  r.terrain->terrainData = r.data;
  r.obj->AddComponent<engine::TerrainCollider>()->setTerrainData(r.data);
  return r;
}

TEST(Terrain, SampledHeightMatchesTheColliderEverywhere) {
  PhysicsScene s;
  TerrainRig r = BuildTerrain();
  float worst = 0.0f;
  int hits = 0;
  for (int i = 0; i < 400; ++i) {
    // A scattered set of points covering both triangles of many cells.
    const float x = -10 + std::fmod(i * 7.31f, 64.0f);
    const float z = 5 + std::fmod(i * 3.77f + 0.4f, 64.0f);
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({x, 50, z}, Vector3::down, hit, 100)) << x << " " << z;
    ++hits;
    const float expected = r.obj->position().y + r.terrain->SampleHeight({x, 0, z});
    worst = std::max(worst, std::fabs(hit.point.y - expected));
    const Vector3 n = r.data->GetInterpolatedNormal((x + 10) / 64, (z - 5) / 64);
    EXPECT_GT(Vector3::Dot(n, hit.normal), 0.999f) << x << " " << z;
    EXPECT_EQ(hit.collider, r.obj->GetComponent<engine::TerrainCollider>());
  }
  EXPECT_EQ(hits, 400);
  EXPECT_LT(worst, 2e-3f);
  // At the samples themselves the height is exact.
  EXPECT_NEAR(r.terrain->SampleHeight({-10 + 2 * 5, 0, 5 + 2 * 7}), r.data->GetHeight(5, 7), 1e-5f);
  // Outside the terrain the edge height holds, and rays find nothing.
  EXPECT_NEAR(r.terrain->SampleHeight({-500, 0, 5}), r.data->GetHeight(0, 0), 1e-5f);
  EXPECT_FALSE(engine::Physics::Raycast({-500, 50, 5}, Vector3::down, 100.0f));
  // The surface is one-sided for queries, as the ground is: a line from just under it (where a
  // vehicle's origin may sit) to a point above it does not hit it, nor does a ray from far below.
  for (int i = 0; i < 40; ++i) {
    const float x = -10 + std::fmod(i * 7.31f, 64.0f), z = 5 + std::fmod(i * 3.77f + 0.4f, 64.0f);
    const float ground = r.obj->position().y + r.terrain->SampleHeight({x, 0, z});
    EXPECT_FALSE(engine::Physics::Linecast({x, ground - 0.05f, z}, {x + 0.3f, ground + 3, z - 0.2f})) << x << " " << z;
    EXPECT_FALSE(engine::Physics::Raycast({x, -50, z}, Vector3::up, 100.0f)) << x << " " << z;
  }
}

TEST(Terrain, WeightMapLookupReturnsTheAuthoredLayer) {
  PhysicsScene s;
  TerrainRig r = BuildTerrain();
  struct Case {
    Vector3 at;
    int layer;
  };
  // Corner (-10, 5), 64 m: quarters split at x = 22 and z = 37.
  for (const Case& c : {Case{{0, 0, 10}, 0}, Case{{30, 0, 10}, 1}, Case{{0, 0, 50}, 2}, Case{{30, 0, 50}, 3},
                        Case{{-20, 0, 10}, -1}}) {
    EXPECT_EQ(r.terrain->DominantLayerAt(c.at), c.layer) << c.at;
  }
  int row = 0, col = 0;
  ASSERT_TRUE(r.terrain->WorldToAlphamap({-10 + 64 * 0.99f, 0, 5 + 64 * 0.26f}, row, col));
  EXPECT_EQ(col, 15);
  EXPECT_EQ(row, 4);
  EXPECT_FALSE(r.terrain->WorldToAlphamap({-11, 0, 10}, row, col));
  EXPECT_EQ(r.data->DominantLayerAt(0.9f, 0.9f), 3);
  // Out-of-range indices read nothing and write nothing.
  EXPECT_EQ(r.data->GetAlpha(-1, 0, 0), 0.0f);
  r.data->SetAlpha(100, 0, 0, 1.0f);
  EXPECT_EQ(r.data->GetAlpha(0, 0, 9), 0.0f);
}

TEST(Terrain, ActiveTerrainsFollowEnabling) {
  PhysicsScene s;
  TerrainRig r = BuildTerrain();
  ASSERT_EQ(Terrain::activeTerrains().size(), 1u);
  EXPECT_EQ(Terrain::activeTerrain(), r.terrain);
  r.terrain->setEnabled(false);
  EXPECT_TRUE(Terrain::activeTerrains().empty());
  EXPECT_EQ(Terrain::activeTerrain(), nullptr);
  r.terrain->setEnabled(true);
  EXPECT_EQ(Terrain::activeTerrain(), r.terrain);
  engine::DestroyImmediate(r.obj);
  EXPECT_TRUE(Terrain::activeTerrains().empty());
}

TEST(Terrain, EditedHeightsRebuildTheColliderAndBodiesRestOnIt) {
  PhysicsScene s;
  TerrainRig r = BuildTerrain();
  const Vector3 spot{5, 0, 20};
  SceneObject* ball = SceneObject::Create("Ball");
  ball->setPosition(spot + Vector3(0, 15, 0));
  ball->AddComponent<engine::SphereCollider>()->setRadius(0.5f);
  ball->AddComponent<engine::Rigidbody>()->angularDrag = 5.0f;
  // Flatten the terrain under the ball before it lands.
  for (int z = 0; z < 33; ++z)
    for (int x = 0; x < 33; ++x) r.data->SetHeight(x, z, 0.25f);
  s.StepSeconds(4);
  EXPECT_NEAR(ball->position().y, -2 + 2.5f + 0.5f, 0.03f);
  EXPECT_NEAR(ball->position().x, spot.x, 0.05f);
}

}  // namespace
}  // namespace physics_test
