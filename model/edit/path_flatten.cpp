#include "model/edit/path_flatten.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "model/document/styles.h"
#include "postscript/graphics/graphics_procs.h"
#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/shapes.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/xform.h"

namespace {

// The walk state kept in the polyline's consumer words.
int32_t& Walked(MeasuredPolyline& p) { return p.consumer_words[0]; }
int32_t& Slot(MeasuredPolyline& p) { return p.consumer_words[1]; }

bool IsBreak(const FixedPoint& v) { return v.x == kPolylineBreak && v.y == kPolylineBreak; }

int64_t Distance(const FixedPoint& a, const FixedPoint& b) {
  return std::llround(std::hypot(double(a.x) - double(b.x), double(a.y) - double(b.y)));
}

const FixedPoint& Vertex(const MeasuredPolyline& p, int32_t slot) { return p.points[static_cast<size_t>(slot)]; }

// Steps the walk to the vertex in `slot`, measuring the piece unless a break came between.
void StepTo(MeasuredPolyline& p, int32_t slot, bool jumped) {
  if (!jumped) Walked(p) = static_cast<int32_t>(Walked(p) + Distance(p.points[0], Vertex(p, slot)));
  p.points[0] = Vertex(p, slot);
  Slot(p) = slot;
}

// The vertex after `slot` that is not a break, or 0; *jumped says whether a break came between.
int32_t NextVertex(const MeasuredPolyline& p, int32_t slot, bool* jumped) {
  *jumped = false;
  for (int32_t s = slot + 1; s <= p.count; ++s) {
    if (!IsBreak(Vertex(p, s))) return s;
    *jumped = true;
  }
  return 0;
}

void AddMove(void*, FixedPoint p) { PolylineMoveTo(p.x, p.y); }
void AddLine(void*, FixedPoint p) { PolylineAddPoint(p.x, p.y); }
void AddCurve(void*, FixedPoint a, FixedPoint b, FixedPoint c) { PolylineCurveTo(a.x, a.y, b.x, b.y, c.x, c.y); }
void AddClose(void*) { PolylineClose(); }

}  // namespace

MeasuredPolyline CurrentPathToPolyline() {
  MeasuredPolyline polyline;
  MeasuredPolyline* const previous = PolylineBuild();
  SetPolylineBuild(&polyline);
  WithCleanupOnFailure([&] { graphics::GPathForAll({AddMove, AddLine, AddCurve, AddClose, nullptr}); },
                       [&] { SetPolylineBuild(previous); });
  SetPolylineBuild(previous);
  PolylineResetWalk(polyline);
  return polyline;
}

MeasuredPolyline PathFlatten(ObjRef path) {
  graphics::GInstallProcs(&graphics::TheGraphicsProcs());
  graphics::GSave();
  MeasuredPolyline polyline;
  WithCleanupOnFailure(
      [&] {
        graphics::GSetMatrix(IdentityXform);
        PathToCallbacks(path);
        polyline = CurrentPathToPolyline();
      },
      [] { graphics::GRestore(); });
  graphics::GRestore();
  return polyline;
}

void PolylineResetWalk(MeasuredPolyline& polyline) {
  Walked(polyline) = 0;
  Slot(polyline) = 0;  // before the first vertex, which the walk reaches without length
  polyline.points[0] = polyline.first;
}

Fixed PolylinePositionOf(MeasuredPolyline& p, Fixed x, Fixed y) {
  // Without length every position would divide by zero.
  if (p.total_length <= 0) Failure(kErrFlattenTooComplex, 0);
  const FixedPoint target{x, y};
  const int64_t near = p.total_length / 100;
  int64_t best = std::numeric_limits<int32_t>::max();
  bool jumped = false;
  for (int32_t slot = NextVertex(p, Slot(p), &jumped); slot != 0; slot = NextVertex(p, Slot(p), &jumped)) {
    const int64_t g = Distance(Vertex(p, slot), target);
    // Moving away again after a vertex close to the target: that vertex was the nearest.
    if (g > best && best < near) break;
    best = g;
    StepTo(p, slot, jumped || Slot(p) == 0);
  }
  return FixedDivide(Walked(p), p.total_length);
}

FixedPoint PolylinePointAt(MeasuredPolyline& p, Fixed position) {
  const int64_t length = (int64_t{p.total_length} * position) >> 16;
  if (length < Walked(p)) PolylineResetWalk(p);
  bool jumped = false;
  if (Slot(p) == 0) {
    if (const int32_t first = NextVertex(p, 0, &jumped)) StepTo(p, first, true);
  }
  for (int32_t slot = NextVertex(p, Slot(p), &jumped); slot != 0; slot = NextVertex(p, Slot(p), &jumped)) {
    const int64_t piece = jumped ? 0 : Distance(p.points[0], Vertex(p, slot));
    if (Walked(p) + piece > length) {
      const double t = double(length - Walked(p)) / double(piece);
      const FixedPoint& a = p.points[0];
      const FixedPoint& b = Vertex(p, slot);
      return {static_cast<Fixed>(std::lround(a.x + t * (double(b.x) - a.x))),
              static_cast<Fixed>(std::lround(a.y + t * (double(b.y) - a.y)))};
    }
    StepTo(p, slot, jumped);
  }
  return p.points[0];
}
