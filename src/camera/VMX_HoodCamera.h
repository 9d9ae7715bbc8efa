#pragma once

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace game {

// Marks where the hood view sits on a vehicle's model. The marker may carry its own rigid body.
class VMX_HoodCamera : public engine::Component {
 public:
  // Called when the hood view is entered. An interpolated marker body shows one step of jitter
  // right after the rig parents to it, so its interpolation is switched off for one physics step.
  void FixShake();

 private:
  engine::Routine FixShakeDelayed();
};

}  // namespace game
