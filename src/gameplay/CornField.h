#pragma once

#include "platform/core/Component.h"

namespace game {

// One patch of the player's corn field; stage 2 holds collider children, stage 3 the seeds.
class CornField : public engine::Component {
 public:
  void Start() override;
  void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace game
