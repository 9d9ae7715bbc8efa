#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace engine {

// A click target: onClick runs on a pointer click (down and up on it) while it is interactable
// and active.
class Button : public Selectable {
 public:
  UiEvent<> onClick;

  // What a click does, for code (scenarios, keyboard shortcuts): runs onClick when the button is
  // active and interactable; returns whether it ran.
  bool Press();

  void OnPointerClick(const PointerEventData&) override;
};

}  // namespace engine
