#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"
#include "platform/input/InputTypes.h"

namespace engine {

// The state of every input device for one frame, and the frame before it, so that "pressed this
// frame" and "released this frame" are known.
//
// Who writes when: the desktop backend (or a test, or a scenario) writes device state between
// frames; at the start of a frame the InputSystem evaluates the enabled actions against it, and at
// the end of the frame NextFrame() makes the frame the previous one and clears the per-frame
// deltas (mouse delta and scroll, touch deltas, finished touches).
//
// A key or button that goes down and up between two frames is seen held for one frame and released
// the next, as touches are, so a quick tap is never lost.
//
// Writers clamp what they are given (sticks -1..1, triggers and pedals 0..1, anything not finite
// becomes 0) and ignore unknown keys, buttons and fingers. A device that reports a value is
// connected; disconnecting it releases everything on it.
class InputDevices {
 public:
  // The snapshot the game reads and the backend fills.
  static InputDevices& current();

  const InputDeviceState& state() const { return now_; }
  const InputDeviceState& previous() const { return before_; }

  // --- keyboard ---------------------------------------------------------------------------------
  // "W", "upArrow", "left shift" ... (see engine::KeyFromName); Key::None when unknown.
  static Key KeyFromName(std::string_view name) { return engine::KeyFromName(name); }
  void SetKey(Key key, bool down);
  bool GetKey(Key key) const;
  bool GetKeyDown(Key key) const;  // pressed since the last frame
  bool GetKeyUp(Key key) const;    // released since the last frame

  // --- mouse ------------------------------------------------------------------------------------
  void SetMousePosition(Vector2 pixels);
  void SetMouseDelta(Vector2 pixels);  // replaces this frame's movement
  void AddMouseDelta(Vector2 pixels);  // adds to it (several motion events in one frame)
  void AddScroll(Vector2 wheelUnits);
  void SetScroll(Vector2 wheelUnits);  // replaces this frame's scroll
  void SetMouseButton(MouseButton button, bool down);
  bool GetMouseButton(MouseButton button) const;
  bool GetMouseButtonDown(MouseButton button) const;
  bool GetMouseButtonUp(MouseButton button) const;
  Vector2 mousePosition() const { return now_.mouse.position; }
  Vector2 mouseDelta() const { return now_.mouse.delta; }
  Vector2 scrollDelta() const { return now_.mouse.scroll; }

  // --- gamepad ----------------------------------------------------------------------------------
  void SetGamepadConnected(bool connected);
  void SetGamepadStick(GamepadStick stick, Vector2 value);
  void SetGamepadTrigger(GamepadTrigger trigger, float value);
  void SetGamepadButton(GamepadButton button, bool down);
  bool gamepadConnected() const { return now_.gamepad.connected; }
  const GamepadState& gamepad() const { return now_.gamepad; }
  bool GetGamepadButton(GamepadButton button) const;
  bool GetGamepadButtonDown(GamepadButton button) const;
  bool GetGamepadButtonUp(GamepadButton button) const;

  // --- steering wheel, pedals and shifter -------------------------------------------------------
  void SetSteeringWheelConnected(bool connected);
  void SetSteeringWheelAxis(int axis, float value);  // the steer axis -1..1, the others 0..1
  void SetSteeringWheelAxis(SteeringWheelAxis axis, float value) { SetSteeringWheelAxis(static_cast<int>(axis), value); }
  void SetSteeringWheelButton(int button, bool down);
  void SetSteeringWheelButton(SteeringWheelButton button, bool down) {
    SetSteeringWheelButton(static_cast<int>(button), down);
  }
  const SteeringWheelState& steeringWheel() const { return now_.steeringWheel; }

  // --- VR controllers ---------------------------------------------------------------------------
  void SetXRControllerConnected(XRHand hand, bool connected);
  void SetXRThumbstick(XRHand hand, Vector2 value);
  void SetXRTrigger(XRHand hand, float value);
  void SetXRGrip(XRHand hand, float value);
  void SetXRButton(XRHand hand, XRButton button, bool down);
  const XRControllerState& xrController(XRHand hand) const;

  // --- touches ----------------------------------------------------------------------------------
  // A finger that goes down and up between two frames is still seen as Began for one frame and
  // Ended the next, so a quick tap is never lost. Moving or ending an unknown finger does nothing.
  void BeginTouch(int fingerId, Vector2 position);
  void MoveTouch(int fingerId, Vector2 position);
  void EndTouch(int fingerId);
  void CancelTouch(int fingerId);
  const std::vector<Touch>& touches() const { return now_.touches; }

  // --- accelerometer ----------------------------------------------------------------------------
  void SetAccelerometer(bool present, Vector3 acceleration = Vector3::zero);
  // Tilt steering switches the sensor on and off; a switched-off or absent sensor reads zero.
  void EnableAccelerometer(bool enabled) { now_.accelerometer.enabled = enabled; }
  bool accelerometerPresent() const { return now_.accelerometer.present; }
  bool accelerometerEnabled() const { return now_.accelerometer.enabled; }
  Vector3 acceleration() const;

  // --- screen -----------------------------------------------------------------------------------
  void SetScreenSize(int width, int height);  // at least 1 x 1
  int screenWidth() const { return now_.screenWidth; }
  int screenHeight() const { return now_.screenHeight; }

  // --- by binding path --------------------------------------------------------------------------
  // Writes the control a binding path names ("<Keyboard>/w" 1, "<Gamepad>/leftStick" (0.5, 0),
  // "<Gamepad>/rightTrigger" 0.7; buttons are down at 0.5 and above), for scenarios and tests.
  // False, with nothing changed, when the path names no control.
  bool SetControl(std::string_view path, float value);
  bool SetControl(std::string_view path, Vector2 value);
  // The control's current value (x alone for one-dimensional controls); zero for an unknown path.
  Vector2 ReadControl(std::string_view path) const;

  // --- frames -----------------------------------------------------------------------------------
  // The end of a frame: this frame becomes the previous one; deltas and scroll are cleared, ended
  // and cancelled touches are dropped, the others become Stationary.
  void NextFrame();
  // Focus loss: every key and button is released, sticks, triggers and pedals return to rest and
  // touches are cancelled, so nothing stays held while the game cannot see the release.
  void ResetAll();
  // A fresh snapshot: nothing held, no devices but keyboard and mouse, default screen (tests).
  void Clear();

 private:
  Touch* FindTouch(int fingerId);
  void ForgetPendingReleases();

  InputDeviceState now_;
  InputDeviceState before_;
  std::vector<int> pendingEnds_;  // fingers that went up in the frame they came down
  // Keys and buttons that went up in the frame they came down, released by NextFrame().
  std::array<bool, kKeyCount> pendingKeyUps_{};
  std::array<bool, kMouseButtonCount> pendingMouseUps_{};
  std::array<bool, kGamepadButtonCount> pendingPadUps_{};
};

}  // namespace engine
