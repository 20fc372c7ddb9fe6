// DownloadStory in the whole main scene: storage paths, the logs, the bundle cache, the three
// hand-overs, the modal queue's opening, and what a broken or missing episode does.

#include "content/download_story.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "content/bundle_instances.h"
#include "core/game_manager.h"
#include "download_test_support.h"
#include "engine/worker_executor.h"
#include "platform/cloud_storage.h"
#include "rewards/achievements_manager.h"
#include "rewards/week_login_manager.h"
#include "story/episode_info_startup.h"
#include "support/game_harness.h"
#include "ui/modal_manager.h"
#include "ui/ui_load_problem.h"
#include "ui/ui_loading_bar.h"
#include "ui/ui_manager.h"

namespace ink::test {
namespace {

// Drives DownloadStory inside the complete game scene, with bundles from a temporary folder, the
// packed content or a local HTTP server. Build must come before a test uses the scene: it creates
// the harness unstarted, puts the test's own storage and loading bar into the scene's
// DownloadStory, and then starts the session. Tests begin a fetch and run frames until its
// instance appears, since the workers post their results to the scene's main-thread queue. They
// then look at the log, the cache folder, the managers and the visible screens. The raw pointers
// refer to objects of the scene and hold only from Build to TearDown.
class DownloadStoryTest : public ::testing::Test {
 protected:
  // Builds the scene with our managers; remoteBase empty means the embedded content folder. A
  // real clock shows what happens while a transfer is still under way.
  void Build(std::filesystem::path contentDir, std::string remoteBase = {},
             bool realClock = false) {
    HarnessOptions o;
    // The session is started at the end of Build instead, once the storage and the bar are in
    // place, so nothing that runs at start meets the scene's own ones.
    o.start = false;
    o.realClock = realClock;
    harness = std::make_unique<GameHarness>(o);
    // Bound to the scene's queue, so results are delivered while frames run, and the harness has
    // to outlive these workers.
    workers = std::make_unique<WorkerExecutor>(harness->scene().mainThread(), 2);
    CloudStorageConfig c;
    c.contentDir = std::move(contentDir);
    c.remoteBaseUrl = std::move(remoteBase);
    c.cacheDir = cache.path();
    c.connectTimeoutSeconds = 2;
    storage = std::make_unique<CloudStorage>(c, *workers, /*publish=*/false);
    const Services& services = harness->session().services();
    Node& managers = *harness->refs().managers;
    GameManager* gm = harness->refs().gameManager;
    // The scene's own managers, pointed at this test's storage.
    download = gm->downloadStory;
    modals = gm->modalManager;
    week = WeekLoginManager::Instance;
    ASSERT_NE(download, nullptr);
    ASSERT_NE(modals, nullptr);
    ASSERT_NE(week, nullptr);
    download->storage = storage.get();
    achievements = AchievementsManager::Instance;
    // The game data is handed to this manager, so one is added when the scene has none.
    if (!achievements) achievements = &managers.AddBehaviour<AchievementsManager>(services);
    // A bar of the test's own lets progress be read without opening a loading screen.
    Node& barNode = managers.AddChild("TestLoadingBar");
    bar = &barNode.AddBehaviour<UILoadingBar>();
    download->loadingbar = bar;
    harness->session().Start();
  }
  // Resetting an empty pointer does nothing, so this may run twice; the last test calls it by hand
  // before the framework does.
  void TearDown() override {
    // Transfers first, then the workers (they post to the scene's queue), then the scene.
    storage.reset();
    workers.reset();
    harness.reset();
  }
  Scene& scene() { return harness->scene(); }
  // Null as long as the scene holds no episode object, which the tests use both as a wait
  // condition and as proof that nothing was created.
  Node* EpisodeNode() { return FindEpisodeInstance(scene().root()); }
  // Several screens can be visible at once, so this searches the list and does not ask for Home to
  // be the only one.
  bool HomeIsUp() {
    const auto& v = harness->refs().uiManager->currentlyVisibleScreens;
    return std::find(v.begin(), v.end(), Screens::Home) != v.end();
  }

  TempDir content;
  TempDir cache;
  LogRecorder log;
  std::unique_ptr<GameHarness> harness;
  std::unique_ptr<WorkerExecutor> workers;
  std::unique_ptr<CloudStorage> storage;
  // Found anew by each Build and left as they are by TearDown, so they must not be used between
  // the two.
  DownloadStory* download = nullptr;
  ModalManager* modals = nullptr;
  WeekLoginManager* week = nullptr;
  AchievementsManager* achievements = nullptr;
  UILoadingBar* bar = nullptr;
};

TEST_F(DownloadStoryTest, EpisodePathsFollowTheStorageLayout) {
  Build(content.path());
  EXPECT_EQ(download->EpisodePath("vlm", 3), "TESTING/android/vlm3");
  EXPECT_EQ(download->EpisodePath(download->testingStoryPrefix, 12), "TESTING/android/zql12");
  // A prefix with path parts in it, or episode number 0, gives an empty path, not one that leads
  // elsewhere in the storage.
  EXPECT_EQ(download->EpisodePath("../zql", 1), "");
  EXPECT_EQ(download->EpisodePath("zql/x", 1), "");
  EXPECT_EQ(download->EpisodePath("zql", 0), "");
}

TEST_F(DownloadStoryTest, ChapterTwelveOfTheSecondBookComesFromZql12AndReachesEpisodeInfo) {
  WriteFile(content.path() / "TESTING/android/zql12", EpisodeBundle("zql12"));
  Build(content.path());
  download->StartEpisodeDownload(download->testingStoryPrefix, 12);
  // Holds the storage path that was asked for, not the download URL the storage answers with.
  EXPECT_EQ(download->bundleUrl, "TESTING/android/zql12");
  ASSERT_TRUE(PumpUntil(scene(), [&] { return EpisodeNode() != nullptr; }));

  auto* object = EpisodeNode()->GetBehaviour<EpisodeInfoObject>();
  ASSERT_NE(object, nullptr);
  ASSERT_NE(object->info(), nullptr);
  EpisodeInfo expected;
  // The expected values are parsed from the same fixture the bundle was made of, so the test does
  // not repeat them as literals.
  ASSERT_TRUE(BookConstantsFromJsonText(ReadFixture("bundles/constants.json"), expected));
  EXPECT_EQ(object->info()->storyID, expected.storyID);
  EXPECT_EQ(object->info()->episode_json, ReadFixture("bundles/episode.json"));
  // The sprites carry their image ids as names and come in ascending order.
  ASSERT_EQ(object->info()->spriteImport.size(), 2u);
  EXPECT_EQ(object->info()->spriteImport[0]->name, "15033");
  EXPECT_EQ(object->info()->spriteImport[1]->name, "60001");
  EXPECT_NE(download->currentAssets, nullptr);
  EXPECT_EQ(bar->progress_value, 1.0f);

  EXPECT_EQ(log.Count("Starting Download!"), 1);
  EXPECT_EQ(log.Count("Success"), 1);
  EXPECT_FALSE(log.HasPrefix("URL: ")) << "episode URLs are not logged";
}

TEST_F(DownloadStoryTest, ThePackedContentLoadsMenuGameDataAndEpisodes) {
  // Uses the content folder made by the build, so this also checks that the packed files fit what
  // the loader expects.
  Build(INKVALE_CONTENT_DIR);
  download->StartMenuDownload();
  download->StartAchievementsDataDownload();
  // Starts while the other two fetches are still open: the three must not cancel one another, and
  // the wait below needs all of their instances.
  download->StartEpisodeDownload(1);
  ASSERT_TRUE(PumpUntil(scene(), [&] {
    return download->menuInstance && download->gameDataInstance && EpisodeNode();
  }));
  // The log is compared as text, so the path is first brought to canonical form; a link or a
  // parent part in the configured folder would otherwise spell the same file differently.
  const std::string menuUrl = CloudStorage::PathToFileUrl(std::filesystem::weakly_canonical(
      std::filesystem::path(INKVALE_CONTENT_DIR) / "PUBLISHED/android/menuinfo"));
  EXPECT_EQ(log.Count("URL: " + menuUrl), 1);
  EXPECT_EQ(log.Count("Starting Download!"), 2) << "menu and episode; the game data logs nothing";

  auto* menu = download->menuInstance->GetBehaviour<MainMenuInfoComponent>();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->info.ads.size(), 2u);
  EXPECT_EQ(menu->info.ads[0].title, "Watch a video for 2 diamonds");
  ASSERT_EQ(menu->story_graphics.size(), 1u);
  EXPECT_NE(menu->story_graphics[0], nullptr);

  // The game data went to the achievements and to the seven-day calendar.
  ASSERT_TRUE(achievements->achievementsData.has_value());
  EXPECT_EQ(achievements->achievementsData->achievementsList.size(), 2u);
  ASSERT_EQ(week->WeekRowRewards.size(), 7u);
  EXPECT_EQ(week->WeekRowRewards[1].RewardAmount, 20);
  EXPECT_EQ(week->rowStates.size(), 7u);
  // A fresh calendar has its first day open.
  EXPECT_EQ(week->rowStates[0], WeekRowState::Active);
  EXPECT_NE(download->menuAsset, nullptr);
  EXPECT_NE(download->achievementDataAsset, nullptr);
}

TEST_F(DownloadStoryTest, AnEpisodeFetchClearsTheCacheFirstAndTheGameDataFetchDoesNot) {
  WriteFile(content.path() / "PUBLISHED/android/gamedata", GameDataBundle());
  Build(content.path());
  // A file of this name counts as a cached bundle although its text is no archive: counting does
  // not open the entries.
  WriteFile(cache.path() / "0123456789abcdef.bundle", "kept until cleared");
  // Without this check the zero expected at the end could hold simply because the entry was never
  // counted.
  ASSERT_EQ(storage->CachedBundleCount(), 1);

  download->StartAchievementsDataDownload();
  EXPECT_EQ(storage->CachedBundleCount(), 1);
  ASSERT_TRUE(PumpUntil(scene(), [&] { return download->gameDataInstance != nullptr; }));
  // Checked again after the load, since the clearing could also have come at the hand-over.
  EXPECT_EQ(storage->CachedBundleCount(), 1);

  // There is no vlm4 in the folder, and no frame runs before the next check, so the clearing
  // cannot depend on the fetch succeeding.
  download->StartEpisodeDownload(4);
  // Cleared in the call, before the storage was even asked.
  EXPECT_EQ(storage->CachedBundleCount(), 0);
}

TEST_F(DownloadStoryTest, DestroyBundleWithNothingLoadedStillRemovesALeftoverEpisodeObject) {
  Build(content.path());
  WriteFile(cache.path() / "0123456789abcdef.bundle", "x");
  // Placed two levels below the root, so removing it takes a search through the tree and not just
  // through the root's children. It was never loaded from a bundle, hence the null currentAssets
  // below.
  Node& leftover = scene().root().AddChild("LeftoverHolder").AddChild("story");
  leftover.AddBehaviour<EpisodeInfoObject>(std::make_shared<EpisodeInfo>());
  ASSERT_EQ(download->currentAssets, nullptr);

  download->DestroyBundle();
  scene().Frame();
  EXPECT_EQ(EpisodeNode(), nullptr);
  EXPECT_EQ(download->currentAssets, nullptr);
  EXPECT_EQ(storage->CachedBundleCount(), 0);

  // And with nothing at all left, it is harmless.
  download->DestroyBundle();
  scene().Frame();
  EXPECT_EQ(EpisodeNode(), nullptr);
}

TEST_F(DownloadStoryTest, DestroyBundleReleasesALoadedEpisode) {
  WriteFile(content.path() / "TESTING/android/vlm2", EpisodeBundle("vlm2"));
  Build(content.path());
  download->StartEpisodeDownload(2);
  ASSERT_TRUE(PumpUntil(scene(), [&] { return EpisodeNode() != nullptr; }));
  std::weak_ptr<EpisodeInfo> info = EpisodeNode()->GetBehaviour<EpisodeInfoObject>()->info();
  download->DestroyBundle();
  scene().Frame();
  EXPECT_EQ(EpisodeNode(), nullptr);
  EXPECT_EQ(download->currentAssets, nullptr);
}

TEST_F(DownloadStoryTest, OnlyTheNewestEpisodeFetchArrives) {
  WriteFile(content.path() / "TESTING/android/vlm1", EpisodeBundle("vlm1"));
  WriteFile(content.path() / "TESTING/android/vlm2", EpisodeBundle("vlm2"));
  Build(content.path());
  download->StartEpisodeDownload(1);
  // No frame runs between the two calls, so the first fetch has not been handed over when the
  // second replaces it.
  download->StartEpisodeDownload(2);
  ASSERT_TRUE(PumpUntil(scene(), [&] { return EpisodeNode() != nullptr; }));
  // Gives the older fetch time to turn up; stopping at the first episode would miss a second one
  // that arrives late.
  for (int i = 0; i < 10; ++i) scene().Frame();
  int episodes = 0;
  for (const auto& child : scene().root().children())
    episodes += child->GetBehaviour<EpisodeInfoObject>() != nullptr;
  EXPECT_EQ(episodes, 1);
  ASSERT_NE(download->currentAssets, nullptr);
  // The count alone would not show which fetch won; the manifest's name does.
  EXPECT_EQ(download->currentAssets->Manifest().name, "vlm2");
}

TEST_F(DownloadStoryTest,
       TheModalQueueOpensThreeSecondsAfterTheMenuUrlAtTheEarliestAndOnlyOverABuiltMenu) {
  const std::string bundle = MenuBundle();
  LocalHttpServer http;
  // Set by the test and read on the server thread, so that the second half of the menu leaves
  // exactly when the test decides.
  std::atomic<bool> release{false};
  http.server().Get("/PUBLISHED/android/menuinfo",
                    [&](const httplib::Request&, httplib::Response& res) {
                      res.set_content_provider(
                          bundle.size(), "application/octet-stream",
                          [&](size_t offset, size_t length, httplib::DataSink& sink) {
                            // Half at once, the rest only when the test lets it go.
                            if (offset > 0) {
                              while (!release)
                                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                            }
                            // The first call sends half of the bundle and the next one, at an
                            // offset above 0, the rest. The client therefore has a transfer under
                            // way, not a connection without data.
                            sink.write(bundle.data() + offset,
                                       offset == 0 ? std::min(length, bundle.size() / 2) : length);
                            return true;
                          });
                    });
  http.Start();
  // The host must be the source, as nothing is written to the content folder. A real clock is
  // needed because the three seconds are measured against a real transfer.
  Build(content.path(), http.BaseUrl(), /*realClock=*/true);
  // Empty until the URL line is logged, so the waits below cannot start counting from a time that
  // was never set.
  std::optional<double> urlAt;
  // The hook writes to a local variable and has to be removed before the test ends.
  const int hook = AddLogHook([&](const std::string& text, const std::string&, LogType) {
    if (text.rfind("URL: ", 0) == 0) urlAt = scene().time().realtimeSinceStartup;
  });
  download->StartMenuDownload();
  // Well past the 3 seconds, the menu is still on its way: no popup may open over nothing.
  ASSERT_TRUE(PumpUntil(scene(),
                        [&] { return urlAt && scene().time().realtimeSinceStartup > *urlAt + 4; }));
  // Four seconds have passed since the URL, one more than the delay, so the closed queue can be
  // due only to the absent menu.
  EXPECT_FALSE(modals->isAllowedToShowModals);
  EXPECT_EQ(download->menuInstance, nullptr) << "the menu is still on its way";
  EXPECT_EQ(log.Count("URL: " + http.BaseUrl() + "/PUBLISHED/android/menuinfo"), 1);
  release = true;
  // The menu is compiled into the home screen; the queue opens then.
  ASSERT_TRUE(PumpUntil(scene(), [&] { return download->menuInstance != nullptr; }));
  ASSERT_TRUE(PumpUntil(scene(), [&] { return modals->isAllowedToShowModals; }));
  RemoveLogHook(hook);
  // The other half of the rule: however soon the menu is built, the queue must not open within
  // three seconds of the URL.
  EXPECT_GE(scene().time().realtimeSinceStartup - *urlAt, 3.0);
  // The queue holds the first-run popups of a fresh install, the trigger warning last.
  EXPECT_EQ(modals->modalsToPop, (std::vector<Screens>{Screens::TermsPopup, Screens::AttentionPopup,
                                                       Screens::TriggerWarning}));
}

TEST_F(DownloadStoryTest, TheHttpEpisodeDownloadMovesTheLoadingBarFromZeroToOne) {
  const std::string bundle = EpisodeBundle("vlm1");
  LocalHttpServer http;
  http.server().Get("/TESTING/android/vlm1", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(bundle.size(), "application/octet-stream",
                             [&](size_t offset, size_t length, httplib::DataSink& sink) {
                               // Small pieces with pauses stretch the transfer over many frames,
                               // so that values between 0 and 1 can be observed.
                               std::this_thread::sleep_for(std::chrono::milliseconds(3));
                               sink.write(bundle.data() + offset, std::min<size_t>(length, 256));
                               return true;
                             });
  });
  http.Start();
  Build(content.path(), http.BaseUrl(), /*realClock=*/true);
  // Gives the first sample a known value whatever the bar showed after the start.
  bar->SetLoadingProgress(0);
  download->StartEpisodeDownload(1);
  std::vector<float> seen;
  ASSERT_TRUE(PumpUntil(scene(), [&] {
    // Recorded before the episode is looked for, so the last sample belongs to the pass that finds
    // it.
    seen.push_back(bar->progress_value);
    return EpisodeNode() != nullptr;
  }));
  EXPECT_EQ(seen.front(), 0.0f);
  EXPECT_EQ(seen.back(), 1.0f);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0 && p < 1; }));
}

// Each broken episode logs its line, creates nothing, and says on its loading screen what
// happened, with Retry and Home; Home takes the player home.
TEST_F(DownloadStoryTest, ABrokenOrMissingEpisodeLogsItsLineSaysWhyAndHomeGoesHome) {
  const std::string good = EpisodeBundle("vlm1");
  std::string cutShort, oversized;
  const std::string whole = ReadFixture("bundles/art/60001.png");
  for (auto [png, out] : {std::pair{whole.substr(0, whole.size() / 2), &cutShort},
                          std::pair{PngWithHeader(9000, 9000), &oversized}}) {
    ContentBundleWriter w("episode", "vlm1", "story");
    w.SetAsset(FixtureEpisodeAsset());
    // The writer accepts the damaged pictures, which leaves it to the loading side to refuse them.
    ASSERT_TRUE(w.AddImage(60001, png));
    ASSERT_TRUE(w.WriteToMemory(*out));
  }
  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // none: no file at the path
    const char* line;
    const char* said;  // what the player reads after "Episode 1 could not be loaded: "
  };
  const char* damaged = "what arrived was damaged.";
  // The player reads one sentence for whatever arrived unusable, while the log line names the
  // cause. Cutting 100 bytes off the end takes away the zip's closing record, which is 22 bytes
  // long without a comment, so the archive cannot be opened at all.
  const Case cases[] = {
      {"missing path", std::nullopt, "Not such book available",
       "the story server does not have it."},
      {"truncated transfer", good.substr(0, good.size() - 100), "not a readable zip archive",
       damaged},
      {"wrong kind", MenuBundle(), "is a \"menuinfo\" bundle where a \"episode\" bundle", damaged},
      {"wrong name", EpisodeBundle("vlm7"), "came for the storage path ending in \"vlm1\"",
       damaged},
      {"missing asset", MakeBundle("episode", "vlm1", "tale", FixtureEpisodeAsset()),
       "not \"tale\"", damaged},
      {"asset that is no episode", MakeBundle("episode", "vlm1", "story", R"({"storyID": 5})"),
       "is not episode content", damaged},
      {"image cut short", cutShort, "image 60001 is cut short", damaged},
      {"oversized image", oversized, "image 60001 declares 9000 x 9000 pixels", damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so that the missing-path case finds no file left by another one.
    TempDir folder;
    if (c.bytes) WriteFile(folder.path() / "TESTING/android/vlm1", *c.bytes);
    // The fixture's recorder runs through all the cases; this one hears just the current case, so
    // an earlier line cannot satisfy the check.
    LogRecorder lines;
    Build(folder.path());
    // The problem card belongs to this screen, so the screen has to be up before the fetch fails.
    harness->refs().uiManager->ShowScreen(Screens::EpisodeLoading, 0);
    download->StartEpisodeDownload(1);
    UIManager& ui = *harness->refs().uiManager;
    // The phone and tablet layouts have separate handlers, and the one in use is picked from the
    // same flag the UI manager holds.
    UILoadProblem* problem = ui.isDeviceTablet ? ui.episodeLoadingProblemTabletHandler
                                               : ui.episodeLoadingProblemPhoneHandler;
    ASSERT_TRUE(PumpUntil(scene(), [&] {
      // The card being shown is not enough for the tap below; the button and all its parents must
      // be active as well.
      return problem->problemShown() && problem->homeButton->activeInHierarchy();
    }));
    EXPECT_EQ(problem->sentence(), std::string("Episode 1 could not be loaded: ") + c.said);
    // Taken before the tap, so that the Home screen seen later is known to come from the button.
    EXPECT_FALSE(HomeIsUp()) << "the player is taken nowhere they did not ask for";
    ASSERT_TRUE(problem->homeButton && problem->homeButton->activeInHierarchy());
    ASSERT_TRUE(problem->retryButton && problem->retryButton->activeInHierarchy());
    ASSERT_TRUE(harness->Tap("Screens/EpisodeLoading/Problem/Card/Home"));
    ASSERT_TRUE(PumpUntil(scene(), [&] { return HomeIsUp(); }));
    EXPECT_TRUE(lines.HasContaining(c.line));
    EXPECT_EQ(EpisodeNode(), nullptr);
    EXPECT_EQ(download->currentAssets, nullptr);
    const auto& v = harness->refs().uiManager->currentlyVisibleScreens;
    // Reaching Home must also close the loading screen, not just put Home on top of it.
    EXPECT_EQ(std::count(v.begin(), v.end(), Screens::EpisodeLoading), 0);
    // The framework calls this once, after the whole test body. Without the call here the next
    // Build would replace the harness while the previous storage and workers still post to its
    // queue.
    TearDown();
  }
}

}  // namespace
}  // namespace ink::test
