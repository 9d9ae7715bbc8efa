#include "gameplay/AITractor.h"

#include "gameplay/FieldTasks.h"
#include "gameplay/GameKeys.h"
#include "gameplay/PlayerTractor.h"
#include "platform/core/SceneObject.h"

namespace game {

void AITractor::Awake() {
  if (!Instance.exists()) Instance = this;
}

void AITractor::Start() {
  const engine::Ref<engine::SceneObject> byLevel[] = {Hull, Watrmchn, SeedsMachine, SprayMachine, CuttMachine};
  const int level = RiceLevel();
  fields::FitImplement(byLevel, 5, level);
  if (level == 2) fields::SetActive(Chona, true);
}

void AITractor::Update() {
  if (!Check || fields::Progress(fields::Side::Rival) < kTarget) return;
  fields::Finish(fields::Side::Rival);
  Check = false;
  // The player cannot finish after us.
  if (PlayerTractor* player = PlayerTractor::Instance.get()) player->Check = false;
}

}  // namespace game
