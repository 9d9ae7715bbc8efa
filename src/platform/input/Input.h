#pragma once

#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"
#include "platform/input/InputDevices.h"
#include "platform/input/InputTypes.h"

namespace engine {

// The direct device queries game code makes outside the action asset (pointer position, touches,
// tilt), over the current snapshot. Buttons: 0 left, 1 right, 2 middle.
struct Input {
  static bool GetKey(Key key) { return InputDevices::current().GetKey(key); }
  static bool GetKeyDown(Key key) { return InputDevices::current().GetKeyDown(key); }
  static bool GetKeyUp(Key key) { return InputDevices::current().GetKeyUp(key); }

  static bool GetMouseButton(int button) { return InRange(button) && InputDevices::current().GetMouseButton(Button(button)); }
  static bool GetMouseButtonDown(int button) {
    return InRange(button) && InputDevices::current().GetMouseButtonDown(Button(button));
  }
  static bool GetMouseButtonUp(int button) {
    return InRange(button) && InputDevices::current().GetMouseButtonUp(Button(button));
  }
  // Pixels from the bottom-left corner; z is 0.
  static Vector3 mousePosition() { return Vector3(InputDevices::current().mousePosition(), 0.0f); }
  static Vector2 mouseScrollDelta() { return InputDevices::current().scrollDelta(); }

  static int touchCount() { return static_cast<int>(InputDevices::current().touches().size()); }
  // An index outside 0..touchCount()-1 gives a default touch.
  static Touch GetTouch(int index) {
    const auto& touches = InputDevices::current().touches();
    if (index < 0 || static_cast<std::size_t>(index) >= touches.size()) return Touch{};
    return touches[static_cast<std::size_t>(index)];
  }

  // Zero when the device has no accelerometer or it is switched off.
  static Vector3 acceleration() { return InputDevices::current().acceleration(); }
  static bool accelerometerPresent() { return InputDevices::current().accelerometerPresent(); }

 private:
  static bool InRange(int button) { return button >= 0 && static_cast<std::size_t>(button) < kMouseButtonCount; }
  static MouseButton Button(int button) { return static_cast<MouseButton>(button); }
};

}  // namespace engine
