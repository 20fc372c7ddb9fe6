#pragma once
// Completions from worker threads are posted here and run on the main thread at the start of
// the next frame.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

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
  bool Empty() {
    std::lock_guard lock(mutex_);
    return pending_.empty();
  }

  // Work whose answer will come back through this queue (a sign-in, a download, an upload): a
  // run on a virtual clock can wait for it instead of spending its frames. The count drops when
  // the last copy of the token goes, so a token held by a completion ends with it. Any thread.
  std::shared_ptr<void> TrackWork() {
    inFlight_->fetch_add(1);
    return std::shared_ptr<void>(nullptr, [count = inFlight_](void*) { count->fetch_sub(1); });
  }
  int WorkInFlight() const { return inFlight_->load(); }

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
  std::vector<std::function<void()>> running_;
  std::function<void()> waker_;
  // Shared with the tokens, which may outlive the queue.
  std::shared_ptr<std::atomic<int>> inFlight_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace ink
