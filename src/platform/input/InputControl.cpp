/*
 * Translates control paths into controls and moves values between those controls and the device
 * state. Resolve splits a path into device, optional usage, control and optional part, and returns
 * no controls, one, or two when a name covers both sides or hands. Read fetches the whole value
 * through ReadWhole and then narrows it to the part, while Write goes the other way, merging a
 * part into the current value before calling the device setters. One-dimensional values travel in
 * x with y at zero, and callers depend on that.
 */
#include "platform/input/InputControl.h"
#include "platform/core/Text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include "platform/input/InputDevices.h"

namespace engine {

namespace {


// "button12" with prefix "button" and limit 32 -> 12.
std::optional<int> NumberedName(std::string_view name, std::string_view prefix, std::size_t limit) {
  // A bare prefix is refused, since at least one digit must follow it.
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return std::nullopt;
  const std::string_view digits = name.substr(prefix.size());
  int value = -1;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The end check refuses trailing text such as "button12x", and the sign check is needed because
  // from_chars accepts "-1". With a limit of 32, "button31" gives 31 and "button32" gives nothing,
  // so the result can index an array of that size.
  if (ec != std::errc() || end != digits.data() + digits.size() || value < 0 || static_cast<std::size_t>(value) >= limit)
    return std::nullopt;
  return value;
}

// Lets enum values of different types share the one int index of a control; ReadWhole and Write
// interpret it according to the kind.
template <class E>
constexpr int I(E e) {
  return static_cast<int>(e);
}

float Button(bool down) { return down ? 1.0f : 0.0f; }

// Opposite directions cancel: up with down gives y = 0, and right alone gives (1, 0).
Vector2 DpadVector(bool up, bool down, bool left, bool right) {
  return {Button(right) - Button(left), Button(up) - Button(down)};
}

}  // namespace

std::vector<InputControl> InputControl::Resolve(std::string_view rawPath) {
  // Lowering the path once makes matching ignore case, so each name compared below must be written
  // in lower case.
  const std::string path = Lower(Trim(rawPath));
  if (path.size() < 3 || path[0] != '<') return {};
  const std::size_t close = path.find('>');
  if (close == std::string::npos) return {};
  // For "<XRController>{LeftHand}/thumbstick/x" the pieces are device "xrcontroller", usage
  // "lefthand", control "thumbstick" and part "x".
  const std::string device = path.substr(1, close - 1);
  std::size_t at = close + 1;

  std::string usage;
  if (at < path.size() && path[at] == '{') {
    const std::size_t end = path.find('}', at);
    if (end == std::string::npos) return {};
    usage = path.substr(at + 1, end - at - 1);
    at = end + 1;
  }
  // The slash must directly follow the device or its usage, so a path that names just a device
  // resolves to nothing.
  if (at >= path.size() || path[at] != '/') return {};
  std::string control = path.substr(at + 1);
  std::string partName;
  // Splits at the first slash only, so "leftstick/x/y" has the part "x/y", which is unknown and
  // fails below. A trailing slash leaves the part empty and means the whole control.
  if (const std::size_t slash = control.find('/'); slash != std::string::npos) {
    partName = control.substr(slash + 1);
    control.resize(slash);
  }
  if (control.empty()) return {};

  std::optional<Part> part = Part::Whole;
  if (!partName.empty()) {
    if (partName == "x") part = Part::X;
    else if (partName == "y") part = Part::Y;
    else if (partName == "up") part = Part::Up;
    else if (partName == "down") part = Part::Down;
    else if (partName == "left") part = Part::Left;
    else if (partName == "right") part = Part::Right;
    else part = std::nullopt;
  }
  // An unknown part rejects the path for every device, before any control name is looked at.
  if (!part) return {};
  const bool whole = *part == Part::Whole;

  // A vector control with an optional part; a plain control only without one.
  auto vector = [&](Kind kind, int index, int hand = 0) -> std::vector<InputControl> {
    return {InputControl(kind, index, hand, *part)};
  };
  auto plain = [&](Kind kind, int index, int hand = 0) -> std::vector<InputControl> {
    if (!whole) return {};
    return {InputControl(kind, index, hand)};
  };
  // On a d-pad the one-sided parts are its own buttons (pressing up and down together is still
  // "up" pressed); x and y read the combined vector.
  auto dpad = [&](Kind dpadKind, Kind buttonKind, int up, int down, int left, int right) -> std::vector<InputControl> {
    // Up, down, left and right become controls of the button kind, so Write reaches one button
    // instead of setting all four. Whole, x and y take the default branch and stay d-pad controls.
    switch (*part) {
      case Part::Up: return {InputControl(buttonKind, up)};
      case Part::Down: return {InputControl(buttonKind, down)};
      case Part::Left: return {InputControl(buttonKind, left)};
      case Part::Right: return {InputControl(buttonKind, right)};
      default: return {InputControl(dpadKind, 0, 0, *part)};
    }
  };

  if (device == "keyboard") {
    if (!usage.empty() || !whole) return {};
    // Returns both keys, so either one drives the binding: InputBinding::Read takes the stronger
    // of the two.
    if (control == "shift") return {InputControl(Kind::Key, I(Key::LeftShift)), InputControl(Kind::Key, I(Key::RightShift))};
    if (control == "ctrl") return {InputControl(Kind::Key, I(Key::LeftCtrl)), InputControl(Kind::Key, I(Key::RightCtrl))};
    if (control == "alt") return {InputControl(Kind::Key, I(Key::LeftAlt)), InputControl(Kind::Key, I(Key::RightAlt))};
    // Searches the key names one by one, leaving out value 0. The generic names above are tested
    // first and so take precedence over a key of the same name.
    for (std::size_t k = 1; k < kKeyCount; ++k)
      if (Lower(KeyName(static_cast<Key>(k))) == control) return {InputControl(Kind::Key, static_cast<int>(k))};
    return {};
  }

  if (device == "mouse") {
    if (!usage.empty()) return {};
    if (control == "position") return vector(Kind::MousePosition, 0);
    if (control == "delta") return vector(Kind::MouseDelta, 0);
    if (control == "scroll") return vector(Kind::MouseScroll, 0);
    if (control == "leftbutton") return plain(Kind::MouseButton, I(MouseButton::Left));
    if (control == "rightbutton") return plain(Kind::MouseButton, I(MouseButton::Right));
    if (control == "middlebutton") return plain(Kind::MouseButton, I(MouseButton::Middle));
    return {};
  }

  if (device == "gamepad") {
    if (!usage.empty()) return {};
    if (control == "leftstick") return vector(Kind::GamepadStick, I(GamepadStick::Left));
    if (control == "rightstick") return vector(Kind::GamepadStick, I(GamepadStick::Right));
    if (control == "dpad")
      return dpad(Kind::GamepadDpad, Kind::GamepadButton, I(GamepadButton::DpadUp), I(GamepadButton::DpadDown),
                  I(GamepadButton::DpadLeft), I(GamepadButton::DpadRight));
    if (control == "lefttrigger") return plain(Kind::GamepadTrigger, I(GamepadTrigger::Left));
    if (control == "righttrigger") return plain(Kind::GamepadTrigger, I(GamepadTrigger::Right));
    // These are plain buttons, so a path like "<Gamepad>/start/x" matches the name but still
    // resolves to nothing.
    static constexpr std::pair<std::string_view, GamepadButton> kButtons[] = {
        {"buttonsouth", GamepadButton::South},         {"buttoneast", GamepadButton::East},
        {"buttonwest", GamepadButton::West},           {"buttonnorth", GamepadButton::North},
        {"leftshoulder", GamepadButton::LeftShoulder}, {"rightshoulder", GamepadButton::RightShoulder},
        {"leftstickpress", GamepadButton::LeftStickPress}, {"rightstickpress", GamepadButton::RightStickPress},
        {"start", GamepadButton::Start},               {"select", GamepadButton::Select},
    };
    for (const auto& [name, button] : kButtons)
      if (control == name) return plain(Kind::GamepadButton, I(button));
    return {};
  }

  if (device == "steeringwheel") {
    if (!usage.empty()) return {};
    static constexpr std::pair<std::string_view, SteeringWheelAxis> kAxes[] = {
        {"steer", SteeringWheelAxis::Steer}, {"throttle", SteeringWheelAxis::Throttle},
        {"brake", SteeringWheelAxis::Brake}, {"clutch", SteeringWheelAxis::Clutch},
    };
    for (const auto& [name, axis] : kAxes)
      if (control == name) return plain(Kind::WheelAxis, I(axis));
    // Numbers reach the same axes array as the names above, so one axis can be addressed in both
    // ways. An out-of-range number falls through to the remaining names and ends with no control.
    if (auto n = NumberedName(control, "axis", kSteeringWheelAxisCount)) return plain(Kind::WheelAxis, *n);
    if (control == "dpad")
      return dpad(Kind::WheelDpad, Kind::WheelButton, I(SteeringWheelButton::DpadUp), I(SteeringWheelButton::DpadDown),
                  I(SteeringWheelButton::DpadLeft), I(SteeringWheelButton::DpadRight));
    static constexpr std::pair<std::string_view, SteeringWheelButton> kButtons[] = {
        {"buttonsouth", SteeringWheelButton::South},         {"buttoneast", SteeringWheelButton::East},
        {"buttonwest", SteeringWheelButton::West},           {"buttonnorth", SteeringWheelButton::North},
        {"paddleright", SteeringWheelButton::PaddleRight},   {"paddleleft", SteeringWheelButton::PaddleLeft},
        {"start", SteeringWheelButton::Start},               {"select", SteeringWheelButton::Select},
        {"rightstickpress", SteeringWheelButton::RightStickPress},
        {"leftstickpress", SteeringWheelButton::LeftStickPress},
        {"shifter1", SteeringWheelButton::Shifter1},         {"shifter2", SteeringWheelButton::Shifter2},
        {"shifter3", SteeringWheelButton::Shifter3},         {"shifter4", SteeringWheelButton::Shifter4},
        {"shifter5", SteeringWheelButton::Shifter5},         {"shifter6", SteeringWheelButton::Shifter6},
        {"shifterreverse", SteeringWheelButton::ShifterReverse},
    };
    for (const auto& [name, button] : kButtons)
      if (control == name) return plain(Kind::WheelButton, I(button));
    // Tried after the table, so "buttonsouth" is matched by name; here it would fail because no
    // digits follow the prefix.
    if (auto n = NumberedName(control, "button", kSteeringWheelButtonCount)) return plain(Kind::WheelButton, *n);
    return {};
  }

  if (device == "xrcontroller") {
    std::vector<int> hands;
    // Without a usage the path covers both hands and yields two controls, left first. An unknown
    // usage is refused instead of being treated as both.
    if (usage.empty()) hands = {I(XRHand::Left), I(XRHand::Right)};
    else if (usage == "lefthand") hands = {I(XRHand::Left)};
    else if (usage == "righthand") hands = {I(XRHand::Right)};
    else return {};
    std::optional<Kind> kind;
    int index = 0;
    // The comma in the button branches sets kind and index in one statement, since an unbraced
    // branch holds just one.
    if (control == "thumbstick") kind = Kind::XRThumbstick;
    else if (control == "trigger") kind = Kind::XRTrigger;
    else if (control == "grip") kind = Kind::XRGrip;
    else if (control == "primarybutton") kind = Kind::XRButton, index = I(XRButton::Primary);
    else if (control == "secondarybutton") kind = Kind::XRButton, index = I(XRButton::Secondary);
    else if (control == "thumbstickclicked" || control == "thumbstickpress") kind = Kind::XRButton, index = I(XRButton::ThumbstickPress);
    else if (control == "menubutton" || control == "menu") kind = Kind::XRButton, index = I(XRButton::Menu);
    // The thumbstick is the one control here that has parts, so "trigger/x" is refused.
    if (!kind || (!whole && *kind != Kind::XRThumbstick)) return {};
    std::vector<InputControl> out;
    // The order matters for ties: InputBinding::Read keeps the first of two equal controls, so the
    // left hand wins.
    for (int hand : hands) out.push_back(InputControl(*kind, index, hand, *part));
    return out;
  }

  return {};
}

bool InputControl::twoDimensional() const {
  // A new vector kind must be listed here, or it counts as one-dimensional and InputBinding judges
  // its strength by x alone.
  switch (kind_) {
    case Kind::MousePosition:
    case Kind::MouseDelta:
    case Kind::MouseScroll:
    case Kind::GamepadStick:
    case Kind::GamepadDpad:
    case Kind::WheelDpad:
    case Kind::XRThumbstick:
      return true;
    default:
      return false;
  }
}

// Picking a part reduces a vector to one number, so "leftstick" has two dimensions and
// "leftstick/x" one.
int InputControl::dimensions() const { return twoDimensional() && part_ == Part::Whole ? 2 : 1; }

Vector2 InputControl::ReadWhole(const InputDeviceState& s) const {
  const GamepadState& pad = s.gamepad;
  const SteeringWheelState& wheel = s.steeringWheel;
  // The mask keeps the index at 0 or 1. This reference is formed for every kind, including those
  // that have nothing to do with a hand.
  const XRControllerState& xr = s.xr[static_cast<std::size_t>(hand_ & 1)];
  switch (kind_) {
    case Kind::Key: return {Button(s.keyboard.keys[static_cast<std::size_t>(index_)]), 0.0f};
    case Kind::MousePosition: return s.mouse.position;
    case Kind::MouseDelta: return s.mouse.delta;
    case Kind::MouseScroll: return s.mouse.scroll;
    case Kind::MouseButton: return {Button(s.mouse.buttons[static_cast<std::size_t>(index_)]), 0.0f};
    case Kind::GamepadStick:
      // A disconnected device reads as zero whatever values its state still holds, so an input
      // held at unplugging does not stay active. The wheel and XR cases follow the same rule;
      // keyboard and mouse have no such check.
      if (!pad.connected) return {};
      return index_ == I(GamepadStick::Left) ? pad.leftStick : pad.rightStick;
    case Kind::GamepadTrigger:
      if (!pad.connected) return {};
      return {index_ == I(GamepadTrigger::Left) ? pad.leftTrigger : pad.rightTrigger, 0.0f};
    case Kind::GamepadButton:
      if (!pad.connected) return {};
      return {Button(pad.buttons[static_cast<std::size_t>(index_)]), 0.0f};
    case Kind::GamepadDpad: {
      if (!pad.connected) return {};
      // The state holds no d-pad vector, so one is built from the four direction buttons, which
      // are also what Write sets.
      auto b = [&](GamepadButton button) { return pad.buttons[static_cast<std::size_t>(button)]; };
      return DpadVector(b(GamepadButton::DpadUp), b(GamepadButton::DpadDown), b(GamepadButton::DpadLeft),
                        b(GamepadButton::DpadRight));
    }
    case Kind::WheelAxis:
      if (!wheel.connected) return {};
      return {wheel.axes[static_cast<std::size_t>(index_)], 0.0f};
    case Kind::WheelButton:
      if (!wheel.connected) return {};
      return {Button(wheel.buttons[static_cast<std::size_t>(index_)]), 0.0f};
    case Kind::WheelDpad: {
      if (!wheel.connected) return {};
      auto b = [&](SteeringWheelButton button) { return wheel.buttons[static_cast<std::size_t>(button)]; };
      return DpadVector(b(SteeringWheelButton::DpadUp), b(SteeringWheelButton::DpadDown),
                        b(SteeringWheelButton::DpadLeft), b(SteeringWheelButton::DpadRight));
    }
    case Kind::XRThumbstick: return xr.connected ? xr.thumbstick : Vector2{};
    case Kind::XRTrigger: return {xr.connected ? xr.trigger : 0.0f, 0.0f};
    case Kind::XRGrip: return {xr.connected ? xr.grip : 0.0f, 0.0f};
    case Kind::XRButton: return {xr.connected ? Button(xr.buttons[static_cast<std::size_t>(index_)]) : 0.0f, 0.0f};
  }
  // Reached only if kind_ holds none of the listed values, and then reads as zero.
  return {};
}

Vector2 InputControl::Read(const InputDeviceState& state) const {
  const Vector2 v = ReadWhole(state);
  // Parts move their result into x. With y = -0.7, Y gives -0.7, Up gives 0 and Down gives 0.7, so
  // the one-sided parts are never negative.
  switch (part_) {
    case Part::Whole: return v;
    case Part::X: return {v.x, 0.0f};
    case Part::Y: return {v.y, 0.0f};
    case Part::Up: return {std::max(0.0f, v.y), 0.0f};
    case Part::Down: return {std::max(0.0f, -v.y), 0.0f};
    case Part::Left: return {std::max(0.0f, -v.x), 0.0f};
    case Part::Right: return {std::max(0.0f, v.x), 0.0f};
  }
  return v;
}

void InputControl::Write(InputDevices& devices, Vector2 value) const {
  // The setters take whole vectors, so the other axis has to be read back first or writing x would
  // clear y. For a disconnected device ReadWhole gives zero, so the other axis is then written as
  // 0.
  if (part_ != Part::Whole) {
    // Change one part of the vector, keep the rest.
    Vector2 whole = ReadWhole(devices.state());
    const float v = value.x;
    switch (part_) {
      case Part::X: whole.x = v; break;
      case Part::Y: whole.y = v; break;
      case Part::Up: whole.y = v; break;
      // Mirrors Read: writing 0.7 to Down stores y = -0.7, which reads back as 0.7. Up and Down
      // share y, so writing one replaces the other, and writing 0 to either centres the axis.
      case Part::Down: whole.y = -v; break;
      case Part::Left: whole.x = -v; break;
      case Part::Right: whole.x = v; break;
      case Part::Whole: break;
    }
    value = whole;
  }
  // Buttons have no analog value, so 0.5 and above presses and anything less, negatives included,
  // releases. InputBinding.cpp uses the same point for composite parts.
  const bool down = value.x >= 0.5f;
  const auto hand = static_cast<XRHand>(hand_ & 1);
  switch (kind_) {
    case Kind::Key: devices.SetKey(static_cast<Key>(index_), down); break;
    case Kind::MousePosition: devices.SetMousePosition(value); break;
    case Kind::MouseDelta: devices.SetMouseDelta(value); break;
    case Kind::MouseScroll: devices.SetScroll(value); break;
    case Kind::MouseButton: devices.SetMouseButton(static_cast<MouseButton>(index_), down); break;
    case Kind::GamepadStick: devices.SetGamepadStick(static_cast<GamepadStick>(index_), value); break;
    // Analog values are handed on as they are; this method does no clamping.
    case Kind::GamepadTrigger: devices.SetGamepadTrigger(static_cast<GamepadTrigger>(index_), value.x); break;
    case Kind::GamepadButton: devices.SetGamepadButton(static_cast<GamepadButton>(index_), down); break;
    case Kind::GamepadDpad:
      // All four buttons are set on each write, so going from up to right also releases up. The
      // value (0.3, 0.8) presses up alone, while a normalised diagonal of about 0.71 on both axes
      // presses two buttons.
      devices.SetGamepadButton(GamepadButton::DpadUp, value.y >= 0.5f);
      devices.SetGamepadButton(GamepadButton::DpadDown, value.y <= -0.5f);
      devices.SetGamepadButton(GamepadButton::DpadLeft, value.x <= -0.5f);
      devices.SetGamepadButton(GamepadButton::DpadRight, value.x >= 0.5f);
      break;
    case Kind::WheelAxis: devices.SetSteeringWheelAxis(index_, value.x); break;
    case Kind::WheelButton: devices.SetSteeringWheelButton(index_, down); break;
    // Uses the same thresholds as the gamepad d-pad, so a vector written to either presses the
    // same directions.
    case Kind::WheelDpad:
      devices.SetSteeringWheelButton(SteeringWheelButton::DpadUp, value.y >= 0.5f);
      devices.SetSteeringWheelButton(SteeringWheelButton::DpadDown, value.y <= -0.5f);
      devices.SetSteeringWheelButton(SteeringWheelButton::DpadLeft, value.x <= -0.5f);
      devices.SetSteeringWheelButton(SteeringWheelButton::DpadRight, value.x >= 0.5f);
      break;
    case Kind::XRThumbstick: devices.SetXRThumbstick(hand, value); break;
    case Kind::XRTrigger: devices.SetXRTrigger(hand, value.x); break;
    case Kind::XRGrip: devices.SetXRGrip(hand, value.x); break;
    case Kind::XRButton: devices.SetXRButton(hand, static_cast<XRButton>(index_), down); break;
  }
}

}  // namespace engine
