#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputAction.h"

namespace engine {

class InputActionAsset;

// A named group of actions ("Vehicle", "Camera", "Optional") that is switched on and off together.
class InputActionMap {
 public:
  explicit InputActionMap(std::string name) : name_(std::move(name)) {}
  InputActionMap(const InputActionMap&) = delete;
  InputActionMap& operator=(const InputActionMap&) = delete;

  const std::string& name() const { return name_; }
  InputActionAsset* asset() const { return asset_; }

  // A new action, or the existing one of that name (whatever its type).
  InputAction& AddAction(std::string_view name, InputActionType type = InputActionType::Button);
  // By name, case-insensitively; nullptr when there is none.
  InputAction* FindAction(std::string_view name) const;
  const std::vector<std::unique_ptr<InputAction>>& actions() const { return actions_; }

  void Enable();
  void Disable();
  bool enabled() const;  // some action of it is enabled

 private:
  friend class InputActionAsset;
  std::string name_;
  InputActionAsset* asset_ = nullptr;
  std::vector<std::unique_ptr<InputAction>> actions_;
};

}  // namespace engine
