/*
 * Fits the rival's implement once at the start, then hands its target and flag to the shared
 * finish check on each update.
 */
#include "gameplay/AITractor.h"

#include "gameplay/FieldTasks.h"
#include "gameplay/PlayerTractor.h"
#include "platform/core/SceneObject.h"

namespace game {

void AITractor::Start() {
  fields::FitRiceImplement({Hull, Watrmchn, SeedsMachine, SprayMachine, CuttMachine}, Chona);
}

void AITractor::Update() {
  // Without a player tractor the check gets a null flag.
  PlayerTractor* player = PlayerTractor::Instance.get();
  fields::FinishOnTarget(fields::Side::Rival, kTarget, Check, player ? &player->Check : nullptr);
}

}  // namespace game
