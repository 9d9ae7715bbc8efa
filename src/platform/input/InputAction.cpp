/*
 * Turns device readings into one value per action, and into press, perform and cancel state.
 * Enabling clears old state and registers the action with InputSystem; each evaluation then picks
 * the strongest binding, updates the press and queues at most one callback carrying a copy of the
 * state at that moment. Disabling unregisters first and raises its own cancel directly. The group
 * mask is looked up through the owning map and its asset.
 */
#include "platform/input/InputAction.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputActionMap.h"
#include "platform/input/InputSystem.h"

namespace engine {

namespace {

// A button lets go a little below where it pressed, so an analog trigger held at the press point
// does not chatter between performed and canceled.
constexpr float kReleaseFraction = 0.75f;

// Strength used to compare bindings and to test the press point. One-dimensional values are judged
// without their sign, so -0.8 beats 0.5.
float Magnitude(Vector2 v, InputActionType type) {
  return type == InputActionType::Vector2 ? v.magnitude() : std::fabs(v.x);
}

bool Same(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }

}  // namespace

InputAction::InputAction(std::string name, InputActionType type) : name_(std::move(name)), type_(type) {}

InputAction::~InputAction() { InputSystem::Unregister(this); }

std::string InputAction::fullName() const { return map_ != nullptr ? map_->name() + "/" + name_ : name_; }

InputBinding& InputAction::AddBinding(std::string_view path, std::string_view groups) {
  return AddBinding(InputBinding(path, groups));
}

InputBinding& InputAction::AddBinding(InputBinding binding) {
  // A deque does not move its elements when it grows at the end, so references returned earlier
  // stay valid.
  bindings_.push_back(std::move(binding));
  return bindings_.back();
}

InputBinding& InputAction::AddCompositeBinding(std::string_view composite, std::string_view groups, std::string* error) {
  std::optional<InputBinding> b = InputBinding::Composite(composite, error);
  if (!b) return AddBinding(InputBinding(std::string_view{}, groups));  // names nothing: reads zero
  b->WithGroups(groups);
  return AddBinding(std::move(*b));
}

bool InputAction::AddProcessors(std::string_view processors, std::string* error) {
  std::string problem;
  if (InputProcessor::ParseList(processors, processors_, problem)) return true;
  if (error != nullptr) *error = problem;
  return false;
}

// Zero, negative, infinite and NaN values are ignored and the previous press point stays.
void InputAction::SetPressPoint(float pressPoint) {
  if (std::isfinite(pressPoint) && pressPoint > 0.0f) pressPoint_ = pressPoint;
}

// Leaves enabled_ and phase_ alone; Enable and Disable set them afterwards.
void InputAction::ResetState() {
  value_ = Vector2::zero;
  magnitude_ = 0.0f;
  actuated_ = pressed_ = false;
  pressedThisFrame_ = releasedThisFrame_ = performedThisFrame_ = false;
  activeControl_.clear();
}

void InputAction::Enable() {
  if (enabled_) return;
  ResetState();
  enabled_ = true;
  phase_ = InputActionPhase::Waiting;
  InputSystem::Register(this);
}

void InputAction::Disable() {
  if (!enabled_) return;
  InputSystem::Unregister(this);
  // Taken before ResetState wipes both flags. Listeners of the cancel then see an action that is
  // already disabled and reads zero.
  const bool held = pressed_ || actuated_;
  ResetState();
  enabled_ = false;
  phase_ = InputActionPhase::Disabled;
  if (held) {
    CallbackContext ctx = Context(InputActionPhase::Canceled);
    ctx.control.clear();
    canceled.Raise(ctx);
  }
}

const std::string* InputAction::bindingMask() const {
  if (map_ == nullptr || map_->asset() == nullptr || map_->asset()->bindingMask().empty()) return nullptr;
  return &map_->asset()->bindingMask();
}

InputAction::CallbackContext InputAction::Context(InputActionPhase phase) const {
  CallbackContext ctx;
  ctx.action = const_cast<InputAction*>(this);
  ctx.phase = phase;
  ctx.control = activeControl_;
  ctx.time = Time::unscaledTime;
  ctx.value = value_;
  ctx.type = type_;
  return ctx;
}

void InputAction::Evaluate(const InputDeviceState& state, std::vector<Pending>& pending) {
  if (!enabled_) return;
  pressedThisFrame_ = releasedThisFrame_ = performedThisFrame_ = false;

  const std::string* mask = bindingMask();
  const int dims = type_ == InputActionType::Vector2 ? 2 : 1;
  Vector2 best;
  float bestMagnitude = 0.0f;
  const std::string* control = nullptr;
  for (const InputBinding& b : bindings_) {
    if (mask != nullptr && !b.InGroup(*mask)) continue;
    const InputBinding::Reading r = b.Read(state);
    // Into the action's own shape: an axis bound to a stick follows the stick's length.
    Vector2 v = dims == 2 ? (r.dimensions == 2 ? r.value : Vector2(r.value.x, 0.0f))
                          : Vector2(r.dimensions == 2 ? r.value.magnitude() : r.value.x, 0.0f);
    for (const InputProcessor& p : processors_) v = p.Apply(v, dims);
    const float m = Magnitude(v, type_);
    // Strictly greater, so on a tie the earlier binding wins, and zero or non-finite values are
    // not chosen.
    if (std::isfinite(m) && m > bestMagnitude) {
      best = v;
      bestMagnitude = m;
      control = r.control;
    }
  }

  const Vector2 previous = value_;
  value_ = best;
  magnitude_ = bestMagnitude;
  activeControl_ = bestMagnitude > 0.0f && control != nullptr ? *control : std::string();

  // With the default press point, 0.5 presses, 0.4 afterwards still holds, and anything below
  // 0.375 lets go. Value actions keep this state too.
  if (!pressed_ && magnitude_ > 0.0f && magnitude_ >= pressPoint_) {
    pressed_ = pressedThisFrame_ = true;
  } else if (pressed_ && (magnitude_ <= 0.0f || magnitude_ < pressPoint_ * kReleaseFraction)) {
    pressed_ = false;
    releasedThisFrame_ = true;
  }

  // The entry holds life_ weakly, so it can outlive the action and still tell that the action is
  // gone.
  auto queue = [&](InputActionPhase phase) { pending.push_back(Pending{life_, this, Context(phase)}); };
  if (type_ == InputActionType::Button) {
    if (pressedThisFrame_) {
      performedThisFrame_ = true;
      phase_ = InputActionPhase::Performed;
      queue(InputActionPhase::Performed);
    } else if (releasedThisFrame_) {
      phase_ = InputActionPhase::Waiting;
      queue(InputActionPhase::Canceled);
    }
    // Buttons leave before actuated_ is updated, so for them Disable depends on pressed_.
    return;
  }

  const bool actuated = magnitude_ > 0.0f;
  // The comparison is exact: the smallest change performs again, while a stick resting at one
  // non-zero value does not.
  if (actuated && (!actuated_ || !Same(previous, value_))) {
    performedThisFrame_ = true;
    phase_ = InputActionPhase::Performed;
    queue(InputActionPhase::Performed);
  } else if (!actuated && actuated_) {
    phase_ = InputActionPhase::Waiting;
    queue(InputActionPhase::Canceled);
  }
  actuated_ = actuated;
}

}  // namespace engine
