#pragma once

#include <functional>
#include <optional>

#include "platform/input/Cursor.h"

namespace game {

// The player's pause key (Escape, a pad's Start): it closes the topmost panel when one is open and
// otherwise pauses or resumes the game. Pausing sets the time scale to 0 and frees the pointer; resuming
// brings back the time scale the game ran at (slow motion stays slow motion).
//
// Something else may restart time while we are paused (a scene's own pause button, an ad countdown
// ending); then the game is no longer paused and the pointer claim goes too.
class GamePause {
 public:
  // The pause key's whole effect.
  static void Back();

  static void Pause();
  static void Resume();
  static bool IsPaused();

  // Set by the UI layer: closes the topmost open panel and returns true, or returns false when no
  // panel is open (then the key pauses). Empty: there are no panels.
  static inline std::function<bool()> closeTopPanel;

  // Not paused, no hook, the pointer claim dropped (tests).
  static void Reset();

 private:
  static void ReleaseAudio();

  static inline bool paused_ = false;
  static inline bool audioPausedByUs_ = false;
  static inline float resumeScale_ = 1.0f;
  static inline std::optional<engine::Cursor::PointerClaim> pointer_;
};

}  // namespace game
