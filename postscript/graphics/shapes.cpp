#include "postscript/graphics/shapes.h"

#include <algorithm>
#include <cmath>

#include "bytes/utf.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"

namespace graphics {
namespace {

double D(Fixed v) { return v / 65536.0; }
GraphicsState& S() { return GCurrent(); }
bool HasCurrentPoint() { return !(S().flags & kNoCurrentPoint); }

// The rectangle mapped to canvas coordinates when it stays axis-aligned.
bool MappedRect(const Rect& r, Rect& out) {
  Rect in = r;
  if (in.left > in.right) std::swap(in.left, in.right);
  if (in.top > in.bottom) std::swap(in.top, in.bottom);
  if (!XformRectBounds(S().matrix, in, out)) return false;
  if (out.left > out.right) std::swap(out.left, out.right);
  if (out.top > out.bottom) std::swap(out.top, out.bottom);
  return true;
}

// Paints a shape's path between a save and a restore; the restore runs even when the
// painting fails.
template <class Shape, class Paint>
void PaintShape(Shape&& shape, Paint&& paint) {
  GSave();  // a refused save makes the matching restore do nothing
  GGuard([&] {
    shape();
    paint();
  });
  GRestore();
}

// An axis-aligned rectangle goes to the canvas (after the state was synced for painting, or
// only focused for invalidation); when it does not stay axis-aligned or the canvas declines,
// its path is painted between a save and a restore.
template <class ViaCanvas, class ViaPath>
void RectThroughCanvas(const Rect& r, bool painting, ViaCanvas&& viaCanvas, ViaPath&& viaPath) {
  Rect mapped;
  if (MappedRect(r, mapped)) {
    GSync(painting);
    if (S().canvas && viaCanvas(*S().canvas, mapped)) return;
  }
  PaintShape([&] { GRectPath(r); }, viaPath);
}

// A scratch context over the state's canvas for measuring (canvas coordinates).
struct Scratch {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(surface);
  ~Scratch() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
};

void SetStyleFont(cairo_t* cr, const GraphicsFont& font) {
  cairo_select_font_face(cr, font.face.c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_matrix_t m;
  const XformRecord& f = font.matrix;
  const auto coef = [&](int32_t v) { return (f.flags & kXformFloat) ? double(XformFloat(v)) : D(v); };
  cairo_matrix_init(&m, coef(f.a), coef(f.b), coef(f.c), coef(f.d), 0, 0);
  cairo_set_font_matrix(cr, &m);
}

}  // namespace

void GRectPath(const Rect& r) {
  GNewPath();
  GMoveTo(r.left, r.bottom);
  GLineTo(r.right, r.bottom);
  GLineTo(r.right, r.top);
  GLineTo(r.left, r.top);
  GClosePath();
}

void GOvalPath(const Rect& r) {
  GNewPath();
  const Fixed hx = r.right / 2 - r.left / 2, hy = r.bottom / 2 - r.top / 2;
  const Fixed cx = r.left + hx, cy = r.top + hy;
  const Fixed kx = FixedMultiply(hx, kQuarterCircle), ky = FixedMultiply(hy, kQuarterCircle);
  GMoveTo(r.left, cy);
  GCurveTo(r.left, cy + ky, cx - kx, r.bottom, cx, r.bottom);
  GCurveTo(cx + kx, r.bottom, r.right, cy + ky, r.right, cy);
  GCurveTo(r.right, cy - ky, cx + kx, r.top, cx, r.top);
  GCurveTo(cx - kx, r.top, r.left, cy - ky, r.left, cy);
  GClosePath();
}

void GRoundRectPath(const Rect& r, Fixed radius) {
  const Fixed dx = std::min(radius, r.right / 2 - r.left / 2);
  const Fixed dy = std::min(radius, r.bottom / 2 - r.top / 2);
  if (dx == 0 && dy == 0) return GRectPath(r);
  const Fixed fx = FixedMultiply(dx, kQuarterCircle), fy = FixedMultiply(dy, kQuarterCircle);
  const Fixed x1 = r.left + dx, x2 = r.right - dx, y1 = r.top + dy, y2 = r.bottom - dy;
  GMoveTo(x1, r.bottom);
  if (x1 != x2) GLineTo(x2, r.bottom);
  GCurveTo(x2 + fx, r.bottom, r.right, y2 + fy, r.right, y2);
  if (y1 != y2) GLineTo(r.right, y1);
  GCurveTo(r.right, y1 - fy, x2 + fx, r.top, x2, r.top);
  if (x1 != x2) GLineTo(x1, r.top);
  GCurveTo(x1 - fx, r.top, r.left, y1 - fy, r.left, y1);
  if (y1 != y2) GLineTo(r.left, y2);
  GCurveTo(r.left, y2 + fy, x1 - fx, r.bottom, x1, r.bottom);
  GClosePath();
}

void GFillRect(const Rect& r) {
  RectThroughCanvas(r, true, [](GraphicsCanvas& c, const Rect& m) {
    return !(S().flags & kPaintingSuspended) && c.RectFill(m, S());
  }, GFill);
}

void GStrokeRect(const Rect& r) {
  RectThroughCanvas(r, true, [](GraphicsCanvas& c, const Rect& m) { return c.RectStroke(m, S()); }, GStroke);
}

void GInvalRect(const Rect& r) {
  RectThroughCanvas(r, false, [](GraphicsCanvas& c, const Rect& m) { return c.RectInval(m); }, GInvalPath);
}

void GClipRect(const Rect& r) {
  GGuard([&] {
    Rect mapped;
    if (MappedRect(r, mapped)) {
      GSetClip(ClipToRect(S().clip, mapped));
    } else {
      GRectPath(r);
      GClip();
      GNewPath();
    }
  });
}

void GFrameRect(const Rect& r) {
  GNewPath();
  GMoveTo(r.left, r.top);
  GLineTo(r.left, r.bottom);
  GLineTo(r.right, r.bottom);
  GLineTo(r.right, r.top);
  GLineTo(r.left, r.top);
  GStroke();
}

void GFillOval(const Rect& r) { PaintShape([&] { GOvalPath(r); }, GFill); }
void GStrokeOval(const Rect& r) { PaintShape([&] { GOvalPath(r); }, GStroke); }
void GFillRoundRect(const Rect& r, Fixed radius) { PaintShape([&] { GRoundRectPath(r, radius); }, GFill); }
void GStrokeRoundRect(const Rect& r, Fixed radius) { PaintShape([&] { GRoundRectPath(r, radius); }, GStroke); }

void GClipOval(const Rect& r) {
  GOvalPath(r);
  GClip();
  GNewPath();
}

void GClipRoundRect(const Rect& r, Fixed radius) {
  GNewPath();
  GRoundRectPath(r, radius);
  GClip();
  GNewPath();
}

void GMaskFillRect(const Rect& r, const Color& color) {
  Rect mapped;
  if (!MappedRect(r, mapped)) {
    PaintShape([&] { GRectPath(r); }, GFill);
    return;
  }
  const auto& canvas = S().canvas;
  cairo_surface_t* surface = canvas ? canvas->Surface() : nullptr;
  if (!surface) return;
  const uint32_t rgb = uint32_t(color[0] >> 8) << 16 | uint32_t(color[1] >> 8) << 8 | (color[2] >> 8);
  CombineRect(surface, FixedRound(mapped.left), FixedRound(mapped.top), FixedRound(mapped.right),
              FixedRound(mapped.bottom), RasterOp::kAnd, rgb);
}

void GInvalPath() {
  if (!HasCurrentPoint() || !S().path) return;
  GGuard([] {
    PolyDraw poly;
    if (!GPathToPolyDraw(*S().path, poly) || !S().canvas) return;
    // The pixels the path's region touches: its point bounds grown to whole pixels.
    Rect area{Fixed(std::floor(D(poly.bounds.left))) << 16, Fixed(std::floor(D(poly.bounds.top))) << 16,
              Fixed(std::ceil(D(poly.bounds.right))) << 16, Fixed(std::ceil(D(poly.bounds.bottom))) << 16};
    S().canvas->InvalidateArea(area);
  });
}

bool GPointInPath(Fixed x, Fixed y) {
  if (!HasCurrentPoint() || !S().path) return false;
  FixedPoint p;
  GTransformPoint(x, y, p);
  PolyDraw poly;
  if (!GPathToPolyDraw(*S().path, poly)) return false;
  Scratch scratch;
  AppendPolyDraw(scratch.cr, poly);
  cairo_set_fill_rule(scratch.cr, CAIRO_FILL_RULE_EVEN_ODD);
  // A region holds whole pixels: the point counts by the pixel it falls in.
  return cairo_in_fill(scratch.cr, std::floor(D(p.x)) + 0.5, std::floor(D(p.y)) + 0.5);
}

bool GInFill(Fixed x, Fixed y) {
  if (!S().path) return false;
  FixedPoint p;
  GTransformPoint(x, y, p);
  Scratch scratch;
  AppendPath(scratch.cr, *S().path);
  cairo_set_fill_rule(scratch.cr, CAIRO_FILL_RULE_EVEN_ODD);
  return cairo_in_fill(scratch.cr, D(p.x), D(p.y));
}

bool GInStroke(Fixed x, Fixed y) {
  if (!S().path || !S().canvas) return false;
  FixedPoint p;
  GTransformPoint(x, y, p);
  Scratch scratch;
  AppendPath(scratch.cr, *S().path);
  const double pen = std::max(D(GPenWidth(*S().canvas, S().lineWidth)), 1.0);
  cairo_set_line_width(scratch.cr, pen + 4);  // half the pen plus two pixels each side
  cairo_set_line_cap(scratch.cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(scratch.cr, CAIRO_LINE_JOIN_ROUND);
  return cairo_in_stroke(scratch.cr, D(p.x), D(p.y));
}

void GPathForAll(const PathVisitor& v) {
  if (!HasCurrentPoint() || !S().path) return;
  const XformRecord& inverse = GGetInverseMatrix();
  const auto back = [&](FixedPoint p) {
    FixedPoint out;
    XformPoint(inverse, p.x, p.y, out);
    return out;
  };
  for (const PathElement& e : S().path->Elements()) {
    switch (e.op) {
      case PathOp::kMove: if (v.move) v.move(v.context, back(e.p[0])); break;
      case PathOp::kLine: if (v.line) v.line(v.context, back(e.p[0])); break;
      case PathOp::kCurve:
        if (v.curve) v.curve(v.context, back(e.p[0]), back(e.p[1]), back(e.p[2]));
        break;
      case PathOp::kClose: if (v.close) v.close(v.context); break;
    }
  }
}

Rect GPathBBox() {
  Rect box = kEmptyRect;
  if (!HasCurrentPoint() || !S().path) return box;
  const XformRecord& inverse = GGetInverseMatrix();
  for (const PathElement& e : S().path->Elements()) {
    const int n = e.op == PathOp::kCurve ? 3 : e.op == PathOp::kClose ? 0 : 1;
    for (int i = 0; i < n; ++i) {
      FixedPoint p;
      XformPoint(inverse, e.p[i].x, e.p[i].y, p);
      RectExtendByPoint(box, p.x, p.y);
    }
  }
  return box;
}

bool GPathBounds(const StyleParams& style, const std::vector<CubicContour>* composite, Rect* painted,
                 Rect* points, bool widen) {
  if (!painted && !points) return true;
  PolyDraw poly;
  const bool made = composite ? GCharPathToPolyDraw(*composite, poly)
                              : (S().path && GPathToPolyDraw(*S().path, poly));
  if (!made) return false;
  if (points) *points = poly.bounds;
  if (painted) {
    Scratch scratch;
    AppendPolyDraw(scratch.cr, poly);
    cairo_close_path(scratch.cr);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (widen) {
      const int cap = (style.flags >> 2) & 3, join = (style.flags >> 4) & 3;
      cairo_set_line_width(scratch.cr, std::max(std::floor(D(style.strokeWidth)), 1.0));
      cairo_set_line_cap(scratch.cr, cap == 2 ? CAIRO_LINE_CAP_SQUARE : cap == 1 ? CAIRO_LINE_CAP_ROUND
                                                                               : CAIRO_LINE_CAP_BUTT);
      cairo_set_line_join(scratch.cr, join == 2 ? CAIRO_LINE_JOIN_BEVEL : join == 1 ? CAIRO_LINE_JOIN_ROUND
                                                                                  : CAIRO_LINE_JOIN_MITER);
      cairo_stroke_extents(scratch.cr, &x0, &y0, &x1, &y1);
      double fx0, fy0, fx1, fy1;
      cairo_fill_extents(scratch.cr, &fx0, &fy0, &fx1, &fy1);
      x0 = std::min(x0, fx0), y0 = std::min(y0, fy0), x1 = std::max(x1, fx1), y1 = std::max(y1, fy1);
    } else {
      cairo_fill_extents(scratch.cr, &x0, &y0, &x1, &y1);
    }
    // A region holds whole pixels.
    const Fixed left = Fixed(std::floor(x0)) << 16, top = Fixed(std::floor(y0)) << 16;
    const Fixed right = Fixed(std::ceil(x1)) << 16, bottom = Fixed(std::ceil(y1)) << 16;
    *painted = (x1 > x0 && y1 > y0) ? Rect{left, bottom, right, top} : Rect{0, 0, 0, 0};
  }
  return true;
}

void GAWidthShow(Fixed cx, Fixed cy, char32_t ch, Fixed, Fixed, std::string_view text) {
  GSync(true);
  const GraphicsState& s = S();
  if ((s.flags & kPaintingSuspended) || !s.canvas || !s.font || !s.canvas->Surface()) return;
  cairo_t* cr = cairo_create(s.canvas->Surface());
  ApplyClip(cr, s.clip.get());
  SetStyleFont(cr, *s.font);
  cairo_set_source_rgba(cr, s.color[0] / 65535.0, s.color[1] / 65535.0, s.color[2] / 65535.0, s.color[3] / 65535.0);
  double x = D(s.currentPoint.x), y = D(s.currentPoint.y);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    const char32_t c = bytes::DecodeUtf8(text, i);
    const std::string piece(text.substr(start, i - start));
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, piece.c_str());
    cairo_get_current_point(cr, &x, &y);
    if (c == ch) x += D(cx), y += D(cy);
  }
  cairo_destroy(cr);
}

void GShow(std::string_view text) { GAWidthShow(0, 0, 0, 0, 0, text); }
void GAShow(Fixed ax, Fixed ay, std::string_view text) { GAWidthShow(0, 0, 0, ax, ay, text); }
void GWidthShow(Fixed cx, Fixed cy, char32_t ch, std::string_view text) { GAWidthShow(cx, cy, ch, 0, 0, text); }

void GStringWidth(std::string_view text, FixedPoint& out, bool toUserSpace) {
  out = FixedPoint{0, 0};
  if (!S().font) return;
  Scratch scratch;
  SetStyleFont(scratch.cr, *S().font);
  cairo_text_extents_t extents;
  cairo_text_extents(scratch.cr, std::string(text).c_str(), &extents);
  out = FixedPoint{DoubleToFixed(extents.x_advance), DoubleToFixed(extents.y_advance)};
  if (toUserSpace) GITransformDistance(out.x, out.y, out);
}

}  // namespace graphics
