#pragma once

#include "platform/core/Component.h"

namespace game {

// The driving canvas. Only its display type lives here for now; the scene manager and the
// customisation panel switch it.
class TractorInterface : public engine::Component {
 public:
  enum class DisplayType { Full = 0, Customization = 1, TopButtonsOnly = 2, Off = 3 };

  DisplayType displayType = DisplayType::Full;

  void SetDisplayType(DisplayType type) { displayType = type; }
};

}  // namespace game
