#include "gameplay/CornPlayer.h"

#include "gameplay/CornAiTractor.h"
#include "gameplay/FieldTasks.h"
#include "gameplay/GameKeys.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

namespace game {

void CornPlayer::Awake() {
  if (!Instance.exists()) Instance = this;
}

void CornPlayer::Start() {
  const engine::Ref<engine::SceneObject> byLevel[] = {Hull, KiyariMachine, SeedsMachine,
                                                      WaterMachine, SprayMachine, CuttMachine};
  fields::FitImplement(byLevel, 6, CornLevel());
}

void CornPlayer::Update() {
  if (!Check || fields::Progress(fields::Side::Player) < kTarget) return;
  fields::Finish(fields::Side::Player);
  Check = false;
  if (CornAiTractor* rival = CornAiTractor::Instance.get()) rival->Check = false;
}

void CornPlayer::OnTriggerEnter(engine::Collider* other) {
  if (!engine::Exists(other) || !other->sceneObject() || !other->sceneObject()->CompareTag("animators")) return;
  // Each zone starts the implement's motion once.
  other->sceneObject()->SetActive(false);
  switch (CornLevel()) {
    case 0: fields::EnableAnimation(hal); break;
    case 1: fields::EnableAnimation(kyar); break;
    case 2: fields::EnableAnimation(sed); break;
    default: break;
  }
}

}  // namespace game
