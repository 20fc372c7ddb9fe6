// The login streak behind the seven-day calendar: counting once a day, a missed day, a day
// collected, and never more rows than delivered rewards.

#include "rewards/week_login_manager.h"

#include <gtest/gtest.h>

#include "core/calendar_day.h"
#include "core/settings_keys.h"
#include "platform/clock.h"
#include "platform/settings_store.h"

namespace ink {
namespace {

// Makes n coin rewards with rising amounts, so Rewards(3) gives 10, 20 and 30, and Rewards(0) an
// empty list.
SevenDayLoginData Rewards(int n) {
  SevenDayLoginData d;
  for (int i = 0; i < n; ++i) d.WeekRowRewards.push_back({Currency::coin, 10 * (i + 1), i + 1});
  return d;
}

// The manager gets a store and a clock and no scene. Services holds plain pointers to both, so
// they must live as long as the manager.
struct Rig {
  std::unique_ptr<SettingsStore> store = SettingsStore::InMemory();
  FakeClock clock;
  Services services;
  Rig() {
    services.settings = store.get();
    services.clock = &clock;
  }
};

// Drawing only reads the streak; collecting a row is what counts a day (daily_rewards_test).
TEST(WeekLoginManager, DrawsTheRowsFromTheDaysCollectedInARow) {
  using S = WeekRowState;
  constexpr int kNone = -1000;  // the key is absent
  struct Case {
    const char* name;
    int streak, lastLogged, collected;  // days relative to today
    std::vector<S> rows;                // first three rows as drawn
    int storedStreak;
  };
  const Case cases[] = {
      {"first day", 0, kNone, kNone, {S::Active, S::Upcoming, S::Upcoming}, 0},
      {"collected yesterday", 1, -1, -1, {S::Over, S::Active, S::Upcoming}, 1},
      {"played today, collected yesterday", 2, 0, -1, {S::Over, S::Over, S::Active}, 2},
      {"collected today", 2, 0, 0, {S::Over, S::Over, S::Upcoming}, 2},
      {"a missed day starts again", 3, -2, -2, {S::Active, S::Upcoming, S::Upcoming}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.clock.SetUtc(2026, 12, 5, 9);
    const int today = days::Today(rig.clock);
    keys::Write(*rig.store, keys::kLoginRowStreak, c.streak);
    if (c.lastLogged != kNone) keys::Write(*rig.store, keys::kLastDayLogged, today + c.lastLogged);
    if (c.collected != kNone)
      keys::Write(*rig.store, keys::kHasReceivedDailyRowReward, today + c.collected);
    WeekLoginManager m(rig.services);
    EXPECT_EQ(WeekLoginManager::Instance, &m);
    m.SetWeekRowRewards(Rewards(7));
    ASSERT_EQ(m.rowStates.size(), 7u);
    EXPECT_EQ(std::vector<S>(m.rowStates.begin(), m.rowStates.begin() + 3), c.rows);
    EXPECT_EQ(keys::Read(*rig.store, keys::kLoginRowStreak), c.storedStreak);
  }
  EXPECT_EQ(WeekLoginManager::Instance, nullptr);
}

TEST(WeekLoginManager, ShortRewardListsAreNeverReadPastTheirEnd) {
  Rig rig;
  rig.clock.SetUtc(2026, 12, 3, 9);
  WeekLoginManager m(rig.services);
  m.SetWeekRowRewards(Rewards(3));
  EXPECT_EQ(m.rowStates.size(), 3u);
  // The same manager receives a shorter list, so the three old row states must be dropped and not
  // kept.
  m.SetWeekRowRewards(Rewards(0));
  EXPECT_TRUE(m.rowStates.empty());
}

}  // namespace
}  // namespace ink
