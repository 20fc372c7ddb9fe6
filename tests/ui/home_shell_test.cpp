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

#include "content/menu_downloader.h"
#include "core/game_manager.h"
#include "core/settings_keys.h"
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

bool Visible(GameHarness& h, Screens s) {
  const auto& v = h.refs().uiManager->currentlyVisibleScreens;
  return std::find(v.begin(), v.end(), s) != v.end();
}

void Shot(GameHarness& h, const std::string& name) {
  const char* dir = std::getenv("INKVALE_SHOT_DIR");
  if (dir) h.Screenshot(std::filesystem::path(dir) / (name + ".png"));
}

void ExpectLooksRight(GameHarness& h, const std::string& name) {
  Shot(h, name);
  const auto problems = h.CheckRendered();
  EXPECT_TRUE(problems.empty()) << name << ": " << ::testing::PrintToString(problems);
}

// Frames with a breath of real time each, so bundles loaded on worker threads keep pace with
// the virtual clock.
bool Pump(GameHarness& h, const std::function<bool()>& done, double seconds) {
  const int frames = static_cast<int>(seconds * 60);
  for (int i = 0; i < frames; ++i) {
    if (done()) return true;
    h.RunFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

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
    h.RunFor(1);
    EXPECT_TRUE(Visible(h, Screens::Loading));
    ExpectLooksRight(h, "startup_1_loading_" + v);
    ASSERT_TRUE(Pump(
        h, [&] { return Visible(h, Screens::TermsPopup); }, 30));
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
    const bool creator = Pump(
        h, [&] { return Visible(h, Screens::Wardrobe); }, 60);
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
    h.RunFor(0.5);
    ExpectLooksRight(h, "home_" + v);
    ui.Home_OpenOverview();
    h.RunFor(0.5);
    ExpectLooksRight(h, "overview_velmora_" + v);
    ui.Home_CloseOverview();
    ASSERT_TRUE(h.Tap("Screens/Home/ZenquilTile/Details"));
    h.RunFor(0.5);
    ExpectLooksRight(h, "overview_zenquil_" + v);
    ui.Home_CloseOverview();
    ASSERT_TRUE(h.Tap("Screens/BottomBar/Bar/Profile"));
    h.RunFor(0.5);
    // The achievement-category tutorial comes first on a fresh install; look under it too.
    if (FTUEManager::Instance) FTUEManager::Instance->HideTutorialPanel();
    h.RunFor(0.3);
    ExpectLooksRight(h, "profile_" + v);
    ASSERT_TRUE(h.Tap("Screens/BottomBar/Bar/Rewards"));
    h.RunFor(0.5);
    if (FTUEManager::Instance) FTUEManager::Instance->HideTutorialPanel();
    h.RunFor(0.3);
    ExpectLooksRight(h, "rewards_" + v);
    ASSERT_TRUE(h.Tap("Screens/BottomBar/Bar/Settings"));
    h.RunFor(0.5);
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
