#pragma once

#include "platform/core/Component.h"

namespace game {

// One patch of the rival's corn field: the corn patch rules, counted for the rival.
class CornAiField : public engine::Component {
 public:
  void Start() override;
  void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace game
