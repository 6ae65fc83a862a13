// Point, rectangle and size conversions between views. Intermediate values are 32.32 (a
// signed 64-bit integer in units of 2^-32) so that chains of scales lose nothing; results
// narrow back to 16.16, points clamped to ±32767.0.
#include <cstdlib>
#include <cstring>

#include "runtime/numeric/rect_ops.h"
#include "ui/framework/views/view.h"

namespace ui::framework {
namespace {

using W = int64_t;  // 32.32

W Widen(Fixed v) { return W(v) * 65536; }

// Multiplication by a 16.16 scale on magnitudes: integer part · s << 16 plus
// (fraction >> 16) · s, the sign restored afterwards (wrapping as the 64-bit words do).
W Mul(W v, Fixed s) {
  const bool negative = (v < 0) != (s < 0);
  const uint64_t m = v < 0 ? 0 - uint64_t(v) : uint64_t(v);
  const uint64_t ms = s < 0 ? 0 - uint64_t(int64_t(s)) : uint64_t(s);
  const uint64_t r = ((m >> 32) * ms << 16) + ((m & 0xFFFFFFFFu) >> 16) * ms;
  return negative ? W(0 - r) : W(r);
}

// Division by a 16.16 scale: a clamped 16.16 quotient, then the remainder's fraction.
W Div(W v, Fixed s) {
  if (s == 0) return v;
  const Wide w{int32_t(v >> 32), uint32_t(v)};
  const int32_t q = Wide64DivideToInt(w, s);
  const W rest = v - W(q) * s;
  return Widen(q) + (rest * 65536) / s;
}

bool Fits(W v) {
  const int64_t i = v >> 32;
  return i >= -32767 && i <= 32767;
}

Fixed Narrow(W v) { return Fixed(uint32_t(uint64_t(v) >> 16)); }

Fixed NarrowClamped(W v) {
  if ((v >> 32) < -32767) return Fixed(0x80010000);
  if ((v >> 32) > 32767) return 0x7FFF0000;
  return Narrow(v);
}

struct WPoint {
  W x, y;
};

// Into the superview: (p − origin) · scale + frame lower-left.
WPoint Up(ObjRef view, WPoint p) {
  const FixedPoint o = ViewDrawOrigin(view), s = ViewDrawScale(view);
  const Rect f = ViewFrame(view);
  return WPoint{Mul(p.x - Widen(o.x), s.x) + Widen(f.left), Mul(p.y - Widen(o.y), s.y) + Widen(f.top)};
}

WPoint Down(ObjRef view, WPoint p) {
  const FixedPoint o = ViewDrawOrigin(view), s = ViewDrawScale(view);
  const Rect f = ViewFrame(view);
  return WPoint{Div(p.x - Widen(f.left), s.x) + Widen(o.x), Div(p.y - Widen(f.top), s.y) + Widen(o.y)};
}

WPoint FromView(ObjRef view, ObjRef other, WPoint p);

WPoint ToView(ObjRef view, ObjRef other, WPoint p) {
  for (ObjRef v = view; v != other; v = ViewSuperview(v)) {
    if (!v) return FromView(other, kNullObject, p);
    p = Up(v, p);
  }
  return p;
}

WPoint FromView(ObjRef view, ObjRef other, WPoint p) {
  if (view == other) return p;
  const ObjRef super = ViewSuperview(view);
  if (super) p = FromView(super, other, p);
  else if (other) p = ToView(other, kNullObject, p);
  return Down(view, p);
}

FixedPoint NarrowPoint(WPoint p) { return FixedPoint{NarrowClamped(p.x), NarrowClamped(p.y)}; }

bool NarrowSize(WPoint p, FixedPoint& out) {
  out = FixedPoint{Narrow(p.x), Narrow(p.y)};
  return Fits(p.x) && Fits(p.y);
}

// Scales along the chain from the view up to the window (or to `other`).
WPoint SizeUp(ObjRef view, ObjRef other, WPoint p) {
  for (ObjRef v = view; v && v != other; v = ViewSuperview(v)) {
    const FixedPoint s = ViewDrawScale(v);
    p = WPoint{Mul(p.x, s.x), Mul(p.y, s.y)};
  }
  return p;
}

WPoint SizeDown(ObjRef view, ObjRef stop, WPoint p) {
  if (!view || view == stop) return p;
  p = SizeDown(ViewSuperview(view), stop, p);
  const FixedPoint s = ViewDrawScale(view);
  return WPoint{Div(p.x, s.x), Div(p.y, s.y)};
}

}  // namespace

FixedPoint ViewPointToView(ObjRef view, ObjRef other, FixedPoint p) {
  if (view == other) return p;
  return NarrowPoint(ToView(view, other, WPoint{Widen(p.x), Widen(p.y)}));
}

FixedPoint ViewPointFromView(ObjRef view, ObjRef other, FixedPoint p) {
  if (view == other) return p;
  return NarrowPoint(FromView(view, other, WPoint{Widen(p.x), Widen(p.y)}));
}

Rect ViewRectToView(ObjRef view, ObjRef other, const Rect& r) {
  const FixedPoint a = ViewPointToView(view, other, {r.left, r.top});
  const FixedPoint b = ViewPointToView(view, other, {r.right, r.bottom});
  return Rect{a.x, a.y, b.x, b.y};
}

Rect ViewRectFromView(ObjRef view, ObjRef other, const Rect& r) {
  const FixedPoint a = ViewPointFromView(view, other, {r.left, r.top});
  const FixedPoint b = ViewPointFromView(view, other, {r.right, r.bottom});
  return Rect{a.x, a.y, b.x, b.y};
}

bool ViewSizeToView(ObjRef view, ObjRef other, FixedPoint size, FixedPoint& out) {
  WPoint p{Widen(size.x), Widen(size.y)};
  p = SizeUp(view, other, p);
  // Reached the window without meeting `other`: down into it.
  bool met = false;
  for (ObjRef v = view; v; v = ViewSuperview(v)) met = met || v == other;
  if (other && !met) p = SizeDown(other, kNullObject, p);
  return NarrowSize(p, out);
}

bool ViewSizeFromView(ObjRef view, ObjRef other, FixedPoint size, FixedPoint& out) {
  WPoint p{Widen(size.x), Widen(size.y)};
  if (other) p = SizeUp(other, kNullObject, p);
  p = SizeDown(view, kNullObject, p);
  return NarrowSize(p, out);
}

// The canvas parameters of a view: its bounds in window coordinates, cut to what the
// superview's canvas shows, with the total scale and the view coordinate at the cut's corner.
void ComputeViewCanvasParms(ObjRef view, const Rect* superBounds, FixedPoint superScale, FixedPoint& origin,
                            FixedPoint& scale, Rect& visible) {
  const Rect b = ViewBounds(view);
  const WPoint w0 = ToView(view, kNullObject, WPoint{Widen(b.left), Widen(b.top)});
  const WPoint w1 = ToView(view, kNullObject, WPoint{Widen(b.right), Widen(b.bottom)});
  const FixedPoint own = ViewDrawScale(view);
  scale = superBounds ? FixedPoint{FixedMultiply(own.x, superScale.x), FixedMultiply(own.y, superScale.y)} : own;
  WPoint v0 = w0, v1 = w1;
  if (superBounds) {
    // Each side compared on its integer part only.
    if ((v0.x >> 32) < (superBounds->left >> 16)) v0.x = Widen(superBounds->left);
    if ((v0.y >> 32) < (superBounds->top >> 16)) v0.y = Widen(superBounds->top);
    if ((v1.x >> 32) > (superBounds->right >> 16)) v1.x = Widen(superBounds->right);
    if ((v1.y >> 32) > (superBounds->bottom >> 16)) v1.y = Widen(superBounds->bottom);
  }
  visible = Rect{NarrowClamped(v0.x), NarrowClamped(v0.y), NarrowClamped(v1.x), NarrowClamped(v1.y)};
  const FixedPoint o = ViewDrawOrigin(view);
  origin = FixedPoint{Narrow(Widen(o.x) + Div(v0.x - w0.x, scale.x)), Narrow(Widen(o.y) + Div(v0.y - w0.y, scale.y))};
}

}  // namespace ui::framework
