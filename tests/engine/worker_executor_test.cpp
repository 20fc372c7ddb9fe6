#include "engine/worker_executor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace ink {
namespace {

TEST(WorkerExecutor, CompletionsRunOnTheMainThreadInDrain) {
  MainThreadQueue queue;
  const auto mainId = std::this_thread::get_id();
  std::thread::id workId, doneId;
  int done = 0;
  {
    WorkerExecutor exec(queue, 2);
    exec.Run([&] { workId = std::this_thread::get_id(); },
             [&] {
               doneId = std::this_thread::get_id();
               ++done;
             });
    exec.WaitIdle();
    EXPECT_EQ(done, 0) << "completion ran before the queue was drained";
    queue.Drain();
  }
  EXPECT_EQ(done, 1);
  EXPECT_NE(workId, mainId);
  EXPECT_EQ(doneId, mainId);
}

TEST(WorkerExecutor, AThrowingJobIsLoggedAndTheWorkersCarryOn) {
  MainThreadQueue queue;
  WorkerExecutor exec(queue, 1);
  std::atomic<int> ran{0};
  exec.Run([] { throw std::runtime_error("disk on fire"); });
  exec.Run([&] { ++ran; });
  exec.WaitIdle();
  EXPECT_EQ(ran.load(), 1);
}

TEST(WorkerExecutor, DestroyingWithQueuedWorkDropsItWithoutHanging) {
  MainThreadQueue queue;
  std::atomic<int> ran{0};
  std::atomic<bool> started{false};
  {
    WorkerExecutor exec(queue, 1);
    exec.Run([&] {
      started = true;
      // Held until the executor is going, however slowly the machine runs: a sleep here let a
      // loaded machine finish the queue before the destructor came.
      while (!exec.Stopping()) std::this_thread::yield();
      ++ran;
    });
    for (int i = 0; i < 100; ++i) exec.Run([&] { ++ran; });
    while (!started) std::this_thread::yield();
  }
  // The running job finishes; the hundred behind it are dropped.
  EXPECT_EQ(ran.load(), 1);
}

}  // namespace
}  // namespace ink
