#pragma once

#include "platform/core/Component.h"

namespace game {

// One patch of the player's rice field. Its children are the stages (0 untouched ground); it
// prepares them for the level and reacts once to the first implement tag that reaches it.
class ChoonaField : public engine::Component {
 public:
  void Start() override;
  void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace game
