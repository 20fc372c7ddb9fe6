/*
 * Builds the whole game in a GameHarness and checks that the main scene is wired and behaves as a
 * player would see it. Screen changes are asked of the UIManager, or made by tapping nodes found
 * by path; frames are then run, and the result is read from the visible-screen list, the node tree
 * or rendered pixels. The console tests also push text through the global log functions, which
 * outlive any one game. GameManager::Instance is shared by the whole process, so the harness in
 * each test must be gone before the next one starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "core/game_manager.h"
#include "engine/fonts.h"
#include "engine/log.h"
#include "engine/render/headless.h"
#include "support/game_harness.h"
#include "ui/custom_console.h"
#include "ui/screen_handler.h"
#include "ui/ui_manager.h"

namespace ink::test {
namespace {

// The list is separate from the nodes' active flags, so a test that cares about both has to check
// both.
bool Listed(UIManager& ui, Screens id) {
  auto& v = ui.currentlyVisibleScreens;
  return std::find(v.begin(), v.end(), id) != v.end();
}

TEST(MainScene, EveryRegistryFieldHasItsOwnScreenRoot) {
  GameHarness game;
  UIManager& ui = *game.refs().uiManager;
  int wired = 0;
  // A row holds two pointers to UIManager members, phone and tablet. A null one means the row has
  // no such variant and is skipped; the others are read through ui.*field, so a new row is covered
  // without touching this test.
  for (const auto& row : UIManager::Registry()) {
    for (auto field : {row.phone, row.tablet}) {
      if (!field) continue;
      ScreenHandler* handler = ui.*field;
      ASSERT_NE(handler, nullptr) << ScreenName(row.id);
      EXPECT_EQ(handler->GetScreenType(), row.id);
      ++wired;
    }
  }
  // Guards against an empty or mostly null registry, with which the loop above would pass without
  // checking anything.
  EXPECT_GT(wired, 50);
  EXPECT_EQ(GameManager::Instance, game.refs().gameManager);
}

TEST(MainScene, StartsOnTheLoadingScreen) {
  GameHarness game;
  game.RunFrames(2);
  UIManager& ui = *game.refs().uiManager;
  EXPECT_TRUE(game.Find("Screens/Loading")->activeInHierarchy());
  EXPECT_TRUE(Listed(ui, Screens::Loading));
  EXPECT_FALSE(game.Find("Screens/Home")->activeInHierarchy());
}

// The hide and the three shows are requested with no frame between them, so the earlier hide must
// not swallow the shows that follow it.
TEST(MainScene, HideAllAndShowsInOneFrameLeaveTheNewView) {
  GameHarness game;
  game.RunFrames(2);
  UIManager& ui = *game.refs().uiManager;
  ui.HideAllScreens(0);
  ui.ShowScreen(Screens::Home, 0);
  ui.ShowScreen(Screens::TopBar, 0);
  ui.ShowScreen(Screens::BottomBar, 0);
  game.RunFrames(3);
  // Vector equality compares order as well as content: the screens must be listed in the order
  // they were asked for, and Loading must be gone.
  EXPECT_EQ(ui.currentlyVisibleScreens,
            (std::vector<Screens>{Screens::Home, Screens::TopBar, Screens::BottomBar}));
  EXPECT_FALSE(game.Find("Screens/Loading")->activeInHierarchy());
  EXPECT_TRUE(game.Find("Screens/TopBar")->activeInHierarchy());
}

TEST(MainScene, TabletDeviceUsesTheTabletVariants) {
  HarnessOptions options;
  options.device = TabletPreset();
  GameHarness game(options);
  UIManager& ui = *game.refs().uiManager;
  EXPECT_TRUE(ui.isDeviceTablet);
  EXPECT_EQ(game.scene().canvasSize(), (Vec2{1536, 2048}));
  // The caller passes the same id on both devices; the manager picks the root. That is why the
  // phone root has to stay inactive here.
  ui.ShowScreen(Screens::Conversation, 0);
  game.RunFrames(3);
  EXPECT_TRUE(game.Find("Screens/ConversationTablet")->activeInHierarchy());
  EXPECT_FALSE(game.Find("Screens/Conversation")->activeInHierarchy());
}

TEST(MainScene, ConsoleToggleOpensAndClosesThePanel) {
  GameHarness game;
  game.RunFrames(2);
  CustomConsole& console = *game.refs().customConsole;
  EXPECT_FALSE(console.showConsole);
  ASSERT_TRUE(game.Tap("Console/OpenConsoleButton"));
  EXPECT_TRUE(console.showConsole);
  EXPECT_TRUE(game.Find("Console/ConsoleObject")->activeInHierarchy());
  Log("hello from the test");
  // The new line is looked for in the panel's text only after a frame has run, so the console may
  // update its text once per frame.
  game.RunFrames(1);
  EXPECT_NE(console.debugText->text.find("hello from the test"), std::string::npos);
  ASSERT_TRUE(game.Tap("Console/CloseConsoleButton"));
  EXPECT_FALSE(console.showConsole);
  EXPECT_FALSE(game.Find("Console/ConsoleObject")->activeInHierarchy());
}

TEST(MainScene, ManyGamesInOneProcess) {
  // A worker keeps logging while games come and go: each console must leave the log hook
  // before it dies, and a message caught mid-hand-over must not reach a dead console.
  SetStderrLogLevel(3);
  // Written by this thread and read by the worker, hence atomic.
  std::atomic<bool> stop{false};
  std::thread worker([&stop] {
    while (!stop) Log("worker");
  });
  // The harness lives inside the loop body, so each pass destroys one game and the next pass
  // builds another while the worker is still logging.
  for (int i = 0; i < 5; ++i) {
    GameHarness game;
    const CustomConsole& console = *game.refs().customConsole;
    // The worker's pace is the machine's, not the virtual clock's: wait on real time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool seen = false;
    // Leaves as soon as the worker's line shows up in this game's log; the deadline only keeps a
    // broken hook from hanging the run.
    while (!seen && std::chrono::steady_clock::now() < deadline) {
      game.RunFrames(1);
      seen = console.logText.find("|| LOG - worker ||") != std::string::npos;
      if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(GameManager::Instance, game.refs().gameManager);
    // A new game starts from a clean slate: nothing shown, no log carried over.
    EXPECT_EQ(console.logText.find("Log initialized!"), console.logText.rfind("Log initialized!"));
  }
  // The worker's loop ends only on this flag, and a std::thread that is still joinable when
  // destroyed terminates the process, so set the flag first, then join.
  stop = true;
  worker.join();
  SetStderrLogLevel(0);
  EXPECT_EQ(GameManager::Instance, nullptr);
  // No console is left to receive this line; the call itself must still return normally.
  Log("after every game is gone");
}

// The first game is closed by its own block before the second opens the same directory, so the
// value can only come back from what was stored there. The TempDir is declared first and therefore
// destroyed after both games.
TEST(MainScene, SettingsSurviveARestart) {
  TempDir dir;
  HarnessOptions options;
  options.dataDir = dir.path();
  {
    GameHarness game(options);
    game.settings().SetInt("hasSeenTerms", 1);
  }
  GameHarness again(options);
  EXPECT_EQ(again.settings().GetInt("hasSeenTerms"), 1);
}

TEST(MainScene, LoadingScreenRendersInBothLayouts) {
  for (bool tablet : {false, true}) {
    HarnessOptions options;
    if (tablet) options.device = TabletPreset();
    GameHarness game(options);
    game.RunFrames(3);
    const std::string file = (game.dataDir() / "loading.png").string();
    ASSERT_TRUE(game.Screenshot(file));
    // A quarter of the canvas in each direction is enough to sample one colour: the tablet's 1536
    // by 2048 becomes 384 by 512.
    HeadlessRenderer r(static_cast<int>(game.scene().canvasSize().x) / 4,
                       static_cast<int>(game.scene().canvasSize().y) / 4);
    r.Render(game.scene());
    // The backdrop is drawn, not the cleared canvas: the top-left corner is the night colour.
    const Color c = r.PixelAt(2, 2);
    EXPECT_LT(c.r, 60) << tablet;
    EXPECT_GT(c.b, c.r) << tablet;
    // Extra pictures for a person to look at, written only when the variable is set; no check
    // depends on them.
    if (const char* out = std::getenv("INKVALE_SHOT_DIR")) {
      r.SaveFramePng(std::string(out) + (tablet ? "/loading_tablet.png" : "/loading_phone.png"));
      game.Screenshot(std::string(out) +
                      (tablet ? "/loading_tablet_full.png" : "/loading_phone_full.png"));
    }
  }
}

TEST(MainScene, OpenConsoleShowsColouredLinesInsideItsPanel) {
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    HarnessOptions options;
    if (tablet) options.device = TabletPreset();
    GameHarness game(options);
    ASSERT_TRUE(game.Tap("Console/OpenConsoleButton"));
    LogError("Settings store: cannot save (disk full)");
    LogWarning("UIManager: no screen wired for Home");
    LogMessage(LogType::Exception, "std::bad_alloc", "at ink::Scene::Frame");
    Log(std::string(300, 'w'));  // one long word must wrap, not run out of the panel
    // Eight entries with long traces are far taller than the panel: they are cut, not spilled.
    for (int i = 0; i < 8; ++i) LogMessage(LogType::Error, "trace", std::string(600, 'x'));
    // Logged again after the long traces, so that a short error is the newest entry when the frame
    // is drawn.
    LogError("Settings store: cannot save (disk full)");
    game.RunFrames(2);

    const Vec2 canvas = game.scene().canvasSize();
    // Rendered at full canvas size, so a pixel's x and y can be compared directly with WorldBounds
    // below. A smaller image would need scaling first.
    HeadlessRenderer r(static_cast<int>(canvas.x), static_cast<int>(canvas.y));
    r.Render(game.scene());
    if (const char* out = std::getenv("INKVALE_SHOT_DIR"))
      r.SaveFramePng(std::string(out) + (tablet ? "/console_tablet.png" : "/console_phone.png"));
    const Rect panel = game.Find("Console/ConsoleObject")->WorldBounds();
    const Rect close = game.Find("Console/CloseConsoleButton")->WorldBounds();
    int red = 0, outside = 0;
    for (int y = 0; y < r.height(); ++y) {
      for (int x = 0; x < r.width(); ++x) {
        const Color c = r.PixelAt(x, y);
        const Vec2 p{static_cast<float>(x), static_cast<float>(y)};
        // Red means a strong red channel with little else: (220, 60, 60) counts, while white or a
        // pale (255, 120, 120) does not.
        if (c.r > 200 && c.g < 80 && c.b < 80) ++red;
        // Under the open console only its own text and buttons are bright.
        if (!panel.Contains(p) && !close.Contains(p) && c.r + c.g + c.b > 400) ++outside;
      }
    }
    EXPECT_GT(red, 50);  // the error line is drawn in red
    EXPECT_EQ(outside, 0);
  }
}

TEST(MainScene, WithNoFontsTheScreensStillDrawAndSayItOnce) {
  GameHarness game;
  ASSERT_TRUE(game.Tap("Console/OpenConsoleButton"));
  Log("a line to draw");
  game.RunFrames(1);
  TempDir noFonts;
  // The empty directory is the only place this text system is given to look for fonts.
  TextSystem text({noFonts.path()});
  std::vector<std::string> errors;
  // Keeps error texts only. The lambda holds a reference to the local vector, so the hook has to
  // be removed before the vector goes out of scope.
  const int hook = AddLogHook([&errors](const std::string& t, const std::string&, LogType type) {
    if (type == LogType::Error) errors.push_back(t);
  });
  const Vec2 canvas = game.scene().canvasSize();
  HeadlessRenderer r(static_cast<int>(canvas.x) / 2, static_cast<int>(canvas.y) / 2, &text);
  // Three renders with the same text system: the error must come from the first need for a font,
  // not from every frame.
  for (int i = 0; i < 3; ++i) r.Render(game.scene());
  RemoveLogHook(hook);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("no font files"), std::string::npos);
  // Boxes stand in for the glyphs: the panel is not left blank.
  const Rect panel = game.Find("Console/ConsoleObject/Inner/DebugText")->WorldBounds();
  int bright = 0;
  // The image is half the canvas size, so the bounds are halved too: a panel from y 100 to 300 is
  // scanned from row 50 to 149.
  for (int y = static_cast<int>(panel.y / 2); y < static_cast<int>((panel.y + panel.h) / 2); ++y)
    for (int x = static_cast<int>(panel.x / 2); x < static_cast<int>((panel.x + panel.w) / 2); ++x)
      if (const Color c = r.PixelAt(x, y); c.r + c.g + c.b > 300) ++bright;
  EXPECT_GT(bright, 20);
}

}  // namespace
}  // namespace ink::test
