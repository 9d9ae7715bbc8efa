#pragma once

#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace engine {
class Component;
class SceneObject;
}  // namespace engine

namespace game::watering {

using Crops = std::vector<engine::Ref<engine::SceneObject>>;

// The run both watering components share (the player's by hand, the rival's without pause), on
// their own flags: `due` says a step is to start, `stopped` that no further step may follow.
//
// One frame: with the "aiwater" gate open and a step due, the jet comes on and the step starts
// on `owner` (so it ends with it); `due` is cleared once the step has begun.
void Tick(engine::Component& owner, const engine::Ref<engine::SceneObject>& jet, bool& due, const bool& stopped,
          Crops& crops, float stepSeconds);

// One step: after `stepSeconds` the next step is due again unless watering was stopped, and the
// first crop still to be watered shows its wet stage and leaves the list. A step asked for with the
// gate shut or nothing due ends at once.
engine::Routine Step(bool& due, const bool& stopped, Crops& crops, float stepSeconds);

}  // namespace game::watering
