#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Vector2.h"
#include "platform/core/World.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerHandlers.h"

namespace engine {

class Graphic;
class SceneObject;

// Turns the device snapshot into pointer events on widgets. Added to the World like the input
// system (after it): at the start of each frame it reads InputDevices::current() — the mouse is
// pointer 0 (left button), a touch with finger id f is pointer f + 1 — and for each pointer
// hit-tests the topmost raycast-target graphic (root canvases by sortingOrder, higher on top;
// within a canvas later in the hierarchy on top; subtrees under a canvas group with blocksRaycasts
// false are skipped). The event goes to the first object from the hit upwards that has a handler
// (a PointerHandler component: Selectable, EventTrigger, the game's own), to every handler on it.
// A handler object that is not interactable (a Selectable on it is not, or a canvas group above
// says no) gets enter and exit only. A drag begins once the pointer has moved dragThreshold
// pixels from where it went down; the drag goes to the object that got the down.
// Order on release: up, click (when released over the object that got the down), end drag.
// Every pointer is independent, so two fingers work two widgets at once.
//
// Text input goes to the focused InputField: the backend calls SubmitText / SubmitKey between
// frames and switches the platform's text input on while wantsTextInput().
class EventSystem : public EngineSystem {
 public:
  EventSystem();
  ~EventSystem() override;
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  // The live event system (the last one created; only it delivers events), or nullptr.
  static EventSystem* current();

  float dragThreshold = 10.0f;  // screen pixels

  void FrameBegin() override;

  // --- text input ---------------------------------------------------------------------------------
  void SubmitText(std::string_view utf8);
  void SubmitKey(UiKey key);
  bool wantsTextInput() const;
  InputField* focusedInputField() const { return focused_.get(); }
  void SetFocus(InputField* field);  // the field calls this on Activate/Deactivate

  // --- pointers -----------------------------------------------------------------------------------
  // Whether that pointer is over a UI graphic now (camera drags and 3D clicks check this).
  bool pointerOverUi(int pointerId) const;
  bool pointerDown(int pointerId) const;
  // The object that got that pointer's down (nullptr when it is up or hit nothing).
  SceneObject* pressedObject(int pointerId) const;

  // --- queries ------------------------------------------------------------------------------------
  // The topmost raycast-target graphic under a screen point, or nullptr.
  static Graphic* RaycastTop(Vector2 screen);
  // Every raycast-target graphic under the point, topmost first.
  static std::vector<Graphic*> RaycastAll(Vector2 screen);
  // The object a pointer at that point would send its events to (the first handler object above
  // the topmost hit), or nullptr.
  static SceneObject* HandlerAt(Vector2 screen);
  static SceneObject* HandlerOf(SceneObject* hit);
  // Whether a press on obj (a handler object) would be delivered: it and the canvas groups above
  // it are interactable.
  static bool AcceptsPress(const SceneObject* obj);
  // Whether a press at obj's centre would reach obj (or the handler it belongs to: obj itself, an
  // ancestor, or a handler whose child obj is) and be accepted: false when obj is covered by
  // something else, has no handler, or is not interactable. The scenario runner checks clicks so.
  static bool WouldReceivePress(const SceneObject* obj);

  // The first active-in-hierarchy object (loaded scenes, depth-first from the roots) whose path of
  // names ("Canvas/PausePanel/ResumeBtn") ends with the '/'-separated suffix, whole names matched.
  static SceneObject* FindByPath(std::string_view pathSuffix);
  // The same, inactive objects included.
  static SceneObject* FindByPathIncludingInactive(std::string_view pathSuffix);
  // "Root/Child/Obj".
  static std::string PathOf(const SceneObject* obj);
  // Centre of obj's RectTransform in screen pixels ((0, 0) without one).
  static Vector2 ScreenCenter(const SceneObject* obj);

 private:
  struct PointerState {
    PointerEventData data;
    bool down = false;
    bool eligibleForClick = false;
    bool overUi = false;
    Ref<SceneObject> enter;  // handler object under the pointer (enter/exit sent)
    Ref<SceneObject> press;
    Ref<SceneObject> drag;
  };
  void Process(int id, bool present, bool down, Vector2 position, bool cancelled);
  void Press(PointerState& p, SceneObject* handler);
  void Drag(PointerState& p);
  void Release(PointerState& p, SceneObject* handlerNow);
  void Hover(PointerState& p, SceneObject* handler);

  static EventSystem* current_;
  EventSystem* previous_ = nullptr;
  std::map<int, PointerState> pointers_;
  Ref<InputField> focused_;
};

}  // namespace engine
