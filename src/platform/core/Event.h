#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

// Static multicast event. Raising iterates a snapshot of the handlers, so a handler may subscribe or
// unsubscribe (itself or others) while the event runs; changes apply from the next raise.
template <class... Args>
class Event {
 public:
  using Token = std::uint64_t;
  using Handler = std::function<void(Args...)>;

  Token Subscribe(Handler fn) {
    auto next = std::make_shared<List>(slots_ ? *slots_ : List{});
    Token t = ++lastToken_;
    next->push_back({t, std::make_shared<Handler>(std::move(fn))});
    slots_ = std::move(next);
    return t;
  }

  // Unsubscribing an unknown or zero token does nothing.
  void Unsubscribe(Token t) {
    if (!slots_ || t == 0) return;
    auto next = std::make_shared<List>();
    next->reserve(slots_->size());
    for (const auto& s : *slots_)
      if (s.token != t) next->push_back(s);
    slots_ = std::move(next);
  }

  // Unsubscribes and zeroes the caller's token, the usual OnDisable pattern.
  void Unsubscribe(Token* t) {
    if (!t) return;
    Unsubscribe(*t);
    *t = 0;
  }

  void Raise(Args... args) const {
    auto snapshot = slots_;
    if (!snapshot) return;
    for (const auto& s : *snapshot) (*s.fn)(args...);
  }
  void operator()(Args... args) const { Raise(args...); }

  std::size_t count() const { return slots_ ? slots_->size() : 0; }
  void Clear() { slots_.reset(); }

 private:
  struct Slot {
    Token token;
    std::shared_ptr<Handler> fn;
  };
  using List = std::vector<Slot>;
  std::shared_ptr<const List> slots_;
  Token lastToken_ = 0;
};

}  // namespace engine
