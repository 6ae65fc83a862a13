// Number texts.
#include "runtime/io/number_text.h"

#include <cstdio>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Largest integer part that may still take one more digit.
constexpr int32_t kMaxBeforeDigit = 3276;
// Fraction digits beyond this many are ignored.
constexpr int kFractionDigits = 6;

// Runs snprintf a second time only when the text outgrows the stack buffer, and returns an empty
// string if formatting fails.
std::string Format(const char* format, double value) {
  char buffer[64];
  int n = std::snprintf(buffer, sizeof buffer, format, value);
  if (n < 0) return {};
  // snprintf reports the full length without the terminator, so a result of exactly 64 has already
  // been cut short and takes the long path.
  if (n < static_cast<int>(sizeof buffer)) return std::string(buffer, size_t(n));
  std::string big(size_t(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), format, value);
  big.resize(size_t(n));
  return big;
}

std::string Trimmed(std::string text) {
  TrimTrailingZeros(text);
  return text;
}

}  // namespace

// Checks the whole text first, then converts, so a bad character anywhere leaves `out` at 0. Text
// with no digits gives 0 and kTextNumberOk.
int16_t TextToFixed(std::string_view text, Fixed& out) {
  out = 0;
  size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  const std::string_view rest = text.substr(start);

  int points = 0, commas = 0;
  bool negative = false;
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '-' || c == '+') {
      if (i != 0) return kTextNotANumber;  // a sign only first, so only once
      negative = c == '-';
    } else if (c == '.') {
      if (++points > 1) return kTextNotANumber;
    } else if (c == ',') {
      if (++commas > 1) return kTextNotANumber;
    } else if (!IsDigit(c) && !IsBlank(c)) {
      return kTextNotANumber;
    }
  }

  size_t i = 0;
  int16_t value = 0;
  bool overflow = false;
  for (; i < rest.size(); ++i) {
    char c = rest[i];
    if (IsBlank(c) || c == '-' || c == '+') continue;
    if (!IsDigit(c)) break;
    // Stops before the multiplication can wrap past recognition. At 3276 one more digit still fits
    // up to 7; 8 or 9 wraps negative and is caught below.
    if (value > kMaxBeforeDigit) {
      overflow = true;
      continue;
    }
    value = static_cast<int16_t>(value * 10 + (c - '0'));
    if (value < 0) overflow = true;
  }
  if (overflow) {
    out = negative ? kFixedMin : kFixedMax;
    return negative ? kTextNumberTooSmall : kTextNumberTooLarge;
  }
  const int32_t integer_part = static_cast<int32_t>(static_cast<uint32_t>(value) << 16);
  if (i >= rest.size() || (rest[i] != '.' && rest[i] != ',')) {
    out = negative ? -integer_part : integer_part;
    return kTextNumberOk;
  }

  uint32_t f = 0, scale = 1;
  int digits = 0;
  for (++i; i < rest.size() && IsDigit(rest[i]); ++i) {
    // Surplus digits are consumed but change neither `f` nor `scale`, which keeps `scale` at
    // 1000000 or less.
    if (digits++ >= kFractionDigits) continue;
    f = f * 10 + uint32_t(rest[i] - '0');
    scale *= 10;
  }
  uint32_t last_bit = 0;
  // Halves both terms until `f << 16` fits 32 bits. "0.999999" ends as 31249 / 31250 with
  // `last_bit` 1; adding that half back yields 65535 instead of 65534.
  while (f > 0x7FFF) {
    last_bit = f & 1;
    f >>= 1;
    scale >>= 1;
  }
  uint32_t numerator = (f << 16) + (last_bit ? 0x8000u : 0u);
  uint32_t fraction = (numerator + scale / 2) / scale;
  int32_t result = static_cast<int32_t>(static_cast<uint32_t>(integer_part) + fraction);
  out = negative ? -result : result;
  return kTextNumberOk;
}

std::string FixedToText3(Fixed v) { return Trimmed(Format("%1.3f", FixedToDouble(v))); }

// The nudge restores decimal ties that Fixed stores slightly low: 0.015 is held as 983/65536,
// about 0.014999, and would otherwise print as 0.01, not 0.02.
std::string FixedToText2(Fixed v) {
  constexpr double kHalfUnit = 7.6293945e-6;
  double x = FixedToDouble(v);
  x += x < 0 ? -kHalfUnit : kHalfUnit;
  return Trimmed(Format("%1.2f", x));
}

// A double may be huge: 1e100 needs 108 characters, which Format's second pass handles.
std::string FormatDouble6(double x) { return Trimmed(Format("%1.6f", x)); }

std::string FormatShortDecimal(int16_t v) { return std::to_string(v); }
std::string FormatLongDecimal(int32_t v) { return std::to_string(v); }
