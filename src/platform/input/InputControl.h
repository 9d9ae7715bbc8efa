#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Vector2.h"
#include "platform/input/InputTypes.h"

namespace engine {

class InputDevices;

// One control of one device, as a binding path names it, resolved once so that reading it each
// frame is a switch and an array index.
//
// Paths: "<Device>/control" or "<Device>/control/part", case-insensitive, e.g. "<Keyboard>/w",
// "<Keyboard>/shift" (either shift key), "<Mouse>/delta", "<Mouse>/scroll/y", "<Gamepad>/rightTrigger",
// "<Gamepad>/leftStick/x", "<Gamepad>/leftStick/down", "<Gamepad>/dpad/up", "<SteeringWheel>/steer",
// "<SteeringWheel>/shifter3", "<SteeringWheel>/button7", "<XRController>{RightHand}/trigger"
// (without a hand, both controllers). Two-dimensional controls (mouse position, delta and scroll,
// sticks, d-pads, thumbsticks) split into x, y and the one-sided up, down, left, right.
class InputControl {
 public:
  // Every control the path names; empty when it names none.
  static std::vector<InputControl> Resolve(std::string_view path);

  int dimensions() const;  // 1 or 2
  // The value now; a one-dimensional control reads (v, 0). Disconnected devices read zero.
  Vector2 Read(const InputDeviceState& state) const;
  // Sets the control through the device writers (so their clamping applies). One-dimensional
  // controls take value.x; a part of a two-dimensional control changes only that part.
  void Write(InputDevices& devices, Vector2 value) const;

 private:
  enum class Kind : std::uint8_t {
    Key,
    MousePosition, MouseDelta, MouseScroll, MouseButton,
    GamepadStick, GamepadTrigger, GamepadButton, GamepadDpad,
    WheelAxis, WheelButton, WheelDpad,
    XRThumbstick, XRTrigger, XRGrip, XRButton,
  };
  enum class Part : std::uint8_t { Whole, X, Y, Up, Down, Left, Right };

  InputControl(Kind kind, int index, int hand = 0, Part part = Part::Whole)
      : kind_(kind), part_(part), index_(index), hand_(hand) {}
  Vector2 ReadWhole(const InputDeviceState& state) const;
  bool twoDimensional() const;

  Kind kind_;
  Part part_;
  int index_;  // key, button, axis or stick index within the device
  int hand_;   // XR controllers
};

}  // namespace engine
