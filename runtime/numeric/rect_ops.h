// Operations on the four-integer rectangle: moving, growing, emptiness, containment,
// union and intersection, corners and centre, line clipping; and the CMYK to RGB colour
// conversion that shares their source.
//
// `kEmptyRect` is inverted (left = top = 32767.0, right = bottom = -32767.0 in 16.16), so
// that growing it by a point gives that point's zero-size rectangle and a union with it
// changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

inline constexpr Rect kEmptyRect{0x7FFF0000, 0x7FFF0000, static_cast<int32_t>(0x80010000),
                                 static_cast<int32_t>(0x80010000)};

void RectMoveToOrigin(Rect& r);
void RectOffset(Rect& r, int32_t dx, int32_t dy);
void RectOutset(Rect& r, int32_t dx, int32_t dy);
void RectFromPoints(Rect& out, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void RectExtendByPoint(Rect& r, int32_t x, int32_t y);
// Whether the processor grows a rectangle by two points at a time.
bool RectExtendsInPairs();
// RectExtendByPoint with each of `count` points `stride` bytes apart from `first`, each point's
// x and y the two Fixed values at its start; `in_pairs` takes two points at a time, with the
// same rectangle.
void RectExtendByPointRun(Rect& r, const void* first, size_t count, size_t stride,
                          bool in_pairs = RectExtendsInPairs());
// Zero width or height counts as empty: r becomes kEmptyRect and the answer is true.
bool RectCheckEmpty(Rect& r);
// Only inverted rectangles count as empty: r becomes kEmptyRect and the answer is true.
bool RectNormaliseEmpty(Rect& r);
bool RectEqual(const Rect& r, const Rect& s);
bool RectContainsRect(const Rect& r, const Rect& s);
bool RectContainsPoint(const Rect& r, int32_t x, int32_t y);
// Each side halved (toward minus infinity) before adding, so no sum overflows.
void RectCenter(const Rect& r, FixedPoint& out);
// 0 (left, bottom), 1 (right, bottom), 2 (right, top), 3 (left, top); another index
// leaves out unchanged.
void RectCorner(const Rect& r, int16_t index, FixedPoint& out);
// Inverted inputs are overwritten with kEmptyRect.
void RectUnion(Rect& r, Rect& s, Rect& out);
// False, with out = kEmptyRect, for disjoint rectangles; touching ones give true.
bool RectIntersect(const Rect& r, const Rect& s, Rect& out);
// Clips the segment to r in place (the ends may come back exchanged); false when nothing
// of it lies inside. Clipped ends land on the right and bottom edges but one unit inside
// the left and top edges.
bool RectClipLine(const Rect& r, FixedPoint& p0, FixedPoint& p1);

struct CmykColor {
  uint16_t c, m, y, k;
};
struct RgbColor {
  uint16_t r, g, b, a;
};
void CmykToRgb(const CmykColor& in, RgbColor& out);
