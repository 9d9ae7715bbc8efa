#pragma once

#include <functional>
#include <string>
#include <vector>

#include "content/FieldTunables.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Material.h"

namespace game {

// Stage counts of a patch (its direct children, addressed by index; stage 0 is active in the scene).
// Rice: 0 bare soil, 1 ploughed furrows, 2 wet paddy, 3 seeds, 4 sprayed crop, 5 ripe crop,
// 6 stubble, 7 cut sheaves. Corn: 0 bare soil, 1 furrows, 2 Kayari ridges (children with box
// colliders), 3 seeds (children with renderers), 4 dry sprouts, 5 watered crop, 6 ripe crop,
// 7 stubble, 8 cut stalks.
constexpr int kRiceStages = 8;
constexpr int kCornStages = 9;

struct PatchGrid {
  engine::SceneObject* root = nullptr;
  std::vector<engine::SceneObject*> patches;  // row by row from the strip's near corner
};

// A strip of patches: columns across x, rows along z, the first patch centred at `origin` (ground
// level). Each patch is an object with a trigger box collider over it and its stage children; every
// stage of every patch shares its mesh and material with the same stage elsewhere, so the whole
// field draws in a handful of instanced batches. `seedMaterial` is the crop material the race
// controller shares (seeds draw with it). `addPatchComponent` puts the field's patch component on
// each patch (nothing when empty).
PatchGrid BuildPatchGrid(engine::SceneObject* parent, const std::string& name, RaceField field,
                         const FieldTunables& tunables, const engine::Vector3& origin,
                         const engine::MaterialRef& seedMaterial,
                         const std::function<void(engine::SceneObject*)>& addPatchComponent);

}  // namespace game
