/*
 * Converts rectangles and points between integer pixels with Y down and 16.16 values with Y up,
 * and orders or clips them. Turning Y over means subtracting from the client height, which callers
 * must pass in the form the function takes, whole pixels or 16.16. Going to pixels, values are
 * rounded before they are turned over.
 */
#include "ui/framework/canvas/geometry_helpers.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "winapi/user.h"

namespace ui::framework {

namespace {

// Pixel coordinates beyond the 16.16 range (±32,768) hold at its ends rather than wrap.
Fixed SaturatedFixed(int64_t v) { return static_cast<Fixed>(std::clamp<int64_t>(v, kFixedMin, kFixedMax)); }

// Subtracts in 64 bits, since the difference of two Fixed values can overflow 32.
Fixed FlipAgainst(Fixed height, Fixed y) { return SaturatedFixed(int64_t{height} - y); }

}  // namespace

Rect FixedRectFromRect(const RECT& r) {
  return Rect{IntToFixedClamped(r.left), IntToFixedClamped(r.bottom), IntToFixedClamped(r.right),
              IntToFixedClamped(r.top)};
}

FixedPoint FixedPointFromInts(int x, int y) { return FixedPoint{IntToFixedClamped(x), IntToFixedClamped(y)}; }

Rect FixedRectFromClientRect(Fixed height, const RECT& r) {
  // The first step already swaps top and bottom, so the result is ordered after the flip: at
  // height 100, client 10..30 becomes 70..90.
  Rect f = FixedRectFromRect(r);
  f.top = FlipAgainst(height, f.top);
  f.bottom = FlipAgainst(height, f.bottom);
  return f;
}

FixedPoint FixedPointFromClient(Fixed height, int x, int y) {
  return FixedPoint{IntToFixedClamped(x), FlipAgainst(height, IntToFixedClamped(y))};
}

RECT RectFromFixedRect(const Rect& r) {
  const LONG x0 = FixedRound(r.left), y0 = FixedRound(r.top);
  const LONG x1 = FixedRound(r.right), y1 = FixedRound(r.bottom);
  return RECT{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

POINT PointFromFixed(Fixed x, Fixed y) { return POINT{FixedRound(x), FixedRound(y)}; }

RECT ClientRectFromFixedRect(int height, const Rect& r) {
  RECT out = RectFromFixedRect(r);
  // Saved because the next line overwrites it. At height 100, y values 10..30 become top 70 and
  // bottom 90.
  const LONG top = out.top;
  out.top = height - out.bottom;
  out.bottom = height - top;
  return out;
}

RECT ClientRectFromFixedRectAtFixedHeight(Fixed height, const Rect& r) {
  return ClientRectFromFixedRect(int(height >> 16), r);
}

POINT ClientPointFromFixed(Fixed height, Fixed x, Fixed y) {
  POINT p = PointFromFixed(x, y);
  p.y = (height >> 16) - p.y;
  return p;
}

BOOL ScreenRectToClient(HWND window, RECT* r) {
  if (!r) return FALSE;
  POINT a{r->left, r->top}, b{r->right, r->bottom};
  ScreenToClient(window, &a);
  const BOOL result = ScreenToClient(window, &b);
  *r = RECT{a.x, a.y, b.x, b.y};
  return result;
}

void EmptyCallback(...) {}

void OrderRect(Rect& r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
}

bool KeepSegmentInsideRect(POINT& a, POINT& b, const RECT& r, bool alongX) {
  // References, so clamping writes straight into the caller's points; the other coordinate is left
  // alone. With limits 0..10, ends -5 and 4 become 0 and 4, while -5 and -1 return false.
  LONG& va = alongX ? a.x : a.y;
  LONG& vb = alongX ? b.x : b.y;
  const LONG low = alongX ? r.left : r.top, high = alongX ? r.right : r.bottom;
  if ((va < low && vb < low) || (va > high && vb > high)) return false;
  va = std::clamp(va, low, high);
  vb = std::clamp(vb, low, high);
  return true;
}

}  // namespace ui::framework
