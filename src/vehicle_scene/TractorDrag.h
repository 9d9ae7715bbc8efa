#pragma once

#include "platform/core/Component.h"
#include "platform/ui/PointerHandlers.h"

namespace game {

// The screen area behind the on-screen controls: a drag on it orbits the player's camera. It
// needs a raycast-target graphic on its object (an invisible image) to catch the pointer. Without
// on-screen controls the mouse orbits the camera through the input actions, so it removes itself.
class TractorDrag : public engine::Component, public engine::PointerHandler {
 public:
  void Awake() override;
  void OnDrag(const engine::PointerEventData& data) override;
};

}  // namespace game
