#pragma once
// sfnt dates: 64-bit counts of seconds since 1904-01-01, counted in local time.

#include <cstdint>
#include <ctime>

namespace truetype {

struct MacDate {
  uint32_t low = 0;
  uint32_t high = 0;
  bool IsZero() const { return low == 0 && high == 0; }
  bool operator==(const MacDate&) const = default;
};

// Seconds from 1904-01-01 to 1970-01-01 plus the local zone's offset from UTC.
int64_t MacEpochOffset();
void TimeToMacDate(MacDate* date, int64_t t);
int64_t MacDateToTime(const MacDate& date);

// The clock the tables read "now" from; tests install a fixed one (null restores the system
// clock).
using ClockFunction = int64_t (*)();
void SetClockForTesting(ClockFunction clock);
int64_t CurrentTime();

}  // namespace truetype
