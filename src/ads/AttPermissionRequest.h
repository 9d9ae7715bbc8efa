#pragma once

#include "platform/core/Component.h"

namespace game {

// The iOS tracking-permission request; this game asks for nothing.
class AttPermissionRequest : public engine::Component {
 public:
  void Awake() override {}
};

}  // namespace game
