#pragma once
// Routines: waiting code as C++20 coroutines.
//
//   Routine Blink(Node& n) {
//     co_await WaitSeconds(0.5f);
//     n.SetActive(false);
//   }
//   behaviour.StartRoutine(Blink(node));
//
// A started routine runs at once, inside the caller, up to its first wait. Routines whose
// wake-up has come resume in the order they were started. A routine belongs to the behaviour
// that started it and stops when that behaviour's node is deactivated. `co_await OtherRoutine()`
// runs the other routine as part of this one and continues when it finishes.
//
// Waiting on a condition or a signal costs nothing while nothing happens, so the window can
// sleep. A condition is looked at again only after something that could change it: input
// delivered, main-thread work drained, a behaviour updated, a routine resumed (timed wake-ups
// included) or stopped, an animation or scroll step, a change to the tree or its layout, or
// Scene::NotifyChanged from code outside a frame. So a condition on time alone, or on data that
// another thread writes without posting to the main-thread queue, is never seen to come true:
// wait for the time itself, or post.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace ink {

class Scheduler;
class Behaviour;
class Signal;
struct RoutineEntry;

enum class WaitKind : uint8_t {
  None,
  NextFrame,
  EndOfFrame,
  GameSeconds,
  RealSeconds,
  Until,
  Signal,
  Child
};

class Routine {
 public:
  struct promise_type {
    Scheduler* scheduler = nullptr;
    uint64_t entry = 0;                    // scheduler entry while started
    std::coroutine_handle<> continuation;  // parent awaiting us (child routines)
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  Handle Release() { return std::exchange(handle_, {}); }

  // Awaiting a routine from another routine runs it as a child.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child; }
    bool await_suspend(std::coroutine_handle<> parent);
    void await_resume() noexcept {}
  };
  ChildAwaiter operator co_await() && { return ChildAwaiter{Release()}; }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Identifies a started routine for StopRoutine. 0 is "none".
using RoutineId = uint64_t;

// Awaitables. Each suspends the current routine with the scheduler that runs it.
struct WaitAwaiter {
  WaitKind kind;
  double seconds = 0;
  std::function<bool()> condition;
  Signal* signal = nullptr;
  bool quiet = false;  // see WaitSecondsQuietly
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() const noexcept {}
};

inline WaitAwaiter NextFrame() {
  return {WaitKind::NextFrame, 0, {}};
}
inline WaitAwaiter EndOfFrame() {
  return {WaitKind::EndOfFrame, 0, {}};
}
// Game time, scaled by the time scale. Zero or less still waits for the next frame.
inline WaitAwaiter WaitSeconds(double seconds) {
  return {WaitKind::GameSeconds, seconds, {}};
}
// As WaitSeconds, for a routine that wakes only to look at state (a counter) and changes the
// tree when it acts: its wake alone does not make the frame redraw. Anything it changes
// outside the tree it must mark with Scene::NotifyChanged.
inline WaitAwaiter WaitSecondsQuietly(double seconds) {
  WaitAwaiter w{WaitKind::GameSeconds, seconds, {}};
  w.quiet = true;
  return w;
}
inline WaitAwaiter WaitRealSeconds(double seconds) {
  return {WaitKind::RealSeconds, seconds, {}};
}
// Resumes at the first pass that finds the condition true (never in the pass that began the
// wait). See above for when it is looked at.
// GCC 12 destroys the by-value captures of a lambda written inside the co_await expression
// twice. Capture `this` or references there, or name the lambda first:
//   auto ready = [shared] { return shared->done; };
//   co_await WaitUntil(ready);
inline WaitAwaiter WaitUntil(std::function<bool()> condition) {
  return {WaitKind::Until, 0, std::move(condition)};
}
// Resumes at the scheduler's first pass after the signal's next Fire, e.g.
// `WaitFor(button.clicked)`. If the signal is destroyed first, the routine waits on until its
// owner stops it.
inline WaitAwaiter WaitFor(Signal& signal) {
  return {WaitKind::Signal, 0, {}, &signal};
}

}  // namespace ink
