#include "core/calendar_day.h"

#include "platform/clock.h"
#include "platform/settings_store.h"

namespace ink::days {
namespace {

constexpr int64_t kMsPerDay = 86400000;

int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// The oldest layout kept days of the month; nothing real is that close to 1970.
constexpr int kLastDayOfMonth = 31;

}  // namespace

int DayNumber(int64_t millisecondsSinceEpoch, int utcOffsetSeconds) {
  return static_cast<int>(
      FloorDiv(millisecondsSinceEpoch + int64_t{utcOffsetSeconds} * 1000, kMsPerDay));
}

int DaysBetween(int from, int to) {
  return static_cast<int>(int64_t{to} - int64_t{from});
}

int Today(const Clock& clock) {
  return DayNumber(clock.NowMilliseconds());
}

int64_t MillisecondsToNextDay(int64_t millisecondsSinceEpoch) {
  return (int64_t{DayNumber(millisecondsSinceEpoch)} + 1) * kMsPerDay - millisecondsSinceEpoch;
}

std::optional<int> DayFromStored(int stored, int today) {
  if (stored <= 0) return std::nullopt;
  if (stored > kLastDayOfMonth) return stored;
  // A day of the month: walk back at most two months to the latest day that has it.
  for (int day = today; day > today - 62; --day) {
    if (ToCalendarTime(int64_t{day} * kMsPerDay).day == stored) return day;
  }
  return std::nullopt;
}

std::optional<int> ReadDay(const SettingsStore& store, const keys::IntKey& key, int today) {
  if (!store.HasKey(key.name)) return std::nullopt;
  return DayFromStored(store.GetInt(key.name, 0), today);
}

}  // namespace ink::days
