#include "content/Farmstead.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "content/MeshKit.h"
#include "content/TestTracks.h"
#include "platform/core/Mathf.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/terrain/Terrain.h"
#include "platform/terrain/TerrainData.h"

namespace game {

using engine::Color;
using engine::MaterialRef;
using engine::PrimitiveType;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

namespace {

constexpr float kTerrainSize = 240.0f;

void BuildTerrain(SceneObject* root, RaceField field, const Vector3& lo, const Vector3& hi) {
  SceneObject* t = SceneObject::Create("Terrain", root);
  auto data = std::make_shared<engine::TerrainData>();
  data->size = Vector3(kTerrainSize, 20, kTerrainSize);
  const int res = 65;
  data->SetHeightmapResolution(res);
  const float base = 0.15f;  // ground level at 3 m of the 20: room for low hills and shallow dips
  const Vector3 mid = (lo + hi) * 0.5f;
  for (int z = 0; z < res; ++z)
    for (int x = 0; x < res; ++x) {
      const float wx = (float(x) / (res - 1) - 0.5f) * kTerrainSize + mid.x;
      const float wz = (float(z) / (res - 1) - 0.5f) * kTerrainSize + mid.z;
      // Level over the farm, rolling beyond the fence.
      const float dx = std::max({lo.x - 12.0f - wx, wx - hi.x - 12.0f, 0.0f});
      const float dz = std::max({lo.z - 12.0f - wz, wz - hi.z - 30.0f, 0.0f});
      const float rise = engine::Mathf::Clamp01(std::sqrt(dx * dx + dz * dz) / 40.0f);
      const float h = base + rise * (0.05f + 0.04f * std::sin(wx * 0.07f) * std::cos(wz * 0.05f));
      data->SetHeight(x, z, h);
    }
  const bool rice = field == RaceField::Rice;
  // Layers: 0 grass, 1 field soil (paddy mud on the rice field), 2 farm track, 3 headland.
  data->terrainLayers = {{"grass", 0.32f, 0.52f, 0.2f},
                         rice ? engine::TerrainLayer{"paddy", 0.30f, 0.26f, 0.2f} : engine::TerrainLayer{"soil", 0.48f, 0.36f, 0.22f},
                         {"track", 0.62f, 0.56f, 0.44f},
                         {"headland", 0.42f, 0.44f, 0.22f}};
  const int ares = 64;
  data->SetAlphamapResolution(ares);
  for (int row = 0; row < ares; ++row)
    for (int col = 0; col < ares; ++col) {
      const float wx = (float(col) / (ares - 1) - 0.5f) * kTerrainSize + mid.x;
      const float wz = (float(row) / (ares - 1) - 0.5f) * kTerrainSize + mid.z;
      int layer = 0;
      if (wx > lo.x - 1.5f && wx < hi.x + 1.5f && wz > lo.z - 1.5f && wz < hi.z + 1.5f) layer = 1;
      else if (wx > lo.x - 8.0f && wx < hi.x + 8.0f && wz > lo.z - 10.0f && wz < hi.z + 6.0f) layer = 3;
      // The track from the fields to the farmyard.
      if (std::fabs(wx - mid.x) < 2.5f && wz > hi.z + 1.5f && wz < hi.z + 26.0f) layer = 2;
      for (int l = 0; l < 4; ++l) data->SetAlpha(row, col, l, l == layer ? 1.0f : 0.0f);
    }
  t->setPosition(Vector3(mid.x - kTerrainSize * 0.5f, -base * data->size.y, mid.z - kTerrainSize * 0.5f));
  t->AddComponent<engine::Terrain>()->terrainData = data;
  auto* col = t->AddComponent<engine::TerrainCollider>();
  col->setTerrainData(data);
  col->material = TrackMaterial(rice ? "FieldTerrain" : "Soil");
}

// A fence of posts and two rails along a straight run, merged into one mesh per 10 m bay.
void Fence(SceneObject* parent, const Vector3& a, const Vector3& b, const MaterialRef& wood) {
  static const engine::MeshRef bay = BoxesMesh("Fence Bay", {{Vector3(0, 0.6f, 0), Vector3(0.14f, 1.2f, 0.14f)},
                                                             {Vector3(0, 0.5f, 5.0f), Vector3(0.06f, 0.12f, 10.0f)},
                                                             {Vector3(0, 0.95f, 5.0f), Vector3(0.06f, 0.12f, 10.0f)},
                                                             {Vector3(0, 0.6f, 5.0f), Vector3(0.14f, 1.2f, 0.14f)}});
  const float length = Vector3::Distance(a, b);
  const int bays = std::max(1, static_cast<int>(std::round(length / 10.0f)));
  const Vector3 dir = (b - a) / length;
  const float yaw = std::atan2(dir.x, dir.z) * engine::Mathf::Rad2Deg;
  for (int i = 0; i < bays; ++i) {
    SceneObject* o = MeshObject("Fence", parent, bay, wood, a + dir * (length * i / bays), Vector3(1, 1, length / bays / 10.0f));
    o->setLocalRotation(Quaternion::Euler(0, yaw, 0));
  }
}

void Farmhouse(SceneObject* parent, const Vector3& at, float yaw) {
  SceneObject* house = SceneObject::Create("Farmhouse", parent);
  house->setPosition(at);
  house->setRotation(Quaternion::Euler(0, yaw, 0));
  const MaterialRef wall = SharedMaterial("Farm Wall", Color(0.93f, 0.88f, 0.76f));
  const MaterialRef roof = SharedMaterial("Farm Roof", Color(0.62f, 0.22f, 0.16f));
  const MaterialRef trim = SharedMaterial("Farm Trim", Color(0.36f, 0.24f, 0.15f));
  const MaterialRef glass = SharedMaterial("Farm Window", Color(0.45f, 0.6f, 0.72f));
  MeshObject("Walls", house, BoxesMesh("House Walls", {{Vector3(0, 2.0f, 0), Vector3(10, 4, 7)}}), wall, Vector3(0, 0, 0));
  MeshObject("Roof", house,
             BoxesMesh("House Roof", {{Vector3(0, 0, 0), Vector3(10.8f, 0.25f, 4.6f)}}), roof, Vector3(0, 5.0f, -1.75f))
      ->setLocalRotation(Quaternion::Euler(-35, 0, 0));
  MeshObject("Roof", house,
             BoxesMesh("House Roof", {{Vector3(0, 0, 0), Vector3(10.8f, 0.25f, 4.6f)}}), roof, Vector3(0, 5.0f, 1.75f))
      ->setLocalRotation(Quaternion::Euler(35, 0, 0));
  MeshObject("Gables", house,
             BoxesMesh("House Gables", {{Vector3(0, 4.7f, 0), Vector3(9.6f, 1.4f, 4.2f)}, {Vector3(0, 5.5f, 0), Vector3(9.6f, 0.6f, 1.8f)}}),
             wall, Vector3(0, 0, 0));
  MeshObject("Chimney", house, BoxesMesh("House Chimney", {{Vector3(3, 6.0f, 1.0f), Vector3(0.7f, 2.0f, 0.7f)}}), trim, Vector3(0, 0, 0));
  // Door and windows on the side facing the fields (-z).
  MeshObject("Door", house, BoxesMesh("House Door", {{Vector3(0, 1.1f, -3.52f), Vector3(1.2f, 2.2f, 0.08f)}}), trim, Vector3(0, 0, 0));
  MeshObject("Windows", house,
             BoxesMesh("House Windows", {{Vector3(-3, 2.2f, -3.52f), Vector3(1.4f, 1.1f, 0.06f)},
                                         {Vector3(3, 2.2f, -3.52f), Vector3(1.4f, 1.1f, 0.06f)},
                                         {Vector3(-5.02f, 2.2f, 0), Vector3(0.06f, 1.1f, 1.4f)}}),
             glass, Vector3(0, 0, 0));
  auto* box = house->AddComponent<engine::BoxCollider>();
  box->setCenter(Vector3(0, 2.5f, 0));
  box->setSize(Vector3(10, 5, 7));

  // A red barn beside it.
  SceneObject* barn = SceneObject::Create("Barn", parent);
  barn->setPosition(at + Quaternion::Euler(0, yaw, 0) * Vector3(16, 0, 2));
  barn->setRotation(Quaternion::Euler(0, yaw, 0));
  MeshObject("Walls", barn, BoxesMesh("Barn Walls", {{Vector3(0, 3, 0), Vector3(9, 6, 12)}}),
             SharedMaterial("Barn Red", Color(0.66f, 0.17f, 0.13f)), Vector3(0, 0, 0));
  MeshObject("Roof", barn, BoxesMesh("Barn Roof", {{Vector3(0, 6.3f, 0), Vector3(9.6f, 0.6f, 12.6f)}}), SharedMaterial("Barn Roof", Color(0.3f, 0.3f, 0.32f)), Vector3(0, 0, 0));
  MeshObject("Doors", barn, BoxesMesh("Barn Doors", {{Vector3(0, 2.2f, -6.02f), Vector3(4, 4.4f, 0.06f)}}), wall, Vector3(0, 0, 0));
  auto* bbox = barn->AddComponent<engine::BoxCollider>();
  bbox->setCenter(Vector3(0, 3, 0));
  bbox->setSize(Vector3(9, 6, 12));
}

void Tree(SceneObject* parent, const Vector3& at, float scale) {
  static const engine::MeshRef trunk = BoxesMesh("Tree Trunk", {{Vector3(0, 1.5f, 0), Vector3(0.45f, 3.0f, 0.45f)}});
  SceneObject* tree = SceneObject::Create("Tree", parent);
  tree->setPosition(at);
  tree->setLocalScale(Vector3(scale, scale, scale));
  MeshObject("Trunk", tree, trunk, SharedMaterial("Tree Bark", Color(0.38f, 0.27f, 0.18f)), Vector3(0, 0, 0));
  const MaterialRef leaves = SharedMaterial("Tree Leaves", Color(0.22f, 0.45f, 0.18f));
  for (const Vector3& c : {Vector3(0, 3.8f, 0), Vector3(0.7f, 3.2f, 0.4f), Vector3(-0.6f, 3.3f, -0.3f)}) {
    SceneObject* crown = engine::PrimitiveMesh::CreateObject(PrimitiveType::Sphere, "Crown", tree, leaves);
    crown->setLocalPosition(c);
    crown->setLocalScale(Vector3(2.6f, 2.3f, 2.6f));
  }
}

}  // namespace

SceneObject* BuildFarmstead(RaceField field, const Vector3& lo, const Vector3& hi) {
  SceneObject* root = SceneObject::Create("Farm");
  BuildTerrain(root, field, lo, hi);
  SceneObject* fences = SceneObject::Create("Fences", root);
  const MaterialRef wood = SharedMaterial("Fence Wood", Color(0.55f, 0.4f, 0.26f));
  const float x0 = lo.x - 10.0f, x1 = hi.x + 10.0f, z0 = lo.z - 14.0f, z1 = hi.z + 8.0f;
  Fence(fences, Vector3(x0, 0, z0), Vector3(x1, 0, z0), wood);
  Fence(fences, Vector3(x0, 0, z0), Vector3(x0, 0, z1), wood);
  Fence(fences, Vector3(x1, 0, z0), Vector3(x1, 0, z1), wood);
  // The far side has a gate gap where the track leaves for the farmyard.
  const float mx = (lo.x + hi.x) * 0.5f;
  Fence(fences, Vector3(x0, 0, z1), Vector3(mx - 3.0f, 0, z1), wood);
  Fence(fences, Vector3(mx + 3.0f, 0, z1), Vector3(x1, 0, z1), wood);
  Farmhouse(root, Vector3(mx - 14.0f, 0, hi.z + 26.0f), 0.0f);
  SceneObject* trees = SceneObject::Create("Trees", root);
  for (int i = 0; i < 14; ++i) {
    const float t = i / 13.0f;
    Tree(trees, Vector3(x0 - 6.0f - 3.0f * std::sin(i * 1.7f), 0, z0 + t * (z1 - z0 + 20.0f)), 0.9f + 0.3f * std::sin(i * 2.3f));
    Tree(trees, Vector3(x1 + 6.0f + 3.0f * std::sin(i * 1.3f), 0, z0 + t * (z1 - z0 + 20.0f)), 0.9f + 0.3f * std::cos(i * 1.9f));
  }
  for (int i = 0; i < 6; ++i) Tree(trees, Vector3(mx + 12.0f + i * 6.0f, 0, hi.z + 34.0f + 2.0f * std::sin(i * 2.1f)), 1.1f);
  return root;
}

}  // namespace game
