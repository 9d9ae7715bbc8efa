/*
 * Builds the farm round a race field, with everything placed relative to the field's bounds.
 * BuildTerrain makes the ground and lowers it so that the farm lies at y = 0, the height at which
 * the fences, buildings and trees are then placed. Those helpers do not create visible objects
 * themselves: they append parts in world coordinates to one shared list, which BuildFarmstead
 * splits by ground cell and merges into meshes at the end. Anything added to the list after that
 * split would not be drawn. Solid blocks for the buildings are separate objects made on the way.
 */
#include "content/Farmstead.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/MeshKit.h"
#include "content/TestTracks.h"
#include "platform/core/Mathf.h"
#include "platform/physics/Collider.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/terrain/Terrain.h"
#include "platform/terrain/TerrainData.h"

namespace game {

using engine::Color;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

namespace {

// Side of the square terrain in metres. It is centred on the field, so it reaches 120 m from the
// middle each way, and the bounds plus the farmyard have to fit inside that.
constexpr float kTerrainSize = 240.0f;

// Heights are stored as fractions of the 20 m in size.y, while wx and wz are world positions, so
// the level area follows the field wherever it lies. Both the visible terrain and its collider use
// the same data.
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
      // Sample 0 falls 120 m before the middle and sample 64 falls 120 m past it, which puts the
      // samples 3.75 m apart.
      const float wx = (float(x) / (res - 1) - 0.5f) * kTerrainSize + mid.x;
      const float wz = (float(z) / (res - 1) - 0.5f) * kTerrainSize + mid.z;
      // Level over the farm, rolling beyond the fence.
      const float dx = std::max({lo.x - 12.0f - wx, wx - hi.x - 12.0f, 0.0f});
      // The level margin is 30 m on the far side instead of 12, because the farmhouse stands there
      // with its back wall at hi.z + 29.5.
      const float dz = std::max({lo.z - 12.0f - wz, wz - hi.z - 30.0f, 0.0f});
      // Distance outside the level rectangle, turned into 0 to 1 over 40 m, so the hills start
      // gently instead of with a step.
      const float rise = engine::Mathf::Clamp01(std::sqrt(dx * dx + dz * dz) / 40.0f);
      // The bracket runs from 0.01 to 0.09, so at full rise the ground stands 0.2 to 1.8 m above
      // the farm.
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
      // The order of these tests decides the layer: soil wins over the headland round it, and the
      // track test comes last without an else, so it overrides the headland it crosses. The
      // headland ends 2 to 4 m inside the fence.
      if (wx > lo.x - 1.5f && wx < hi.x + 1.5f && wz > lo.z - 1.5f && wz < hi.z + 1.5f) layer = 1;
      else if (wx > lo.x - 8.0f && wx < hi.x + 8.0f && wz > lo.z - 10.0f && wz < hi.z + 6.0f) layer = 3;
      // The track from the fields to the farmyard.
      if (std::fabs(wx - mid.x) < 2.5f && wz > hi.z + 1.5f && wz < hi.z + 26.0f) layer = 2;
      // One layer gets full weight and the others zero, so the weights add up to 1. SetAlpha takes
      // the row (z) first, whereas SetHeight above takes x first.
      for (int l = 0; l < 4; ++l) data->SetAlpha(row, col, l, l == layer ? 1.0f : 0.0f);
    }
  // The terrain's position is its corner, hence the half size. Lowering it by 0.15 * 20 = 3 m
  // brings the level farm ground to y = 0.
  t->setPosition(Vector3(mid.x - kTerrainSize * 0.5f, -base * data->size.y, mid.z - kTerrainSize * 0.5f));
  t->AddComponent<engine::Terrain>()->terrainData = data;
  auto* col = t->AddComponent<engine::TerrainCollider>();
  col->setTerrainData(data);
  col->material = TrackMaterial(rice ? "FieldTerrain" : "Soil");
}

// The farm's props never move, so they are gathered into vertex-coloured meshes: the fences,
// buildings and trees round a field then cost a few draws (and shadow draws) together.
using Scenery = std::vector<MeshPart>;

// Colours baked into the parts. The merged meshes share one white material, so a part's look comes
// from here.
const Color kWood{0.55f, 0.4f, 0.26f}, kWall{0.93f, 0.88f, 0.76f}, kRoof{0.62f, 0.22f, 0.16f}, kTrim{0.36f, 0.24f, 0.15f},
    kGlass{0.45f, 0.6f, 0.72f}, kBarnRed{0.66f, 0.17f, 0.13f}, kBarnRoof{0.3f, 0.3f, 0.32f}, kBark{0.38f, 0.27f, 0.18f},
    kLeaves{0.22f, 0.45f, 0.18f};

// Posts and two rails along a straight run, in bays of about 10 m.
void Fence(Scenery& out, const Vector3& a, const Vector3& b) {
  // One bay modelled along +z for a length of 10 m, with posts at its start and middle. The next
  // bay's first post closes it, so the end of a run gets no post of its own.
  static const std::vector<BoxPart> bay{{Vector3(0, 0.6f, 0), Vector3(0.14f, 1.2f, 0.14f)},
                                        {Vector3(0, 0.5f, 5.0f), Vector3(0.06f, 0.12f, 10.0f)},
                                        {Vector3(0, 0.95f, 5.0f), Vector3(0.06f, 0.12f, 10.0f)},
                                        {Vector3(0, 0.6f, 5.0f), Vector3(0.14f, 1.2f, 0.14f)}};
  const float length = Vector3::Distance(a, b);
  // Whole bays are fitted to the run by stretching them: 47 m gives 5 bays of 9.4 m, a stretch of
  // 0.94. A short run still gets one bay. The ends must differ, since the direction is divided by
  // the length.
  const int bays = std::max(1, static_cast<int>(std::round(length / 10.0f)));
  const Vector3 dir = (b - a) / length;
  // Yaw that turns the bay's +z onto the run; a run along +x gives atan2(1, 0), or 90 degrees.
  // Only yaw is applied, so both ends should be at the same height.
  const Quaternion turn = Quaternion::Euler(0, std::atan2(dir.x, dir.z) * engine::Mathf::Rad2Deg, 0);
  const float stretch = length / bays / 10.0f;
  for (int i = 0; i < bays; ++i) {
    const Vector3 start = a + dir * (length * i / bays);
    for (const BoxPart& p : bay)
      out.push_back({engine::PrimitiveMesh::Box(), start + turn * Vector3(p.centre.x, p.centre.y, p.centre.z * stretch), turn,
                     Vector3(p.size.x, p.size.y, p.size.z * stretch), kWood});
  }
}

// A solid block the tractors cannot drive through, where a building stands.
void Footprint(SceneObject* parent, const std::string& name, const Vector3& at, const Quaternion& turn, const Vector3& centre,
               const Vector3& size) {
  SceneObject* o = SceneObject::Create(name, parent);
  o->setPosition(at);
  o->setRotation(turn);
  auto* box = o->AddComponent<engine::BoxCollider>();
  box->setCenter(centre);
  box->setSize(size);
}

// Adds house and barn from box parts given in the house's own frame, so yaw turns both as a group.
// The barn's position is worked out through the same turn, and each building gets a Footprint
// matching its walls.
void Farmhouse(Scenery& out, SceneObject* parent, const Vector3& at, float yaw) {
  const Quaternion turn = Quaternion::Euler(0, yaw, 0);
  AppendBoxes(out, {{Vector3(0, 2.0f, 0), Vector3(10, 4, 7)},
                    // gables
                    {Vector3(0, 4.7f, 0), Vector3(9.6f, 1.4f, 4.2f)},
                    {Vector3(0, 5.5f, 0), Vector3(9.6f, 0.6f, 1.8f)}},
              at, turn, kWall);
  // Two roof slabs leaning against each other: the one at +z tilts by 35 degrees so its outer edge
  // drops, the other mirrors it, and they meet about 6.3 m up. The tilt is multiplied after the
  // turn so it acts about the house's own length.
  for (float side : {-1.0f, 1.0f})
    out.push_back({engine::PrimitiveMesh::Box(), at + turn * Vector3(0, 5.0f, 1.75f * side), turn * Quaternion::Euler(35 * side, 0, 0),
                   Vector3(10.8f, 0.25f, 4.6f), kRoof});
  // Chimney, and door and windows on the side facing the fields (-z).
  AppendBoxes(out, {{Vector3(3, 6.0f, 1.0f), Vector3(0.7f, 2.0f, 0.7f)}, {Vector3(0, 1.1f, -3.52f), Vector3(1.2f, 2.2f, 0.08f)}},
              at, turn, kTrim);
  // The front wall's face is at z = -3.5. Centring the panes at -3.52 keeps their faces off the
  // wall's plane, where the two surfaces would flicker.
  AppendBoxes(out, {{Vector3(-3, 2.2f, -3.52f), Vector3(1.4f, 1.1f, 0.06f)},
                    {Vector3(3, 2.2f, -3.52f), Vector3(1.4f, 1.1f, 0.06f)},
                    {Vector3(-5.02f, 2.2f, 0), Vector3(0.06f, 1.1f, 1.4f)}},
              at, turn, kGlass);
  Footprint(parent, "Farmhouse", at, turn, Vector3(0, 2.5f, 0), Vector3(10, 5, 7));

  // A red barn beside it.
  const Vector3 barn = at + turn * Vector3(16, 0, 2);
  AppendBoxes(out, {{Vector3(0, 3, 0), Vector3(9, 6, 12)}}, barn, turn, kBarnRed);
  AppendBoxes(out, {{Vector3(0, 6.3f, 0), Vector3(9.6f, 0.6f, 12.6f)}}, barn, turn, kBarnRoof);
  AppendBoxes(out, {{Vector3(0, 2.2f, -6.02f), Vector3(4, 4.4f, 0.06f)}}, barn, turn, kWall);
  Footprint(parent, "Barn", barn, turn, Vector3(0, 3, 0), Vector3(9, 6, 12));
}

void Tree(Scenery& out, const Vector3& at, float scale) {
  // Offsets and sizes are scaled alike, so the trunk's foot stays on the ground at any scale.
  out.push_back({engine::PrimitiveMesh::Box(), at + Vector3(0, 1.5f, 0) * scale, Quaternion::identity,
                 Vector3(0.45f, 3.0f, 0.45f) * scale, kBark});
  for (const Vector3& c : {Vector3(0, 3.8f, 0), Vector3(0.7f, 3.2f, 0.4f), Vector3(-0.6f, 3.3f, -0.3f)})
    out.push_back({engine::PrimitiveMesh::Sphere(), at + c * scale, Quaternion::identity, Vector3(2.6f, 2.3f, 2.6f) * scale, kLeaves});
}

}  // namespace

SceneObject* BuildFarmstead(RaceField field, const Vector3& lo, const Vector3& hi) {
  SceneObject* root = SceneObject::Create("Farm");
  BuildTerrain(root, field, lo, hi);
  Scenery scenery;
  // The fence line stands outside the field bounds by 10 m at the sides, 14 m at the near end and
  // 8 m at the far end.
  const float x0 = lo.x - 10.0f, x1 = hi.x + 10.0f, z0 = lo.z - 14.0f, z1 = hi.z + 8.0f;
  Fence(scenery, Vector3(x0, 0, z0), Vector3(x1, 0, z0));
  Fence(scenery, Vector3(x0, 0, z0), Vector3(x0, 0, z1));
  Fence(scenery, Vector3(x1, 0, z0), Vector3(x1, 0, z1));
  // The far side has a gate gap where the track leaves for the farmyard.
  const float mx = (lo.x + hi.x) * 0.5f;
  Fence(scenery, Vector3(x0, 0, z1), Vector3(mx - 3.0f, 0, z1));
  Fence(scenery, Vector3(mx + 3.0f, 0, z1), Vector3(x1, 0, z1));
  // The barn's centre lands 16 m further along x, at mx + 2, so the track from the gate leads up
  // to its front.
  Farmhouse(scenery, root, Vector3(mx - 14.0f, 0, hi.z + 26.0f), 0.0f);
  for (int i = 0; i < 14; ++i) {
    const float t = i / 13.0f;
    // Sines of the index stand in for random numbers, so the farm looks irregular but comes out
    // the same on each build. Trees stand 3 to 9 m outside the fence, at 0.6 to 1.2 scale.
    Tree(scenery, Vector3(x0 - 6.0f - 3.0f * std::sin(i * 1.7f), 0, z0 + t * (z1 - z0 + 20.0f)), 0.9f + 0.3f * std::sin(i * 2.3f));
    Tree(scenery, Vector3(x1 + 6.0f + 3.0f * std::sin(i * 1.3f), 0, z0 + t * (z1 - z0 + 20.0f)), 0.9f + 0.3f * std::cos(i * 1.9f));
  }
  for (int i = 0; i < 6; ++i) Tree(scenery, Vector3(mx + 12.0f + i * 6.0f, 0, hi.z + 34.0f + 2.0f * std::sin(i * 2.1f)), 1.1f);
  // One merge per patch of ground rather than one for the whole farm, so what is behind the camera
  // or beyond the shadows' reach is still left out of those draws.
  constexpr float kChunk = 32.0f;
  // Cells are keyed by floor and not by a plain cast, which rounds towards zero: x = -5 belongs in
  // cell -1, but a cast would give 0 and make the cells beside the origin twice as wide. A part
  // goes by its centre, so it may overhang its cell.
  std::map<std::pair<int, int>, Scenery> chunks;
  for (const MeshPart& p : scenery)
    chunks[{static_cast<int>(std::floor(p.position.x / kChunk)), static_cast<int>(std::floor(p.position.z / kChunk))}].push_back(p);
  const engine::MaterialRef look = SharedMaterial("Farm Scenery", Color::white);
  SceneObject* props = SceneObject::Create("Scenery", root);
  // The parts already carry world positions, so the merged objects sit at the origin.
  for (const auto& [cell, parts] : chunks) MeshObject("Props", props, MergedMesh("Farm Scenery", parts), look, Vector3(0, 0, 0));
  return root;
}

}  // namespace game
