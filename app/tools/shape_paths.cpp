/*
 * Builds the outlines of lines, rounded rectangles, ovals and quarter arcs from the two ends of a
 * drag. The path functions return a new cubic path that the caller owns and free it if building
 * fails. Rounded rectangles and ovals go through the walk generators, while both arc functions
 * draw from ArcPoints, so the graphics path and the finished path have the same points.
 */
#include "app/tools/shape_paths.h"

#include "model/paths/fixed_geometry.h"
#include "model/paths/path_messages.h"
#include "model/paths/path_walk.h"
#include "postscript/graphics/path_painting.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/fixed.h"

namespace app::tools {
namespace {

constexpr Fixed kQuarterFactor = 36194;  // 0.55228: a quarter circle as one cubic

// A new open cubic path and its building procedures.
struct ShapeBuilder {
  ObjRef path = ObjectNew(kClassCubicPath);
  PathWalkContext procs;
  // `procs` is filled for this very path, so what a generator emits lands in it. The builder has
  // no destructor: ClosedShape must return or free the path.
  ShapeBuilder() { Send(path, kMsgToCubicProcs, &procs); }
};

// The rectangle of the two points, edges ordered.
void Corners(FixedPoint a, FixedPoint b, Fixed& x0, Fixed& y0, Fixed& x1, Fixed& y1) {
  x0 = a.x < b.x ? a.x : b.x;
  x1 = a.x < b.x ? b.x : a.x;
  y0 = a.y < b.y ? a.y : b.y;
  y1 = a.y < b.y ? b.y : a.y;
}

// Builds a closed shape through the generator; frees the half-built path on failure.
template <typename Generate>
ObjRef ClosedShape(Generate generate) {
  ShapeBuilder b;
  WithCleanupOnFailure(
      [&] {
        generate(b.procs);
        PathSetClosed(b.path, 1);
      },
      [&] { SendFree(b.path); });
  return b.path;
}

// The arc's points, in drawing order, with the point that closes it when it is closed.
struct ArcOutline {
  QuarterEllipse curve;
  bool closed;
  FixedPoint closing;
};

ArcOutline ArcPoints(FixedPoint start, FixedPoint end, uint32_t kind) {
  ArcOutline a{};
  a.curve = (kind & kArcFlipped) ? QuarterEllipseBezier(end, start) : QuarterEllipseBezier(start, end);
  // Concave is tested before open, so a concave arc is closed even with the open bit set. For an
  // unflipped arc from (0, 0) to (100, 100) it closes at (0, 100), outside the curve, while the
  // ordinary wedge closes at the centre, (100, 0).
  if (kind & kArcConcave) {
    a.closed = true;
    a.closing = {a.curve.p0.x, a.curve.p3.y};
  } else if (!(kind & kArcOpen)) {
    a.closed = true;
    a.closing = {a.curve.p3.x, a.curve.p0.y};
  }
  return a;
}

}  // namespace

QuarterEllipse QuarterEllipseBezier(FixedPoint p, FixedPoint q) {
  // Leaves p vertically and reaches q horizontally. From (0, 0) to (100, 100) the controls are
  // about (0, 55.23) and (44.77, 100). The signed differences make it work in any drag direction.
  const Fixed kx = FixedMultiply(WrapSub(q.x, p.x), kQuarterFactor);
  const Fixed ky = FixedMultiply(WrapSub(q.y, p.y), kQuarterFactor);
  return {p, {p.x, WrapAdd(p.y, ky)}, {WrapSub(q.x, kx), q.y}, q};
}

uint32_t ArcKindForDrag(uint32_t type, uint32_t modifiers) {
  // Bits other than the three arc bits are dropped; each modifier then toggles its bit, so it can
  // also switch off what the type had on.
  uint32_t kind = type & (kArcOpen | kArcFlipped | kArcConcave);
  if (modifiers & 0x20) kind ^= kArcConcave;
  if (modifiers & 0x08) kind ^= kArcOpen;
  if (modifiers & 0x02) kind ^= kArcFlipped;
  return kind;
}

ObjRef LineShapePath(FixedPoint start, FixedPoint end) {
  const ObjRef path = ObjectNew(kClassCubicPath);
  WithCleanupOnFailure(
      [&] {
        PathMoveto(path, start.x, start.y);
        PathLineto(path, end.x, end.y);
      },
      [&] { SendFree(path); });
  return path;
}

ObjRef RoundRectShapePath(FixedPoint start, FixedPoint end, Fixed radius) {
  Fixed x0, y0, x1, y1;
  Corners(start, end, x0, y0, x1, y1);
  return ClosedShape([&](PathWalkContext& c) { WalkGenerateRoundRect(x0, y0, x1, y1, radius, radius, c); });
}

ObjRef OvalShapePath(FixedPoint start, FixedPoint end) {
  Fixed x0, y0, x1, y1;
  Corners(start, end, x0, y0, x1, y1);
  return ClosedShape([&](PathWalkContext& c) { WalkGenerateOval(x0, y0, x1, y1, c); });
}

ObjRef ArcShapePath(FixedPoint start, FixedPoint end, uint32_t kind) {
  const ArcOutline a = ArcPoints(start, end, kind);
  const ObjRef path = ObjectNew(kClassCubicPath);
  WithCleanupOnFailure(
      [&] {
        const QuarterEllipse& q = a.curve;
        PathMoveto(path, q.p0.x, q.p0.y);
        PathCurveto(path, q.p1.x, q.p1.y, q.p2.x, q.p2.y, q.p3.x, q.p3.y);
        if (a.closed) {
          // Only the first closing edge is drawn; closing the path supplies the one back to the
          // start.
          PathLineto(path, a.closing.x, a.closing.y);
          PathSetClosed(path, 1);
        }
      },
      [&] { SendFree(path); });
  return path;
}

void ArcGraphicsPath(FixedPoint start, FixedPoint end, uint32_t kind) {
  const ArcOutline a = ArcPoints(start, end, kind);
  const QuarterEllipse& q = a.curve;
  // Adds to the current graphics path without starting or painting one, which is left to the
  // caller.
  graphics::GMoveTo(q.p0.x, q.p0.y);
  graphics::GCurveTo(q.p1.x, q.p1.y, q.p2.x, q.p2.y, q.p3.x, q.p3.y);
  if (a.closed) {
    graphics::GLineTo(a.closing.x, a.closing.y);
    graphics::GClosePath();
  }
}

}  // namespace app::tools
