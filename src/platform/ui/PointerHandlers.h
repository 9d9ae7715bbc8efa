#pragma once

#include "platform/core/Vector2.h"

namespace engine {

class SceneObject;

// One pointer's event as the event system delivers it. Positions are screen pixels, bottom-left
// origin, y up. Pointer 0 is the mouse (left button); a finger with id f is pointer f + 1.
struct PointerEventData {
  int pointerId = 0;
  Vector2 position;       // where the pointer is now
  Vector2 delta;          // movement since the last frame
  Vector2 pressPosition;  // where it went down
  bool dragging = false;  // moved past the drag threshold since it went down
  SceneObject* pointerPress = nullptr;  // the object that received the down
  SceneObject* pointerDrag = nullptr;   // the object that receives the drag
  SceneObject* pointerEnter = nullptr;  // the object under the pointer (its handler)
  int clickCount = 0;
};

// Mixed into any Component that wants pointer events on its scene object (the game's on-screen
// pedals derive from Component and PointerHandler). Every method defaults to nothing. The event
// system finds handlers with dynamic_cast, so the object needs no registration.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerEnter(const PointerEventData&) {}
  virtual void OnPointerExit(const PointerEventData&) {}
  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  virtual void OnPointerClick(const PointerEventData&) {}
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnEndDrag(const PointerEventData&) {}
};

}  // namespace engine
