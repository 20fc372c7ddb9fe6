/*
 * Connects rewarded videos to the game's currency and screens. RunAdVideo stores the reward type
 * and asks for a video; the payment happens later, when the service's rewarded event reaches
 * RewardedVideoAdRewardedEvent, which reads that stored type. The ad service must be set before
 * Awake, because the event handlers are registered there. A video that cannot be shown goes
 * through VideoEndedWithoutReward instead and pays nothing.
 */
#include "economy/ads_manager.h"

#include "core/game_manager.h"
#include "economy/currency_management.h"
#include "engine/log.h"
#include "engine/node.h"
#include "platform/device.h"
#include "rewards/achievement_category_popup.h"
#include "ui/device_size.h"
#include "ui/screen_handler.h"
#include "ui/ui_manager.h"

namespace ink {

AdsManager* AdsManager::Instance = nullptr;

AdsManager::AdsManager(const Services& services) : services_(services) {
  Instance = this;
}

AdsManager::~AdsManager() {
  // Cleared only while it still points here, so destroying an older manager does not unhook a
  // newer one.
  if (Instance == this) Instance = nullptr;
}

void AdsManager::OnEnable() {
  isDeviceTablet = services_.device && IsDeviceTablet(*services_.device);
}

void AdsManager::Awake() {
  gameManager = GameManager::Instance;
  if (!ads) {
    LogError("AdsManager: no ad service; rewarded videos are off");
    return;
  }
  ads->Init(appKey, {"REWARDED_VIDEO", "INTERSTITIAL", "OFFERWALL", "BANNER"});
  RewardedAdEvents e;
  e.opened = [] { Log("REACHED: RewardedVideoAdOpenedEvent()"); };
  e.closed = [] { Log("REACHED: RewardedVideoAdClosedEvent()"); };
  e.started = [] { Log("REACHED: RewardedVideoAdStartedEvent()"); };
  e.ended = [] { Log("REACHED: RewardedVideoAdEndedEvent()"); };
  e.availabilityChanged = [](bool available) {
    Log(std::string("REACHED: RewardedVideoAvailabilityChangedEvent(bool available=") +
        (available ? "True" : "False") + ")");
  };
  // The one event that pays. Closing or ending a video is only logged, so neither grants anything.
  e.rewarded = [this](const AdPlacement& p) { RewardedVideoAdRewardedEvent(p); };
  e.showFailed = [this](const std::string& error) {
    LogError("REACHED: RewardedVideoAdShowFailedEvent(" + error + ")");
    VideoEndedWithoutReward();
    if (ads) ads->ValidateIntegration();
  };
  ads->SetEvents(std::move(e));
  ads->SetAdaptersDebug(true);
  ads->ValidateIntegration();
}

void AdsManager::OnApplicationPause(bool paused) {
  if (ads) ads->OnApplicationPause(paused);
}

void AdsManager::RunAdVideo(int i) {
  Log("Run Reward Ad Video id:" + std::to_string(i));
  // Kept until the reward event, because the currency is chosen from this value and not from the
  // placement.
  rewardType = i;
  if (!ads) {
    LogError("AdsManager: no ad service to show a video");
    VideoEndedWithoutReward();
    return;
  }
  ads->ShowRewardedVideo();
  Log("Rewarded video requested");
}

void AdsManager::VideoEndedWithoutReward() {
  // A doubling video marks the ladder as not its own until its reward comes; one that never
  // pays must give the mark back, or the next ladder video would pay without moving on.
  GameManager* gm = gameManager ? gameManager : GameManager::Instance;
  if (gm && gm->userInterfaceManager) gm->userInterfaceManager->shouldUpdateRewardAds = true;
}

void AdsManager::RewardedVideoAdRewardedEvent(const AdPlacement& placement) {
  Log(placement.ToString());
  Log("rewardType=" + std::to_string(rewardType));
  GameManager* gm = gameManager ? gameManager : GameManager::Instance;
  Currency currency = Currency::coin;
  int amount = 0, n = 0;
  std::string suffix;
  switch (rewardType) {
    // No reward type was set, so the event ends here with nothing paid and no screen told.
    case 0:
      Log("rewardType is null return 0;");
      return;
    case 1:
      currency = Currency::ticket;
      amount = n = placement.rewardAmount;
      suffix = " Tickets";
      break;
    case 2:
      currency = Currency::diamond;
      amount = n = placement.rewardAmount;
      suffix = " Diamonds";
      break;
    case 3:
      currency = Currency::coin;
      // Coins follow the ladder tile, not the placement's amount: index 2 pays 2 and index 3 pays
      // 3. With no game manager, tile 0 is assumed and pays 2. The index is read before
      // AdWatchedSuccessfuly runs below, so the payment belongs to the tile just watched.
      amount = AdLadderCoins(gm ? gm->currentAdIndex : 0);
      n = 2;
      suffix = " Coins";
      break;
    default:
      // An unknown type is reset, so a repeated event would take the quiet first case.
      rewardType = 0;
      Log("rewardType has invalid value return 0;");
      return;
  }
  if (gm && gm->currencyManager)
    gm->currencyManager->CompleteTransaction(currency, amount,
                                             "Daily Reward " + std::to_string(n) + " Ticket");
  else
    LogError("AdsManager: no currency manager to pay the video");
  Log("Added " + std::to_string(placement.rewardAmount) + suffix);
  UIManager* ui = gm ? gm->userInterfaceManager : nullptr;
  if (ui) {
    // The open achievement popup of this layout doubles its reward.
    ScreenHandler* popup =
        isDeviceTablet ? ui->doubleWatchAchievementPopupTablet : ui->doubleWatchAchievementPopup;
    if (popup && popup->node().activeInHierarchy()) {
      if (auto* p = popup->node().GetBehaviourInChildren<DoubleRewardAchievementPopup>())
        p->DelayRewardSendFor2XClaim();
    }
    // Called whether or not a popup was open, and after the popup has had its chance to claim the
    // doubled reward.
    ui->AdWatchedSuccessfuly();
  }
  // Reports a flat 0.01 USD per rewarded video, whatever the currency or amount. Types that
  // returned early in the switch never get here.
  if (attribution)
    attribution->TrackEvent(adRevenueEventToken, 0.01, "USD");
  else
    LogError("AdsManager: no attribution service for the ad revenue");
  Log("Rewards for video-ad have been rewarded");
}

}  // namespace ink
