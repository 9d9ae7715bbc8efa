#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector2.h"
#include "platform/ui/PointerHandlers.h"

namespace engine {
class CanvasGroup;
class EventTrigger;
class Image;
class RectTransform;
}  // namespace engine

namespace game {

// The on-screen steering wheel. A finger on it turns it by the change of the touch's angle around
// the wheel's centre; let go, it spins back to straight. `input` is the turn over full lock, in
// hundredths. It works only in the steering-wheel scheme and needs a canvas group on its object.
class VMX_UISteeringWheelController : public engine::Component {
 public:
  engine::Ref<engine::Image> steeringWheelTexture;  // default: the image on this object
  float input = 0.0f;                               // -1..1 in steps of 0.01
  float steeringWheelAngle = 0.0f;                  // degrees, right positive
  float steeringWheelMaximumsteerAngle = 270.0f;    // degrees at full lock
  float steeringWheelResetPosSpeed = 20.0f;         // x 100 degrees per second when released
  float steeringWheelCenterDeadZoneRadius = 5.0f;   // screen pixels
  engine::Ref<engine::RectTransform> steeringWheelRect;
  engine::Ref<engine::CanvasGroup> steeringWheelCanvasGroup;
  float steeringWheelTempAngle = 0.0f;
  float steeringWheelNewAngle = 0.0f;
  bool steeringWheelPressed = false;
  engine::Vector2 steeringWheelCenter;    // screen pixels
  engine::Vector2 steeringWheelTouchPos;  // screen pixels
  engine::Ref<engine::EventTrigger> eventTrigger;

  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;

  // The pointer handlers registered on eventTrigger.
  void OnWheelPressed(const engine::PointerEventData& data);
  void OnWheelDragged(const engine::PointerEventData& data);
  void OnWheelReleased(const engine::PointerEventData& data);

 private:
  void UpdateWheel();
  // Angle between the screen's up axis and the touch seen from the centre, 0..180 degrees.
  float TouchAngle() const;
  void RefreshCenter();
};

}  // namespace game
