// Converted lengths remembered by the value they were converted from, for a walk that
// converts the same few values again and again (a font's outlines repeat their coordinates)
// while the conversion stays the same. A small table keyed by a hash of the value: a value
// found there answers at once, any other is converted and takes its place.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/numeric/fixed.h"

namespace bridge {

class LengthMemo {
 public:
  // Forgets every value: the conversion changes from here on.
  void Clear() {
    for (Entry& e : entries_) e.used = false;
  }
  // The converted value of v: remembered, or convert(v) remembered from now on.
  template <typename Convert>
  int32_t Get(Fixed v, Convert convert) {
    const auto bits = static_cast<uint32_t>(v);
    // A multiplicative hash: lengths are mostly whole units or simple fractions of one, whose
    // low bits are all zero.
    Entry& e = entries_[(bits * 0x9E3779B1u) >> (32 - kBits)];
    if (e.used && e.key == v) return e.value;
    e = {v, convert(v), true};
    return e.value;
  }

 private:
  static constexpr uint32_t kBits = 12, kEntries = 1u << kBits;
  struct Entry {
    Fixed key = 0;
    int32_t value = 0;
    bool used = false;
  };
  std::array<Entry, kEntries> entries_{};
};

}  // namespace bridge
