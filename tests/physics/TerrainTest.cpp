#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "physics/PhysicsFixture.h"
#include "platform/physics/ColliderImpl.h"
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

// Rays down onto the hills, short and long, upright and leaning, through cells, along their edges
// and diagonals and onto samples: each finds exactly what Bullet's own heightfield ray test finds.
TEST(Terrain, RaysHitWhatBulletsHeightfieldTestHits) {
  PhysicsScene s;
  TerrainRig r = BuildTerrain();
  s.Step();
  const btCollisionObject* ground = r.obj->GetComponent<engine::TerrainCollider>()->impl()->object.get();
  ASSERT_NE(ground, nullptr);
  int hits = 0;
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 40; ++j) {
      // Every fourth row and column on the 2 m sample lines, the rest anywhere in between.
      const float x = -9.0f + (i % 4 == 0 ? 2.0f * float(i / 4) : 1.53f * float(i));
      const float z = 6.0f + (j % 4 == 0 ? 2.0f * float(j / 4) : 1.49f * float(j));
      const Vector3 origin{x, 12.0f, z};
      const Vector3 direction{0.013f * float(i % 5 - 2), -1.0f, 0.011f * float(j % 3 - 1)};
      const float length = (i + j) % 2 ? 20.0f : 16.5f;
      engine::RaycastHit hit;
      const bool ours = engine::Physics::Raycast(origin, direction, hit, length);

      const Vector3 dir = direction.normalized();
      const btVector3 from = engine::ToBt(origin), to = engine::ToBt(origin + dir * length);
      btCollisionWorld::ClosestRayResultCallback bullet(from, to);
      bullet.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
      btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to),
                                      const_cast<btCollisionObject*>(ground), ground->getCollisionShape(),
                                      ground->getWorldTransform(), bullet);
      ASSERT_EQ(ours, bullet.hasHit()) << x << ", " << z;
      if (!ours) continue;
      ++hits;
      EXPECT_EQ(hit.distance, bullet.m_closestHitFraction * length) << x << ", " << z;
      const Vector3 n = engine::FromBt(bullet.m_hitNormalWorld).normalized();
      EXPECT_TRUE(hit.normal.x == n.x && hit.normal.y == n.y && hit.normal.z == n.z) << x << ", " << z;
    }
  EXPECT_GT(hits, 1000);
}

// A body lifted clear of the terrain is left out of the narrow phase: its contacts must still end
// when it leaves, and start again and hold while it rests on the hills.
TEST(Terrain, ContactsEndWhenLiftedClearAndHoldWhileResting) {
  PhysicsScene s;
  TerrainRig r = BuildTerrain();
  SceneObject* crate = SceneObject::Create("Crate");
  const Vector3 spot{4, 0, 33};  // in a hollow, far below the highest hills
  crate->setPosition(spot + Vector3(0, r.obj->position().y + r.terrain->SampleHeight(spot) + 0.6f, 0));
  crate->AddComponent<engine::BoxCollider>()->setSize({1.5f, 0.6f, 2.5f});
  crate->AddComponent<engine::Rigidbody>()->setMass(200.0f);
  auto* rec = crate->AddComponent<Recorder>();
  s.StepSeconds(2);
  ASSERT_EQ(rec->collisionEnter, 1);
  EXPECT_EQ(rec->collisionExit, 0);
  const int stay = rec->collisionStay;
  s.Step(10);
  EXPECT_EQ(rec->collisionStay, stay + 10);  // resting: a contact every step

  // Thrown up hard: clear of the hills but still inside the terrain's bounds for several steps on
  // the way up and down.
  crate->GetComponent<engine::Rigidbody>()->setVelocity({0, 25, 0});
  s.Step(2);
  EXPECT_EQ(rec->collisionExit, 1);
  s.StepSeconds(6);  // falls back into the hollow
  EXPECT_EQ(rec->collisionEnter, 2);
  EXPECT_EQ(rec->collisionExit, 1);
  EXPECT_NEAR(crate->position().y, r.obj->position().y + r.terrain->SampleHeight(crate->position()), 1.0f);
}

}  // namespace
}  // namespace physics_test
