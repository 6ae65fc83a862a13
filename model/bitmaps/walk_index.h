// The points of a closed walk are read round and round: an index any number of turns before
// or after the list comes back into it.
#pragma once

#include <cstddef>

namespace bitmaps {

// Index j of a closed list of n points (n > 0), brought into 0 .. n - 1. The corner finders
// read a few points either side of every point, so j lies within a turn or two of the list and
// a step or two of adding or taking n away is quicker than a division.
inline size_t WrapIndex(long j, long n) {
  while (j < 0) j += n;
  while (j >= n) j -= n;
  return static_cast<size_t>(j);
}

}  // namespace bitmaps
