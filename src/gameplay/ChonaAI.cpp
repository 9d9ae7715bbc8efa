#include "gameplay/ChonaAI.h"

#include "gameplay/AITractor.h"
#include "gameplay/FieldTasks.h"
#include "gameplay/GameKeys.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

namespace game {

void ChonaAI::Start() { fields::PrepareRicePatch(sceneObject(), RiceLevel(), fields::Side::Rival); }

void ChonaAI::OnTriggerEnter(engine::Collider* other) {
  // The engine tells disabled components of triggers too; a stopped patch must not count again.
  if (!enabled() || !engine::Exists(other) || !other->sceneObject()) return;
  // The rival's rice implements carry tags of their own ("AIHall", ...), so the two strips never
  // work each other's patches.
  AITractor* tractor = AITractor::Instance.get();
  fields::RiceReaction(this, other->sceneObject()->tag(), other, fields::Side::Rival,
                       tractor ? &tractor->Check : nullptr, tractor ? tractor->Chona : nullptr);
}

}  // namespace game
