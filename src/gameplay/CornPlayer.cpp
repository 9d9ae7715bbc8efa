#include "gameplay/CornPlayer.h"

#include "gameplay/CornAiTractor.h"
#include "gameplay/FieldTasks.h"

namespace game {

void CornPlayer::Start() {
  fields::FitCornImplement({Hull, KiyariMachine, SeedsMachine, WaterMachine, SprayMachine, CuttMachine});
}

void CornPlayer::Update() {
  CornAiTractor* rival = CornAiTractor::Instance.get();
  fields::FinishOnTarget(fields::Side::Player, kTarget, Check, rival ? &rival->Check : nullptr);
}

// The plough, the Kayari implement and the seeder start their motion at the zones.
void CornPlayer::OnTriggerEnter(engine::Collider* other) {
  const engine::Ref<engine::SceneObject> byLevel[] = {hal, kyar, sed};
  fields::AnimatorZone(other, byLevel, 3);
}

}  // namespace game
