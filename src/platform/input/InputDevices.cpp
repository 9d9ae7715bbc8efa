/*
 * Keeps two snapshots of device state: the setters write `now_`, and the Down and Up queries
 * compare it with `before_`, the frame that has passed. Setters filter their input first, so
 * readers find finite values within range. A key, mouse button, pad button or touch released in
 * the frame it began is noted in a pending list instead of being released at once. NextFrame()
 * copies `now_` to `before_` and then carries out those notes, and that order makes both edges
 * visible. Path access resolves a name to controls, which write back through these same setters.
 */
#include "platform/input/InputDevices.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Mathf.h"
#include "platform/input/InputControl.h"

namespace engine {

namespace {

// Replaces NaN and infinity by 0, so an infinite trigger value ends up at rest and not at the
// upper bound when Clamp() calls this first.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
Vector2 Finite(Vector2 v) { return {Finite(v.x), Finite(v.y)}; }
float Clamp(float v, float lo, float hi) { return Mathf::Clamp(Finite(v), lo, hi); }
// Limits each component on its own and does not scale to the unit circle: (1, 1) stays (1, 1),
// with a length of about 1.41.
Vector2 ClampStick(Vector2 v) { return {Clamp(v.x, -1.0f, 1.0f), Clamp(v.y, -1.0f, 1.0f)}; }

template <class E>
constexpr std::size_t Index(E e) {
  return static_cast<std::size_t>(e);
}

// A finished touch stays in the list until NextFrame() drops it, so code that changes touches has
// to test for this state.
bool Finished(const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }

// Released buttons and centred axes; whether the device is there stays as it was.
template <class Device>
void Rest(Device& device) {
  // A default-constructed value supplies the rest position of every field, so a field added to a
  // device state is reset here without further work; `connected` is the one value carried over.
  Device rest;
  rest.connected = device.connected;
  device = rest;
}

// Writes button i; a release in the frame the button came down waits in `pending` for NextFrame().
template <std::size_t N>
void WriteButton(std::array<bool, N>& now, const std::array<bool, N>& before, std::array<bool, N>& pending,
                 std::size_t i, bool down) {
  // Down now but not in the previous frame means this frame has yet to see the press, so it stays.
  // For a tap between two frames, `now` remains true and `pending` becomes true; the next
  // NextFrame() turns that into a release. A button already held in `before` skips this branch and
  // goes up at once.
  if (!down && now[i] && !before[i]) {
    pending[i] = true;
    return;
  }
  now[i] = down;
  // Pressing again in the same frame cancels the waiting release, so down, up, down leaves the
  // button held into the next frame.
  pending[i] = false;
}

// Has to run after `before_` was copied from `now_`: the old frame then holds true and the new one
// false, which is what the Up queries look for.
template <std::size_t N>
void ApplyReleases(std::array<bool, N>& now, std::array<bool, N>& pending) {
  for (std::size_t i = 0; i < N; ++i)
    if (pending[i]) now[i] = false;
  pending = {};
}

}  // namespace

InputDevices& InputDevices::current() {
  // Built on the first call and shared by every caller. The class keeps its state in members, so a
  // separately created instance is independent of this one.
  static InputDevices devices;
  return devices;
}

// --- keyboard -----------------------------------------------------------------------------------

void InputDevices::SetKey(Key key, bool down) {
  const std::size_t i = Index(key);
  // KeyFromName() gives Key::None for a name it does not know, so such a write ends here without
  // touching a key.
  if (key == Key::None || i >= kKeyCount) return;
  WriteButton(now_.keyboard.keys, before_.keyboard.keys, pendingKeyUps_, i, down);
}

bool InputDevices::GetKey(Key key) const {
  const std::size_t i = Index(key);
  return i < kKeyCount && now_.keyboard.keys[i];
}

bool InputDevices::GetKeyDown(Key key) const {
  const std::size_t i = Index(key);
  // Stays true from the write until NextFrame() copies the pressed state into `before_`; asking
  // twice in one frame gives the same answer.
  return i < kKeyCount && now_.keyboard.keys[i] && !before_.keyboard.keys[i];
}

bool InputDevices::GetKeyUp(Key key) const {
  const std::size_t i = Index(key);
  return i < kKeyCount && !now_.keyboard.keys[i] && before_.keyboard.keys[i];
}

// --- mouse --------------------------------------------------------------------------------------

void InputDevices::SetMousePosition(Vector2 pixels) { now_.mouse.position = Finite(pixels); }
void InputDevices::SetMouseDelta(Vector2 pixels) { now_.mouse.delta = Finite(pixels); }
// Each event is filtered before it is added, so one NaN sample counts as no movement and does not
// turn the whole sum into NaN.
void InputDevices::AddMouseDelta(Vector2 pixels) { now_.mouse.delta += Finite(pixels); }
void InputDevices::AddScroll(Vector2 wheelUnits) { now_.mouse.scroll += Finite(wheelUnits); }
void InputDevices::SetScroll(Vector2 wheelUnits) { now_.mouse.scroll = Finite(wheelUnits); }

void InputDevices::SetMouseButton(MouseButton button, bool down) {
  if (Index(button) < kMouseButtonCount)
    WriteButton(now_.mouse.buttons, before_.mouse.buttons, pendingMouseUps_, Index(button), down);
}

bool InputDevices::GetMouseButton(MouseButton button) const {
  return Index(button) < kMouseButtonCount && now_.mouse.buttons[Index(button)];
}

bool InputDevices::GetMouseButtonDown(MouseButton button) const {
  // GetMouseButton() must come first: its range check short-circuits, which keeps an unknown
  // button from indexing `before_`. The gamepad version relies on the same order.
  return GetMouseButton(button) && !before_.mouse.buttons[Index(button)];
}

bool InputDevices::GetMouseButtonUp(MouseButton button) const {
  return Index(button) < kMouseButtonCount && !now_.mouse.buttons[Index(button)] && before_.mouse.buttons[Index(button)];
}

// --- gamepad ------------------------------------------------------------------------------------

void InputDevices::SetGamepadConnected(bool connected) {
  if (!connected) {
    // `before_` is left alone, so buttons held in the previous frame report Up until NextFrame().
    // The loss is immediate, though: a press made in this same frame vanishes without waiting in
    // `pendingPadUps_`.
    now_.gamepad = GamepadState{};  // an unplugged pad holds nothing down
    pendingPadUps_ = {};
    return;
  }
  now_.gamepad.connected = true;
}

void InputDevices::SetGamepadStick(GamepadStick stick, Vector2 value) {
  now_.gamepad.connected = true;
  (stick == GamepadStick::Left ? now_.gamepad.leftStick : now_.gamepad.rightStick) = ClampStick(value);
}

void InputDevices::SetGamepadTrigger(GamepadTrigger trigger, float value) {
  now_.gamepad.connected = true;
  (trigger == GamepadTrigger::Left ? now_.gamepad.leftTrigger : now_.gamepad.rightTrigger) = Clamp(value, 0.0f, 1.0f);
}

void InputDevices::SetGamepadButton(GamepadButton button, bool down) {
  // Tested before `connected` is set, so an unknown button does not make a pad appear. The wheel
  // and XR button setters keep the same order.
  if (Index(button) >= kGamepadButtonCount) return;
  now_.gamepad.connected = true;
  WriteButton(now_.gamepad.buttons, before_.gamepad.buttons, pendingPadUps_, Index(button), down);
}

bool InputDevices::GetGamepadButton(GamepadButton button) const {
  return Index(button) < kGamepadButtonCount && now_.gamepad.buttons[Index(button)];
}

bool InputDevices::GetGamepadButtonDown(GamepadButton button) const {
  return GetGamepadButton(button) && !before_.gamepad.buttons[Index(button)];
}

bool InputDevices::GetGamepadButtonUp(GamepadButton button) const {
  return Index(button) < kGamepadButtonCount && !now_.gamepad.buttons[Index(button)] &&
         before_.gamepad.buttons[Index(button)];
}

// --- steering wheel -----------------------------------------------------------------------------

void InputDevices::SetSteeringWheelConnected(bool connected) {
  if (!connected) {
    now_.steeringWheel = SteeringWheelState{};
    return;
  }
  now_.steeringWheel.connected = true;
}

void InputDevices::SetSteeringWheelAxis(int axis, float value) {
  if (axis < 0 || static_cast<std::size_t>(axis) >= kSteeringWheelAxisCount) return;
  // Pedals have no negative side: -0.3 is stored as 0 on the brake but as -0.3 on an axis that is
  // not one of these three.
  const bool pedal = axis == static_cast<int>(SteeringWheelAxis::Throttle) ||
                     axis == static_cast<int>(SteeringWheelAxis::Brake) ||
                     axis == static_cast<int>(SteeringWheelAxis::Clutch);
  now_.steeringWheel.connected = true;
  now_.steeringWheel.axes[static_cast<std::size_t>(axis)] = pedal ? Clamp(value, 0.0f, 1.0f) : Clamp(value, -1.0f, 1.0f);
}

void InputDevices::SetSteeringWheelButton(int button, bool down) {
  if (button < 0 || static_cast<std::size_t>(button) >= kSteeringWheelButtonCount) return;
  now_.steeringWheel.connected = true;
  now_.steeringWheel.buttons[static_cast<std::size_t>(button)] = down;
}

// --- VR controllers -----------------------------------------------------------------------------

void InputDevices::SetXRControllerConnected(XRHand hand, bool connected) {
  // The mask holds the index to 0 or 1 whatever value `hand` carries. `xr` is a reference, so
  // assigning to it below overwrites that hand's slot in `now_`.
  XRControllerState& xr = now_.xr[Index(hand) & 1];
  if (!connected) {
    xr = XRControllerState{};
    return;
  }
  xr.connected = true;
}

void InputDevices::SetXRThumbstick(XRHand hand, Vector2 value) {
  XRControllerState& xr = now_.xr[Index(hand) & 1];
  xr.connected = true;
  xr.thumbstick = ClampStick(value);
}

void InputDevices::SetXRTrigger(XRHand hand, float value) {
  XRControllerState& xr = now_.xr[Index(hand) & 1];
  xr.connected = true;
  xr.trigger = Clamp(value, 0.0f, 1.0f);
}

void InputDevices::SetXRGrip(XRHand hand, float value) {
  XRControllerState& xr = now_.xr[Index(hand) & 1];
  xr.connected = true;
  xr.grip = Clamp(value, 0.0f, 1.0f);
}

void InputDevices::SetXRButton(XRHand hand, XRButton button, bool down) {
  if (Index(button) >= kXRButtonCount) return;
  XRControllerState& xr = now_.xr[Index(hand) & 1];
  xr.connected = true;
  xr.buttons[Index(button)] = down;
}

const XRControllerState& InputDevices::xrController(XRHand hand) const { return now_.xr[Index(hand) & 1]; }

// --- touches ------------------------------------------------------------------------------------

Touch* InputDevices::FindTouch(int fingerId) {
  // BeginTouch() removes an old entry before it adds one with the same id, so a finger has at most
  // one entry and the first match is the right one. The pointer is valid only until the list grows
  // or shrinks.
  for (Touch& t : now_.touches)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

void InputDevices::BeginTouch(int fingerId, Vector2 position) {
  position = Finite(position);
  if (Touch* t = FindTouch(fingerId)) {
    if (!Finished(*t)) {
      MoveTouch(fingerId, position);  // a repeated down of a finger that is down is a move
      return;
    }
    // The finger came down again in the frame its last touch ended: the old one has been seen.
    std::erase_if(now_.touches, [&](const Touch& old) { return old.fingerId == fingerId; });
  }
  now_.touches.push_back(Touch{fingerId, position, Vector2::zero, TouchPhase::Began});
}

void InputDevices::MoveTouch(int fingerId, Vector2 position) {
  Touch* t = FindTouch(fingerId);
  if (t == nullptr || Finished(*t)) return;
  position = Finite(position);
  // Moves add up within a frame, and the step must be taken before `position` is overwritten. From
  // (10, 10) to (13, 10) and then (15, 12) the delta becomes (5, 2).
  t->deltaPosition += position - t->position;
  t->position = position;
  // A touch that moves in its first frame keeps Began, otherwise readers would miss its start; the
  // movement still shows in `deltaPosition`.
  if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
}

void InputDevices::EndTouch(int fingerId) {
  Touch* t = FindTouch(fingerId);
  if (t == nullptr || Finished(*t)) return;
  if (t->phase == TouchPhase::Began) {
    // Up in the frame it came down: let this frame see Began and the next one Ended.
    if (std::find(pendingEnds_.begin(), pendingEnds_.end(), fingerId) == pendingEnds_.end())
      pendingEnds_.push_back(fingerId);
    return;
  }
  t->phase = TouchPhase::Ended;
}

void InputDevices::CancelTouch(int fingerId) {
  Touch* t = FindTouch(fingerId);
  if (t == nullptr || Finished(*t)) return;
  // Unlike an end, a cancel is not put off, so it replaces Began even in the touch's first frame.
  t->phase = TouchPhase::Canceled;
  // Left in the list, the id would make NextFrame() end a new touch that the same finger begins
  // later in this frame.
  std::erase(pendingEnds_, fingerId);
}

// --- accelerometer and screen -------------------------------------------------------------------

void InputDevices::SetAccelerometer(bool present, Vector3 acceleration) {
  now_.accelerometer.present = present;
  const Vector3 finite{Finite(acceleration.x), Finite(acceleration.y), Finite(acceleration.z)};
  // An absent sensor stores zero. The `enabled` flag is not touched here, and samples are stored
  // even while it is off, so switching it on shows the latest one at once.
  now_.accelerometer.acceleration = present ? finite : Vector3::zero;
}

Vector3 InputDevices::acceleration() const {
  const AccelerometerState& a = now_.accelerometer;
  return a.present && a.enabled ? a.acceleration : Vector3::zero;
}

void InputDevices::SetScreenSize(int width, int height) {
  // Keeps both sizes at 1 or more, so a ratio of width to height cannot divide by zero.
  now_.screenWidth = std::max(1, width);
  now_.screenHeight = std::max(1, height);
}

// --- by binding path ----------------------------------------------------------------------------

bool InputDevices::SetControl(std::string_view path, float value) { return SetControl(path, Vector2(value, 0.0f)); }

bool InputDevices::SetControl(std::string_view path, Vector2 value) {
  const std::vector<InputControl> controls = InputControl::Resolve(path);
  // A path may name several controls, and each gets the same value: "<Keyboard>/shift" presses or
  // releases both shift keys.
  for (const InputControl& c : controls) c.Write(*this, value);
  return !controls.empty();
}

Vector2 InputDevices::ReadControl(std::string_view path) const {
  Vector2 best;
  for (const InputControl& c : InputControl::Resolve(path)) {
    const Vector2 v = c.Read(now_);
    // The control pushed furthest wins, with its sign kept: -0.8 beats 0.5 because 0.64 exceeds
    // 0.25. On a tie the first one resolved stays.
    if (v.sqrMagnitude() > best.sqrMagnitude()) best = v;
  }
  return best;
}

// --- frames -------------------------------------------------------------------------------------

void InputDevices::NextFrame() {
  // Comes before any change below, so previous() still holds the finished frame's deltas and the
  // presses whose releases are about to be applied.
  before_ = now_;
  ApplyReleases(now_.keyboard.keys, pendingKeyUps_);
  ApplyReleases(now_.mouse.buttons, pendingMouseUps_);
  ApplyReleases(now_.gamepad.buttons, pendingPadUps_);
  now_.mouse.delta = Vector2::zero;
  now_.mouse.scroll = Vector2::zero;
  // Must come before the loop: touches marked Ended there have to survive for one frame. A tap
  // reads Began, then Ended after this call, and is erased by the next one.
  std::erase_if(now_.touches, Finished);
  for (Touch& t : now_.touches) {
    t.deltaPosition = Vector2::zero;
    const bool ends = std::find(pendingEnds_.begin(), pendingEnds_.end(), t.fingerId) != pendingEnds_.end();
    t.phase = ends ? TouchPhase::Ended : TouchPhase::Stationary;
  }
  pendingEnds_.clear();
}

void InputDevices::ResetAll() {
  // Writes the state directly, so even a press made in this frame is dropped at once. `before_` is
  // kept, so keys held in the previous frame report Up until NextFrame(). Mouse position, screen
  // size and accelerometer are not reset.
  now_.keyboard = KeyboardState{};
  now_.mouse.buttons = {};
  now_.mouse.delta = Vector2::zero;
  now_.mouse.scroll = Vector2::zero;
  Rest(now_.gamepad);
  Rest(now_.steeringWheel);
  for (XRControllerState& xr : now_.xr) Rest(xr);
  for (Touch& t : now_.touches)
    if (!Finished(t)) t.phase = TouchPhase::Canceled;
  pendingEnds_.clear();
  ForgetPendingReleases();
}

void InputDevices::ForgetPendingReleases() {
  pendingKeyUps_ = {};
  pendingMouseUps_ = {};
  pendingPadUps_ = {};
}

void InputDevices::Clear() {
  // Both snapshots are reset, so a key held before the call reports neither held nor Up
  // afterwards, unlike after ResetAll().
  now_ = InputDeviceState{};
  before_ = InputDeviceState{};
  pendingEnds_.clear();
  ForgetPendingReleases();
}

}  // namespace engine
