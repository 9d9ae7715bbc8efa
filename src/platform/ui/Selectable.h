#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerHandlers.h"

namespace engine {

class Graphic;

enum class SelectableTransition { None, ColorTint };

struct ColorBlock {
  Color normalColor = Color::white;
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.0f;
  float fadeDuration = 0.1f;  // seconds, unscaled
};

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

// Base of the interactive widgets. Tints targetGraphic (default: the Graphic on the same object)
// by its state: disabled when not interactable (itself or through a canvas group), pressed while
// a pointer that went down on it is still down, highlighted while a pointer hovers, else normal.
// The event system gives a non-interactable widget no down, up, click or drag.
class Selectable : public Component, public PointerHandler {
 public:
  SelectableTransition transition = SelectableTransition::ColorTint;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;

  bool interactable() const { return interactable_; }
  void setInteractable(bool on);
  // interactable and every canvas group above allows it.
  bool IsInteractable() const;
  SelectionState currentState() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void OnPointerEnter(const PointerEventData&) override;
  void OnPointerExit(const PointerEventData&) override;
  void OnPointerDown(const PointerEventData&) override;
  void OnPointerUp(const PointerEventData&) override;

  bool isPointerInside() const { return hovering_ > 0; }
  bool isPointerDown() const { return pressing_ > 0; }

 protected:
  // Applies the state's tint now (instant = no fade).
  void ApplyState(bool instant);

 private:
  bool interactable_ = true;
  int hovering_ = 0;  // pointers over it
  int pressing_ = 0;  // pointers that went down on it and are still down
  SelectionState applied_ = SelectionState::Normal;
  bool appliedOnce_ = false;
};

}  // namespace engine
