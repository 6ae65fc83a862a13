// The records every path shares: the 12-byte point, the triple of a cubic path, the cubic
// segment and its polynomial form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/numeric/fixed.h"

// Point types.
inline constexpr uint8_t kPointMove = 1;       // move marker
inline constexpr uint8_t kPointStraight = 2;   // lineto point, or a control on its on-curve point
inline constexpr uint8_t kPointOnCurve = 3;
inline constexpr uint8_t kPointCubic = 4;      // control of a cubic segment
inline constexpr uint8_t kPointQuadratic = 5;  // control of a quadratic segment

// Point flags: bit 0 of an on-curve point is the selection; 0xFFFF on an on-curve point marks
// a triple for deletion inside a triple walk. The other bits belong to the editing layers.
inline constexpr uint16_t kPointSelected = 0x0001;
inline constexpr uint16_t kPointMarkedForDeletion = 0xFFFF;

// The point of every path, laid out as it is stored ("ffSCC", 12 bytes).
struct PathPoint {
  Fixed x = 0;
  Fixed y = 0;
  uint16_t flags = 0;
  uint8_t type = 0;
  uint8_t spare = 0;
  friend bool operator==(const PathPoint&, const PathPoint&) = default;
};
static_assert(sizeof(PathPoint) == 12 && offsetof(PathPoint, flags) == 8 &&
              offsetof(PathPoint, type) == 10 && offsetof(PathPoint, spare) == 11);

// A point of the given type at (x, y), with no flags.
inline PathPoint MakePathPoint(Fixed x, Fixed y, uint8_t type) {
  PathPoint p;
  p.x = x;
  p.y = y;
  p.type = type;
  return p;
}

// An on-curve point with its incoming and outgoing controls.
struct PathTriple {
  PathPoint in;
  PathPoint on;
  PathPoint out;
  friend bool operator==(const PathTriple&, const PathTriple&) = default;
};
static_assert(sizeof(PathTriple) == 36);

// One cubic segment: start, first control, second control, end.
struct BezierSegment {
  FixedPoint p0;
  FixedPoint c1;
  FixedPoint c2;
  FixedPoint p3;
  friend bool operator==(const BezierSegment&, const BezierSegment&) = default;
};

// point(t) = a·t³ + b·t² + c·t + d per coordinate.
struct BezierPoly {
  FixedPoint a;
  FixedPoint b;
  FixedPoint c;
  FixedPoint d;
};

// Path flag bits.
inline constexpr uint32_t kPathOrientationKnown = 0x80000000u;
inline constexpr uint32_t kPathCounterClockwise = 0x40000000u;
inline constexpr uint32_t kPathClosed = 0x20000000u;
inline constexpr uint32_t kPathStartCornerMask = 0x7u;
