#pragma once

#include "platform/core/Component.h"

namespace game {

// In the first scene: asks the analytics platform to check its dependencies and reports the
// outcome in the log. The check completes on a worker thread; its completion only logs.
class InitilizeFirebase : public engine::Component {
 public:
  void Start() override;
};

}  // namespace game
