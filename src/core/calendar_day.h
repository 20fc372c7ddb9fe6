#pragma once
// Calendar days for every daily rule (streak, missions, ticket, calendar, ad ladder): a day is a
// day number (whole days since 1970-01-01), never a day of the month, so "the 6th of another
// month" is another day and a return weeks later is a gap of weeks. The daily rules all count
// UTC days, whatever the device's time zone.

#include <cstdint>
#include <optional>

#include "core/settings_keys.h"

namespace ink {

class Clock;
class SettingsStore;

namespace days {

// The day number of an instant in the zone utcOffsetSeconds ahead of UTC (0: UTC).
int DayNumber(int64_t millisecondsSinceEpoch, int utcOffsetSeconds = 0);
// Days from `from` to `to`: 1 for consecutive days, negative when `to` is earlier (a clock set
// back).
int DaysBetween(int from, int to);
// Today's UTC day number on the game clock.
int Today(const Clock& clock);
// Milliseconds from the instant to the start of the next UTC day (the daily reset).
int64_t MillisecondsToNextDay(int64_t millisecondsSinceEpoch);

// A day stored under `key`: nothing when absent or never set (0 or below). Stores written before
// day numbers hold a day of the month (1..31): that is read as the latest such day on or before
// `today`, so an install updated mid-day keeps what it collected and its streak.
std::optional<int> ReadDay(const SettingsStore& store, const keys::IntKey& key, int today);
// The same for a plain stored value.
std::optional<int> DayFromStored(int stored, int today);

}  // namespace days
}  // namespace ink
