// The point list of the quadratic run fitter: a heap block of POINTs that grows by 256
// entries at a time up to MaxCount() / 8 entries, and is brought back to 256 entries each
// time its owner closes a run, so that a conversion keeps a small block between runs.
// Failures are thrown as plain integers: 10004 when the list is already at its largest
// size, 10001 when the heap refuses the block.
#pragma once

#include <cstdint>

#include "fontlib/outline/numeric.h"
#include "fontlib/outline/points.h"

namespace fontlib {

enum : int {
  kRunErrorNoMemory = 10001,
  kRunErrorTooLong = 10004,
};

struct POINTLIST {
  POINT* data = nullptr;
  int32_t capacity = 0;
  int32_t count = 0;

  static constexpr int32_t kGrowStep = 256;

  POINTLIST() = default;
  POINTLIST(const POINTLIST&) = delete;
  POINTLIST& operator=(const POINTLIST&) = delete;

  // The largest number of entries, 536870911: the largest 32-bit count over the entry size.
  static int32_t Limit() { return static_cast<int32_t>(MaxCount() >> 3); }
  // The capacity one growth step gives (capped at Limit()), or -1 when the capacity is
  // already at the limit.
  static int64_t GrownCapacity(int32_t capacity);

  // Room for 256 more points. A failed reallocation keeps the former block.
  POINTLIST& Grow();
  // Frees the block and leaves the fields as they are: the owner's last use of the list.
  void Free();
  // Sets up a new list: empty, with room for 256 points.
  void Setup();
  // Appends p, growing first when the list is full. Inline: the fitter appends every
  // off-curve point through it.
  void Add(const POINT& p) {
    if (count >= capacity) Grow();
    data[count++] = p;
  }
  // Keeps only the first point, and a block of 256 entries when the list had grown beyond.
  void CloseRun();
};

}  // namespace fontlib
