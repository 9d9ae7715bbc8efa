#pragma once

namespace engine {

// Global audio state. Pausing freezes every player except those that ignore the listener pause.
struct AudioSettings {
  static inline float masterVolume = 1.0f;
  static inline bool paused = false;

  static void Reset() {
    masterVolume = 1.0f;
    paused = false;
  }
};

}  // namespace engine
