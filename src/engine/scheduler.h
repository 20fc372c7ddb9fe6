#pragma once
// Runs routines. Entries are kept in start order; every pass resumes the ones whose wake-up
// has come in that order, so requests made in one frame act in the order made.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/routine.h"
#include "engine/time.h"

namespace ink {

class Behaviour;

class Scheduler {
 public:
  explicit Scheduler(const Time& time) : time_(time) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  RoutineId Start(Routine routine, Behaviour* owner);
  void Stop(RoutineId id);
  void StopAllOwnedBy(const Behaviour* owner);

  // The frame's main pass and its end-of-frame pass.
  void ResumeDue();
  void ResumeEndOfFrame();

  int RunningCount() const;
  // Increases every time a routine is resumed; lets the frame tell whether anything ran.
  uint64_t resumeCount() const { return resumeCount_; }
  bool IsRunning(RoutineId id) const;
  // For idle sleeping: whether some routine needs the very next frame, and the earliest timed
  // wake-up in real seconds from now (infinity when none).
  bool WantsNextFrame() const;
  double SecondsUntilNextTimedWake() const;

  // Used by the awaiters.
  struct Entry;
  static Entry* Current();
  void Suspend(Entry* entry, WaitKind kind, double seconds, std::function<bool()> condition);
  bool StartChild(Entry* parent, Routine::Handle child);
  void OnFinished(Entry* entry);

 private:
  void Resume(Entry* entry);
  bool IsDue(const Entry& e) const;
  void Compact();
  void Destroy(Entry* entry);
  Entry* Find(RoutineId id) const;

  const Time& time_;
  std::vector<std::unique_ptr<Entry>> entries_;
  RoutineId nextId_ = 1;
  int passDepth_ = 0;
  uint64_t resumeCount_ = 0;
};

struct Scheduler::Entry {
  RoutineId id = 0;
  Behaviour* owner = nullptr;
  Routine::Handle handle;
  Scheduler* scheduler = nullptr;
  WaitKind wait = WaitKind::None;
  double wake = 0;
  uint64_t frame = 0;  // frame in which the wait began
  std::function<bool()> condition;
  RoutineId parent = 0;
  bool running = false;
  bool startingChild = false;
  bool cancelled = false;
  bool done = false;
};

}  // namespace ink
