/*
 * Paints one piece of a freehand stroke in black and reports the area it touched.
 * StrokeDrawSegment sets up the graphics state and hands over to the calligraphic or the
 * variable-weight routine. Both draw through TrackedPath, which extends the caller's rectangle
 * with each point before passing it on. The rectangle is never cleared here, so it can gather
 * several segments.
 */
#include "app/tools/freehand_feedback.h"

#include <cmath>

#include "app/tools/drawing_helpers.h"
#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/path_painting.h"
#include "postscript/graphics/shapes.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"

namespace app::tools {
namespace {

using graphics::GClosePath;
using graphics::GFill;
using graphics::GLineTo;
using graphics::GMoveTo;
using graphics::GNewPath;
using graphics::GStroke;

FixedPoint Plus(FixedPoint p, FixedPoint v) { return {p.x + v.x, p.y + v.y}; }
FixedPoint Minus(FixedPoint p, FixedPoint v) { return {p.x - v.x, p.y - v.y}; }
FixedPoint Half(FixedPoint v) { return {v.x / 2, v.y / 2}; }

// Path building that keeps the rectangle of everything drawn.
struct TrackedPath {
  Rect& drawn;
  void MoveTo(FixedPoint p) {
    RectExtendByPoint(drawn, p.x, p.y);
    GMoveTo(p.x, p.y);
  }
  void LineTo(FixedPoint p) {
    RectExtendByPoint(drawn, p.x, p.y);
    GLineTo(p.x, p.y);
  }
  void Dot(FixedPoint at, Fixed diameter) {
    const Fixed r = diameter / 2;
    const Rect box{at.x - r, at.y - r, at.x + r, at.y + r};
    RectExtendByPoint(drawn, box.left, box.top);
    RectExtendByPoint(drawn, box.right, box.bottom);
    graphics::GFillOval(box);
  }
};

// Turns the vector (width, 0) by the pen angle: width 10 at 90 degrees gives (0, 10).
FixedPoint Nib(Fixed angle, Fixed width) {
  XformRecord rotation{};
  XformSetRotate(rotation, angle);
  FixedPoint v{};
  XformVector(rotation, width, 0, v);
  return v;
}

void CalligraphicSegment(TrackedPath& path, Fixed angle, FixedPoint from, FixedPoint to, Fixed w0, Fixed w1) {
  // Half the nib lies on each side of the sample, so the nib stays centred on the pen's position.
  const FixedPoint a = Half(Nib(angle, w0)), b = Half(Nib(angle, w1));
  GNewPath();
  path.MoveTo(Plus(from, a));
  // Without movement the quad would collapse to a line with nothing to fill, so the nib itself is
  // stroked.
  if (from == to) {
    path.LineTo(Minus(from, a));
    GStroke();
    return;
  }
  // The corners run along one side and back along the other; swapping the two end corners would
  // make the quad cross itself.
  path.LineTo(Plus(to, b));
  path.LineTo(Minus(to, b));
  path.LineTo(Minus(from, a));
  GClosePath();
  GFill();
}

void VariableWeightSegment(TrackedPath& path, FixedPoint from, FixedPoint to, Fixed w0, Fixed w1) {
  path.Dot(from, w0);
  // Equal points would make the length zero and the division below fail.
  if (!(from == to)) {
    // This is the direction of travel turned by a quarter. From (0, 0) to (0, 10) it is (10, 0)
    // with length 10, so a width of 4 gives the offset (2, 0).
    const double nx = FixedToDouble(to.y - from.y), ny = FixedToDouble(from.x - to.x);
    const double length = std::hypot(nx, ny);
    const auto across = [&](Fixed width) {
      const double half = FixedToDouble(width) / 2 / length;
      return FixedPoint{DoubleToFixed(nx * half), DoubleToFixed(ny * half)};
    };
    const FixedPoint n0 = across(w0), n1 = across(w1);
    GNewPath();
    path.MoveTo(Plus(from, n0));
    path.LineTo(Plus(to, n1));
    path.LineTo(Minus(to, n1));
    path.LineTo(Minus(from, n0));
    GClosePath();
    GFill();
  }
  path.Dot(to, w1);
}

}  // namespace

void StrokeDrawSegment(const FreehandMode& mode, FixedPoint from, FixedPoint to, Fixed from_width, Fixed to_width,
                       Rect& drawn) {
  // The plain pen leaves both the graphics state and the rectangle untouched.
  if (!mode.calligraphic && !mode.pressure) return;
  GraphicsStateScope scope;
  graphics::GSetLineWidth(0);
  graphics::GSetGray(0);
  TrackedPath path{drawn};
  // When both pens are switched on, the calligraphic one wins.
  if (mode.calligraphic) {
    CalligraphicSegment(path, mode.pen_angle, from, to, from_width, to_width);
  } else {
    VariableWeightSegment(path, from, to, from_width, to_width);
  }
}

}  // namespace app::tools
