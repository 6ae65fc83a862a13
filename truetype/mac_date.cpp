#include "truetype/mac_date.h"

#include "truetype/truetype_context.h"

namespace truetype {

void SetClockForTesting(ClockFunction clock) { TrueType().clock = clock; }

int64_t CurrentTime() {
  const ClockFunction clock = TrueType().clock;
  return clock ? clock() : static_cast<int64_t>(std::time(nullptr));
}

int64_t MacEpochOffset() {
  const std::time_t t = static_cast<std::time_t>(CurrentTime());
  std::tm local{};
  std::tm utc{};
  localtime_r(&t, &local);
  gmtime_r(&t, &utc);
  const std::time_t l = std::mktime(&local);
  const std::time_t g = std::mktime(&utc);
  return 2082844800LL + static_cast<int64_t>(l - g);
}

// The date keeps all 64 bits, so that dates after 2040 do not wrap.
void TimeToMacDate(MacDate* date, int64_t t) {
  const auto v = static_cast<uint64_t>(t + MacEpochOffset());
  date->low = static_cast<uint32_t>(v);
  date->high = static_cast<uint32_t>(v >> 32);
}

int64_t MacDateToTime(const MacDate& date) {
  if (date.IsZero()) return 0;
  const auto v = static_cast<int64_t>((uint64_t(date.high) << 32) | date.low);
  return v - MacEpochOffset();
}

}  // namespace truetype
