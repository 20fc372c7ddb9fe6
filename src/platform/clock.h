#pragma once
// Wall-clock time for the daily features: UTC and local calendar fields. Game code takes a
// Clock& so tests can pass a FakeClock and set the day they need.

#include <cstdint>
#include <optional>
#include <string_view>

namespace ink {

struct CalendarTime {
  int year = 1970;
  int month = 1;                       // 1..12
  int day = 1;                         // day of the month, 1..31
  int hour = 0;                        // 0..23
  int minute = 0;                      // 0..59
  int second = 0;                      // 0..59
  int millisecond = 0;                 // 0..999
  int dayOfYear = 1;                   // 1..366 (1 January is 1)
  int dayOfWeek = 4;                   // 0 Sunday .. 6 Saturday
  int64_t millisecondsSinceEpoch = 0;  // the instant, always in UTC
};

// Calendar fields of an instant shifted by utcOffsetSeconds (0 gives UTC). Pure arithmetic on
// the proleptic Gregorian calendar, valid for any instant.
CalendarTime ToCalendarTime(int64_t millisecondsSinceEpoch, int utcOffsetSeconds = 0);

// The instant of a UTC calendar time; out-of-range fields roll over (month 13 is next January).
int64_t UtcMilliseconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                        int millisecond = 0);

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t NowMilliseconds() const = 0;  // since 1970-01-01T00:00:00Z
  // How far local time is ahead of UTC at the given instant.
  virtual int UtcOffsetSeconds(int64_t millisecondsSinceEpoch) const = 0;

  CalendarTime UtcNow() const { return ToCalendarTime(NowMilliseconds()); }
  CalendarTime LocalNow() const {
    const int64_t now = NowMilliseconds();
    return ToCalendarTime(now, UtcOffsetSeconds(now));
  }
};

// The machine's clock and time zone.
class SystemClock final : public Clock {
 public:
  int64_t NowMilliseconds() const override;
  int UtcOffsetSeconds(int64_t millisecondsSinceEpoch) const override;
};

// The machine's clock set to read `startMilliseconds` when made, running on from there with the
// machine's time zone: a chosen day for trying the daily rules on the shipped program.
class ShiftedClock final : public Clock {
 public:
  explicit ShiftedClock(int64_t startMilliseconds)
      : shift_(startMilliseconds - system_.NowMilliseconds()) {}
  int64_t NowMilliseconds() const override { return system_.NowMilliseconds() + shift_; }
  int UtcOffsetSeconds(int64_t millisecondsSinceEpoch) const override {
    return system_.UtcOffsetSeconds(millisecondsSinceEpoch);
  }

 private:
  SystemClock system_;
  int64_t shift_;
};

// "2027-03-06T10:00", with optional seconds and a zone ("Z", "+02:00", "-0530"; none is UTC), as
// an instant; nothing when the text is not a valid date and time.
std::optional<int64_t> ParseInstant(std::string_view text);

// A clock that stands still until told otherwise, with a fixed local offset.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(int64_t millisecondsSinceEpoch = 0, int utcOffsetSeconds = 0)
      : now_(millisecondsSinceEpoch), offset_(utcOffsetSeconds) {}

  int64_t NowMilliseconds() const override { return now_; }
  int UtcOffsetSeconds(int64_t) const override { return offset_; }

  void Set(int64_t millisecondsSinceEpoch) { now_ = millisecondsSinceEpoch; }
  void SetUtc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
              int millisecond = 0) {
    now_ = UtcMilliseconds(year, month, day, hour, minute, second, millisecond);
  }
  void Advance(int64_t milliseconds) { now_ += milliseconds; }
  void AdvanceSeconds(double seconds) { now_ += static_cast<int64_t>(seconds * 1000.0); }
  void SetUtcOffsetSeconds(int seconds) { offset_ = seconds; }

 private:
  int64_t now_;
  int offset_;
};

}  // namespace ink
