#include "gameplay/CornAiTractor.h"

#include "gameplay/CornPlayer.h"
#include "gameplay/FieldTasks.h"
#include "gameplay/GameKeys.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

namespace game {

void CornAiTractor::Awake() {
  if (!Instance.exists()) Instance = this;
}

void CornAiTractor::Start() {
  const engine::Ref<engine::SceneObject> byLevel[] = {Hull, KiyariMachine, SeedsMachine,
                                                      WaterMachine, SprayMachine, CuttMachine};
  fields::FitImplement(byLevel, 6, CornLevel());
}

void CornAiTractor::Update() {
  if (!Check || fields::Progress(fields::Side::Rival) < kTarget) return;
  fields::Finish(fields::Side::Rival);
  Check = false;
  if (CornPlayer* player = CornPlayer::Instance.get()) player->Check = false;
}

void CornAiTractor::OnTriggerEnter(engine::Collider* other) {
  if (!engine::Exists(other) || !other->sceneObject() || !other->sceneObject()->CompareTag("animators")) return;
  other->sceneObject()->SetActive(false);
  switch (CornLevel()) {
    case 0: fields::EnableAnimation(hal); break;
    case 1: fields::EnableAnimation(kyar); break;
    default: break;
  }
}

}  // namespace game
