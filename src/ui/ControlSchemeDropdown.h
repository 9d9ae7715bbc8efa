#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace game {

// The driving canvas's control-scheme picker, on the object of its Dropdown. Picking option i
// switches the on-screen controls to scheme i (touch buttons, tilt, steering wheel, joystick);
// whenever the scheme changes elsewhere (the race applies the player's stored choice) the caption
// follows, so the picker never shows a scheme that is not in use. With a canvas group on the same
// object the picker fades as a whole while it cannot be used.
class ControlSchemeDropdown : public engine::Component {
 public:
  // The option captions, in scheme order.
  static const char* const kOptions[4];

  float disabledAlpha = 0.45f;

  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  void Follow();
  engine::Event<int>::Token token_ = 0;
};

}  // namespace game
