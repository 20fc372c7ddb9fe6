/*
 * Drives coroutines as a list of entries, each holding a handle, its current wait and the id of
 * the routine awaiting it. Starting a routine runs it at once up to its first wait; the awaiters
 * find the entry through a thread-local pointer and record in it what will wake it. The two frame
 * passes go over the list and resume what is due, and a finished child resumes its waiting parent
 * directly. Finished entries stay in the list, marked done, until the outermost pass ends, so
 * pointers and indices hold while routines start and stop each other.
 */
#include "engine/scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/behaviour.h"
#include "engine/log.h"

namespace ink {
namespace {
// The entry whose coroutine is running on this thread, null outside any Resume. Awaiters are
// handed only a coroutine handle, so this is how they reach their scheduler.
thread_local Scheduler::Entry* currentEntry = nullptr;

struct CurrentScope {
  Scheduler::Entry* saved;
  explicit CurrentScope(Scheduler::Entry* e) : saved(currentEntry) { currentEntry = e; }
  ~CurrentScope() { currentEntry = saved; }
};
}  // namespace

// --- Routine plumbing ---------------------------------------------------------------------

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  if (p.scheduler && p.entry) {
    // Only marks the entry done; Resume destroys the frame once control has returned to it through
    // the no-op coroutine.
    if (auto* e = Scheduler::Current(); e && e->id == p.entry) e->scheduler->OnFinished(e);
  }
  return std::noop_coroutine();
}

// Returning normally sends the coroutine on to its final suspend, so a routine that throws counts
// as finished and a parent awaiting it carries on.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    LogError(std::string("routine failed: ") + e.what());
  } catch (...) {
    LogError("routine failed with an unknown exception");
  }
}

bool Routine::ChildAwaiter::await_suspend(std::coroutine_handle<>) {
  Scheduler::Entry* parent = Scheduler::Current();
  if (!parent) {
    // Awaited outside a scheduler, nothing would ever resume the child: drop it.
    LogError("a routine awaited another routine outside the scheduler");
    child.destroy();
    return false;
  }
  return parent->scheduler->StartChild(parent, child);
}

void WaitAwaiter::await_suspend(std::coroutine_handle<>) {
  Scheduler::Entry* e = Scheduler::Current();
  if (!e) {
    LogError("a routine waited outside the scheduler");
    return;
  }
  e->scheduler->Suspend(e, *this);
}

// --- Signal -------------------------------------------------------------------------------

Signal::Signal(Signal&& other) noexcept : waiters_(std::move(other.waiters_)) {
  other.waiters_.clear();
  // Entries point back at their signal for Unlink, so they must follow the move.
  for (RoutineEntry* e : waiters_) e->signal = this;
}

Signal& Signal::operator=(Signal&& other) noexcept {
  if (this == &other) return *this;
  Detach();
  waiters_ = std::move(other.waiters_);
  other.waiters_.clear();
  for (RoutineEntry* e : waiters_) e->signal = this;
  return *this;
}

// Resumes nobody, so the waiter list can't change under the loop. Clearing the back pointer keeps
// a later Unlink away from this signal, which may be gone by then.
void Signal::Fire() {
  for (RoutineEntry* e : waiters_) {
    e->signal = nullptr;
    e->fired = true;
    e->scheduler->NoteChange();
  }
  waiters_.clear();
}

void Signal::Detach() {
  for (RoutineEntry* e : waiters_) e->signal = nullptr;
  waiters_.clear();
}

// --- Scheduler ----------------------------------------------------------------------------

Scheduler::~Scheduler() {
  for (auto& e : entries_) {
    // Signals may outlive the scheduler, so no entry may stay in their lists.
    Unlink(*e);
    if (e->handle) e->handle.destroy();
    e->handle = {};
  }
}

Scheduler::Entry* Scheduler::Current() {
  return currentEntry;
}

// Binary search: ids only grow, entries are appended in id order and Compact keeps that order.
// Anything that reorders the list breaks this.
Scheduler::Entry* Scheduler::Find(RoutineId id) const {
  auto it =
      std::lower_bound(entries_.begin(), entries_.end(), id,
                       [](const std::unique_ptr<Entry>& e, RoutineId v) { return e->id < v; });
  if (it == entries_.end() || (*it)->id != id) return nullptr;
  return it->get();
}

RoutineId Scheduler::Start(Routine routine, Behaviour* owner) {
  Routine::Handle h = routine.Release();
  if (!h) return 0;
  auto entry = std::make_unique<Entry>();
  Entry* e = entry.get();
  e->id = nextId_++;
  e->owner = owner;
  e->handle = h;
  e->scheduler = this;
  h.promise().scheduler = this;
  h.promise().entry = e->id;
  entries_.push_back(std::move(entry));
  const RoutineId id = e->id;
  Resume(e);
  return id;
}

bool Scheduler::StartChild(Entry* parent, Routine::Handle child) {
  auto entry = std::make_unique<Entry>();
  Entry* e = entry.get();
  e->id = nextId_++;
  e->owner = parent->owner;
  e->handle = child;
  e->scheduler = this;
  e->parent = parent->id;
  child.promise().scheduler = this;
  child.promise().entry = e->id;
  entries_.push_back(std::move(entry));
  parent->wait = WaitKind::Child;
  // While this is set, a child that finishes inside Resume doesn't resume the parent, which is
  // still in the middle of suspending; the return value below tells it to go on instead.
  parent->startingChild = true;
  Resume(e);
  parent->startingChild = false;
  if (parent->cancelled) return true;  // stays suspended; destroyed when its resume unwinds
  if (e->done) {
    parent->wait = WaitKind::None;
    return false;  // the child finished inline: the parent goes straight on
  }
  return true;
}

void Scheduler::Suspend(Entry* e, WaitAwaiter& wait) {
  e->wait = wait.kind;
  // Timed and next-frame waits need a later frame than this one. A wait of 0 seconds begun in
  // frame 10 has its time reached already, but wakes in frame 11 at the earliest.
  e->frame = time_.frameCount;
  e->condition = std::move(wait.condition);
  e->checkedAt = 0;
  e->fired = false;
  e->quiet = wait.quiet;
  switch (wait.kind) {
    case WaitKind::GameSeconds:
      e->wake = time_.time + wait.seconds;
      break;
    case WaitKind::RealSeconds:
      e->wake = time_.realtimeSinceStartup + wait.seconds;
      break;
    case WaitKind::Signal:
      e->wake = 0;
      if (wait.signal) {
        e->signal = wait.signal;
        wait.signal->waiters_.push_back(e);
      } else {
        LogError("a routine waited on no signal");
      }
      break;
    default:
      e->wake = 0;
      break;
  }
}

void Scheduler::OnFinished(Entry* e) {
  e->done = true;
  e->wait = WaitKind::None;
}

void Scheduler::Unlink(Entry& e) {
  if (!e.signal) return;
  std::erase(e.signal->waiters_, &e);
  e.signal = nullptr;
}

void Scheduler::Resume(Entry* e) {
  if (e->done || e->cancelled || !e->handle) return;
  Unlink(*e);
  e->wait = WaitKind::None;
  e->fired = false;
  e->condition = nullptr;
  e->running = true;
  if (!e->quiet) ++resumeCount_;
  e->quiet = false;
  // Whatever the routine does next may be what another one waits for.
  NoteChange();
  {
    CurrentScope scope(e);
    e->handle.resume();
  }
  e->running = false;
  // Stop was called on the routine while it ran: its frame can be destroyed only now that it has
  // suspended.
  if (e->cancelled && !e->done) {
    Destroy(e);
    return;
  }
  if (e->done || e->handle.done()) {
    e->done = true;
    Destroy(e);
    // The entry outlives its frame, so its parent id can still be read. The parent continues right
    // here, not at its own place in the list.
    if (e->parent) {
      Entry* parent = Find(e->parent);
      if (parent && !parent->done && !parent->cancelled && !parent->startingChild &&
          parent->wait == WaitKind::Child) {
        Resume(parent);
      }
    }
  }
}

void Scheduler::Destroy(Entry* e) {
  Unlink(*e);
  if (e->handle) e->handle.destroy();
  e->handle = {};
  e->done = true;
  e->condition = nullptr;
}

void Scheduler::Stop(RoutineId id) {
  Entry* e = Find(id);
  if (!e || e->done) return;
  NoteChange();  // a condition may watch whether it still runs
  // A frame on the call stack can't be destroyed, so a running routine is only flagged; Resume
  // destroys it when it next suspends.
  if (e->running || e->startingChild) {
    e->cancelled = true;
  } else {
    e->cancelled = true;
    Destroy(e);
  }
}

void Scheduler::StopAllOwnedBy(const Behaviour* owner) {
  // By index, because destroying a frame runs destructors that may start routines and grow the
  // list. Children carry their parent's owner and are stopped too.
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry* e = entries_[i].get();
    if (e->owner == owner && !e->done) Stop(e->id);
  }
}

bool Scheduler::IsDue(Entry& e) {
  if (e.done || e.cancelled || e.running) return false;
  switch (e.wait) {
    case WaitKind::NextFrame:
      return time_.frameCount > e.frame;
    case WaitKind::GameSeconds:
      return time_.frameCount > e.frame && time_.time >= e.wake;
    case WaitKind::RealSeconds:
      return time_.frameCount > e.frame && time_.realtimeSinceStartup >= e.wake;
    case WaitKind::Until:
      // Looked at once per change: a frame where nothing happened cannot have made it true.
      if (!e.condition || e.checkedAt == changeEpoch_) return false;
      // Noted before the call, so a change made by the condition itself gets it looked at again.
      // With the epoch at 7 it is checked once, then skipped until NoteChange makes it 8.
      e.checkedAt = changeEpoch_;
      {
        // Called from a local: the condition may stop its own routine, which drops it.
        std::function<bool()> condition = std::move(e.condition);
        const bool met = condition();
        if (e.done || e.cancelled) return false;
        e.condition = std::move(condition);
        return met;
      }
    case WaitKind::Signal:
      return e.fired;
    default:
      return false;
  }
}

void Scheduler::ResumeDue() {
  ++passDepth_;
  // Routines started during this pass wait at least until the next one.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry* e = entries_[i].get();
    if (IsDue(*e)) Resume(e);
  }
  --passDepth_;
  Compact();
}

void Scheduler::ResumeEndOfFrame() {
  ++passDepth_;
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry* e = entries_[i].get();
    if (!e->done && !e->cancelled && !e->running && e->wait == WaitKind::EndOfFrame) Resume(e);
  }
  --passDepth_;
  Compact();
}

void Scheduler::Compact() {
  // Inside a pass the loops hold indices and entry pointers, so nothing is erased until the
  // outermost one is done.
  if (passDepth_ > 0) return;
  std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) {
    return e->done && !e->running && !e->startingChild;
  });
}

int Scheduler::RunningCount() const {
  int n = 0;
  for (auto& e : entries_)
    if (!e->done) ++n;
  return n;
}

bool Scheduler::IsRunning(RoutineId id) const {
  const Entry* e = Find(id);
  return e && !e->done;
}

bool Scheduler::WantsNextFrame() const {
  for (auto& e : entries_) {
    if (e->done) continue;
    if (e->wait == WaitKind::NextFrame || e->wait == WaitKind::EndOfFrame) return true;
    if (e->wait == WaitKind::Until && e->condition && e->checkedAt != changeEpoch_) return true;
    if (e->wait == WaitKind::Signal && e->fired) return true;
    if (e->wait == WaitKind::GameSeconds && time_.timeScale > 0 && e->wake <= time_.time)
      return true;
    if (e->wait == WaitKind::RealSeconds && e->wake <= time_.realtimeSinceStartup) return true;
  }
  return false;
}

double Scheduler::SecondsUntilNextTimedWake() const {
  double best = std::numeric_limits<double>::infinity();
  for (auto& e : entries_) {
    if (e->done) continue;
    if (e->wait == WaitKind::GameSeconds && time_.timeScale > 0) {
      // Game seconds to real ones: 3 left at a time scale of 2 are 1.5. Waits on stopped game time
      // are left out, which also keeps the divisor above 0.
      best = std::min(best, (e->wake - time_.time) / time_.timeScale);
    } else if (e->wait == WaitKind::RealSeconds) {
      best = std::min(best, e->wake - time_.realtimeSinceStartup);
    }
  }
  return best < 0 ? 0 : best;
}

}  // namespace ink
