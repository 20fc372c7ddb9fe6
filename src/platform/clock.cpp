/*
 * Converts between epoch milliseconds and calendar fields with integer arithmetic on whole days,
 * and reads the system clock and time zone. ToCalendarTime and UtcMilliseconds rest on two inverse
 * day and date conversions that count years from March, which puts the leap day last. ParseInstant
 * uses both to check a date by a round trip.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace ink {
namespace {

constexpr int64_t kMsPerDay = 86400000;

// Rounds down instead of toward zero, so instants before 1970 land in the right day: FloorDiv(-1,
// kMsPerDay) is -1, where plain division gives 0.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a civil date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February belong to the previous March-based year. For 1970-01-01, y becomes 1969,
  // era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 = 0.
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
  // Leap days are taken out before dividing by 365. On the last day of an era, doe 146096, this
  // gives 145999 / 365 = 399 and not 400.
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
  // Within 0..86399999 even before 1970, because days was rounded down; the time fields below
  // depend on that.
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
  // Month 0 gives index -1, hence December of the year before. The day is added as an offset from
  // the first, so day 0 is the last day of the previous month.
  const int64_t monthIndex = int64_t{month} - 1;
  const int64_t y = year + FloorDiv(monthIndex, 12);
  const int64_t m = monthIndex - FloorDiv(monthIndex, 12) * 12 + 1;
  const int64_t days = DaysFromCivil(y, m, 1) + (int64_t{day} - 1);
  return days * kMsPerDay + int64_t{hour} * 3600000 + int64_t{minute} * 60000 +
         int64_t{second} * 1000 + millisecond;
}

std::optional<int64_t> ParseInstant(std::string_view text) {
  size_t pos = 0;
  // Moves pos only when all the digits are there.
  auto number = [&](size_t digits, int& out) {
    if (pos + digits > text.size()) return false;
    int v = 0;
    for (size_t i = 0; i < digits; ++i) {
      const char c = text[pos + i];
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    pos += digits;
    out = v;
    return true;
  };
  auto literal = [&](char c) {
    if (pos < text.size() && text[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  };
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  if (!number(4, y) || !literal('-') || !number(2, mo) || !literal('-') || !number(2, d))
    return std::nullopt;
  if (!literal('T') && !literal(' ')) return std::nullopt;
  if (!number(2, h) || !literal(':') || !number(2, mi)) return std::nullopt;
  if (literal(':') && !number(2, sec)) return std::nullopt;
  int offsetMinutes = 0;
  if (pos < text.size()) {
    if (literal('Z')) {
    } else if (text[pos] == '+' || text[pos] == '-') {
      const int sign = text[pos++] == '-' ? -1 : 1;
      int oh = 0, om = 0;
      if (!number(2, oh)) return std::nullopt;
      // The colon is optional, so the result is ignored: "-05:30" and "-0530" both give -330
      // minutes.
      literal(':');
      if (!number(2, om) || oh > 14 || om > 59) return std::nullopt;
      offsetMinutes = sign * (oh * 60 + om);
    } else {
      return std::nullopt;
    }
  }
  if (pos != text.size()) return std::nullopt;
  if (y < 1970 || mo < 1 || mo > 12 || h > 23 || mi > 59 || sec > 59 || d < 1) return std::nullopt;
  // A day past the month's end (30 February) is refused, not rolled over.
  if (ToCalendarTime(UtcMilliseconds(y, mo, d)).day != d) return std::nullopt;
  // Local time minus its offset is UTC: 10:00 at +02:00 becomes 08:00.
  return UtcMilliseconds(y, mo, d, h, mi, sec) - int64_t{offsetMinutes} * 60000;
}

int64_t SystemClock::NowMilliseconds() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int SystemClock::UtcOffsetSeconds(int64_t millisecondsSinceEpoch) const {
  const std::time_t seconds = static_cast<std::time_t>(millisecondsSinceEpoch / 1000);
  std::tm local{};
  // The offset is the one in force at the given instant, daylight saving included; a failed
  // conversion counts as UTC.
  if (!localtime_r(&seconds, &local)) return 0;
  return static_cast<int>(local.tm_gmtoff);
}

}  // namespace ink
