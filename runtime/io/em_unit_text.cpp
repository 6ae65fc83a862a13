/*
 * Turns fixed-point values into user-facing text and back. Output goes through the current printf
 * format, the trimming of blanks and zeros, then the separator swap; input undoes the swap before
 * parsing. Format and separator are file-level state, so a change affects later calls.
 */
#include "runtime/io/em_unit_text.h"

#include <algorithm>
#include <cstdio>

#include "runtime/io/number_text.h"
#include "runtime/numeric/em_units.h"

namespace {

constexpr const char* kDefaultNumberFormat = "%g";
// Keeps the caller's pointer, not a copy, so the string must stay alive while it is set.
const char* g_number_format = kDefaultNumberFormat;
char g_decimal_separator = '.';

void ReplaceChar(std::string& text, char from, char to) {
  if (from == to) return;
  for (char& c : text) {
    if (c == from) c = to;
  }
}

}  // namespace

void SetNumberFormat(const char* format) {
  g_number_format = format != nullptr ? format : kDefaultNumberFormat;
}

void RestoreDefaultNumberFormat() { g_number_format = kDefaultNumberFormat; }

const char* NumberFormat() { return g_number_format; }

void SetUserDecimalSeparator(char separator) {
  g_decimal_separator = separator != '\0' ? separator : '.';
}

char UserDecimalSeparator() { return g_decimal_separator; }

void SwapDecimalPointOut(std::string& text) { ReplaceChar(text, '.', g_decimal_separator); }

void SwapDecimalPointIn(std::string& text) { ReplaceChar(text, g_decimal_separator, '.'); }

void TrimLeadingBlankChars(std::string& text) {
  size_t n = 0;
  while (n < text.size() && text[n] == ' ') ++n;
  text.erase(0, n);
}

std::string FormatFixedG(Fixed v) {
  char buffer[64];
  // The format is one of the program's own, taking one double.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int n = std::snprintf(buffer, sizeof buffer, g_number_format, FixedToDouble(v));
#pragma GCC diagnostic pop
  // snprintf returns the untruncated length, hence the cap at the 63 characters stored; a negative
  // result gives empty text.
  std::string text(buffer, n < 0 ? 0 : std::min<size_t>(size_t(n), sizeof buffer - 1));
  TrimLeadingBlankChars(text);
  // Without a point the zeros count: "100" must stay. The test needs '.', so it precedes the swap;
  // "1.500" becomes "1.5".
  if (text.find('.') != std::string::npos) TrimTrailingZeros(text);
  SwapDecimalPointOut(text);
  return text;
}

std::string FormatInInternalUnits(Fixed v) {
  return FormatFixedG(FontToInternalUnits(v));
}

bool ParseInInternalUnits(std::string text, Fixed& out) {
  // Changes only the by-value copy; with ',' as separator, "1,5" is parsed as "1.5".
  SwapDecimalPointIn(text);
  Fixed value = 0;
  if (TextToFixed(text, value) != kTextNumberOk) return false;
  out = InternalToFontUnits(value);
  return true;
}
