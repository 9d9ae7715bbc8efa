#include "gameplay/ChonaAI.h"

#include <string_view>

#include "gameplay/AITractor.h"
#include "gameplay/FieldTasks.h"
#include "gameplay/GameKeys.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

namespace game {

void ChonaAI::Start() { fields::PrepareRicePatch(sceneObject(), RiceLevel(), fields::Side::Rival); }

void ChonaAI::OnTriggerEnter(engine::Collider* other) {
  if (!enabled() || !engine::Exists(other) || !other->sceneObject()) return;
  // The rival's rice implements carry the player's task tags with an "AI" prefix, so the two strips
  // never work each other's patches.
  const std::string_view tag = other->sceneObject()->tag();
  std::string_view task;
  if (tag == "AIHall") task = "Hall";
  else if (tag == "AIWater") task = "water";
  else if (tag == "AISeed") task = "Seed";
  else if (tag == "AISpray") task = "Spray";
  else if (tag == "AICutting") task = "Cutting";
  else return;
  AITractor* tractor = AITractor::Instance.get();
  fields::RiceReaction(this, task, other, fields::Side::Rival, tractor ? &tractor->Check : nullptr,
                       tractor ? tractor->Chona : nullptr);
}

}  // namespace game
