/*
 * Polls the input snapshot once a frame and turns it into enter, exit, press, drag and click calls
 * on the PointerHandler components of scene objects. FrameBegin passes each pointer to Process,
 * which hit-tests the canvases, climbs from the hit graphic to a handler object and compares the
 * new button state with the stored one to choose between Press, Drag, Release and Hover. What has
 * to last between frames sits in one PointerState per pointer id, whose object links are Refs
 * checked for null before use. The static queries run the same hit test without touching pointer
 * state.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <set>

#include "platform/core/SceneObject.h"
#include "platform/input/InputDevices.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace engine {

EventSystem* EventSystem::current_ = nullptr;

namespace {

using HandlerMethod = void (PointerHandler::*)(const PointerEventData&);

// Disabled handlers do not count, so an object whose handlers are all off is passed over and
// HandlerOf goes on to its parent.
bool HasHandler(const SceneObject* obj) {
  for (const auto& c : obj->components())
    if (c->isActiveAndEnabled() && dynamic_cast<PointerHandler*>(c.get())) return true;
  return false;
}

// Every enabled handler on obj gets the event; handlers may add components or deactivate things
// while it runs, so walk a snapshot and skip what went away.
void Send(SceneObject* obj, HandlerMethod method, const PointerEventData& data) {
  if (!Exists(obj) || !obj->activeInHierarchy()) return;
  std::vector<Ref<Component>> handlers;
  // Disabled handlers are collected too: the enabled check waits until delivery, so one that an
  // earlier handler switches on still gets this event.
  for (const auto& c : obj->components())
    if (dynamic_cast<PointerHandler*>(c.get())) handlers.emplace_back(c.get());
  for (const Ref<Component>& r : handlers) {
    Component* c = r.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<PointerHandler*>(c)) (h->*method)(data);
  }
}

// Depth-first in draw order; a canvas group with blocksRaycasts false hides its subtree from
// pointers unless a group below ignores its parents.
void CollectHits(SceneObject* obj, bool blocks, Vector2 screen, std::vector<Graphic*>& out) {
  if (!obj->activeInHierarchy()) return;
  // Straight over the component list: this runs for every pointer every frame.
  for (const auto& c : obj->components())
    if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->enabled() && g->alive())
      blocks = g->ignoreParentGroups ? g->blocksRaycasts : (blocks && g->blocksRaycasts);
  // blocks is a by-value copy, so a group affects its own subtree and not its siblings. When it is
  // false the walk still goes on, because a group further down with ignoreParentGroups and
  // blocksRaycasts set turns hits back on.
  if (blocks)
    for (const auto& c : obj->components())
      if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycastTarget && g->isActiveAndEnabled() && g->Raycast(screen))
        out.push_back(g);
  // Children come after their parent's own graphics, which leaves out ordered back to front with
  // the topmost hit last. Both raycast functions rely on that.
  for (std::size_t i = 0; i < obj->childCount(); ++i) CollectHits(obj->GetChild(i), blocks, screen, out);
}

// Empty parts are dropped, so "/A//B/" gives A and B. The parts are views into path, whose
// characters must outlive them.
void SplitPath(std::string_view path, std::vector<std::string_view>& parts) {
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
}

// Depth-first search in which path holds the names from the root down to obj, and the last
// want.size() of them are compared. With want {Panel, Btn} and path Canvas/Panel/Btn, entries 1
// and 2 are checked. Every return leaves path as it was on entry, so the caller can go on to the
// next sibling.
SceneObject* FindIn(SceneObject* obj, const std::vector<std::string_view>& want, std::vector<const std::string*>& path,
                    bool includeInactive) {
  // Returns before the push, so there is nothing to pop. An inactive object takes its whole
  // subtree out of the search.
  if (!includeInactive && !obj->activeInHierarchy()) return nullptr;
  path.push_back(&obj->name());
  if (path.size() >= want.size()) {
    bool match = true;
    for (std::size_t k = 0; k < want.size() && match; ++k)
      match = *path[path.size() - want.size() + k] == want[k];
    if (match) {
      path.pop_back();
      return obj;
    }
  }
  for (std::size_t i = 0; i < obj->childCount(); ++i)
    if (SceneObject* found = FindIn(obj->GetChild(i), want, path, includeInactive)) {
      path.pop_back();
      return found;
    }
  path.pop_back();
  return nullptr;
}

SceneObject* Find(std::string_view suffix, bool includeInactive) {
  World* w = World::current();
  if (!w) return nullptr;
  std::vector<std::string_view> want;
  SplitPath(suffix, want);
  // With no names to compare, FindIn would accept the first object it visits.
  if (want.empty()) return nullptr;
  std::vector<const std::string*> path;
  for (const auto& root : w->roots())
    if (SceneObject* found = FindIn(root.get(), want, path, includeInactive)) return found;
  return nullptr;
}

}  // namespace

// Live systems form a chain: the new one takes over and remembers the one it replaced, which
// becomes current again if this one is destroyed while it is current.
EventSystem::EventSystem() : previous_(current_) { current_ = this; }

EventSystem::~EventSystem() {
  if (current_ == this) current_ = previous_;
}

EventSystem* EventSystem::current() { return current_; }

// --- queries ---------------------------------------------------------------------------------

std::vector<Graphic*> EventSystem::RaycastAll(Vector2 screen) {
  std::vector<Graphic*> out;
  const std::vector<Canvas*> canvases = Canvas::ActiveRootCanvases();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    std::vector<Graphic*> hits;
    CollectHits((*it)->sceneObject(), true, screen, hits);
    // Hits within a canvas are back to front and the canvases are walked from the last one, so
    // reversing each batch makes the whole list topmost first.
    out.insert(out.end(), hits.rbegin(), hits.rend());
  }
  return out;
}

Graphic* EventSystem::RaycastTop(Vector2 screen) {
  const std::vector<Canvas*> canvases = Canvas::ActiveRootCanvases();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    std::vector<Graphic*> hits;
    CollectHits((*it)->sceneObject(), true, screen, hits);
    // The first canvas with a hit decides, and the canvases below it are not walked at all.
    if (!hits.empty()) return hits.back();
  }
  return nullptr;
}

SceneObject* EventSystem::HandlerOf(SceneObject* hit) {
  for (SceneObject* o = hit; o; o = o->parent())
    if (HasHandler(o)) return o;
  return nullptr;
}

SceneObject* EventSystem::HandlerAt(Vector2 screen) {
  Graphic* g = RaycastTop(screen);
  // Only the topmost graphic counts. If nothing from it upwards has a handler the result is null,
  // even when a widget lies behind it.
  return g ? HandlerOf(g->sceneObject()) : nullptr;
}

bool EventSystem::AcceptsPress(const SceneObject* obj) {
  if (!obj) return false;
  // One enabled Selectable that is not interactable refuses the press for the whole object, while
  // disabled ones have no say.
  for (Selectable* s : obj->GetComponents<Selectable>())
    if (s->isActiveAndEnabled() && !s->IsInteractable()) return false;
  return CanvasGroup::InteractableAt(obj);
}

bool EventSystem::WouldReceivePress(const SceneObject* obj) {
  if (!obj || !obj->activeInHierarchy() || !RectTransform::Of(obj)) return false;
  SceneObject* handler = HandlerAt(ScreenCenter(obj));
  if (!handler) return false;
  const bool related = handler == obj || obj->IsChildOf(handler) || handler->IsChildOf(obj);
  return related && AcceptsPress(handler);
}

SceneObject* EventSystem::FindByPath(std::string_view pathSuffix) { return Find(pathSuffix, false); }
SceneObject* EventSystem::FindByPathIncludingInactive(std::string_view pathSuffix) { return Find(pathSuffix, true); }

std::string EventSystem::PathOf(const SceneObject* obj) {
  std::vector<const SceneObject*> chain;
  for (const SceneObject* o = obj; o; o = o->parent()) chain.push_back(o);
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += (*it)->name();
  }
  return out;
}

Vector2 EventSystem::ScreenCenter(const SceneObject* obj) {
  const RectTransform* rt = RectTransform::Of(obj);
  return rt ? rt->screenCenter() : Vector2::zero;
}

// --- text input ------------------------------------------------------------------------------

void EventSystem::SubmitText(std::string_view utf8) {
  if (InputField* f = focused_.get()) f->ProcessText(utf8);
}

void EventSystem::SubmitKey(UiKey key) {
  if (InputField* f = focused_.get()) f->ProcessKey(key);
}

bool EventSystem::wantsTextInput() const {
  const InputField* f = focused_.get();
  return f && f->isFocused();
}

void EventSystem::SetFocus(InputField* field) {
  InputField* old = focused_.get();
  if (old == field) return;
  // Replaced before the old field is deactivated, so anything that call triggers already sees the
  // new field as focused. Clearing the focus with nullptr does not deactivate the old field from
  // here.
  focused_ = field;
  if (old && field) old->DeactivateInputField();
}

// --- pointers --------------------------------------------------------------------------------

bool EventSystem::pointerOverUi(int pointerId) const {
  const auto it = pointers_.find(pointerId);
  return it != pointers_.end() && it->second.overUi;
}

bool EventSystem::pointerDown(int pointerId) const {
  const auto it = pointers_.find(pointerId);
  return it != pointers_.end() && it->second.down;
}

SceneObject* EventSystem::pressedObject(int pointerId) const {
  const auto it = pointers_.find(pointerId);
  return it != pointers_.end() ? it->second.press.get() : nullptr;
}

void EventSystem::FrameBegin() {
  // A fixture and a host may both add one; only the live one delivers, so nothing arrives twice.
  if (current_ != this) return;
  const InputDevices& in = InputDevices::current();
  Process(0, true, in.GetMouseButton(MouseButton::Left), in.mousePosition(), false);
  std::set<int> seen{0};
  for (const Touch& t : in.touches()) {
    const int id = t.fingerId + 1;
    seen.insert(id);
    // Ended and Canceled both read as up, so Process sees a release. Only Canceled also passes the
    // flag that rules out a click.
    const bool down = t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary;
    Process(id, true, down, t.position, t.phase == TouchPhase::Canceled);
  }
  // Fingers that vanished without an end (a reset snapshot) are released without a click.
  std::vector<int> gone;
  // Ids are gathered first because erasing from the map inside this loop would invalidate its
  // iterator.
  for (const auto& [id, p] : pointers_)
    if (!seen.count(id)) gone.push_back(id);
  for (int id : gone) {
    // Passing the last known position makes the delta zero, so no extra drag is sent before the
    // release.
    Process(id, false, false, pointers_[id].data.position, true);
    pointers_.erase(id);
  }
}

void EventSystem::Process(int id, bool present, bool down, Vector2 position, bool cancelled) {
  auto [it, fresh] = pointers_.try_emplace(id);
  PointerState& p = it->second;
  // A new pointer starts where it is first seen, which makes its first delta zero instead of a
  // jump from the origin.
  if (fresh) {
    p.data.pointerId = id;
    p.data.position = position;
  }
  p.data.delta = position - p.data.position;
  p.data.position = position;

  SceneObject* handler = nullptr;
  p.overUi = false;
  if (present && !cancelled) {
    if (Graphic* top = RaycastTop(position)) {
      p.overUi = true;
      handler = HandlerOf(top->sceneObject());
    }
  }
  // The mouse hovers; a finger is only "over" something while it touches.
  const bool hovers = present && !cancelled && (id == 0 || down);

  if (down && !p.down) {
    // Hover runs before Press, so a finger that lands on a widget sends enter before down.
    Hover(p, hovers ? handler : nullptr);
    Press(p, handler);
  } else if (down && p.down) {
    Hover(p, hovers ? handler : nullptr);
    Drag(p);
  } else if (!down && p.down) {
    // A pointer that moves and lifts within one frame still delivers that last movement, ahead of
    // the up event.
    if (p.data.delta.sqrMagnitude() > 0.0f) Drag(p);
    Release(p, cancelled ? nullptr : handler);
    // After the release a mouse goes on hovering over what is below it, while a lifted finger
    // leaves its object and sends exit.
    Hover(p, (id == 0 && present) ? handler : nullptr);
  } else {
    Hover(p, hovers ? handler : nullptr);
  }
}

void EventSystem::Hover(PointerState& p, SceneObject* handler) {
  SceneObject* old = p.enter.get();
  if (old == handler) return;
  // The state changes before anything is sent, so the exit handler already sees the new object in
  // pointerEnter, or null. Moving between graphics that share one handler object ends at the check
  // above and sends nothing.
  p.enter = handler;
  p.data.pointerEnter = handler;
  if (old) Send(old, &PointerHandler::OnPointerExit, p.data);
  if (handler) Send(handler, &PointerHandler::OnPointerEnter, p.data);
}

void EventSystem::Press(PointerState& p, SceneObject* handler) {
  p.down = true;
  p.data.pressPosition = p.data.position;
  p.data.delta = Vector2::zero;
  p.data.dragging = false;
  p.press.reset();
  p.drag.reset();
  p.eligibleForClick = false;
  // A press anywhere but on the focused field ends its edit.
  if (InputField* f = focused_.get(); f && f->sceneObject() != handler) f->DeactivateInputField();
  // A refused press still leaves p.down true with press and drag empty, so later frames count as a
  // held pointer but Drag and Release find no target and send nothing.
  if (!handler || !AcceptsPress(handler)) {
    p.data.pointerPress = p.data.pointerDrag = nullptr;
    return;
  }
  p.press = handler;
  p.drag = handler;
  p.eligibleForClick = true;
  p.data.pointerPress = handler;
  p.data.pointerDrag = handler;
  p.data.clickCount = 0;
  Send(handler, &PointerHandler::OnPointerDown, p.data);
}

void EventSystem::Drag(PointerState& p) {
  SceneObject* target = p.drag.get();
  if (!target) return;
  // The distance is taken straight from the press point, not summed along the path. With a
  // threshold of 10 and a press at (0, 0), moving to (6, 0) is not yet a drag, but (6, 8) is
  // exactly 10 away and starts one. OnDrag then follows in the same frame.
  if (!p.data.dragging && Vector2::Distance(p.data.position, p.data.pressPosition) >= dragThreshold) {
    p.data.dragging = true;
    Send(target, &PointerHandler::OnBeginDrag, p.data);
  }
  if (p.data.dragging && p.data.delta.sqrMagnitude() > 0.0f) Send(target, &PointerHandler::OnDrag, p.data);
}

void EventSystem::Release(PointerState& p, SceneObject* handlerNow) {
  SceneObject* pressed = p.press.get();
  SceneObject* dragged = p.drag.get();
  if (pressed) Send(pressed, &PointerHandler::OnPointerUp, p.data);
  // Interactability is asked again because it may have changed since the press, for instance in
  // the OnPointerUp handler just run.
  if (pressed && p.eligibleForClick && handlerNow == pressed && AcceptsPress(pressed)) {
    p.data.clickCount = 1;
    Send(pressed, &PointerHandler::OnPointerClick, p.data);
  }
  // dragging is cleared only after this, so the up and click handlers can still tell from the
  // event data that the release ends a drag.
  if (dragged && p.data.dragging) Send(dragged, &PointerHandler::OnEndDrag, p.data);
  p.down = false;
  p.data.dragging = false;
  p.eligibleForClick = false;
  p.press.reset();
  p.drag.reset();
  p.data.pointerPress = p.data.pointerDrag = nullptr;
}

}  // namespace engine
