/*
 * Keeps an ordered list of owned actions, found by name without regard to case, and passes
 * enabling and disabling on to each of them in turn.
 */
#include "platform/input/InputActionMap.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts are needed because tolower is undefined for negative char values.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

InputAction& InputActionMap::AddAction(std::string_view name, InputActionType type) {
  if (InputAction* existing = FindAction(name)) return *existing;
  auto action = std::make_unique<InputAction>(std::string(name), type);
  action->map_ = this;
  actions_.push_back(std::move(action));
  // Each action has its own heap allocation, so this reference stays valid when the vector grows
  // on later adds.
  return *actions_.back();
}

InputAction* InputActionMap::FindAction(std::string_view name) const {
  for (const auto& a : actions_)
    if (SameName(a->name(), name)) return a.get();
  return nullptr;
}

void InputActionMap::Enable() {
  for (const auto& a : actions_) a->Enable();
}

void InputActionMap::Disable() {
  for (const auto& a : actions_) a->Disable();
}

bool InputActionMap::enabled() const {
  return std::any_of(actions_.begin(), actions_.end(), [](const auto& a) { return a->enabled(); });
}

}  // namespace engine
