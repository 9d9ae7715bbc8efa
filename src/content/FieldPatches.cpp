/*
 * Builds a grid of field patches, each holding the possible growth stages as prebuilt children of
 * which just the bare soil starts active. BuildPatchGrid makes the meshes and materials once
 * through MakeLooks, then gives each patch a trigger box and the rice or corn set of stages.
 * Changing a patch's look is therefore a matter of switching children by name, with no mesh built
 * during play. The caller's hook runs last on each patch, when its stages already exist.
 */
#include "content/FieldPatches.h"

#include <cmath>

#include "content/MeshKit.h"
#include "platform/physics/Collider.h"

namespace game {

using engine::Color;
using engine::MaterialRef;
using engine::MeshRef;
using engine::SceneObject;
using engine::Vector3;

namespace {

// The looks of one side of a field, built once per patch size and shared by every patch.
struct PatchLooks {
  // These references are shared by the whole grid, so editing a mesh or material through one patch
  // would change the others as well.
  MeshRef soil, furrows, wet, water, seeds, sprouts, crop, ripe, stubble, sheaves, ridge, seed, cobs;
  MaterialRef soilMat, furrowMat, wetMat, waterMat, sproutMat, sprayedMat, ripeMat, stubbleMat, strawMat,
      ridgeMat, youngMat, cobMat;
};

// Rows of thin upright blades over the patch: crops read as rows from the cab.
std::vector<BoxPart> Stalks(float size, int perSide, float height, float width) {
  // Fills the square with perSide * perSide blades, each in the middle of its own cell. With size
  // 2 and 4 per side the step is 0.5 and the first blade stands at -0.75, before its stagger.
  std::vector<BoxPart> parts;
  const float step = size / perSide;
  for (int i = 0; i < perSide; ++i)
    for (int j = 0; j < perSide; ++j) {
      const float x = -size * 0.5f + step * (i + 0.5f), z = -size * 0.5f + step * (j + 0.5f);
      // A slight stagger and turn per blade so the rows do not look stamped.
      const float wobble = 0.15f * step * std::sin(float(i * 7 + j * 3));
      // Blades rise from the patch's zero and not from the soil's top, so the lowest 6 cm are
      // hidden wherever a soil slab shows too. The stagger is at most 15% of a step, which keeps
      // blades inside their cells, and the turn cycles through 0 to 89 degrees: i = 1, j = 2 gives
      // 143 % 90 = 53.
      parts.push_back({Vector3(x + wobble, height * 0.5f, z), Vector3(width, height, width), float((i * 37 + j * 53) % 90)});
    }
  return parts;
}

// Heights below are stacked from the slab's top at h, so changing h moves most of the layers with
// it. CornStages repeats the 0.06 as a plain number for its ridges and has to be changed along
// with it.
PatchLooks MakeLooks(RaceField field, float s) {
  PatchLooks k;
  const float h = 0.06f;  // soil slab thickness over the ground
  k.soil = BoxesMesh("Patch Soil", {{Vector3(0, h * 0.5f, 0), Vector3(s, h, s)}});
  std::vector<BoxPart> furrows{{Vector3(0, h * 0.5f, 0), Vector3(s, h, s)}};
  // Four strips centred at -0.375, -0.125, 0.125 and 0.375 of the patch size. They rest on the
  // slab and top out at 0.16.
  for (int i = 0; i < 4; ++i)
    furrows.push_back({Vector3(-s * 0.5f + s * (i + 0.5f) / 4.0f, h + 0.05f, 0), Vector3(s * 0.12f, 0.1f, s)});
  k.furrows = BoxesMesh("Patch Furrows", furrows);
  k.wet = BoxesMesh("Patch Wet", {{Vector3(0, h * 0.5f, 0), Vector3(s, h, s)}});
  // The sheet spans 0.09 to 0.11, leaving a 3 cm gap above the mud, and is slightly smaller than
  // the patch so its edges stay inside.
  k.water = BoxesMesh("Patch Water", {{Vector3(0, h + 0.04f, 0), Vector3(s * 0.98f, 0.02f, s * 0.98f)}});
  std::vector<BoxPart> seeds;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      seeds.push_back({Vector3(-s * 0.4f + s * 0.2f * i, h + 0.03f, -s * 0.4f + s * 0.2f * j), Vector3(0.07f, 0.06f, 0.07f), 45.0f});
  k.seeds = BoxesMesh("Patch Seeds", seeds);
  k.sprouts = BoxesMesh("Patch Sprouts", Stalks(s, 4, 0.22f, 0.05f));
  k.crop = BoxesMesh("Patch Crop", Stalks(s, 4, 0.5f, 0.07f));
  // Ripe corn is twice as tall as ripe rice, at 1.6 against 0.8 m, with thicker blades.
  k.ripe = BoxesMesh("Patch Ripe", Stalks(s, 5, field == RaceField::Corn ? 1.6f : 0.8f, field == RaceField::Corn ? 0.1f : 0.06f));
  k.stubble = BoxesMesh("Patch Stubble", Stalks(s, 5, 0.1f, 0.05f));
  k.sheaves = BoxesMesh("Patch Sheaves", {{Vector3(-s * 0.2f, h + 0.12f, 0), Vector3(0.5f, 0.22f, 0.3f), 20.0f},
                                          {Vector3(s * 0.25f, h + 0.1f, s * 0.2f), Vector3(0.4f, 0.18f, 0.26f), -35.0f}});
  // The ridge's base is at its own zero, unlike the slabs and layers above it: CornStages lifts it
  // into place.
  k.ridge = BoxesMesh("Patch Ridge", {{Vector3(0, 0.09f, 0), Vector3(s * 0.22f, 0.18f, s)}});
  k.seed = BoxesMesh("Patch Seed", {{Vector3(0, 0.03f, 0), Vector3(0.1f, 0.08f, 0.1f), 45.0f}});
  k.cobs = BoxesMesh("Patch Cobs", {{Vector3(-s * 0.2f, h + 0.08f, 0), Vector3(0.12f, 0.12f, 0.35f), 30.0f},
                                    {Vector3(s * 0.2f, h + 0.08f, s * 0.15f), Vector3(0.12f, 0.12f, 0.35f), -50.0f},
                                    {Vector3(0, h + 0.06f, -s * 0.25f), Vector3(0.6f, 0.05f, 0.1f), 80.0f}});

  const bool rice = field == RaceField::Rice;
  k.soilMat = SharedMaterial("Field Soil", Color(0.56f, 0.42f, 0.28f));
  k.furrowMat = SharedMaterial("Field Furrows", Color(0.40f, 0.28f, 0.17f));
  // A flooded paddy is dark, bluish mud under a sheet of water; watered corn ground is just dark.
  k.wetMat = SharedMaterial(rice ? "Field Paddy Mud" : "Field Wet Soil", rice ? Color(0.22f, 0.19f, 0.17f) : Color(0.28f, 0.2f, 0.13f));
  k.waterMat = SharedMaterial("Field Paddy Water", Color(0.45f, 0.62f, 0.72f, 0.55f), true);
  k.sproutMat = SharedMaterial("Field Sprouts", Color(0.58f, 0.70f, 0.30f));
  k.sprayedMat = SharedMaterial("Field Sprayed Crop", Color(0.20f, 0.62f, 0.22f));
  k.youngMat = SharedMaterial("Field Young Crop", Color(0.26f, 0.55f, 0.2f));
  k.ripeMat = SharedMaterial(rice ? "Field Ripe Rice" : "Field Ripe Corn", rice ? Color(0.86f, 0.72f, 0.30f) : Color(0.72f, 0.66f, 0.30f));
  k.stubbleMat = SharedMaterial("Field Stubble", Color(0.70f, 0.60f, 0.34f));
  k.strawMat = SharedMaterial("Field Straw", Color(0.88f, 0.78f, 0.45f));
  k.ridgeMat = SharedMaterial("Field Ridges", Color(0.46f, 0.33f, 0.2f));
  k.cobMat = SharedMaterial("Field Cobs", Color(0.93f, 0.76f, 0.22f));
  return k;
}

// One stage child: named after what it shows, inactive unless it is stage 0.
SceneObject* Stage(SceneObject* patch, const std::string& name, const MeshRef& mesh, const MaterialRef& mat, bool active) {
  SceneObject* o = MeshObject(name, patch, mesh, mat, Vector3(0, 0, 0), Vector3(1, 1, 1), /*castShadows=*/false);
  o->SetActive(active);
  return o;
}

// Rice shows its seeds as a single mesh in the material the caller passes in. The child names are
// what other code can find the stages by, so renaming one means changing its users.
void RiceStages(SceneObject* p, const PatchLooks& k, const MaterialRef& seedMat) {
  Stage(p, "Soil", k.soil, k.soilMat, true);
  Stage(p, "Ploughed", k.furrows, k.furrowMat, false);
  SceneObject* wet = Stage(p, "Wet", k.wet, k.wetMat, false);
  // The water hangs under the mud stage, so switching that stage shows or hides both.
  MeshObject("Water", wet, k.water, k.waterMat, Vector3(0, 0, 0), Vector3(1, 1, 1), false);
  Stage(p, "Seeds", k.seeds, seedMat, false);
  Stage(p, "Sprayed", k.crop, k.sprayedMat, false);
  Stage(p, "Ripe", k.ripe, k.ripeMat, false);
  Stage(p, "Stubble", k.stubble, k.stubbleMat, false);
  Stage(p, "Sheaves", k.sheaves, k.strawMat, false);
}

void CornStages(SceneObject* p, const PatchLooks& k, float s) {
  Stage(p, "Soil", k.soil, k.soilMat, true);
  Stage(p, "Ploughed", k.furrows, k.furrowMat, false);
  // The Kayari ridges stand on their own children, each with a collider the patch switches off.
  SceneObject* ridges = SceneObject::Create("Ridges", p);
  for (int i = 0; i < 2; ++i) {
    // Raised by the slab's 0.06, so the ridge sits on the soil and tops out at 0.24.
    SceneObject* r = MeshObject("Ridge", ridges, k.ridge, k.ridgeMat, Vector3(s * (i == 0 ? -0.25f : 0.25f), 0.06f, 0),
                                Vector3(1, 1, 1), false);
    auto* box = r->AddComponent<engine::BoxCollider>();
    // Same centre and size as the ridge mesh, in the ridge's own frame; keep the two in step so
    // that wheels meet what is drawn.
    box->setCenter(Vector3(0, 0.09f, 0));
    box->setSize(Vector3(s * 0.22f, 0.18f, s));
  }
  // Deactivating the parent takes both ridges and their colliders out together.
  ridges->SetActive(false);
  // Seeds as children with renderers: the level that sows gives them the shared crop material.
  SceneObject* seeds = SceneObject::Create("Seeds", p);
  static const MaterialRef seedLook = SharedMaterial("Field Corn Seed", Color(0.95f, 0.82f, 0.35f));
  // Two seeds on each ridge: i % 2 picks the ridge, using the same quarter offsets as above, and i
  // < 2 picks the end. At 0.24 they start at the ridge's top, sunk in by 1 cm.
  for (int i = 0; i < 4; ++i)
    MeshObject("Seed", seeds, k.seed, seedLook, Vector3(s * (i % 2 ? 0.25f : -0.25f), 0.24f, s * (i < 2 ? -0.25f : 0.25f)),
               Vector3(1, 1, 1), false);
  seeds->SetActive(false);
  Stage(p, "Sprouts", k.sprouts, k.sproutMat, false);
  Stage(p, "Watered", k.crop, k.youngMat, false);
  Stage(p, "Ripe", k.ripe, k.ripeMat, false);
  Stage(p, "Stubble", k.stubble, k.stubbleMat, false);
  Stage(p, "Cut", k.cobs, k.cobMat, false);
}

}  // namespace

// For corn the seedMaterial argument has no effect, as CornStages uses its own seed look. The
// origin is the centre of the first patch, not the grid's corner, so the ground covered starts
// half a patch before it.
PatchGrid BuildPatchGrid(SceneObject* parent, const std::string& name, RaceField field, const FieldTunables& t,
                         const Vector3& origin, const MaterialRef& seedMaterial,
                         const std::function<void(SceneObject*)>& addPatchComponent) {
  PatchGrid grid;
  grid.root = SceneObject::Create(name, parent);
  grid.root->setLocalPosition(origin);
  const PatchLooks looks = MakeLooks(field, t.patchSize);
  grid.patches.reserve(static_cast<std::size_t>(t.patchCount()));
  for (int row = 0; row < t.rows; ++row)
    for (int col = 0; col < t.columns; ++col) {
      // Numbered row by row, matching the order in grid.patches: with 6 columns, row 2 and column
      // 3 give 15.
      SceneObject* p = SceneObject::Create("Fasl " + std::to_string(row * t.columns + col), grid.root);
      p->setLocalPosition(Vector3(col * t.spacing, 0, row * t.spacing));
      auto* box = p->AddComponent<engine::BoxCollider>();
      // A trigger reports contact without blocking, so vehicles can drive across the patch.
      box->setIsTrigger(true);
      // Tall enough that an implement carried a little above the ground still reaches it.
      box->setCenter(Vector3(0, 0.6f, 0));
      box->setSize(Vector3(t.patchSize, 1.2f, t.patchSize));
      if (field == RaceField::Rice) RiceStages(p, looks, seedMaterial);
      else CornStages(p, looks, t.patchSize);
      // Called after the stages are in place, so a component added here can look them up at once.
      // An empty function is allowed and skipped.
      if (addPatchComponent) addPatchComponent(p);
      grid.patches.push_back(p);
    }
  return grid;
}

}  // namespace game
