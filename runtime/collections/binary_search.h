// The one binary search of the sorted collections: `compare(i)` compares the sought element
// with element i (negative: it comes before). Answers whether it was found, and where it is or
// would go (into `position`, unless that is null).
#pragma once

#include <cstdint>

template <class Compare>
bool BinarySearchWith(Compare&& compare, int32_t lo, int32_t hi, int32_t* position) {
  while (lo <= hi) {
    const int32_t mid = static_cast<int32_t>((int64_t{lo} + hi) >> 1);
    const int32_t c = compare(mid);
    if (c == 0) {
      if (position != nullptr) *position = mid;
      return true;
    }
    if (c < 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  if (position != nullptr) *position = lo;
  return false;
}
