// The whole-book bot on the packed books: from an empty data folder through the first-run
// popups, the first episode, a day without a ticket, the daily offers and the paid next episode.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/calendar_day.h"
#include "core/settings_keys.h"
#include "engine/time.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "scene/book_bot.h"
#include "scene/game_session.h"
#include "support/test_paths.h"

namespace ink::test {
namespace {

struct BookRun {
  TempDir data;
  std::vector<std::string> lines;
  std::unique_ptr<BookBot> bot;
  bool done = false;

  BookRun(const std::string& book, int lastEpisode, int64_t start) {
    // As the game does for a bot run: nobody listens, so no sound card is probed.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    BookBotOptions o;
    o.book = book;
    o.seed = 7;
    o.lastEpisode = lastEpisode;
    o.startMilliseconds = start;
    o.output = [this](const std::string& line) { lines.push_back(line); };
    auto make = [this](std::unique_ptr<Clock> wall) {
      SessionOptions so;
      so.dataDir = data.path();
      so.frameClock = std::make_unique<VirtualFrameClock>();
      so.wallClock = std::move(wall);
      so.randomSeed = 11;
      return std::make_unique<GameSession>(std::move(so));
    };
    bot = std::make_unique<BookBot>(std::move(o), make);
    done = bot->Run();
  }

  bool Said(const std::string& text) const {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  size_t IndexOf(const std::string& text) const {
    for (size_t k = 0; k < lines.size(); ++k)
      if (lines[k].find(text) != std::string::npos) return k;
    return lines.size();
  }
};

// 2026-12-23 09:00 UTC: a first run on the 23rd, so the calendar starts from row 0.
constexpr int64_t kStart = 1798016400000;

TEST(BookBot, FirstEpisodeThenTheNextDayPaysTheSecond) {
  BookRun run("Velmora", 1, kStart);
  std::string transcript;
  for (const auto& l : run.lines) transcript += l + "\n";
  ASSERT_TRUE(run.done) << run.bot->stopReason() << "\n" << transcript;
  EXPECT_EQ(run.bot->errorLines(), 0) << transcript;
  // The first run: the three popups in order, then the first episode and its creator.
  const size_t terms = run.IndexOf("* TermsPopup: accepted");
  const size_t attention = run.IndexOf("* AttentionPopup: accepted");
  const size_t trigger = run.IndexOf("* TriggerWarning: accepted");
  const size_t creator = run.IndexOf("creator step 0");
  EXPECT_LT(terms, attention);
  EXPECT_LT(attention, trigger);
  EXPECT_LT(trigger, creator);
  EXPECT_LT(creator, run.lines.size());
  EXPECT_TRUE(run.Said("* CompletedStory: reward collected"));
  // No ticket after the first episode: the next day brings the daily ticket and the calendar.
  const size_t noTicket = run.IndexOf("* ChapterStats: no ticket for the next episode");
  // The refused tap showed the wait for the next free ticket.
  EXPECT_LT(run.IndexOf("* TicketWall: "), noTicket) << transcript;
  const size_t daily = run.IndexOf("* DailyTicketPopup: collected");
  const size_t week = run.IndexOf("* SevenDaysLoginAwardPopup: Row0 collected");
  const size_t next = run.IndexOf("* ChapterStats: next episode");
  EXPECT_LT(noTicket, daily) << transcript;
  EXPECT_LT(daily, next);
  EXPECT_LT(week, next) << transcript;
  EXPECT_LT(next, run.IndexOf("* NextStory: play"));
  EXPECT_EQ(run.bot->daysPassed(), 1);
  EXPECT_GT(run.bot->elementsPlayed(), 100);
  EXPECT_GT(run.bot->choicesMade(), 5);
  // The free ticket paid the next episode; the reward and achievements paid coins; the
  // calendar's first row paid what it shows.
  EXPECT_EQ(run.bot->tickets(), 0);
  EXPECT_GE(run.bot->coins(), 20);
  // The game's own state agrees: the reader is in episode 2, the calendar row is taken today.
  auto store = SettingsStore::OpenInFolder(run.data.path());
  const int nextDay = days::DayNumber(kStart) + 1;
  EXPECT_EQ(keys::Read(*store, keys::kHasReceivedDailyRowReward), nextDay);
  EXPECT_EQ(keys::Read(*store, keys::kHasGotDailyTicket), nextDay);
}

TEST(BookBot, TheSecondBookIsReachedFromTheHomeScreen) {
  // The first run goes into the first book; the bot leaves it after its creator for the other.
  BookRun run("Zenquil", 1, kStart);
  std::string transcript;
  for (const auto& l : run.lines) transcript += l + "\n";
  ASSERT_TRUE(run.done) << run.bot->stopReason() << "\n" << transcript;
  EXPECT_EQ(run.bot->errorLines(), 0) << transcript;
  const size_t detour = run.IndexOf("* the first run opens Velmora");
  const size_t home = run.IndexOf("* TopBar: home");
  const size_t overview = run.IndexOf("* Home: book overview");
  const size_t episode = run.IndexOf("== Zenquil episode 1");
  EXPECT_LT(detour, home);
  EXPECT_LT(home, overview);
  EXPECT_LT(overview, episode);
  EXPECT_LT(episode, run.lines.size());
}

}  // namespace
}  // namespace ink::test
