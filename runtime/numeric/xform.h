// Two-dimensional affine transforms held in 28-byte `XformRecord`s: builders, mapping of
// points and rectangles, concatenation, inversion and comparison.
//
// Every operation tests the kind word first and hands a three-dimensional record to its
// counterpart in matrix4.h. Builders end by recomputing the flags and, where allowed, turn a
// floating record back into the fixed form when that loses nothing.
#pragma once

#include <cstddef>
#include <cstdint>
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
// XformPoint of every point of `points` (anything whose Fixed x and y come first) in place: the
// record's form is judged once, and a fixed-form record maps the whole run in one call.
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

// Whether the processor maps runs of points two at a time (256-bit integer arithmetic).
bool XformMapsPointsInPairs();
// XformMapFixed of each of `count` points `stride` bytes apart from `first`, in place, each
// point's x and y the two Fixed values at its start; `r` is in the fixed form. A point whose
// coordinates keep every product in the whole-number range is mapped without a range test per
// product; `in_pairs` maps two such points at a time, with the same results.
void XformMapFixedRun(const XformRecord& r, void* first, size_t count, size_t stride,
                      bool in_pairs = XformMapsPointsInPairs());

template <class Point>
void XformPointsInPlace(const XformRecord& r, std::span<Point> points) {
  if (!XformIs3D(r) && (r.flags & (kXformIdentity | kXformFloat)) == 0) {
    static_assert(offsetof(Point, x) == 0 && offsetof(Point, y) == sizeof(Fixed));
    XformMapFixedRun(r, points.data(), points.size(), sizeof(Point));
    return;
  }
  for (Point& p : points) {
    FixedPoint q;
    XformPoint(r, p.x, p.y, q);
    p.x = q.x;
    p.y = q.y;
  }
}
