#pragma once

#include "platform/core/Component.h"

namespace game {

// On a panel: while it is open the bottom-left rectangle replaces the top banner.
class RectangleAds : public engine::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace game
