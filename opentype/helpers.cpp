/*
 * Formats table tags and dates and passes progress on to the application's progress service.
 * `Progress` keeps no counts of its own: its calls go straight to bar 0, and opening also sets a
 * maximum of 0 on bar 1.
 */
#include "opentype/helpers.h"

#include <cstdio>
#include <ctime>

#include "runtime/io/progress_service.h"

namespace otf {

std::string TagToText(std::uint32_t tag) {
  // The high byte comes first, so 0x4F532F32 gives OS/2 in quotes: six characters and a
  // terminator.
  char text[16];
  std::snprintf(text, sizeof text, "\"%c%c%c%c\"", char(tag >> 24), char(tag >> 16), char(tag >> 8),
                char(tag));
  return text;
}

namespace {
// Seconds from 1904-01-01 to 1970-01-01.
constexpr std::int64_t kEpoch1904 = 2082844800;
}  // namespace

void NowAsLongDateTime(std::uint64_t* out) {
  if (out == nullptr) return;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The local calendar time counted as if it were universal time.
  *out = std::uint64_t(std::int64_t(timegm(&local)) + kEpoch1904);
}

void CurrentYearText(char* buffer, std::size_t size) {
  if (buffer == nullptr || size == 0) return;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::snprintf(buffer, size, "%d", local.tm_year + 1900);
}

Progress& Progress::Instance() {
  static Progress progress;
  return progress;
}

void Progress::Open(std::int32_t steps) {
  ProgressSetMax(0, steps, true);
  ProgressSetMax(1, 0, true);
  Pump();
}

void Progress::Advance(std::int32_t steps) { ProgressAdvance(0, steps); }

void Progress::SetFraction(std::int32_t numerator, std::int32_t denominator) {
  // The denominator is settled first because the numerator is clamped against it: 5 of 0 becomes 1
  // of 1.
  if (denominator <= 0) denominator = 1;
  if (numerator < 0) numerator = 0;
  if (numerator > denominator) numerator = denominator;
  ProgressSetMax(0, denominator, false);
  ProgressSetValue(0, numerator);
  Pump();
}

void Progress::Pump() { ProgressAdvance(0, 0); }

}  // namespace otf
