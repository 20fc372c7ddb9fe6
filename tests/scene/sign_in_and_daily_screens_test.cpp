// The sign-in screens, the reward popup, the seven-day calendar and the rewarded video, in both
// layouts, rendered headless: nothing blank, no text past its panel. The PNGs land in the build
// folder to be looked at.

#include <gtest/gtest.h>

#include <fstream>

#include "core/calendar_day.h"
#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "economy/currency_management.h"
#include "engine/widgets.h"
#include "player/authentication.h"
#include "rewards/achievement_category_popup.h"
#include "rewards/daily_rewards_manager.h"
#include "rewards/week_login_manager.h"
#include "story_screens/ui_notification.h"
#include "support/game_harness.h"
#include "ui/fly_to.h"
#include "ui/menu_widgets.h"
#include "ui/modal_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_rewarded_video.h"

namespace ink::test {
namespace {

// create_directories accepts a folder that already exists, so this can be called for each shot.
std::filesystem::path ShotDir() {
  std::filesystem::path d = std::filesystem::path(INKVALE_BINARY_DIR) / "shots" / "sign_in_daily";
  std::filesystem::create_directories(d);
  return d;
}

// Checks the drawn screen under root first, then saves the picture even if problems were found, so
// a failure can be looked at. The message reads problems.front() only when the expectation fails,
// which is when the list has at least one entry.
void ExpectLooksRight(GameHarness& game, const std::string& root, const std::string& shot) {
  const std::vector<std::string> problems = game.CheckRendered(root);
  EXPECT_TRUE(problems.empty()) << root << ": " << problems.front();
  EXPECT_TRUE(game.Screenshot(ShotDir() / (shot + ".png")));
}

TEST(SignInAndDailyScreens, EachScreenLooksRightInBothLayouts) {
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    HarnessOptions o;
    o.device = tablet ? TabletPreset() : PhonePreset();
    GameHarness game(o);
    game.RunFrames(2);
    UIManager& ui = *game.refs().uiManager;
    const std::string suffix = tablet ? "_tablet" : "_phone";
    auto only = [&](std::initializer_list<Screens> screens) {
      ui.HideAllScreens(0);
      for (Screens s : screens) ui.ShowScreen(s, 0);
      game.RunFrames(3);
    };

    only({Screens::LoginBackground, Screens::Login1});
    ExpectLooksRight(game, tablet ? "Screens/Login1Tablet" : "Screens/Login1", "login1" + suffix);
    only({Screens::LoginBackground, Screens::Login2});
    ExpectLooksRight(game, "Screens/Login2", "login2" + suffix);
    if (auto* a = game.refs().gameManager->authenticationHandler; a && a->playernameLabel)
      a->playernameLabel->text = "mira";
    only({Screens::LoginBackground, Screens::Login3});
    ExpectLooksRight(game, "Screens/Login3", "login3" + suffix);

    // The calendar on its third day: two rows over, the third lit.
    const int day = days::Today(game.wallClock());
    game.settings().SetInt(keys::kLoginRowStreak.name, 2);
    game.settings().SetInt(keys::kHasReceivedDailyRowReward.name, day - 1);
    SevenDayLoginData data;
    const int amounts[] = {5, 50, 3, 20, 2, 100, 4};
    for (int a : amounts)
      data.WeekRowRewards.push_back({a < 6 ? Currency::diamond : Currency::coin, a, 0});
    ASSERT_NE(WeekLoginManager::Instance, nullptr);
    WeekLoginManager::Instance->SetWeekRowRewards(data);
    only({Screens::Home, Screens::SevenDaysLoginAwardPopup});
    ExpectLooksRight(game, "Screens/SevenDaysLoginAwardPopup", "seven_days" + suffix);

    ASSERT_NE(DailyRewardsManager::Instance, nullptr);
    DailyRewardsManager::Instance->TryToGiveDailyReward();
    only({Screens::Home, Screens::DailyTicketPopup});
    ExpectLooksRight(game, "Screens/DailyTicketPopup", "daily_ticket" + suffix);
    // A calendar row on the same popup: tapping the lit row.
    only({Screens::Home, Screens::SevenDaysLoginAwardPopup});
    EXPECT_TRUE(game.Tap("Screens/SevenDaysLoginAwardPopup/Card/Body/Row2"));
    game.RunFrames(3);
    EXPECT_TRUE(DailyRewardsManager::Instance->isSevenDaysRewardPopup);
    ExpectLooksRight(game, "Screens/DailyTicketPopup", "calendar_reward" + suffix);

    // The rewarded video over everything.
    ASSERT_NE(UIRewardedVideo::Instance, nullptr);
    bool done = false;
    UIRewardedVideo::Instance->Play(3, [&](bool ok) { done = ok; });
    game.RunFor(0.5);
    ExpectLooksRight(game, "RewardedVideo", "rewarded_video" + suffix);
    game.RunFor(3);
    EXPECT_TRUE(done);
  }
}

// A returning player on a new day: the daily ticket, then the calendar, through the queue, taken
// with taps; then a video from the ad ladder pays its coins when its countdown runs out.
TEST(SignInAndDailyScreens, TheDailyTicketTheCalendarAndAnAdThroughTheRealScreens) {
  GameHarness game;
  game.settings().SetInt(keys::kHasSeenTerms.name, 1);
  game.settings().SetInt(keys::kHasSeenAttention.name, 1);
  game.settings().SetInt(keys::kFtueFirstOpen.name, 1);
  game.RunFrames(2);
  GameManager& gm = *game.refs().gameManager;
  UIManager& ui = *game.refs().uiManager;
  SevenDayLoginData data;
  for (int a : {5, 50, 3, 20, 2, 100, 4}) data.WeekRowRewards.push_back({Currency::coin, a, 0});
  WeekLoginManager::Instance->SetWeekRowRewards(data);
  ui.HideAllScreens(0);
  ui.ShowScreen(Screens::Home, 0);
  gm.modalManager->AllowModal();
  ui.tryToGiveDailyReward();
  ui.tryToShowSevenDaysPopup();
  game.RunFrames(3);
  EXPECT_EQ(gm.modalManager->currentModal, Screens::DailyTicketPopup);

  ASSERT_TRUE(game.Tap("Screens/DailyTicketPopup/Card/Body/Collect"));
  game.RunFor(1.2);
  EXPECT_TRUE(gm.freeTicket);
  const int today = days::Today(game.wallClock());
  EXPECT_EQ(game.settings().GetInt(keys::kHasGotDailyTicket.name, 0), today);
  game.RunFrames(3);
  EXPECT_EQ(gm.modalManager->currentModal, Screens::SevenDaysLoginAwardPopup);

  // Row 0 is today's: 5 pays diamonds.
  ASSERT_TRUE(game.Tap("Screens/SevenDaysLoginAwardPopup/Card/Body/Row0"));
  game.RunFrames(3);
  ASSERT_TRUE(game.Tap("Screens/DailyTicketPopup/Card/Body/Collect"));
  game.RunFor(1.2);
  // The diamonds fly to the top bar.
  EXPECT_GT(DailyRewardsManager::Instance->sendToSpriteComponent->moveSprite->inFlight(), 0);
  EXPECT_TRUE(game.Screenshot(ShotDir() / "calendar_collect.png"));
  game.RunFor(2.3);
  EXPECT_EQ(gm.currencyManager->Currency_Diamonds(), 5);
  EXPECT_EQ(game.settings().GetInt(keys::kHasReceivedDailyRowReward.name, 0), today);
  EXPECT_FALSE(game.Find("Screens/DailyTicketPopup")->activeSelf());

  const int coins = gm.currencyManager->Currency_Coins();
  ui.Rewards_WatchAd(0);
  game.RunFrames(3);
  EXPECT_TRUE(game.Find("RewardedVideo")->activeSelf());
  game.RunFor(6);
  EXPECT_FALSE(game.Find("RewardedVideo")->activeSelf());
  EXPECT_EQ(gm.currencyManager->Currency_Coins(), coins + 2);
  std::ifstream attribution(game.dataDir() / FileAttribution::kFileName);
  std::string line;
  ASSERT_TRUE(std::getline(attribution, line));
  EXPECT_NE(line.find("\"revenue\":0.01"), std::string::npos) << line;
}

// The ladder's coins fly from the watched tile to the top bar; the achievement popup's watch
// button plays the doubling video, which pays its own coins, doubles the popup's reward and
// leaves the ladder as it was. Taps on the real screens, in both layouts.
TEST(SignInAndDailyScreens, AdCoinsFlyAndTheDoublingPopupsVideoDoublesTheReward) {
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    HarnessOptions o;
    o.device = tablet ? TabletPreset() : PhonePreset();
    GameHarness game(o);
    game.settings().SetInt(keys::kHasSeenTerms.name, 1);
    game.settings().SetInt(keys::kHasSeenAttention.name, 1);
    game.settings().SetInt(keys::kFtueFirstOpen.name, 1);
    game.settings().SetInt("WatchAds", 1);  // no tutorial over the tiles
    game.RunFrames(2);
    GameManager& gm = *game.refs().gameManager;
    UIManager& ui = *game.refs().uiManager;
    CurrencyManagement& cm = *gm.currencyManager;

    // A ladder video from the rewards screen.
    UIAdsGroup& ads = *ui.menuAdsGroupHandler;
    ads.showAmount = static_cast<int>(ads.ads.size());
    ads.UpdateUI();
    ui.Footer_Rewards();
    game.RunFrames(3);
    ASSERT_TRUE(ads.ads[0]->isInteractable);
    int coins = cm.Currency_Coins();
    ASSERT_TRUE(game.Tap("Screens/Rewards/AdsGroup/Ad1/Button"));
    game.RunFor(5.3);
    EXPECT_EQ(cm.Currency_Coins(), coins + 2);
    sendToSprite* tileSend = ads.ads[0]->sendSprite;
    ASSERT_NE(tileSend, nullptr);
    EXPECT_EQ(tileSend->to, game.Find("Screens/TopBar/Bar/Coins"));
    EXPECT_GT(tileSend->moveSprite->inFlight(), 0);
    game.RunFor(3.5);
    EXPECT_EQ(tileSend->moveSprite->inFlight(), 0);
    EXPECT_TRUE(ads.ads[1]->isInteractable);
    const int lastWatched = ui.lastwatchedad;
    std::vector<bool> looks;
    for (UIAdTile* t : ads.ads) looks.push_back(t->isInteractable);

    // An achievement's 10 coins, doubled by a video.
    ui.Footer_Home();
    Achievement a;
    a.AchievementName = "Bookworm";
    a.AchievementReward = AchievementRewardType::Coin;
    a.RewardAmount = 10;
    ASSERT_NE(UINotification::Instance, nullptr);
    UINotification::Instance->fillDoubleRewardPopup({"Bookworm", 10, {}, {}, a});
    game.RunFrames(3);
    const std::string root = std::string("Screens/DoubleWatchAchievementPopup") +
                             (tablet ? "Tablet" : "") + "/Card/Body";
    ASSERT_TRUE(game.Find(root)->activeInHierarchy());
    coins = cm.Currency_Coins();
    ASSERT_TRUE(game.Tap(root + "/WatchAd"));
    game.RunFrames(3);
    EXPECT_TRUE(game.Find("RewardedVideo")->activeSelf());
    EXPECT_FALSE(ui.shouldUpdateRewardAds);
    game.RunFor(5.5);  // the video pays, by the tile watched last: 2 coins
    EXPECT_EQ(cm.Currency_Coins(), coins + 2);
    EXPECT_EQ(game.Find(root + "/Reward/Amount")->text()->text, "20");
    game.RunFor(1.5);
    EXPECT_EQ(game.Find(root + "/Reward")->animator()->currentState,
              DoubleRewardAchievementPopup::kDoubleAnimation);
    auto* send = game.Find(root + "/Reward/CoinIcon")->GetBehaviour<sendToSprite>();
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->to, game.Find("Screens/TopBar/Bar/Coins"));
    EXPECT_GT(send->moveSprite->inFlight(), 0);
    EXPECT_TRUE(game.Screenshot(ShotDir() / (std::string("double_reward_flying_") +
                                             (tablet ? "tablet" : "phone") + ".png")));
    game.RunFor(3);
    EXPECT_EQ(cm.Currency_Coins(), coins + 2 + 20);
    EXPECT_FALSE(game.Find(root)->activeInHierarchy());
    EXPECT_EQ(ui.lastwatchedad, lastWatched);
    EXPECT_TRUE(ui.shouldUpdateRewardAds);
    for (size_t i = 0; i < ads.ads.size(); ++i)
      EXPECT_EQ(ads.ads[i]->isInteractable, looks[i]) << i;
  }
}

}  // namespace
}  // namespace ink::test
