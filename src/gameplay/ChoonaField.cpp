#include "gameplay/ChoonaField.h"

#include "gameplay/FieldTasks.h"
#include "gameplay/GameKeys.h"
#include "gameplay/PlayerTractor.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

namespace game {

void ChoonaField::Start() { fields::PrepareRicePatch(sceneObject(), RiceLevel(), fields::Side::Player); }

void ChoonaField::OnTriggerEnter(engine::Collider* other) {
  // The engine tells disabled components of triggers too; a stopped patch must not count again.
  if (!enabled() || !engine::Exists(other) || !other->sceneObject()) return;
  PlayerTractor* tractor = PlayerTractor::Instance.get();
  fields::RiceReaction(this, other->sceneObject()->tag(), other, fields::Side::Player,
                       tractor ? &tractor->Check : nullptr, tractor ? tractor->Chona : nullptr);
}

}  // namespace game
