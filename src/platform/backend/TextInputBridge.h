#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "platform/input/InputTypes.h"
#include "platform/ui/InputField.h"

namespace engine {

// Shares the keyboard between the game and a text field. While a field has focus (the event
// system wants text input) typed text and the editing keys go to the field and the game sees no
// presses, so typing a name neither drives the tractor nor pauses on Escape. Releases of keys the
// game saw go down always reach it, and when a field takes focus every key the game holds is let
// go, so nothing stays held behind the field.
//
// The window backend feeds it its key and text events; it holds no platform state itself.
class TextInputBridge {
 public:
  // Once a frame before the events are read: whether the platform's text input should be on
  // (a field has focus now). Releases the game's held keys when focus arrives.
  bool Sync();
  bool active() const { return active_; }

  // A key event. `key` is the game's key for it (Key::None when the game has none), `editKey` the
  // field's editing key for it; `repeat` marks the keyboard's auto-repeat (editing keys repeat,
  // game keys do not).
  void OnKey(Key key, std::optional<UiKey> editKey, bool down, bool repeat);
  // Text typed (UTF-8), for the focused field.
  void OnText(std::string_view utf8);
  // Everything was released behind our back (focus loss reset the snapshot).
  void ForgetHeldKeys() { gameHeld_.fill(false); }

 private:
  static bool FieldFocused();
  void ReleaseGameKeys();

  bool active_ = false;
  std::array<bool, kKeyCount> gameHeld_{};
};

}  // namespace engine
