#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

// What a suspended routine waits for. The scheduler (World) reads this after every resume.
enum class WaitKind : std::uint8_t {
  None,          // just started, or finished
  NextFrame,     // resume in the next frame, after Update
  Seconds,       // scaled game time
  SecondsRealtime,
  FixedUpdate,   // after the next physics step
  EndOfFrame,
};

struct WaitState {
  WaitKind kind = WaitKind::None;
  double until = 0.0;         // for the timed waits: the clock value to reach
  long long queuedFrame = 0;  // the frame in which the wait began
};

// Return type of a timed routine: `Routine Blink() { co_await WaitForSeconds{0.5f}; ... }`.
// Start it with Component::StartCoroutine; the routine runs at once up to its first wait.
class Routine {
 public:
  struct promise_type {
    WaitState wait;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  Handle release() { return std::exchange(h_, {}); }
  bool valid() const { return static_cast<bool>(h_); }

 private:
  Handle h_;
};

namespace detail {
// Filled by the World: current clocks and frame, so awaiters can compute their deadline.
double ScaledClock();
double RealClock();
long long CurrentFrame();

struct WaitBase {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};
}  // namespace detail

struct WaitForSeconds : detail::WaitBase {
  float seconds;
  explicit WaitForSeconds(float s) : seconds(s) {}
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = {WaitKind::Seconds, detail::ScaledClock() + seconds, detail::CurrentFrame()};
  }
};

struct WaitForSecondsRealtime : detail::WaitBase {
  float seconds;
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = {WaitKind::SecondsRealtime, detail::RealClock() + seconds, detail::CurrentFrame()};
  }
};

struct WaitForFixedUpdate : detail::WaitBase {
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = {WaitKind::FixedUpdate, 0.0, detail::CurrentFrame()};
  }
};

struct WaitForEndOfFrame : detail::WaitBase {
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = {WaitKind::EndOfFrame, 0.0, detail::CurrentFrame()};
  }
};

struct NextFrame : detail::WaitBase {
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = {WaitKind::NextFrame, 0.0, detail::CurrentFrame()};
  }
};

// Identifies a started routine for StopCoroutine.
struct RoutineId {
  std::uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
};

}  // namespace engine
