// An outline taken apart into a flat list of segments, and built back from the segments
// chosen by their selection; the flattening of one cubic into points through a callback.
#pragma once

#include <cstdint>

#include "fontlib/outline/contour.h"
#include "fontlib/outline/item_array.h"
#include "fontlib/outline/points.h"

namespace fontlib {

enum : uint16_t { kSegmentLine = 1, kSegmentCubic = 35, kSegmentQuadratic = 65 };

// One segment, per master: its start, its end (a), a cubic's first control or a quadratic's
// off-curve point (b) and a cubic's second control (c).
struct OUTLINE_SEGMENT {
  SHORTPOINT start[16];
  SHORTPOINT a[16];
  SHORTPOINT b[16];
  SHORTPOINT c[16];
  uint16_t type = 0;
  int32_t selected = 0;
  int32_t impliedEnd = 0;  // a quadratic ending at the midpoint between two off-curve points
  int32_t markedPath = 0;  // the segment's path is marked (open)
};

using OutlineSegments = ITEMARRAY<OUTLINE_SEGMENT>;

// A new outline of `masters` masters from the segments whose selected field equals
// `selected`; owned by the caller.
CONTOUR* SegmentsToContour(int32_t masters, const OutlineSegments& list, int32_t selected);

// Receives the points of a flattened curve; its answer is passed back.
using FlattenCallback = int (*)(int32_t x, int32_t y, void* argument);

// The most times one flattening halves its curve; the count belongs to the call.
constexpr int32_t kFlattenSplitLimit = 60;

// Flattens the cubic p[0..3] by halving until the curve's midpoint lies within the tolerance
// of its chord's midpoint, calling back with the end point of every piece; the answer of the
// last call is returned.
int FlattenCubic(const POINT p[4], FlattenCallback callback, double tolerance, void* argument);

// A sort comparator of two ints: negative, 0 or positive as *a is below, equal to or above *b.
int CompareInts(const void* a, const void* b);

}  // namespace fontlib
