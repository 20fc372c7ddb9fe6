// Rewarded videos: the ad ladder (what a tile pays, the next tile 3 s later, the last tile), the
// doubling video that leaves the ladder alone, the video screen's countdown, failures that pay
// nothing, and the attribution line of every paid video.

#include "platform/rewarded_ads.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/settings_keys.h"
#include "economy/ads_manager.h"
#include "engine/widgets.h"
#include "player/economy_rig.h"
#include "ui/reward_ad_tiles.h"
#include "ui/ui_rewarded_video.h"

namespace ink::test {
namespace {

namespace fs = std::filesystem;

// Stands in for the tile row and keeps each tile's look in a plain vector, so a test can see which
// tiles are playable without any real widgets.
class FakeTiles final : public RewardAdTiles {
 public:
  explicit FakeTiles(int n) : active(static_cast<size_t>(n), false) {}
  std::vector<bool> active;
  int TileCount() const override { return static_cast<int>(active.size()); }
  // A tile index outside the row throws from at(), so a wrong index shows up as a failed test and
  // not as a stray write.
  void SetTileActiveLook(int i, bool on) override { active.at(static_cast<size_t>(i)) = on; }
  int ActiveCount() const {
    return static_cast<int>(std::count(active.begin(), active.end(), true));
  }
};

// Owns the ad source and the attribution writer, while the manager holds plain pointers to both.
// The presenter lambda captures this, so a rig has to stay where it was built.
struct AdsRig {
  EconomyRig rig;
  fs::path attributionFile;
  std::unique_ptr<EmbeddedRewardedAds> ads;
  std::unique_ptr<FileAttribution> attribution;
  FakeTiles tiles{6};
  AdsManager* manager = nullptr;
  UIRewardedVideo* video = nullptr;
  Node* videoScreen = nullptr;

  AdsRig() {
    // The running test's name keeps tests from sharing a file. Anything left from an earlier run
    // is removed next, because AttributionLines counts whatever the file holds.
    attributionFile =
        fs::temp_directory_path() /
        ("inkvale_ads_" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".jsonl");
    fs::remove(attributionFile);
    // Videos last 2 s here, and the 2.3 s waits in the tests are chosen to run past that.
    ads = std::make_unique<EmbeddedRewardedAds>(rig.scene.mainThread(), 2.0);
    attribution = std::make_unique<FileAttribution>(attributionFile, rig.clock);
    Node& managers = rig.gm->node();
    manager = &managers.AddBehaviour<AdsManager>(rig.services);
    rig.gm->adsManager = manager;
    manager->ads = ads.get();
    manager->attribution = attribution.get();
    manager->adRevenueEventToken = "a1b2c3";
    videoScreen = &rig.scene.root().AddChild("Video");
    video = &managers.AddBehaviour<UIRewardedVideo>();
    video->screen = videoScreen;
    video->countdownText = &videoScreen->AddText();
    // Connects the ad source to the screen: the source passes the length and a callback, and the
    // screen reports the outcome through that callback.
    ads->SetPresenter(
        [this](double s, std::function<void(bool)> done) { video->Play(s, std::move(done)); });
    rig.ui->rewardAdTiles = &tiles;
    rig.Start();
    rig.SignIn("U1");
    videoScreen->SetActive(false);
    // FakeTiles starts with all tiles off, so the first tile of the ladder is lit by hand.
    tiles.SetTileActiveLook(0, true);
  }
  ~AdsRig() { fs::remove(attributionFile); }

  // Counts the paid videos on record and checks the token and currency of each line on the way. A
  // file that was never written gives 0, since the first read fails.
  int AttributionLines() {
    std::ifstream in(attributionFile);
    int n = 0;
    for (std::string l; std::getline(in, l);) {
      EXPECT_NE(l.find("\"event\":\"a1b2c3\""), std::string::npos) << l;
      EXPECT_NE(l.find("\"currency\":\"USD\""), std::string::npos) << l;
      ++n;
    }
    return n;
  }
  // Watches tile i to the end of its video.
  void Watch(int i) {
    rig.ui->Rewards_WatchAd(i);
    // Long enough for the 2 s video but short of the 3 s wait for the next tile, so tests that
    // need that tile run another 3.1 s.
    rig.RunFor(2.3);
  }
};

TEST(RewardedAds, LadderTilesPayTwoThenThreeCoinsAndOpenTheNextTile) {
  struct Case {
    int tile;
    int coins;
  };
  // Tiles 2 and 3 sit on either side of the step from two coins to three.
  const Case cases[] = {{0, 2}, {2, 2}, {3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tile);
    // A new rig per case starts coins, tiles and the attribution file from nothing, so the totals
    // below belong to one video.
    AdsRig r;
    LogCapture log;
    r.rig.ui->Rewards_WatchAd(c.tile);
    r.rig.Settle(2);
    EXPECT_TRUE(r.videoScreen->activeSelf());  // the video runs
    EXPECT_EQ(r.rig.cm->Currency_Coins(), 0);
    r.rig.RunFor(2.3);
    EXPECT_FALSE(r.videoScreen->activeSelf());
    EXPECT_EQ(r.rig.cm->Currency_Coins(), c.coins);
    EXPECT_EQ(log.Count("Added 1 Coins"), 1);
    EXPECT_EQ(log.Count("Rewards for video-ad have been rewarded"), 1);
    // The reward's description may sit in the event texts or still in tempkvps, and either place
    // counts.
    bool described = false;
    for (const auto& e : r.rig.EventTexts())
      described |= e.find("Daily Reward 2 Ticket #CURRENCY") != std::string::npos;
    for (const auto& e : r.rig.pm->tempkvps)
      described |= e.value.find("Daily Reward 2 Ticket #CURRENCY") != std::string::npos;
    EXPECT_TRUE(described);
    EXPECT_EQ(keys::Read(*r.rig.settings, keys::kLastWatchedAd), c.tile);
    // Every tile grey, then the next one playable 3 s later.
    EXPECT_EQ(r.tiles.ActiveCount(), 0);
    r.rig.RunFor(3.1);
    EXPECT_TRUE(r.tiles.active[static_cast<size_t>(c.tile) + 1]);
    EXPECT_EQ(r.tiles.ActiveCount(), 1);
    EXPECT_EQ(r.AttributionLines(), 1);
  }
}

TEST(RewardedAds, TheLastTileLeavesNoTilePlayable) {
  AdsRig r;
  // Tile 5 is the last of six, so there is no tile 6 to light after the wait.
  r.Watch(5);
  r.rig.RunFor(3.1);
  EXPECT_EQ(r.rig.cm->Currency_Coins(), 3);
  EXPECT_EQ(r.tiles.ActiveCount(), 0);
}

TEST(RewardedAds, TheDoublingVideoPaysItsCoinsAndLeavesTheLadderAlone) {
  AdsRig r;
  r.Watch(3);
  r.rig.RunFor(3.1);
  // Taken after the 3.1 s wait, so the tile opened by the first video is already in the snapshot
  // and cannot pass for a change made by the second.
  const std::vector<bool> before = r.tiles.active;
  r.rig.ui->shouldUpdateRewardAds = false;  // what the achievement popup sets
  r.Watch(0);
  r.rig.RunFor(3.1);
  // By the tile watched last in this run: 3 more coins.
  EXPECT_EQ(r.rig.cm->Currency_Coins(), 6);
  EXPECT_EQ(r.rig.ui->lastwatchedad, 3);
  EXPECT_EQ(r.rig.gm->currentAdIndex, 3);
  EXPECT_EQ(r.tiles.active, before);
  EXPECT_TRUE(r.rig.ui->shouldUpdateRewardAds);
}

// A doubling video that cannot be shown leaves the ladder's next video to move the ladder on.
TEST(RewardedAds, ADoublingVideoThatFailsDoesNotTakeTheNextLadderVideo) {
  AdsRig r;
  r.Watch(0);
  r.rig.RunFor(3.1);
  ASSERT_TRUE(r.tiles.active[1]);
  r.rig.ui->shouldUpdateRewardAds = false;  // what the achievement popup sets
  r.ads->SetAvailable(false);
  r.Watch(0);
  r.ads->SetAvailable(true);
  r.rig.Settle(2);
  // The failed video must use up the flag too; if it stayed false, the video for tile 1 would
  // count as a doubling one and tile 2 would not open.
  EXPECT_TRUE(r.rig.ui->shouldUpdateRewardAds);
  r.Watch(1);
  r.rig.RunFor(3.1);
  // Tiles 0 and 1 pay 2 each and the failed video adds nothing.
  EXPECT_EQ(r.rig.cm->Currency_Coins(), 4);
  EXPECT_EQ(keys::Read(*r.rig.settings, keys::kLastWatchedAd), 1);
  EXPECT_FALSE(r.tiles.active[1]);
  EXPECT_TRUE(r.tiles.active[2]);
}

TEST(RewardedAds, FailuresAndUnknownRewardsPayNothing) {
  AdsRig r;
  LogCapture log;
  r.ads->SetAvailable(false);
  r.Watch(0);
  EXPECT_EQ(log.CountContaining("RewardedVideoAdShowFailedEvent(no video is available)"), 1);
  EXPECT_FALSE(r.videoScreen->activeSelf());
  r.ads->SetAvailable(true);
  // The availability event is not logged inside SetAvailable; it arrives only once frames have
  // run, hence 0 here and 1 after Settle.
  EXPECT_EQ(log.Count("REACHED: RewardedVideoAvailabilityChangedEvent(bool available=True)"), 0);
  r.rig.Settle(2);
  EXPECT_EQ(log.Count("REACHED: RewardedVideoAvailabilityChangedEvent(bool available=True)"), 1);
  // Neither 0 nor 7 is a known reward: each logs its own message, and rewardType is back at 0
  // afterwards.
  for (int type : {0, 7}) {
    r.manager->RunAdVideo(type);
    r.rig.RunFor(2.3);
  }
  EXPECT_EQ(log.Count("rewardType is null return 0;"), 1);
  EXPECT_EQ(log.Count("rewardType has invalid value return 0;"), 1);
  EXPECT_EQ(r.manager->rewardType, 0);
  EXPECT_EQ(r.rig.cm->Currency_Coins(), 0);
  EXPECT_EQ(r.AttributionLines(), 0);
  // Asking again while a video runs fails without a second video.
  r.manager->RunAdVideo(3);
  r.manager->RunAdVideo(3);
  r.rig.RunFor(2.3);
  EXPECT_EQ(log.CountContaining("a video is already running"), 1);
  // Two coins, not four, show that only the first request was paid.
  EXPECT_EQ(r.rig.cm->Currency_Coins(), 2);
}

TEST(RewardedAds, TheVideoScreenCountsDownTheWholeSeconds) {
  AdsRig r;
  r.rig.ui->Rewards_WatchAd(0);
  r.rig.Settle(2);
  // The remaining time is rounded up: just under 2 s reads as 2, and about 0.9 s, after the next
  // 1.1 s, reads as 1.
  EXPECT_EQ(r.video->countdownText->text, "Reward in 2 s");
  r.rig.RunFor(1.1);
  EXPECT_EQ(r.video->countdownText->text, "Reward in 1 s");
  EXPECT_EQ(r.rig.cm->Currency_Coins(), 0);
  r.rig.RunFor(1.1);
  EXPECT_EQ(r.rig.cm->Currency_Coins(), 2);
}

}  // namespace
}  // namespace ink::test
