#pragma once
// The seven-day login calendar: counts the days played in a row and decides the state of each
// calendar row from the rewards the game-data bundle delivers.
//
// Main thread only. The streak lives in the settings store under the keys of the calendar;
// days are UTC days of the month. The popup's rows (`WeekRowElement`) and the offer through the
// modal queue come with the calendar popup itself; until its rows are wired, the states are
// kept in `rowStates` for them to draw.

#include <vector>

#include "core/services.h"
#include "engine/behaviour.h"
#include "rewards/game_data_records.h"

namespace ink {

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

 protected:
  void Awake() override;

 private:
  Services services_;
};

}  // namespace ink
