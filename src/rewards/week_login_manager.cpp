/*
 * Turns the delivered reward list and the stored login days into the look of the calendar rows.
 * SetWeekRowRewards stores the list and at once runs InitiateSevenDaysData, which reads the
 * streak, draws the rows and then advances the stored streak. TryToShowSevenDaysPopup is separate
 * and depends on the day a row was last collected, not on the streak.
 */
#include "rewards/week_login_manager.h"

#include <algorithm>

#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "engine/log.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "rewards/week_row_element.h"
#include "ui/modal_manager.h"

namespace ink {

WeekLoginManager* WeekLoginManager::Instance = nullptr;

WeekLoginManager::WeekLoginManager(const Services& services) : services_(services) {
  Instance = this;
}

WeekLoginManager::~WeekLoginManager() {
  if (Instance == this) Instance = nullptr;
}

void WeekLoginManager::Awake() {
  Instance = this;
}

void WeekLoginManager::SetWeekRowRewards(const SevenDayLoginData& sevenDaysData) {
  // The list must be in place before the count, because its size limits how many rows are drawn.
  WeekRowRewards = sevenDaysData.WeekRowRewards;
  InitiateSevenDaysData();
}

void WeekLoginManager::InitiateSevenDaysData() {
  SettingsStore* store = services_.settings;
  if (!store || !services_.clock) {
    LogError("WeekLoginManager: no settings store or clock to count the login streak");
    return;
  }
  int streak = keys::Read(*store, keys::kLoginRowStreak);
  const int lastLogged = keys::Read(*store, keys::kLastDayLogged);
  const int lastCollected = keys::Read(*store, keys::kLastDayRewardCollected);
  const int added = keys::Read(*store, keys::kHasAlreadyAddedToLoginStreak);
  const int today = services_.clock->UtcNow().day;
  // A new month gives a negative gap, which counts as no gap.
  const int gap = today - lastLogged;
  // Last logged on the 10th and opened on the 13th gives a gap of 3, so the streak restarts and
  // row 0 becomes the active one.
  if (gap > 1) {
    keys::Write(*store, keys::kLoginRowStreak, 0);
    keys::Write(*store, keys::kHasAlreadyAddedToLoginStreak, today);
    keys::Write(*store, keys::kLastDayLogged, today);
    streak = 0;
  }
  // Never more rows than rewards delivered: a short list must not be read past its end.
  const int rows =
      std::min(weekRowCount < 0 ? 0 : weekRowCount, static_cast<int>(WeekRowRewards.size()));
  if (rows < weekRowCount) {
    LogError("WeekLoginManager: the game data holds fewer login rewards than the calendar rows");
  }
  // The states are kept even for rows that have no widget; the loop below skips a missing or null
  // element.
  rowStates.assign(static_cast<size_t>(rows), WeekRowState::Upcoming);
  for (int i = 0; i < rows; ++i) {
    // With a streak of 2, rows 0 and 1 are over, row 2 is active and the rest stay upcoming. Row 2
    // is over as well when the stored collection day is today.
    if (i < streak || (i == streak && lastCollected == today)) {
      rowStates[static_cast<size_t>(i)] = WeekRowState::Over;
    } else if (i == streak) {
      rowStates[static_cast<size_t>(i)] = WeekRowState::Active;
    }
    if (static_cast<size_t>(i) < weekRowElements.size() &&
        weekRowElements[static_cast<size_t>(i)]) {
      const WeekRewardsPanel& reward = WeekRowRewards[static_cast<size_t>(i)];
      weekRowElements[static_cast<size_t>(i)]->SetWeekRowRewardElement(
          GetCurrencySprite(reward.WeekRewardType), reward.RewardAmount,
          rowStates[static_cast<size_t>(i)]);
    }
  }
  // Runs after the drawing, so the rows above show the streak as it was read. The stored day stops
  // a second call on the same day from adding again, and a gap above 1 was already handled by the
  // reset.
  if (today != added && gap <= 1) {
    keys::Write(*store, keys::kLoginRowStreak, streak + 1);
    keys::Write(*store, keys::kHasAlreadyAddedToLoginStreak, today);
    keys::Write(*store, keys::kLastDayLogged, today);
  }
}

void WeekLoginManager::TryToShowSevenDaysPopup() {
  SettingsStore* store = services_.settings;
  if (!store || !services_.clock) return;
  // DailyRewardsManager::GetReward writes this key when it pays a calendar row.
  if (services_.clock->UtcNow().day == keys::Read(*store, keys::kHasReceivedDailyRowReward)) return;
  GameManager* gm = GameManager::Instance;
  if (gm && gm->modalManager)
    gm->modalManager->AddModalsToPop(Screens::SevenDaysLoginAwardPopup);
  else
    LogError("WeekLoginManager: no modal queue for the calendar");
}

Sprite WeekLoginManager::GetCurrencySprite(Currency currency) const {
  const GameManager* gm = GameManager::Instance;
  if (!gm) return {};
  switch (currency) {
    case Currency::coin:
      return gm->coinSprite;
    case Currency::diamond:
      return gm->diamondSprite;
    case Currency::ticket:
      return gm->ticketsSprite;
  }
  // Reached only for a value outside the three currencies, such as a bad number from the data.
  return {};
}

}  // namespace ink
