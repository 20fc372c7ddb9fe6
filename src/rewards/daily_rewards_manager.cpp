/*
 * Prepares and pays a single popup that serves three kinds of reward: the daily ticket, a calendar
 * row and an achievement. A preparing call stores the currency, the amount and the mode flags,
 * then GetReward reads them back, pays and hides the popup. Because that state is shared, the last
 * preparing call decides what is paid. Calendar rows are handed to WeekLoginManager, while the
 * other two kinds go straight to the currency manager.
 */
#include "rewards/daily_rewards_manager.h"

#include "core/calendar_day.h"
#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "economy/currency_management.h"
#include "engine/log.h"
#include "engine/widgets.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/settings_store.h"
#include "rewards/achievements_manager.h"
#include "rewards/week_login_manager.h"
#include "ui/fly_to.h"
#include "ui/modal_manager.h"
#include "ui/ui_manager.h"

namespace ink {

DailyRewardsManager* DailyRewardsManager::Instance = nullptr;

DailyRewardsManager::DailyRewardsManager(const Services& services) : services_(services) {
  Instance = this;
}

DailyRewardsManager::~DailyRewardsManager() {
  // Destroying an older manager after a newer one was built must leave the newer one registered.
  if (Instance == this) Instance = nullptr;
}

int DailyRewardsManager::Today() const {
  // Without a clock the day is 0, and GetReward then stores 0 as its day.
  return services_.clock ? days::Today(*services_.clock) : 0;
}

bool DailyRewardsManager::DailyTicketTakenToday() const {
  if (!services_.settings) return false;
  const int today = Today();
  const std::optional<int> taken =
      days::ReadDay(*services_.settings, keys::kHasGotDailyTicket, today);
  // A mark later than today still counts as taken: with a mark of 105 and a clock that says 103,
  // the ticket comes back on day 106.
  return taken && *taken >= today;
}

void DailyRewardsManager::SetTexts(std::string_view title, int amount) {
  // Every offer starts from the popup's resting look.
  if (dailyTicketAnimator) dailyTicketAnimator->Play("Idle");
  if (rewardTitle) rewardTitle->text = std::string(title);
  if (rewardAmountText) rewardAmountText->text = "+" + std::to_string(amount);
}

void DailyRewardsManager::TryToGiveDailyReward() {
  // The offer is repeated a few seconds after every popup; while the reward popup is paying a
  // calendar row or an achievement, preparing the ticket would turn what the player is about to
  // collect into the ticket's nothing. The ticket is offered again at the next call.
  GameManager* current = GameManager::Instance;
  UIManager* ui = current ? current->userInterfaceManager : nullptr;
  // The calendar flag is tested beside the currency because a calendar row can itself be a ticket
  // row, which the currency alone would not tell from the daily ticket.
  if (ui && ui->IsListed(Screens::DailyTicketPopup) &&
      (isSevenDaysRewardPopup || currency != Currency::ticket)) {
    Log("DailyRewardsManager: the reward popup is paying another reward; the ticket waits");
    return;
  }
  paysAchievement_ = false;
  currency = Currency::ticket;
  // GetReward passes this 0 on as the ticket's amount; the "+1" set below is only the text shown.
  rewardAmount = 0;
  SettingsStore* store = services_.settings;
  const int today = Today();
  // Taken today, or on a later day when the clock has been set back since.
  const std::optional<int> taken =
      store ? days::ReadDay(*store, keys::kHasGotDailyTicket, today) : std::nullopt;
  hasGotDailyReward = taken && *taken >= today;
  if (rewardTitle) rewardTitle->text = "Daily Ticket";
  if (dailyTicketAnimator) dailyTicketAnimator->Play("Idle");
  GameManager* gm = GameManager::Instance;
  if (gm) {
    if (rewardIcon) rewardIcon->sprite = gm->ticketsSprite;
    if (rewardAmountText) rewardAmountText->text = "+1";
  }
  // The flag and the widgets are refreshed before these two exits, so they are up to date even
  // when no popup is queued.
  if (hasGotDailyReward) return;
  if (gm && gm->freeTicket) return;
  if (gm && gm->modalManager)
    gm->modalManager->AddModalsToPop(Screens::DailyTicketPopup);
  else
    LogError("DailyRewardsManager: no modal queue for the daily ticket");
}

void DailyRewardsManager::SetAchievementReward(int amount, std::string_view rewardString) {
  if (GameManager* gm = GameManager::Instance; gm && rewardIcon)
    rewardIcon->sprite = gm->diamondSprite;
  // GetReward tests the calendar flag first, so a flag left over from a row would send the
  // achievement's diamonds through the calendar.
  isSevenDaysRewardPopup = false;
  paysAchievement_ = true;
  // The string is more than a title: GetReward builds the grant id from it and passes it to
  // MarkPaid, so it has to be the name the achievement is known by.
  achievementName_ = std::string(rewardString);
  rewardAmount = amount;
  currency = Currency::diamond;
  SetTexts(rewardString, amount);
}

void DailyRewardsManager::SetDailyRewardElements(Sprite sprite, int amount, Currency c) {
  if (rewardIcon) rewardIcon->sprite = sprite;
  isSevenDaysRewardPopup = true;
  paysAchievement_ = false;
  rewardAmount = amount;
  // A ticket is accepted here and becomes coins only in GetReward; until then the currency still
  // reads ticket.
  currency = c;
  SetTexts("Collect Reward", amount);
}

void DailyRewardsManager::GetReward() {
  GameManager* gm = GameManager::Instance;
  SettingsStore* store = services_.settings;
  if (currency != Currency::ticket) {
    if (dailyTicketAnimator) dailyTicketAnimator->Play("Daily_Ticket_Coin_Collect");
    if (sendToSpriteComponent) {
      // Only coins and diamonds get this far, so 0 is the coin's sprite.
      sendToSpriteComponent->SetSpriteId(currency == Currency::diamond ? 1 : 0);
      sendToSpriteComponent->SetPoolCount(rewardAmount);
      sendToSpriteComponent->Send();
    }
  }
  CurrencyManagement* cm = gm ? gm->currencyManager : nullptr;
  if (!cm) LogError("DailyRewardsManager: no currency manager to pay the reward");
  if (isSevenDaysRewardPopup) {
    // The calendar pays no tickets: a ticket row is paid as coins.
    if (currency == Currency::ticket) currency = Currency::coin;
    isSevenDaysRewardPopup = false;
    // PayToday's result is not looked at: the popup closes in the same way when the row had been
    // collected already.
    if (WeekLoginManager* week = WeekLoginManager::Instance)
      week->PayToday(currency, rewardAmount);
    else
      LogError("DailyRewardsManager: no calendar to pay the row");
    // The delay needs an active behaviour to run its routine. An inactive one hides the popup at
    // once, so that it does not stay up.
    if (isActiveAndEnabled()) {
      StartRoutine(DelayHideTicket());
    } else if (gm && gm->userInterfaceManager) {
      gm->userInterfaceManager->HideScreen(Screens::DailyTicketPopup, 0);
    }
    // The calendar keeps its own day marks, so this path leaves kLastDayRewardCollected untouched.
    return;
  }
  if (cm) {
    if (paysAchievement_)
      cm->CompleteTransaction(currency, rewardAmount, "REWARD",
                              AchievementsManager::GrantId(achievementName_));
    else
      cm->CompleteTransaction(currency, rewardAmount, "REWARD");
  }
  if (paysAchievement_ && AchievementsManager::Instance)
    AchievementsManager::Instance->MarkPaid(achievementName_);
  if (store) keys::Write(*store, keys::kLastDayRewardCollected, Today());
  if (gm && gm->userInterfaceManager)
    gm->userInterfaceManager->HideScreen(Screens::DailyTicketPopup, 0);
  // The flag chooses the grant id and the MarkPaid call above, so it can be cleared only after
  // both.
  if (paysAchievement_) {
    // Without this a diamond achievement at a chapter's end would hold its statistics back
    // for good, and one in the middle of a story would hold the story.
    paysAchievement_ = false;
    if (gm && gm->userInterfaceManager) gm->userInterfaceManager->ShouldWeHoldProgress = false;
    if (AchievementsManager::Instance)
      AchievementsManager::Instance->shouldPauseChapterEndScreen = false;
  }
}

Currency DailyRewardsManager::GetDailyRewardType() {
  // The limits are cumulative: 9 gives a ticket, 10 and 49 give coins, 50 gives diamonds. Without
  // a random source the 99 gives diamonds.
  const int r = services_.random ? services_.random->Range(0, 100) : 99;
  if (r < 10) return Currency::ticket;
  if (r < 50) return Currency::coin;
  return Currency::diamond;
}

Routine DailyRewardsManager::DelayHideTicket() {
  co_await WaitRealSeconds(2);
  // The game manager is looked up again after the wait, since it may have gone during the two
  // seconds.
  if (GameManager* gm = GameManager::Instance; gm && gm->userInterfaceManager)
    gm->userInterfaceManager->HideScreen(Screens::DailyTicketPopup, 0);
}

}  // namespace ink
