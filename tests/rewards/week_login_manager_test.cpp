// The login streak behind the seven-day calendar: counting once a day, a missed day, a new month,
// and never more rows than delivered rewards.

#include "rewards/week_login_manager.h"

#include <gtest/gtest.h>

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

TEST(WeekLoginManager, CountsTheStreakOncePerDayAndDrawsTheRows) {
  using S = WeekRowState;
  struct Case {
    const char* name;
    int streak, lastLogged, added, lastCollected, today;
    std::vector<S> rows;  // first three rows as drawn
    int storedStreak;
  };
  // The rows follow the streak as it was before today is counted: on "next day" a streak of 1
  // draws row 0 as over and row 1 as active, and then 2 is stored. "Same day again" has today in
  // the added field, so 2 stays 2. Going from 3 to 5 skips a day and resets to 0, while 31 to 1 is
  // a lower number and counts as the following day.
  const Case cases[] = {
      {"first day", 0, 1, 0, 0, 1, {S::Active, S::Upcoming, S::Upcoming}, 1},
      {"next day", 1, 4, 4, 0, 5, {S::Over, S::Active, S::Upcoming}, 2},
      {"same day again", 2, 5, 5, 0, 5, {S::Over, S::Over, S::Active}, 2},
      {"collected today", 1, 5, 5, 5, 5, {S::Over, S::Over, S::Upcoming}, 1},
      {"a missed day resets", 3, 3, 3, 0, 5, {S::Active, S::Upcoming, S::Upcoming}, 0},
      {"a new month is no gap", 2, 31, 31, 0, 1, {S::Over, S::Over, S::Active}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.clock.SetUtc(2026, 12, c.today, 9);
    keys::Write(*rig.store, keys::kLoginRowStreak, c.streak);
    keys::Write(*rig.store, keys::kLastDayLogged, c.lastLogged);
    keys::Write(*rig.store, keys::kHasAlreadyAddedToLoginStreak, c.added);
    keys::Write(*rig.store, keys::kLastDayRewardCollected, c.lastCollected);
    // Built inside the loop, so each manager is destroyed before the next one registers itself as
    // Instance. The check after the loop shows that the destructor clears the pointer.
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
