#pragma once
// Runs routines. Entries are kept in start order; every pass resumes the ones whose wake-up
// has come in that order, so requests made in one frame act in the order made.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/routine.h"
#include "engine/signal.h"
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
  // Increases every time a routine is resumed from any wait but a quiet one; lets the frame
  // tell whether anything ran that may have changed what is drawn.
  uint64_t resumeCount() const { return resumeCount_; }
  bool IsRunning(RoutineId id) const;
  // For idle sleeping: whether some routine needs the very next frame (it waits for a frame, its
  // signal fired, or its condition has a change it has not looked at), and the earliest timed
  // wake-up in real seconds from now (infinity when none).
  bool WantsNextFrame() const;
  double SecondsUntilNextTimedWake() const;

  // Something happened that may make a waiting condition true; the next pass looks at them.
  void NoteChange() { ++changeEpoch_; }

  // Used by the awaiters.
  using Entry = RoutineEntry;
  static Entry* Current();
  void Suspend(Entry* entry, WaitAwaiter& wait);
  bool StartChild(Entry* parent, Routine::Handle child);
  void OnFinished(Entry* entry);

 private:
  friend class Signal;
  void Resume(Entry* entry);
  bool IsDue(Entry& e);
  static void Unlink(Entry& e);
  void Compact();
  void Destroy(Entry* entry);
  Entry* Find(RoutineId id) const;

  const Time& time_;
  std::vector<std::unique_ptr<Entry>> entries_;
  RoutineId nextId_ = 1;
  int passDepth_ = 0;
  uint64_t resumeCount_ = 0;
  uint64_t changeEpoch_ = 1;
};

struct RoutineEntry {
  RoutineId id = 0;
  Behaviour* owner = nullptr;
  Routine::Handle handle;
  Scheduler* scheduler = nullptr;
  WaitKind wait = WaitKind::None;
  double wake = 0;
  uint64_t frame = 0;  // frame in which the wait began
  std::function<bool()> condition;
  uint64_t checkedAt = 0;    // change epoch at which the condition was last looked at
  Signal* signal = nullptr;  // while waiting on a signal that has not fired
  bool fired = false;
  bool quiet = false;  // the current wait is a quiet one
  RoutineId parent = 0;
  bool running = false;
  bool startingChild = false;
  bool cancelled = false;
  bool done = false;
};

}  // namespace ink
