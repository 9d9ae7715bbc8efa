/*
 * Holds the list of enabled toggles and switches the others off when one turns on.
 */
#include "platform/ui/ToggleGroup.h"

#include <algorithm>

#include "platform/ui/Toggle.h"

namespace engine {

void ToggleGroup::Register(Toggle* t) {
  if (!t) return;
  // Both setGroup() and OnEnable() may register the same toggle, so duplicates are dropped.
  for (const auto& r : toggles_)
    if (r.get() == t) return;
  toggles_.push_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
  std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r.exists() || r.get() == t; });
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
  // Callbacks may register or unregister toggles, so the loop walks a copy.
  const auto copy = toggles_;
  for (const auto& r : copy) {
    Toggle* t = r.get();
    if (!t || t == on || !t->isOn_) continue;
    // Written directly, since Set() would apply the group's rule again.
    t->isOn_ = false;
    t->UpdateGraphic();
    if (notify) t->onValueChanged.Invoke(false);
  }
}

bool ToggleGroup::AnyTogglesOn() const { return ActiveToggle() != nullptr; }

Toggle* ToggleGroup::ActiveToggle() const {
  for (const auto& r : toggles_)
    if (Toggle* t = r.get(); t && t->isOn()) return t;
  return nullptr;
}

}  // namespace engine
