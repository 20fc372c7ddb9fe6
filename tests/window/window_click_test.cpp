// Opens a real window (run under Xvfb) and clicks a button the way a player would.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "engine/scene.h"
#include "engine/window.h"
#include "window/tap_wait_screen.h"

namespace ink {
namespace {

// Runs the command in a shell and returns its first line without the line ending, cut at 255
// characters. A pipe that cannot be opened and a command that prints nothing both give an empty
// string, which the callers take as "no window found"; the exit status is not looked at.
std::string FirstLineOf(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    if (std::fgets(buffer, sizeof buffer, pipe)) out = buffer;
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// In CI a window test that cannot run is a failure: a skip there would read as a pass.
bool InCi() {
  // An unset or empty variable, "0" and "false" count as a local run; any other value means CI.
  const char* ci = std::getenv("CI");
  return ci && *ci && std::string(ci) != "0" && std::string(ci) != "false";
}

// Both FAIL() and GTEST_SKIP() return from the enclosing function, so in CI the skip is not
// reached, and the macro fits only functions returning void. The do-while makes it a single
// statement that can follow an if without braces.
#define WINDOW_TEST_CANNOT_RUN(reason)                    \
  do {                                                    \
    if (InCi()) FAIL() << "cannot run in CI: " << reason; \
    GTEST_SKIP() << reason;                               \
  } while (0)

bool HaveXdotool() {
  return std::system("command -v xdotool >/dev/null") == 0;
}

// On a loaded machine the X connection now and then fails to open ("x11 not available"); a
// player would start the game again, the test tries again.
std::unique_ptr<Window> OpenWindow() {
  // Makes up to three attempts, pausing 300 ms after each failure. The last window is returned
  // even if it did not open, so callers have to check ok() before using it.
  std::unique_ptr<Window> window;
  for (int attempt = 0; attempt < 3; ++attempt) {
    window = std::make_unique<Window>();
    if (window->ok()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  return window;
}

class WindowTest : public testing::Test {
 protected:
  // A skip or fatal failure here keeps the test body from running, so no test tries to open a
  // window without a display.
  void SetUp() override {
    if (!std::getenv("DISPLAY"))
      WINDOW_TEST_CANNOT_RUN("no X display (scripts/test starts Xvfb; ctest uses xvfb-run)");
  }
};

TEST_F(WindowTest, ClickReachesTheButtonListener) {
  if (!HaveXdotool()) WINDOW_TEST_CANNOT_RUN("xdotool is missing (scripts/setup-deps installs it)");
  Scene scene(std::make_unique<RealFrameClock>(), {1080, 1920});
  Node& background = scene.root().AddChild("Background");
  background.Stretch();
  background.AddImage().color = {30, 40, 60, 255};
  Node& button = background.AddChild("Button");
  button.SetSize({600, 240});
  button.SetAnchoredPosition({0, 400});
  button.AddImage().color = {70, 140, 230, 255};
  // Atomic, because the listener counts on the loop's thread while the clicking thread reads the
  // value.
  std::atomic<int> clicks{0};
  button.AddButton().AddListener([&] { ++clicks; });
  scene.Start();

  const std::unique_ptr<Window> opened = OpenWindow();
  Window& window = *opened;
  ASSERT_TRUE(window.ok());
  // The loop has not run yet, so the layout is done by hand before the button's position is read.
  scene.Layout();
  const Vec2 centre = button.worldTransform().Apply(button.localRect().Center());
  // The button lies in canvas units, while xdotool needs a position inside the window, whose size
  // may differ from the canvas.
  const Vec2 at = window.CanvasToWindow(centre, scene.canvasSize());

  std::atomic<bool> done{false};
  // The window loop blocks this thread until it ends, so the clicks have to come from another one.
  std::thread clicker([&] {
    // Waits for a visible window with exactly this title, for 20 seconds at most; on a timeout the
    // id is empty and the thread ends without clicking.
    const std::string id =
        FirstLineOf("timeout 20 xdotool search --sync --onlyvisible --name '^Inkvale$'");
    if (id.empty()) return;
    const std::string click = "xdotool mousemove --window " + id + " " +
                              std::to_string(static_cast<int>(at.x)) + " " +
                              std::to_string(static_cast<int>(at.y)) + " click 1";
    // Retry until the loop has seen it: the first click may land before the window is mapped.
    for (int attempt = 0; attempt < 20 && !done && clicks == 0; ++attempt) {
      if (std::system(click.c_str()) != 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  });
  WindowLoopOptions options;
  options.shouldStop = [&] { return clicks > 0; };
  // Ends the loop if no click arrives. It covers the 20 seconds the search may take and the 10
  // seconds of retries, 20 tries half a second apart.
  options.maxSeconds = 30;
  const WindowLoopResult result = RunWindowLoop(scene, window, options);
  // Set before the join, so a clicker still retrying stops at its next check instead of working
  // through its remaining tries.
  done = true;
  clicker.join();
  // At least one, since a retry may land before the loop has stopped.
  EXPECT_GE(clicks, 1);
  EXPECT_FALSE(result.quit);
  EXPECT_GE(result.renders, 1);
}

// A screen where nothing changes is drawn once and then only woken a few times a second.
TEST_F(WindowTest, StaticScreenSleeps) {
  Scene scene(std::make_unique<RealFrameClock>(), {1080, 1920});
  Node& panel = scene.root().AddChild("Panel");
  panel.Stretch(100, 100, 100, 100);
  panel.AddImage().color = {200, 180, 150, 255};
  panel.AddText().text = "Nothing moves here";
  scene.Start();
  const std::unique_ptr<Window> opened = OpenWindow();
  Window& window = *opened;
  ASSERT_TRUE(window.ok());
  WindowLoopOptions options;
  options.maxSeconds = 1.5;
  const WindowLoopResult result = RunWindowLoop(scene, window, options);
  // A little slack over the single draw a still screen needs.
  EXPECT_LE(result.renders, 3);
  // Twelve frames in 1.5 seconds are eight wake-ups a second.
  EXPECT_LE(result.frames, 12);  // a spinning loop would run hundreds
}

// The mouse wheel over a list scrolls it.
TEST_F(WindowTest, WheelScrollsTheListUnderThePointer) {
  if (!HaveXdotool()) WINDOW_TEST_CANNOT_RUN("xdotool is missing (scripts/setup-deps installs it)");
  Scene scene(std::make_unique<RealFrameClock>(), {1080, 1920});
  Node& view = scene.root().AddChild("List");
  view.Stretch(100, 300, 100, 300);
  view.AddImage().color = {230, 220, 200, 255};
  view.AddMask();
  ScrollRect& scroll = view.AddScrollRect();
  Node& content = view.AddChild("Content");
  // The content hangs from the view's top edge, as wide as the view and 4000 high. With y growing
  // downwards, scrolling on makes its position negative.
  content.EditRect() = {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 4000}, 0, {1, 1}};
  content.AddImage().color = {70, 140, 230, 255};
  scroll.content = &content;
  scene.Start();

  const std::unique_ptr<Window> opened = OpenWindow();
  Window& window = *opened;
  ASSERT_TRUE(window.ok());
  scene.Layout();
  const Vec2 at = window.CanvasToWindow(view.WorldBounds().Center(), scene.canvasSize());
  std::atomic<bool> done{false};
  std::thread wheeler([&] {
    const std::string id =
        FirstLineOf("timeout 20 xdotool search --sync --onlyvisible --name '^Inkvale$'");
    if (id.empty()) return;
    const std::string wheel = "xdotool mousemove --window " + id + " " +
                              std::to_string(static_cast<int>(at.x)) + " " +
                              std::to_string(static_cast<int>(at.y)) + " click 5";  // down
    // Only the atomic flag is read here. The scroll position belongs to the loop's thread, which
    // checks it in shouldStop.
    for (int attempt = 0; attempt < 20 && !done; ++attempt) {
      if (std::system(wheel.c_str()) != 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  });
  WindowLoopOptions options;
  options.shouldStop = [&] { return content.rect().anchoredPosition.y < 0; };
  options.maxSeconds = 30;
  RunWindowLoop(scene, window, options);
  done = true;
  wheeler.join();
  EXPECT_LT(content.rect().anchoredPosition.y, 0) << "the list moved up, showing what is below";
  // The view is 1920 - 300 - 300 = 1320 high, so the content may move up by 4000 - 1320 = 2680 at
  // most. The small margin allows for rounding.
  EXPECT_GE(content.rect().anchoredPosition.y, -(4000 - view.WorldBounds().h) - 1e-3);
}

// A routine waiting on the player costs nothing until the player acts: the loop sleeps as on a
// static screen, and the tap wakes the routine.
TEST_F(WindowTest, ARoutineWaitingOnATapSleepsUntilTheTap) {
  if (!HaveXdotool()) WINDOW_TEST_CANNOT_RUN("xdotool is missing (scripts/setup-deps installs it)");
  Scene scene(std::make_unique<RealFrameClock>(), {1080, 1920});
  test::TapWaiter& waiter = test::BuildTapWaitScreen(scene);
  scene.Start();
  const std::unique_ptr<Window> opened = OpenWindow();
  Window& window = *opened;
  ASSERT_TRUE(window.ok());
  // A first run without input shows that the waiting routine does not keep the loop awake. The
  // second run goes on with the same scene and window, so the tap meets a routine that is already
  // waiting.
  WindowLoopOptions idle;
  idle.maxSeconds = 1.5;
  const WindowLoopResult still = RunWindowLoop(scene, window, idle);
  EXPECT_EQ(waiter.taps, 0);
  EXPECT_LE(still.renders, 3);
  EXPECT_LE(still.frames, 12) << "a loop kept awake by the wait would run about 90";

  // No layout by hand is needed here, since the idle run has already laid out the scene.
  const Vec2 centre = waiter.button->WorldBounds().Center();
  const Vec2 at = window.CanvasToWindow(centre, scene.canvasSize());
  std::atomic<bool> done{false};
  std::thread clicker([&] {
    const std::string id =
        FirstLineOf("timeout 20 xdotool search --sync --onlyvisible --name '^Inkvale$'");
    if (id.empty()) return;
    const std::string click = "xdotool mousemove --window " + id + " " +
                              std::to_string(static_cast<int>(at.x)) + " " +
                              std::to_string(static_cast<int>(at.y)) + " click 1";
    // The tap count is a plain int changed on the loop's thread, so this thread watches the atomic
    // flag instead.
    for (int attempt = 0; attempt < 20 && !done; ++attempt) {
      if (std::system(click.c_str()) != 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  });
  WindowLoopOptions untilTapped;
  untilTapped.shouldStop = [&] { return waiter.taps > 0; };
  untilTapped.maxSeconds = 30;
  RunWindowLoop(scene, window, untilTapped);
  done = true;
  clicker.join();
  EXPECT_GE(waiter.taps, 1);
  // The routine raises the count and changes the label in one go before it waits again, so a loop
  // stopped at the first tap finds the second prompt in place.
  EXPECT_NE(waiter.label->text, "Tap to continue");
}

}  // namespace
}  // namespace ink
