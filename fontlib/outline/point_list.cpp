/*
 * Keeps a growable point array on the C heap. GrownCapacity picks the next size and Grow moves the
 * block to it; Setup and CloseRun both set the capacity to 0 first, so that the same step gives
 * them 256 entries.
 */
#include "fontlib/outline/point_list.h"

#include <cstdlib>

#include "fontlib/outline/library_error.h"

namespace fontlib {

int64_t POINTLIST::GrownCapacity(int32_t current) {
  const int32_t limit = Limit();
  if (current >= limit) return -1;
  const int64_t grown = static_cast<int64_t>(current) + kGrowStep;
  return grown > limit ? limit : grown;
}

POINTLIST& POINTLIST::Grow() {
  const int64_t grown = GrownCapacity(capacity);
  if (grown < 0) RaiseLibraryError(kRunErrorTooLong);
  void* moved = std::realloc(data, static_cast<size_t>(grown) * sizeof(POINT));
  if (moved == nullptr) RaiseLibraryError(kRunErrorNoMemory);
  data = static_cast<POINT*>(moved);
  capacity = static_cast<int32_t>(grown);
  return *this;
}

void POINTLIST::Free() { std::free(data); }

void POINTLIST::Setup() {
  count = 0;
  capacity = 0;
  // realloc of a null pointer allocates, so Grow also makes the first block; one held before is
  // not freed here.
  data = nullptr;
  Grow();
}

void POINTLIST::CloseRun() {
  if (count > 1) count = 1;
  if (capacity <= kGrowStep) return;
  // Growing from an empty capacity reallocates the block to one step.
  const int32_t grownCapacity = capacity;
  capacity = 0;
  try {
    Grow();
  } catch (...) {
    capacity = grownCapacity;  // the former block is still in place
    throw;
  }
}

}  // namespace fontlib
