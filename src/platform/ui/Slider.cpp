/*
 * Keeps a number within a range and mirrors it in the anchors of the fill and handle. Presses and
 * drags become a fraction along the track, then a value, and meet direct assignments in Set, which
 * clamps, redraws and notifies. The range is public and may change at any time, so reads clamp
 * again and Update redraws each frame.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace engine {

namespace {
bool Horizontal(SliderDirection d) { return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft; }
bool Reversed(SliderDirection d) { return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom; }
}  // namespace

float Slider::Clamp(float v) const {
  const float lo = Mathf::Min(minValue, maxValue), hi = Mathf::Max(minValue, maxValue);
  // NaN and both infinities become the lower bound; taking lo and hi by size lets minValue exceed
  // maxValue.
  if (!std::isfinite(v)) v = lo;
  v = Mathf::Clamp(v, lo, hi);
  if (wholeNumbers) v = Mathf::Round(v);
  return v;
}

float Slider::value() const { return Clamp(value_); }
void Slider::setValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
  if (Mathf::Approximately(minValue, maxValue)) return 0.0f;
  return Mathf::InverseLerp(minValue, maxValue, value());
}

void Slider::setNormalizedValue(float n) { setValue(Mathf::Lerp(minValue, maxValue, n)); }

void Slider::Set(float v, bool notify) {
  const float nv = Clamp(v);
  const bool changed = nv != value_;
  value_ = nv;
  UpdateVisuals();
  // Runs last, so a listener that reads the slider sees the new value and visuals.
  if (changed && notify) onValueChanged.Invoke(nv);
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

void Slider::Update() {
  Selectable::Update();
  UpdateVisuals();  // min, max or direction may have been changed by hand
}

void Slider::UpdateVisuals() {
  const int axis = Horizontal(direction) ? 0 : 1;
  const bool rev = Reversed(direction);
  const float n = normalizedValue();
  if (RectTransform* fill = fillRect.get()) {
    Vector2 mn{0, 0}, mx{1, 1};
    // A reversed fill grows from the far end: n of 0.25 spans 0.75 to 1, and the handle sits at
    // 0.75.
    if (rev) mn[axis] = 1.0f - n;
    else mx[axis] = n;
    fill->anchorMin = mn;
    fill->anchorMax = mx;
  }
  if (RectTransform* handle = handleRect.get()) {
    Vector2 mn{0, 0}, mx{1, 1};
    mn[axis] = mx[axis] = rev ? 1.0f - n : n;
    handle->anchorMin = mn;
    handle->anchorMax = mx;
  }
}

void Slider::SetFromPointer(Vector2 screen) {
  RectTransform* area = nullptr;
  // The handle's anchors are resolved against its parent, so measuring along that same rectangle
  // puts the handle under the pointer.
  if (RectTransform* h = handleRect.get()) area = h->parentRectTransform();
  if (!area)
    if (RectTransform* f = fillRect.get()) area = f->parentRectTransform();
  if (!area) area = GetComponent<RectTransform>();
  if (!area) return;
  const int axis = Horizontal(direction) ? 0 : 1;
  const Rect r = area->rect();
  const float len = axis == 0 ? r.width : r.height;
  if (len <= 0.0f) return;
  const Vector2 local = area->ScreenToLocal(screen);
  // On a track 200 wide with xMin -100, a local x of 50 gives 150 / 200 = 0.75, or 0.25 when
  // reversed. Presses beyond the ends clamp to 0 or 1.
  float n = Mathf::Clamp01((local[axis] - (axis == 0 ? r.xMin() : r.yMin())) / len);
  if (Reversed(direction)) n = 1.0f - n;
  setNormalizedValue(n);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
  // Tested on each drag event, so a slider switched off during a drag stops following the pointer.
  if (!IsInteractable()) return;
  SetFromPointer(e.position);
}

}  // namespace engine
