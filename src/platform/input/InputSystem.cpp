#include "platform/input/InputSystem.h"

#include <algorithm>
#include <vector>

#include "platform/input/InputAction.h"

namespace engine {

namespace {
std::vector<InputAction*>& Enabled() {
  // Never destroyed: statics holding enabled assets (the input manager's) unregister at exit, after
  // this file's own statics would be gone.
  static auto* actions = new std::vector<InputAction*>();
  return *actions;
}
}  // namespace

void InputSystem::Register(InputAction* action) {
  auto& list = Enabled();
  if (action != nullptr && std::find(list.begin(), list.end(), action) == list.end()) list.push_back(action);
}

void InputSystem::Unregister(InputAction* action) { std::erase(Enabled(), action); }

std::size_t InputSystem::enabledActionCount() { return Enabled().size(); }

void InputSystem::FrameBegin() {
  if (frameOpen_) return;
  frameOpen_ = true;
  Update();
}

void InputSystem::FrameEnd() {
  if (!frameOpen_) return;
  frameOpen_ = false;
  InputDevices::current().NextFrame();
}

void InputSystem::Update() {
  const InputDeviceState& state = InputDevices::current().state();
  // Evaluate everything first, so a callback reading another action sees this frame's value.
  std::vector<InputAction::Pending> pending;
  for (InputAction* action : Enabled()) action->Evaluate(state, pending);
  for (InputAction::Pending& p : pending) {
    if (p.life.expired() || !p.action->enabled()) continue;
    if (p.context.performed()) {
      p.action->performed.Raise(p.context);
    } else {
      p.action->canceled.Raise(p.context);
    }
  }
}

}  // namespace engine
