#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Vector2.h"
#include "platform/input/InputBinding.h"
#include "platform/input/InputProcessor.h"
#include "platform/input/InputTypes.h"

namespace engine {

class InputActionMap;
class InputSystem;

// Button: a press (performed when it crosses the press point going up, canceled when it falls
// back below three quarters of it). Axis: a float value. Vector2: a 2-vector value.
enum class InputActionType { Button, Axis, Vector2 };
enum class InputActionPhase { Disabled, Waiting, Performed, Canceled };

// A named input of the game ("Vehicle/Throttle"). Enabled actions are evaluated by the
// InputSystem at the start of each frame: every binding is read, the binding with the largest
// magnitude wins (after all processors), and the callbacks fire there, on the main thread.
// Values stay as evaluated for the rest of the frame; a disabled action reads zero.
//
// Value actions (Axis, Vector2) are performed each time their value changes while it is not zero
// and canceled when it returns to zero. Every action also has the button view: IsPressed() is
// true while its magnitude is at or above the press point (0.5), with the same release point as
// buttons.
class InputAction {
 public:
  struct CallbackContext {
    InputAction* action = nullptr;
    InputActionPhase phase = InputActionPhase::Waiting;
    std::string control;  // path of the control that caused it; empty when disabling canceled it
    double time = 0.0;    // real time of the frame

    template <class T>
    T ReadValue() const {
      return InputAction::Convert<T>(value, type);
    }
    bool performed() const { return phase == InputActionPhase::Performed; }
    bool canceled() const { return phase == InputActionPhase::Canceled; }

    Vector2 value;  // one-dimensional values in x
    InputActionType type = InputActionType::Button;
  };

  explicit InputAction(std::string name, InputActionType type = InputActionType::Button);
  ~InputAction();
  InputAction(const InputAction&) = delete;
  InputAction& operator=(const InputAction&) = delete;

  const std::string& name() const { return name_; }
  InputActionType type() const { return type_; }
  InputActionMap* actionMap() const { return map_; }
  std::string fullName() const;  // "Vehicle/Throttle", or the name alone without a map

  // --- set-up -----------------------------------------------------------------------------------
  // References stay valid while the action lives (bindings are never removed).
  InputBinding& AddBinding(std::string_view path, std::string_view groups = {});
  InputBinding& AddBinding(InputBinding binding);
  // A composite ("1DAxis(minValue=0)"); add its parts with With(). Bad text gives a binding that
  // reads zero, with `error` set when given.
  InputBinding& AddCompositeBinding(std::string_view composite, std::string_view groups = {}, std::string* error = nullptr);
  const std::deque<InputBinding>& bindings() const { return bindings_; }
  // Processors applied to every binding's value after its own ones. False (nothing added) on bad text.
  bool AddProcessors(std::string_view processors, std::string* error = nullptr);
  void AddProcessor(const InputProcessor& processor) { processors_.push_back(processor); }
  void SetPressPoint(float pressPoint);  // > 0; default 0.5
  float pressPoint() const { return pressPoint_; }

  // --- state ------------------------------------------------------------------------------------
  void Enable();
  // Disabling a pressed or actuated action raises canceled once, so no listener keeps it held.
  void Disable();
  bool enabled() const { return enabled_; }
  InputActionPhase phase() const { return phase_; }

  // float: the axis or button value (a Vector2 action gives its length); Vector2: the vector (an
  // axis or button action gives (value, 0)).
  template <class T>
  T ReadValue() const {
    return Convert<T>(value_, type_);
  }
  float magnitude() const { return magnitude_; }
  bool IsPressed() const { return pressed_; }
  bool WasPressedThisFrame() const { return pressedThisFrame_; }
  bool WasReleasedThisFrame() const { return releasedThisFrame_; }
  bool WasPerformedThisFrame() const { return performedThisFrame_; }
  bool triggered() const { return performedThisFrame_; }
  // Path of the control driving the value now; empty while nothing actuates the action.
  const std::string& activeControl() const { return activeControl_; }

  Event<const CallbackContext&> performed;
  Event<const CallbackContext&> canceled;

  template <class T>
  static T Convert(Vector2 value, InputActionType type) {
    if constexpr (std::is_same_v<T, float>) {
      return type == InputActionType::Vector2 ? value.magnitude() : value.x;
    } else if constexpr (std::is_same_v<T, Vector2>) {
      return type == InputActionType::Vector2 ? value : Vector2(value.x, 0.0f);
    } else {
      static_assert(std::is_same_v<T, float> || std::is_same_v<T, Vector2>, "ReadValue<float> or ReadValue<Vector2>");
      return T{};
    }
  }

 private:
  friend class InputActionMap;
  friend class InputSystem;

  struct Pending {
    std::weak_ptr<void> life;
    InputAction* action;
    CallbackContext context;
  };
  // Reads the bindings and queues the callbacks this frame owes (InputSystem raises them).
  void Evaluate(const InputDeviceState& state, std::vector<Pending>& pending);
  CallbackContext Context(InputActionPhase phase) const;
  const std::string* bindingMask() const;
  void ResetState();

  std::string name_;
  InputActionType type_;
  InputActionMap* map_ = nullptr;
  std::deque<InputBinding> bindings_;
  std::vector<InputProcessor> processors_;
  float pressPoint_ = 0.5f;

  bool enabled_ = false;
  InputActionPhase phase_ = InputActionPhase::Disabled;
  Vector2 value_;
  float magnitude_ = 0.0f;
  bool actuated_ = false;
  bool pressed_ = false;
  bool pressedThisFrame_ = false;
  bool releasedThisFrame_ = false;
  bool performedThisFrame_ = false;
  std::string activeControl_;
  std::shared_ptr<char> life_ = std::make_shared<char>(0);  // lets queued callbacks see that it is gone
};

}  // namespace engine
