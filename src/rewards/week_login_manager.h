#pragma once
// The seven-day login calendar: counts the days played in a row and decides the state of each
// calendar row from the rewards the game-data bundle delivers.
//
// Main thread only. The streak lives in the settings store under the keys of the calendar;
// days are UTC day numbers (core/calendar_day.h). The streak is the days collected in a row: the
// first collection lights row 0, each next day's collection the next row, a day missed starts
// again at row 0, and after the last row a new week begins. The rows are drawn into the popup's
// `WeekRowElement`s (the scene sets them) and their states are kept in `rowStates`; the popup is
// offered through the modal queue until the day's row is collected. A day's reward is a grant
// with the id GrantId(day, streak): the id is written into the record with the balance it paid,
// so it pays once however the game is stopped, and the streak can be read back from it.

#include <optional>
#include <string>
#include <vector>

#include "core/services.h"
#include "engine/behaviour.h"
#include "engine/sprite.h"
#include "rewards/game_data_records.h"

namespace ink {

class WeekRowElement;
class CurrencyManagement;

enum class WeekRowState : int { Over = 0, Active = 1, Upcoming = 2 };

class WeekLoginManager : public Behaviour {
 public:
  static WeekLoginManager* Instance;

  explicit WeekLoginManager(const Services& services);
  ~WeekLoginManager() override;

  std::vector<WeekRewardsPanel> WeekRowRewards;
  // Rows the popup has (a scene setting; seven in the design).
  int weekRowCount = 7;
  // The state of each row as last drawn.
  std::vector<WeekRowState> rowStates;

  // Keeps the delivered rewards and counts the streak. Called once per run when the game-data
  // bundle has loaded.
  void SetWeekRowRewards(const SevenDayLoginData& sevenDaysData);
  void InitiateSevenDaysData();
  // Queues the calendar popup unless today's row was collected (or the clock went back).
  void TryToShowSevenDaysPopup();
  // The grant id of the calendar reward of a day, the streak's `streak`-th day.
  static std::string GrantId(int day, int streak);
  // Pays today's row (once): true when it was paid.
  bool PayToday(Currency currency, int amount);
  // Days collected in a row before today, as last drawn.
  int streakBeforeToday = 0;
  // Whether the reward of that day was collected (the stored mark or the applied grant).
  bool CollectedOn(int day) const;
  // Set when the last draw found today before the last day counted.
  bool clockWentBack = false;
  Sprite GetCurrencySprite(Currency currency) const;

  // The popup's rows, in order; at most weekRowCount are drawn.
  std::vector<WeekRowElement*> weekRowElements;

 protected:
  void Awake() override;

 private:
  struct Collected {
    int day;
    int streak;
  };
  // The last day collected and the streak it made: the stored mark, or the record's grants
  // when they are later.
  std::optional<Collected> LastCollected(int today) const;
  const CurrencyManagement* Currencies() const;
  Services services_;
};

}  // namespace ink
