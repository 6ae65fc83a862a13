// Point and box value types of the font library: 16-bit points as stored in contour nodes,
// 32-bit and double points for computation, and 16-bit and 32-bit bounding boxes.
#pragma once

#include <cmath>
#include <cstdint>

#include "fontlib/outline/numeric.h"

namespace fontlib {

// Declared ahead because SHORTPOINT names both in its signatures; bodies that need their members
// come after the definitions.
struct POINT;
struct DPOINT;

// A 16-bit point. Its arithmetic runs in int and is narrowed by LowShort only when stored, so a
// result beyond the 16-bit range does not survive as it was.
struct SHORTPOINT {
  int16_t x = 0;
  int16_t y = 0;

  SHORTPOINT() = default;
  SHORTPOINT(int32_t px, int32_t py) : x(LowShort(px)), y(LowShort(py)) {}

  SHORTPOINT& Set(int16_t px, int16_t py) {
    x = px;
    y = py;
    return *this;
  }
  void Clear() { x = y = 0; }
  int IsEqual(const SHORTPOINT& o) const { return x == o.x && y == o.y; }
  int IsNotEqual(const SHORTPOINT& o) const { return x != o.x || y != o.y; }
  // Changes this point; Sum and Difference leave it alone and return a new one.
  SHORTPOINT& Add(const SHORTPOINT& o) {
    x = LowShort(x + o.x);
    y = LowShort(y + o.y);
    return *this;
  }
  SHORTPOINT Sum(const SHORTPOINT& o) const { return SHORTPOINT(x + o.x, y + o.y); }
  SHORTPOINT Difference(const SHORTPOINT& o) const { return SHORTPOINT(x - o.x, y - o.y); }
  // Integer division drops the fraction towards zero, so -3 / 2 gives -1. k must not be 0.
  SHORTPOINT Divide(int32_t k) const { return SHORTPOINT(x / k, y / k); }
  // Each square fits in 32 bits, but for (-32768, -32768) the sum is 2147483648, one more than
  // int32_t holds, hence WrapAdd.
  int32_t LengthSquared() const { return WrapAdd(x * x, y * y); }
  static int32_t DistanceSquared(const SHORTPOINT& a, const SHORTPOINT& b) {
    // The difference is narrowed to 16 bits before it is squared, so the result is the true
    // distance only while the points are at most 32767 apart on each axis.
    return a.Difference(b).LengthSquared();
  }
  static int32_t Cross(const SHORTPOINT& a, const SHORTPOINT& b) {
    // The sign tells the turn from a to b: (1, 0) and (0, 1) give 1, and swapping them gives -1.
    return WrapSub(a.x * b.y, a.y * b.x);
  }
  DPOINT UnitVector() const;
  // Nearly on one line: 2*|cross| < |a.x| + |a.y| + |b.x| + |b.y| (the sense does not matter).
  // Inline: the smoothness rules ask it for every join.
  static int IsNearlyParallel(const SHORTPOINT& a, const SHORTPOINT& b) {
    // The allowance grows with the lengths of the vectors. For (100, 0) and (100, 1) the cross is
    // 100 and 200 < 201 holds; for (100, 0) and (100, 2) it is 200 and 400 < 202 fails. Two zero
    // vectors give 0 < 0 and so do not count as parallel, while one zero vector beside a non-zero
    // one does.
    int64_t cross = static_cast<int64_t>(a.x) * b.y - static_cast<int64_t>(a.y) * b.x;
    if (cross < 0) cross = -cross;
    auto abs16 = [](int16_t v) { return v < 0 ? -static_cast<int64_t>(v) : static_cast<int64_t>(v); };
    return 2 * cross < abs16(a.x) + abs16(a.y) + abs16(b.x) + abs16(b.y);
  }
  // x and y have their own factors, and the centre is a double, so it may lie between whole units.
  SHORTPOINT ScaleAbout(const DPOINT& factors, const DPOINT& centre) const;
  // Each axis moves by the other axis's distance from the centre: factors.x shifts x by height,
  // factors.y shifts y by width.
  SHORTPOINT SkewAbout(const DPOINT& factors, const DPOINT& centre) const;
  // sc holds (sin, cos) of the angle.
  SHORTPOINT RotateAbout(const DPOINT& sc, const DPOINT& centre) const;
  static SHORTPOINT FromPoint(const POINT& p);
};

// The 32-bit point for computation. Sums, differences and products go through the Wrap helpers,
// since overflow of plain signed operators is undefined in C++.
struct POINT {
  int32_t x = 0;
  int32_t y = 0;

  POINT() = default;
  POINT(int32_t px, int32_t py) : x(px), y(py) {}

  void Clear() { x = y = 0; }
  POINT& Set(int32_t px, int32_t py) {
    x = px;
    y = py;
    return *this;
  }
  POINT& Set(const POINT& p) { return *this = p; }
  POINT& SetInvalid() { return Set(-1, -1); }
  int IsEqual(const POINT& p) const { return x == p.x && y == p.y; }
  int IsNotEqual(const POINT& p) const { return x != p.x || y != p.y; }
  // Both coordinates must pass, so this does not order points: of (3, 1) and (1, 3) neither is at
  // least the other.
  int IsAtLeast(const POINT& p) const { return x >= p.x && y >= p.y; }
  // Matches the two values in either order.
  int IsPair(int32_t a, int32_t b) const { return (x == a && y == b) || (x == b && y == a); }
  POINT& Add(const POINT& p) {
    x = WrapAdd(x, p.x);
    y = WrapAdd(y, p.y);
    return *this;
  }
  static POINT Sum(const POINT& a, const POINT& b) {
    return POINT(WrapAdd(a.x, b.x), WrapAdd(a.y, b.y));
  }
  POINT& SubtractInPlace(const POINT& p) {
    x = WrapSub(x, p.x);
    y = WrapSub(y, p.y);
    return *this;
  }
  POINT Subtract(const POINT& o) const { return POINT(WrapSub(x, o.x), WrapSub(y, o.y)); }
  static POINT Subtract(const POINT& a, const POINT& b) { return a.Subtract(b); }
  POINT& ScaleBy(int32_t k) {
    x = WrapMul(x, k);
    y = WrapMul(y, k);
    return *this;
  }
  POINT Scale(int32_t k) const { return POINT(WrapMul(x, k), WrapMul(y, k)); }
  POINT Divide(int32_t k) const {
    // Divided in 64 bits because -2147483648 / -1 does not fit in 32. The quotient is cut towards
    // zero, and k must not be 0.
    return POINT(static_cast<int32_t>(static_cast<int64_t>(x) / k),
                 static_cast<int32_t>(static_cast<int64_t>(y) / k));
  }
  POINT ScaleRound(double f) const { return POINT(RoundToInt(x * f), RoundToInt(y * f)); }
  static int32_t Cross(const POINT& a, const POINT& b) {
    // Both products and their difference stay in 32 bits, so the sign can be relied on only while
    // the coordinates are small enough for them to fit.
    return WrapSub(WrapMul(a.x, b.y), WrapMul(a.y, b.x));
  }
  static int32_t Dot(const POINT& a, const POINT& b) {
    return WrapAdd(WrapMul(a.x, b.x), WrapMul(a.y, b.y));
  }
  // A single coordinate of 46341 already has a square above 2147483647, so lengths compare
  // correctly only below that size. DistanceSquared has the same range for its differences.
  int32_t LengthSquared() const { return Dot(*this, *this); }
  // Both coordinates within the tolerance of p's (the y difference is looked at only when
  // the x difference is within it). Differences are taken in 64 bits so that points far
  // apart never wrap around into "near".
  int IsNear(const POINT& p, int32_t tolerance) const {
    auto distance = [](int32_t a, int32_t b) {
      int64_t d = static_cast<int64_t>(a) - b;
      return d < 0 ? -d : d;
    };
    if (distance(x, p.x) > tolerance) return 0;
    return distance(y, p.y) <= tolerance ? 1 : 0;
  }
  static int32_t DistanceSquared(const POINT& a, const POINT& b) {
    return a.Subtract(b).LengthSquared();
  }
  // Beyond the coordinate limit of the geometry code, 2097151 (0x1FFFFF).
  int IsTooLarge() const { return x > 2097151 || x < -2097151 || y > 2097151 || y < -2097151; }
  static POINT FromShortPoint(const SHORTPOINT& s) { return POINT(s.x, s.y); }
  // Narrows through LowShort; FromShortPoint, the other way, is exact.
  SHORTPOINT ToShortPoint() const { return SHORTPOINT(x, y); }
  static POINT FromDouble(const DPOINT& d);
};

struct DPOINT {
  double x = 0.0;
  double y = 0.0;

  DPOINT() = default;
  DPOINT(double px, double py) : x(px), y(py) {}

  DPOINT& Set(double px, double py) {
    x = px;
    y = py;
    return *this;
  }
  void Clear() { x = y = 0.0; }
  // Exact comparison with no tolerance: values that differ only by rounding are unequal.
  int IsEqual(const DPOINT& o) const { return x == o.x && y == o.y; }
  DPOINT Add(const DPOINT& o) const { return DPOINT(x + o.x, y + o.y); }
  DPOINT Subtract(const DPOINT& o) const { return DPOINT(x - o.x, y - o.y); }
  DPOINT Scale(double k) const { return DPOINT(x * k, y * k); }
  DPOINT& AddTo(const DPOINT& o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  DPOINT& SubtractFrom(const DPOINT& o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  DPOINT& ScaleBy(double k) {
    x *= k;
    y *= k;
    return *this;
  }
  DPOINT ScaleInt(int32_t k) const { return DPOINT(k * x, k * y); }
  static double Cross(const DPOINT& a, const DPOINT& b) { return a.x * b.y - a.y * b.x; }
  static double Dot(const DPOINT& a, const DPOINT& b) { return a.x * b.x + a.y * b.y; }
  double LengthSquared() const { return x * x + y * y; }
  double Length() const { return std::sqrt(LengthSquared()); }
  static double DistanceSquared(const DPOINT& a, const DPOINT& b) {
    return a.Subtract(b).LengthSquared();
  }
  DPOINT Normalized() const {
    double l2 = LengthSquared();
    // The zero vector has no direction and comes back as (0, 0) instead of being divided by 0; (3,
    // 4) becomes (0.6, 0.8).
    if (l2 == 0) return DPOINT();
    double l = std::sqrt(l2);
    return DPOINT(x / l, y / l);
  }
  static DPOINT FromPoint(const POINT& p) { return DPOINT(p.x, p.y); }
  static DPOINT FromShortPoint(const SHORTPOINT& s) { return DPOINT(s.x, s.y); }
};

// Defined here because the body reads DPOINT's members, and inline because several sources may
// include the header.
inline POINT POINT::FromDouble(const DPOINT& d) { return POINT(RoundToInt(d.x), RoundToInt(d.y)); }
inline SHORTPOINT SHORTPOINT::FromPoint(const POINT& p) { return SHORTPOINT(p.x, p.y); }

struct IBOX;

// Bounding box in font units. Empty: min (32767, 32767), max (-32767, -32767), so that the
// first point or box added defines it.
struct BOX {
  SHORTPOINT min;
  SHORTPOINT max;

  BOX() { SetEmpty(); }
  BOX(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { SetCorners(x1, y1, x2, y2); }

  void Clear() {
    min.Clear();
    max.Clear();
    SetEmpty();
  }
  void SetEmpty() {
    // For coordinates from -32767 to 32767 these corners lose every comparison in Extend and
    // Union, so an empty box adds nothing to another.
    min.Set(32767, 32767);
    max.Set(-32767, -32767);
  }
  // A box around a single point has equal corners and is not empty, though its width and height
  // are 0.
  int IsEmpty() const { return max.x < min.x || max.y < min.y; }
  BOX& Union(const BOX& o) {
    if (o.min.x < min.x) min.x = o.min.x;
    if (o.min.y < min.y) min.y = o.min.y;
    if (o.max.x > max.x) max.x = o.max.x;
    if (o.max.y > max.y) max.y = o.max.y;
    return *this;
  }
  void SetCorners(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Narrowed before they are compared, so that min <= max holds for the values actually stored,
    // whichever corners the caller names first.
    int16_t a = LowShort(x1), b = LowShort(x2), c = LowShort(y1), d = LowShort(y2);
    min.Set(a < b ? a : b, c < d ? c : d);
    max.Set(a < b ? b : a, c < d ? d : c);
  }
  // Moves a non-empty box; an empty box stays as it is.
  void Offset(int32_t dx, int32_t dy) {
    // Shifting the corners of an empty box would spoil the values that let the first point define
    // it.
    if (IsEmpty()) return;
    min = SHORTPOINT(min.x + dx, min.y + dy);
    max = SHORTPOINT(max.x + dx, max.y + dy);
  }
  void OffsetBy(const SHORTPOINT& s) { Offset(s.x, s.y); }
  void Extend(const SHORTPOINT& s) {
    if (s.x < min.x) min.x = s.x;
    if (s.y < min.y) min.y = s.y;
    if (s.x > max.x) max.x = s.x;
    if (s.y > max.y) max.y = s.y;
  }
  int Contains(const SHORTPOINT& s) const {
    // Edges count as inside; an empty box contains no point.
    return s.x >= min.x && s.x <= max.x && s.y >= min.y && s.y <= max.y;
  }
  // Computed in int, so the widest box, 65534, fits. An empty box gives -65534, so ask IsEmpty
  // first.
  int32_t Width() const { return max.x - min.x; }
  int32_t Height() const { return max.y - min.y; }
  static BOX FromIBox(const IBOX& r);
};

// Bounding box in 32-bit coordinates; edges are inclusive.
struct IBOX {
  POINT min;
  POINT max;

  IBOX() { SetEmpty(); }
  IBOX(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { Set(x0, y0, x1, y1); }

  void Set(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // Corners may come in any order; after sorting, the box holds at least one point and is never
    // empty.
    min.Set(x0 < x1 ? x0 : x1, y0 < y1 ? y0 : y1);
    max.Set(x0 < x1 ? x1 : x0, y0 < y1 ? y1 : y0);
  }
  void SetFromPoints(const POINT& a, const POINT& b) { Set(a.x, a.y, b.x, b.y); }
  static IBOX FromBox(const BOX& b) { return IBOX(b.min.x, b.min.y, b.max.x, b.max.y); }
  void SetEmpty() {
    min.Set(2147483647, 2147483647);
    max.Set(-2147483647, -2147483647);
  }
  void Clear() { SetEmpty(); }
  IBOX& Extend(const POINT& p) {
    if (p.x < min.x) min.x = p.x;
    if (p.y < min.y) min.y = p.y;
    if (p.x > max.x) max.x = p.x;
    if (p.y > max.y) max.y = p.y;
    return *this;
  }
  IBOX Extended(const POINT& p) const {
    IBOX r = *this;
    // Works on the copy, leaving this box unchanged.
    return r.Extend(p);
  }
  IBOX& Union(const IBOX& b) {
    if (b.min.x < min.x) min.x = b.min.x;
    if (b.min.y < min.y) min.y = b.min.y;
    if (b.max.x > max.x) max.x = b.max.x;
    if (b.max.y > max.y) max.y = b.max.y;
    return *this;
  }
  IBOX Intersection(const IBOX& b) const {
    IBOX r = *this;
    return r.IntersectWith(b);
  }
  IBOX& IntersectWith(const IBOX& b) {
    if (b.min.x > min.x) min.x = b.min.x;
    if (b.min.y > min.y) min.y = b.min.y;
    if (b.max.x < max.x) max.x = b.max.x;
    if (b.max.y < max.y) max.y = b.max.y;
    // Boxes that do not meet leave crossed corners: x ranges 0..10 and 20..30 give min 20, max 10.
    // Resetting them to the standard empty corners keeps a later Extend or Union from picking up
    // those leftovers. Boxes that share only an edge give a non-empty box of no width.
    if (IsEmpty()) SetEmpty();
    return *this;
  }
  int IsEmpty() const { return max.x < min.x || max.y < min.y; }
  int ContainsX(int32_t x) const { return min.x <= x && x <= max.x; }
  int ContainsY(int32_t y) const { return min.y <= y && y <= max.y; }
  // ContainsX yields 0 or 1, so the subtraction inverts it.
  int IsOutsideX(int32_t x) const { return 1 - ContainsX(x); }
  int IsOutsideY(int32_t y) const { return 1 - ContainsY(y); }
  int ContainsPoint(const POINT& p) const {
    return p.x >= min.x && p.y >= min.y && max.x >= p.x && max.y >= p.y;
  }
  int IsOutside(const POINT& p) const { return !ContainsPoint(p); }
  // b's minimum corner is not below or left of this box's.
  int MinIsAtLeast(const IBOX& b) const { return b.min.x >= min.x && b.min.y >= min.y; }
};

inline BOX BOX::FromIBox(const IBOX& r) {
  BOX b;
  b.min = SHORTPOINT(r.min.x, r.min.y);
  b.max = SHORTPOINT(r.max.x, r.max.y);
  return b;
}

// A rectangle in view coordinates (left, top, right, bottom).
struct RECT {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  RECT() = default;
  RECT(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
  // Takes a as left and top and b as right and bottom without sorting them, unlike the boxes
  // above.
  static RECT FromPoints(const SHORTPOINT& a, const SHORTPOINT& b) { return RECT(a.x, a.y, b.x, b.y); }
  void Clear() { left = top = right = bottom = 0; }
  // Moves every side inwards by n; an inset that leaves no area empties the rectangle.
  void Inset(int32_t n) {
    left += n;
    top += n;
    right -= n;
    bottom -= n;
    // Insetting (0, 0, 10, 10) by 4 leaves (4, 4, 6, 6); by 5 the sides meet and all four become
    // 0. A negative n enlarges the rectangle.
    if (right <= left || bottom <= top) Clear();
  }
};

// A point with a flag byte, as kept in the glyph's flagged point lists.
struct MARKEDPOINT {
  uint8_t flags = 0xFF;
  // Fills the flag out to four bytes, so that x lies at offset 4 and the struct takes 8 bytes
  // without hidden padding.
  uint8_t reserved[3] = {0, 0, 0};
  int16_t x = 32767;
  int16_t y = 32767;
};

// A point followed by a box, as the glyph codec keeps them: (0, 0) and an empty box.
struct SHORTPOINT_BOX {
  SHORTPOINT point;
  BOX box;
};

}  // namespace fontlib
