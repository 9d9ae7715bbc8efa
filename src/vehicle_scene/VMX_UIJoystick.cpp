#include "vehicle_scene/VMX_UIJoystick.h"

#include <cmath>

#include "platform/ui/RectTransform.h"

namespace game {

void VMX_UIJoystick::Start() { RefreshPosition(); }

void VMX_UIJoystick::RefreshPosition() {
  if (!backgroundSprite.exists()) return;
  joystickPosition = backgroundSprite->screenCenter();
}

void VMX_UIJoystick::OnEnable() { Centre(); }

void VMX_UIJoystick::OnDisable() { Centre(); }

void VMX_UIJoystick::Centre() {
  inputVector = engine::Vector2(0.0f, 0.0f);
  if (handleSprite.exists()) handleSprite->anchoredPosition = engine::Vector2(0.0f, 0.0f);
}

void VMX_UIJoystick::OnPointerDown(const engine::PointerEventData&) {
  // Nothing moves on a press; the base's centre is only taken again, since the window (and the
  // canvas scale with it) may have changed since the first frame.
  RefreshPosition();
}

void VMX_UIJoystick::OnPointerUp(const engine::PointerEventData&) { Centre(); }

void VMX_UIJoystick::OnDrag(const engine::PointerEventData& data) {
  if (!backgroundSprite.exists()) return;
  // The radius in canvas units places the knob; in screen pixels it measures the finger.
  const float radius = backgroundSprite->rect().width * 0.5f;
  const float radiusOnScreen = radius * backgroundSprite->screenScale();
  if (radiusOnScreen <= 0.0f) return;
  const engine::Vector2 d = data.position - joystickPosition;
  const float length = std::hypot(d.x, d.y);
  if (length > radiusOnScreen)
    inputVector = length > 0.00001f ? engine::Vector2(d.x / length, d.y / length) : engine::Vector2(0.0f, 0.0f);
  else
    inputVector = engine::Vector2(d.x / radiusOnScreen, d.y / radiusOnScreen);
  if (handleSprite.exists()) handleSprite->anchoredPosition = engine::Vector2(inputVector.x * radius, inputVector.y * radius);
}

}  // namespace game
