#include "engine/work_in_flight.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/scene.h"
#include "engine/worker_executor.h"

namespace ink {
namespace {

constexpr double kStep = 1.0 / 60.0;

std::unique_ptr<Scene> VirtualScene() {
  return std::make_unique<Scene>(std::make_unique<VirtualFrameClock>(kStep), Vec2{100, 100});
}

// However long the work takes in real time, the next frame of a virtual clock sees its
// completion, and the game clock has moved by one step only.
TEST(HeadlessClock, TheNextFrameSeesSlowWorkDoneAndTheClockTookOneStep) {
  auto scene = VirtualScene();
  WorkerExecutor workers(scene->mainThread(), 2);
  scene->Frame();
  const double before = scene->time().unscaledTime;
  int done = 0;
  for (int i = 0; i < 2; ++i)
    workers.Run([] { std::this_thread::sleep_for(std::chrono::milliseconds(60)); },
                [&done] { ++done; });
  scene->Frame();
  EXPECT_EQ(done, 2);
  EXPECT_NEAR(scene->time().unscaledTime - before, kStep, 1e-9);
}

// Work started by a completion is waited for in its turn: a chain of N hand-offs is done after
// N frames, never later and never sooner.
TEST(HeadlessClock, EachLinkOfAChainTakesOneFrame) {
  auto scene = VirtualScene();
  WorkerExecutor workers(scene->mainThread(), 1);
  int links = 0;
  std::function<void()> next = [&] {
    workers.Run([] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); },
                [&] {
                  if (++links < 5) next();
                });
  };
  next();
  for (int frame = 1; frame <= 5; ++frame) {
    scene->Frame();
    EXPECT_EQ(links, frame);
  }
  scene->Frame();
  EXPECT_EQ(links, 5);
}

// A service with a thread of its own counts its work with a ticket, ended after it posted the
// completion.
TEST(HeadlessClock, AServicesOwnThreadIsWaitedForThroughItsTicket) {
  auto scene = VirtualScene();
  bool answered = false;
  auto ticket = scene->mainThread().workInFlight().BeginShared();
  std::thread service([&queue = scene->mainThread(), ticket, &answered]() mutable {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    queue.Post([&answered] { answered = true; });
    ticket->End();
  });
  ticket.reset();
  scene->Frame();
  EXPECT_TRUE(answered);
  service.join();
  EXPECT_EQ(scene->mainThread().workInFlight().Count(), 0);
}

// The window's real clock never waits: a frame runs while the work is still going.
TEST(HeadlessClock, ARealClockDoesNotWait) {
  Scene scene(std::make_unique<RealFrameClock>(), Vec2{100, 100});
  std::atomic<bool> release{false};
  bool done = false;
  {
    WorkerExecutor workers(scene.mainThread(), 1);
    workers.Run(
        [&] {
          while (!release) std::this_thread::yield();
        },
        [&] { done = true; });
    scene.Frame();
    EXPECT_FALSE(done);
    EXPECT_EQ(scene.mainThread().workInFlight().Count(), 1);
    release = true;
    workers.WaitIdle();
  }
  scene.Frame();
  EXPECT_TRUE(done);
}

TEST(WorkInFlight, ATicketCountsOnceHoweverItIsMovedOrEnded) {
  WorkInFlight w;
  {
    WorkInFlight::Ticket a = w.Begin();
    WorkInFlight::Ticket b = w.Begin();
    EXPECT_EQ(w.Count(), 2);
    WorkInFlight::Ticket c = std::move(a);
    EXPECT_EQ(w.Count(), 2);
    c.End();
    c.End();
    EXPECT_EQ(w.Count(), 1);
    b = std::move(c);  // b's own piece ends; c had none left
    EXPECT_EQ(w.Count(), 0);
  }
  EXPECT_EQ(w.Count(), 0);
  w.WaitUntilNone();  // returns at once
}

// Jobs dropped when the executor goes stop counting, so nothing waits for them for ever.
TEST(WorkInFlight, DroppedJobsStopCounting) {
  MainThreadQueue queue;
  std::atomic<bool> started{false};
  {
    WorkerExecutor exec(queue, 1);
    exec.Run([&] {
      started = true;
      while (!exec.Stopping()) std::this_thread::yield();
    });
    for (int i = 0; i < 10; ++i) exec.Run([] {});
    while (!started) std::this_thread::yield();
    EXPECT_EQ(queue.workInFlight().Count(), 11);
  }
  EXPECT_EQ(queue.workInFlight().Count(), 0);
}

}  // namespace
}  // namespace ink
