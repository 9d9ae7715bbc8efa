#include "gameplay/Watering.h"

#include "gameplay/FieldTasks.h"
#include "gameplay/GameKeys.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace game::watering {

namespace {
bool GateOpen() { return GetKey(keys::aiwater) == 1; }
}  // namespace

void Tick(engine::Component& owner, const engine::Ref<engine::SceneObject>& jet, bool& due, const bool& stopped,
          Crops& crops, float stepSeconds) {
  if (!GateOpen() || !due) return;
  fields::SetActive(jet, true);
  // The step reads `due` before it is cleared: a routine runs at once up to its first wait.
  owner.StartCoroutine(Step(due, stopped, crops, stepSeconds));
  due = false;
}

// The flags and the list belong to the owning component, which outlives its routines.
engine::Routine Step(bool& due, const bool& stopped, Crops& crops, float stepSeconds) {
  if (!GateOpen() || !due) co_return;
  co_await engine::WaitForSeconds{stepSeconds};
  // A stop while the step waited lets this crop finish and starts no further step.
  if (!stopped) due = true;
  while (!crops.empty()) {
    engine::Ref<engine::SceneObject> crop = crops.front();
    crops.erase(crops.begin());
    // A crop gone from the scene is passed over rather than costing a step.
    if (crop.exists()) {
      fields::SetStage(crop.get(), 2, true);
      break;
    }
  }
}

}  // namespace game::watering
