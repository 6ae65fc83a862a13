// Rectangle operations and the CMYK conversion.
#include "runtime/numeric/rect_ops.h"

#include <algorithm>
#include <utility>

namespace {

// One bit per side passed: 1 below the bottom, 2 left, 4 above the top, 8 right. 0 means inside,
// edges included. Two ends that share a bit lie beyond the same side.
int OutCode(const Rect& r, const FixedPoint& p) {
  int code = 0;
  if (p.x < r.left) {
    code = 2;
  } else if (p.x > r.right) {
    code = 8;
  }
  if (p.y > r.bottom) {
    code |= 1;
  } else if (p.y < r.top) {
    code |= 4;
  }
  return code;
}

uint16_t ColourComponent(int32_t v) {
  if (v < 0) return 0;
  if (v >= 0x10000) return 0xFFFF;
  return static_cast<uint16_t>(v);
}

// Goes through unsigned arithmetic, so a difference past the 32-bit range wraps, where signed
// overflow would be undefined.
int32_t Sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

void RectMoveToOrigin(Rect& r) {
  r.right = Sub(r.right, r.left);
  r.bottom = Sub(r.bottom, r.top);
  r.left = r.top = 0;
}

void RectOffset(Rect& r, int32_t dx, int32_t dy) {
  r.left = Sub(r.left, -dx);
  r.right = Sub(r.right, -dx);
  r.top = Sub(r.top, -dy);
  r.bottom = Sub(r.bottom, -dy);
}

void RectOutset(Rect& r, int32_t dx, int32_t dy) {
  r.left = Sub(r.left, dx);
  r.top = Sub(r.top, dy);
  r.right = Sub(r.right, -dx);
  r.bottom = Sub(r.bottom, -dy);
}

void RectFromPoints(Rect& out, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  out = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

void RectExtendByPoint(Rect& r, int32_t x, int32_t y) {
  r.left = std::min(r.left, x);
  r.right = std::max(r.right, x);
  r.top = std::min(r.top, y);
  r.bottom = std::max(r.bottom, y);
}

bool RectCheckEmpty(Rect& r) {
  if (r.left < r.right && r.top < r.bottom) return false;
  r = kEmptyRect;
  return true;
}

bool RectNormaliseEmpty(Rect& r) {
  if (r.right >= r.left && r.bottom >= r.top) return false;
  r = kEmptyRect;
  return true;
}

bool RectEqual(const Rect& r, const Rect& s) { return r == s; }

bool RectContainsRect(const Rect& r, const Rect& s) {
  // Edges may coincide. An inverted s can pass too: kEmptyRect lies inside an r whose edges are
  // within ±32767.0.
  return s.left >= r.left && s.right <= r.right && s.top >= r.top && s.bottom <= r.bottom;
}

bool RectContainsPoint(const Rect& r, int32_t x, int32_t y) {
  return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

void RectCenter(const Rect& r, FixedPoint& out) {
  // Halving first drops a unit when both sides are odd: 3 and 5 give 1 + 2 = 3.
  out.x = (r.left >> 1) + (r.right >> 1);
  out.y = (r.top >> 1) + (r.bottom >> 1);
}

void RectCorner(const Rect& r, int16_t index, FixedPoint& out) {
  switch (index) {
    case 0: out = {r.left, r.bottom}; break;
    case 1: out = {r.right, r.bottom}; break;
    case 2: out = {r.right, r.top}; break;
    case 3: out = {r.left, r.top}; break;
    default: break;
  }
}

void RectUnion(Rect& r, Rect& s, Rect& out) {
  if (RectNormaliseEmpty(r)) {
    out = s;
  } else if (RectNormaliseEmpty(s)) {
    out = r;
  } else {
    out = {std::min(r.left, s.left), std::min(r.top, s.top), std::max(r.right, s.right),
           std::max(r.bottom, s.bottom)};
  }
}

bool RectIntersect(const Rect& r, const Rect& s, Rect& out) {
  // The new sides are worked out in full before the assignment, so out may be r or s. Sides 0..10
  // and 10..20 leave the span 10..10, which is not inverted and counts as an overlap.
  out = {std::max(r.left, s.left), std::max(r.top, s.top), std::min(r.right, s.right),
         std::min(r.bottom, s.bottom)};
  return !RectNormaliseEmpty(out);
}

bool RectClipLine(const Rect& r, FixedPoint& p0, FixedPoint& p1) {
  // Each pass puts one end on a side; a handful of passes always settles a segment.
  for (int pass = 0; pass < 16; ++pass) {
    int c0 = OutCode(r, p0);
    int c1 = OutCode(r, p1);
    if (c0 == 0 && c1 == 0) return true;
    if ((c0 & c1) != 0) return false;
    if (c0 == 0) {
      // From here p0 is an end that lies outside, so the branches below need to move p0 alone;
      // this is where the ends get exchanged.
      std::swap(p0, p1);
      std::swap(c0, c1);
    }
    const int32_t dx = Sub(p1.x, p0.x);
    const int32_t dy = Sub(p1.y, p0.y);
    // p1 is not beyond this same side, or the shared-bit test would have returned, so the divisor
    // dy cannot be 0. The same reasoning covers the divisor in the other branches.
    if (c0 & 1) {
      // With bottom 100, p0 (50, 200) and p1 (150, 0), x moves by 100 × -100 / -200 = 50, so p0
      // becomes (100, 100).
      p0.x = Sub(p0.x, -FixedMulDiv(dx, Sub(r.bottom, p0.y), dy));
      p0.y = r.bottom;
    } else if (c0 & 2) {
      p0.y = Sub(p0.y, -FixedMulDiv(dy, Sub(r.left, p0.x), dx));
      p0.x = Sub(r.left, -1);
    } else if (c0 & 4) {
      p0.x = Sub(p0.x, -FixedMulDiv(dx, Sub(r.top, p0.y), dy));
      p0.y = Sub(r.top, -1);
    } else {
      p0.y = Sub(p0.y, -FixedMulDiv(dy, Sub(r.right, p0.x), dx));
      p0.x = r.right;
    }
  }
  return false;
}

void CmykToRgb(const CmykColor& in, RgbColor& out) {
  // c = k = 0 gives 0x10000, one more than 16 bits hold, and ColourComponent turns it into 0xFFFF;
  // c = k = 0xFFFF gives -0xFFFE, which becomes 0.
  out.r = ColourComponent(0x10000 - in.c - in.k);
  out.g = ColourComponent(0x10000 - in.m - in.k);
  out.b = ColourComponent(0x10000 - in.y - in.k);
  out.a = 0xFFFF;
}
