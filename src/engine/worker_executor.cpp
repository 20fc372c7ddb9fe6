#include "engine/worker_executor.h"

#include <exception>

#include "engine/log.h"

namespace ink {

WorkerExecutor::WorkerExecutor(MainThreadQueue& queue, std::size_t threads) : queue_(queue) {
  if (threads == 0) threads = 1;
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Loop(); });
}

WorkerExecutor::~WorkerExecutor() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    work_.clear();
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void WorkerExecutor::Run(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    // Counted from now, not from when a worker takes it: a frame in between must wait too.
    work_.push_back({std::move(work), queue_.workInFlight().Begin()});
  }
  wake_.notify_one();
}

void WorkerExecutor::Run(std::function<void()> work, std::function<void()> done) {
  // If `work` throws, the exception leaves before Post, so `done` never runs; Loop logs the
  // failure.
  Run([this, work = std::move(work), done = std::move(done)]() mutable {
    work();
    queue_.Post(std::move(done));
  });
}

void WorkerExecutor::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return work_.empty() && running_ == 0; });
}

bool WorkerExecutor::Stopping() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

void WorkerExecutor::Loop() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !work_.empty(); });
      if (work_.empty()) return;  // stopping
      job = std::move(work_.front());
      work_.pop_front();
      ++running_;
    }
    // A worker must not take the process down: a job that throws is a logged failure.
    try {
      job.fn();
    } catch (const std::exception& e) {
      LogError(std::string("Worker: a job failed: ") + e.what());
    } catch (...) {
      LogError("Worker: a job failed");
    }
    job.fn = nullptr;  // what the job holds goes before it stops counting
    job.ticket.End();
    {
      std::lock_guard lock(mutex_);
      --running_;
      if (work_.empty() && running_ == 0) idle_.notify_all();
    }
  }
}

}  // namespace ink
