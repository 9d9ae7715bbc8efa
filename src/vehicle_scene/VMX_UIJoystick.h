#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector2.h"
#include "platform/ui/PointerHandlers.h"

namespace engine {
class Camera;
class RectTransform;
}  // namespace engine

namespace game {

// The on-screen joystick: dragging on it moves the knob inside the base; inputVector is the knob's
// offset over the base's radius (length at most 1). Letting go centres it.
class VMX_UIJoystick : public engine::Component, public engine::PointerHandler {
 public:
  engine::Ref<engine::RectTransform> backgroundSprite;  // the base
  engine::Ref<engine::RectTransform> handleSprite;      // the knob (a child of the base)
  // The camera a world-space canvas is seen through. Our canvases are screen overlays, whose
  // positions are screen pixels already, so it is not needed to find the base's centre.
  engine::Ref<engine::Camera> _refCam;
  engine::Vector2 joystickPosition;  // the base centre, screen pixels
  engine::Vector2 inputVector;

  float InputHorizontal() const { return inputVector.x; }
  float InputVertical() const { return inputVector.y; }

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  void OnPointerDown(const engine::PointerEventData&) override;
  void OnPointerUp(const engine::PointerEventData&) override;
  void OnDrag(const engine::PointerEventData& data) override;

 private:
  void Centre();
  void RefreshPosition();
};

}  // namespace game
