#pragma once
// A small pool of worker threads for blocking work (disk, network, database). Work never touches
// game state: it computes a result and posts its completion to the main-thread queue, which runs
// it at the start of a frame. Every job counts as work in flight on that queue from Run until
// it (and the completion it posts) is done, so a headless clock waits for it.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/main_thread_queue.h"

namespace ink {

class WorkerExecutor {
 public:
  // Main thread. `queue` must outlive the executor.
  explicit WorkerExecutor(MainThreadQueue& queue, std::size_t threads = 2);
  // Main thread. Waits for the work that is running; work not yet started is dropped, and
  // completions that were posted but not drained never run once the queue's owner goes.
  ~WorkerExecutor();
  WorkerExecutor(const WorkerExecutor&) = delete;
  WorkerExecutor& operator=(const WorkerExecutor&) = delete;

  // Any thread. Runs `work` on a worker. Work must end by itself (a network call has its
  // timeout): a headless run waits for it.
  void Run(std::function<void()> work);
  // Any thread. Runs `work` on a worker, then `done` on the main thread.
  void Run(std::function<void()> work, std::function<void()> done);
  // Any thread. Posts to the main-thread queue (for work that reports progress).
  void PostToMain(std::function<void()> fn) { queue_.Post(std::move(fn)); }

  // Main thread. Blocks until no work is queued or running (tests and shutdown).
  void WaitIdle();
  // Any thread. True once the executor is being destroyed; a long job may check it to end early.
  bool Stopping() const;

 private:
  void Loop();

  MainThreadQueue& queue_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  struct Job {
    std::function<void()> fn;
    WorkInFlight::Ticket ticket;
  };
  std::deque<Job> work_;
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace ink
