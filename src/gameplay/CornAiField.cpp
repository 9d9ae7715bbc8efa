#include "gameplay/CornAiField.h"

#include "gameplay/CornAiTractor.h"
#include "gameplay/FieldTasks.h"
#include "gameplay/GameKeys.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

namespace game {

void CornAiField::Start() { fields::PrepareCornPatch(sceneObject(), CornLevel()); }

void CornAiField::OnTriggerEnter(engine::Collider* other) {
  // Same tags as the player's patches: whichever tractor reaches a patch, it counts for its owner.
  if (!enabled() || !engine::Exists(other) || !other->sceneObject()) return;
  CornAiTractor* tractor = CornAiTractor::Instance.get();
  fields::CornReaction(this, other->sceneObject()->tag(), other, fields::Side::Rival,
                       tractor ? &tractor->Check : nullptr);
}

}  // namespace game
