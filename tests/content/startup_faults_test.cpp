// Start-up and episode downloads from a host that breaks them in every way a bad network or a
// bad host does: each ends in a message with a way on, never on a black screen or a loading
// screen for good, the tries go on behind it, a try after the host is mended gets through, and
// nothing damaged is kept.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>

#include "content/download_story.h"
#include "content/menu_downloader.h"
#include "core/game_manager.h"
#include "engine/log.h"
#include "fault_http_server.h"
#include "story/episode_reader.h"
#include "support/game_harness.h"
#include "ui/ui_load_problem.h"
#include "ui/ui_loading_bar.h"
#include "ui/ui_manager.h"

namespace ink::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr char kMenu[] = "PUBLISHED/android/menuinfo";
constexpr char kGameData[] = "PUBLISHED/android/gamedata";
constexpr char kEpisode[] = "TESTING/android/vlm1";

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Listed(GameHarness& h, Screens s) {
  const auto& v = h.refs().uiManager->currentlyVisibleScreens;
  return std::find(v.begin(), v.end(), s) != v.end();
}

void Shot(GameHarness& h, const std::string& name) {
  if (const char* dir = std::getenv("INKVALE_SHOT_DIR"))
    h.Screenshot(fs::path(dir) / (name + ".png"));
}

// When the first failure of a download was logged, in real time.
class FirstFailure {
 public:
  explicit FirstFailure(std::string prefix) : prefix_(std::move(prefix)) {
    hook_ = AddLogHook([this](const std::string& text, const std::string&, LogType) {
      if (text.rfind(prefix_, 0) != 0) return;
      std::lock_guard lock(mutex_);
      if (!at_) at_ = Clock::now();
    });
  }
  ~FirstFailure() { RemoveLogHook(hook_); }
  std::optional<Clock::time_point> at() {
    std::lock_guard lock(mutex_);
    return at_;
  }

 private:
  std::string prefix_;
  int hook_ = 0;
  std::mutex mutex_;
  std::optional<Clock::time_point> at_;
};

// Whatever the cache holds is a whole file the host serves, and no half-written one is left.
void ExpectNothingDamagedKept(GameHarness& h) {
  const fs::path cache = h.dataDir() / "bundle-cache";
  std::error_code ec;
  const std::string menu = ReadAll(fs::path(INKVALE_CONTENT_DIR) / kMenu);
  const std::string data = ReadAll(fs::path(INKVALE_CONTENT_DIR) / kGameData);
  const std::string episode = ReadAll(fs::path(INKVALE_CONTENT_DIR) / kEpisode);
  for (const auto& entry : fs::directory_iterator(cache, ec)) {
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_EQ(entry.path().extension(), ".bundle");
    const std::string bytes = ReadAll(entry.path());
    EXPECT_TRUE(bytes == menu || bytes == data || bytes == episode) << "a damaged bundle was kept";
  }
}

const Fault kFailures[] = {Fault::Truncated, Fault::Short,       Fault::Stalled,
                           Fault::NotFound,  Fault::ServerError, Fault::WrongChecksum,
                           Fault::Silent};

HarnessOptions StartUp(const FaultHttpServer& server) {
  HarnessOptions o;
  o.homeStartUp = true;
  o.storageUrl = server.BaseUrl();
  // A silent host is given up after a second, so the cases stay short.
  o.storageTimeoutSeconds = 1;
  return o;
}

// The menu: the loading screen stays (never black, no popup over nothing), says what happened
// with Retry, keeps trying behind the message, and the home screen comes once the host is mended.
TEST(StartUpFaults, ABrokenMenuEndsInAMessageWithRetryAndTheMendedHostGetsThrough) {
  for (Fault fault : kFailures) {
    SCOPED_TRACE(FaultName(fault));
    FaultHttpServer server(INKVALE_CONTENT_DIR);
    server.Break(kMenu, fault);
    FirstFailure failed("MenuDownloader: the menu could not be loaded");
    GameHarness h(StartUp(server));
    UILoadProblem* problem = h.refs().uiManager->loadingProblemHandler;
    ASSERT_NE(problem, nullptr);
    // From the first frame that shows anything (screen requests act two frames later).
    bool blank = false, popupOverNothing = false, shown = false;
    const bool said = h.RunUntil(
        [&] {
          shown = shown || Listed(h, Screens::Loading);
          blank = blank || (shown && !Listed(h, Screens::Loading) && !Listed(h, Screens::Home));
          popupOverNothing = popupOverNothing || Listed(h, Screens::TermsPopup);
          return problem->problemShown();
        },
        120);
    ASSERT_TRUE(said) << "no message after two minutes of game time";
    ASSERT_TRUE(failed.at().has_value());
    EXPECT_LE(Clock::now() - *failed.at(), std::chrono::seconds(30));
    EXPECT_FALSE(blank);
    EXPECT_FALSE(popupOverNothing) << "a popup came up before the home screen was built";
    EXPECT_TRUE(Listed(h, Screens::Loading));
    EXPECT_NE(problem->sentence().find("The stories could not be loaded: "), std::string::npos);
    EXPECT_TRUE(h.Find("Screens/Loading/Problem/Card/Retry")->activeInHierarchy());
    h.RunFrames(1);
    Shot(h, std::string("menu_problem_") + FaultName(fault));

    // The tries go on behind the message.
    const int before = server.Requests(kMenu);
    h.RunFor(40);
    EXPECT_GT(server.Requests(kMenu), before);
    EXPECT_TRUE(problem->problemShown());
    EXPECT_FALSE(Listed(h, Screens::TermsPopup));

    server.Mend();
    ASSERT_TRUE(h.Tap("Screens/Loading/Problem/Card/Retry"));
    EXPECT_TRUE(
        h.RunUntil([&] { return Listed(h, Screens::Home) && !Listed(h, Screens::Loading); }, 30));
    EXPECT_TRUE(Listed(h, Screens::TermsPopup)) << "the first run goes on with its popups";
    EXPECT_FALSE(problem->problemShown());
    ExpectNothingDamagedKept(h);
  }
}

// A slow menu is no failure: the loading screen waits for it, and the home screen comes at the
// same frame as from a fast host, since the headless clock waits for the transfer.
TEST(StartUpFaults, ASlowMenuKeepsTheLoadingScreenUpAndComesAtTheSameFrame) {
  FaultHttpServer server(INKVALE_CONTENT_DIR);
  auto homeFrame = [&] {
    GameHarness h(StartUp(server));
    for (int frame = 1; frame <= 3000; ++frame) {
      h.RunFrames(1);
      if (Listed(h, Screens::Home) && !Listed(h, Screens::Loading)) {
        EXPECT_FALSE(h.refs().uiManager->loadingProblemHandler->problemShown());
        return frame;
      }
      if (!Listed(h, Screens::Loading)) return -frame;  // a frame with nothing up
    }
    return 0;
  };
  const int fast = homeFrame();
  ASSERT_GT(fast, 0);
  server.bytesPerSecond = 1024 * 1024;
  server.Break(kMenu, Fault::Slow);
  EXPECT_EQ(homeFrame(), fast);
}

// The game data: the home screen comes anyway (the way on), the data is asked for again behind
// it, and arrives once the host is mended.
TEST(StartUpFaults, BrokenGameDataLeavesTheHomeScreenAndArrivesOnceMended) {
  for (Fault fault : {Fault::NotFound, Fault::Truncated, Fault::WrongChecksum}) {
    SCOPED_TRACE(FaultName(fault));
    FaultHttpServer server(INKVALE_CONTENT_DIR);
    server.Break(kGameData, fault);
    GameHarness h(StartUp(server));
    ASSERT_TRUE(
        h.RunUntil([&] { return Listed(h, Screens::Home) && !Listed(h, Screens::Loading); }, 60));
    DownloadStory* download = h.refs().gameManager->downloadStory;
    EXPECT_EQ(download->gameDataInstance, nullptr);
    const int before = server.Requests(kGameData);
    h.RunFor(20);
    EXPECT_GT(server.Requests(kGameData), before);
    server.Mend();
    EXPECT_TRUE(h.RunUntil([&] { return download->gameDataInstance != nullptr; }, 60));
    ExpectNothingDamagedKept(h);
  }
}

// The game server broken for sign-in and the player records (every route), the content on a
// static host of its own: the home screen comes up all the same and the player plays offline.
TEST(StartUpFaults, ABrokenGameServerStillLeadsHomeToPlayOffline) {
  for (Fault fault : {Fault::NotFound, Fault::ServerError, Fault::Truncated, Fault::Silent}) {
    SCOPED_TRACE(FaultName(fault));
    FaultHttpServer storage(INKVALE_CONTENT_DIR);
    FaultHttpServer backend(INKVALE_CONTENT_DIR);
    backend.Break("", fault);
    HarnessOptions o = StartUp(storage);
    o.backendUrl = backend.BaseUrl();
    const auto start = Clock::now();
    GameHarness h(o);
    EXPECT_TRUE(
        h.RunUntil([&] { return Listed(h, Screens::Home) && !Listed(h, Screens::Loading); }, 60));
    EXPECT_LE(Clock::now() - start, std::chrono::seconds(45));
    EXPECT_TRUE(Listed(h, Screens::TermsPopup)) << "the first run goes on";
    EXPECT_GT(backend.Requests("v1/auth/anonymous"), 0) << "sign-in was tried";
  }
}

// Through the first run into the first episode, whose download the host breaks.
struct EpisodeRun {
  FaultHttpServer server{INKVALE_CONTENT_DIR};
  std::unique_ptr<GameHarness> h;
  UILoadProblem* problem = nullptr;

  explicit EpisodeRun(Fault fault) {
    server.Break(kEpisode, fault);
    h = std::make_unique<GameHarness>(StartUp(server));
    UIManager& ui = *h->refs().uiManager;
    problem = ui.isDeviceTablet ? ui.episodeLoadingProblemTabletHandler
                                : ui.episodeLoadingProblemPhoneHandler;
    EXPECT_TRUE(h->RunUntil([&] { return Listed(*h, Screens::TermsPopup); }, 60));
    for (const char* popup :
         {"Screens/TermsPopup/Card/Body/Accept", "Screens/AttentionPopup/Card/Body/Accept",
          "Screens/TriggerWarning/Card/Body/Accept"}) {
      EXPECT_TRUE(h->RunUntil(
          [&] { return h->Find(popup)->activeInHierarchy() && !Listed(*h, Screens::Loading); }, 10))
          << popup;
      h->RunFor(0.3);
      EXPECT_TRUE(h->Tap(popup)) << popup;
    }
    EXPECT_TRUE(h->RunUntil([&] { return Listed(*h, Screens::EpisodeLoading); }, 5));
  }
  bool Playing() { return Listed(*h, Screens::Wardrobe) && !Listed(*h, Screens::EpisodeLoading); }
};

// Each broken episode says what happened in one sentence, with Retry and Home; Retry after the
// host is mended opens the episode, and Home goes home.
TEST(EpisodeFaults, ABrokenEpisodeSaysWhatHappenedWithRetryAndHome) {
  bool homeTried = false;
  for (Fault fault : kFailures) {
    SCOPED_TRACE(FaultName(fault));
    FirstFailure failed("DownloadStory: Episode 1 could not be loaded");
    EpisodeRun run(fault);
    GameHarness& h = *run.h;
    ASSERT_TRUE(h.RunUntil([&] { return run.problem->problemShown(); }, 60));
    ASSERT_TRUE(failed.at().has_value());
    EXPECT_LE(Clock::now() - *failed.at(), std::chrono::seconds(30));
    EXPECT_TRUE(Listed(h, Screens::EpisodeLoading));
    const std::string& sentence = run.problem->sentence();
    EXPECT_EQ(sentence.rfind("Episode 1 could not be loaded: ", 0), 0u) << sentence;
    EXPECT_EQ(std::count(sentence.begin(), sentence.end(), '.'), 1) << "one sentence: " << sentence;
    EXPECT_FALSE(run.problem->cancelShown());
    const std::string root = h.refs().uiManager->isDeviceTablet ? "Screens/EpisodeLoadingTablet"
                                                                : "Screens/EpisodeLoading";
    h.RunFrames(1);
    Shot(h, std::string("episode_problem_") + FaultName(fault));
    // The message stays: nothing takes the player anywhere they did not ask for.
    h.RunFor(10);
    EXPECT_TRUE(run.problem->problemShown());
    if (!homeTried) {
      homeTried = true;
      ASSERT_TRUE(h.Tap(root + "/Problem/Card/Home"));
      EXPECT_TRUE(h.RunUntil(
          [&] { return Listed(h, Screens::Home) && !Listed(h, Screens::EpisodeLoading); }, 5));
      continue;
    }
    run.server.Mend();
    ASSERT_TRUE(h.Tap(root + "/Problem/Card/Retry"));
    EXPECT_TRUE(h.RunUntil([&] { return run.Playing(); }, 30));
    ExpectNothingDamagedKept(h);
  }
}

// A slow episode can be given up from its loading screen: Cancel goes home, and the transfer
// stops. On the real clock, as a player sees it while the bytes come in.
TEST(EpisodeFaults, ASlowEpisodeCanBeCancelledFromItsLoadingScreen) {
  FaultHttpServer server(INKVALE_CONTENT_DIR);
  server.bytesPerSecond = 2000;  // the sample episode takes a few seconds
  server.Break(kEpisode, Fault::Slow);
  HarnessOptions o = StartUp(server);
  o.realClock = true;
  o.homeStartUp = false;
  GameHarness h(o);
  UIManager& ui = *h.refs().uiManager;
  UILoadProblem* problem = ui.isDeviceTablet ? ui.episodeLoadingProblemTabletHandler
                                             : ui.episodeLoadingProblemPhoneHandler;
  EpisodeReader& reader = *h.refs().gameManager->episodeReader;
  reader.CurrentStoryId = "Velmora";
  reader.currentChapterVlm = 1;
  ui.HideScreen(Screens::Loading, 0);
  ui.ResumeStoryEpisode();  // the play button's way in
  ASSERT_TRUE(
      h.RunUntil([&] { return problem->cancelShown() && Listed(h, Screens::EpisodeLoading); }, 10));
  UILoadingBar* bar =
      ui.isDeviceTablet ? ui.episodeLoadingBarTabletHandler : ui.episodeLoadingBarPhoneHandler;
  ASSERT_TRUE(h.RunUntil([&] { return bar->progress_value > 0; }, 20)) << "no progress shown";
  Shot(h, "episode_slow_cancel");
  const std::string root =
      ui.isDeviceTablet ? "Screens/EpisodeLoadingTablet" : "Screens/EpisodeLoading";
  ASSERT_TRUE(h.Tap(root + "/Cancel"));
  EXPECT_TRUE(h.RunUntil(
      [&] { return Listed(h, Screens::Home) && !Listed(h, Screens::EpisodeLoading); }, 5));
  h.RunFor(1);
  EXPECT_EQ(h.refs().gameManager->episodeReader->episode, nullptr)
      << "the cancelled episode opened";
  EXPECT_FALSE(Listed(h, Screens::Wardrobe));
}

// While a slow menu comes in, the start-up bar shows its progress (on the real clock).
TEST(StartUpFaults, ASlowMenuMovesTheStartUpBar) {
  FaultHttpServer server(INKVALE_CONTENT_DIR);
  server.bytesPerSecond = 1000;  // the sample menu is about a kilobyte
  server.Break(kMenu, Fault::Slow);
  HarnessOptions o = StartUp(server);
  o.realClock = true;
  GameHarness h(o);
  UILoadingBar* bar = h.refs().uiManager->loadingBarHandler;
  ASSERT_TRUE(
      h.RunUntil([&] { return bar->progress_value > 0.05f && bar->progress_value < 0.9f; }, 20));
  Shot(h, "menu_slow_progress");
  EXPECT_TRUE(Listed(h, Screens::Loading));
  EXPECT_FALSE(h.refs().gameManager->menuDownloader->menuBuilt);
}

}  // namespace
}  // namespace ink::test
