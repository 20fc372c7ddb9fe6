#pragma once
// Background work the game will hear back from: file, network, database and decode work handed
// to another thread. Each piece is counted from the moment it is handed off until its completion
// has been posted to the main-thread queue.
//
// The headless clock's rule: a scene on a virtual clock does not advance while the count is
// above zero. Scene::Frame blocks until it falls to zero, then takes its usual step, so the
// frame after the work sees its completion as if the work had taken no game time at all. A
// headless run, a test or a bot is then the same on a fast machine and a slow one. There is no
// way to turn this off; a real clock (the window) never waits.
//
// Who registers: every job of a WorkerExecutor is counted on its own (from Run until the job,
// and the completion it posts, are done). A service with a thread of its own calls Begin() when
// it hands work off and ends the ticket after it posted the completion. Work that is counted
// must end by itself: a network call needs its timeout, since a headless run waits for it. Timers
// (waiting for a time to come) are not work in flight and must not be counted.

#include <condition_variable>
#include <memory>
#include <mutex>

namespace ink {

class WorkInFlight {
 public:
  // One piece of work: counted while the ticket lives; End() (or destruction) uncounts it once.
  class Ticket {
   public:
    Ticket() = default;
    Ticket(Ticket&& other) noexcept : owner_(other.owner_) { other.owner_ = nullptr; }
    Ticket& operator=(Ticket&& other) noexcept {
      if (this != &other) {
        End();
        owner_ = other.owner_;
        other.owner_ = nullptr;
      }
      return *this;
    }
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    ~Ticket() { End(); }
    // Any thread. Call it after posting the work's completion, never before.
    void End();
    bool active() const { return owner_ != nullptr; }

   private:
    friend class WorkInFlight;
    explicit Ticket(WorkInFlight* owner) : owner_(owner) {}
    WorkInFlight* owner_ = nullptr;
  };

  WorkInFlight() = default;
  WorkInFlight(const WorkInFlight&) = delete;
  WorkInFlight& operator=(const WorkInFlight&) = delete;

  // Any thread: counts one piece of work until the ticket ends. The counter must outlive it.
  [[nodiscard]] Ticket Begin();
  // The same in a copyable holder, for work carried in a std::function.
  [[nodiscard]] std::shared_ptr<Ticket> BeginShared();
  // Any thread.
  int Count() const;
  // Blocks until nothing is in flight.
  void WaitUntilNone();

 private:
  void Finish();

  mutable std::mutex mutex_;
  std::condition_variable none_;
  int count_ = 0;
};

}  // namespace ink
