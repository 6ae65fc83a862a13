// Small helpers of the bitmap tests: 16.16 literals and the inked pixels of a bitmap.
#pragma once

#include <set>
#include <utility>

#include "model/bitmaps/mono_bitmap.h"

namespace bitmaps::testing {

using Pixels = std::set<std::pair<int, int>>;

constexpr Fixed F(double v) { return static_cast<Fixed>(v * 65536.0); }

// The inked pixels as (x, y) pairs.
inline Pixels Inked(const MonoBitmap& bm) {
  Pixels out;
  for (int r = 0; r < bm.Rows(); ++r) {
    for (int c = 0; c < bm.Columns(); ++c) {
      if (bm.At(bm.LeftPixel() + c, bm.TopPixel() - r)) out.insert({bm.LeftPixel() + c, bm.TopPixel() - r});
    }
  }
  return out;
}

}  // namespace bitmaps::testing
