/*
 * Checks how the screen manager turns screen ids into active scene nodes, and what it does when it
 * first comes up. Most tests build a ScreenRig, start its scene, queue show or hide requests and
 * step frames until they act. They then compare two separate records: which nodes are active and
 * which ids currentlyVisibleScreens holds. Small fakes stand in for the currency figures, the
 * reader's chapter, the loading label and the ad tiles, so calls can be counted or inputs chosen.
 * Fakes, device changes and stored values that the first activation reads must be in place before
 * Start().
 */
#include "ui/ui_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/calendar_day.h"
#include "core/settings_keys.h"
#include "screen_rig.h"
#include "ui/currency_display.h"
#include "ui/episode_loading_interface.h"
#include "ui/reward_ad_tiles.h"

namespace ink {
namespace {

using test::ScreenRig;
using V = std::vector<Screens>;

// Counts refreshes instead of drawing, so a test can tell a show that refreshed from one that did
// not.
struct CountingCurrency : CurrencyDisplay {
  int refreshes = 0;
  void UpdateCurrencyUI() override { ++refreshes; }
};

// Supplies the story and chapter numbers the loading label is made from. Both numbers start at 1,
// which would give either book the same label, so the label test sets them apart.
struct FakeReader : ReaderChapterState {
  std::string story{kFirstBookTitle};
  int vlm = 1;
  int zql = 1;
  std::string_view CurrentStoryId() const override { return story; }
  int CurrentChapterVlm() const override { return vlm; }
  int CurrentChapterZql() const override { return zql; }
};

// Runs the real label code first, then keeps the text. The list therefore shows both how often the
// label was written and in what order.
struct RecordingLoading : EpisodeLoadingInterface {
  std::vector<std::string> labels;
  void SetEpisodeLoadingElements(const std::string& label) override {
    EpisodeLoadingInterface::SetEpisodeLoadingElements(label);
    labels.push_back(label);
  }
};

// Four tiles that all start active, so a tile found off must have been switched off by the
// manager. at() throws on an index outside 0 to 3, so a garbage stored index that reached a tile
// would fail the test.
struct FakeTiles : RewardAdTiles {
  std::vector<bool> active = std::vector<bool>(4, true);
  int TileCount() const override { return static_cast<int>(active.size()); }
  void SetTileActiveLook(int index, bool on) override { active.at(index) = on; }
};

// Each test gets a fresh rig and fakes. The fixture owns the fakes, and the manager is only given
// their addresses.
class UIManagerTest : public ::testing::Test {
 protected:
  // Builds the tree but leaves Start() to the test, which may first add behaviours or change the
  // device.
  void SetUp() override {
    rig.Build();
    rig.ui->currencyDisplay = &currency;
    rig.ui->readerChapterState = &reader;
  }
  ScreenRig rig;
  CountingCurrency currency;
  FakeReader reader;
};

TEST_F(UIManagerTest, RegistryMapsEveryIdToItsOwnScreenAndTabletVariantsWhereListed) {
  // Written out by hand rather than read from the registry, so a tablet variant gained or lost
  // there fails the comparison below.
  const std::set<Screens> withTablet{Screens::Character,
                                     Screens::Login1,
                                     Screens::Conversation,
                                     Screens::Overview,
                                     Screens::EpisodeLoading,
                                     Screens::ComputerText,
                                     Screens::DoubleWatchAchievementPopup,
                                     Screens::ChapterStats,
                                     Screens::SeriesStats};
  std::set<Screens> listed, tablets;
  for (const auto& row : UIManager::Registry()) {
    listed.insert(row.id);
    if (row.tablet) tablets.insert(row.id);
  }
  EXPECT_EQ(tablets, withTablet);
  // The 50 values from 2 to 51 must all be listed except None, which makes 49 screens. A set hides
  // duplicate rows; those are caught by the size check in the design-name test.
  for (int v = 2; v <= 51; ++v) {
    const auto id = static_cast<Screens>(v);
    EXPECT_EQ(listed.count(id), id == Screens::None ? 0u : 1u) << v;
  }

  // Start() has to come before the flag is set by hand, because activation works out
  // isDeviceTablet again from the device.
  rig.Start();
  for (bool tablet : {false, true}) {
    rig.ui->isDeviceTablet = tablet;
    for (const auto& row : UIManager::Registry()) {
      // A row without a tablet field falls back to its phone field, so on a tablet Home still uses
      // the phone node while Character uses its tablet one. The chosen member pointer is then read
      // through the rig's manager.
      ScreenHandler* expected = rig.ui->*(tablet && row.tablet ? row.tablet : row.phone);
      rig.ui->ToggleScreenHandler(row.id, true);
      EXPECT_TRUE(expected->node().activeSelf()) << ScreenName(row.id);
      EXPECT_EQ(expected->GetScreenType(), row.id);
      rig.ui->ToggleScreenHandler(row.id, false);
      EXPECT_FALSE(expected->node().activeSelf()) << ScreenName(row.id);
    }
  }
  // Direct toggles, on and then off for each row in both layouts, must leave no id behind in the
  // list.
  EXPECT_TRUE(rig.ui->currentlyVisibleScreens.empty());
}

// The game-facing names of the registry fields, as the UI design gives them.
TEST(UIManagerRegistry, FieldsCarryTheDesignNames) {
  struct Row {
    Screens id;
    std::string_view phone, tablet;
  };
  const Row design[] = {
      {Screens::Exchange, "exchangeHandler", ""},
      {Screens::PhoneCall, "phoneCallHandler", ""},
      {Screens::PhoneText, "phoneTextHandler", ""},
      {Screens::Loading, "loadingHandler", ""},
      {Screens::Home, "homeHandler", ""},
      {Screens::Rewards, "rewardsHandler", ""},
      {Screens::Character, "characterPhoneHandler", "characterTabletHandler"},
      {Screens::Profile, "profileHandler", ""},
      {Screens::BottomBar, "bottomBarHandler", ""},
      {Screens::TopBar, "topBarHandler", ""},
      {Screens::Background, "backgroundHandler", ""},
      {Screens::Notification, "notificationHandler", ""},
      {Screens::Info, "infoHandler", ""},
      {Screens::Login1, "loginFirstHandler", "loginFirstHandlerTablet"},
      {Screens::Login2, "loginSecondHandler", ""},
      {Screens::Login3, "loginThirdHandler", ""},
      {Screens::SaleCopy, "saleCopyHandler", ""},
      {Screens::Conversation, "conversationPhoneHandler", "conversationTabletHandler"},
      {Screens::Narration, "narrationHandler", ""},
      {Screens::Show, "showHandler", ""},
      {Screens::VisualChoice, "visualChoiceHandler", ""},
      {Screens::Wardrobe, "wardrobeHandler", ""},
      {Screens::Overview, "overviewHandler", "overviewHandlerTablet"},
      {Screens::LoadingBackground, "loadingBackgroundHandler", ""},
      {Screens::NextStory, "nextStoryHandler", ""},
      {Screens::Hopa, "hopaHandler", ""},
      {Screens::CompletedStory, "completedStoryHandler", ""},
      {Screens::LoginBackground, "loginBackgroundHandler", ""},
      {Screens::Gender, "genderHandler", ""},
      {Screens::Input, "inputHandler", ""},
      {Screens::Settings, "settingsHandler", ""},
      {Screens::AttentionPopup, "attentionPopupHandler", ""},
      {Screens::TermsPopup, "termsPopupHandler", ""},
      {Screens::DailyTicketPopup, "dailyTicketHandler", ""},
      {Screens::AFK, "afkHandler", ""},
      {Screens::Dream, "dreamHandler", ""},
      {Screens::Flashback, "flashbackHandler", ""},
      {Screens::EpisodeLoading, "episodeLoadingHandler", "episodeLoadingTabletHandler"},
      {Screens::ComputerText, "computerTextScreenHandler", "computerTextTabletScreenHandler"},
      {Screens::Journal, "journalScreenHandler", ""},
      {Screens::TriggerWarning, "triggerWarningScreenHandler", ""},
      {Screens::AchievementCategoryPopup, "achievementCategoryPopup", ""},
      {Screens::DoubleWatchAchievementPopup, "doubleWatchAchievementPopup",
       "doubleWatchAchievementPopupTablet"},
      {Screens::SevenDaysLoginAwardPopup, "sevenDaysLoginPopup", ""},
      {Screens::Collect, "collectScreenHandler", ""},
      {Screens::ChapterStats, "chapterStats", "chapterStatsTablet"},
      {Screens::SeriesStats, "seriesStats", "seriesStatsTablet"},
      {Screens::TicketWall, "ticketWallHandler", ""},
      {Screens::NotEnoughDiamonds, "notEnoughDiamondsHandler", ""},
  };
  const auto registry = UIManager::Registry();
  // Equal sizes, together with finding each design id below, mean the registry has no extra and no
  // repeated rows.
  ASSERT_EQ(registry.size(), std::size(design));
  for (const Row& want : design) {
    SCOPED_TRACE(std::string(ScreenName(want.id)));
    const auto row = std::find_if(registry.begin(), registry.end(),
                                  [&](const auto& r) { return r.id == want.id; });
    // Has to stop the test here, since the next checks dereference the row.
    ASSERT_NE(row, registry.end());
    EXPECT_EQ(row->phoneField, want.phone);
    EXPECT_EQ(row->tabletField, want.tablet);
    // The member pointer, its name and the row from FindScreenRow must agree on whether a tablet
    // variant exists.
    EXPECT_EQ(row->tablet != nullptr, !want.tablet.empty());
    EXPECT_EQ(FindScreenRow(want.id)->hasTablet, !want.tablet.empty());
  }
  // The named members are the ones the rows point at.
  auto rowOf = [&](Screens id) {
    // Has no check for a missing row; it relies on the loop above having found every design id.
    return std::find_if(registry.begin(), registry.end(),
                        [&](const auto& r) { return r.id == id; });
  };
  // Compares pointers to members, so no UIManager object is needed. This ties the name strings
  // checked above to real fields for a few rows.
  EXPECT_EQ(rowOf(Screens::Conversation)->phone, &UIManager::conversationPhoneHandler);
  EXPECT_EQ(rowOf(Screens::Conversation)->tablet, &UIManager::conversationTabletHandler);
  EXPECT_EQ(rowOf(Screens::SeriesStats)->tablet, &UIManager::seriesStatsTablet);
  EXPECT_EQ(rowOf(Screens::AFK)->phone, &UIManager::afkHandler);
}

TEST_F(UIManagerTest, IdsOutsideTheTableToggleNothing) {
  rig.Start();
  rig.ui->ToggleScreenHandler(Screens::Home, true);
  // Snapshots the active flag of every handler in both layouts, so a stray toggle of an unrelated
  // screen shows up too. Home is on beforehand, so a wrong switch-off can be seen as well.
  auto states = [&] {
    std::vector<bool> v;
    for (const auto& row : UIManager::Registry())
      for (auto field : {row.phone, row.tablet})
        if (field) v.push_back((rig.ui->*field)->node().activeSelf());
    return v;
  };
  const std::vector<bool> before = states();
  for (bool tablet : {false, true}) {
    rig.ui->isDeviceTablet = tablet;
    // Takes the extremes of int, the neighbours of the valid range (1 and 52) and 36, the one gap
    // inside it, which is None.
    for (int v : {INT_MIN, -1, 0, 1, 36, 52, 99, INT_MAX}) {
      const auto id = static_cast<Screens>(v);
      EXPECT_EQ(rig.ui->HandlerFor(id), nullptr) << v;
      rig.ui->ToggleScreenHandler(id, true);
      rig.ui->ToggleScreenHandler(id, false);
    }
  }
  EXPECT_EQ(states(), before);
  EXPECT_TRUE(rig.Active("Home"));
}

TEST_F(UIManagerTest, RequestsActAfterOneFrameAndTheirDelayInGameTime) {
  rig.Start();
  rig.ui->ShowScreen(Screens::Home, 0);
  rig.RunFrames(1);
  EXPECT_FALSE(rig.Active("Home"));  // a zero delay still waits a frame after the first
  rig.RunFrames(1);
  EXPECT_TRUE(rig.Active("Home"));

  for (float scale : {1.0f, 0.5f}) {
    rig.scene.SetTimeScale(scale);
    rig.ui->HideScreen(Screens::Home, 1.0f);
    // Uses up the frame each request waits first, so the delay is measured from here: 0.9 is still
    // short of 1.0, and 0.2 more takes it past.
    rig.RunFrames(1);
    rig.RunFor(0.9);  // game seconds: at scale 0.5 that is 1.8 real ones
    EXPECT_TRUE(rig.Active("Home")) << scale;
    rig.RunFor(0.2);
    EXPECT_FALSE(rig.Active("Home")) << scale;
    // Puts Home back up, with the two frames a zero delay needs, so the pass at the next time
    // scale starts from the same state.
    rig.ui->ShowScreen(Screens::Home, 0);
    rig.RunFrames(2);
  }

  // At time scale 0 a delayed request waits for good.
  rig.scene.SetTimeScale(0);
  rig.ui->ShowScreen(Screens::Profile, 0.1f);
  // Counts frames because RunFor waits for game time to move on, and at scale 0 it would loop
  // forever.
  rig.RunFrames(50);
  EXPECT_FALSE(rig.Active("Profile"));
  rig.scene.SetTimeScale(1);
  // The request was held, not dropped: once time runs again its 0.1 seconds pass and the screen
  // comes up.
  rig.RunFor(0.2);
  EXPECT_TRUE(rig.Active("Profile"));
}

TEST_F(UIManagerTest, ShowAndHideKeepTheListOfShownScreens) {
  rig.Start();
  // Showing an id twice activates it again and lists it once.
  rig.ui->ShowScreen(Screens::Home, 0);
  rig.ui->ShowScreen(Screens::BottomBar, 0);
  rig.ui->ShowScreen(Screens::Home, 0);
  rig.RunFrames(2);
  // The order is that of the first show. The second request for Home neither repeats it nor moves
  // it behind BottomBar.
  EXPECT_EQ(rig.ui->currentlyVisibleScreens, (V{Screens::Home, Screens::BottomBar}));
  EXPECT_TRUE(rig.Active("Home"));

  // Hiding a never-shown id deactivates its object and leaves the list alone.
  rig.ScreenNode("Settings").SetActive(true);
  rig.ui->HideScreen(Screens::Settings, 0);
  rig.RunFrames(2);
  EXPECT_FALSE(rig.Active("Settings"));
  EXPECT_EQ(rig.ui->currentlyVisibleScreens, (V{Screens::Home, Screens::BottomBar}));

  // None is listed and unlisted but toggles nothing; unknown ids are ignored outright.
  rig.ui->ShowScreen(Screens::None, 0);
  rig.ui->ShowScreen(static_cast<Screens>(99), 0);
  rig.RunFrames(2);
  // Both ids are listed in request order although neither has a screen to activate, so an entry in
  // the list does not prove that a handler exists.
  EXPECT_EQ(rig.ui->currentlyVisibleScreens,
            (V{Screens::Home, Screens::BottomBar, Screens::None, static_cast<Screens>(99)}));
  rig.ui->HideScreen(Screens::None, 0);
  rig.ui->HideScreen(static_cast<Screens>(99), 0);
  rig.ui->HideScreen(Screens::Home, 0);
  rig.RunFrames(2);
  // Each hide removes just its own id, wherever it stands in the list.
  EXPECT_EQ(rig.ui->currentlyVisibleScreens, (V{Screens::BottomBar}));
  EXPECT_FALSE(rig.Active("Home"));
}

TEST_F(UIManagerTest, HideAllThenShowsInOneFrameLeaveTheNewViewListed) {
  rig.Start();
  rig.ui->ShowScreen(Screens::Home, 0);
  rig.ui->ShowScreen(Screens::TopBar, 0);
  rig.RunFrames(2);
  rig.ScreenNode("Loading").SetActive(true);  // not shown through the manager

  // Requests with the same delay act in the order they were made. The hide-all clears Home and
  // TopBar first, then the two shows add their ids; the other way round the new view would be
  // wiped out.
  rig.ui->HideAllScreens(0);
  rig.ui->ShowScreen(Screens::Rewards, 0);
  rig.ui->ShowScreen(Screens::BottomBar, 0);
  rig.RunFrames(2);
  EXPECT_EQ(rig.ui->currentlyVisibleScreens, (V{Screens::Rewards, Screens::BottomBar}));
  EXPECT_FALSE(rig.Active("Home"));
  EXPECT_FALSE(rig.Active("TopBar"));
  EXPECT_TRUE(rig.Active("Rewards"));
  EXPECT_TRUE(rig.Active("BottomBar"));
  // Hide-all goes by the list, so a node activated behind the manager's back stays up.
  EXPECT_TRUE(rig.Active("Loading"));

  // The list is read when the hide-all acts: a screen shown meanwhile goes with it.
  rig.ui->HideAllScreens(0.5f);
  rig.ui->ShowScreen(Screens::Profile, 0);
  // Two frames are at most 0.1 seconds, well inside the 0.5 second delay, so Profile is listed
  // before the hide-all reads the list.
  rig.RunFrames(2);
  EXPECT_TRUE(rig.Active("Profile"));
  rig.RunFor(0.6);
  EXPECT_TRUE(rig.ui->currentlyVisibleScreens.empty());
  EXPECT_FALSE(rig.Active("Profile"));
  EXPECT_FALSE(rig.Active("Rewards"));
}

TEST_F(UIManagerTest, AsyncFormsReturnUnstartedRoutines) {
  rig.Start();
  Routine r = rig.ui->ShowScreenAsync(Screens::Home, 0);
  // One frame more than a started request with zero delay needs, so Home staying off shows that
  // creating the routine runs nothing.
  rig.RunFrames(3);
  EXPECT_FALSE(rig.Active("Home"));
  // The routine is moved into the manager, and its wait begins only now: two frames, as with
  // ShowScreen.
  rig.ui->StartRoutine(std::move(r));
  rig.RunFrames(2);
  EXPECT_TRUE(rig.Active("Home"));
  rig.ui->StartRoutine(rig.ui->HideAllScreensAsync(0));
  rig.RunFrames(2);
  EXPECT_FALSE(rig.Active("Home"));
  EXPECT_TRUE(rig.ui->currentlyVisibleScreens.empty());
}

TEST_F(UIManagerTest, TopBarShowAlwaysRefreshesTheCurrencyFigures) {
  rig.Start();
  rig.ui->ShowScreen(Screens::TopBar, 0);
  rig.ui->ShowScreen(Screens::Home, 0);
  rig.RunFrames(2);
  // Two screens were shown but only one refresh is counted, so showing Home does not touch the
  // figures.
  EXPECT_EQ(currency.refreshes, 1);
  rig.ui->ShowScreen(Screens::TopBar, 0);  // already listed
  rig.ui->HideScreen(Screens::TopBar, 0);
  rig.RunFrames(2);
  // One more refresh for a show and a hide together: showing refreshes even when the bar is
  // already listed, and hiding does not.
  EXPECT_EQ(currency.refreshes, 2);
}

TEST_F(UIManagerTest, EpisodeLoadingLabelIsRewrittenOnShowAndHide) {
  // Both layouts get a recorder, so a label written to the wrong one is noticed.
  auto& phone = rig.ScreenNode("EpisodeLoading").AddBehaviour<RecordingLoading>();
  auto& tablet = rig.ScreenNode("EpisodeLoadingTablet").AddBehaviour<RecordingLoading>();
  rig.Start();
  reader.vlm = 3;
  reader.zql = 5;
  rig.ui->ShowScreen(Screens::EpisodeLoading, 0);
  rig.RunFrames(2);
  // The story changes between show and hide, so the hide must read it afresh. The first book takes
  // its number from vlm, giving "Episode 3", and the second from zql, giving "Episode 5".
  reader.story = std::string(kSecondBookTitle);
  rig.ui->HideScreen(Screens::EpisodeLoading, 0);
  rig.RunFrames(2);
  EXPECT_EQ(phone.labels, (std::vector<std::string>{"Episode 3", "Episode 5"}));
  EXPECT_FALSE(rig.Active("EpisodeLoading"));

  rig.ui->isDeviceTablet = true;
  // Called directly and checked without running a frame, so the label is written inside the toggle
  // itself and not by the delayed request around it.
  rig.ui->ToggleScreenHandler(Screens::EpisodeLoading, true);
  EXPECT_EQ(tablet.labels, (std::vector<std::string>{"Episode 5"}));
  EXPECT_EQ(phone.labels.size(), 2u);
}

TEST_F(UIManagerTest, DeviceRuleIsRecomputedOnEveryActivation) {
  rig.device = DeviceInfo{"Linux", "big desktop", 3840, 2160, 20};  // huge, but not Android
  rig.Start();
  EXPECT_FALSE(rig.ui->isDeviceTablet);
  rig.ui->ShowScreen(Screens::Conversation, 0);
  rig.RunFrames(2);
  EXPECT_TRUE(rig.Active("Conversation"));
  EXPECT_FALSE(rig.Active("ConversationTablet"));

  // Services holds a pointer to this member, so assigning to it changes what the manager reads.
  // The new value counts only once the node is switched off and on.
  rig.device = TabletPreset();
  rig.uiNode->SetActive(false);
  rig.uiNode->SetActive(true);
  EXPECT_TRUE(rig.ui->isDeviceTablet);
  EXPECT_GT(rig.ui->DeviceDiagonalSizeInInches(), 6.5f);
  rig.ui->ShowScreen(Screens::Conversation, 0);
  rig.RunFrames(2);
  EXPECT_TRUE(rig.Active("ConversationTablet"));

  rig.device = PhonePreset();
  rig.uiNode->SetActive(false);
  rig.uiNode->SetActive(true);
  EXPECT_FALSE(rig.ui->isDeviceTablet);
}

// The rig sets only the link from the game manager to the UI manager; the link back has to come
// from activation.
TEST_F(UIManagerTest, FirstActivationTakesTheGameManager) {
  rig.Start();
  EXPECT_EQ(rig.ui->gameManager, rig.gm);
  EXPECT_EQ(GameManager::Instance, rig.gm);
}

// The reward-ad ladder restarts each UTC day, checked once when the manager first comes up.
TEST(UIManagerAds, DailyResetOfTheAdTiles) {
  // One stored state and its expected outcome. The tile to offer is the one after the last
  // watched, so 2 leads to tile 3 and -1 to tile 0. After 3 there is no fifth tile, so none is
  // active. INT_MAX and -7 are kept as they are and also light no tile.
  struct Case {
    const char* name;
    bool hasStored;
    int storedLast;
    int storedDay;
    int expectLast;
    int expectActiveTile;  // -1: none
  };
  const Case cases[] = {
      {"fresh install", false, 0, 0, -1, 0},
      {"same day keeps the ladder", true, 2, 18, 2, 3},
      {"new day restarts it", true, 2, 17, -1, 0},
      {"every tile watched today", true, 3, 18, 3, -1},
      {"garbage index", true, INT_MAX, 18, INT_MAX, -1},
      {"negative garbage", true, -7, 18, -7, -1},
      // Day numbers: today (18 December 2026) and 18 November, the same day of another month.
      {"today by its day number", true, 1, 20805, 1, 2},
      {"the 18th of last month is another day", true, 1, 20775, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenRig rig;  // clock: 18 December
    FakeTiles tiles;
    // A fresh install leaves both keys unwritten, so the manager meets the store's defaults.
    if (c.hasStored) {
      keys::Write(*rig.settings, keys::kLastWatchedAd, c.storedLast);
      keys::Write(*rig.settings, keys::kResetAds, c.storedDay);
    }
    rig.Build();
    // Must be set before Start(), as the first activation is what updates the tiles.
    rig.ui->rewardAdTiles = &tiles;
    // Cleared on purpose, so that finding it true afterwards proves the start-up check set it.
    rig.ui->shouldUpdateRewardAds = false;
    rig.Start();
    EXPECT_EQ(rig.ui->lastwatchedad, c.expectLast);
    EXPECT_TRUE(rig.ui->shouldUpdateRewardAds);
    EXPECT_EQ(keys::Read(*rig.settings, keys::kLastWatchedAd), c.expectLast);
    // The stored day ends as days::Today in every case, even where the ladder was kept: a stored
    // 18 counts as today but is still rewritten.
    EXPECT_EQ(keys::Read(*rig.settings, keys::kResetAds), days::Today(rig.clock));
    // With -1 expected no index matches, so every tile has to be off.
    for (int i = 0; i < tiles.TileCount(); ++i)
      EXPECT_EQ(tiles.active[i], i == c.expectActiveTile) << i;

    // Only the first activation resets.
    keys::Write(*rig.settings, keys::kResetAds, 1);
    rig.uiNode->SetActive(false);
    rig.uiNode->SetActive(true);
    EXPECT_EQ(keys::Read(*rig.settings, keys::kResetAds), 1);
  }
}

// The rig lives inside the loop body, so each pass tears down a whole scene before the next is
// built. This covers destroying a manager with a request still waiting.
TEST(UIManagerLifetime, ManySceneBuildsInOneProcess) {
  for (int i = 0; i < 3; ++i) {
    ScreenRig rig;
    rig.Build();
    rig.Start();
    rig.ui->ShowScreen(Screens::Home, 0.5f);  // still pending when the scene goes
    rig.RunFrames(2);
    // Instance must name this pass's manager, not one left from the pass before.
    EXPECT_EQ(GameManager::Instance, rig.gm);
  }
  // The last teardown has to clear the static pointer, or later tests would start with a dangling
  // one.
  EXPECT_EQ(GameManager::Instance, nullptr);
}

}  // namespace
}  // namespace ink
