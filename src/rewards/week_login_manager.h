#pragma once
// The seven-day login calendar: counts the days played in a row and decides the state of each
// calendar row from the rewards the game-data bundle delivers.
//
// Main thread only. The streak lives in the settings store under the keys of the calendar;
// days are UTC days of the month. The rows are drawn into the popup's `WeekRowElement`s (the
// scene sets them) and their states are kept in `rowStates`; the popup is offered through the
// modal queue once a day until a row is collected.

#include <vector>

#include "core/services.h"
#include "engine/behaviour.h"
#include "engine/sprite.h"
#include "rewards/game_data_records.h"

namespace ink {

class WeekRowElement;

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
  // Queues the calendar popup unless a row was collected today.
  void TryToShowSevenDaysPopup();
  Sprite GetCurrencySprite(Currency currency) const;

  // The popup's rows, in order; at most weekRowCount are drawn.
  std::vector<WeekRowElement*> weekRowElements;

 protected:
  void Awake() override;

 private:
  Services services_;
};

}  // namespace ink
