#pragma once

#include "platform/core/Component.h"

namespace game {

// Spins a decorative wheel about its own x axis by Speed degrees each frame (menus, showroom).
class TyreRotation : public engine::Component {
 public:
  float Speed = 0.0f;  // degrees per frame

  void Update() override;
};

}  // namespace game
