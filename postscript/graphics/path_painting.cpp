#include "postscript/graphics/path_painting.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "postscript/graphics/coverage_fill.h"
#include "postscript/graphics/raster_ops.h"
#include "runtime/numeric/xform.h"

namespace graphics {
namespace {

double DoubleOf(Fixed v) {
  return v / 65536.0;
}

GraphicsState& S() { return GCurrent(); }
// The helpers below take the state they work on, the current one unless a caller that uses
// it many times looked it up once.
bool HasCurrentPoint(const GraphicsState& s = S()) { return !(s.flags & kNoCurrentPoint); }

// The state's path, made its own first when a save shares it with the record below.
GraphicsPath& OwnPath(GraphicsState& s = S()) {
  if ((s.flags & kPathShared) || !s.path) GFreshPath();
  return *s.path;
}

// Points drawn through an identity matrix, as most paths are, are kept as they are without the
// call: XformPoint's answer would come back through memory in two narrow stores, which the
// wide read of the point then waits for.
FixedPoint Map(const GraphicsState& s, Fixed x, Fixed y) {
  if (!XformIs3D(s.matrix) && (s.matrix.flags & kXformIdentity)) return FixedPoint{x, y};
  FixedPoint p;
  XformPoint(s.matrix, x, y, p);
  return p;
}

FixedPoint Offset(const GraphicsState& s, Fixed dx, Fixed dy) {
  FixedPoint v;
  XformVector(s.matrix, dx, dy, v);
  return FixedPoint{s.currentPoint.x + v.x, s.currentPoint.y + v.y};
}

void SetCurrent(GraphicsState& s, FixedPoint p) {
  s.currentPoint = p;
  s.flags &= ~kNoCurrentPoint;
}

RasterOp PathRasterOp(int16_t drawMode) {
  switch (drawMode) {
    case 1: return RasterOp::kXor;
    case 2: return RasterOp::kAnd;
    case 3: return RasterOp::kBlack;
    default: return RasterOp::kCopy;
  }
}

uint32_t PenRgb(const Color& c) {
  return uint32_t(ComponentToByte(c[0])) << 16 | uint32_t(ComponentToByte(c[1])) << 8 | ComponentToByte(c[2]);
}

void SetStrokeStyle(cairo_t* cr, const GraphicsState& s, double width, const std::vector<double>& dashes) {
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, s.lineCap == 2 ? CAIRO_LINE_CAP_SQUARE : s.lineCap == 1 ? CAIRO_LINE_CAP_ROUND
                                                                                 : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, s.lineJoin == 2 ? CAIRO_LINE_JOIN_BEVEL : s.lineJoin == 1 ? CAIRO_LINE_JOIN_ROUND
                                                                                    : CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(cr, std::max(1.0, DoubleOf(s.miterLimit)));
  if (!dashes.empty()) cairo_set_dash(cr, dashes.data(), int(dashes.size()), 0);
}

// Paints the state's path: fill (rule 0 winding, 1 even-odd) or stroke.
void PaintPath(bool stroke, bool evenOdd) {
  const GraphicsState& s = S();
  if ((s.flags & kPaintingSuspended) || !s.canvas || !s.path) return;
  cairo_surface_t* surface = s.canvas->Surface();
  if (!surface) return;
  const double width = DoubleOf(GPenWidth(*s.canvas, s.lineWidth));
  // Anti-aliased fills in the copy mode go through the glyph rasteriser.
  if (s.drawMode == 0 && !stroke && GGetGlobal()) {
    const CoverageColour colour{s.color[0] / 65535.0, s.color[1] / 65535.0, s.color[2] / 65535.0, s.color[3] / 65535.0};
    if (FillPathCoverage(surface, *s.path, s.clip.get(), colour, evenOdd)) return;
  }
  if (s.drawMode == 0) {
    cairo_t* cr = cairo_create(surface);
    ApplyClip(cr, s.clip.get());
    cairo_new_path(cr);
    cairo_set_antialias(cr, GGetGlobal() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgba(cr, s.color[0] / 65535.0, s.color[1] / 65535.0, s.color[2] / 65535.0,
                          s.color[3] / 65535.0);
    AppendPath(cr, *s.path);
    if (stroke) {
      std::vector<double> dashes;
      if (s.dash) {
        for (Fixed length : s.dash->lengths)
          dashes.insert(dashes.end(), 2, std::max(DoubleOf(length), 1e-3));
      }
      SetStrokeStyle(cr, s, std::max(width, 1.0), dashes);
      cairo_stroke(cr);
    } else {
      cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      cairo_fill(cr);
    }
    cairo_destroy(cr);
    return;
  }
  // The raster modes: whole device units, combined with the pixels through a mask.
  PolyDraw poly;
  if (!GPathToPolyDraw(*s.path, poly)) return;
  PaintWithRasterOp(surface, PathRasterOp(s.drawMode), PenRgb(s.color), [&](cairo_t* cr) {
    ApplyClip(cr, s.clip.get());
    cairo_new_path(cr);
    AppendPolyDraw(cr, poly);
    if (stroke) {
      SetStrokeStyle(cr, s, std::max(std::floor(width), 1.0), s.dash ? DevicePenDashes(*s.dash) : std::vector<double>());
      cairo_stroke(cr);
    } else {
      cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      cairo_fill(cr);
    }
  });
}

void ClipNow(bool evenOdd) {
  if (!HasCurrentPoint()) return;
  GSync(true);
  if (!S().path) Failure(kErrNotEnoughMemory, 0);
  GSetClip(ClipToPath(S().clip, *S().path, evenOdd));
}

// Appends a point of a PolyDraw form.
void Append(PolyDraw& out, Rect& box, FixedPoint p, uint8_t type) {
  out.points.push_back(FixedPoint{Fixed(FixedRound(p.x)) << 16, Fixed(FixedRound(p.y)) << 16});
  out.types.push_back(type);
  box.left = std::min(box.left, p.x);
  box.right = std::max(box.right, p.x);
  box.top = std::min(box.top, p.y);
  box.bottom = std::max(box.bottom, p.y);
}

// Whether an element of absolute points goes onto the state's path as it is, with nothing
// that can fail but the path's memory: drawn through an identity matrix, onto a path of the
// state's own, after a current point unless it starts a contour (as outlines are drawn).
bool Plain(const GraphicsState& s, PathOp op) {
  return !XformIs3D(s.matrix) && (s.matrix.flags & kXformIdentity) && s.path &&
         !(s.flags & kPathShared) && (op == PathOp::kMove || HasCurrentPoint(s));
}

// Adds a move, line or curve given in user space, or (relative) as offsets that are all taken
// from the current point. Only an absolute move may start without a current point.
void AddElement(PathOp op, bool relative, std::initializer_list<FixedPoint> points) {
  GraphicsState& s = S();
  if (!relative && Plain(s, op)) {
    // Without a failure frame, which such an element has no use for: running out of memory
    // is raised again inside one, to be taken as any failure of the path's.
    try {
      const FixedPoint* p = points.begin();
      if (op == PathOp::kMove)
        s.path->Move(p[0]);
      else if (op == PathOp::kLine)
        s.path->Line(p[0]);
      else
        s.path->Curve(p[0], p[1], p[2]);
      SetCurrent(s, points.end()[-1]);
    } catch (const std::bad_alloc&) {
      GGuard([] { throw std::bad_alloc(); });
    }
    return;
  }
  GGuard([&] {
    GraphicsState& s = S();
    if ((relative || op != PathOp::kMove) && !HasCurrentPoint(s)) Failure(kErrNoCurrentPoint, 0);
    FixedPoint mapped[3];
    std::size_t n = 0;
    for (const FixedPoint& p : points) mapped[n++] = relative ? Offset(s, p.x, p.y) : Map(s, p.x, p.y);
    GraphicsPath& path = OwnPath(s);
    if (op == PathOp::kMove) path.Move(mapped[0]);
    else if (op == PathOp::kLine) path.Line(mapped[0]);
    else path.Curve(mapped[0], mapped[1], mapped[2]);
    SetCurrent(s, mapped[n - 1]);
  });
}

Rect NewBounds() { return Rect{0x7FFFFFFE, 0x7FFFFFFE, int32_t(0x80000002), int32_t(0x80000002)}; }

}  // namespace

void GNewPath() {
  GGuard([] {
    if ((S().flags & kPathShared) || !S().path) GFreshPath();
    else S().path->Clear();
    S().flags |= kNoCurrentPoint;
  });
}

void GMoveTo(Fixed x, Fixed y) { AddElement(PathOp::kMove, false, {{x, y}}); }
void GLineTo(Fixed x, Fixed y) { AddElement(PathOp::kLine, false, {{x, y}}); }
void GCurveTo(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3) {
  AddElement(PathOp::kCurve, false, {{x1, y1}, {x2, y2}, {x3, y3}});
}
void GRMoveTo(Fixed dx, Fixed dy) { AddElement(PathOp::kMove, true, {{dx, dy}}); }
void GRLineTo(Fixed dx, Fixed dy) { AddElement(PathOp::kLine, true, {{dx, dy}}); }
void GRCurveTo(Fixed dx1, Fixed dy1, Fixed dx2, Fixed dy2, Fixed dx3, Fixed dy3) {
  AddElement(PathOp::kCurve, true, {{dx1, dy1}, {dx2, dy2}, {dx3, dy3}});
}

void GClosePath() {
  GGuard([] {
    if (!HasCurrentPoint()) return;
    OwnPath().Close();
  });
}

void GGetCurrentPoint(FixedPoint& out) {
  if (!HasCurrentPoint()) {
    GPendError(kErrNoCurrentPoint);
    out = FixedPoint{0, 0};
    return;
  }
  GITransformPoint(S().currentPoint.x, S().currentPoint.y, out);
}

void GFill() {
  GGuard([] {
    if (!HasCurrentPoint()) return;
    GSync(true);
    PaintPath(false, false);
  });
  GNewPath();
}

void GEOFill() {
  GGuard([] {
    if (!HasCurrentPoint()) return;
    GSync(true);
    PaintPath(false, true);
  });
  GNewPath();
}

void GStroke() {
  if (S().path) {
    GGuard([] {
      GSync(true);
      PaintPath(true, false);
    });
  }
  GNewPath();
}

void GClip() { GGuard([] { ClipNow(false); }); }
void GEOClip() { GGuard([] { ClipNow(true); }); }

Fixed GPenWidth(const GraphicsCanvas& canvas, Fixed width) {
  const GraphicsState& s = S();
  if (!(s.flags & kUnscaledLineWidth)) {
    Fixed a = s.matrix.a;
    if (s.matrix.flags & kXformFloat) a = DoubleToFixed(XformFloat(s.matrix.a));
    width = FixedMultiply(width, a);
  }
  if (width >= 0x10000) return width;
  const double inch = canvas.PixelsPerInch() > 0 ? canvas.PixelsPerInch() : 96;
  switch (canvas.MappingMode()) {
    case kMapLoEnglish: return Fixed(std::lround(100 / inch)) << 16;
    case kMapHiEnglish: return Fixed(std::lround(1000 / inch)) << 16;
    case kMapTwips: return Fixed(std::lround(1440 / inch)) << 16;
    default: return 0x10000;
  }
}

bool GPathToPolyDraw(const GraphicsPath& path, PolyDraw& out) {
  std::size_t total = 0;
  for (const PathElement& e : path.Elements()) {
    total += e.op == PathOp::kCurve ? 3 : e.op == PathOp::kClose ? 0 : 1;
  }
  if (total <= 1) return false;
  PolyDraw poly;
  poly.points.reserve(total);
  poly.types.reserve(total);
  Rect box = NewBounds();
  for (const PathElement& e : path.Elements()) {
    switch (e.op) {
      case PathOp::kMove:
        if (!poly.types.empty() && poly.types.back() == kPolyMove) {
          poly.points.pop_back();
          poly.types.pop_back();
        }
        Append(poly, box, e.p[0], kPolyMove);
        break;
      case PathOp::kLine: Append(poly, box, e.p[0], kPolyLine); break;
      case PathOp::kCurve:
        for (const FixedPoint& p : e.p) Append(poly, box, p, kPolyBezier);
        break;
      case PathOp::kClose:
        if (poly.types.empty()) break;
        if (poly.types.back() == kPolyMove) {
          poly.points.pop_back();
          poly.types.pop_back();
        } else {
          poly.types.back() |= kPolyClose;
        }
        break;
    }
  }
  if (!poly.types.empty() && poly.types.back() == kPolyMove) {
    poly.points.pop_back();
    poly.types.pop_back();
  }
  poly.bounds = box;
  out = std::move(poly);
  return !out.points.empty();
}

bool GCharPathToPolyDraw(const std::vector<CubicContour>& contours, PolyDraw& out) {
  std::size_t total = 0;
  for (const CubicContour& c : contours) total += c.points.size() + 1;
  if (total <= 3) return false;
  PolyDraw poly;
  Rect box = NewBounds();
  for (const CubicContour& c : contours) {
    if (c.points.empty()) continue;
    const std::size_t start = poly.points.size();
    for (std::size_t i = 0; i < c.points.size(); ++i) {
      FixedPoint p;
      XformPoint(S().matrix, c.points[i].x, c.points[i].y, p);
      Append(poly, box, p, i == 0 ? kPolyMove : kPolyBezier);
    }
    if (c.closed) {
      Append(poly, box, poly.points[start], kPolyBezier | kPolyClose);
    } else {
      for (int k = 0; k < 2 && poly.points.size() > start + 1; ++k) {
        poly.points.pop_back();
        poly.types.pop_back();
      }
    }
  }
  poly.bounds = box;
  out = std::move(poly);
  return true;
}

void AppendPolyDraw(cairo_t* cr, const PolyDraw& poly) {
  const std::size_t n = poly.points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t type = poly.types[i] & ~kPolyClose;
    const FixedPoint& p = poly.points[i];
    if (type == kPolyMove) {
      cairo_move_to(cr, DoubleOf(p.x), DoubleOf(p.y));
    } else if (type == kPolyLine) {
      cairo_line_to(cr, DoubleOf(p.x), DoubleOf(p.y));
    } else if (type == kPolyBezier && i + 2 < n) {
      const FixedPoint& b = poly.points[i + 1];
      const FixedPoint& c = poly.points[i + 2];
      cairo_curve_to(cr, DoubleOf(p.x), DoubleOf(p.y), DoubleOf(b.x), DoubleOf(b.y), DoubleOf(c.x),
                     DoubleOf(c.y));
      i += 2;
    }
    if (poly.types[std::min(i, n - 1)] & kPolyClose) cairo_close_path(cr);
  }
}

std::vector<double> DevicePenDashes(const GraphicsDash& dash) {
  std::vector<double> out;
  for (Fixed length : dash.lengths) {
    const double units = std::max<int>(FixedRound(length), 1);
    out.insert(out.end(), 2, units);
  }
  return out;
}

}  // namespace graphics
