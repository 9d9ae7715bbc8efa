#include "gameplay/CornField.h"

#include "gameplay/CornPlayer.h"
#include "gameplay/FieldTasks.h"
#include "gameplay/GameKeys.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

namespace game {

void CornField::Start() { fields::PrepareCornPatch(sceneObject(), CornLevel()); }

void CornField::OnTriggerEnter(engine::Collider* other) {
  // The engine tells disabled components of triggers too; a stopped patch must not count again.
  if (!enabled() || !engine::Exists(other) || !other->sceneObject()) return;
  CornPlayer* tractor = CornPlayer::Instance.get();
  fields::CornReaction(this, other->sceneObject()->tag(), other, fields::Side::Player,
                       tractor ? &tractor->Check : nullptr);
}

}  // namespace game
