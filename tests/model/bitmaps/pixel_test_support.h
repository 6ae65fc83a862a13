// Small helpers of the bitmap tests: 16.16 literals and the inked pixels of a bitmap.
#pragma once

#include <set>
#include <utility>

#include "model/bitmaps/bitmap_object.h"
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

// A new Bitmap over the bounds with the pixels inked.
inline ObjRef WithPixels(const Pixels& pixels, GlyphRect bounds) {
  const ObjRef bm = NewBitmapObject(kClassBitmap, &bounds);
  MonoBitmap p = LoadPixels(bm);
  for (auto [x, y] : pixels) p.Pixel(F(x), F(y), 1);
  StorePixels(bm, p);
  return bm;
}

// An L shape in (0, 0)..(3, 3): every arm shows where a transform took it.
inline const Pixels kLShape{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}, {0, 3}};

}  // namespace bitmaps::testing
