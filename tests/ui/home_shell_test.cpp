// The home shell as a player meets it: the start-up from an empty data folder through the
// first-run popups into the first book, the home screens in both layouts, and the edge cases of
// the overviews, the popup queue and the home widgets.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "content/bundle_instances.h"
#include "content/menu_downloader.h"
#include "core/calendar_day.h"
#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "economy/currency_management.h"
#include "platform/browser.h"
#include "platform/settings_store.h"
#include "stats/ftue_manager.h"
#include "story/reader_rig.h"
#include "support/game_harness.h"
#include "ui/menu_widgets.h"
#include "ui/modal_manager.h"
#include "ui/ui_loading_bar.h"
#include "ui/ui_manager.h"

namespace ink::test {
namespace {

// Asks the manager's own list of visible screens, not the node tree; whether the screen is really
// drawn is for ExpectLooksRight.
bool Visible(GameHarness& h, Screens s) {
  const auto& v = h.refs().uiManager->currentlyVisibleScreens;
  return std::find(v.begin(), v.end(), s) != v.end();
}

// Does nothing unless INKVALE_SHOT_DIR is set, so ordinary runs write no pictures.
void Shot(GameHarness& h, const std::string& name) {
  const char* dir = std::getenv("INKVALE_SHOT_DIR");
  if (dir) h.Screenshot(std::filesystem::path(dir) / (name + ".png"));
}

// Takes the picture before checking, so a screen that fails still leaves one to look at. The check
// is an EXPECT: the walk goes on to the next screen.
void ExpectLooksRight(GameHarness& h, const std::string& name) {
  Shot(h, name);
  const auto problems = h.CheckRendered();
  EXPECT_TRUE(problems.empty()) << name << ": " << ::testing::PrintToString(problems);
}

// Frames with a breath of real time each, so bundles loaded on worker threads keep pace with
// the virtual clock.
// Waits for work on the worker threads, which run in real time: each frame sleeps `pace`.
bool Pump(GameHarness& h, const std::function<bool()>& done, double seconds,
          std::chrono::milliseconds pace = std::chrono::milliseconds(1)) {
  const int frames = static_cast<int>(seconds * 60);
  for (int i = 0; i < frames; ++i) {
    if (done()) return true;
    h.RunFrames(1);
    std::this_thread::sleep_for(pace);
  }
  return done();
}

// Sets the device alone; callers add a data folder or the start-up before building the harness,
// which takes its options at construction.
HarnessOptions Device(bool tablet) {
  HarnessOptions o;
  o.device = tablet ? TabletPreset() : PhonePreset();
  return o;
}

// The first run from an empty data folder: loading, terms, attention, trigger warning, then
// the first book's first episode loads and its character creator opens.
TEST(HomeStartUp, FirstRunGoesThroughThePopupsIntoTheFirstBook) {
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    const std::string v = tablet ? "tablet" : "phone";
    HarnessOptions o = Device(tablet);
    o.homeStartUp = true;
    ReaderRig rig(o);
    GameHarness& h = rig.h;
    // The trigger warning is queued by the tutorial's first-open step, and by nothing else.
    FTUEManager* ftue = FTUEManager::Instance;
    ASSERT_NE(ftue, nullptr);
    std::vector<Screens> firstOpenQueued;
    auto queue = ftue->addModalToPop;
    ASSERT_TRUE(queue);
    ftue->addModalToPop = [&firstOpenQueued, queue](Screens s) {
      firstOpenQueued.push_back(s);
      queue(s);
    };
    h.RunFor(1);
    EXPECT_TRUE(Visible(h, Screens::Loading));
    ExpectLooksRight(h, "startup_1_loading_" + v);
    ASSERT_TRUE(Pump(
        h, [&] { return Visible(h, Screens::TermsPopup); }, 30));
    EXPECT_EQ(firstOpenQueued, std::vector<Screens>{Screens::TriggerWarning});
    EXPECT_EQ(h.refs().gameManager->modalManager->modalsToPop,
              (std::vector<Screens>{Screens::TermsPopup, Screens::AttentionPopup,
                                    Screens::TriggerWarning}));
    // The loading screen stays over the first popup for 4 seconds, then the home is there.
    ASSERT_TRUE(Pump(
        h, [&] { return !Visible(h, Screens::Loading); }, 30));
    EXPECT_TRUE(Visible(h, Screens::Home));
    EXPECT_TRUE(Visible(h, Screens::TopBar));
    EXPECT_GE(h.refs().uiManager->loadingBarHandler->progress_value, 0.99f);
    h.RunFor(0.5);
    ExpectLooksRight(h, "startup_2_terms_" + v);
    ASSERT_TRUE(h.Tap("Screens/TermsPopup/Card/Body/Accept"));
    ASSERT_TRUE(h.RunUntil([&] { return Visible(h, Screens::AttentionPopup); }, 2));
    h.RunFor(0.3);
    ExpectLooksRight(h, "startup_3_attention_" + v);
    ASSERT_TRUE(h.Tap("Screens/AttentionPopup/Card/Body/Accept"));
    ASSERT_TRUE(h.RunUntil([&] { return Visible(h, Screens::TriggerWarning); }, 2));
    h.RunFor(0.3);
    ExpectLooksRight(h, "startup_4_trigger_" + v);
    ASSERT_TRUE(h.Tap("Screens/TriggerWarning/Card/Body/Accept"));
    EXPECT_EQ(keys::Read(h.settings(), keys::kHasSeenTerms), 1);
    EXPECT_EQ(keys::Read(h.settings(), keys::kHasSeenAttention), 1);
    EXPECT_EQ(keys::Read(h.settings(), keys::kHasSeenTriggerWarning), 1);
    EXPECT_EQ(keys::Read(h.settings(), keys::kFtueFirstOpen), 1);
    ASSERT_TRUE(h.RunUntil([&] { return Visible(h, Screens::EpisodeLoading); }, 2));
    EXPECT_EQ(rig.reader->CurrentStoryId.value_or(""), "Velmora");
    // The creator opens on the look of the player character.
    // A frame a real frame's time here: a faster virtual clock on a loaded machine reaches the
    // idle screen's timer before the episode's pictures are in.
    const bool creator = Pump(
        h, [&] { return Visible(h, Screens::Wardrobe); }, 60, std::chrono::milliseconds(16));
    h.RunFor(1);
    Shot(h, "startup_5_creator_" + v);
    std::string shown;
    for (Screens s : h.refs().uiManager->currentlyVisibleScreens)
      shown += std::string(ScreenName(s)) + " ";
    EXPECT_TRUE(creator) << shown;
  }
}

}  // namespace
}  // namespace ink::test

namespace ink::test {
namespace {

// Every home-shell screen in both layouts, after a second-run start-up with the catalogue in.
TEST(HomeScreens, RenderInBothLayouts) {
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    const std::string v = tablet ? "tablet" : "phone";
    HarnessOptions o = Device(tablet);
    o.homeStartUp = true;
    ReaderRig rig(o);
    GameHarness& h = rig.h;
    for (auto key : {keys::kHasSeenTerms, keys::kHasSeenAttention, keys::kFtueFirstOpen})
      keys::Write(h.settings(), key, 1);
    rig.reader->currentChapterVlm = 3;
    rig.reader->currentChapterZql = 2;
    UIManager& ui = *h.refs().uiManager;
    ASSERT_TRUE(Pump(
        h, [&] { return h.refs().gameManager->menuDownloader->menuinfo; }, 30));
    ASSERT_TRUE(Pump(
        h, [&] { return !Visible(h, Screens::Loading); }, 30));
    // The daily offers of a second run are other tests' business: put them away.
    ModalManager& modals = *h.refs().gameManager->modalManager;
    h.RunFor(0.2);
    while (modals.isModalActive || !modals.modalsToPop.empty()) {
      const size_t keep = modals.isModalActive && !modals.modalsToPop.empty() ? 1 : 0;
      modals.modalsToPop.resize(keep);
      modals.ConfirmModal();
      h.RunFor(0.2);
    }
    // Both are offered again after every popup until they are taken: take today's.
    const int today = h.wallClock().UtcNow().day;
    keys::Write(h.settings(), keys::kHasGotDailyTicket, today);
    keys::Write(h.settings(), keys::kHasReceivedDailyRowReward, today);
    h.RunFor(0.5);
    ExpectLooksRight(h, "home_" + v);
    ui.Home_OpenOverview();
    h.RunFor(0.5);
    EXPECT_TRUE(Visible(h, Screens::Overview));
    ExpectLooksRight(h, "overview_velmora_" + v);
    // The overview's card sits between the bars, which stay usable over it.
    {
      Node* card = h.Find(tablet ? "Screens/OverviewTablet/Card" : "Screens/Overview/Card");
      Node* top = h.Find("Screens/TopBar/Bar");
      Node* bottom = h.Find("Screens/BottomBar/Bar");
      ASSERT_TRUE(card && top && bottom);
      const Rect c = card->WorldBounds(), t = top->WorldBounds(), b = bottom->WorldBounds();
      EXPECT_GE(c.y, t.y + t.h);
      EXPECT_LE(c.y + c.h, b.y);
    }
    ui.Home_CloseOverview();
    h.RunFor(0.5);
    ASSERT_TRUE(h.Tap("Screens/Home/ZenquilTile/Details"));
    h.RunFor(0.5);
    EXPECT_TRUE(Visible(h, Screens::Overview));
    ExpectLooksRight(h, "overview_zenquil_" + v);
    ui.Home_CloseOverview();
    h.RunFor(0.5);
    ASSERT_TRUE(h.Tap("Screens/BottomBar/Bar/Profile"));
    h.RunFor(0.5);
    // The achievement-category tutorial comes first on a fresh install; look under it too.
    if (FTUEManager::Instance) FTUEManager::Instance->HideTutorialPanel();
    h.RunFor(0.3);
    EXPECT_TRUE(Visible(h, Screens::Profile));
    ExpectLooksRight(h, "profile_" + v);
    ASSERT_TRUE(h.Tap("Screens/BottomBar/Bar/Rewards"));
    h.RunFor(0.5);
    if (FTUEManager::Instance) FTUEManager::Instance->HideTutorialPanel();
    h.RunFor(0.3);
    EXPECT_TRUE(Visible(h, Screens::Rewards));
    ExpectLooksRight(h, "rewards_" + v);
    ASSERT_TRUE(h.Tap("Screens/BottomBar/Bar/Settings"));
    h.RunFor(0.5);
    EXPECT_TRUE(Visible(h, Screens::Settings));
    EXPECT_FALSE(Visible(h, Screens::DailyTicketPopup));
    EXPECT_FALSE(Visible(h, Screens::SevenDaysLoginAwardPopup));
    ExpectLooksRight(h, "settings_" + v);
    for (Screens popup : {Screens::TermsPopup, Screens::AttentionPopup, Screens::TriggerWarning}) {
      ui.Footer_Home();
      h.RunFor(0.2);
      ui.ShowScreen(popup, 0);
      h.RunFor(0.5);
      ExpectLooksRight(h, std::string(ScreenName(popup)) + "_" + v);
      ui.HideScreen(popup, 0);
    }
  }
}

}  // namespace
}  // namespace ink::test

namespace ink::test {
namespace {

// The handler belongs to the harness's interface, so the reference must not be kept past the
// harness.
UISerieOverview& PhoneOverview(GameHarness& h) {
  return *h.refs().uiManager->serieOverviewHandler;
}

TEST(HomeOverview, EpisodeLineAndDescriptionByChapter) {
  ReaderRig rig(Device(false));
  UIManager& ui = *rig.h.refs().uiManager;
  UISerieOverview& o = PhoneOverview(rig.h);
  struct Case {
    const char* name;
    int chapter;
    const char* episode;
  };
  for (const Case& c : {Case{"chapter 3", 3, "Episode 3/15"},
                        Case{"chapter 6: the book is read", 6, "Episode 6 - Coming Soon!"}}) {
    SCOPED_TRACE(c.name);
    // Set before opening, because the texts are written when the overview opens.
    rig.reader->currentChapterVlm = c.chapter;
    ui.Home_OpenOverview();
    rig.h.RunFrames(3);
    EXPECT_EQ(o.serieEpisode->text, c.episode);
    // Chapters count from 1 and the list from 0: chapter 3 reads entry 2.
    EXPECT_EQ(o.serieDesc->text, o.velmoraDescriptions[c.chapter - 1]);
    EXPECT_EQ(o.serieTitle->text, "Velmora");
    EXPECT_TRUE(Visible(rig.h, Screens::Overview));
    // The featured panel keeps "/15" even at chapter 6, and the texts survive a restart.
    const std::string ep = "Episode " + std::to_string(c.chapter);
    EXPECT_EQ(ui.menuSeriesLibraryHandler->featuredSerie->chapterTitle->text, ep + "/15");
    // The stored text leaves out the total: the panel reads Episode 3/15, the key Episode 3.
    EXPECT_EQ(keys::Read(rig.h.settings(), keys::kMainMenuEpisode), ep);
    EXPECT_EQ(keys::Read(rig.h.settings(), keys::kMainMenuButton), "Resume");
  }
  // The second book always shows "/15", and leaves the first book's stored texts alone.
  rig.reader->currentChapterZql = 6;
  ASSERT_TRUE(rig.h.Find("Screens/Home"));
  // Goes through the tile's own behaviour, which must also make its book the current story.
  auto* tile = rig.h.Find("Screens/Home/ZenquilTile")->GetBehaviour<StoryTemplateHandler>();
  tile->OpenOverview();
  rig.h.RunFrames(3);
  EXPECT_EQ(o.serieEpisode->text, "Episode 6/15");
  EXPECT_EQ(o.serieDesc->text, o.zenquilDescriptions[5]);
  EXPECT_EQ(rig.reader->CurrentStoryId.value_or(""), "Zenquil");
  EXPECT_EQ(keys::Read(rig.h.settings(), keys::kMainMenuEpisode), "Episode 6");
  // A stored chapter outside the descriptions gives an empty line, not a crash.
  rig.reader->currentChapterVlm = 40;
  ui.Home_OpenOverview();
  EXPECT_EQ(o.serieDesc->text, "");
}

TEST(HomeOverview, ResumingAFinishedBookGoesHomeWithTheDailyOffers) {
  ReaderRig rig(Device(false));
  UIManager& ui = *rig.h.refs().uiManager;
  std::vector<std::string> offers;
  // Recorders in place of the real offers, so the test sees whether they ran and in which order.
  ui.tryToGiveDailyReward = [&] { offers.push_back("ticket"); };
  ui.tryToShowSevenDaysPopup = [&] { offers.push_back("seven days"); };
  rig.reader->CurrentStoryId = "Velmora";
  // Chapter 6 of this book counts as read, as in the overview test, so there is no episode to
  // load.
  rig.reader->currentChapterVlm = 6;
  rig.h.refs().gameManager->IsEnteringInkvale = true;
  ui.ResumeStoryEpisode();
  rig.h.RunFrames(3);
  for (Screens s : {Screens::Home, Screens::TopBar, Screens::BottomBar})
    EXPECT_TRUE(Visible(rig.h, s)) << ScreenName(s);
  EXPECT_FALSE(Visible(rig.h, Screens::EpisodeLoading));
  EXPECT_FALSE(rig.h.refs().gameManager->IsEnteringInkvale);
  // Compares order and number: each offer runs once, the ticket first.
  EXPECT_EQ(offers, (std::vector<std::string>{"ticket", "seven days"}));
  EXPECT_TRUE(rig.h.Find("Screens/TopBar/Bar/Logo")->activeSelf());
  EXPECT_FALSE(rig.h.Find("Screens/TopBar/Bar/HomeButton")->activeSelf());
}

// Clearing the cache takes the downloaded bundles only: the reader's place, the player key,
// the free ticket and the first-run answers cannot be fetched again, so they all stay.
TEST(HomeSettings, ClearCacheKeepsEveryKeyAndSwitchesAndLinksWork) {
  GameHarness h(Device(false));
  UIManager& ui = *h.refs().uiManager;
  SettingsStore& store = h.settings();
  keys::Write(store, keys::kHasSeenTerms, 1);
  keys::Write(store, keys::kFtueFirstOpen, 1);
  keys::Write(store, keys::kMainMenuEpisode, std::string("Episode 4"));
  keys::Write(store, keys::kPlayerKey, std::string("K1"));
  keys::Write(store, keys::kFreeTicket, 1);
  store.SetString("gm.er.data", R"({"currentElement":40,"currentChapter":3})");
  ui.Settings_ClearCache();
  h.RunFrames(2);
  for (std::string_view k : {"hasSeenTerms", "FTUE_FirstOpen", "mainmenu_episode",
                             "inkvale_player_key2", "gm.freeTicket", "gm.er.data"})
    EXPECT_TRUE(store.HasKey(k)) << k;
  EXPECT_EQ(store.GetString("gm.er.data", ""), R"({"currentElement":40,"currentChapter":3})");

  ui.Settings_EnableSound(false);
  EXPECT_EQ(keys::Read(store, keys::kEnableSound), 0);
  ui.Settings_EnableMature(true);
  EXPECT_EQ(keys::Read(store, keys::kHasSeenAttention), 1);

  // The links come from the build settings and go to xdg-open as one argument each.
  std::vector<std::vector<std::string>> launched;
  ui.browser = std::make_unique<Browser>([&](const std::vector<std::string>& argv) {
    launched.push_back(argv);
    return true;
  });
  ASSERT_FALSE(ui.privacyPolicyLink.empty());
  ASSERT_FALSE(ui.termsLink.empty());
  ui.Settings_Privacy();
  ui.Settings_Terms();
  EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{{"xdg-open", ui.privacyPolicyLink},
                                                             {"xdg-open", ui.termsLink}}));
}

TEST(HomeQueue, NothingQueuedStillTakesTheLoadingScreenAway) {
  GameHarness h(Device(false));
  for (auto key : {keys::kHasSeenTerms, keys::kHasSeenAttention, keys::kFtueFirstOpen})
    keys::Write(h.settings(), key, 1);
  h.refs().uiManager->ShowScreen(Screens::Loading, 0);
  h.RunFrames(3);
  ModalManager& m = *h.refs().gameManager->modalManager;
  MenuDownloader& md = *h.refs().gameManager->menuDownloader;
  m.AllowModal();
  EXPECT_TRUE(m.modalsToPop.empty());
  h.RunFor(3.5);
  EXPECT_TRUE(Visible(h, Screens::Loading)) << "4 seconds of real time first";
  h.RunFor(1);
  EXPECT_TRUE(Visible(h, Screens::Loading)) << "no home screen was built to show";
  md.menuBuilt = true;  // as the menu's compilation leaves it
  h.scene().NotifyChanged();
  h.RunFor(0.1);
  EXPECT_FALSE(Visible(h, Screens::Loading));
}

TEST(HomeQueue, DeclinedTermsComeBackAtTheNextStart) {
  // Declared first so that the folder outlives both harnesses, which share it like two runs of the
  // game.
  TempDir dir;
  {
    HarnessOptions o = Device(false);
    o.dataDir = dir.path();
    GameHarness h(o);
    ModalManager& m = *h.refs().gameManager->modalManager;
    m.AllowModal();
    h.RunFrames(3);
    ASSERT_EQ(m.currentModal, Screens::TermsPopup);
    h.refs().uiManager->ModalTerms(false);
    h.RunFrames(3);
    // Declining closes the popup yet stores nothing as seen, which is why it comes back.
    EXPECT_EQ(keys::Read(h.settings(), keys::kHasSeenTerms), 0);
    EXPECT_FALSE(Visible(h, Screens::TermsPopup));
    EXPECT_EQ(m.currentModal, Screens::AttentionPopup) << "the next popup follows";
  }
  HarnessOptions o = Device(false);
  o.dataDir = dir.path();
  GameHarness h(o);
  ModalManager& m = *h.refs().gameManager->modalManager;
  m.AllowModal();
  ASSERT_FALSE(m.modalsToPop.empty());
  EXPECT_EQ(m.modalsToPop.front(), Screens::TermsPopup);
}

TEST(HomeQueue, TriggerWarningOutsideTheQueueOnlyClearsTheActiveFlag) {
  ReaderRig rig(Device(false));
  UIManager& ui = *rig.h.refs().uiManager;
  ModalManager& m = *rig.h.refs().gameManager->modalManager;
  keys::Write(rig.h.settings(), keys::kFtueFirstOpen, 1);
  rig.reader->CurrentStoryId = "Zenquil";
  ui.TryShowTriggerWarning();  // never answered: shown, from the play button
  rig.h.RunFrames(3);
  ASSERT_TRUE(Visible(rig.h, Screens::TriggerWarning));
  // Raised by hand: the popup did not come from the queue, so there is no current popup and the
  // answer has just this flag to clear.
  m.isModalActive = true;
  ui.ModalTriggerWarning(true);
  EXPECT_EQ(m.currentModal, Screens::None);
  EXPECT_FALSE(m.isModalActive);
  EXPECT_EQ(keys::Read(rig.h.settings(), keys::kHasSeenTriggerWarning), 1);
  EXPECT_EQ(rig.reader->CurrentStoryId.value_or(""), "Velmora") << "the first book starts";
  rig.h.RunFrames(3);
  EXPECT_TRUE(Visible(rig.h, Screens::EpisodeLoading));
  EXPECT_FALSE(Visible(rig.h, Screens::TriggerWarning));
}

TEST(HomeQueue, TheFreeTicketIsSetBeforeTheRewardIsBooked) {
  ReaderRig rig(Device(false));
  UIManager& ui = *rig.h.refs().uiManager;
  GameManager& gm = *rig.h.refs().gameManager;
  ModalManager& m = *gm.modalManager;
  m.AllowModal();
  m.modalsToPop.clear();
  m.AddModalsToPop(Screens::DailyTicketPopup);
  rig.h.RunFrames(3);
  ASSERT_EQ(m.currentModal, Screens::DailyTicketPopup);
  std::optional<bool> freeTicketAtReward;
  ui.dailyRewardIsTicket = [] { return true; };
  ui.getDailyReward = [&] { freeTicketAtReward = gm.freeTicket; };
  ui.DailyTicket();
  rig.h.RunFor(1.2);
  ASSERT_TRUE(freeTicketAtReward.has_value());
  EXPECT_TRUE(*freeTicketAtReward);
  EXPECT_EQ(keys::Read(rig.h.settings(), keys::kHasGotDailyTicket), days::Today(rig.h.wallClock()));
  EXPECT_FALSE(m.isModalActive);
  EXPECT_TRUE(m.modalsToPop.empty());
  // The top bar counts the held ticket.
  gm.menuController->UpdateCurrencyUI();
  EXPECT_EQ(gm.menuController->currency_keys->text,
            std::to_string(gm.currencyManager->Balance(Currency::ticket) + 1));
}

TEST(HomeWidgets, LibraryRowsFollowShowAmount) {
  GameHarness h(Device(false));
  UISerieLibrary& lib = *h.refs().uiManager->menuSeriesLibraryHandler;
  ASSERT_FALSE(lib.categories.empty());
  // An amount of 0 hides the rows, 1 leaves the first; 5 leaves the first five, or all of them if
  // there are fewer.
  for (int amount : {0, 1, 5}) {
    lib.showAmount = amount;
    lib.UpdateUI();
    for (size_t i = 0; i < lib.categories.size(); ++i)
      EXPECT_EQ(lib.categories[i]->node().activeSelf(), static_cast<int>(i) < amount) << amount;
  }
}

TEST(HomeWidgets, CountdownToTheUtcMidnightTheLadderResetsAt) {
  struct Case {
    int h, m, s, ms;
    const char* text;
  };
  for (const Case& c : {Case{23, 59, 59, 500, "0h:0m:0s"}, Case{0, 0, 1, 0, "23h:59m:59s"},
                        Case{18, 56, 51, 0, "5h:3m:9s"}})
    EXPECT_EQ(TimeToLocalMidnight(c.h, c.m, c.s, c.ms), c.text);
  // On the rewards screen it counts to the UTC midnight the ad ladder resets at, whatever the
  // local zone (here 23:59 local is 21:59 UTC: two hours to go).
  GameHarness h(Device(false));
  h.wallClock().SetUtc(2026, 12, 23, 21, 59, 59, 500);
  h.wallClock().SetUtcOffsetSeconds(2 * 3600);
  UIAdsGroup& local = *h.refs().uiManager->menuAdsGroupHandler;
  local.WriteCountdown();
  EXPECT_EQ(local.text_ads_timer->text, "2h:0m:0s");
  h.wallClock().SetUtc(2026, 12, 23, 23, 59, 59, 500);
  UIAdsGroup& ads = *h.refs().uiManager->menuAdsGroupHandler;
  ads.WriteCountdown();
  EXPECT_EQ(ads.text_ads_timer->text, "0h:0m:0s");
  EXPECT_EQ(ads.secondText_ads_timer->text, "0h:0m:0s");
}

TEST(HomeWidgets, AdTileOfTheDay) {
  struct Case {
    const char* name;
    bool sameDay;
    int active;
    int stored;
  };
  // Tile 2 was watched last, so on the same day tile 3 is next. On another day the stored index
  // goes back to -1 and the first tile is open.
  for (const Case& c : {Case{"same UTC day", true, 3, 2}, Case{"another day", false, 0, -1}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    {
      HarnessOptions o = Device(false);
      o.dataDir = dir.path();
      // This harness just writes settings; it is not started, so that the day is judged in the
      // second one.
      o.start = false;
      GameHarness seed(o);
      keys::Write(seed.settings(), keys::kLastWatchedAd, 2);
      const int today = seed.wallClock().UtcNow().day;
      // The other day is never today: 27 gives 28, 28 gives 1, 31 gives 4. The day of the month is
      // enough, as the key holds just that.
      keys::Write(seed.settings(), keys::kResetAds, c.sameDay ? today : today % 28 + 1);
      seed.settings().Save();
    }
    HarnessOptions o = Device(false);
    o.dataDir = dir.path();
    GameHarness h(o);
    UIAdsGroup& ads = *h.refs().uiManager->menuAdsGroupHandler;
    for (int i = 0; i < ads.TileCount(); ++i)
      EXPECT_EQ(ads.ads[i]->isInteractable, i == c.active) << i;
    EXPECT_EQ(keys::Read(h.settings(), keys::kLastWatchedAd), c.stored);
  }
}

// Adds the component on a new node, which owns it; the reference stays good while that node lives.
// Repeated calls add further nodes and leave the older catalogues in place.
MainMenuInfoComponent& Catalogue(GameHarness& h, std::vector<JSON_MenuItem> ads) {
  auto& c = h.refs().managers->AddChild("menuinfo-test").AddBehaviour<MainMenuInfoComponent>();
  c.info.ads = std::move(ads);
  return c;
}

// A negative type makes an item with no reward at all. Other values are cast as they are, so 7
// yields a currency the game does not know.
JSON_MenuItem Ad(std::string title, int type, int value) {
  JSON_MenuItem item;
  item.title = std::move(title);
  if (type >= 0) item.rewards.push_back({static_cast<Currency>(type), value});
  return item;
}

TEST(HomeCompilation, AdItemsFillTheTilesWithinBounds) {
  GameHarness h(Device(false));
  MenuDownloader& md = *h.refs().gameManager->menuDownloader;
  UIAdsGroup& ads = *h.refs().uiManager->menuAdsGroupHandler;
  md.CompileMenuItems(Catalogue(h, {}));
  EXPECT_EQ(ads.showAmount, 0);
  // Every ladder video pays 2 coins on the first three tiles: each card shows that, whatever
  // its catalogue item offers (a card that showed 10 coins paid 2).
  md.CompileMenuItems(Catalogue(h, {Ad("Watch a video for 2 coins", 2, 2), Ad("Odd", 7, 4),
                                    Ad("Nothing", -1, 0), Ad("Coins", 2, 10)}));
  EXPECT_EQ(ads.showAmount, 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ads.ads[i]->reward_currency, h.refs().uiManager->currency_coins_icon);
    EXPECT_EQ(ads.ads[i]->text_reward_value->text, i < 3 ? "x 2" : "x 3");
  }
  EXPECT_EQ(ads.ads[0]->ad_title, "Watch a video for 2 coins");
  EXPECT_EQ(ads.ads[1]->ad_title, "Watch a video for 2 coins");
  EXPECT_EQ(ads.ads[3]->ad_title, "Watch a video for 3 coins");
  std::vector<JSON_MenuItem> many(ads.TileCount() + 3, Ad("More", 0, 1));
  md.CompileMenuItems(Catalogue(h, many));
  EXPECT_EQ(ads.showAmount, ads.TileCount());
}

TEST(HomeCompilation, StoredFeaturedTextsAreRestoredWhenLongEnough) {
  struct Case {
    const char* episode;
    const char* bios;
    const char* button;
    bool applied;
  };
  // The rows differ by one letter in the button: five stored characters in all are ignored, six
  // are restored.
  for (const Case& c : {Case{"Ep 2", "", "R", false}, Case{"Ep 2", "", "Re", true}}) {
    ReaderRig rig(Device(false));
    SettingsStore& store = rig.h.settings();
    keys::Write(store, keys::kMainMenuEpisode, std::string(c.episode));
    keys::Write(store, keys::kMainMenuBios, std::string(c.bios));
    keys::Write(store, keys::kMainMenuButton, std::string(c.button));
    rig.h.refs().gameManager->menuDownloader->CompileMenuItems(Catalogue(rig.h, {}));
    UISerieFeatured& f = *rig.h.refs().uiManager->menuSeriesLibraryHandler->featuredSerie;
    EXPECT_EQ(f.serie_title == c.episode, c.applied) << c.episode << c.button;
  }
}

TEST(HomeCompilation, MainBarReadsFullSoonAfterTheCompilationStarts) {
  GameHarness h(Device(false));
  MenuDownloader& md = *h.refs().gameManager->menuDownloader;
  // Even an empty catalogue must fill the bar, within 0.15 seconds.
  md.StartLoading(Catalogue(h, {}));
  h.RunFor(0.15);
  EXPECT_EQ(h.refs().uiManager->loadingBarHandler->text_progress_value->text, "100%");
}

}  // namespace
}  // namespace ink::test

namespace ink::test {
namespace {

// A second run: no first-run popups, the home screen with the featured texts of the last run.
TEST(HomeStartUp, SecondRunComesHomeWithTheFeaturedTextsRestored) {
  TempDir dir;
  {
    HarnessOptions o = Device(false);
    o.dataDir = dir.path();
    ReaderRig first(o);
    for (auto key : {keys::kHasSeenTerms, keys::kHasSeenAttention, keys::kFtueFirstOpen})
      keys::Write(first.h.settings(), key, 1);
    first.reader->currentChapterVlm = 3;
    // Opening the overview is what stores the featured texts, so it must come after the chapter is
    // set and before the save.
    first.h.refs().uiManager->Home_OpenOverview();
    first.h.settings().Save();
  }
  HarnessOptions o = Device(false);
  o.dataDir = dir.path();
  o.homeStartUp = true;
  ReaderRig rig(o);
  GameHarness& h = rig.h;
  ASSERT_TRUE(Pump(
      h, [&] { return h.refs().gameManager->menuDownloader->menuinfo; }, 30));
  ASSERT_TRUE(Pump(
      h, [&] { return !Visible(h, Screens::Loading); }, 30));
  for (Screens s : {Screens::Home, Screens::TopBar, Screens::BottomBar})
    EXPECT_TRUE(Visible(h, s)) << ScreenName(s);
  for (Screens s : {Screens::TermsPopup, Screens::AttentionPopup, Screens::TriggerWarning})
    EXPECT_FALSE(Visible(h, s)) << ScreenName(s);
  UISerieFeatured& f = *h.refs().uiManager->menuSeriesLibraryHandler->featuredSerie;
  EXPECT_EQ(f.chapterTitle->text, "Episode 3/15");
  EXPECT_EQ(f.chapterPlayButtonLabel->text, "Resume");
  EXPECT_EQ(f.chapterSubTitle->text, PhoneOverview(h).velmoraDescriptions[2]);
  Shot(h, "second_run_home_phone");
}

}  // namespace
}  // namespace ink::test

namespace ink::test {
namespace {

// Each book's Play plays that book: the current book is set before the episode loads, so the
// other book's save is never written with this one's episode. Zenquil's tile first, then the
// featured Velmora, then Zenquil's again, resuming where its first play stopped.
TEST(HomePlay, EachTileStartsItsOwnBookAndLeavesTheOtherSaveAlone) {
  ReaderRig rig;
  GameHarness& h = rig.h;
  EpisodeReader& r = *rig.reader;
  r.CurrentStoryId = "Velmora";
  r.currentChapterVlm = 2;
  r.currentElementVlm = 0;
  r.currentChapterZql = 2;
  r.currentElementZql = 0;
  rig.save->SaveAllData();  // the books' places as a load finds them
  Node* tile = h.Find("Screens/Home/ZenquilTile");
  ASSERT_NE(tile, nullptr);
  auto* zenquil = tile->GetBehaviour<StoryTemplateHandler>();
  ASSERT_NE(zenquil, nullptr);
  auto playUntilAnswered = [&](const char* book) {
    SCOPED_TRACE(book);
    const EpisodeInfo* before = r.episode.get();
    EXPECT_EQ(r.CurrentStoryId.value_or(""), book);  // before anything has loaded
    ASSERT_TRUE(Pump(
        h,
        [&] {
          return r.episode && r.episode.get() != before && r.dispatchedCount() > 0 &&
                 (r.wait() == ReaderWait::Options || r.wait() == ReaderWait::Show);
        },
        60, std::chrono::milliseconds(2)));
    EXPECT_EQ(r.CurrentStoryId.value_or(""), book);
    // The player answers what is on screen; the book's place moves on.
    const int at = r.currentElement();
    r.StartReturnValue(0, false);
    ASSERT_TRUE(Pump(
        h,
        [&] {
          return r.currentElement() != at && !r.isResolving() &&
                 (r.wait() == ReaderWait::Options || r.wait() == ReaderWait::Show);
        },
        20, std::chrono::milliseconds(2)));
  };
  zenquil->StartStory();
  playUntilAnswered("Zenquil");
  const int zql = r.currentElementZql;
  EXPECT_GT(zql, 0);
  EpisodeReaderJsonSave saved;
  ASSERT_TRUE(FromJsonText(h.settings().GetString("gm.er.data", ""), saved));
  EXPECT_EQ(saved.currentElement, 0);  // Velmora's place is untouched
  EXPECT_GT(saved.currentElementZql, 0);

  h.refs().uiManager->Home_PlayFeatured();
  playUntilAnswered("Velmora");
  EXPECT_NE(r.episode->storyID, "");
  EXPECT_EQ(r.currentElementZql, zql);
  EXPECT_GT(r.currentElementVlm, 0);
  ASSERT_TRUE(FromJsonText(h.settings().GetString("gm.er.data", ""), saved));
  EXPECT_EQ(saved.currentElementZql, zql);

  const int vlm = r.currentElementVlm;
  zenquil->StartStory();
  playUntilAnswered("Zenquil");
  EXPECT_GE(r.currentElementZql, zql);
  EXPECT_EQ(r.currentElementVlm, vlm);
}

}  // namespace
}  // namespace ink::test
