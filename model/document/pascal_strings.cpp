/*
 * Converts between length-prefixed and zero-ended strings, and copies and compares the former.
 * Callers supply every buffer, and lengths stay within 255 because one byte holds them.
 */
#include "model/document/pascal_strings.h"

#include <algorithm>
#include <cstring>

uint8_t CToPString(const char* source, uint8_t* destination, int32_t max) {
  const size_t limit = static_cast<size_t>(std::clamp(max, 0, 255));
  const auto n = static_cast<uint8_t>(strnlen(source, limit));
  destination[0] = n;
  std::memcpy(destination + 1, source, n);
  return n;
}

void PStrToCStrInPlace(uint8_t* string) {
  if (string == nullptr) return;
  const uint8_t n = string[0];
  // Source and destination overlap by all but one byte, hence memmove; the shift frees the last
  // byte for the zero.
  std::memmove(string, string + 1, n);
  string[n] = 0;
}

void PStrToCStr(const uint8_t* source, char* destination, int32_t max) {
  const size_t n = std::min<size_t>(source[0], static_cast<size_t>(std::max(max, 0)));
  std::memcpy(destination, source + 1, n);
  destination[n] = 0;
}

void PStrCopy(uint8_t* destination, const uint8_t* source) { std::memmove(destination, source, size_t{source[0]} + 1); }

int32_t PStrCompare(const uint8_t* a, const uint8_t* b) {
  // Starting at the length byte means unequal lengths return at once, so b is not read past its
  // end.
  for (size_t i = 0; i <= a[0]; ++i) {
    if (a[i] != b[i]) return static_cast<int8_t>(a[i]) - static_cast<int8_t>(b[i]);
  }
  return 0;
}
