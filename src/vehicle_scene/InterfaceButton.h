#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "vehicle/VMX_Inputs.h"

namespace game {

// The on-screen controls. They combine pedals, wheel, joystick and tilt into `mobileInputs` every
// frame; the input manager copies that record while on-screen controls are switched on.
class InterfaceButton : public engine::Component {
 public:
  // One record for the whole run; it keeps its last values while the controls are off.
  static inline const std::shared_ptr<VMX_Inputs> mobileInputs = std::make_shared<VMX_Inputs>();
};

}  // namespace game
