#pragma once

#include "content/FieldTunables.h"
#include "platform/core/SceneObject.h"

namespace game {

// The farm round a race field, from our own shapes: the terrain with its ground layers (grass,
// the strips' soil or paddy mud, the farm track), a fence round the fields, the farmhouse with a
// barn, and trees. `fieldMin`/`fieldMax` bound both strips on the ground (x and z); the terrain is
// level there.
engine::SceneObject* BuildFarmstead(RaceField field, const engine::Vector3& fieldMin, const engine::Vector3& fieldMax);

}  // namespace game
