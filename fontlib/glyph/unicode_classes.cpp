/*
 * Answers character class and upper-case queries by binary search in two constant tables. Both
 * must be sorted by code, and the class ranges must not overlap, or the searches miss entries.
 */
#include "fontlib/glyph/unicode_classes.h"

#include <algorithm>
#include <iterator>

namespace fontlib {

namespace {

struct ClassRange {
  uint16_t first;
  uint16_t last;
  uint8_t bits;
};

constexpr ClassRange kRanges[] = {
#include "unicode_classes.inc"
};

struct UpperPair {
  uint16_t code;
  uint16_t upper;
};

constexpr UpperPair kUpper[] = {
#include "unicode_upper.inc"
};

uint8_t ClassBits(uint16_t c) {
  // Finds the first range that starts after c, then steps back to the one that could hold it. With
  // ranges 48-57 and 65-90, code 60 steps back to 48-57 and fails the last test, giving 0.
  auto it = std::upper_bound(std::begin(kRanges), std::end(kRanges), c,
                             [](uint16_t v, const ClassRange& r) { return v < r.first; });
  if (it == std::begin(kRanges)) return 0;
  --it;
  return c <= it->last ? it->bits : 0;
}

}  // namespace

bool IsDecimalDigit16(uint16_t c) { return (ClassBits(c) & 1) != 0; }
bool IsUppercase16(uint16_t c) { return (ClassBits(c) & 2) != 0; }
bool IsLowercase16(uint16_t c) { return (ClassBits(c) & 4) != 0; }

uint16_t ToUppercase16(uint16_t c) {
  auto it = std::lower_bound(std::begin(kUpper), std::end(kUpper), c,
                             [](const UpperPair& p, uint16_t v) { return p.code < v; });
  // lower_bound may stop at a larger code, hence the equality test.
  return it != std::end(kUpper) && it->code == c ? it->upper : c;
}

}  // namespace fontlib
