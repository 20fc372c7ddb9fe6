// Calendar day numbers for the daily rules: month and year ends, a leap day, time zones and a
// change of daylight saving, the gaps the rules look at, a clock set back, and the days of the
// month older stores kept.

#include "core/calendar_day.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/settings_store.h"

namespace ink {
namespace {

int Day(int y, int m, int d, int hour = 12, int minute = 0, int offset = 0) {
  return days::DayNumber(UtcMilliseconds(y, m, d, hour, minute), offset);
}

TEST(CalendarDay, DayNumbersAndTheDaysBetweenThem) {
  EXPECT_EQ(Day(1970, 1, 1, 0), 0);
  EXPECT_EQ(days::DayNumber(-1), -1);  // the last millisecond of 1969
  EXPECT_EQ(Day(2027, 3, 6, 10), 20883);
  struct Case {
    const char* name;
    int from, to;
    int gap;
  };
  const Case cases[] = {
      {"the same day, morning and night", Day(2027, 3, 6, 0, 0), Day(2027, 3, 6, 23, 59), 0},
      {"a month's end", Day(2027, 1, 31, 23, 59), Day(2027, 2, 1, 0, 0), 1},
      {"a year's end", Day(2026, 12, 31, 23, 59), Day(2027, 1, 1, 0, 1), 1},
      {"into a leap day", Day(2028, 2, 28), Day(2028, 2, 29), 1},
      {"out of a leap day", Day(2028, 2, 29), Day(2028, 3, 1), 1},
      {"no leap day in 2027", Day(2027, 2, 28), Day(2027, 3, 1), 1},
      {"two days", Day(2027, 3, 6), Day(2027, 3, 8), 2},
      {"a week", Day(2027, 3, 6), Day(2027, 3, 13), 7},
      {"the same day of the next month", Day(2027, 3, 6), Day(2027, 4, 6), 31},
      {"7 January to 6 March", Day(2027, 1, 7), Day(2027, 3, 6), 58},
      {"the 10th to the 11th of the next month", Day(2027, 1, 10), Day(2027, 2, 11), 32},
      {"a clock set back", Day(2027, 3, 6), Day(2027, 3, 4), -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(days::DaysBetween(c.from, c.to), c.gap);
  }
}

TEST(CalendarDay, TodayIsTheUtcDayWhateverTheLocalZoneSays) {
  // 23:30 UTC: already tomorrow at +02:00, still today at -10:00.
  EXPECT_EQ(Day(2027, 3, 6, 23, 30, 2 * 3600), Day(2027, 3, 7));
  EXPECT_EQ(Day(2027, 3, 6, 23, 30, -10 * 3600), Day(2027, 3, 6));
  FakeClock clock;
  for (int offset : {-10 * 3600, 0, 5 * 3600 + 1800, 14 * 3600}) {
    SCOPED_TRACE(offset);
    clock.SetUtcOffsetSeconds(offset);
    clock.SetUtc(2027, 3, 6, 23, 30);
    EXPECT_EQ(days::Today(clock), Day(2027, 3, 6));
    clock.SetUtc(2027, 3, 7, 0, 30);
    EXPECT_EQ(days::Today(clock), Day(2027, 3, 7));
  }
  // Summer time starts (the local offset goes from +1 h to +2 h overnight): one day passes.
  clock.SetUtcOffsetSeconds(3600);
  clock.SetUtc(2027, 3, 27, 22, 30);
  const int before = days::Today(clock);
  clock.SetUtcOffsetSeconds(7200);
  clock.SetUtc(2027, 3, 28, 22, 30);
  EXPECT_EQ(days::DaysBetween(before, days::Today(clock)), 1);
  // The countdown counts to the UTC midnight the day changes at.
  EXPECT_EQ(days::MillisecondsToNextDay(UtcMilliseconds(2027, 3, 6, 23, 59, 59)), 1000);
  EXPECT_EQ(days::MillisecondsToNextDay(UtcMilliseconds(2027, 3, 6)), 86400000);
}

TEST(CalendarDay, StoredDaysOfTheMonthFromOlderStores) {
  const int jan24 = Day(2027, 1, 24);
  struct Case {
    const char* name;
    int stored, today;
    std::optional<int> day;
  };
  const Case cases[] = {
      {"never set", 0, jan24, std::nullopt},
      {"the -1 default", -1, jan24, std::nullopt},
      {"today's day of the month", 24, jan24, jan24},
      {"an earlier day this month", 3, jan24, Day(2027, 1, 3)},
      {"a later day of the month is last month's", 25, jan24, Day(2026, 12, 25)},
      {"the 31st seen on 1 March", 31, Day(2027, 3, 1), Day(2027, 1, 31)},
      {"a day number is itself", jan24 - 58, jan24, jan24 - 58},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(days::DayFromStored(c.stored, c.today), c.day);
  }
  auto store = SettingsStore::InMemory();
  EXPECT_EQ(days::ReadDay(*store, keys::kLastDayLogged, jan24), std::nullopt);  // default 1
  store->SetInt(keys::kLastDayLogged.name, jan24 - 1);
  EXPECT_EQ(days::ReadDay(*store, keys::kLastDayLogged, jan24), jan24 - 1);
}

}  // namespace
}  // namespace ink
