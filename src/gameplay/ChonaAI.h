#pragma once

#include "platform/core/Component.h"

namespace game {

// One patch of the rival's rice field: reacts only to the rival's "AI" tags.
class ChonaAI : public engine::Component {
 public:
  void Start() override;
  void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace game
