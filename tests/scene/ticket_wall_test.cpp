// Out of tickets is never a dead end: the refused tap says why, when the next free ticket
// comes and how tickets come, and leads home; the story's own Home goes home too.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "economy/currency_management.h"
#include "engine/node.h"
#include "engine/widgets.h"
#include "platform/device.h"
#include "platform/settings_store.h"
#include "stats/chapter_stats_manager.h"
#include "story/episode_reader.h"
#include "support/game_harness.h"
#include "ui/menu_widgets.h"
#include "ui/modal_manager.h"
#include "ui/not_enough_diamonds.h"
#include "ui/screen_handler.h"
#include "ui/ticket_wall.h"
#include "ui/ui_manager.h"

namespace ink::test {
namespace {

bool Up(GameHarness& game, Screens s) {
  ScreenHandler* h = game.refs().uiManager->HandlerFor(s);
  return h && h->node().activeInHierarchy();
}

// The statistics of a finished episode 2 with no ticket at all.
void AtChapterStatsWithoutTickets(GameHarness& game) {
  UIManager& ui = *game.refs().uiManager;
  ui.HideAllScreens(0);
  game.RunFrames(2);
  GameManager& gm = *game.refs().gameManager;
  gm.freeTicket = false;
  gm.currencyManager->currency_tickets = 0;
  EpisodeReader& reader = *gm.episodeReader;
  reader.CurrentStoryId = std::string("Velmora");
  reader.currentChapterVlm = 2;
  ui.ShowScreen(Screens::ChapterStats, 0);
  game.RunFrames(2);
}

TEST(TicketWall, ARefusedTicketSaysWhyWhenTheNextComesAndLeadsHome) {
  struct Case {
    const char* name;
    const char* button;    // on the statistics screen
    bool dailyTakenToday;  // else today's free ticket still waits at home
    const char* countdownStart;
    const char* bodyStart;
  };
  const Case cases[] = {
      {"next, taken today", "NextEpisode", true, "Next free ticket in 23h:", "The next episode"},
      {"next, waiting", "NextEpisode", false, "Today's free ticket is waiting at Home.",
       "The next episode"},
      {"replay, taken today", "ReplayEpisode", true,
       "Next free ticket in 23h:", "Replaying this episode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game;
    AtChapterStatsWithoutTickets(game);
    // The harness starts at midnight UTC on the 22nd.
    keys::Write(game.settings(), keys::kHasGotDailyTicket, c.dailyTakenToday ? 22 : 21);
    ASSERT_TRUE(Up(game, Screens::ChapterStats));
    ASSERT_TRUE(game.Tap(std::string("Screens/ChapterStats/") + c.button));
    game.RunFrames(2);
    ASSERT_TRUE(Up(game, Screens::TicketWall));
    TicketWall& wall = *TicketWall::Instance;
    EXPECT_EQ(wall.countdownText->text.rfind(c.countdownStart, 0), 0u) << wall.countdownText->text;
    EXPECT_EQ(wall.bodyText->text.rfind(c.bodyStart, 0), 0u) << wall.bodyText->text;
    EXPECT_NE(wall.waysText->text.find("free ticket"), std::string::npos);
    // Nothing was paid or moved on.
    EpisodeReader& reader = *game.refs().gameManager->episodeReader;
    EXPECT_EQ(reader.currentChapterVlm, 2);
    EXPECT_EQ(game.refs().gameManager->currencyManager->currency_tickets, 0);
    // The countdown runs while the wall is up.
    const std::string before = wall.countdownText->text;
    game.RunFor(3);
    if (c.dailyTakenToday) {
      EXPECT_NE(wall.countdownText->text, before);
    }

    ASSERT_TRUE(game.Tap("Screens/TicketWall/Card/Body/Home"));
    game.RunFrames(3);
    EXPECT_TRUE(Up(game, Screens::Home));
    EXPECT_FALSE(Up(game, Screens::ChapterStats));
    EXPECT_FALSE(Up(game, Screens::TicketWall));
    // Going home offers today's ticket when it waits.
    ModalManager& modals = *game.refs().gameManager->modalManager;
    bool offered = false;
    for (Screens s : modals.modalsToPop) offered = offered || s == Screens::DailyTicketPopup;
    EXPECT_EQ(offered, !c.dailyTakenToday);
  }
}

TEST(TicketWall, NotNowAndEscapeGoBackToTheStatisticsWhichHaveTheirOwnHome) {
  GameHarness game;
  AtChapterStatsWithoutTickets(game);
  keys::Write(game.settings(), keys::kHasGotDailyTicket, 22);
  ASSERT_TRUE(game.Tap("Screens/ChapterStats/NextEpisode"));
  game.RunFrames(2);
  ASSERT_TRUE(Up(game, Screens::TicketWall));
  ASSERT_TRUE(game.Tap("Screens/TicketWall/Card/Body/NotNow"));
  game.RunFrames(2);
  EXPECT_FALSE(Up(game, Screens::TicketWall));
  EXPECT_TRUE(Up(game, Screens::ChapterStats));
  ASSERT_TRUE(game.Tap("Screens/ChapterStats/NextEpisode"));
  game.RunFrames(2);
  ASSERT_TRUE(Up(game, Screens::TicketWall));
  game.PressKey(Key::Escape);
  game.RunFrames(2);
  EXPECT_FALSE(Up(game, Screens::TicketWall));
  EXPECT_TRUE(Up(game, Screens::ChapterStats));
  // Escape on the statistics leaves them for home, as their Home button does.
  game.PressKey(Key::Escape);
  game.RunFrames(2);
  EXPECT_TRUE(Up(game, Screens::Home));
  EXPECT_FALSE(Up(game, Screens::ChapterStats));
  // And the button itself.
  AtChapterStatsWithoutTickets(game);
  ASSERT_TRUE(game.Tap("Screens/ChapterStats/Home"));
  game.RunFrames(2);
  EXPECT_TRUE(Up(game, Screens::Home));
  EXPECT_FALSE(Up(game, Screens::ChapterStats));
}

// Both layouts draw the wall and the statistics' Home without a fault a player would see.
TEST(TicketWall, LooksRightInBothLayouts) {
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    HarnessOptions o;
    o.device = tablet ? TabletPreset() : PhonePreset();
    GameHarness game(o);
    AtChapterStatsWithoutTickets(game);
    keys::Write(game.settings(), keys::kHasGotDailyTicket, 22);
    const std::string stats = tablet ? "Screens/ChapterStatsTablet" : "Screens/ChapterStats";
    EXPECT_TRUE(game.CheckRendered(stats).empty());
    ASSERT_TRUE(game.Tap(stats + "/NextEpisode"));
    game.RunFrames(2);
    ASSERT_TRUE(Up(game, Screens::TicketWall));
    const auto problems = game.CheckRendered("Screens/TicketWall");
    EXPECT_TRUE(problems.empty()) << problems.front();
    if (const char* out = std::getenv("INKVALE_SHOT_DIR"))
      game.Screenshot(std::string(out) +
                      (tablet ? "/ticket_wall_tablet.png" : "/ticket_wall_phone.png"));
    // The diamonds' popup, over a story option that costs more than the balance.
    game.refs().uiManager->HideScreen(Screens::TicketWall, 0);
    game.refs().gameManager->currencyManager->currency_coins = 85;
    NotEnoughDiamonds::Instance->Open(20);
    game.RunFrames(3);
    ASSERT_TRUE(Up(game, Screens::NotEnoughDiamonds));
    const auto diamonds = game.CheckRendered("Screens/NotEnoughDiamonds");
    EXPECT_TRUE(diamonds.empty()) << diamonds.front();
    if (const char* out = std::getenv("INKVALE_SHOT_DIR"))
      game.Screenshot(std::string(out) + (tablet ? "/diamonds_tablet.png" : "/diamonds_phone.png"));
  }
}

TEST(StoryHome, TheMenusHomeGoesHomeAndKeepsThePlace) {
  GameHarness game;
  UIManager& ui = *game.refs().uiManager;
  ui.HideAllScreens(0);
  game.RunFrames(2);
  EpisodeReader& reader = *game.refs().gameManager->episodeReader;
  reader.CurrentStoryId = std::string("Velmora");
  reader.currentChapterVlm = 3;
  reader.currentElementVlm = 17;
  ui.ShowScreen(Screens::Conversation, 0);
  ui.ShowScreen(Screens::Info, 0);
  game.RunFrames(2);
  ASSERT_TRUE(game.Tap("Screens/Info/MenuButton"));
  ASSERT_TRUE(game.Tap("Screens/Info/HomeButton"));
  game.RunFrames(3);
  EXPECT_TRUE(Up(game, Screens::Home));
  EXPECT_TRUE(Up(game, Screens::TopBar));
  EXPECT_FALSE(Up(game, Screens::Conversation));
  EXPECT_FALSE(Up(game, Screens::Info));
  EXPECT_EQ(reader.currentChapterVlm, 3);
  EXPECT_EQ(reader.currentElementVlm, 17);
  // The button still goes away after its five seconds when not used.
  ui.HideAllScreens(0);
  ui.ShowScreen(Screens::Conversation, 0);
  ui.ShowScreen(Screens::Info, 0);
  game.RunFrames(2);
  ASSERT_TRUE(game.Tap("Screens/Info/MenuButton"));
  EXPECT_TRUE(game.Find("Screens/Info/HomeButton")->activeSelf());
  game.RunFor(5.5);
  EXPECT_FALSE(game.Find("Screens/Info/HomeButton")->activeSelf());
}

}  // namespace
}  // namespace ink::test

namespace ink::test {
namespace {

// A book never opened offers "Start"; one begun offers "Resume" (the second book's overview once
// said "Resume" before it was ever opened).
TEST(HomeWords, ABookNeverOpenedSaysStart) {
  GameHarness game;
  UIManager& ui = *game.refs().uiManager;
  EpisodeReader& reader = *game.refs().gameManager->episodeReader;
  ui.HideAllScreens(0);
  game.RunFrames(2);
  UISerieOverview& overview = *ui.serieOverviewHandler;
  ASSERT_NE(overview.playLabel, nullptr);
  StoryTemplateHandler* zenquil =
      game.Find("Screens/Home/ZenquilTile")->GetBehaviour<StoryTemplateHandler>();
  ASSERT_NE(zenquil, nullptr);
  struct Case {
    bool first;
    int chapter, element;
    const char* word;
  };
  const Case cases[] = {{false, 1, 0, "Start"},
                        {false, 1, 4, "Resume"},
                        {false, 3, 0, "Resume"},
                        {true, 1, 0, "Start"},
                        {true, 2, 7, "Resume"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first ? "Velmora " : "Zenquil ") + std::to_string(c.chapter));
    if (c.first) {
      reader.currentChapterVlm = c.chapter;
      reader.currentElementVlm = c.element;
      ui.Home_OpenOverview();
    } else {
      reader.currentChapterZql = c.chapter;
      reader.currentElementZql = c.element;
      zenquil->OpenOverview();
    }
    EXPECT_EQ(overview.playLabel->text, c.word);
  }
}

}  // namespace
}  // namespace ink::test
