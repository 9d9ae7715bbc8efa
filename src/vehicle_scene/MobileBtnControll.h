#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerHandlers.h"

namespace engine {
class Button;
class Slider;
}  // namespace engine

namespace game {

// One on-screen pedal or button (gas, brake, handbrake, boost, left, right). A finger on it ramps
// `input` up at Sensitivity per second in the late tick, letting go ramps it down at Gravity per
// second. With a slider on the same object (a gradual gas pedal) the value is the slider's while
// held and springs back to 0 on release.
class MobileBtnControll : public engine::Component, public engine::PointerHandler {
 public:
  engine::Ref<engine::Button> button;  // found on creation; may be absent
  engine::Ref<engine::Slider> slider;  // found on creation; may be absent

  float input = 0.0f;     // 0..1
  bool pressing = false;  // a finger is on it

  float Sensitivity = 10.0f;  // rise per second (VMX_Settings.UIButtonSensitivity)
  float Gravity = 10.0f;      // fall per second (VMX_Settings.UIButtonGravity)

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  void OnPointerDown(const engine::PointerEventData&) override;
  void OnPointerUp(const engine::PointerEventData&) override;

 private:
  void Release();
};

}  // namespace game
