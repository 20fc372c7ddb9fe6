// The first run as a player meets it, in the real game's window on an X server of its own:
// loading screen, terms, attention notice, trigger warning, the first book's first episode
// loading, the character creator; then a second run on the same data folder comes home with
// the featured texts, the daily ticket and the seven-day popup. Clicks go through X (xdotool)
// to where the game says its buttons are (its trace, INKVALE_TRACE); each step is captured from
// the window and the picture checked against what the game says it shows. The second run also
// gives the start-up figure (process start to the first home frame that takes input), once in
// the window and once headless, with the design's timed waits taken apart.
//
//   test_window_first_run --game build/release/inkvale --content build/release/content --out DIR

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "window/first_run/x_session.h"

namespace ink::test {
namespace {

namespace fs = std::filesystem;

struct Paths {
  fs::path game;
  fs::path content;
  fs::path out;
};
Paths gPaths;

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci && *ci && std::string(ci) != "0" && std::string(ci) != "false";
}

#define WINDOW_TEST_CANNOT_RUN(reason)                    \
  do {                                                    \
    if (InCi()) FAIL() << "cannot run in CI: " << reason; \
    GTEST_SKIP() << reason;                               \
  } while (0)

void Settle(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// The start-up figure from one run's trace: where the time went from the launch (as the
// launcher saw it) to the home moment `homeMark`, with the timed waits the design asks for listed
// apart. The waits "on the way" are the chain that held the home back: from the home moment, the
// wait that ended last before it, then the one that ended last before that one began, and so on;
// the others ran alongside. Everything else is work (or waiting on the disk and the workers).
std::string StartupFigure(const TraceFollower& t, double spawned, const std::string& title,
                          const std::string& homeMark) {
  std::string out = "== start-up figure: " + title + "\n";
  const auto home = t.Mark(homeMark);
  if (!home) return out + "no \"" + homeMark + "\" mark in the trace\n";
  auto line = [&](const std::string& what, double seconds) {
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, "  %-50s %8.3f s\n", what.c_str(), seconds);
    out += buffer;
  };
  out += "moments (seconds from the launch):\n";
  for (const auto& [name, at] : t.marks())
    if (at <= *home + 1e-9) line(name, at - spawned);

  std::vector<bool> onTheWay(t.waits().size(), false);
  double waited = 0;
  for (double until = *home;;) {
    int best = -1;
    for (size_t i = 0; i < t.waits().size(); ++i) {
      const TraceFollower::Wait& w = t.waits()[i];
      if (onTheWay[i] || w.end < 0 || w.end > until + 1e-9) continue;
      if (best < 0 || w.end > t.waits()[best].end) best = static_cast<int>(i);
    }
    if (best < 0) break;
    onTheWay[best] = true;
    waited += t.waits()[best].end - t.waits()[best].begin;
    until = t.waits()[best].begin;
  }
  out += "the design's timed waits (asked, taken, from):\n";
  for (size_t i = 0; i < t.waits().size(); ++i) {
    const TraceFollower::Wait& w = t.waits()[i];
    if (w.begin > *home) continue;
    char buffer[240];
    std::snprintf(buffer, sizeof buffer, "  %-38s %5.2f s %7.3f s %7.3f s  %s\n", w.name.c_str(),
                  w.seconds, w.end < 0 ? *home - w.begin : w.end - w.begin, w.begin - spawned,
                  onTheWay[i] ? "on the way" : (w.end < 0 ? "still running" : "alongside"));
    out += buffer;
  }
  const double total = *home - spawned;
  line("launch to \"" + homeMark + "\"", total);
  line("of which the timed waits on the way", waited);
  line("everything else (target: under 0.5 s)", total - waited);
  return out;
}

void Keep(const std::string& text, const fs::path& file) {
  std::ofstream(file, std::ios::app) << text;
  std::printf("%s", text.c_str());
}

class FirstRunWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (gPaths.game.empty() || !fs::exists(gPaths.game))
      FAIL() << "--game must name the inkvale program";
    for (const char* tool : {"Xvfb", "xdotool", "import"})
      if (!OnPath(tool))
        WINDOW_TEST_CANNOT_RUN(std::string(tool) + " is missing (scripts/setup-deps installs it)");
    std::error_code ec;
    fs::remove_all(gPaths.out, ec);
    fs::create_directories(gPaths.out, ec);
    data_ = gPaths.out / "data";
    fs::create_directories(data_, ec);
  }

  std::vector<std::string> GameArgs(const fs::path& data) const {
    std::vector<std::string> args = {"--data-dir", data.string()};
    if (!gPaths.content.empty()) {
      args.push_back("--content-dir");
      args.push_back(gPaths.content.string());
    }
    return args;
  }

  fs::path data_;
};

// One captured step: the picture is the window's size, is not blank, differs from the step
// before and, where a button is about to be clicked, has that button drawn where the game says.
struct Shooter {
  GameWindow& game;
  fs::path last;
  std::vector<std::string> taken;

  void Take(const std::string& name, const std::optional<nlohmann::json>& button = {}) {
    const fs::path png = gPaths.out / (name + ".png");
    ASSERT_TRUE(game.Screenshot(png)) << name;
    taken.push_back(png.filename().string());
    const ShotStats s = ReadShot(png);
    ASSERT_TRUE(s.ok) << name;
    const nlohmann::json& ui = game.trace().ui();
    EXPECT_EQ(s.width, ui.value("width", -1)) << name;
    EXPECT_EQ(s.height, ui.value("height", -1)) << name;
    EXPECT_GT(s.colours, 64) << name << ": the window looks blank";
    if (!last.empty()) {
      EXPECT_GT(ShotDifference(last, png), 0.01) << name << " looks like the step before it";
    }
    if (button) {
      const auto& b = *button;
      EXPECT_GT(ColoursIn(png, b.value("x", 0), b.value("y", 0), b.value("w", 0), b.value("h", 0)),
                8)
          << name << ": nothing drawn where " << b.value("path", "") << " should be";
    }
    last = png;
  }
};

// Clicks the button and waits until the screen it is on is gone; a click that the window did
// not take yet (the button still there, nothing changed) is given again.
bool ClickAway(GameWindow& game, const std::string& path, const std::string& screen) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const auto button = game.trace().Button(path);
    if (!button) return false;
    if (!game.Click(*button)) return false;
    if (game.WaitUntil([&](const TraceFollower& t) { return !t.ScreenUp(screen); }, 4)) return true;
  }
  return false;
}

// A figure of the top bar: the text that follows its icon ("◆" diamonds, "T" tickets).
std::optional<int> TopBarFigure(const TraceFollower& t, const std::string& icon) {
  const nlohmann::json& ui = t.ui();
  if (!ui.contains("texts") || !ui["texts"].contains("TopBar")) return std::nullopt;
  const auto& texts = ui["texts"]["TopBar"];
  for (size_t i = 0; i + 1 < texts.size(); ++i)
    if (texts[i] == icon) return std::atoi(texts[i + 1].get<std::string>().c_str());
  return std::nullopt;
}

// The "+N" of the reward popup.
int RewardShown(const TraceFollower& t) {
  const nlohmann::json& ui = t.ui();
  if (!ui.contains("texts") || !ui["texts"].contains("DailyTicketPopup")) return 0;
  for (const auto& text : ui["texts"]["DailyTicketPopup"]) {
    const std::string s = text.get<std::string>();
    if (s.size() > 1 && s[0] == '+') return std::atoi(s.c_str() + 1);
  }
  return 0;
}

bool UpAlone(const TraceFollower& t, const std::string& screen, const std::string& button) {
  return t.ScreenUp(screen) && !t.ScreenUp("Loading") && t.Button(button).has_value();
}

TEST_F(FirstRunWindow, FirstRunToTheCreatorThenSecondRunHome) {
  XServer x;
  ASSERT_TRUE(x.ok()) << "Xvfb did not start";

  {
    SCOPED_TRACE("first run");
    GameWindow game(x, gPaths.game, GameArgs(data_), gPaths.out / "first_run.trace.jsonl",
                    gPaths.out / "first_run.log");
    ASSERT_TRUE(game.started());
    Shooter shot{game, {}, {}};
    ASSERT_TRUE(
        game.WaitUntil([](const TraceFollower& t) { return t.TopScreen() == "Loading"; }, 30))
        << game.trace().Describe();
    ASSERT_FALSE(game.WindowId().empty()) << "no window of the game's process";
    Settle(1.0);
    game.trace().Poll();
    EXPECT_EQ(game.trace().TopScreen(), "Loading");
    EXPECT_TRUE(game.trace().HasText("Loading", "Inkvale"));
    shot.Take("01-loading");

    const std::vector<std::tuple<std::string, std::string, std::string>> popups = {
        {"TermsPopup", "02-terms", "Terms of service"},
        {"AttentionPopup", "03-attention", ""},
        {"TriggerWarning", "04-trigger-warning", ""},
    };
    for (const auto& [screen, name, text] : popups) {
      SCOPED_TRACE(screen);
      const std::string accept = "Screens/" + screen + "/Card/Body/Accept";
      ASSERT_TRUE(game.WaitUntil(
          [&](const TraceFollower& t) {
            return UpAlone(t, screen, accept) && t.TopScreen() == screen;
          },
          40))
          << game.trace().Describe();
      if (!text.empty()) {
        EXPECT_TRUE(game.trace().HasText(screen, text));
      }
      Settle(0.8);  // the popup's own fade-in
      game.trace().Poll();
      shot.Take(name, game.trace().Button(accept));
      ASSERT_TRUE(ClickAway(game, accept, screen)) << game.trace().Describe();
    }

    // Straight into the first book: its first episode loads, then the creator opens.
    ASSERT_TRUE(game.WaitUntil(
        [](const TraceFollower& t) {
          return t.TopScreen() == "EpisodeLoading" || t.TopScreen() == "EpisodeLoadingTablet";
        },
        20))
        << game.trace().Describe();
    EXPECT_TRUE(game.trace().HasText("EpisodeLoading", "Episode 1")) << game.trace().ui().dump();
    Settle(0.3);
    shot.Take("05-episode-loading");
    ASSERT_TRUE(game.WaitUntil(
        [](const TraceFollower& t) {
          return t.ScreenUp("Wardrobe") && !t.ScreenUp("EpisodeLoading") &&
                 t.ButtonUnder("Screens/Wardrobe/").has_value();
        },
        60))
        << game.trace().Describe();
    Settle(1.0);
    game.trace().Poll();
    shot.Take("06-character-creator", game.trace().ButtonUnder("Screens/Wardrobe/"));
    EXPECT_EQ(game.process().Stop(15), 0) << "the game did not end cleanly on SIGTERM";
  }

  // The headless run starts from a copy of the data folder as the first run left it.
  const fs::path headlessData = gPaths.out / "data-headless";
  fs::copy(data_, headlessData, fs::copy_options::recursive);

  {
    SCOPED_TRACE("second run");
    GameWindow game(x, gPaths.game, GameArgs(data_), gPaths.out / "second_run.trace.jsonl",
                    gPaths.out / "second_run.log");
    ASSERT_TRUE(game.started());
    Shooter shot{game, {}, {}};
    ASSERT_TRUE(
        game.WaitUntil([](const TraceFollower& t) { return t.TopScreen() == "Loading"; }, 30));
    ASSERT_FALSE(game.WindowId().empty());
    Settle(0.5);
    shot.Take("07-second-run-loading");
    ASSERT_TRUE(game.WaitUntil(
        [](const TraceFollower& t) { return t.Mark("home interactive").has_value(); }, 40))
        << game.trace().Describe();
    for (const char* s : {"TermsPopup", "AttentionPopup", "TriggerWarning"})
      EXPECT_FALSE(game.trace().ScreenUp(s)) << s;
    // The featured panel tells where the first book was left.
    EXPECT_TRUE(game.trace().HasText("Home", "Episode 1")) << game.trace().ui().dump();
    EXPECT_TRUE(game.trace().HasText("Home", "Resume")) << game.trace().ui().dump();
    Keep(StartupFigure(game.trace(), game.startedAt(), "second run, window under Xvfb",
                       "home interactive"),
         gPaths.out / "startup.txt");

    // The daily ticket, then the calendar, whose day row opens the reward popup to collect it.
    struct Offer {
      std::string screen, shot, title, button;
    };
    const std::vector<Offer> offers = {
        {"DailyTicketPopup", "08-daily-ticket", "Daily Ticket",
         "Screens/DailyTicketPopup/Card/Body/Collect"},
        {"SevenDaysLoginAwardPopup", "09-seven-days", "Daily Login",
         "Screens/SevenDaysLoginAwardPopup/Card/Body/Row0"},
        {"DailyTicketPopup", "10-day-reward", "Collect Reward",
         "Screens/DailyTicketPopup/Card/Body/Collect"},
    };
    const std::optional<int> diamondsBefore = TopBarFigure(game.trace(), "\xE2\x97\x86");
    const std::optional<int> coinsBefore = TopBarFigure(game.trace(), "C");
    ASSERT_TRUE(diamondsBefore && coinsBefore) << game.trace().ui().dump();
    int dayReward = 0;
    for (size_t i = 0; i < offers.size(); ++i) {
      const Offer& o = offers[i];
      SCOPED_TRACE(o.shot);
      ASSERT_TRUE(game.WaitUntil(
          [&](const TraceFollower& t) {
            return t.TopScreen() == o.screen && t.HasText(o.screen, o.title) &&
                   t.Button(o.button).has_value();
          },
          20))
          << game.trace().Describe();
      Settle(0.8);
      game.trace().Poll();
      // The home under the offers, as it came up.
      EXPECT_TRUE(game.trace().ScreenUp("Home"));
      shot.Take(o.shot, game.trace().Button(o.button));
      if (o.title == "Collect Reward") dayReward = RewardShown(game.trace());
      if (o.screen == "SevenDaysLoginAwardPopup") {
        // The day's row: the first on a first day, a later one when the streak has grown.
        EXPECT_FALSE(CollectCalendarDay(game).empty()) << game.trace().Describe();
      } else {
        ASSERT_TRUE(ClickAway(game, o.button, o.screen)) << game.trace().Describe();
      }
    }
    ASSERT_TRUE(game.WaitUntil(
        [](const TraceFollower& t) {
          return t.TopScreen() == "TopBar" || t.TopScreen() == "BottomBar";
        },
        10))
        << game.trace().Describe();
    Settle(1.0);
    game.trace().Poll();
    EXPECT_TRUE(game.trace().ScreenUp("Home"));
    EXPECT_TRUE(game.trace().HasText("Home", "Resume"));
    // The ticket taken is held as the free one; the calendar day paid what it showed (a row
    // below 6 pays diamonds, from 6 on coins).
    EXPECT_EQ(TopBarFigure(game.trace(), "T"), 1) << game.trace().ui().dump();
    EXPECT_GT(dayReward, 0);
    const bool diamonds = dayReward < 6;
    EXPECT_EQ(TopBarFigure(game.trace(), "\xE2\x97\x86"),
              *diamondsBefore + (diamonds ? dayReward : 0))
        << game.trace().ui().dump();
    EXPECT_EQ(TopBarFigure(game.trace(), "C"), *coinsBefore + (diamonds ? 0 : dayReward))
        << game.trace().ui().dump();
    shot.Take("11-home", game.trace().Button("Screens/Home/Featured/Foot/Play"));
    EXPECT_EQ(game.process().Stop(15), 0);
  }

  {
    // Headless the clock is virtual: the timed waits pass as fast as frames can be made, while
    // the workers that read the menu take real time, so the popups can come before the catalogue
    // is in. The figure is then taken at "home shown" (with whatever popup is over it); the run
    // is stopped there.
    SCOPED_TRACE("second run, headless");
    const fs::path trace = gPaths.out / "second_run_headless.trace.jsonl";
    std::vector<std::string> args = {gPaths.game.string(), "--headless", "--frames", "50000000"};
    for (const std::string& a : GameArgs(headlessData)) args.push_back(a);
    ChildProcess run;
    const double spawned = MonotonicNow();
    ASSERT_TRUE(run.Start(args,
                          {"INKVALE_TRACE=" + trace.string(), "SDL_VIDEODRIVER=dummy",
                           "SDL_RENDER_DRIVER=software", "SDL_AUDIODRIVER=dummy"},
                          gPaths.out / "second_run_headless.log"));
    TraceFollower t(trace);
    const double until = MonotonicNow() + 60;
    while (run.Running() && MonotonicNow() < until && !t.Mark("home shown")) {
      Settle(0.02);
      t.Poll();
    }
    run.Stop(5);
    t.Poll();
    EXPECT_TRUE(t.Mark("home shown").has_value());
    Keep(StartupFigure(t, spawned, "second run, headless (virtual clock)", "home shown"),
         gPaths.out / "startup.txt");
  }
}

// The first run from a host whose menu is slow, and from one whose menu is missing until it is
// mended: the window is never black (the loading screen stays until the home screen is built),
// a slow menu moves the start-up bar, and a missing one ends in a message with Retry that gets
// through once the host has the menu again.
class FaultyMenuWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (gPaths.game.empty() || !fs::exists(gPaths.game))
      FAIL() << "--game must name the inkvale program";
    for (const char* tool : {"Xvfb", "xdotool", "import", "python3"})
      if (!OnPath(tool))
        WINDOW_TEST_CANNOT_RUN(std::string(tool) + " is missing (scripts/setup-deps installs it)");
    if (gPaths.content.empty()) FAIL() << "--content must name the packed content";
    out_ = gPaths.out / (std::string("faulty_menu_") +
                         testing::UnitTest::GetInstance()->current_test_info()->name());
    std::error_code ec;
    fs::remove_all(out_, ec);
    fs::create_directories(out_, ec);
  }

  // Starts the host in `mode` and returns its address, or empty.
  std::string StartHost(const std::string& mode) {
    const fs::path portFile = out_ / (mode + ".port");
    const fs::path script = fs::path(INKVALE_WINDOW_TEST_DIR) / "first_run" / "fault_host.py";
    if (!host_.Start({"python3", script.string(), gPaths.content.string(), portFile.string(), mode},
                     {}, out_ / (mode + "_host.log")))
      return {};
    for (int i = 0; i < 200 && !fs::exists(portFile); ++i) Settle(0.05);
    std::ifstream in(portFile);
    std::string port;
    in >> port;
    return port.empty() ? std::string() : "http://127.0.0.1:" + port;
  }

  fs::path out_;
  ChildProcess host_;
};

// The percentage under the start-up bar, when it shows one.
std::optional<int> StartUpPercent(const TraceFollower& t) {
  const nlohmann::json& ui = t.ui();
  if (!ui.contains("texts") || !ui["texts"].contains("Loading")) return std::nullopt;
  for (const auto& text : ui["texts"]["Loading"]) {
    const std::string s = text.get<std::string>();
    if (!s.empty() && s.back() == '%') return std::atoi(s.c_str());
  }
  return std::nullopt;
}

TEST_F(FaultyMenuWindow, ASlowMenuShowsItsProgressAndNeverABlackWindow) {
  XServer x;
  ASSERT_TRUE(x.ok()) << "Xvfb did not start";
  const std::string host = StartHost("slow");
  ASSERT_FALSE(host.empty()) << "the host did not start";
  const fs::path data = out_ / "slow-data";
  fs::create_directories(data);
  GameWindow game(x, gPaths.game, {"--data-dir", data.string(), "--storage-url", host},
                  out_ / "slow.trace.jsonl", out_ / "slow.log");
  ASSERT_TRUE(game.started());
  // From the first frame that shows anything: the scene's first frames come before any screen.
  bool blank = false, between = false, shown = false;
  const bool home = game.WaitUntil(
      [&](const TraceFollower& t) {
        if (!t.ui().contains("screens")) return false;
        shown = shown || t.ScreenUp("Loading");
        blank = blank || (shown && !t.ScreenUp("Loading") && !t.ScreenUp("Home"));
        if (auto p = StartUpPercent(t); p && *p > 0 && *p < 100 && t.ScreenUp("Loading"))
          between = true;
        return t.ScreenUp("TermsPopup") && !t.ScreenUp("Loading");
      },
      60);
  ASSERT_TRUE(home) << game.trace().Describe();
  EXPECT_FALSE(blank) << "a frame with neither the loading nor the home screen";
  EXPECT_TRUE(between) << "the start-up bar never showed the menu's progress";
  EXPECT_TRUE(game.trace().ScreenUp("Home"));
  Settle(0.8);
  game.trace().Poll();
  const fs::path png = out_ / "slow-menu-home.png";
  ASSERT_TRUE(game.Screenshot(png));
  EXPECT_GT(ReadShot(png).colours, 64) << "the window looks blank";
  game.process().Stop(15);
}

TEST_F(FaultyMenuWindow, AMissingMenuSaysSoWithRetryWhichGetsThroughOnceMended) {
  XServer x;
  ASSERT_TRUE(x.ok()) << "Xvfb did not start";
  const std::string host = StartHost("missing");
  ASSERT_FALSE(host.empty()) << "the host did not start";
  const fs::path data = out_ / "missing-data";
  fs::create_directories(data);
  GameWindow game(x, gPaths.game, {"--data-dir", data.string(), "--storage-url", host},
                  out_ / "missing.trace.jsonl", out_ / "missing.log");
  ASSERT_TRUE(game.started());
  const std::string retry = "Screens/Loading/Problem/Card/Retry";
  bool blank = false, shown = false;
  ASSERT_TRUE(game.WaitUntil(
      [&](const TraceFollower& t) {
        if (!t.ui().contains("screens")) return false;
        shown = shown || t.ScreenUp("Loading");
        blank = blank || (shown && !t.ScreenUp("Loading") && !t.ScreenUp("Home"));
        return t.Button(retry).has_value();
      },
      40))
      << game.trace().Describe();
  EXPECT_FALSE(blank);
  EXPECT_TRUE(game.trace().HasText("Loading", "The stories could not be loaded"))
      << game.trace().ui().dump();
  EXPECT_FALSE(game.trace().ScreenUp("TermsPopup")) << "a popup over a home screen not built";
  Settle(0.5);
  game.trace().Poll();
  const fs::path png = out_ / "missing-menu-message.png";
  ASSERT_TRUE(game.Screenshot(png));
  EXPECT_GT(ReadShot(png).colours, 64) << "the window looks blank";
  EXPECT_GT(ColoursIn(png, game.trace().Button(retry)->value("x", 0),
                      game.trace().Button(retry)->value("y", 0),
                      game.trace().Button(retry)->value("w", 0),
                      game.trace().Button(retry)->value("h", 0)),
            8)
      << "no Retry drawn where the game says it is";

  // The host gets its menu back; Retry brings the home screen with the first popup.
  ASSERT_TRUE(RunAndRead({"python3", "-c",
                          "import urllib.request; urllib.request.urlopen('" + host + "/__mend')"})
                  .has_value());
  ASSERT_TRUE(game.Click(*game.trace().Button(retry)));
  ASSERT_TRUE(game.WaitUntil(
      [](const TraceFollower& t) { return t.ScreenUp("TermsPopup") && !t.ScreenUp("Loading"); },
      40))
      << game.trace().Describe();
  EXPECT_TRUE(game.trace().ScreenUp("Home"));
  game.process().Stop(15);
}

}  // namespace
}  // namespace ink::test

namespace {
constexpr int kSkippedExitCode = 77;  // SKIP_RETURN_CODE in tests/extra_tests.cmake
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--game") ink::test::gPaths.game = argv[++i];
    if (flag == "--content") ink::test::gPaths.content = argv[++i];
    if (flag == "--out") ink::test::gPaths.out = argv[++i];
  }
  if (ink::test::gPaths.out.empty())
    ink::test::gPaths.out = std::filesystem::temp_directory_path() / "inkvale_window_first_run";
  const int result = RUN_ALL_TESTS();
  if (result == 0 && testing::UnitTest::GetInstance()->skipped_test_count() > 0)
    return kSkippedExitCode;
  return result;
}
