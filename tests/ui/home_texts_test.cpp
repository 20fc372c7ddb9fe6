// What a player reads on the home and the first-run screens: the books' descriptions with the
// player's names filled in and kept inside their boxes, the chapter's description on the
// episode loading screen, and the developer's console and debug panel out of the player's way.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "engine/scene.h"
#include "story/debug_episode_input.h"
#include "story/reader_rig.h"
#include "support/game_harness.h"
#include "ui/custom_console.h"
#include "ui/episode_loading_interface.h"
#include "ui/menu_widgets.h"
#include "ui/modal_manager.h"
#include "ui/screen_handler.h"
#include "ui/ui_manager.h"

namespace ink::test {
namespace {

bool Visible(GameHarness& h, Screens s) {
  const auto& v = h.refs().uiManager->currentlyVisibleScreens;
  return std::find(v.begin(), v.end(), s) != v.end();
}

void Shot(GameHarness& h, const std::string& name) {
  if (const char* dir = std::getenv("INKVALE_SHOT_DIR"))
    h.Screenshot(std::filesystem::path(dir) / (name + ".png"));
}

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

TEST(HomeTexts, BookTextFillsNamesAsTheReaderDoes) {
  ReaderRig rig(Device(false));
  EpisodeReader& reader = *rig.reader;
  const CharacterJSON ada = Char("VLMPlayer", "Ada");
  struct Case {
    const char* name;
    std::vector<CharacterJSON> characters;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"no placeholder", {}, "A city of lamps.", "A city of lamps."},
      {"nobody named yet",
       {},
       "The ferry brings #VLMPlayer_name# to Velmora.",
       "The ferry brings you to Velmora."},
      {"nobody named yet, at a sentence start",
       {},
       "Night falls. #VLMPlayer_name# must go.",
       "Night falls. You must go."},
      {"the player's name",
       {ada},
       "The ferry brings #VLMPlayer_name# to Velmora.",
       "The ferry brings Ada to Velmora."},
      {"an unknown field drops out", {ada}, "#VLMPlayer_shoe#!", "!"},
      {"a gender pair with no episode reads as written", {ada}, "#he/she# waits.", "he/she waits."},
      {"an unclosed mark stays", {ada}, "50 # of them", "50 # of them"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reader.episode = nullptr;
    reader.characterList = c.characters;
    EXPECT_EQ(FormatBookText(c.text, "Velmora", &reader), c.expected);
  }
  // With the book's own episode in hand the reader's rule applies, pronouns included; the other
  // book's episode does not lend its id to this book's text.
  reader.CurrentStoryId = "Velmora";
  rig.Load({E(1, 1).sub(0).text("x")}, {Char("SMPPlayer", "Alex"), Char("SMPLove", "Sam", "male")});
  rig.reader->episode->pronouns = {"he/she"};
  rig.reader->episode->multigenderChar = 1;
  EXPECT_EQ(FormatBookText("#SMPPlayer_name# and #he/she#", "Velmora", &reader), "Alex and he");
  EXPECT_EQ(FormatBookText("#SMPPlayer_name#", "Zenquil", &reader), "You");
}

// The first run from an empty data folder, through the popups, the episode loading screen and
// the character creator, back to the home: every description a player meets is written out with
// names and fits its box.
TEST(HomeTexts, FirstRunDescriptionsAreFilledInAndFit) {
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    const std::string v = tablet ? "tablet" : "phone";
    HarnessOptions o = Device(tablet);
    o.homeStartUp = true;
    ReaderRig rig(o);
    GameHarness& h = rig.h;
    UIManager& ui = *h.refs().uiManager;
    ASSERT_TRUE(Pump(
        h, [&] { return Visible(h, Screens::TermsPopup); }, 30));
    ASSERT_TRUE(Pump(
        h, [&] { return !Visible(h, Screens::Loading); }, 30));
    for (const char* popup : {"TermsPopup", "AttentionPopup", "TriggerWarning"}) {
      const std::string path = std::string("Screens/") + popup + "/Card/Body/Accept";
      ASSERT_TRUE(Pump(
          h, [&] { return h.Find(path) && h.Find(path)->activeInHierarchy(); }, 3));
      h.RunFor(0.3);
      ASSERT_TRUE(h.Tap(path)) << popup;
    }
    ASSERT_TRUE(h.RunUntil([&] { return Visible(h, Screens::EpisodeLoading); }, 2));
    h.RunFrames(3);

    // The loading screen names the chapter and tells what it is about.
    const Screens loadingId = Screens::EpisodeLoading;
    ScreenHandler* loadingHandler = ui.HandlerFor(loadingId);
    ASSERT_NE(loadingHandler, nullptr);
    auto* loading = loadingHandler->node().GetBehaviour<EpisodeLoadingInterface>();
    ASSERT_NE(loading, nullptr);
    ASSERT_NE(loading->chapterDescriptionText, nullptr);
    const std::string described = loading->chapterDescriptionText->text;
    EXPECT_NE(described.find("Velmora"), std::string::npos) << described;
    EXPECT_EQ(described.find('#'), std::string::npos) << described;
    Shot(h, "polish_loading_" + v);
    EXPECT_TRUE(h.CheckRendered().empty()) << ::testing::PrintToString(h.CheckRendered());

    ASSERT_TRUE(Pump(
        h, [&] { return Visible(h, Screens::Wardrobe); }, 60));
    h.RunFor(3);
    Shot(h, "polish_creator_" + v);

    // Home again before the player has named the character: the book's default name.
    ui.ReturnToMenuFromStory();
    h.RunFor(1);
    // The daily offers that come with the return are other tests' business.
    ModalManager& modals = *h.refs().gameManager->modalManager;
    while (modals.isModalActive || !modals.modalsToPop.empty()) {
      modals.modalsToPop.clear();
      modals.ConfirmModal();
      h.RunFor(0.3);
    }
    h.RunFor(0.5);
    UISerieFeatured& featured = *ui.menuSeriesLibraryHandler->featuredSerie;
    ASSERT_NE(featured.chapterSubTitle, nullptr);
    const Text& sub = *featured.chapterSubTitle;
    EXPECT_EQ(sub.text.find('#'), std::string::npos) << sub.text;
    EXPECT_NE(sub.text.find(rig.reader->characterList.at(0).name), std::string::npos) << sub.text;
    // The stored text keeps its placeholder, so a later name shows after a restart.
    EXPECT_NE(keys::Read(h.settings(), keys::kMainMenuBios).find("#VLMPlayer_name#"),
              std::string::npos);
    TextMeasurer* measurer = h.scene().textMeasurer();
    ASSERT_NE(measurer, nullptr);
    const Vec2 box = featured.subTitleFit.box;
    EXPECT_LE(measurer->MeasureHeight(sub, box.x), box.y) << sub.text;
    // Above the buttons.
    Node* subNode = h.Find(std::string("Screens/Home/Featured/Foot/ChapterSubTitle"));
    Node* details = h.Find(std::string("Screens/Home/Featured/Foot/Details"));
    ASSERT_TRUE(subNode && details);
    EXPECT_LE(subNode->WorldBounds().y + subNode->WorldBounds().h, details->WorldBounds().y);
    Shot(h, "polish_home_" + v);
    EXPECT_TRUE(h.CheckRendered().empty()) << ::testing::PrintToString(h.CheckRendered());

    // The overview tells the same chapter with the same name.
    ui.Home_OpenOverview();
    h.RunFor(0.5);
    UISerieOverview* overview = tablet ? ui.serieOverviewTabletHandler : ui.serieOverviewHandler;
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->serieDesc->text.find('#'), std::string::npos) << overview->serieDesc->text;
    EXPECT_LE(measurer->MeasureHeight(*overview->serieDesc, overview->descFit.box.x),
              overview->descFit.box.y);
    Shot(h, "polish_overview_" + v);
    EXPECT_TRUE(h.CheckRendered().empty()) << ::testing::PrintToString(h.CheckRendered());
  }
}

bool Overlap(const Rect& a, const Rect& b) {
  const Rect i = a.Intersect(b);
  return i.w > 0 && i.h > 0;
}

// The console's open button sits clear of the top bar's logo and figures on the home.
TEST(HomeTexts, ConsoleButtonCoversNothingOfTheTopBar) {
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    GameHarness h(Device(tablet));
    h.refs().uiManager->Footer_Home();
    h.RunFrames(4);
    Node* open = h.Find("Console/OpenConsoleButton");
    ASSERT_TRUE(open && open->activeInHierarchy());
    int checked = 0;
    for (const char* root : {"Screens/TopBar/Bar", "Screens/TopBarTablet/Bar"}) {
      Node* bar = h.Find(root);
      if (!bar || !bar->activeInHierarchy()) continue;
      for (const auto& child : bar->children()) {
        if (!child->activeInHierarchy() || child->name() == "Edge" || !child->parent()) continue;
        if (child->localRect().w >= bar->localRect().w) continue;  // the bar's own backdrop
        ++checked;
        EXPECT_FALSE(Overlap(open->WorldBounds(), child->WorldBounds())) << child->name();
      }
    }
    EXPECT_GE(checked, 4);  // the logo and three figures
    ASSERT_TRUE(h.Tap("Console/OpenConsoleButton"));
    EXPECT_TRUE(h.refs().customConsole->showConsole);
  }
}

// The debug episode panel of a --debug run: two buttons side by side, labels inside, and the log
// lines below it.
TEST(HomeTexts, DebugPanelButtonsAndLogDoNotOverlap) {
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    GameHarness h(Device(tablet));
    CustomConsole& console = *h.refs().customConsole;
    auto& debug = h.refs().managers->AddBehaviour<DebugEpisodeInput>();
    debug.BuildPanel(*console.consoleObject);
    for (int i = 0; i < 12; ++i) LogWarning("a long line of the log " + std::to_string(i));
    ASSERT_TRUE(h.Tap("Console/OpenConsoleButton"));
    h.RunFrames(3);
    Node* almost = h.Find("Console/ConsoleObject/DebugEpisodeInput/AlmostSkipEpisode");
    Node* one = h.Find("Console/ConsoleObject/DebugEpisodeInput/EpisodeOneSkip");
    Node* panel = h.Find("Console/ConsoleObject/DebugEpisodeInput");
    Node* grants = h.Find("Console/ConsoleObject/DebugGrants");
    Node* log = h.Find("Console/ConsoleObject/Inner/DebugText");
    ASSERT_TRUE(almost && one && panel && grants && log);
    EXPECT_FALSE(Overlap(almost->WorldBounds(), one->WorldBounds()));
    EXPECT_FALSE(Overlap(panel->WorldBounds(), grants->WorldBounds()));
    EXPECT_FALSE(Overlap(panel->WorldBounds(), log->WorldBounds()));
    const auto problems = h.CheckRendered("Console/ConsoleObject/DebugEpisodeInput");
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    Shot(h, std::string("polish_debug_") + (tablet ? "tablet" : "phone"));
    ASSERT_TRUE(h.Tap("Console/ConsoleObject/DebugEpisodeInput/AlmostSkipEpisode"));
  }
}

}  // namespace
}  // namespace ink::test
