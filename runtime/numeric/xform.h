// Two-dimensional affine transforms held in 28-byte `XformRecord`s: builders, mapping of
// points and rectangles, concatenation, inversion and comparison.
//
// Every operation tests the kind word first and hands a three-dimensional record to its
// counterpart in matrix4.h. Builders end by recomputing the flags and, where allowed, turn a
// floating record back into the fixed form when that loses nothing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <span>

#include "runtime/numeric/transform_record.h"

// The shared identity records: fixed form (flags 0x490) and floating form (flags 0xC90).
extern const XformRecord IdentityXform;
extern const XformRecord IdentityXformFloat;

// The identity records are constants; start-up calls this before any transform is built.
void XformInitIdentities();

void XformUpdateFlags(XformRecord& r, bool try_fixed);
bool XformMakeFixed(XformRecord& r, bool force);
void XformToFloat(const XformRecord& r, XformRecord& out);

void XformSetScale(XformRecord& out, Fixed sx, Fixed sy);
void XformSetScaleFloat(XformRecord& out, float sx, float sy);
void XformSetRotate(XformRecord& out, Fixed angle);
void XformSetTranslate(XformRecord& out, Fixed tx, Fixed ty);
void XformSetSkew(XformRecord& out, Fixed c, Fixed b);
void XformRotateToVertical(XformRecord& out, FixedPoint p0, FixedPoint p1);

void XformPoint(const XformRecord& r, Fixed x, Fixed y, FixedPoint& out);
// XformPoint of every point of `points` (anything with Fixed x and y) in place: the record's
// form is judged once, and a fixed-form record maps each point without a call.
template <class Point>
void XformPointsInPlace(const XformRecord& r, std::span<Point> points);
void XformVector(const XformRecord& r, Fixed x, Fixed y, FixedPoint& out);
void XformPointFloat(const XformRecord& r, Fixed x, Fixed y, FixedPoint& out);
void XformVectorFloat(const XformRecord& r, Fixed x, Fixed y, FixedPoint& out);
// Answers whether a floating mapping clamped a coordinate to ±31000 since the last call.
bool XformOverflowTestAndClear();
Fixed TransformCoord(const XformRecord& r, Fixed value, bool is_y);
// Maps each point in place, stopping at the first null.
void XformPointList(const XformRecord& r, std::initializer_list<FixedPoint*> points);

// Corners in the order (left, bottom), (right, bottom), (right, top), (left, top).
void XformRectCorners(const XformRecord& r, const Rect& rect, FixedPoint out[4]);
void TransformRectByRecord(const XformRecord* r, const Rect& in, Rect& out);
bool XformRectBounds(const XformRecord& r, const Rect& in, Rect& out);

bool XformIsTranslationOnly(const XformRecord& r);
bool XformIsPositiveScale(const XformRecord& r);
bool XformEqual(const XformRecord& r, const XformRecord& other);

// `second` becomes the transform that applies `first`, then the old `second`.
void XformConcat(const XformRecord& first, XformRecord& second);
void XformConcatFloat(const XformRecord& first, XformRecord& second);

// Inverse into `out`; false, with `out` left as it was, when the record has no inverse.
// Inverting a 3D record needs `out` to be `TransformRecord` storage.
bool XformInvert(const XformRecord& r, XformRecord& out);
bool XformInvertFloat(const XformRecord& r, XformRecord& out);

// The view-space transform that scales `rect` about the corner opposite `corner` (0 to 3)
// by the drag. `view` may be null (identity). `out` receives a copy of the view first, so
// it must be `TransformRecord` storage when the view may be 3D.
void XformScaleFromCorner(const Rect& rect, const XformRecord* view, uint16_t corner,
                          bool uniform, const XformRecord& drag, XformRecord& out);

// The mapping of a fixed-form record (neither three-dimensional, floating nor the identity):
// each coordinate a sum of rounded 16.16 products, wrapped to 32 bits, plus the translation
// for a point.
inline FixedPoint XformMapFixed(const XformRecord& r, Fixed x, Fixed y, bool translate) {
  int64_t rx = static_cast<int64_t>(FixedMultiply(r.a, x)) + FixedMultiply(r.c, y);
  int64_t ry = static_cast<int64_t>(FixedMultiply(r.b, x)) + FixedMultiply(r.d, y);
  if (translate) {
    rx += r.tx;
    ry += r.ty;
  }
  return {static_cast<Fixed>(static_cast<uint32_t>(rx)), static_cast<Fixed>(static_cast<uint32_t>(ry))};
}

// Whether a fixed-form record's products with coordinates no larger than `extent` in size all
// lie where FixedMultiply rounds them in whole numbers.
inline bool XformProductsExact(const XformRecord& r, uint64_t extent) {
  uint64_t largest = 0;
  for (Fixed coefficient : {r.a, r.b, r.c, r.d}) {
    largest = std::max(largest, static_cast<uint64_t>(std::abs(int64_t{coefficient})));
  }
  return largest * extent < static_cast<uint64_t>(kFixedExactProductBelow);
}

// The size of the largest coordinate of `points`.
template <class Point>
uint64_t XformLargestCoordinate(std::span<const Point> points) {
  uint64_t largest = 0;
  for (const Point& p : points) {
    largest = std::max({largest, static_cast<uint64_t>(std::abs(int64_t{p.x})),
                        static_cast<uint64_t>(std::abs(int64_t{p.y}))});
  }
  return largest;
}

// XformMapFixed of every point, every product known to be in the exact range: the same
// sums, without a test per product.
template <class Point>
void XformMapExactInPlace(const XformRecord& r, std::span<Point> points) {
  const int64_t a = r.a, b = r.b, c = r.c, d = r.d;
  for (Point& p : points) {
    const int64_t x = p.x, y = p.y;
    const int64_t rx = FixedRoundExactProduct(a * x) + FixedRoundExactProduct(c * y) + r.tx;
    const int64_t ry = FixedRoundExactProduct(b * x) + FixedRoundExactProduct(d * y) + r.ty;
    p.x = static_cast<Fixed>(static_cast<uint32_t>(rx));
    p.y = static_cast<Fixed>(static_cast<uint32_t>(ry));
  }
}

template <class Point>
void XformPointsInPlace(const XformRecord& r, std::span<Point> points) {
  const bool fixed_form = !XformIs3D(r) && (r.flags & (kXformIdentity | kXformFloat)) == 0;
  // A glyph's points are small beside the range: one look at their extent lets every product
  // skip its range test.
  if (fixed_form && XformProductsExact(r, XformLargestCoordinate(std::span<const Point>(points)))) {
    XformMapExactInPlace(r, points);
    return;
  }
  for (Point& p : points) {
    FixedPoint q;
    if (fixed_form) {
      q = XformMapFixed(r, p.x, p.y, true);
    } else {
      XformPoint(r, p.x, p.y, q);
    }
    p.x = q.x;
    p.y = q.y;
  }
}

