/*
 * Works out how many days in a row were collected, turns that into a state for each calendar row,
 * and pays the current row. LastCollected merges the settings mark with the grant ids in the
 * currency record, and InitiateSevenDaysData derives the streak, the clock check and the row
 * states from it. PayToday runs that count before paying, to be sure of the day, and again
 * afterwards to redraw. The popup offer relies on the clock check of the last count, so the
 * rewards should be set first.
 */
#include "rewards/week_login_manager.h"

#include <algorithm>
#include <cstdio>

#include "core/calendar_day.h"
#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "economy/currency_management.h"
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
  // The list is stored before the count, which takes its number of rows from it; an empty list
  // gives no rows.
  WeekRowRewards = sevenDaysData.WeekRowRewards;
  InitiateSevenDaysData();
}

std::string WeekLoginManager::GrantId(int day, int streak) {
  // LastCollected parses this exact form, so the two must change together. Day 20000 with streak 3
  // gives "calendar/20000/3".
  return "calendar/" + std::to_string(day) + "/" + std::to_string(streak);
}

const CurrencyManagement* WeekLoginManager::Currencies() const {
  const GameManager* gm = GameManager::Instance;
  // May be null; LastCollected then has the settings mark alone to go by.
  return gm && gm->currencyManager ? gm->currencyManager : CurrencyManagement::Instance;
}

std::optional<WeekLoginManager::Collected> WeekLoginManager::LastCollected(int today) const {
  std::optional<Collected> last;
  if (const SettingsStore* store = services_.settings) {
    // A collected day is itself a streak of one, so a smaller stored value is raised to 1.
    if (auto day = days::ReadDay(*store, keys::kHasReceivedDailyRowReward, today))
      last = Collected{*day, std::max(keys::Read(*store, keys::kLoginRowStreak), 1)};
  }
  // The record's grants are the truth: they were written with the balance they paid.
  if (const CurrencyManagement* cm = Currencies()) {
    for (const std::string& id : cm->appliedIds) {
      int day = 0, streak = 0;
      // Ids of other grants do not match the pattern and are passed over.
      if (std::sscanf(id.c_str(), "calendar/%d/%d", &day, &streak) != 2 || streak < 1) continue;
      // The later day wins whatever its streak, and the streak only breaks a tie. A mark of day
      // 100 with streak 2 gives way to "calendar/101/3", and also to "calendar/101/1".
      if (!last || day > last->day || (day == last->day && streak > last->streak))
        last = Collected{day, streak};
    }
  }
  return last;
}

bool WeekLoginManager::CollectedOn(int day) const {
  const auto last = LastCollected(day);
  // Only the last collected day is compared: after collecting days 100 and 101, asking about 100
  // gives false. PayToday asks about today.
  return last && last->day == day;
}

void WeekLoginManager::InitiateSevenDaysData() {
  SettingsStore* store = services_.settings;
  if (!store || !services_.clock) {
    LogError("WeekLoginManager: no settings store or clock to count the login streak");
    return;
  }
  const int today = days::Today(*services_.clock);
  const std::optional<Collected> last = LastCollected(today);
  clockWentBack = last && last->day > today;
  const bool collectedToday = last && last->day == today;
  if (clockWentBack)
    LogWarning("WeekLoginManager: today is before the last day collected; the calendar waits");
  // Days collected in a row before today: yesterday's streak goes on, a missed day starts again.
  streakBeforeToday = 0;
  if (last && !clockWentBack) {
    // With day 100 collected as the fourth in a row, day 100 gives 3 (today's own collection is
    // left out), day 101 gives 4 and day 102 gives 0.
    const int gap = days::DaysBetween(last->day, today);
    if (gap == 0) streakBeforeToday = last->streak - 1;
    if (gap == 1) streakBeforeToday = last->streak;
  }
  // Taking one off points at the row collected last, which is then drawn as Over while the
  // calendar waits. A clock that went back implies that last is set.
  if (clockWentBack) streakBeforeToday = std::max(last->streak - 1, 0);
  // Never more rows than rewards delivered: a short list must not be read past its end.
  const int rows =
      std::min(weekRowCount < 0 ? 0 : weekRowCount, static_cast<int>(WeekRowRewards.size()));
  if (rows < weekRowCount) {
    LogError("WeekLoginManager: the game data holds fewer login rewards than the calendar rows");
  }
  // After the last row a new week starts at the first.
  const int row = rows > 0 ? streakBeforeToday % rows : -1;
  const bool nothingToCollect = collectedToday || clockWentBack;
  rowStates.assign(static_cast<size_t>(rows), WeekRowState::Upcoming);
  for (int i = 0; i < rows; ++i) {
    // With row 2 current, rows 0 and 1 are Over, row 2 is Active and the rest are Upcoming. Once
    // it is collected row 2 is Over too, and no row is Active.
    if (i < row || (i == row && nothingToCollect)) {
      rowStates[static_cast<size_t>(i)] = WeekRowState::Over;
    } else if (i == row) {
      rowStates[static_cast<size_t>(i)] = WeekRowState::Active;
    }
    // States are kept for all rows even when the scene has set fewer elements or left one null.
    if (static_cast<size_t>(i) < weekRowElements.size() &&
        weekRowElements[static_cast<size_t>(i)]) {
      const WeekRewardsPanel& reward = WeekRowRewards[static_cast<size_t>(i)];
      weekRowElements[static_cast<size_t>(i)]->SetWeekRowRewardElement(
          GetCurrencySprite(reward.WeekRewardType), reward.RewardAmount,
          rowStates[static_cast<size_t>(i)]);
    }
  }
}

// The caller supplies the currency and amount, which are not checked against WeekRowRewards;
// DailyRewardsManager turns tickets into coins before calling.
bool WeekLoginManager::PayToday(Currency currency, int amount) {
  SettingsStore* store = services_.settings;
  if (!services_.clock) return false;
  const int today = days::Today(*services_.clock);
  // Drawn on another day (a popup left open over midnight): count from today.
  InitiateSevenDaysData();
  if (clockWentBack || CollectedOn(today)) {
    Log("WeekLoginManager: the calendar reward of today was collected already");
    return false;
  }
  // Today counts as well: three days before today make this the fourth, and the grant id ends in
  // "/4".
  const int streak = streakBeforeToday + 1;
  const GameManager* gm = GameManager::Instance;
  CurrencyManagement* cm =
      gm && gm->currencyManager ? gm->currencyManager : CurrencyManagement::Instance;
  if (!cm) {
    LogError("WeekLoginManager: no currency manager to pay the calendar reward");
    return false;
  }
  // One grant: the id with the day and the streak goes into the record with the balance; the
  // settings copy is made durable at once.
  const bool paid = cm->CompleteTransaction(currency, amount, "REWARD", GrantId(today, streak));
  if (store) {
    // LastCollected reads the streak and the day as a pair, so both are written before the save.
    keys::Write(*store, keys::kLoginRowStreak, streak);
    keys::Write(*store, keys::kHasReceivedDailyRowReward, today);
    keys::Write(*store, keys::kLastDayLogged, today);
    keys::Write(*store, keys::kHasAlreadyAddedToLoginStreak, today);
    store->Save();
  }
  // Counting again turns today's row from Active to Over.
  InitiateSevenDaysData();
  return paid;
}

void WeekLoginManager::TryToShowSevenDaysPopup() {
  SettingsStore* store = services_.settings;
  if (!store || !services_.clock) return;
  // Collected today, or on a later day than the clock now says: nothing to offer.
  const int today = days::Today(*services_.clock);
  // LastCollected is read afresh here, while clockWentBack is the value left by the last count.
  if (const auto last = LastCollected(today); clockWentBack || (last && last->day >= today)) return;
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
  // The reward type comes from game data, so a value outside the enum ends here with an empty
  // sprite.
  return {};
}

}  // namespace ink
