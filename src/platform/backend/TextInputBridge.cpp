/*
 * Routes key and text events to either the focused field or the game's input, with gameHeld_
 * recording which presses the game received. Sync settles the route each frame, and OnKey settles
 * it again if focus has moved since.
 */
#include "platform/backend/TextInputBridge.h"

#include "platform/input/InputDevices.h"
#include "platform/ui/EventSystem.h"

namespace engine {

bool TextInputBridge::FieldFocused() {
  const EventSystem* events = EventSystem::current();
  return events && events->wantsTextInput();
}

void TextInputBridge::ReleaseGameKeys() {
  InputDevices& in = InputDevices::current();
  for (std::size_t i = 0; i < gameHeld_.size(); ++i)
    if (gameHeld_[i]) {
      in.SetKey(static_cast<Key>(i), false);
      gameHeld_[i] = false;
    }
}

bool TextInputBridge::Sync() {
  const bool want = FieldFocused();
  if (want && !active_) ReleaseGameKeys();
  active_ = want;
  return active_;
}

void TextInputBridge::OnKey(Key key, std::optional<UiKey> editKey, bool down, bool repeat) {
  // The focus may have moved since Sync (a click this frame); the field that is focused now wins.
  if (FieldFocused() != active_) Sync();
  const std::size_t k = static_cast<std::size_t>(key);
  const bool gameKey = key != Key::None && k < gameHeld_.size();
  if (!down) {
    // A key pressed while a field had focus was never marked, so its release after focus leaves
    // sends the game nothing.
    if (gameKey && gameHeld_[k]) {
      InputDevices::current().SetKey(key, false);
      gameHeld_[k] = false;
    }
    return;
  }
  if (active_) {
    // active_ now matches FieldFocused, which needs a current event system, so the pointer is not
    // null.
    if (editKey) EventSystem::current()->SubmitKey(*editKey);
    return;
  }
  // A key still held when focus leaves only repeats, so the game ignores it until a fresh press.
  if (repeat || !gameKey) return;
  InputDevices::current().SetKey(key, true);
  gameHeld_[k] = true;
}

void TextInputBridge::OnText(std::string_view utf8) {
  if (utf8.empty() || !FieldFocused()) return;
  EventSystem::current()->SubmitText(utf8);
}

}  // namespace engine
