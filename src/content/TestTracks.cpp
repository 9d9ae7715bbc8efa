#include "content/TestTracks.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/Mathf.h"
#include "platform/physics/Collider.h"
#include "platform/terrain/Terrain.h"
#include "platform/terrain/TerrainData.h"
#include "vehicle/VMX_GroundMaterials.h"

namespace game {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

bool ParseTrackKind(const std::string& name, TrackKind& out) {
  if (name == "flat") out = TrackKind::Flat;
  else if (name == "hill") out = TrackKind::Hill;
  else if (name == "terrain") out = TrackKind::Terrain;
  else return false;
  return true;
}

// Grounds are recognised by material identity, so tracks use the ground table's own objects.
engine::PhysicMaterialRef TrackMaterial(const std::string& name) { return VMX_GroundMaterials::SurfaceMaterial(name); }

namespace {

// A static box whose top face is at `top`, centred on (x, z).
SceneObject* GroundBox(SceneObject* parent, const std::string& name, const Vector3& size, const Vector3& topCentre,
                       const Quaternion& rotation, const std::string& material) {
  SceneObject* o = SceneObject::Create(name, parent);
  o->setRotation(rotation);
  o->setPosition(topCentre - rotation * Vector3(0, size.y * 0.5f, 0));
  auto* box = o->AddComponent<engine::BoxCollider>();
  box->setSize(size);
  box->material = TrackMaterial(material);
  return o;
}

// A wall round the rectangle [minX, maxX] x [minZ, maxZ], standing just outside it with its top at
// `top`, so nothing drives off the ground into the void (and falls on, faster every step). It is built
// of pieces no longer than 200 m: against one box kilometres long, Bullet's contact loses a ball
// rolling into it.
void EdgeWalls(SceneObject* root, float minX, float maxX, float minZ, float maxZ, float top, float depth) {
  const float thick = 2.0f, maxPiece = 200.0f;
  // One side from `a` to `b`: its inner face on that line, its thickness towards `outwards`.
  auto side = [&](const Vector3& a, const Vector3& b, const Vector3& outwards) {
    const float length = Vector3::Distance(a, b);
    const int pieces = std::max(1, static_cast<int>(std::ceil(length / maxPiece)));
    const Vector3 along = (b - a) / length;
    const float piece = length / pieces;
    for (int i = 0; i < pieces; ++i) {
      const Vector3 mid = a + along * (piece * (i + 0.5f)) + outwards * (0.5f * thick);
      const Vector3 size = std::fabs(along.x) > 0.5f ? Vector3(piece, depth, thick) : Vector3(thick, depth, piece);
      GroundBox(root, "Edge Wall", size, Vector3(mid.x, top, mid.z), Quaternion::identity, "Asphalt");
    }
  };
  // The x sides run past the corners by the wall's thickness, closing them.
  side(Vector3(minX - thick, 0, minZ), Vector3(maxX + thick, 0, minZ), Vector3(0, 0, -1));
  side(Vector3(minX - thick, 0, maxZ), Vector3(maxX + thick, 0, maxZ), Vector3(0, 0, 1));
  side(Vector3(minX, 0, minZ), Vector3(minX, 0, maxZ), Vector3(-1, 0, 0));
  side(Vector3(maxX, 0, minZ), Vector3(maxX, 0, maxZ), Vector3(1, 0, 0));
}

// The flat grounds' walls stand on their rim, 2.5 m tall: no tractor climbs or vaults that.
void RimWalls(SceneObject* root, float halfX, float minZ, float maxZ) {
  const float rim = 2.0f;
  EdgeWalls(root, -halfX + rim, halfX - rim, minZ + rim, maxZ - rim, 2.5f, 4.5f);
}

void BuildTerrain(SceneObject* root, TrackInfo& info) {
  SceneObject* t = SceneObject::Create("Terrain", root);
  auto data = std::make_shared<engine::TerrainData>();
  data->size = Vector3(400, 30, 400);
  const int res = 129;
  data->SetHeightmapResolution(res);
  // Gentle swells, flat around the start so vehicles settle on level ground.
  for (int z = 0; z < res; ++z)
    for (int x = 0; x < res; ++x) {
      const float u = float(x) / (res - 1), v = float(z) / (res - 1);
      const float dx = (u - 0.5f) * 400, dz = (v - 0.5f) * 400;
      const float flat = engine::Mathf::Clamp01((std::sqrt(dx * dx + dz * dz) - 20.0f) / 40.0f);
      const float h = 0.1f + flat * (0.04f * std::sin(u * 12.0f) * std::cos(v * 9.0f) + 0.03f * std::sin(v * 21.0f));
      data->SetHeight(x, z, h);
    }
  data->terrainLayers = {{"soil", 0.45f, 0.33f, 0.2f}, {"grass", 0.3f, 0.55f, 0.2f}, {"mud", 0.3f, 0.22f, 0.15f},
                         {"crop", 0.75f, 0.7f, 0.3f}};
  const int ares = 64;
  data->SetAlphamapResolution(ares);
  // Quarters: soil, grass, mud and crop, so a lap crosses every ground.
  for (int row = 0; row < ares; ++row)
    for (int col = 0; col < ares; ++col) {
      const int layer = (row < ares / 2 ? 0 : 2) + (col < ares / 2 ? 0 : 1);
      for (int l = 0; l < 4; ++l) data->SetAlpha(row, col, l, l == layer ? 1.0f : 0.0f);
    }
  t->setPosition(Vector3(-200, -3, -200));  // centre of the terrain at the origin, start height 0
  auto* terrain = t->AddComponent<engine::Terrain>();
  terrain->terrainData = data;
  auto* col = t->AddComponent<engine::TerrainCollider>();
  col->setTerrainData(data);
  col->material = TrackMaterial("FieldTerrain");
  info.start = Vector3(0, t->position().y + data->GetInterpolatedHeight(0.5f, 0.5f), 0);
  // A wall round the edge, so nothing drives off the heightfield into the void.
  const float half = data->size.x * 0.5f, top = t->position().y + data->size.y * 0.2f + 1.5f;
  EdgeWalls(root, -half, half, -half, half, top, 12.0f);
}

}  // namespace

TrackInfo BuildTrack(TrackKind kind, const std::string& flatGround) {
  TrackInfo info;
  SceneObject* root = SceneObject::Create("Track");
  info.root = root;
  switch (kind) {
    case TrackKind::Flat:
      // Long enough along +z for a top-speed run, wide enough for turning circles.
      GroundBox(root, "Ground", Vector3(3000, 2, 12000), Vector3(0, 0, 4500), Quaternion::identity, flatGround);
      RimWalls(root, 1500, -1500, 10500);
      break;
    case TrackKind::Hill: {
      GroundBox(root, "Ground", Vector3(2000, 2, 2000), Vector3(0, 0, 0), Quaternion::identity, "Asphalt");
      RimWalls(root, 1000, -1000, 1000);
      const float angle = 10.0f, length = 60.0f, startZ = 40.0f;
      const float rad = angle * engine::Mathf::Deg2Rad;
      const float rise = length * std::sin(rad);
      const float run = length * std::cos(rad);
      // The ramp's top face runs from (startZ, 0) to (startZ + run, rise); a plateau continues from there.
      GroundBox(root, "Ramp", Vector3(12, 2, length), Vector3(0, rise * 0.5f, startZ + run * 0.5f),
                Quaternion::Euler(-angle, 0, 0), "Asphalt");
      GroundBox(root, "Plateau", Vector3(12, rise + 2, 80), Vector3(0, rise, startZ + run + 40.0f), Quaternion::identity,
                "Asphalt");
      // A barrier at the far end of the plateau instead of a 10 m drop.
      GroundBox(root, "End Wall", Vector3(12, 1.2f, 1), Vector3(0, rise + 1.2f, startZ + run + 79.5f), Quaternion::identity,
                "Asphalt");
      info.rampAngle = angle;
      info.rampStartZ = startZ;
      break;
    }
    case TrackKind::Terrain:
      BuildTerrain(root, info);
      break;
  }
  return info;
}

}  // namespace game
