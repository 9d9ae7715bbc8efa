/*
 * Derives a widget's state from its interactable flag, the canvas groups above it and two pointer
 * counters, and fades the target graphic to that state's colour. Pointer events apply the state at
 * once; Update advances the fade and compares the state with the last applied one, which catches
 * changes made in a canvas group.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

namespace engine {

void Selectable::setInteractable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  // A press does not survive switching off, but hovering_ is kept, so a widget switched on again
  // under the pointer highlights straight away.
  if (!on) pressing_ = 0;
  if (isActiveAndEnabled()) ApplyState(false);
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::InteractableAt(sceneObject()); }

SelectionState Selectable::currentState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pressing_ > 0) return SelectionState::Pressed;
  if (hovering_ > 0) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() { ApplyState(true); }

void Selectable::OnDisable() {
  hovering_ = 0;
  pressing_ = 0;
  if (transition == SelectableTransition::ColorTint)
    if (Graphic* g = targetGraphic.get()) g->CrossFadeColor(Color::white, 0.0f);
  appliedOnce_ = false;
}

void Selectable::Update() {
  if (Graphic* g = targetGraphic.get()) g->UpdateFade(Time::unscaledDeltaTime);
  if (!appliedOnce_ || currentState() != applied_) ApplyState(false);
}

void Selectable::ApplyState(bool instant) {
  // Recorded before the early returns, so that a widget without a tint or graphic does not reapply
  // its state every frame.
  applied_ = currentState();
  appliedOnce_ = true;
  if (transition != SelectableTransition::ColorTint) return;
  Graphic* g = targetGraphic.get();
  if (!g) return;
  Color c = colors.normalColor;
  switch (applied_) {
    case SelectionState::Normal: c = colors.normalColor; break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Selected: c = colors.selectedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
  }
  g->CrossFadeColor(c * colors.colorMultiplier, instant ? 0.0f : colors.fadeDuration);
}

void Selectable::OnPointerEnter(const PointerEventData&) {
  ++hovering_;
  ApplyState(false);
}

void Selectable::OnPointerExit(const PointerEventData&) {
  // Pointers are counted, so with two over the widget it stays highlighted when one leaves. The
  // guard stops an exit that follows a reset in OnDisable from making the count negative.
  if (hovering_ > 0) --hovering_;
  ApplyState(false);
}

void Selectable::OnPointerDown(const PointerEventData&) {
  ++pressing_;
  ApplyState(false);
}

void Selectable::OnPointerUp(const PointerEventData&) {
  if (pressing_ > 0) --pressing_;
  ApplyState(false);
}

}  // namespace engine
