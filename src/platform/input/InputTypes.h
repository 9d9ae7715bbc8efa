#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"

namespace engine {

// Keyboard keys the game and its bindings know. None is "no key" (an unknown name maps to it).
enum class Key : std::uint8_t {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  Space, Enter, Escape, Tab, Backspace,
  LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};
inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);

// "W", "w", "upArrow", "Up Arrow", "Alpha1", "1", "left shift", "Return", "F5" ... -> the key;
// Key::None when the name is unknown. Case, spaces, '_' and '-' do not matter.
Key KeyFromName(std::string_view name);
// The key's control name in binding paths ("w", "upArrow", "1", "leftShift", "f5"); "" for None.
std::string_view KeyName(Key key);

enum class MouseButton : std::uint8_t { Left, Right, Middle, Count };
inline constexpr std::size_t kMouseButtonCount = static_cast<std::size_t>(MouseButton::Count);

enum class GamepadButton : std::uint8_t {
  South, East, West, North,            // A B X Y on an Xbox pad
  LeftShoulder, RightShoulder,
  LeftStickPress, RightStickPress,
  DpadUp, DpadDown, DpadLeft, DpadRight,
  Start, Select,
  Count
};
inline constexpr std::size_t kGamepadButtonCount = static_cast<std::size_t>(GamepadButton::Count);

enum class GamepadStick : std::uint8_t { Left, Right };
enum class GamepadTrigger : std::uint8_t { Left, Right };

// A wheel with pedals and an H shifter (G920 class) is a generic device of axes and buttons; these
// are the indices that have names in binding paths. The backend normalises the pedals to
// 0 released .. 1 fully pressed and the wheel to -1 full left .. 1 full right.
inline constexpr std::size_t kSteeringWheelAxisCount = 8;
inline constexpr std::size_t kSteeringWheelButtonCount = 32;
enum class SteeringWheelAxis : std::uint8_t { Steer = 0, Throttle = 1, Brake = 2, Clutch = 3 };
enum class SteeringWheelButton : std::uint8_t {
  South = 0, East = 1, West = 2, North = 3,
  PaddleRight = 4, PaddleLeft = 5,
  Start = 6, Select = 7,
  RightStickPress = 8, LeftStickPress = 9,
  Shifter1 = 12, Shifter2 = 13, Shifter3 = 14, Shifter4 = 15, Shifter5 = 16, Shifter6 = 17,
  ShifterReverse = 18,
  DpadUp = 19, DpadDown = 20, DpadLeft = 21, DpadRight = 22,
};

// VR touch controllers (Quest class), one per hand.
enum class XRHand : std::uint8_t { Left, Right };
enum class XRButton : std::uint8_t { Primary, Secondary, ThumbstickPress, Menu, Count };  // A/X, B/Y
inline constexpr std::size_t kXRButtonCount = static_cast<std::size_t>(XRButton::Count);

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

// Screen positions are pixels with the origin at the bottom-left corner and y up, as the UI and
// the on-screen controls measure them; a backend with a top-left origin flips y.
struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;  // movement since the last frame
  TouchPhase phase = TouchPhase::Began;
};

struct KeyboardState {
  std::array<bool, kKeyCount> keys{};
};

struct MouseState {
  Vector2 position;  // pixels, bottom-left origin
  Vector2 delta;     // pixels moved this frame
  // Wheel movement this frame in Windows wheel units (120 per notch), the scale the zoom
  // processors of the action asset expect; the backend converts its notches.
  Vector2 scroll;
  std::array<bool, kMouseButtonCount> buttons{};
};

struct GamepadState {
  bool connected = false;
  Vector2 leftStick, rightStick;  // each component -1..1
  float leftTrigger = 0.0f, rightTrigger = 0.0f;  // 0..1
  std::array<bool, kGamepadButtonCount> buttons{};
};

struct SteeringWheelState {
  bool connected = false;
  std::array<float, kSteeringWheelAxisCount> axes{};  // -1..1
  std::array<bool, kSteeringWheelButtonCount> buttons{};
};

struct XRControllerState {
  bool connected = false;
  Vector2 thumbstick;  // each component -1..1
  float trigger = 0.0f, grip = 0.0f;  // 0..1
  std::array<bool, kXRButtonCount> buttons{};
};

struct AccelerometerState {
  bool present = false;  // the device has one
  bool enabled = false;  // the game switched it on (tilt steering)
  Vector3 acceleration;  // in g, as the device reports it
};

// Every device of one frame.
struct InputDeviceState {
  KeyboardState keyboard;
  MouseState mouse;
  GamepadState gamepad;
  SteeringWheelState steeringWheel;
  std::array<XRControllerState, 2> xr;  // indexed by XRHand
  std::vector<Touch> touches;
  AccelerometerState accelerometer;
  int screenWidth = 1920;
  int screenHeight = 1080;
};

}  // namespace engine
