/*
 * Shows short notices and pop messages on a layer of their own and passes rewards on to the
 * currency manager or to a popup. A push writes the text nodes and some shared fields, then starts
 * a routine that copies what it needs, plays the banner, waits behind tutorials, and opens a popup
 * or credits coins. Overlapping routines are tracked by two counters, one for notices and one for
 * pop messages, plus a shared end time for the banner. The layer goes off when a routine finishes
 * and finds both counters at zero.
 */
#include "story_screens/ui_notification.h"

#include <algorithm>

#include "core/sound_cues.h"
#include "economy/currency_management.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "stats/ftue_manager.h"
#include "story_screens/story_screen_util.h"
#include "ui/device_size.h"
#include "ui/fly_to.h"

namespace ink {

using namespace screens;

UINotification* UINotification::Instance = nullptr;

UINotification::UINotification(const Services& services) : services_(services) {
  Instance = this;
}

UINotification::~UINotification() {
  if (Instance == this) Instance = nullptr;
}

void UINotification::OnEnable() {
  isDeviceTablet = IsDeviceTablet(services_.device);
}

// Starts the counts afresh. The routines switch the layer off only when both counts are exactly
// zero, so a leftover one would keep it on after later notices had finished.
void UINotification::OnDisable() {
  running_ = 0;
  pops_ = 0;
}

UIManager* UINotification::Ui() const {
  return UiOr(uiManager);
}

Sprite UINotification::GetRewardCurrencyIcon(AchievementRewardType rewardCurrency) const {
  GameManager* gm = GameManager::Instance;
  if (!gm) return nullptr;
  switch (rewardCurrency) {
    case AchievementRewardType::Coin:
      return gm->coinSprite;
    case AchievementRewardType::Diamond:
      return gm->diamondSprite;
    // Whatever is neither coin nor diamond gets the ticket picture.
    default:
      return gm->ticketsSprite;
  }
}

// The banner lives on the notification layer, above every screen; it is switched on while a
// notice or a pop message is out and off again after the last one, without being listed among
// the shown screens (a view change must not cut a banner short).
void UINotification::ShowBanner() {
  if (UIManager* ui = Ui()) ui->ToggleScreenHandler(Screens::Notification, true);
  const double now = scene().time().realtimeSinceStartup;
  // The end time can only move later. A notice at second 10 sets 13.5 and another at second 12
  // moves it to 15.5; the first routine reads the same field, so it too stays until 15.5.
  bannerUntil_ = std::max(bannerUntil_, now + kBannerSeconds);
}

void UINotification::PushNotification(const std::string& title, const std::string& subtitle,
                                      AchievementRewardType rewardCurrency, int rewardAmount,
                                      Sprite sprite, const Achievement& achievement,
                                      bool isAchievement, bool alreadyPaid) {
  SetText(notificationTitle, title);
  SetText(notificationDescription, subtitle);
  notificationCurrency = rewardCurrency;
  isAchievementPopup = isAchievement;
  SetActive(rewardParent, true);
  Image* icon = notificationRewardIcon ? notificationRewardIcon->image() : nullptr;
  // Below 1 there is no amount to show, so the icon slot carries the information picture, and the
  // value is blanked lest an earlier notice's number remain.
  if (rewardAmount < 1) {
    if (icon) icon->sprite = informationIcon;
    SetText(notificationRewardValue, "");
  } else {
    if (icon) icon->sprite = sprite;
    SetText(notificationRewardValue, std::to_string(rewardAmount));
  }
  SetActive(notificationRewardValue, !isAchievement);
  // Has to be in place before the routine starts, since the routine takes its own copy from this
  // field.
  currentAchievement = achievement;
  if (!isActiveAndEnabled()) {
    LogError("Notification: the banner is not active; the notice is dropped");
    return;
  }
  StartRoutine(PlayAnimationNotification(rewardAmount, alreadyPaid));
}

void UINotification::PushNotification(const std::string& title, const std::string& subtitle,
                                      const DailyMission& dailyMission, int rewardAmount,
                                      bool isAchievement) {
  SetText(notificationTitle, title);
  SetText(notificationDescription, subtitle);
  isAchievementPopup = isAchievement;
  switch (dailyMission.RewardType) {
    case Currency::diamond:
      notificationCurrency = AchievementRewardType::Diamond;
      break;
    case Currency::ticket:
      notificationCurrency = AchievementRewardType::Ticket;
      break;
    case Currency::coin:
      notificationCurrency = AchievementRewardType::Coin;
      break;
  }
  // Here an amount below 1 hides the whole reward part, where the other overload keeps it on for
  // the information icon. The old number may stay in its node because it is out of sight.
  SetActive(rewardParent, rewardAmount >= 1);
  if (rewardAmount >= 1) SetText(notificationRewardValue, std::to_string(rewardAmount));
  if (!isActiveAndEnabled()) return;
  StartRoutine(PlayAnimationNotification(rewardAmount));
}

Routine UINotification::PlayAnimationNotification(int rewardamount, bool alreadyPaid) {
  ++running_;
  // What this notice is about, taken now: a notice pushed while this one waits writes the same
  // fields, and must not turn this one into that one.
  const bool isAchievement = isAchievementPopup;
  const AchievementRewardType rewardCurrency = notificationCurrency;
  const Achievement achievement = currentAchievement;
  // Title and icon are not passed as arguments, so they are read back from the nodes. This has to
  // happen before the first wait, after which another push may have replaced them.
  const std::string title = GetText(notificationTitle);
  Image* shownIcon = notificationRewardIcon ? notificationRewardIcon->image() : nullptr;
  const Sprite icon = shownIcon ? shownIcon->sprite : nullptr;
  PlaySoundCue(isAchievement ? SoundCue::achievement : SoundCue::notification);
  ShowBanner();
  if (notificationAnimator) notificationAnimator->SetTrigger("CoinNotification");
  co_await WaitSeconds(1.0);
  // Polled for as long as the panel is up, which can outlast the banner's end time; the loop at
  // the end of the routine then finds nothing left to wait for.
  while (FTUEManager::Instance && FTUEManager::Instance->isCurrentlyShowingTutorial)
    co_await WaitSeconds(0.3);

  UIManager* ui = Ui();
  if (isAchievement) {
    if (rewardCurrency != AchievementRewardType::Coin) {
      if (ui) {
        ui->ShowScreen(Screens::DailyTicketPopup, 0);
        ui->ShowScreen(Screens::TopBar, 0);
      }
      // The popup gets its amount from the copied achievement record, not from the rewardamount
      // argument.
      if (setAchievementReward)
        setAchievementReward(achievement.RewardAmount, achievement.AchievementName);
    } else {
      if (FTUEManager::Instance) FTUEManager::Instance->RequestPanel(FTUEType::AchievementPopup);
      if (ui) {
        ui->ShowScreen(Screens::DoubleWatchAchievementPopup, 0);
        ui->ShowScreen(Screens::TopBar, 0);
      }
      if (fillDoubleRewardPopup) {
        DoubleRewardRequest req;
        req.title = title;
        req.rewardAmount = achievement.RewardAmount;
        req.rewardIcon = icon;
        req.currencyIcon = GetRewardCurrencyIcon(rewardCurrency);
        req.achievement = achievement;
        fillDoubleRewardPopup(req);
      }
    }
    if (ui) ui->ShouldWeHoldProgress = true;
  } else if (rewardamount > 0 && moveSpriteComponent) {
    moveSpriteComponent->Play();
  }

  co_await WaitSeconds(1.0);
  // An achievement's reward is left to its popup, and a notice marked as already paid would
  // otherwise be credited twice. The sprite flight above does not look at that mark, so it plays
  // for paid notices too.
  if (rewardamount > 0 && !isAchievement && !alreadyPaid) {
    CurrencyManagement* cm = currency ? currency
                             : GameManager::Instance && GameManager::Instance->currencyManager
                                 ? GameManager::Instance->currencyManager
                                 : CurrencyManagement::Instance;
    if (cm)
      cm->CompleteTransaction(Currency::coin, rewardamount, "Notification Reward");
    else
      LogError("Notification: no currency manager; the reward is not credited");
  }

  // The banner goes once the last notice and pop message are done with it.
  for (;;) {
    // Worked out again after each wait, because a notice pushed in the meantime may have moved the
    // end time.
    const double left = bannerUntil_ - scene().time().realtimeSinceStartup;
    if (left <= 0) break;
    co_await WaitRealSeconds(left);
  }
  --running_;
  // With two notices out, the first to finish takes running_ from 2 to 1 and leaves the layer on;
  // the second reaches 0 and switches it off, unless a pop message is still counted.
  if (running_ == 0 && pops_ == 0 && ui) ui->ToggleScreenHandler(Screens::Notification, false);
}

void UINotification::PushPopMessage(const std::string& title) {
  SetText(popContent, title);
  if (UIManager* ui = Ui()) ui->ToggleScreenHandler(Screens::Notification, true);
  SetActive(popMessage, true);
  if (popMessage && popMessage->animator()) popMessage->animator()->Play("Outfit_Chosenn");
  if (!isActiveAndEnabled()) return;
  StartRoutine(DeactivatePopup());
}

Routine UINotification::DeactivatePopup() {
  ++pops_;
  co_await WaitRealSeconds(2.0);
  SetActive(popMessage, false);
  --pops_;
  // A pop message that ends during a notice hides just its own node: running_ is still 1, so the
  // layer stays on until that notice's routine ends.
  if (running_ == 0 && pops_ == 0)
    if (UIManager* ui = Ui()) ui->ToggleScreenHandler(Screens::Notification, false);
}

}  // namespace ink
