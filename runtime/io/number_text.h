// Conversions between numbers and their texts, as dialogs and text files use them. The
// decimal separator inside the program is "."; callers convert to and from the user's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/numeric/decimal_text.h"  // TrimTrailingZeros
#include "runtime/numeric/fixed.h"

// Results of TextToFixed.
enum TextToFixedCode : int16_t {
  kTextNumberOk = 0,
  kTextNumberTooLarge = 1,
  kTextNumberTooSmall = 2,
  kTextNotANumber = 3,
};

// Parses a decimal number ("," also separates the fraction, blanks inside the integer part
// are skipped, only the first 6 fraction digits count). `out` receives 0, or 0x7FFFFFFF /
// 0x80000001 when the integer part is too large.
int16_t TextToFixed(std::string_view text, Fixed& out);


std::string FixedToText3(Fixed v);   // "%1.3f", trimmed
std::string FixedToText2(Fixed v);   // "%1.2f" of the value moved away from 0 by half a unit
std::string FormatDouble6(double x); // "%1.6f", trimmed
std::string FormatShortDecimal(int16_t v);
std::string FormatLongDecimal(int32_t v);
