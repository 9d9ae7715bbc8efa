#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {

class Toggle;

// At most one toggle of the group is on (exactly one unless allowSwitchOff).
class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;

  void Register(Toggle* t);
  void Unregister(Toggle* t);
  // A member turned on: the others go off (with their callbacks).
  void NotifyToggleOn(Toggle* t, bool notify);
  bool AnyTogglesOn() const;
  Toggle* ActiveToggle() const;

 private:
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
