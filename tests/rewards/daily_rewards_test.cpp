// The daily ticket and the seven-day calendar played over real days: a first run from nothing on
// the 1st and on the 3rd, consecutive days, a missed day, the turn of a month, and what a row pays.

#include <gtest/gtest.h>

#include "core/settings_keys.h"
#include "engine/widgets.h"
#include "player/economy_rig.h"
#include "rewards/daily_rewards_manager.h"
#include "rewards/week_login_manager.h"
#include "rewards/week_row_element.h"
#include "ui/modal_manager.h"

namespace ink::test {
namespace {

using S = WeekRowState;

// The rig with the calendar, its seven rows and the reward popup's manager.
struct CalendarRig {
  EconomyRig rig;
  ModalManager* modals = nullptr;
  WeekLoginManager* week = nullptr;
  DailyRewardsManager* rewards = nullptr;
  std::vector<WeekRowElement*> rows;

  CalendarRig() {
    Node& managers = rig.gm->node();
    modals = &managers.AddBehaviour<ModalManager>(rig.services);
    rig.gm->modalManager = modals;
    week = &managers.AddBehaviour<WeekLoginManager>(rig.services);
    rewards = &managers.AddBehaviour<DailyRewardsManager>(rig.services);
    Node& popup = rig.scene.root().AddChild("Calendar");
    for (int i = 0; i < 7; ++i) {
      Node& row = popup.AddChild("Row" + std::to_string(i));
      auto& e = row.AddBehaviour<WeekRowElement>();
      e.weekRowImage = &row.AddChild("Icon").AddImage();
      e.rewardText = &row.AddChild("Amount").AddText();
      e.completedCheckmark = &row.AddChild("Check");
      e.mainImage = &row.AddImage();
      rows.push_back(&e);
    }
    week->weekRowElements = rows;
    rig.Start();
  }
  // A new run on day `day` of December (or January when `january`).
  std::vector<S> RunOn(int day, bool january = false) {
    rig.clock.SetUtc(january ? 2027 : 2026, january ? 1 : 12, day, 10);
    SevenDayLoginData data;
    const int amounts[] = {5, 50, 3, 20, 2, 100, 4};
    for (int a : amounts) data.WeekRowRewards.push_back({Currency::coin, a, 0});
    week->SetWeekRowRewards(data);
    return std::vector<S>(week->rowStates.begin(), week->rowStates.begin() + 3);
  }
  int Streak() { return keys::Read(*rig.settings, keys::kLoginRowStreak); }
};

TEST(SevenDayLogin, FirstRunsAndTheDaysAfter) {
  struct Day {
    int day;
    bool january;
    std::vector<S> rows;
    int streakAfter;
  };
  struct Case {
    const char* name;
    std::vector<Day> days;
  };
  const Case cases[] = {
      {"first run on the 1st counts at once",
       {{1, false, {S::Active, S::Upcoming, S::Upcoming}, 1},
        {2, false, {S::Over, S::Active, S::Upcoming}, 2}}},
      {"first run on the 3rd resets, then consecutive days",
       {{3, false, {S::Active, S::Upcoming, S::Upcoming}, 0},
        {3, false, {S::Active, S::Upcoming, S::Upcoming}, 0},
        {4, false, {S::Active, S::Upcoming, S::Upcoming}, 1},
        {5, false, {S::Over, S::Active, S::Upcoming}, 2}}},
      {"a missed day draws from row 0 again",
       {{1, false, {S::Active, S::Upcoming, S::Upcoming}, 1},
        {2, false, {S::Over, S::Active, S::Upcoming}, 2},
        {4, false, {S::Active, S::Upcoming, S::Upcoming}, 0}}},
      {"the 31st then the 1st continues",
       {{30, false, {S::Active, S::Upcoming, S::Upcoming}, 0},
        {31, false, {S::Active, S::Upcoming, S::Upcoming}, 1},
        {1, true, {S::Over, S::Active, S::Upcoming}, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CalendarRig r;
    for (const Day& d : c.days) {
      SCOPED_TRACE(d.day);
      EXPECT_EQ(r.RunOn(d.day, d.january), d.rows);
      EXPECT_EQ(r.Streak(), d.streakAfter);
    }
  }
}

TEST(SevenDayLogin, RowsAreDrawnWithTheirStates) {
  CalendarRig r;
  r.RunOn(1);
  r.RunOn(2);
  EXPECT_EQ(r.rows[0]->rewardText->text, "5");
  EXPECT_TRUE(r.rows[0]->completedCheckmark->activeSelf());
  EXPECT_EQ(r.rows[0]->weekRowImage->color.a, 77);  // 0.3
  EXPECT_TRUE(r.rows[1]->IsHighlighted());
  EXPECT_FALSE(r.rows[1]->completedCheckmark->activeSelf());
  EXPECT_EQ(r.rows[1]->weekRowImage->color.a, 255);
  EXPECT_FALSE(r.rows[2]->IsHighlighted());
}

TEST(SevenDayLogin, ARowPaysDiamondsBelowSixAndCoinsFromSixOn) {
  struct Case {
    const char* name;
    int day;  // the first run is on the 1st; row 1 is active on the 2nd
    int row;
    int diamonds, coins;
  };
  const Case cases[] = {
      {"row of 5", 1, 0, 5, 0},
      {"row of 50", 2, 1, 0, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CalendarRig r;
    for (int d = 1; d <= c.day; ++d) r.RunOn(d);
    ASSERT_TRUE(r.rows[static_cast<size_t>(c.row)]->IsHighlighted());
    // Rows that are not active do not react.
    r.rows[static_cast<size_t>(c.row) + 1]->CollectRowLoginReward();
    EXPECT_FALSE(r.rewards->isSevenDaysRewardPopup);
    r.rows[static_cast<size_t>(c.row)]->CollectRowLoginReward();
    EXPECT_TRUE(r.rewards->isSevenDaysRewardPopup);
    r.rewards->GetReward();
    EXPECT_EQ(r.rig.cm->Currency_Diamonds(), c.diamonds);
    EXPECT_EQ(r.rig.cm->Currency_Coins(), c.coins);
    EXPECT_EQ(keys::Read(*r.rig.settings, keys::kHasReceivedDailyRowReward), c.day);
    // Collected today: the calendar is not offered again until tomorrow.
    r.week->TryToShowSevenDaysPopup();
    EXPECT_TRUE(r.modals->modalsToPop.empty());
  }
}

TEST(DailyTicket, OfferedOncePerDayWhileNoFreeTicketIsHeld) {
  CalendarRig r;
  r.rig.clock.SetUtc(2026, 12, 7, 9);
  r.rewards->TryToGiveDailyReward();
  r.week->TryToShowSevenDaysPopup();
  EXPECT_EQ(r.modals->modalsToPop,
            (std::vector<Screens>{Screens::DailyTicketPopup, Screens::SevenDaysLoginAwardPopup}));
  r.modals->modalsToPop.clear();
  // Taken today: the reward popup books its ticket and the day.
  keys::Write(*r.rig.settings, keys::kHasGotDailyTicket, 7);
  r.rig.gm->freeTicket = true;
  r.rewards->GetReward();
  EXPECT_EQ(keys::Read(*r.rig.settings, keys::kLastDayRewardCollected), 7);
  r.rewards->TryToGiveDailyReward();
  EXPECT_TRUE(r.modals->modalsToPop.empty());
  // Tomorrow, with the free ticket still held: not offered; once it is spent: offered.
  r.rig.clock.SetUtc(2026, 12, 8, 9);
  r.rewards->TryToGiveDailyReward();
  EXPECT_TRUE(r.modals->modalsToPop.empty());
  r.rig.gm->freeTicket = false;
  r.rewards->TryToGiveDailyReward();
  EXPECT_EQ(r.modals->modalsToPop, std::vector<Screens>{Screens::DailyTicketPopup});
  EXPECT_EQ(r.rewards->rewardAmountText, nullptr);
}

TEST(DailyTicket, TakingItMarksTheCalendarRowOverThatDay) {
  CalendarRig r;
  r.RunOn(1);
  keys::Write(*r.rig.settings, keys::kLastDayRewardCollected, 2);
  EXPECT_EQ(r.RunOn(2), (std::vector<S>{S::Over, S::Over, S::Upcoming}));
}

}  // namespace
}  // namespace ink::test
