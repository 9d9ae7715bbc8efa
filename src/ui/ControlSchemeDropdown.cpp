/*
 * Keeps the dropdown and the shared control-scheme setting in step both ways: a pick goes out
 * through the value listener, and every LateUpdate pulls the current setting back in.
 */
#include "ui/ControlSchemeDropdown.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Dropdown.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle_scene/MainAllController.h"

namespace game {

const char* const ControlSchemeDropdown::kOptions[4] = {"Touch buttons", "Tilt steering", "Steering wheel", "Joystick"};

void ControlSchemeDropdown::Awake() {
  auto* dropdown = GetComponent<engine::Dropdown>();
  if (!dropdown) return;
  // Options already set on the dropdown win; these captions only fill an empty list.
  if (dropdown->options.empty()) dropdown->options.assign(std::begin(kOptions), std::end(kOptions));
  token_ = dropdown->onValueChanged.AddListener([](int index) {
    if (index >= 0 && index <= 3) MainAllController::SetMobileController(static_cast<MobileController>(index));
  });
  Follow();
}

void ControlSchemeDropdown::OnDestroy() {
  if (auto* dropdown = GetComponent<engine::Dropdown>(); dropdown && token_) dropdown->onValueChanged.RemoveListener(token_);
}

void ControlSchemeDropdown::LateUpdate() {
  Follow();
  // Switched off (no touch controls), the whole picker fades, caption and arrow included.
  if (auto* dropdown = GetComponent<engine::Dropdown>())
    if (auto* group = GetComponent<engine::CanvasGroup>()) group->alpha = dropdown->interactable() ? 1.0f : disabledAlpha;
}

void ControlSchemeDropdown::Follow() {
  auto* dropdown = GetComponent<engine::Dropdown>();
  const VMX_Settings* settings = VMX_Settings::Instance();
  // While the list is open the value is left alone, so following the setting cannot move the
  // selection during a pick.
  if (!dropdown || !settings || dropdown->isExpanded()) return;
  const int scheme = static_cast<int>(settings->mobileController);
  // Without the silent setter, the listener would send the scheme just read straight back to
  // SetMobileController.
  if (dropdown->value() != scheme) dropdown->SetValueWithoutNotify(scheme);
}

}  // namespace game
