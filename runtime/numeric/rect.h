// The four-integer rectangle used for bounds, frames and selections, in integer or 16.16
// units alike. Inverted (empty) when right < left or bottom < top.
#pragma once

#include <cstdint>

struct Rect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  friend bool operator==(const Rect&, const Rect&) = default;
};
