// The economy, reward, statistics and tutorial screens in the real scene, both layouts: each is
// drawn (not blank) and nothing of it lies outside its panel. Set INKVALE_SHOT_DIR to keep the
// pictures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "core/game_manager.h"
#include "economy/currency_management.h"
#include "economy/ui_exchange.h"
#include "engine/render/headless.h"
#include "engine/widgets.h"
#include "player/authentication.h"
#include "player/player_manager.h"
#include "rewards/achievement_category_popup.h"
#include "rewards/achievements_manager.h"
#include "rewards/daily_missions_manager.h"
#include "stats/chapter_stats_manager.h"
#include "stats/ftue_manager.h"
#include "support/game_harness.h"
#include "ui/ui_manager.h"

namespace ink::test {
namespace {

// Every drawn node under `panel` lies inside it (a pixel of slack for rounding).
int NodesOutside(Node& panel, const Rect& bounds) {
  int outside = 0;
  std::function<void(Node&)> walk = [&](Node& n) {
    // An inactive node ends the walk for its whole subtree, so hidden children are not measured.
    if (!n.activeInHierarchy()) return;
    // Only nodes that draw something are measured. A plain grouping node may be larger than the
    // panel, but its children are still visited.
    if ((n.image() || n.text()) && &n != &panel) {
      const Rect b = n.WorldBounds();
      // With a panel from x = 100 to 500, a node from 99 to 501 still passes, while one starting
      // at 98.5 is reported.
      if (b.x < bounds.x - 1 || b.y < bounds.y - 1 || b.x + b.w > bounds.x + bounds.w + 1 ||
          b.y + b.h > bounds.y + bounds.h + 1) {
        // This failure does not stop the test, so one run lists every node that sticks out and not
        // just the first.
        ADD_FAILURE() << n.Path() << " lies outside " << panel.Path();
        ++outside;
      }
    }
    for (const auto& c : n.children()) walk(*c);
  };
  walk(panel);
  return outside;
}

// One screen to draw and measure. fill runs after the screen is up and puts in the data it shows;
// it may be null when the screen needs none.
struct ScreenCase {
  const char* name;
  Screens id;
  const char* panel;  // under the screen root; "" for the root itself
  std::function<void(GameHarness&)> fill;
};

// Builds a new game for the case, shows the screen alone, fills it, then makes two checks: the
// geometry of the nodes and the pixels of a rendered frame. Both are needed, since a blank panel
// would pass the first. The ASSERT lines leave only this function, so the remaining cases still
// run.
void Check(const ScreenCase& c, bool tablet) {
  SCOPED_TRACE(std::string(c.name) + (tablet ? " tablet" : " phone"));
  HarnessOptions options;
  if (tablet) options.device = TabletPreset();
  GameHarness game(options);
  game.RunFrames(2);
  UIManager& ui = *game.refs().uiManager;
  // Clears whatever the start-up left showing, so the picture holds the screen under test.
  ui.HideAllScreens(0);
  ui.ShowScreen(c.id, 0);
  game.RunFrames(3);
  // Frames run on both sides of the fill: the screen is already up when its data arrives, and the
  // new texts and nodes get frames to settle before they are measured.
  if (c.fill) c.fill(game);
  game.RunFrames(3);
  // A screen without a tablet root of its own is checked through its phone root, even on the
  // tablet device.
  const auto& roots = tablet && game.refs().tabletRoots.count(c.id) ? game.refs().tabletRoots
                                                                    : game.refs().phoneRoots;
  Node* root = roots.at(c.id);
  ASSERT_TRUE(root->activeInHierarchy());
  // An empty panel string selects the root, and the bounds are then the whole canvas and not the
  // root's own rectangle.
  Node* panel = *c.panel ? root->Find(c.panel) : root;
  ASSERT_NE(panel, nullptr);
  const Rect bounds = *c.panel
                          ? panel->WorldBounds()
                          : Rect{0, 0, game.scene().canvasSize().x, game.scene().canvasSize().y};
  EXPECT_EQ(NodesOutside(*panel, bounds), 0);

  const Vec2 canvas = game.scene().canvasSize();
  // The frame is half the canvas size, so each canvas coordinate below is divided by 2 to find its
  // pixel.
  HeadlessRenderer r(static_cast<int>(canvas.x) / 2, static_cast<int>(canvas.y) / 2);
  r.Render(game.scene());
  // Not blank: the panel holds many colours, not one flat fill.
  int lit = 0;
  // The reference colour is taken 30 canvas units in from the left edge at half height. For bounds
  // at x = 40, y = 100 with a height of 600, that is pixel (35, 200).
  const Color ref = r.PixelAt(static_cast<int>((bounds.x + 30) / 2),
                              static_cast<int>((bounds.y + bounds.h / 2) / 2));
  // Samples every second pixel in both directions, so one sample stands for four pixels. The size
  // tests keep the loops from running past the right and bottom edges of the frame.
  for (int y = static_cast<int>(bounds.y / 2);
       y < static_cast<int>((bounds.y + bounds.h) / 2) && y < r.height(); y += 2)
    for (int x = static_cast<int>(bounds.x / 2);
         x < static_cast<int>((bounds.x + bounds.w) / 2) && x < r.width(); x += 2) {
      const Color p = r.PixelAt(x, y);
      // The three channel differences are added up. A grey of 180 against a reference of 200 gives
      // exactly 60 and does not count; 179 gives 63 and does.
      if (std::abs(p.r - ref.r) + std::abs(p.g - ref.g) + std::abs(p.b - ref.b) > 60) ++lit;
    }
  // More than 500 samples is roughly 2000 pixels of the half-size frame, so a few stray marks on a
  // flat panel are not enough.
  EXPECT_GT(lit, 500);
  if (const char* out = std::getenv("INKVALE_SHOT_DIR"))
    r.SaveFramePng(std::string(out) + "/" + c.name + (tablet ? "_tablet.png" : "_phone.png"));
}

TEST(EconomyScreens, EachRendersInsideItsPanelInBothLayouts) {
  // The panel names are paths under each screen's root. The name also goes into the picture's file
  // name, so it must be unique and fit for a file.
  const ScreenCase cases[] = {
      {"exchange", Screens::Exchange, "Card",
       [](GameHarness& g) {
         // The balance is assigned directly, without a transaction, so SetElement follows it to
         // bring the panel up to date.
         g.refs().gameManager->currencyManager->currency_coins = 119;
         g.refs().uiManager->exchangeDiamonsHandler->SetElement();
       }},
      {"chapter_stats", Screens::ChapterStats, "",
       [](GameHarness& g) {
         ChapterStatsManager* s = g.refs().uiManager->chapterStatsManager;
         // The collection is filled before SetChoiceText(0), which needs an entry at index 0.
         s->playerChoicesCollection = {
             {"Do you open the old letter?", "Open it now", "Burn it", "Give it to Mara", 1, 41}};
         s->SetChoiceText(0);
         if (Text* t = s->Active().episodeTitleText) t->text = "Episode 2 Completed!";
       }},
      {"series_stats", Screens::SeriesStats, "Card", nullptr},
      {"achievements", Screens::AchievementCategoryPopup, "Card",
       [](GameHarness& g) {
         AchievementsManager* am = AchievementsManager::Instance;
         AchievementsData data;
         Achievement a;
         a.AchievementName = "Read 3 chapters";
         a.AchievementType = AchievementType::Episode;
         a.RewardAmount = 20;
         // The goal is 3 and the counter stored below is 2, so the list is drawn with an
         // unfinished achievement.
         a.ConditionGoalValue = 3;
         data.achievementsList.push_back(a);
         am->SetAchievementsData(data);
         g.settings().SetInt("ChaptersCompleted_ACH", 2);
         g.settings().SetInt("CoinsExchanged_ACH", 1);
         am->ShowAchievementCategory("IGC");
         // Fills the popup a second time, for another category, so the measured layout is the one
         // left after a category change.
         am->categoryPopup->SetCategoryPopup("Episode");
       }},
      {"double_reward", Screens::DoubleWatchAchievementPopup, "Card",
       [](GameHarness& g) {
         (void)g;
         // Each layout has its own popup behaviour, so the same achievement is put into both; the
         // tablet one is filled only where a tablet root exists.
         const auto& a = OneTimeAchievements::OneTimeAchievementsData()[0];
         for (DoubleRewardAchievementPopup* p :
              {g.refs()
                   .phoneRoots.at(Screens::DoubleWatchAchievementPopup)
                   ->GetBehaviour<DoubleRewardAchievementPopup>()})
           p->SetPopup(a.AchievementName, a.RewardAmount, {}, a.AchievementReward, a);
         if (g.refs().tabletRoots.count(Screens::DoubleWatchAchievementPopup))
           g.refs()
               .tabletRoots.at(Screens::DoubleWatchAchievementPopup)
               ->GetBehaviour<DoubleRewardAchievementPopup>()
               ->SetPopup(a.AchievementName, a.RewardAmount, {}, a.AchievementReward, a);
       }},
      {"daily_missions", Screens::Rewards, "",
       [](GameHarness& g) {
         (void)g;
         DailyMissionsManager::instance->onDailyMissionsOpen();
       }},
  };
  // Six cases in two layouts make twelve runs, each in its own game, so no balance or setting
  // carries over.
  for (const ScreenCase& c : cases)
    for (bool tablet : {false, true}) Check(c, tablet);
}

// The tutorial panel lives under its own scene path and not under a screen root, so it cannot go
// through Check and repeats the render steps here.
TEST(EconomyScreens, TutorialPanelDrawsOverTheScreen) {
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    HarnessOptions options;
    if (tablet) options.device = TabletPreset();
    GameHarness game(options);
    game.RunFrames(2);
    game.refs().uiManager->HideAllScreens(0);
    game.RunFrames(2);
    // Fetched again in each pass, after the new game has run, because the manager belongs to the
    // game of that pass.
    FTUEManager* ftue = FTUEManager::Instance;
    ASSERT_NE(ftue, nullptr);
    ftue->RequestPanel(FTUEType::ChapterStats);
    game.RunFrames(2);
    Node* card = game.Find("Tutorial/ChapterStats/Card");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->activeInHierarchy());
    // The card is measured against its own bounds, so this checks that its contents fit in it.
    EXPECT_EQ(NodesOutside(*card, card->WorldBounds()), 0);
    const Vec2 canvas = game.scene().canvasSize();
    HeadlessRenderer r(static_cast<int>(canvas.x) / 2, static_cast<int>(canvas.y) / 2);
    r.Render(game.scene());
    const Rect b = card->WorldBounds();
    // Samples 20 canvas units inside the card's left edge at half height.
    const Color mid =
        r.PixelAt(static_cast<int>((b.x + 20) / 2), static_cast<int>((b.y + b.h / 2) / 2));
    EXPECT_GT(mid.r, 200);  // the paper card
    if (const char* out = std::getenv("INKVALE_SHOT_DIR"))
      r.SaveFramePng(std::string(out) + (tablet ? "/tutorial_tablet.png" : "/tutorial_phone.png"));
    // Closes through a real tap, which also shows that nothing lies over the button.
    ASSERT_TRUE(game.Tap("Tutorial/ChapterStats/Card/Close"));
    EXPECT_FALSE(card->activeInHierarchy());
  }
}

// The rate is 40 coins to a diamond. 119 / 40 gives 2 whole diamonds, they cost 2 * 40 = 80, and
// 119 - 80 leaves 39, one coin short of another exchange.
TEST(EconomyScreens, ExchangeOf119CoinsOffers2DiamondsFor80AndLeaves39) {
  GameHarness game;
  // The start-up's loading screen takes every tap while it is up.
  game.refs().uiManager->HideScreen(Screens::Loading, 0);
  game.RunFrames(2);
  CurrencyManagement& cm = *game.refs().gameManager->currencyManager;
  UIExchange& ex = *game.refs().uiManager->exchangeDiamonsHandler;
  // Set before Header_Coins, which works out the offer from the balance at that moment.
  cm.currency_coins = 119;
  ex.Header_Coins();
  game.RunFrames(3);
  EXPECT_EQ(ex.exchangeamountDiam, 2);
  EXPECT_EQ(ex.exchangeamountCoin, 80);
  EXPECT_TRUE(ex.confirmButton->interactable);
  ASSERT_TRUE(game.Tap("Screens/Exchange/Card/Body/Confirm"));
  EXPECT_EQ(cm.currency_coins, 39);
  EXPECT_EQ(cm.currency_diamonds, 2);
  // 39 coins buy nothing, so the button goes off and the panel falls back to the price of a single
  // diamond, 40 for 1, and does not show an offer of 0.
  EXPECT_FALSE(ex.confirmButton->interactable);
  EXPECT_EQ(ex.coinAmountText->text, "40");
  EXPECT_EQ(ex.diamondAmountText->text, "1");
  // Counts exchanges, not coins: one confirm adds 1, whatever the amount.
  EXPECT_EQ(game.settings().GetInt("CoinsExchanged_ACH", 0), 1);
  // Below the rate a confirm does nothing at all.
  ex.Exchange_Confirm();
  // The handler was called directly, past the disabled button, so it must refuse by itself and not
  // rely on the button.
  EXPECT_EQ(cm.currency_coins, 39);
  EXPECT_EQ(cm.currency_diamonds, 2);
}

}  // namespace
}  // namespace ink::test

namespace ink::test {
namespace {

// A currency write the database could not take stays in the outbox's journal and reaches the
// database when the game starts again.
TEST(EconomyInTheGame, AWriteMadeWhileTheDatabaseIsGoneArrivesAfterARestart) {
  // Declared outside the inner block, so the folder outlives the first game and the second one
  // finds the journal in it.
  TempDir dir;
  {
    HarnessOptions o;
    o.dataDir = dir.path();
    GameHarness game(o);
    game.RunFrames(2);
    GameManager& gm = *game.refs().gameManager;
    gm.authenticationHandler->OnAuthenticateCompleted("U1");
    // Lets the work started by the sign-in finish before the database is closed. Anything still
    // under way could otherwise be counted among the pending changes below.
    for (int i = 0; i < 4; ++i) {
      game.session().cloudDatabase().WaitIdle();
      game.RunFrames(1);
    }
    game.session().cloudDatabase().Close();  // the database goes away under the game
    // The transaction succeeds without the database: the balance changes at once and only the
    // upload has to wait.
    EXPECT_TRUE(gm.currencyManager->CompleteTransaction(Currency::coin, 25, "End Episode Reward"));
    game.RunFrames(5);
    // The grant and its event wait as changes, kept in the data folder.
    EXPECT_EQ(gm.playerManager->PendingChangeCount(), 2u);
  }
  HarnessOptions o;
  // The same folder and, below, the same user id as before, so the waiting changes find the record
  // they were made for.
  o.dataDir = dir.path();
  GameHarness game(o);
  game.RunFrames(2);
  game.refs().gameManager->authenticationHandler->OnAuthenticateCompleted("U1");
  // Frames on the virtual clock take no time: let the database's worker finish between them.
  auto settle = [&game] {
    // Several rounds, because a reply handled in a frame can start another request, which the next
    // round then waits for.
    for (int i = 0; i < 4; ++i) {
      game.session().cloudDatabase().WaitIdle();
      game.RunFrames(1);
    }
  };
  settle();
  EXPECT_EQ(game.refs().gameManager->playerManager->PendingChangeCount(), 0u);
  // Stays empty until the callback runs, which tells a read that never answered from one that
  // failed. The callback holds a reference to it, so settle must come before the checks.
  std::optional<CloudReadResult> read;
  game.session().cloudDatabase().GetValue("inkvale_users/U1/currency",
                                          [&](CloudReadResult r) { read = std::move(r); });
  settle();
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(read->ok) << read->error;
  // Exactly 25: a change lost on the way would leave no such balance, and one applied twice would
  // give 50.
  EXPECT_EQ(read->rawJson, R"({"currency_coins":25,"currency_diamonds":0,"currency_tickets":0})");
}

}  // namespace
}  // namespace ink::test

#include "scene/screens/story_look.h"
#include "story/reader_rig.h"
#include "story_screens/ui_story_info_screen.h"

namespace ink::test {
namespace {

// The colour the frame shows at the centre of a node (the frame rendered at half size).
Color PixelAtCentre(GameHarness& game, Node& n) {
  // Renders a new frame on each call, so the colour shows the scene as it is now. A node at x =
  // 200 with a width of 100 has its centre at 250, which is pixel 125 in the half-size frame.
  const Vec2 canvas = game.scene().canvasSize();
  HeadlessRenderer r(static_cast<int>(canvas.x) / 2, static_cast<int>(canvas.y) / 2);
  r.Render(game.scene());
  const Rect b = n.WorldBounds();
  return r.PixelAt(static_cast<int>((b.x + b.w / 2) / 2), static_cast<int>((b.y + b.h / 2) / 2));
}

// Does nothing unless the variable is set. The folder must already be given in it; the name is
// just added after a slash.
void SaveShot(GameHarness& game, const std::string& name) {
  if (const char* out = std::getenv("INKVALE_SHOT_DIR"))
    game.Screenshot(std::string(out) + "/" + name);
}

// On a fresh install the first options come up under the first-choice panel: lifted above its
// dim, not dimmed, but not answerable until the player closes the panel; then they are.
TEST(TutorialInTheGame, FirstChoicePanelLiftsTheRealOptionsAndHoldsThemUntilClosed) {
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    HarnessOptions options;
    options.device = tablet ? TabletPreset() : PhonePreset();
    ReaderRig rig(options);
    // Index 0 holds the question and index 1 the line after it, so the reader's index tells
    // whether a tap on an option was taken.
    rig.Load({E(1, 1).sub(2).chr(1).text("Pick one").choices({"Left", "Right"}).target(1),
              E(1, 2).sub(0).text("After.").target(2), E(9, 3)});
    rig.h.refs().uiManager->HideScreen(Screens::Loading, 0);  // the start-up screen is done
    rig.PlayFrom(0);
    ASSERT_TRUE(rig.h.RunUntil([&] { return rig.Visible(Screens::Conversation); }, 3.0));
    // Showing the screen is not enough: the options and the tutorial panel need this extra time to
    // come up.
    rig.h.RunFor(1.5);
    FTUEManager& ftue = *FTUEManager::Instance;
    Node* panel = rig.h.Find("Tutorial/FirstChoice");
    ASSERT_TRUE(panel && panel->activeInHierarchy());
    // Each layout has its own nodes, and the manager keeps a field for either one.
    Node* choices = tablet ? ftue.ftueConversationButtonsTablet : ftue.ftueConversationButtonsPhone;
    ASSERT_NE(choices, nullptr);
    ASSERT_TRUE(choices->activeInHierarchy());
    ASSERT_NE(choices->drawLayer(), nullptr);
    // The lift is done by sorting order: the node stays where it is in the scene tree and is drawn
    // at orderBase + 15.
    EXPECT_EQ(choices->drawLayer()->order, ftue.orderBase + 15);
    // Above the dim: the option keeps its paper colour; the dialogue line behind is dimmed.
    Node* option = choices->Find("Choice2");
    // The limits leave a gap: the raised option must be above 200 and the dimmed bubble below 160.
    // A value such as 180 would fail both, so a half-applied dim does not pass.
    EXPECT_GT(PixelAtCentre(rig.h, *option).r, 200);
    Node* dialog = tablet ? ftue.ftueConversationBubbleTablet : ftue.ftueConversationBubblePhone;
    EXPECT_LT(PixelAtCentre(rig.h, *dialog).r, 160);
    SaveShot(rig.h, tablet ? "ftue_first_choice_tablet.png" : "ftue_first_choice_phone.png");

    // Tap succeeds although the option does not get the tap, so the proof that it was held back is
    // the index, still 0 half a second later.
    ASSERT_TRUE(rig.h.Tap(option->Path()));  // lands on the dim
    rig.h.RunFor(0.5);
    EXPECT_EQ(rig.Index(), 0);
    ASSERT_TRUE(rig.h.Tap("Tutorial/FirstChoice/Card/Close"));
    EXPECT_FALSE(panel->activeInHierarchy());
    EXPECT_FALSE(choices->drawLayer()->overrideSorting);  // back under its screen's layer
    // The same tap at the same place as before; only the closed panel is different, so the panel
    // was what held the options.
    ASSERT_TRUE(rig.h.Tap(option->Path()));
    EXPECT_TRUE(rig.h.RunUntil([&] { return rig.Index() == 1; }, 5.0));
  }
}

// Closing the emotions panel opens the real points panel and walks its three parts, each
// raised above the dim in turn, and leaves the panel's rows on their own layer afterwards.
TEST(TutorialInTheGame, StatisticsPanelsRaiseThePartsOfThePointsPanel) {
  // A new rig for each layout, so the tutorials already seen in the phone pass do not keep the
  // tablet pass from showing them.
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    HarnessOptions options;
    options.device = tablet ? TabletPreset() : PhonePreset();
    ReaderRig rig(options);
    WireReadingScreens(*rig.reader, rig.h.refs());
    rig.Load({E(1, 1).sub(0).text("A quiet line.").target(1), E(9, 2)});
    rig.PlayFrom(0);
    UIManager& ui = *rig.h.refs().uiManager;
    ui.HideScreen(Screens::Loading, 0);
    ui.ShowScreen(Screens::Info, 0);
    rig.h.RunFrames(2);
    FTUEManager& ftue = *FTUEManager::Instance;
    ftue.RequestPanel(FTUEType::EmotionsPopup);
    rig.h.RunFrames(2);
    ASSERT_TRUE(rig.h.Find("Tutorial/EmotionsPopup")->activeInHierarchy());
    ASSERT_NE(ftue.ftueInformationButton, nullptr);
    EXPECT_TRUE(ftue.ftueInformationButtonCircle->activeInHierarchy());
    SaveShot(rig.h, tablet ? "ftue_emotions_tablet.png" : "ftue_emotions_phone.png");
    // The test never asks for the statistics panels itself; this one tap has to set off the whole
    // chain.
    ASSERT_TRUE(rig.h.Tap("Tutorial/EmotionsPopup/Card/Close"));
    rig.h.RunFrames(2);
    // The two arrays run in parallel: the step at an index must raise the part at the same index,
    // in the order the tutorial walks them.
    const char* steps[] = {"StatisticsFirst", "StatisticsSecond", "StatisticsThird"};
    Node* parts[] = {ftue.ftueInformationPlot, ftue.ftueInformationLoveInterest,
                     ftue.ftueInformationEthos};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(steps[i]);
      // Closing one step brings up the next without a request, so each is waited for, up to one
      // second.
      ASSERT_TRUE(rig.h.RunUntil(
          [&] { return rig.h.Find(std::string("Tutorial/") + steps[i])->activeInHierarchy(); },
          1.0));
      ASSERT_NE(parts[i], nullptr);
      EXPECT_TRUE(parts[i]->activeInHierarchy());
      // The layer sits on the part's parent, so the whole row is raised and not just the part
      // inside it.
      Node* row = parts[i]->parent();
      ASSERT_NE(row->drawLayer(), nullptr);
      EXPECT_TRUE(row->drawLayer()->overrideSorting);
      EXPECT_EQ(row->drawLayer()->order, ftue.orderBase + 15);
      // The points panel opens with the first step, so its state is checked once there.
      if (i == 0) {
        ASSERT_NE(rig.reader->uistoryinfoscreen, nullptr);
        EXPECT_TRUE(rig.reader->uistoryinfoscreen->isDisplayed);
        EXPECT_TRUE(rig.Visible(Screens::Info));
        SaveShot(rig.h, tablet ? "ftue_stats_tablet.png" : "ftue_stats_phone.png");
      }
      // The way on is not under the points panel's own backdrop.
      ASSERT_TRUE(rig.h.Tap(std::string("Tutorial/") + steps[i] + "/Card/Close"));
      rig.h.RunFrames(1);
      // Checked before the next step is waited for, so a row may not stay raised while its
      // neighbour takes over.
      EXPECT_FALSE(row->drawLayer()->overrideSorting);
    }
    rig.h.RunFor(0.5);
    // After the third step nothing may remain marked as showing, or the sequence has not ended.
    EXPECT_FALSE(ftue.isCurrentlyShowingTutorial);
  }
}

}  // namespace
}  // namespace ink::test

#include "story_screens/ui_story_conversation.h"

namespace ink::test {
namespace {

// Each economy handler is a player's tap: the idle screen starts counting from 30 again.
TEST(EconomyScreens, EveryEconomyHandlerRestartsTheIdleCountdown) {
  GameHarness game;
  game.RunFrames(2);
  UIExchange& ex = *game.refs().uiManager->exchangeDiamonsHandler;
  UIStoryConversation* conv = UIStoryConversation::Instance;
  ASSERT_NE(conv, nullptr);
  // The lambdas hold references to locals of this test and are called only inside it.
  const std::pair<const char*, std::function<void()>> handlers[] = {
      {"Header_Coins", [&] { ex.Header_Coins(); }},
      {"Exchange_Close", [&] { ex.Exchange_Close(); }},
      {"Exchange_Confirm", [&] { ex.Exchange_Confirm(); }},
      {"Debug_AddTickets", [&] { ex.Debug_AddTickets(2); }},
      {"Debug_AddDiamonds", [&] { ex.Debug_AddDiamonds(3); }},
  };
  for (const auto& [name, call] : handlers) {
    SCOPED_TRACE(name);
    // A value well under the full countdown, set before every call, so a handler that leaves the
    // timer alone fails and cannot profit from the reset made by the one before it.
    conv->afkTimer = 4;
    call();
    EXPECT_FLOAT_EQ(conv->afkTimer, UIStoryConversation::kAfkSeconds);
  }
  CurrencyManagement& cm = *game.refs().gameManager->currencyManager;
  // The handlers' own effects are checked too. The total of 3 diamonds comes from the debug call
  // alone, so the confirm without enough coins added none.
  EXPECT_EQ(cm.currency_tickets, 2);
  EXPECT_EQ(cm.currency_diamonds, 3);
}

}  // namespace
}  // namespace ink::test

namespace ink::test {
namespace {

// The footer's tutorials lift the rewards screen's ad tiles and the profile's first category
// above the dim, input off, and give them back when the panel closes.
TEST(TutorialInTheGame, FooterPanelsLiftTheAdTilesAndTheFirstCategory) {
  // target is a pointer to a member and not a node, because the manager and its nodes are new in
  // each pass; it names the field to read once that game exists.
  struct Case {
    FTUEType type;
    Screens screen;
    const char* panel;
    Node* FTUEManager::*target;
  };
  const Case cases[] = {
      {FTUEType::WatchAds, Screens::Rewards, "WatchAds", &FTUEManager::ftueWatchAds},
      {FTUEType::AchievementCategory, Screens::Profile, "AchievementCategory",
       &FTUEManager::ftueAchievementCategory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    GameHarness game;
    game.RunFrames(2);
    UIManager& ui = *game.refs().uiManager;
    ui.HideAllScreens(0);
    // The screen that holds the target is shown before the panel is requested, since the lift is
    // checked on a node of that screen.
    ui.ShowScreen(c.screen, 0);
    game.RunFrames(2);
    FTUEManager& ftue = *FTUEManager::Instance;
    Node* target = ftue.*c.target;
    ASSERT_NE(target, nullptr);
    ftue.RequestPanel(c.type);
    game.RunFrames(2);
    ASSERT_NE(target->drawLayer(), nullptr);
    EXPECT_EQ(target->drawLayer()->order, ftue.orderBase + 15);
    // The target is visible above the dim but lets taps through, so it cannot be used while the
    // panel explains it.
    EXPECT_FALSE(target->alphaGroup()->blocksRaycasts);
    // Only the ad tutorial has a second node to bring up.
    if (c.type == FTUEType::WatchAds) {
      EXPECT_TRUE(ftue.ftueWatchAdsSecondary->activeInHierarchy());
    }
    SaveShot(game, std::string("ftue_") + c.panel + "_phone.png");
    ASSERT_TRUE(game.Tap(std::string("Tutorial/") + c.panel + "/Card/Close"));
    EXPECT_TRUE(target->alphaGroup()->blocksRaycasts);
    // Only the two together mean the target is still lifted. An order left at orderBase + 15
    // passes when sorting is no longer overridden, and so does an override with another order.
    EXPECT_FALSE(target->drawLayer()->overrideSorting &&
                 target->drawLayer()->order == ftue.orderBase + 15);
  }
}

}  // namespace
}  // namespace ink::test
