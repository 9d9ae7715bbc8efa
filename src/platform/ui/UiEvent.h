#pragma once

#include <functional>

#include "platform/core/Event.h"

namespace engine {

// The callback list of a widget (a button's onClick, a slider's onValueChanged). It is an Event, so
// Subscribe/Unsubscribe work too; the names here read like the editor-bound lists the game expects.
// Invoking iterates a snapshot: a listener may add or remove listeners, or destroy the widget's
// object (destruction is deferred to the end of the frame).
template <class... Args>
class UiEvent : public Event<Args...> {
 public:
  using Token = typename Event<Args...>::Token;
  Token AddListener(std::function<void(Args...)> fn) { return this->Subscribe(std::move(fn)); }
  void RemoveListener(Token t) { this->Unsubscribe(t); }
  void RemoveAllListeners() { this->Clear(); }
  void Invoke(Args... args) const { this->Raise(args...); }
};

}  // namespace engine
