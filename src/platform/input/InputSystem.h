#pragma once

#include <cstddef>

#include "platform/core/World.h"
#include "platform/input/InputDevices.h"

namespace engine {

class InputAction;

// Drives the input layer from the frame loop: at the start of a frame it evaluates every enabled
// action against the device snapshot (their callbacks fire there, on the main thread); at the
// end of the frame it rolls the snapshot over (InputDevices::NextFrame). Add one to the world; a
// second one in the same frame loop does nothing, so a fixture and the host may both add theirs.
class InputSystem : public EngineSystem {
 public:
  InputSystem() { frameOpen_ = false; }
  ~InputSystem() override { frameOpen_ = false; }
  void FrameBegin() override;
  void FrameEnd() override;

  // Evaluates every enabled action now, in the order they were enabled, then raises the callbacks
  // they owe. A callback may enable, disable or destroy actions; one whose action is gone or
  // disabled by then is dropped.
  static void Update();
  static std::size_t enabledActionCount();

 private:
  friend class InputAction;
  static void Register(InputAction* action);
  static void Unregister(InputAction* action);
  static inline bool frameOpen_ = false;  // evaluated this frame, not rolled over yet
};

}  // namespace engine
