/*
 * Tests the in-game console against a live scene: what it writes for each kind of message, how
 * much it keeps, and how messages from other threads reach it. A main-thread message is handled at
 * once, while one from a worker waits until the next frame or the next main-thread message. The
 * tests read two results, the long logText and the short queue shown on the panel. The clock never
 * advances, so each stamp is the same and whole strings can be compared.
 */
#include "ui/custom_console.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "core/services.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "platform/clock.h"

namespace ink {
namespace {

// Builds a scene with a console and the panel nodes it drives. The clock and services are declared
// before the scene, so they are destroyed after it and outlast the console that was given them.
class CustomConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This setting outlasts the fixture, so TearDown puts it back to 0 for the tests that follow.
    SetStderrLogLevel(3);
    // 00:47:53 UTC is 01:47:53 local at +1 h.
    clock.SetUtc(2026, 12, 18, 0, 47, 53);
    clock.SetUtcOffsetSeconds(3600);
    services.clock = &clock;
    consoleNode = &scene.root().AddChild("Console");
    console = &consoleNode->AddBehaviour<CustomConsole>(services);
    // The panel is a sibling of the console node, not its child: switching off or destroying the
    // console node leaves these nodes in place to be checked.
    Node& panel = scene.root().AddChild("Panel");
    console->background = &panel.AddChild("Background");
    console->consoleObject = &panel.AddChild("Console");
    console->openconsolebutton = &panel.AddChild("Open");
    console->closeconsolebutton = &panel.AddChild("Close");
    console->debugText = &panel.AddChild("Text").AddText();
    // Start only after the panel fields are wired, so the console never runs with them unset.
    scene.Start();
  }
  void TearDown() override { SetStderrLogLevel(0); }

  FakeClock clock;
  Services services;
  Scene scene{std::make_unique<VirtualFrameClock>(), Vec2{1080, 1920}};
  Node* consoleNode = nullptr;
  CustomConsole* console = nullptr;
};

// Two digits each for year, month, day, hour, minute and second: 26 12 18 01 47 53, in local time.
constexpr const char* kStamp = "[261218014753] - ";

TEST_F(CustomConsoleTest, StartsTheLogWithALocalTimeStamp) {
  EXPECT_EQ(console->TimeStamp(), "261218014753");
  EXPECT_EQ(console->logText, std::string(kStamp) + "Log initialized!");
  console->AddLineToLog("x");
  // Each later entry brings its own line break in front and a semicolon behind; the opening line
  // has neither.
  EXPECT_EQ(console->logText, std::string(kStamp) + "Log initialized!\r\n" + kStamp + "x;");
}

TEST_F(CustomConsoleTest, FormatsEachKind) {
  struct Case {
    LogType type;
    const char* prefix;
    const char* colour;
  };
  const Case cases[] = {
      {LogType::Error, "|| ERROR - ", "><color=red>"},
      {LogType::Assert, "|| ASSERT - ", "><color=blue>"},
      {LogType::Warning, "|| WARNING - ", "><color=orange>"},
      {LogType::Log, "|| LOG - ", "><color=grey>"},
      {LogType::Exception, "|| EXCEPTION - ", "><color=purple>"},
  };
  for (const Case& c : cases) {
    // Only the log is emptied, so it can be compared whole. The queue still holds earlier cases,
    // hence back() below.
    console->logText.clear();
    LogMessage(c.type, "x", "");
    EXPECT_EQ(console->logText,
              std::string("\r\n") + kStamp + c.prefix + "x || STACKTRACE:  || END ||;");
    EXPECT_EQ(console->queue.back(), std::string(c.colour) + "x</color> || STACKTRACE:");
  }
  console->logText.clear();
  LogMessage(LogType::Error, "boom", "at Foo()");
  EXPECT_EQ(console->logText,
            std::string("\r\n") + kStamp + "|| ERROR - boom || STACKTRACE: at Foo() || END ||;");
  EXPECT_EQ(console->queue.back(), "><color=red>boom</color> || STACKTRACE:at Foo()");

  // A kind we do not know gets a bare entry and a placeholder line.
  console->logText.clear();
  // Called directly with a value outside the listed kinds. The log entry leaves out the message,
  // but the panel line keeps both message and stack trace.
  console->HandleLog("odd", "st", static_cast<LogType>(42));
  EXPECT_EQ(console->logText, std::string("\r\n") + kStamp + ">>>;");
  EXPECT_EQ(console->queue.back(), ">odd || STACKTRACE:st");
}

TEST_F(CustomConsoleTest, PanelKeepsTheLastEightAndTheLogKeepsAll) {
  // One more than the panel holds, so m1 falls out and m2 becomes the front.
  for (int i = 1; i <= 9; ++i) Log("m" + std::to_string(i));
  ASSERT_EQ(console->queue.size(), 8u);
  EXPECT_EQ(console->queue.front(), "><color=grey>m2</color> || STACKTRACE:");
  std::string expected;
  for (int i = 2; i <= 9; ++i)
    expected += "><color=grey>m" + std::to_string(i) + "</color> || STACKTRACE:\r\n";
  EXPECT_EQ(console->currentText, expected);
  EXPECT_EQ(console->debugText->text, expected);
  for (int i = 1; i <= 9; ++i)
    EXPECT_NE(console->logText.find("|| LOG - m" + std::to_string(i) + " ||"), std::string::npos);
}

TEST_F(CustomConsoleTest, TheLogKeepsABoundedTailOfWholeLines) {
  const std::string pad(200, 'p');
  // Each message is over 200 characters, so this many come to more than twice the limit and force
  // a trim. With a limit of 10000, for example, 100 messages would write over 20000.
  const int n = static_cast<int>(CustomConsole::kMaxLogChars / 100);
  for (int i = 0; i < n; ++i) Log("line" + std::to_string(i) + pad);
  EXPECT_LE(console->logText.size(), CustomConsole::kMaxLogChars);
  // The lower bound catches a trim that throws away far more than it must.
  EXPECT_GE(console->logText.size(), CustomConsole::kMaxLogChars / 2);
  // Searching backwards from position 0 can only match at the very start, so this is a starts-with
  // test.
  EXPECT_EQ(console->logText.rfind(kStamp, 0), 0u) << "the tail starts at a line";
  EXPECT_NE(console->logText.find("line" + std::to_string(n - 1) + pad), std::string::npos);
  // The opening line is the oldest, so it must be among what was cut.
  EXPECT_EQ(console->logText.find("Log initialized!"), std::string::npos);
}

TEST_F(CustomConsoleTest, OpeningAndClosingOnlySwitchesThePanel) {
  Log("before");
  console->SwitchCustomConsole(true);
  EXPECT_TRUE(console->showConsole);
  EXPECT_TRUE(console->background->activeSelf());
  EXPECT_TRUE(console->consoleObject->activeSelf());
  EXPECT_FALSE(console->openconsolebutton->activeSelf());
  EXPECT_TRUE(console->closeconsolebutton->activeSelf());
  // Logged while the panel is open, and again below once it is closed: both must reach the queue,
  // as opening only changes what is visible.
  Log("open");
  console->SwitchCustomConsole(false);
  EXPECT_FALSE(console->background->activeSelf());
  EXPECT_FALSE(console->consoleObject->activeSelf());
  EXPECT_TRUE(console->openconsolebutton->activeSelf());
  EXPECT_FALSE(console->closeconsolebutton->activeSelf());
  Log("closed");
  ASSERT_EQ(console->queue.size(), 3u);
  EXPECT_EQ(console->queue[1], "><color=grey>open</color> || STACKTRACE:");
  EXPECT_EQ(console->queue[2], "><color=grey>closed</color> || STACKTRACE:");
}

TEST_F(CustomConsoleTest, ListensOnlyWhileActive) {
  consoleNode->SetActive(false);
  Log("unheard");
  consoleNode->SetActive(true);
  Log("heard");
  ASSERT_EQ(console->queue.size(), 1u);
  EXPECT_EQ(console->logText.find("unheard"), std::string::npos);
  // The first and last matches agree, so switching the node back on did not write the opening line
  // a second time.
  EXPECT_EQ(console->logText.find("Log initialized!"), console->logText.rfind("Log initialized!"));
}

TEST_F(CustomConsoleTest, OtherThreadsAreHandledOnTheNextFrameInArrivalOrder) {
  std::thread worker([] {
    Log("w1");
    LogWarning("w2");
  });
  // After the join both messages have surely been sent, but no frame has run, so an empty queue
  // shows that they are waiting.
  worker.join();
  EXPECT_TRUE(console->queue.empty());  // not touched off the main thread
  scene.Frame();
  ASSERT_EQ(console->queue.size(), 2u);
  EXPECT_EQ(console->queue[0], "><color=grey>w1</color> || STACKTRACE:");
  EXPECT_EQ(console->queue[1], "><color=orange>w2</color> || STACKTRACE:");

  // A main-thread message handles what is already waiting first.
  std::thread([] { Log("w3"); }).join();
  // No frame runs between w3 and this, so w3 can only have been handled by this call, and it must
  // come first.
  Log("main");
  ASSERT_EQ(console->queue.size(), 4u);
  EXPECT_EQ(console->queue[2], "><color=grey>w3</color> || STACKTRACE:");
  EXPECT_EQ(console->queue[3], "><color=grey>main</color> || STACKTRACE:");
  // Running the leftover hand-over must not add w3 twice: the count stays at four.
  scene.Frame();  // the hand-over posted for w3 finds nothing left
  EXPECT_EQ(console->queue.size(), 4u);
}

TEST_F(CustomConsoleTest, ManyThreadsLoseNothingAndKeepEachThreadsOrder) {
  constexpr int kThreads = 4, kEach = 50;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) Log(fmt::format("t{}-{}", t, i));
    });
  // The main thread takes messages while the workers are still adding them, which puts both sides
  // of the hand-over to work at once.
  for (int frame = 0; frame < 20; ++frame) scene.Frame();  // frames run while they log
  for (auto& w : workers) w.join();
  // All workers are done, so this frame picks up whatever is still waiting.
  scene.Frame();
  for (int t = 0; t < kThreads; ++t) {
    size_t at = 0;
    for (int i = 0; i < kEach; ++i) {
      // Each search starts at the previous match, so a message out of order within its thread is
      // not found. Order between threads is left open. The closing bars keep t0-1 from matching
      // t0-10.
      const size_t found = console->logText.find(fmt::format("LOG - t{}-{} ||", t, i), at);
      ASSERT_NE(found, std::string::npos) << t << " " << i;
      at = found;
    }
  }
  // 200 messages came in and the panel still holds its eight.
  EXPECT_EQ(console->queue.size(), 8u);
}

TEST_F(CustomConsoleTest, AFloodFromAnotherThreadNeitherFreezesFramesNorGrowsWithoutBound) {
  // Logged faster than frames come: each frame handles what waited when it began and returns.
  std::atomic<bool> stop{false};
  std::atomic<int> sent{0};
  std::thread chatty([&] {
    while (!stop) {
      Log("chatty");
      ++sent;
    }
  });
  // At least 20 frames, and on until 20000 messages were sent. A frame that drained until nothing
  // was waiting might never return while the other thread keeps logging.
  for (int frame = 0; frame < 20 || sent < 20000; ++frame) scene.Frame();
  // Set before the join, or the thread would never leave its loop.
  stop = true;
  chatty.join();
  scene.Frame();
  EXPECT_NE(console->logText.find("|| LOG - chatty ||"), std::string::npos);

  // Past the inbox limit the surplus is counted and reported once, in order.
  console->logText.clear();
  std::thread([] {
    for (int i = 0; i < 10000; ++i) Log(fmt::format("n{}", i));
  }).join();
  scene.Frame();
  // No frame ran while the 10000 messages came in, so the inbox kept the first 4096, n0 to n4095,
  // and 10000 - 4096 = 5904 were dropped.
  EXPECT_NE(console->logText.find("|| LOG - n4095 ||"), std::string::npos);
  EXPECT_EQ(console->logText.find("|| LOG - n4096 ||"), std::string::npos);
  EXPECT_NE(console->logText.find("|| WARNING - Console: 5904 messages from other threads were "
                                  "dropped ||"),
            std::string::npos);
  // The report comes after the kept messages, where the gap is, so it is the last line on the
  // panel.
  EXPECT_EQ(console->queue.back(),
            "><color=orange>Console: 5904 messages from other threads were dropped</color> || "
            "STACKTRACE:");
  scene.Frame();
  // After the overflow has been reported, the inbox takes messages again.
  std::thread([] { Log("later"); }).join();
  scene.Frame();
  EXPECT_NE(console->logText.find("|| LOG - later ||"), std::string::npos);
}

// A worker's message is waiting for the main thread when the console goes. The hand-over must
// then drop it: the frame runs the posted drain without touching the console or its panel, and
// nothing is posted again. (Reaching the freed console would also fail here under ASan.)
TEST_F(CustomConsoleTest, PendingHandOverSurvivesTheConsoleGoing) {
  std::thread([] { Log("late"); }).join();
  // Without a posted drain the rest of the test would prove nothing, so stop here if there is
  // none.
  ASSERT_FALSE(scene.mainThread().Empty()) << "the drain of the worker's message is posted";
  const std::string panelBefore = console->debugText->text;
  // Copied out now, since the console that holds this pointer is gone after DestroyChild.
  Text* panelText = console->debugText;  // the panel outlives the console
  scene.root().DestroyChild(*consoleNode);
  scene.Frame();
  // The frame used up the posted drain and nothing was put in its place.
  EXPECT_TRUE(scene.mainThread().Empty());
  EXPECT_EQ(panelText->text, panelBefore);
  // From the main thread and then from a worker, as the two take different ways into the console.
  Log("after");  // nothing listens any more
  std::thread([] { Log("after, from a worker"); }).join();
  EXPECT_TRUE(scene.mainThread().Empty()) << "no hook is left to post for the console";
  scene.Frame();
  EXPECT_EQ(panelText->text, panelBefore);
  // The worker's message was dropped, not written late to the surviving panel.
  EXPECT_EQ(panelText->text.find("late"), std::string::npos);
}

}  // namespace
}  // namespace ink
