#pragma once
// Something that happens, for routines to wait on: `co_await WaitFor(button.clicked)`. Firing
// wakes every routine waiting at that moment; they resume at the scheduler's next pass, in the
// order they were started. A routine that starts waiting after a fire waits for the next one.
//
// Threads: main thread only, like the scene; other threads post to the main-thread queue and
// fire from there.

#include <vector>

namespace ink {

struct RoutineEntry;

class Signal {
 public:
  Signal() = default;
  // Routines still waiting keep waiting, until their owner stops them.
  ~Signal() { Detach(); }
  // A copy is a new signal: nobody waits on it yet.
  Signal(const Signal&) {}
  Signal& operator=(const Signal&) { return *this; }
  // Moving takes the waiters along, so a signal kept by value in a container keeps them.
  Signal(Signal&& other) noexcept;
  Signal& operator=(Signal&& other) noexcept;

  // Marks every waiting routine due and asks its scheduler for a frame.
  void Fire();
  bool HasWaiters() const { return !waiters_.empty(); }

 private:
  friend class Scheduler;
  void Detach();
  std::vector<RoutineEntry*> waiters_;
};

}  // namespace ink
