#pragma once

namespace engine {

// Frame and physics timing, read by everything that moves. The frame loop (World) writes it;
// game code only reads it, apart from timeScale and fixedDeltaTime, which it may set.
struct Time {
  static inline float deltaTime = 0.0f;           // scaled frame time; fixedDeltaTime inside FixedUpdate
  static inline float unscaledDeltaTime = 0.0f;   // real frame time
  static inline float fixedDeltaTime = 0.02f;     // physics step length
  static inline float timeScale = 1.0f;           // 0 pauses, 0.2 is slow motion
  static inline float maximumDeltaTime = 1.0f / 3.0f;
  static inline double time = 0.0;                // scaled seconds since start
  static inline double unscaledTime = 0.0;        // real seconds since start
  static inline double fixedTime = 0.0;           // scaled seconds of simulated physics
  static inline double timeSinceLevelLoad = 0.0;  // scaled seconds since the current scene loaded
  static inline long long frameCount = 0;
  static inline bool inFixedTimeStep = false;

  static void Reset() {
    deltaTime = unscaledDeltaTime = 0.0f;
    fixedDeltaTime = 0.02f;
    timeScale = 1.0f;
    maximumDeltaTime = 1.0f / 3.0f;
    time = unscaledTime = fixedTime = timeSinceLevelLoad = 0.0;
    frameCount = 0;
    inFixedTimeStep = false;
  }
};

}  // namespace engine
