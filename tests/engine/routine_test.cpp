/*
 * Runs coroutine routines in a scene with a virtual clock and checks when each part of them
 * executes. The routines append to a shared event list, so order and timing show up as a list of
 * strings. The fixture starts the scene and runs one frame before each test; the test then starts
 * routines on one behaviour and steps time with Frames. Several tests also check what the scene
 * reports about its next needed frame, which lets a loop sleep while routines wait.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace ink {
namespace {

// Adds nothing to the base class; it gives the tests a behaviour to start routines on.
class Owner : public Behaviour {};

struct RoutineFixture : ::testing::Test {
  VirtualFrameClock* clock = nullptr;
  std::unique_ptr<Scene> scene;
  Owner* owner = nullptr;
  std::vector<std::string> events;

  void SetUp() override {
    auto c = std::make_unique<VirtualFrameClock>(0.1);
    // Taken before the move below, which leaves c null. From then on the scene owns the clock.
    clock = c.get();
    scene = std::make_unique<Scene>(std::move(c), Vec2{1080, 1920});
    owner = &scene->root().AddChild("owner").AddBehaviour<Owner>();
    scene->Start();
    scene->Frame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene->Frame();
  }
};

// The list is held by reference and must outlive the routine. The name is passed by value, so the
// coroutine keeps its own copy across the wait.
Routine Record(std::vector<std::string>& events, std::string name) {
  events.push_back(name + ":start");
  co_await NextFrame();
  events.push_back(name + ":frame");
}

TEST_F(RoutineFixture, FirstPartRunsInsideTheCaller) {
  owner->StartRoutine(Record(events, "a"));
  // No frame has run since the start, so the part before the first wait ran inside StartRoutine.
  ASSERT_EQ(events, (std::vector<std::string>{"a:start"}));
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"a:start", "a:frame"}));
}

Routine WaitGame(std::vector<std::string>& events, double s) {
  co_await WaitSeconds(s);
  events.push_back("game");
}
Routine WaitReal(std::vector<std::string>& events, double s) {
  co_await WaitRealSeconds(s);
  events.push_back("real");
}

TEST_F(RoutineFixture, GameTimeStandsStillAtTimeScaleZeroWhileRealTimeRuns) {
  scene->SetTimeScale(0);
  owner->StartRoutine(WaitGame(events, 0.5));
  owner->StartRoutine(WaitReal(events, 0.5));
  Frames(20);  // two seconds of real time
  EXPECT_EQ(events, (std::vector<std::string>{"real"}));
  // At scale zero the game-time wait has no reachable end, so either infinity or a huge number is
  // accepted.
  EXPECT_TRUE(std::isinf(scene->SecondsUntilNextWake()) || scene->SecondsUntilNextWake() > 1e9);
  scene->SetTimeScale(1);
  // 0.6 s of game time, one frame more than the 0.5 s wait needs.
  Frames(6);
  EXPECT_EQ(events, (std::vector<std::string>{"real", "game"}));
}

TEST_F(RoutineFixture, ScaledWaitTakesTheScaledTime) {
  scene->SetTimeScale(2);
  owner->StartRoutine(WaitGame(events, 1.0));  // 0.5 s of real time at 0.1 s per frame
  // 0.8 s of game time at double speed, still short of 1.0. The two frames after it bring 1.2.
  Frames(4);
  EXPECT_TRUE(events.empty());
  Frames(2);
  EXPECT_EQ(events, (std::vector<std::string>{"game"}));
}

TEST_F(RoutineFixture, ZeroDelayStillWaitsForTheNextFrame) {
  owner->StartRoutine(WaitGame(events, 0));
  EXPECT_TRUE(events.empty());
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"game"}));
}

TEST_F(RoutineFixture, DeactivatingTheNodeStopsItsRoutines) {
  owner->StartRoutine(Record(events, "a"));
  owner->node().SetActive(false);
  Frames(3);
  EXPECT_EQ(events, (std::vector<std::string>{"a:start"}));
  EXPECT_EQ(scene->scheduler().RunningCount(), 0);
  // And an inactive behaviour cannot start one.
  EXPECT_EQ(owner->StartRoutine(Record(events, "b")), 0u);
  EXPECT_EQ(events.size(), 1u);
}

// The delay starts counting only after the first frame, in the middle of a frame's routine
// processing, not in the caller.
Routine Named(std::vector<std::string>& events, std::string name, double delay) {
  co_await NextFrame();
  co_await WaitSeconds(delay);
  events.push_back(name);
}

TEST_F(RoutineFixture, EqualWakeUpsResumeInStartOrder) {
  // Started in reverse name order, with the same wake-up: start order decides.
  for (const char* n : {"e", "d", "c", "b", "a"}) owner->StartRoutine(Named(events, n, 0.3));
  Frames(10);
  EXPECT_EQ(events, (std::vector<std::string>{"e", "d", "c", "b", "a"}));
}

TEST_F(RoutineFixture, EarlierWakeUpsStillComeFirst) {
  // Started first on purpose, so that start order alone would give the wrong result.
  owner->StartRoutine(Named(events, "late", 0.5));
  owner->StartRoutine(Named(events, "early", 0.1));
  Frames(10);
  EXPECT_EQ(events, (std::vector<std::string>{"early", "late"}));
}

Routine Child(std::vector<std::string>& events) {
  events.push_back("child:start");
  co_await NextFrame();
  events.push_back("child:end");
}
Routine Parent(std::vector<std::string>& events) {
  events.push_back("parent:start");
  co_await Child(events);
  events.push_back("parent:end");
}
Routine InlineChild(std::vector<std::string>& events) {
  events.push_back("inline");
  // Makes this function a coroutine although it never waits.
  co_return;
}
Routine ParentOfInline(std::vector<std::string>& events) {
  co_await InlineChild(events);
  events.push_back("after");
}

TEST_F(RoutineFixture, AwaitingARoutineContinuesWhenItEnds) {
  owner->StartRoutine(Parent(events));
  EXPECT_EQ(events, (std::vector<std::string>{"parent:start", "child:start"}));
  // One frame is enough for both ends: the parent goes on in the same frame in which its child
  // finishes.
  Frames(1);
  EXPECT_EQ(events,
            (std::vector<std::string>{"parent:start", "child:start", "child:end", "parent:end"}));
  events.clear();
  owner->StartRoutine(ParentOfInline(events));
  // Nothing in this chain waits for a frame, so it is finished by the time StartRoutine returns.
  EXPECT_EQ(events, (std::vector<std::string>{"inline", "after"}));
  EXPECT_EQ(scene->scheduler().RunningCount(), 0);
}

Routine SelfDeactivating(Node& n, std::vector<std::string>& events) {
  co_await NextFrame();
  n.SetActive(false);  // stops this very routine
  // Stopping does not cut off code that is already executing; the routine is dropped when it
  // reaches the next wait.
  events.push_back("still running until the next wait");
  co_await NextFrame();
  events.push_back("never");
}

TEST_F(RoutineFixture, ARoutineThatDeactivatesItsOwnNodeEndsAtItsNextWait) {
  owner->StartRoutine(SelfDeactivating(owner->node(), events));
  Frames(3);
  EXPECT_EQ(events, (std::vector<std::string>{"still running until the next wait"}));
  EXPECT_EQ(scene->scheduler().RunningCount(), 0);
}

TEST_F(RoutineFixture, WaitUntilAndStop) {
  bool flag = false;
  // The flag comes in by reference, so the routine sees the change the test makes later.
  auto waiter = [](bool& f, std::vector<std::string>& ev) -> Routine {
    co_await WaitUntil([&f] { return f; });
    ev.push_back("until");
  };
  owner->StartRoutine(waiter(flag, events));
  // Both routines wait on the same flag. Only this one is stopped, so a single "until" must appear
  // at the end.
  const RoutineId stopped = owner->StartRoutine(waiter(flag, events));
  Frames(3);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(scene->WantsNextFrame()) << "waiting on a condition lets the loop sleep";
  owner->StopRoutine(stopped);
  Frames(1);
  EXPECT_TRUE(events.empty());
  flag = true;
  Frames(1);
  EXPECT_TRUE(events.empty()) << "set outside any frame and not announced";
  // Announces the change, so the next frame looks at the condition again.
  scene->NotifyChanged();
  EXPECT_TRUE(scene->WantsNextFrame());
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"until"}));
}

TEST_F(RoutineFixture, IdleSceneReportsItsNextTimedWake) {
  Frames(2);
  EXPECT_FALSE(scene->WantsNextFrame());
  owner->StartRoutine(WaitReal(events, 2.0));
  // A timed wait does not ask for frames; the loop can sleep for the time checked below. No frame
  // has run since the start, so the full 2 s remain.
  EXPECT_FALSE(scene->WantsNextFrame());
  EXPECT_NEAR(scene->SecondsUntilNextWake(), 2.0, 1e-6);
}

}  // namespace
}  // namespace ink
