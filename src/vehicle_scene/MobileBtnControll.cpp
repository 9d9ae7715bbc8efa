/*
 * Turns touches on one on-screen control into a value from 0 to 1. The pointer callbacks only flip
 * the held flag; the late tick does the arithmetic, ramping by frame time or copying the slider.
 * Enabling, disabling or losing interactability forces the value to zero, so no press is carried
 * over.
 */
#include "vehicle_scene/MobileBtnControll.h"

#include <algorithm>

#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "vehicle/VMX_Settings.h"

namespace game {

void MobileBtnControll::Awake() {
  button = engine::Ref<engine::Button>(GetComponent<engine::Button>());
  slider = engine::Ref<engine::Slider>(GetComponent<engine::Slider>());
  if (const VMX_Settings* settings = VMX_Settings::Instance()) {
    Sensitivity = settings->UIButtonSensitivity;
    Gravity = settings->UIButtonGravity;
  }
}

void MobileBtnControll::OnEnable() { Release(); }

void MobileBtnControll::OnDisable() { Release(); }

void MobileBtnControll::Release() {
  input = 0.0f;
  pressing = false;
  if (slider.exists()) slider->setValue(0.0f);
}

void MobileBtnControll::OnPointerDown(const engine::PointerEventData&) { pressing = true; }

void MobileBtnControll::OnPointerUp(const engine::PointerEventData&) { pressing = false; }

void MobileBtnControll::LateUpdate() {
  if (button.exists() && !button->IsInteractable()) {
    pressing = false;
    input = 0.0f;
    return;
  }
  if (slider.exists() && !slider->IsInteractable()) {
    pressing = false;
    input = 0.0f;
    slider->setValue(0.0f);
    return;
  }
  if (slider.exists()) {
    const float v = pressing ? slider->value() : 0.0f;
    input = v;
    slider->setValue(v);
  } else if (pressing) {
    // At the default rate of 10, a 0.02 s frame adds 0.2, so a full press takes about five frames;
    // the clamp below cuts off any overshoot.
    input += engine::Time::deltaTime * Sensitivity;
  } else {
    input -= engine::Time::deltaTime * Gravity;
  }
  input = std::clamp(input, 0.0f, 1.0f);
}

}  // namespace game
