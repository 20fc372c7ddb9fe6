#pragma once
// Completions from worker threads are posted here and run on the main thread at the start of
// the next frame. The queue also carries the count of work in flight (engine/work_in_flight.h),
// so whatever can post a completion can register the work it is waiting on.

#include <functional>
#include <mutex>
#include <vector>

#include "engine/work_in_flight.h"

namespace ink {

class MainThreadQueue {
 public:
  // Any thread.
  void Post(std::function<void()> fn) {
    std::function<void()> waker;
    {
      std::lock_guard lock(mutex_);
      pending_.push_back(std::move(fn));
      waker = waker_;
    }
    if (waker) waker();
  }
  // Called (on the posting thread) after every post, so a sleeping loop wakes for it.
  void SetWaker(std::function<void()> waker) {
    std::lock_guard lock(mutex_);
    waker_ = std::move(waker);
  }
  // Main thread: runs what was posted before the call; posts made while draining wait a frame.
  void Drain() {
    {
      std::lock_guard lock(mutex_);
      running_.swap(pending_);
    }
    for (auto& fn : running_) fn();
    running_.clear();
  }
  // Work handed off whose completion is still to come here; a virtual clock waits for it.
  WorkInFlight& workInFlight() { return workInFlight_; }
  bool Empty() {
    std::lock_guard lock(mutex_);
    return pending_.empty();
  }

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
  std::vector<std::function<void()>> running_;
  std::function<void()> waker_;
  WorkInFlight workInFlight_;
};

}  // namespace ink
