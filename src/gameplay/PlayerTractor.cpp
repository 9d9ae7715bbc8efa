/*
 * Start hands the implements to the shared rice fitting, and Update passes both tractors' Check
 * flags to the shared finish test, with null standing for an absent rival.
 */
#include "gameplay/PlayerTractor.h"

#include "gameplay/AITractor.h"
#include "gameplay/FieldTasks.h"
#include "platform/core/SceneObject.h"

namespace game {

void PlayerTractor::Start() {
  fields::FitRiceImplement({Hull, WaterMachne, SeedsMachine, SprayMachine, CuttMachine}, Chona);
}

void PlayerTractor::Update() {
  AITractor* rival = AITractor::Instance.get();
  fields::FinishOnTarget(fields::Side::Player, kTarget, Check, rival ? &rival->Check : nullptr);
}

}  // namespace game
