#include "gameplay/PlayerTractor.h"

#include "gameplay/AITractor.h"
#include "gameplay/FieldTasks.h"
#include "gameplay/GameKeys.h"
#include "platform/core/SceneObject.h"

namespace game {

void PlayerTractor::Awake() {
  if (!Instance.exists()) Instance = this;
}

void PlayerTractor::Start() {
  const engine::Ref<engine::SceneObject> byLevel[] = {Hull, WaterMachne, SeedsMachine, SprayMachine, CuttMachine};
  const int level = RiceLevel();
  fields::FitImplement(byLevel, 5, level);
  if (level == 2) fields::SetActive(Chona, true);
}

void PlayerTractor::Update() {
  if (!Check || fields::Progress(fields::Side::Player) < kTarget) return;
  fields::Finish(fields::Side::Player);
  Check = false;
  // The rival cannot finish after us.
  if (AITractor* rival = AITractor::Instance.get()) rival->Check = false;
}

}  // namespace game
