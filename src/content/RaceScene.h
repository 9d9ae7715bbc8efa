#pragma once

#include "content/FieldTunables.h"
#include "platform/scene/SceneManager.h"

namespace game {

// The two race scenes (rice in scene 2, corn in scene 3): the farm, both field strips with their
// patch grids, one player tractor per catalogue entry with every implement, the rival on its
// lawnmower paths, the race controller "Manager" with everything it reaches, the race screen and
// the driving HUD. Builds into the current world.
void BuildRaceScene(RaceField field);

}  // namespace game
