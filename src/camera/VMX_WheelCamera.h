#pragma once

#include "platform/core/Component.h"

namespace game {

// Marks where the wheel view sits on a vehicle's model (usually low beside a front wheel).
class VMX_WheelCamera : public engine::Component {};

}  // namespace game
