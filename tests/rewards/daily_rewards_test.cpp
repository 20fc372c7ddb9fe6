// The daily ticket and the seven-day calendar played over real days: gaps of days and months,
// month and year ends, a leap day, a clock set back, what a row pays, and a day paid once.

#include <gtest/gtest.h>

#include <fmt/core.h>

#include "core/calendar_day.h"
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
    return RunOnDate(january ? 2027 : 2026, january ? 1 : 12, day);
  }
  std::vector<S> RunOnDate(int year, int month, int day, int hour = 10) {
    rig.clock.SetUtc(year, month, day, hour);
    SevenDayLoginData data;
    const int amounts[] = {5, 50, 3, 20, 2, 100, 4};
    for (int a : amounts) data.WeekRowRewards.push_back({Currency::coin, a, 0});
    week->SetWeekRowRewards(data);
    return std::vector<S>(week->rowStates.begin(), week->rowStates.begin() + 3);
  }
  int Streak() { return keys::Read(*rig.settings, keys::kLoginRowStreak); }
  // A run on the date that collects the lit row, if there is one; the rows as drawn before.
  std::vector<S> Visit(int year, int month, int day) {
    const std::vector<S> drawn = RunOnDate(year, month, day);
    for (size_t i = 0; i < week->rowStates.size(); ++i) {
      if (week->rowStates[i] != S::Active) continue;
      rows[i]->CollectRowLoginReward();
      rewards->GetReward();
      break;
    }
    return drawn;
  }
};

// The streak is the days collected in a row: each day's collection lights the next row; a gap of
// more than a day starts again; a clock set back changes nothing and offers nothing.
TEST(SevenDayLogin, StreakOverGapsMonthAndYearEndsALeapDayAndAClockSetBack) {
  struct Day {
    int y, m, d;
    std::vector<S> rows;
    int streakAfter;
  };
  struct Case {
    const char* name;
    std::vector<Day> days;
  };
  const S A = S::Active, U = S::Upcoming, O = S::Over;
  const Case cases[] = {
      {"first run, then the same day again (gap 0)",
       {{2026, 12, 3, {A, U, U}, 1}, {2026, 12, 3, {O, U, U}, 1}}},
      {"consecutive days (gap 1)",
       {{2026, 12, 3, {A, U, U}, 1}, {2026, 12, 4, {O, A, U}, 2}, {2026, 12, 5, {O, O, A}, 3}}},
      {"gap 2 starts again",
       {{2026, 12, 3, {A, U, U}, 1}, {2026, 12, 4, {O, A, U}, 2}, {2026, 12, 6, {A, U, U}, 1}}},
      {"gap 7",
       {{2026, 12, 3, {A, U, U}, 1}, {2026, 12, 4, {O, A, U}, 2}, {2026, 12, 11, {A, U, U}, 1}}},
      {"gap 31: the same day of the next month is not today",
       {{2026, 12, 3, {A, U, U}, 1}, {2026, 12, 4, {O, A, U}, 2}, {2027, 1, 4, {A, U, U}, 1}}},
      {"gap 58: 7 January then 6 March",
       {{2027, 1, 6, {A, U, U}, 1}, {2027, 1, 7, {O, A, U}, 2}, {2027, 3, 6, {A, U, U}, 1}}},
      {"the 10th then the 11th of the next month",
       {{2027, 1, 9, {A, U, U}, 1}, {2027, 1, 10, {O, A, U}, 2}, {2027, 2, 11, {A, U, U}, 1}}},
      {"the 31st then the 1st, across the year",
       {{2026, 12, 30, {A, U, U}, 1}, {2026, 12, 31, {O, A, U}, 2}, {2027, 1, 1, {O, O, A}, 3}}},
      {"a leap day",
       {{2028, 2, 28, {A, U, U}, 1}, {2028, 2, 29, {O, A, U}, 2}, {2028, 3, 1, {O, O, A}, 3}}},
      {"a clock set back: nothing to collect, the streak kept",
       {{2026, 12, 5, {A, U, U}, 1},
        {2026, 12, 6, {O, A, U}, 2},
        {2026, 12, 4, {O, O, U}, 2},
        {2026, 12, 7, {O, O, A}, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CalendarRig r;
    for (const Day& d : c.days) {
      SCOPED_TRACE(fmt::format("{}-{}-{}", d.y, d.m, d.d));
      EXPECT_EQ(r.Visit(d.y, d.m, d.d), d.rows);
      EXPECT_EQ(r.Streak(), d.streakAfter);
    }
  }
  // After the seventh day a new week starts at the first row.
  CalendarRig r;
  for (int d = 1; d <= 7; ++d) r.Visit(2026, 12, d);
  EXPECT_EQ(r.Streak(), 7);
  EXPECT_EQ(r.Visit(2026, 12, 8), (std::vector<S>{A, U, U}));
  EXPECT_EQ(r.Streak(), 8);
  // A store written with days of the month: the last collection was yesterday, the 8th.
  CalendarRig old;
  keys::Write(*old.rig.settings, keys::kLoginRowStreak, 2);
  keys::Write(*old.rig.settings, keys::kHasReceivedDailyRowReward, 8);
  EXPECT_EQ(old.RunOn(9), (std::vector<S>{O, O, A}));
}

TEST(SevenDayLogin, RowsAreDrawnWithTheirStates) {
  CalendarRig r;
  r.Visit(2026, 12, 1);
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
      {"row of 50", 2, 1, 5, 50},  // the first day's row paid its 5 diamonds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CalendarRig r;
    for (int d = 1; d < c.day; ++d) r.Visit(2026, 12, d);
    r.RunOn(c.day);
    ASSERT_TRUE(r.rows[static_cast<size_t>(c.row)]->IsHighlighted());
    // Rows that are not active do not react.
    r.rows[static_cast<size_t>(c.row) + 1]->CollectRowLoginReward();
    EXPECT_FALSE(r.rewards->isSevenDaysRewardPopup);
    r.rows[static_cast<size_t>(c.row)]->CollectRowLoginReward();
    EXPECT_TRUE(r.rewards->isSevenDaysRewardPopup);
    r.rewards->GetReward();
    EXPECT_EQ(r.rig.cm->Currency_Diamonds(), c.diamonds);
    EXPECT_EQ(r.rig.cm->Currency_Coins(), c.coins);
    EXPECT_EQ(keys::Read(*r.rig.settings, keys::kHasReceivedDailyRowReward),
              days::Today(r.rig.clock));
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
  EXPECT_EQ(keys::Read(*r.rig.settings, keys::kLastDayRewardCollected), days::Today(r.rig.clock));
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

// The ticket is not the calendar's reward: taking it leaves the day's row to collect.
TEST(DailyTicket, TakingItLeavesTheCalendarRowToCollect) {
  CalendarRig r;
  r.Visit(2026, 12, 1);
  r.rig.clock.SetUtc(2026, 12, 2, 10);
  keys::Write(*r.rig.settings, keys::kLastDayRewardCollected, days::Today(r.rig.clock));
  EXPECT_EQ(r.RunOn(2), (std::vector<S>{S::Over, S::Active, S::Upcoming}));
}

// The day's calendar reward is one grant: its id travels with the new balance in one write, so a
// game stopped before the calendar's own mark reached the disk neither pays the day again nor
// offers its popup again.
TEST(SevenDayLogin, ADayCollectedBeforeAKillIsNeitherPaidNorOfferedAgain) {
  CalendarRig r;
  r.rig.SignIn("K");
  r.RunOn(1);
  r.rows[0]->CollectRowLoginReward();
  r.rewards->GetReward();
  r.rig.RunFor(1);
  EXPECT_EQ(r.rig.cm->Currency_Diamonds(), 5);
  const int today = days::Today(r.rig.clock);
  const std::string cloud = r.rig.Cloud("inkvale_users/K/currency").value_or("");
  EXPECT_NE(cloud.find("\"currency_diamonds\":5"), std::string::npos) << cloud;
  EXPECT_NE(cloud.find("calendar/" + std::to_string(today) + "/1"), std::string::npos) << cloud;

  // The restart after a kill: the calendar's mark was lost, the record came back.
  for (int restart = 0; restart < 6; ++restart) {
    SCOPED_TRACE(restart);
    r.rig.settings->DeleteKey(keys::kHasReceivedDailyRowReward.name);
    r.rig.settings->DeleteKey(keys::kLoginRowStreak.name);
    r.rig.cm->appliedIds.clear();
    r.rig.pm->currentPlayerData->currency->currency_diamonds = 5;
    r.rig.cm->SyncCurrency();
    EXPECT_EQ(r.RunOn(1), (std::vector<S>{S::Over, S::Upcoming, S::Upcoming}));
    r.modals->modalsToPop.clear();
    r.week->TryToShowSevenDaysPopup();
    EXPECT_TRUE(r.modals->modalsToPop.empty());
    // A stale popup paying the row again pays nothing.
    r.rewards->SetDailyRewardElements({}, 5, Currency::diamond);
    r.rewards->GetReward();
    EXPECT_EQ(r.rig.cm->Currency_Diamonds(), 5);
  }
  // The next day is a new reward.
  r.RunOn(2);
  r.rows[1]->CollectRowLoginReward();
  r.rewards->GetReward();
  EXPECT_EQ(r.rig.cm->Currency_Coins(), 50);
}

}  // namespace
}  // namespace ink::test
