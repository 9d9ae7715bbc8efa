#include "gameplay/CornAiTractor.h"

#include "gameplay/CornPlayer.h"
#include "gameplay/FieldTasks.h"

namespace game {

void CornAiTractor::Start() {
  fields::FitCornImplement({Hull, KiyariMachine, SeedsMachine, WaterMachine, SprayMachine, CuttMachine});
}

void CornAiTractor::Update() {
  CornPlayer* player = CornPlayer::Instance.get();
  fields::FinishOnTarget(fields::Side::Rival, kTarget, Check, player ? &player->Check : nullptr);
}

// The rival's seeder has no motion of its own: only the plough and the Kayari implement start.
void CornAiTractor::OnTriggerEnter(engine::Collider* other) {
  const engine::Ref<engine::SceneObject> byLevel[] = {hal, kyar};
  fields::AnimatorZone(other, byLevel, 2);
}

}  // namespace game
