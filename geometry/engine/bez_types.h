// Records of the double-precision curve engine.
//
// An engine path is a list of contours, each a list of cubic segments in doubles. The first
// segment of a contour is its start point (all three points equal); every further segment runs
// from the end point of the segment before it. Lines are stored with both control points on
// their end point. A contour is closed when its last end point equals its start point exactly.
#pragma once

#include <cstdint>

#include "geometry/engine/bez_storage.h"

// The engine tolerance in outline units. Every engine rule uses this one value (and its
// multiples); it never changes at run time.
inline constexpr double kBezEpsilon = 0.002;

// Tag of a live path; a freed path carries kBezPathFreedTag.
inline constexpr uint32_t kBezPathTag = 0xF00DCAFEu;
inline constexpr uint32_t kBezPathFreedTag = 0xFFFFFFFFu;

// Failure codes raised by the engine.
inline constexpr int16_t kBezErrBadPath = 8200;     // bad tag, or curveto without a contour
inline constexpr int16_t kBezErrAborted = 8201;     // the abort hook asked to stop
inline constexpr int16_t kBezErrTooComplex = 8202;  // a trace ran longer than the graph
inline constexpr int16_t kBezErrNoMemory = -108;

struct BezPoint {
  double x;
  double y;
};

inline bool operator==(const BezPoint& a, const BezPoint& b) {
  return a.x == b.x && a.y == b.y;
}
inline bool operator!=(const BezPoint& a, const BezPoint& b) {
  return !(a == b);
}

// Bounds; the empty box is (+1e100, +1e100, -1e100, -1e100) so that extending it by any
// point yields that point.
struct BezBox {
  double min_x;
  double min_y;
  double max_x;
  double max_y;
};

inline constexpr BezBox kBezEmptyBox = {1e100, 1e100, -1e100, -1e100};

// One cubic: start, first control, second control, end.
struct BezCurve {
  BezPoint p0;
  BezPoint p1;
  BezPoint p2;
  BezPoint p3;
};

struct BezSegment {
  BezSegment* next;
  BezPoint c1;  // first control point
  BezPoint c2;  // second control point
  BezPoint end;
  double width;  // pen width at the end point
  BEZ_BLOCK_STORAGE
};

struct BezContour {
  BezContour* next;
  BezBox bounds;
  int32_t segment_count;  // the start segment included
  BezSegment* first;      // the start segment
  BezSegment* last;
  int32_t group;
  int16_t depth;
  uint8_t reversed;
  BEZ_BLOCK_STORAGE
};

struct BezPath {
  BezPath* next_live;
  BezPath* previous_live;
  BezBox bounds;
  int32_t contour_count;
  BezContour* first;  // newest contour first
  double pen_width;
  uint32_t tag;
  uint8_t non_zero;  // 1 = non-zero winding fill, anything else = even-odd
  BEZ_BLOCK_STORAGE
};
