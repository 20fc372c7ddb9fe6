// Takes the README's pictures of the running game from its window (phone layout, half size):
// the home screen as a returning player finds it, and the chapter statistics at the end of the
// first book's first episode. Run by docs/screenshots/take_screenshots.sh:
//
//   window_readme_shots --game build/release/inkvale --content build/release/content
//       --home-data DIR --stats-data DIR --bundle build/release/content/TESTING/android/vlm1
//       --out docs/screenshots
//
// Both data folders are copied, never changed. In --home-data the bot has played the first
// episode and gone on to the second (the home then offers the second); in --stats-data it has
// played the first episode to its end (the statistics then have the player's choices).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "window/first_run/x_session.h"

namespace {

namespace fs = std::filesystem;
using ink::test::GameWindow;
using ink::test::TraceFollower;

struct Options {
  fs::path game, content, homeData, statsData, bundle, out;
  fs::path work;  // data folders, traces and logs; kept when something fails
};

void Settle(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

bool Fail(const std::string& why, GameWindow* game = nullptr) {
  std::fprintf(stderr, "window_readme_shots: %s\n", why.c_str());
  if (game) std::fprintf(stderr, "  %s\n", game->trace().Describe().c_str());
  return false;
}

// Waits for the button on the top screen, clicks it until that screen goes.
bool Answer(GameWindow& game, const std::string& screen, const std::string& button, double wait) {
  if (!game.WaitUntil(
          [&](const TraceFollower& t) {
            return t.ScreenUp(screen) && t.Button(button).has_value();
          },
          wait))
    return Fail("no " + button, &game);
  Settle(0.8);
  for (int attempt = 0; attempt < 3; ++attempt) {
    game.trace().Poll();
    const auto b = game.trace().Button(button);
    if (!b || !game.Click(*b)) return Fail("cannot click " + button, &game);
    if (game.WaitUntil([&](const TraceFollower& t) { return !t.ScreenUp(screen); }, 4)) return true;
  }
  return Fail(screen + " stays up", &game);
}

std::vector<std::string> Args(const Options& o, const fs::path& data) {
  return {"--device", "phone", "--data-dir", data.string(), "--content-dir", o.content.string()};
}

// The first start of the app on this folder: the three first-run popups, then the book loads.
bool FirstStart(ink::test::XServer& x, const Options& o, const fs::path& data) {
  GameWindow game(x, o.game, Args(o, data), o.work / "first.trace.jsonl", o.work / "first.log");
  for (const char* popup : {"TermsPopup", "AttentionPopup", "TriggerWarning"})
    if (!Answer(game, popup, std::string("Screens/") + popup + "/Card/Body/Accept", 40))
      return false;
  if (!game.WaitUntil([](const TraceFollower& t) { return t.TopScreen() == "EpisodeLoading"; }, 20))
    return Fail("the book does not load", &game);
  Settle(1);
  game.process().Stop(15);
  return true;
}

// The next start: the daily ticket, the calendar and its day reward, then the home.
bool HomeShot(ink::test::XServer& x, const Options& o, const fs::path& data) {
  GameWindow game(x, o.game, Args(o, data), o.work / "home.trace.jsonl", o.work / "home.log");
  if (!Answer(game, "DailyTicketPopup", "Screens/DailyTicketPopup/Card/Body/Collect", 40))
    return false;
  if (!game.WaitUntil(
          [](const TraceFollower& t) {
            return t.Button("Screens/SevenDaysLoginAwardPopup/Card/Body/Row0").has_value();
          },
          20))
    return Fail("no calendar", &game);
  Settle(0.8);
  if (ink::test::CollectCalendarDay(game).empty()) return Fail("no calendar day to collect", &game);
  if (!Answer(game, "DailyTicketPopup", "Screens/DailyTicketPopup/Card/Body/Collect", 20))
    return false;
  if (!game.WaitUntil([](const TraceFollower& t) { return t.TopScreen() == "TopBar"; }, 10))
    return Fail("no home", &game);
  Settle(1.5);
  const bool ok = game.Screenshot(o.out / "home-phone.png");
  game.process().Stop(15);
  return ok || Fail("no screenshot of the home");
}

// The first episode's rewards element: collect the coins (the first time), then the chapter
// statistics, which are captured into `png`.
bool StatsRun(ink::test::XServer& x, const Options& o, const fs::path& data, const fs::path& png) {
  std::vector<std::string> args = Args(o, data);
  for (const char* a : {"--bundle", "", "--chapter", "1", "--node", "172"}) args.push_back(a);
  args[args.size() - 5] = o.bundle.string();
  GameWindow game(x, o.game, args, o.work / "stats.trace.jsonl", o.work / "stats.log");
  // What a player taps on the way: the coins, the achievement that the chapter earned, the
  // tutorial panels and the points screen they open; until the statistics are up with nothing over
  // them for a while.
  const std::vector<std::string> onTheWay = {
      "Tutorial/", "Screens/DoubleWatchAchievementPopup/Card/Body/Collect",
      "Screens/CompletedStory/Card/Body/Collect", "Screens/AFK/Resume",
      // The tutorial opens the points screen over the statistics; its backdrop closes it.
      "Screens/Info/Backdrop"};
  const double until = ink::test::MonotonicNow() + 90;
  double settledSince = -1;
  while (ink::test::MonotonicNow() < until) {
    Settle(0.2);
    game.trace().Poll();
    if (!game.process().Running()) return Fail("the game ended", &game);
    std::optional<nlohmann::json> tap;
    for (const std::string& prefix : onTheWay)
      if (!tap) tap = game.trace().ButtonUnder(prefix);
    if (tap) {
      settledSince = -1;
      Settle(0.8);  // as a player reads it first
      game.trace().Poll();
      if (const auto again = game.trace().Button(tap->value("path", ""))) game.Click(*again);
      Settle(0.5);
      continue;
    }
    const bool stats = game.trace().ScreenUp("ChapterStats") &&
                       game.trace().ButtonUnder("Screens/ChapterStats/").has_value();
    if (!stats) {
      settledSince = -1;
      continue;
    }
    if (settledSince < 0) settledSince = ink::test::MonotonicNow();
    if (ink::test::MonotonicNow() - settledSince > 3) break;  // the bars have grown
  }
  if (settledSince < 0 || ink::test::MonotonicNow() - settledSince <= 3)
    return Fail("no chapter statistics", &game);
  const bool ok = game.Screenshot(png);
  game.process().Stop(15);
  return ok || Fail("no screenshot of the chapter statistics");
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const fs::path value = argv[i + 1];
    if (flag == "--game") o.game = value;
    if (flag == "--content") o.content = value;
    if (flag == "--home-data") o.homeData = value;
    if (flag == "--stats-data") o.statsData = value;
    if (flag == "--bundle") o.bundle = value;
    if (flag == "--out") o.out = value;
  }
  if (o.game.empty() || o.content.empty() || o.homeData.empty() || o.statsData.empty() ||
      o.bundle.empty() || o.out.empty()) {
    std::fputs(
        "usage: window_readme_shots --game INKVALE --content DIR --home-data DIR --stats-data DIR "
        "--bundle vlm1 --out DIR\n",
        stderr);
    return 2;
  }
  std::error_code ec;
  o.work = fs::temp_directory_path() / ("inkvale-shots-" + std::to_string(getpid()));
  const fs::path& work = o.work;
  fs::remove_all(work, ec);
  fs::create_directories(work, ec);
  // A large screen: the window opens at the canvas' full size, the pictures are halved later.
  ink::test::XServer x(1280, 2048);
  if (!x.ok()) return Fail("Xvfb did not start"), 1;
  const fs::path home = work / "home", stats = work / "stats";
  fs::copy(o.homeData, home, fs::copy_options::recursive, ec);
  fs::copy(o.statsData, stats, fs::copy_options::recursive, ec);
  // The statistics are taken on the second visit of the chapter's end (its reward collected on
  // the first): the first visit after collecting does not list the chapter's choices yet.
  const bool ok = FirstStart(x, o, home) && HomeShot(x, o, home) &&
                  StatsRun(x, o, stats, work / "first-visit.png") &&
                  StatsRun(x, o, stats, o.out / "chapter-stats-phone.png");
  if (!ok || std::getenv("INKVALE_KEEP_SHOT_WORK")) {
    std::fprintf(stderr, "window_readme_shots: the traces and logs are in %s\n", work.c_str());
    return ok ? 0 : 1;
  }
  fs::remove_all(work, ec);
  return 0;
}
