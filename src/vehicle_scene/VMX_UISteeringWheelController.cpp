/*
 * Turns touches into a steering angle and a rounded input value. The pointer handlers registered
 * in Awake() just record the press and the touch position; LateUpdate() does the turning. It
 * publishes `input` first and then lets UpdateWheel() change the angle, so `input` reflects the
 * angle left by the previous pass. While pressed, the angle follows the touch; otherwise it runs
 * back to zero.
 */
#include "vehicle_scene/VMX_UISteeringWheelController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Mathf.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "vehicle/VMX_Settings.h"

namespace game {

namespace {

// Missing settings count as another scheme, which leaves the wheel idle.
bool SteeringWheelScheme() {
  const VMX_Settings* settings = VMX_Settings::Instance();
  return settings && settings->mobileController == MobileController::SteeringWheel;
}

// Unsigned angle between two vectors in degrees; 0 when either has no length.
float AngleBetween(engine::Vector2 a, engine::Vector2 b) {
  const double la = std::hypot(a.x, a.y), lb = std::hypot(b.x, b.y);
  if (la < 1e-6 || lb < 1e-6) return 0.0f;
  // Rounding can push the cosine of nearly parallel vectors just past 1, where acos returns NaN;
  // the clamp prevents that.
  const double c = std::clamp((double(a.x) * b.x + double(a.y) * b.y) / (la * lb), -1.0, 1.0);
  return static_cast<float>(std::acos(c) * 180.0 / 3.14159265358979323846);
}

}  // namespace

void VMX_UISteeringWheelController::Awake() {
  if (!steeringWheelTexture.exists()) steeringWheelTexture = engine::Ref<engine::Image>(GetComponent<engine::Image>());
  // The texture is settled first because the rect and the canvas group are looked up on its
  // object, which need not be this one.
  engine::SceneObject* wheel = steeringWheelTexture.exists() ? steeringWheelTexture->sceneObject() : sceneObject();
  if (!steeringWheelRect.exists()) steeringWheelRect = engine::Ref<engine::RectTransform>(engine::RectTransform::Of(wheel));
  if (!steeringWheelCanvasGroup.exists())
    steeringWheelCanvasGroup = engine::Ref<engine::CanvasGroup>(wheel->GetComponent<engine::CanvasGroup>());
  RefreshCenter();

  // An assigned trigger is kept, then one already on this object is used, and a new one is added
  // as the last resort.
  if (!eventTrigger.exists()) {
    engine::EventTrigger* trigger = GetComponent<engine::EventTrigger>();
    if (!trigger) trigger = sceneObject()->AddComponent<engine::EventTrigger>();
    eventTrigger = engine::Ref<engine::EventTrigger>(trigger);
  }
  // The trigger may sit on another object and outlive the wheel.
  const engine::Ref<VMX_UISteeringWheelController> self(this);
  eventTrigger->AddListener(engine::EventTriggerType::PointerDown, [self](const engine::PointerEventData& d) {
    if (self.exists()) self->OnWheelPressed(d);
  });
  eventTrigger->AddListener(engine::EventTriggerType::Drag, [self](const engine::PointerEventData& d) {
    if (self.exists()) self->OnWheelDragged(d);
  });
  eventTrigger->AddListener(engine::EventTriggerType::PointerUp, [self](const engine::PointerEventData& d) {
    if (self.exists()) self->OnWheelReleased(d);
  });
}

void VMX_UISteeringWheelController::OnEnable() {
  // Drops a press that was still held when the component was disabled. The wheel angle is kept, so
  // a turned wheel carries on back to straight.
  steeringWheelPressed = false;
  input = 0.0f;
}

void VMX_UISteeringWheelController::RefreshCenter() {
  if (!steeringWheelRect.exists()) return;
  const engine::Vector3 p = steeringWheelRect->position();
  steeringWheelCenter = engine::Vector2(p.x, p.y);
}

// The angle has no sign: a touch directly right of the centre and one directly left both give 90.
// UpdateWheel() works out the direction from the side touched.
float VMX_UISteeringWheelController::TouchAngle() const {
  return AngleBetween(engine::Vector2(0.0f, 1.0f), steeringWheelTouchPos - steeringWheelCenter);
}

void VMX_UISteeringWheelController::OnWheelPressed(const engine::PointerEventData& data) {
  // The centre is taken again at each press: the window (and with it the canvas scale) may have
  // changed since creation, and the pivot does not move while the wheel turns.
  RefreshCenter();
  steeringWheelPressed = true;
  steeringWheelTouchPos = data.position;
  // Taking the angle at the press as the starting point means the wheel turns by later movement
  // and does not jump to the finger.
  steeringWheelTempAngle = TouchAngle();
}

void VMX_UISteeringWheelController::OnWheelDragged(const engine::PointerEventData& data) {
  steeringWheelTouchPos = data.position;
}

void VMX_UISteeringWheelController::OnWheelReleased(const engine::PointerEventData&) {
  steeringWheelPressed = false;
}

void VMX_UISteeringWheelController::LateUpdate() {
  if (!SteeringWheelScheme()) return;
  // Hundredths, halves to even.
  const double turn = steeringWheelMaximumsteerAngle != 0.0f ? double(steeringWheelAngle) / steeringWheelMaximumsteerAngle : 0.0;
  // 100 degrees of a 270 degree lock is 0.3704, which becomes 0.37.
  input = static_cast<float>(std::nearbyint(turn * 100.0) / 100.0);
  UpdateWheel();
}

void VMX_UISteeringWheelController::UpdateWheel() {
  engine::SceneObject* wheel = steeringWheelTexture.exists() ? steeringWheelTexture->sceneObject() : sceneObject();
  if (!steeringWheelCanvasGroup.exists() || !steeringWheelRect.exists() || !SteeringWheelScheme()) {
    if (wheel->activeSelf()) wheel->SetActive(false);
    return;
  }
  // A hidden wheel is just switched on in this pass; turning starts with the next one.
  if (!wheel->activeSelf()) {
    wheel->SetActive(true);
    return;
  }

  if (steeringWheelPressed) {
    steeringWheelNewAngle = TouchAngle();
    const engine::Vector2 d = steeringWheelTouchPos - steeringWheelCenter;
    // Close to the centre a tiny movement swings the angle widely, so it is not applied. The last
    // angle is still stored below, so leaving the dead zone causes no jump.
    if (std::hypot(d.x, d.y) > steeringWheelCenterDeadZoneRadius) {
      const float change = steeringWheelNewAngle - steeringWheelTempAngle;
      // On the right half, a clockwise move from 30 to 50 adds 20. On the left half, clockwise
      // runs from 50 to 30, a change of -20, and subtracting it also adds 20.
      if (steeringWheelTouchPos.x > steeringWheelCenter.x)
        steeringWheelAngle += change;
      else
        steeringWheelAngle -= change;
    }
    // The maximum must not be negative, since std::clamp needs its low bound no higher than its
    // high one.
    steeringWheelAngle = std::clamp(steeringWheelAngle, -steeringWheelMaximumsteerAngle, steeringWheelMaximumsteerAngle);
    steeringWheelTempAngle = steeringWheelNewAngle;
  } else if (!engine::Mathf::Approximately(steeringWheelAngle, 0.0f)) {
    // With the default speed of 20, an angle under 20 degrees snaps to zero. Above that, a 0.016 s
    // frame moves it 32 degrees, so 100 becomes 68.
    if (std::fabs(steeringWheelAngle) < steeringWheelResetPosSpeed)
      steeringWheelAngle = 0.0f;
    else
      steeringWheelAngle = engine::Mathf::MoveTowards(steeringWheelAngle, 0.0f,
                                                      steeringWheelResetPosSpeed * engine::Time::deltaTime * 100.0f);
  }
  steeringWheelRect->setLocalEulerAngles(engine::Vector3(0.0f, 0.0f, -steeringWheelAngle));
}

}  // namespace game
