// Character classes and upper-casing of 16-bit codes (decimal digit, upper case, lower case), fixed by a
// table generated from the Unicode database at build time rather than by the C locale.
#pragma once

#include <cstdint>

namespace fontlib {

bool IsDecimalDigit16(uint16_t c);
bool IsUppercase16(uint16_t c);
bool IsLowercase16(uint16_t c);
// The one-character upper case of a 16-bit code, or the code itself.
uint16_t ToUppercase16(uint16_t c);

}  // namespace fontlib
