/*
 * Converts between millisecond instants and calendar fields by counting days from 1970-01-01 in
 * integer arithmetic. ToCalendarTime splits an instant into a day number and a remainder that is
 * never negative, and UtcMilliseconds goes the other way. SystemClock supplies the current instant
 * and the zone offset, which Clock::LocalNow passes into that conversion.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace ink {
namespace {

constexpr int64_t kMsPerDay = 86400000;

// Rounds towards minus infinity, where / rounds towards zero. One millisecond before 1970 gives
// day -1, not 0, and so lands on 31 December 1969.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a civil date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // The year is taken to start in March, so January and February belong to the year before and the
  // leap day comes last.
  y -= m <= 2;
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int& m, int& d) {
  z += 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2);
}

}  // namespace

CalendarTime ToCalendarTime(int64_t millisecondsSinceEpoch, int utcOffsetSeconds) {
  const int64_t shifted = millisecondsSinceEpoch + int64_t{utcOffsetSeconds} * 1000;
  const int64_t days = FloorDiv(shifted, kMsPerDay);
  const int64_t msOfDay = shifted - days * kMsPerDay;

  CalendarTime t;
  int64_t year = 0;
  CivilFromDays(days, year, t.month, t.day);
  t.year = static_cast<int>(year);
  t.hour = static_cast<int>(msOfDay / 3600000);
  t.minute = static_cast<int>(msOfDay / 60000 % 60);
  t.second = static_cast<int>(msOfDay / 1000 % 60);
  t.millisecond = static_cast<int>(msOfDay % 1000);
  t.dayOfYear = static_cast<int>(days - DaysFromCivil(year, 1, 1) + 1);
  // 1970-01-01 was a Thursday.
  t.dayOfWeek = static_cast<int>(days + 4 - FloorDiv(days + 4, 7) * 7);
  t.millisecondsSinceEpoch = millisecondsSinceEpoch;
  return t;
}

int64_t UtcMilliseconds(int year, int month, int day, int hour, int minute, int second,
                        int millisecond) {
  const int64_t monthIndex = int64_t{month} - 1;
  // Month 13 of 2023 has index 12 and becomes January 2024; month 0 has index -1 and becomes
  // December of the year before.
  const int64_t y = year + FloorDiv(monthIndex, 12);
  const int64_t m = monthIndex - FloorDiv(monthIndex, 12) * 12 + 1;
  const int64_t days = DaysFromCivil(y, m, 1) + (int64_t{day} - 1);
  return days * kMsPerDay + int64_t{hour} * 3600000 + int64_t{minute} * 60000 +
         int64_t{second} * 1000 + millisecond;
}

int64_t SystemClock::NowMilliseconds() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int SystemClock::UtcOffsetSeconds(int64_t millisecondsSinceEpoch) const {
  const std::time_t seconds = static_cast<std::time_t>(millisecondsSinceEpoch / 1000);
  std::tm local{};
  // Without a local time the offset falls back to UTC.
  if (!localtime_r(&seconds, &local)) return 0;
  return static_cast<int>(local.tm_gmtoff);
}

}  // namespace ink
