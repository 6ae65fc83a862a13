// One kerning pair as the kern feature writer collects a font's kerning: the two glyph
// indices and the value. Pairs order by the size of their value, smaller first; pairs of the
// same size by right glyph, then left glyph, then sign (the negative first), so that any
// collection of pairs sorts into one order.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <tuple>

namespace fontlib::layout {

struct KERN_FEATURE_PAIR {
  uint32_t left = 0;
  uint32_t right = 0;
  int32_t value = 0;

  KERN_FEATURE_PAIR(uint32_t leftGlyph, uint32_t rightGlyph, int32_t kerning)
      : left(leftGlyph), right(rightGlyph), value(kerning) {}

  bool operator<(const KERN_FEATURE_PAIR& other) const {
    const int64_t size = std::llabs(value), otherSize = std::llabs(other.value);
    return std::tie(size, right, left, value) < std::tie(otherSize, other.right, other.left, other.value);
  }
};

}  // namespace fontlib::layout
