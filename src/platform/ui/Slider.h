#pragma once

#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace engine {

class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between minValue and maxValue (rounded when wholeNumbers), set by pressing or dragging
// along it. fillRect is stretched from the start to the value, handleRect is anchored at it; the
// pointer maps along the handle's parent (or the fill's parent, or the slider itself).
class Slider : public Selectable {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  UiEvent<float> onValueChanged;

  float value() const;
  void setValue(float v);               // notifies when the value changes
  void SetValueWithoutNotify(float v);  // moves the value and the visuals, no callback
  float normalizedValue() const;
  void setNormalizedValue(float n);

  void OnEnable() override;
  void Update() override;
  void OnPointerDown(const PointerEventData&) override;
  void OnDrag(const PointerEventData&) override;

  // Positions fill and handle for the current value.
  void UpdateVisuals();

 private:
  float Clamp(float v) const;
  void Set(float v, bool notify);
  void SetFromPointer(Vector2 screen);
  float value_ = 0.0f;
};

}  // namespace engine
