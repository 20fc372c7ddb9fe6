/*
 * Checks the conversion between epoch milliseconds and calendar fields, then the two clocks built
 * on it. Known instants are converted with a UTC offset and, where that offset is zero, back
 * again. The fake clock is moved by hand across midnight, and the system clock is compared with
 * the standard library's clock under a temporary time zone.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

using ink::CalendarTime;

TEST(Clock, CalendarFieldsOfKnownInstants) {
  struct Case {
    int64_t ms;
    int offset;
    int year, month, day, hour, minute, second, millisecond, dayOfYear, dayOfWeek;
  };
  // Days of the year start at 1 and weekdays count from Sunday as 0, so Thursday 1 January 1970 is
  // 1 and 4. Negative instants round down: -1 ms is the last millisecond of 1969. With offset
  // 7200, 23:30 on 31 December becomes 01:30 on day 1 of 2025.
  const Case cases[] = {
      {0, 0, 1970, 1, 1, 0, 0, 0, 0, 1, 4},
      {-1, 0, 1969, 12, 31, 23, 59, 59, 999, 365, 3},
      {1709208000000, 0, 2024, 2, 29, 12, 0, 0, 0, 60, 4},     // leap day
      {1735687800000, 0, 2024, 12, 31, 23, 30, 0, 0, 366, 2},  // last day of a leap year
      {1735687800000, 7200, 2025, 1, 1, 1, 30, 0, 0, 1, 3},    // local time already in 2025
      {1735687800000, -12 * 3600, 2024, 12, 31, 11, 30, 0, 0, 366, 2},
      {-2203891200000, 0, 1900, 3, 1, 0, 0, 0, 0, 60, 4},  // 1900 was not a leap year
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ms << " offset " << c.offset);
    const CalendarTime t = ink::ToCalendarTime(c.ms, c.offset);
    EXPECT_EQ(t.year, c.year);
    EXPECT_EQ(t.month, c.month);
    EXPECT_EQ(t.day, c.day);
    EXPECT_EQ(t.hour, c.hour);
    EXPECT_EQ(t.minute, c.minute);
    EXPECT_EQ(t.second, c.second);
    EXPECT_EQ(t.millisecond, c.millisecond);
    EXPECT_EQ(t.dayOfYear, c.dayOfYear);
    EXPECT_EQ(t.dayOfWeek, c.dayOfWeek);
    // The instant stays in UTC; the offset shifts only the calendar fields.
    EXPECT_EQ(t.millisecondsSinceEpoch, c.ms);
    // UtcMilliseconds reads its fields as UTC, so it undoes the conversion only for rows without
    // an offset.
    if (c.offset == 0) {
      EXPECT_EQ(
          ink::UtcMilliseconds(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond),
          c.ms);
    }
  }
  // Out-of-range months roll over into the next year.
  EXPECT_EQ(ink::UtcMilliseconds(2024, 13, 1), ink::UtcMilliseconds(2025, 1, 1));
}

TEST(Clock, FakeClockIsSetAndAdvancedByHand) {
  ink::FakeClock clock;
  clock.SetUtc(2026, 12, 18, 23, 59, 59, 500);
  clock.SetUtcOffsetSeconds(-3600);
  const ink::Clock& asClock = clock;
  EXPECT_EQ(asClock.UtcNow().day, 18);
  EXPECT_EQ(asClock.LocalNow().hour, 22);
  // Completes the second: UTC reaches 00:00 on the 19th while local time, an hour behind, is 23:00
  // on the 18th.
  clock.Advance(500);
  EXPECT_EQ(asClock.UtcNow().day, 19);
  EXPECT_EQ(asClock.UtcNow().hour, 0);
  EXPECT_EQ(asClock.LocalNow().day, 18);
  clock.AdvanceSeconds(3600);
  EXPECT_EQ(asClock.LocalNow().day, 19);
}

// Sets TZ for one test and puts the old value back.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    // Makes the C library read the changed TZ.
    tzset();
  }
  ~ScopedTimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST(Clock, SystemClockUsesTheMachineClockAndTimeZone) {
  ink::SystemClock clock;
  using namespace std::chrono;
  const int64_t before =
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  // Taken between two readings of the same clock, so it must lie between them.
  const int64_t now = clock.NowMilliseconds();
  const int64_t after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);

  // POSIX zone strings need no time-zone database: "XYZ-3" is three hours ahead of UTC.
  ScopedTimeZone zone("XYZ-3");
  // The clock was built before TZ changed, so the offset has to be looked up at the call, not kept
  // from construction.
  EXPECT_EQ(clock.UtcOffsetSeconds(now), 3 * 3600);
  const CalendarTime local = ink::ToCalendarTime(now, 3 * 3600);
  // LocalNow reads the time again, so only the coarse fields are compared with the earlier
  // instant.
  EXPECT_EQ(clock.LocalNow().year, local.year);
  EXPECT_EQ(clock.LocalNow().dayOfYear, local.dayOfYear);
}

}  // namespace
