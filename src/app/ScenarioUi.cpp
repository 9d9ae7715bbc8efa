/*
 * Turns a path of object names into answers for a script: would a press land, what does a widget
 * show, can text be typed there. The class keeps no state; paths are looked up afresh through
 * EventSystem. Pressing and typing accept active objects and explain a refusal in `why`, while the
 * reading calls also accept inactive ones and answer null when there is nothing to read. Typing
 * needs time to pass, so Type runs the caller's `frame` between its stages.
 */
#include "app/ScenarioUi.h"

#include "app/ScenarioProbes.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace furrow {

namespace {

using Json = nlohmann::ordered_json;
using engine::EventSystem;
using engine::SceneObject;

// JSON quoting escapes quotes, backslashes and control characters, so a message stays on one line.
// dump throws on text that is not valid UTF-8.
std::string Quoted(const std::string& s) { return Json(s).dump(); }

// The walk starts at b itself, so an object counts as its own ancestor; a null b gives false.
bool IsAncestorOf(const SceneObject* a, const SceneObject* b) {
  for (const SceneObject* p = b; p; p = p->parent())
    if (p == a) return true;
  return false;
}

// Code points of UTF-8 text (continuation bytes do not start one).
int CharCount(const std::string& s) {
  int n = 0;
  // In "aé" the bytes are 61 C3 A9; A9 & C0 is 80 and is not counted, so the result is 2.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

std::unique_ptr<engine::EngineSystem> ScenarioUi::MakeEventSystemIfMissing() {
  if (EventSystem::current()) return nullptr;
  return std::make_unique<EventSystem>();
}

bool ScenarioUi::FindPressTarget(const std::string& path, engine::Vector2& centre, std::string& why) {
  SceneObject* obj = EventSystem::FindByPath(path);
  if (!obj) {
    why = EventSystem::FindByPathIncludingInactive(path) ? Quoted(path) + " is inactive"
                                                           : "no object at path " + Quoted(path);
    return false;
  }
  const std::string full = Quoted(EventSystem::PathOf(obj));
  if (const auto* s = obj->GetComponent<engine::Selectable>(); s && !s->IsInteractable()) {
    why = full + " is not interactable";
    return false;
  }
  // Written before the remaining checks, so `centre` can change even when the result is false.
  centre = EventSystem::ScreenCenter(obj);
  // The press goes where a finger there would go: to the handler above the topmost graphic. Only
  // when that graphic is the object (or its own part, or the widget it is part of) does it reach it.
  engine::Graphic* top = EventSystem::RaycastTop(centre);
  if (!top) {
    why = "nothing at the centre of " + full + " takes pointer events";
    return false;
  }
  if (!IsAncestorOf(top->sceneObject(), obj) && !IsAncestorOf(obj, top->sceneObject())) {
    why = full + " is covered by " + Quoted(EventSystem::PathOf(top->sceneObject()));
    return false;
  }
  SceneObject* handler = EventSystem::HandlerOf(top->sceneObject());
  if (!handler) {
    why = "nothing at the centre of " + full + " takes pointer events";
    return false;
  }
  // The handler can be a parent of the object the path names, so the Selectable check above does
  // not cover it.
  if (!EventSystem::AcceptsPress(handler)) {
    why = Quoted(EventSystem::PathOf(handler)) + " is not interactable";
    return false;
  }
  return true;
}

bool ScenarioUi::IsActive(const std::string& path) { return EventSystem::FindByPath(path) != nullptr; }

Json ScenarioUi::ActiveState(const std::string& path) {
  if (EventSystem::FindByPath(path)) return true;
  return EventSystem::FindByPathIncludingInactive(path) ? Json(false) : Json(nullptr);
}

Json ScenarioUi::ReadText(const std::string& path) {
  SceneObject* obj = EventSystem::FindByPathIncludingInactive(path);
  if (!obj) return nullptr;
  // The order matters: an input field is asked before the child labels, so its own text wins over
  // that of a Text below it.
  if (auto* t = obj->GetComponent<engine::Text>()) return t->text;
  if (auto* f = obj->GetComponent<engine::InputField>()) return f->text();
  if (auto* t = obj->GetComponentInChildren<engine::Text>(true)) return t->text;
  return nullptr;
}

Json ScenarioUi::ReadValue(const std::string& path) {
  SceneObject* obj = EventSystem::FindByPathIncludingInactive(path);
  if (!obj) return nullptr;
  if (auto* s = obj->GetComponent<engine::Slider>()) return FloatJson(s->value());
  if (auto* t = obj->GetComponent<engine::Toggle>()) return t->isOn();
  if (auto* d = obj->GetComponent<engine::Dropdown>()) return d->value();
  if (auto* f = obj->GetComponent<engine::InputField>()) return f->text();
  return nullptr;
}

bool ScenarioUi::Type(const std::string& path, const std::string& text, const std::function<bool()>& frame,
                      std::string& why) {
  SceneObject* obj = EventSystem::FindByPath(path);
  if (!obj) {
    why = EventSystem::FindByPathIncludingInactive(path) ? Quoted(path) + " is inactive"
                                                           : "no object at path " + Quoted(path);
    return false;
  }
  auto* field = obj->GetComponent<engine::InputField>();
  if (!field) {
    why = Quoted(EventSystem::PathOf(obj)) + " is not an input field";
    return false;
  }
  if (!field->IsInteractable()) {
    why = Quoted(EventSystem::PathOf(obj)) + " is not interactable";
    return false;
  }
  EventSystem* events = EventSystem::current();
  if (!events) {
    why = "no event system runs";
    return false;
  }
  field->ActivateInputField();
  // A failed frame ends the call without writing `why` here, so the reason has to come from the
  // caller's side.
  if (!frame()) return false;
  if (!field->isFocused()) {
    why = Quoted(EventSystem::PathOf(obj)) + " did not take the focus";
    return false;
  }
  // Replace what is there the way a player would: to the end, erase it all, type the new text.
  events->SubmitKey(engine::UiKey::End);
  // The count is taken once, before the first Backspace, and in code points: "né" is three bytes
  // but needs two presses.
  for (int n = CharCount(field->text()); n > 0; --n) events->SubmitKey(engine::UiKey::Backspace);
  events->SubmitText(text);
  if (!frame()) return false;
  events->SubmitKey(engine::UiKey::Enter);
  return frame();
}

}  // namespace furrow
