/*
 * Keeps a toggle's state, its check mark and its group in step. Clicks and both setters end in
 * Set(), which applies the group's rule before the toggle's own callback runs. Enabling and
 * disabling add and remove it from the group's list.
 */
#include "platform/ui/Toggle.h"

#include "platform/ui/Graphic.h"
#include "platform/ui/ToggleGroup.h"

namespace engine {

void Toggle::setIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

ToggleGroup* Toggle::group() const { return group_.get(); }

void Toggle::setGroup(ToggleGroup* g) {
  // Leaving the old group first keeps the toggle from being listed in two groups.
  if (ToggleGroup* old = group_.get()) old->Unregister(this);
  group_ = g;
  if (g && isActiveAndEnabled()) g->Register(this);
}

void Toggle::Set(bool on, bool notify) {
  if (isOn_ == on) {
    UpdateGraphic();
    return;
  }
  // Stored before asking the group, so AnyTogglesOn() no longer counts this toggle when it is
  // being turned off.
  isOn_ = on;
  ToggleGroup* g = group_.get();
  if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
    // The last one on in a group that must keep one stays on.
    if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
      if (!isOn_) {
        isOn_ = true;
        UpdateGraphic();
        return;
      }
      // The others go off, with their callbacks, before this toggle reports its own change.
      g->NotifyToggleOn(this, notify);
    }
  }
  UpdateGraphic();
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::UpdateGraphic() {
  if (Graphic* g = graphic.get()) g->setEnabled(isOn_);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (ToggleGroup* g = group_.get()) g->Register(this);
  UpdateGraphic();
}

void Toggle::OnDisable() {
  Selectable::OnDisable();
  if (ToggleGroup* g = group_.get()) g->Unregister(this);
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  setIsOn(!isOn_);
}

}  // namespace engine
