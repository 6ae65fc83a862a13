// The generic path class: the two flag words, the walk context and its default procedures,
// the shape generators, conversion to cubic and quadratic paths, the transform shortcuts and
// the removal of a triple with handle compensation.
#include <algorithm>
#include <vector>

#include "model/paths/cubic_to_quad.h"
#include "model/paths/flatten_bezier.h"
#include "model/paths/fixed_geometry.h"
#include "model/paths/path_messages.h"
#include "model/paths/paths.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/matrix4.h"
#include "runtime/numeric/xform.h"

namespace {

// Control distance as a fraction of the radius with which a cubic approximates a quarter circle:
// 36194 / 65536 = 0.55228.
constexpr Fixed kCircleConstant = 36194;  // 0.552277

// One point of a generated outline. Controls come in pairs followed by an on-curve point, which is
// how WalkShape tells curves from lines; the pattern reads the same backwards.
struct ShapePoint {
  FixedPoint p;
  bool control;
};

// Walks a generated shape: moveto the first point, lineto on-curve points, curveto for each
// run of two controls and an on-curve point, closepath for a closed path.
void WalkShape(std::vector<ShapePoint> points, PathWalkContext& c) {
  if (points.empty()) return;
  // The lists from RotateCycle begin and end with the same point, so reversing them changes the
  // direction but not the starting point.
  if (c.path_flags & kPathCounterClockwise) std::reverse(points.begin(), points.end());
  if (!TransformIsIdentity(c.transform.xf)) {
    for (ShapePoint& s : points) s.p = WalkMapPoint(c, s.p.x, s.p.y);
  }
  // Generated points have no stored flags, so the fields are cleared to keep a procedure from
  // seeing those of an earlier segment.
  c.previous_flags = c.first_control_flags = c.second_control_flags = 0;
  c.point_flags = c.start_flags = 0;
  c.current = c.subpath_start = points[0].p;
  if (c.moveto) c.moveto(points[0].p.x, points[0].p.y, c);
  for (size_t i = 1; i < points.size(); ++i) {
    const FixedPoint p = points[i].p;
    if (!points[i].control) {
      if (c.lineto) c.lineto(p.x, p.y, c);
      c.current = p;
    } else if (i + 2 < points.size()) {
      const FixedPoint p2 = points[i + 1].p, p3 = points[i + 2].p;
      // Called while current still holds the segment's start, which WalkFlattenCurve reads;
      // current moves to the end only afterwards.
      if (c.curveto) c.curveto(p.x, p.y, p2.x, p2.y, p3.x, p3.y, c);
      c.current = p3;
      i += 2;
    }
  }
  if ((c.path_flags & kPathClosed) && c.closepath) c.closepath(c);
}

// The closed cycle (the list without its closing repeat) rotated to begin at `start`, closed
// again at its start.
std::vector<ShapePoint> RotateCycle(const std::vector<ShapePoint>& list, size_t start) {
  // n leaves out the closing repeat, and running i up to n emits the new start again: A B C D A
  // with start 1 becomes B C D A B. The list needs at least two points, or the modulus is zero,
  // and start must be an on-curve point, or a pair of controls would be cut apart.
  const size_t n = list.size() - 1;
  std::vector<ShapePoint> out;
  for (size_t i = 0; i <= n; ++i) out.push_back(list[(start + i) % n]);
  return out;
}

// ----- conversion procedures ----------------------------------------------------------------

void SendMoveto(Fixed x, Fixed y, PathWalkContext& c) {
  PathMoveto(c.path, x, y);
  // The Send procedures keep current and subpath_start themselves, because SendClose compares the
  // two.
  c.current = c.subpath_start = {x, y};
}
void SendLineto(Fixed x, Fixed y, PathWalkContext& c) {
  PathLineto(c.path, x, y);
  c.current = {x, y};
}
void SendCurveto(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3, PathWalkContext& c) {
  PathCurveto(c.path, x1, y1, x2, y2, x3, y3);
  c.current = {x3, y3};
}
void SendQuadto(Fixed cx, Fixed cy, Fixed x, Fixed y, PathWalkContext& c) {
  PathQuadto(c.path, cx, cy, x, y);
  c.current = {x, y};
}
void SendClose(PathWalkContext& c) {
  // The closing line is added only when the contour has not come back to its start, so generated
  // shapes, which repeat their first point, get no zero-length segment.
  if (!(c.current == c.subpath_start)) PathLineto(c.path, c.subpath_start.x, c.subpath_start.y);
  c.current = c.subpath_start;
  PathSetClosed(c.path, 1);
}

// PathWalkInit comes first because it overwrites every procedure. Its quadto stays in place and
// raises a quadratic to a cubic, which then arrives at SendCurveto; the shape generators likewise
// end up in these four procedures.
void FillCubicProcs(ObjRef path, PathWalkContext& c) {
  PathWalkInit(path, c, nullptr);
  c.moveto = SendMoveto;
  c.lineto = SendLineto;
  c.curveto = SendCurveto;
  c.closepath = SendClose;
}

// Asks the object by message to fill in the procedures, then walks it into a new path.
// PathWalkInit leaves c.path at the source, so it must be switched to the new path before the
// walk, since the Send procedures append to c.path. If the walk fails, the half-built path is
// freed.
ObjRef Convert(ObjRef self, ClassId cls, MessageId procs) {
  PathWalkContext c;
  Send(self, procs, &c);
  const ObjRef built = ObjectNew(cls);
  c.path = built;
  WithCleanupOnFailure([&] { PathForAll(self, c); }, [&] { SendFree(built); });
  return built;
}

// ----- methods --------------------------------------------------------------------------------

intptr_t MinusOneMethod(uint32_t, MessageArgs) { return -1; }
intptr_t ContainsPathMethod(uint32_t self, MessageArgs a) { return a.Obj(0) == self ? 1 : 0; }
intptr_t GetPathFlagsMethod(uint32_t self, MessageArgs) { return PathFlags(self); }
intptr_t GetUserPathFlagsMethod(uint32_t self, MessageArgs) {
  // Going through uint32_t keeps a set top bit from being sign-extended into a wider intptr_t.
  return static_cast<uint32_t>(LoadInstanceI32(self, kUserPathFlagsOffset));
}
intptr_t IsClosedMethod(uint32_t self, MessageArgs) { return (PathFlags(self) & kPathClosed) ? 1 : 0; }
intptr_t SetClosedMethod(uint32_t self, MessageArgs a) {
  // The known-orientation mark is dropped on every call, even when the closed state stays the
  // same. Only the low byte of the argument counts, so 256 means open.
  uint32_t flags = PathFlags(self) & ~kPathOrientationKnown;
  flags = (a.Int(0) & 0xFF) != 0 ? (flags | kPathClosed) : (flags & ~kPathClosed);
  StorePathFlags(self, flags);
  return 0;
}
intptr_t SetUserPathFlagsMethod(uint32_t self, MessageArgs a) {
  StoreInstanceI32(self, kUserPathFlagsOffset, a.Int(0));
  return 0;
}
intptr_t TrueReverseMethod(uint32_t self, MessageArgs) {
  PathReverse(self);
  return 0;
}
intptr_t ToCubicProcsMethod(uint32_t self, MessageArgs a) {
  FillCubicProcs(self, *a.Ptr<PathWalkContext>(0));
  return 0;
}
intptr_t ToQuadProcsMethod(uint32_t self, MessageArgs a) {
  PathWalkContext& c = *a.Ptr<PathWalkContext>(0);
  // Fills in the cubic set first and then replaces two entries. The default quadto has to go,
  // since it would raise each quadratic to a cubic and pass it to curveto.
  FillCubicProcs(self, c);
  c.curveto = WalkCubicToQuad;
  c.quadto = SendQuadto;
  return 0;
}
intptr_t ToCubicMethod(uint32_t self, MessageArgs) {
  return Convert(self, kClassCubicPath, kMsgToCubicProcs);
}
intptr_t ToQuadMethod(uint32_t self, MessageArgs) {
  return Convert(self, kClassQuadPath, kMsgToQuadProcs);
}

// Deletes a triple after lengthening the handles that face it on both neighbours, so that the one
// remaining segment roughly follows the two it replaces. The neighbours are found and stored
// before the deletion, while their indexes still hold. When either is absent (-1), as at the end
// of an open path, no handle changes.
intptr_t RemoveTripleMethod(uint32_t self, MessageArgs a) {
  const int32_t i = a.Int(0);
  PathTriple t, prev, next;
  PathGetTriple(self, i, t);
  const int32_t p = PathNextTriple(self, i, -1, &prev);
  const int32_t n = PathNextTriple(self, i, 1, &next);
  if (p != -1 && n != -1) {
    const Fixed d0 = FixedLength(WrapSub(t.on.x, t.in.x), WrapSub(t.on.y, t.in.y));
    // The point is taken to split a single cubic at the fraction d0 / d of its handle span, and
    // undoing that split scales the previous handle by d / d0 and the next one by d / (d - d0).
    // With in, on and out at 0, 2 and 8 on a line, d0 is 2 and d is 8, so the factors are 4 and 8
    // / 6 = 1.333.
    const Fixed d = FixedLength(WrapSub(t.out.x, t.in.x), WrapSub(t.out.y, t.in.y));
    // A zero-length incoming handle gives no ratio to divide by, so the previous triple stays as
    // it is.
    if (d0 > 0) {
      const Fixed r = FixedDivide(d, d0);
      prev.out.x = WrapAdd(prev.on.x, FixedMultiply(r, WrapSub(prev.out.x, prev.on.x)));
      prev.out.y = WrapAdd(prev.on.y, FixedMultiply(r, WrapSub(prev.out.y, prev.on.y)));
      PathSetTriple(self, p, prev);
    }
    const Fixed e = WrapSub(d, d0);
    // Not positive when the span is no longer than its incoming part, for instance with no
    // outgoing handle; the next triple is then left alone.
    if (e > 0) {
      const Fixed r = FixedDivide(d, e);
      next.in.x = WrapSub(next.on.x, FixedMultiply(r, WrapSub(next.on.x, next.in.x)));
      next.in.y = WrapSub(next.on.y, FixedMultiply(r, WrapSub(next.on.y, next.in.y)));
      PathSetTriple(self, n, next);
    }
  }
  PathDeleteTriple(self, i);
  return 0;
}

// One body serves the four shortcut messages. The builder is a template argument, so each instance
// is a plain function that fits in the method table.
template <void (*kBuild)(XformRecord&, Fixed, Fixed)>
intptr_t TransformShortcut(uint32_t self, MessageArgs a) {
  XformRecord r{};
  kBuild(r, a.Int(0), a.Int(1));
  PathTransform(self, r);
  return 0;
}
void BuildScale(XformRecord& r, Fixed sx, Fixed sy) { XformSetScale(r, sx, sy); }
// The two values are handed on in swapped order, unlike in the other builders.
void BuildSkew(XformRecord& r, Fixed b, Fixed c) { XformSetSkew(r, c, b); }
void BuildRotate(XformRecord& r, Fixed angle, Fixed) { XformSetRotate(r, angle); }
void BuildTranslate(XformRecord& r, Fixed tx, Fixed ty) { XformSetTranslate(r, tx, ty); }

}  // namespace

uint32_t PathFlags(ObjRef path) { return static_cast<uint32_t>(LoadInstanceI32(path, kPathFlagsOffset)); }

void StorePathFlags(ObjRef path, uint32_t flags) {
  StoreInstanceI32(path, kPathFlagsOffset, static_cast<int32_t>(flags));
}

FixedPoint WalkMapPointThrough(const PathWalkContext& c, Fixed x, Fixed y) {
  // An identity transform returns the point as it came, so no matrix arithmetic can alter it.
  if (TransformIsIdentity(c.transform.xf)) return {x, y};
  FixedPoint out;
  XformPoint(c.transform.xf, x, y, out);
  return out;
}

// Call this before installing procedures, since it replaces all eight. The defaults feed one
// another: quadto calls curveto, curveto calls lineto, and the shapes call moveto, lineto, curveto
// and closepath. A client that sets only moveto and lineto thus receives everything as straight
// lines. A null path is allowed and gives zero flags. The current point and subpath start are not
// set here.
void PathWalkInit(ObjRef path, PathWalkContext& c, const XformRecord* transform) {
  c.moveto = c.lineto = nullptr;
  c.closepath = nullptr;
  c.curveto = WalkFlattenCurve;
  c.quadto = WalkElevateQuad;
  c.rect = WalkGenerateRect;
  c.roundrect = WalkGenerateRoundRect;
  c.oval = WalkGenerateOval;
  c.transform.xf = IdentityXform;
  c.inverse.xf = IdentityXform;
  if (transform != nullptr) {
    TransformCopy(*transform, c.transform.xf);
    // A transform that cannot be inverted leaves the identity as its inverse, not whatever the
    // failed attempt wrote.
    if (!XformInvert(c.transform.xf, c.inverse.xf)) c.inverse.xf = IdentityXform;
  }
  c.previous_flags = c.first_control_flags = c.second_control_flags = 0;
  c.point_flags = c.start_flags = 0;
  c.path = path;
  c.path_flags = path != kNullObject ? PathFlags(path) : 0;
  c.user_path_flags =
      path != kNullObject ? static_cast<uint32_t>(LoadInstanceI32(path, kUserPathFlagsOffset)) : 0;
}

// Passes one stored segment to its procedure. The end point goes through unchanged, so the caller
// must have mapped it already, while the controls arrive as stored and are mapped here. Quadratics
// go to the quadto parameter, not to c.quadto, which lets the caller choose another handler.
void WalkStoredSegment(PathWalkContext& c, uint8_t kind, FixedPoint end, const PathPoint& c1,
                       const PathPoint& c2, WalkQuadProc quadto) {
  switch (kind) {
    case kPointMove:
      if (c.moveto) c.moveto(end.x, end.y, c);
      // Taken from current after the procedure has run, so current has to hold the new point by
      // then.
      c.subpath_start = c.current;
      break;
    case kPointStraight:
      if (c.lineto) c.lineto(end.x, end.y, c);
      break;
    case kPointCubic: {
      const FixedPoint m1 = WalkMapPoint(c, c1.x, c1.y), m2 = WalkMapPoint(c, c2.x, c2.y);
      if (c.curveto) c.curveto(m1.x, m1.y, m2.x, m2.y, end.x, end.y, c);
      break;
    }
    case kPointQuadratic: {
      // A quadratic has a single control, and it is read from c2; c1 is ignored.
      const FixedPoint m2 = WalkMapPoint(c, c2.x, c2.y);
      if (quadto) quadto(m2.x, m2.y, end.x, end.y, c);
      break;
    }
    default:
      break;
  }
}

// Needs current at the curve's start. It moves on after every piece, so that each lineto sees its
// own start and the walk is left at the curve's end.
void WalkFlattenCurve(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3, PathWalkContext& c) {
  FixedPoint points[kFlattenMaxPoints];
  const int16_t n = FlattenBezierFixed(points, c.current.x, c.current.y, x1, y1, x2, y2, x3, y3);
  for (int16_t i = 0; i < n; ++i) {
    if (c.lineto) c.lineto(points[i].x, points[i].y, c);
    c.current = points[i];
  }
}

// The first control lies two thirds of the way from the start to the quadratic control, and the
// second is the first moved by a third of the chord. From (0, 0) with control (3, 6) to (6, 0)
// this gives (2, 4) and (4, 4), the same curve as a cubic. Current must still be the start here.
void WalkElevateQuad(Fixed cx, Fixed cy, Fixed x, Fixed y, PathWalkContext& c) {
  const FixedPoint p0 = c.current;
  const Fixed c1x = WrapAdd(p0.x, WrapMul(WrapSub(cx, p0.x), 2) / 3);
  const Fixed c1y = WrapAdd(p0.y, WrapMul(WrapSub(cy, p0.y), 2) / 3);
  const Fixed c2x = WrapAdd(c1x, WrapSub(x, p0.x) / 3);
  const Fixed c2y = WrapAdd(c1y, WrapSub(y, p0.y) / 3);
  if (c.curveto) c.curveto(c1x, c1y, c2x, c2y, x, y, c);
}

void WalkGenerateRect(Fixed x0, Fixed y0, Fixed x1, Fixed y1, PathWalkContext& c) {
  WalkGenerateRoundRect(x0, y0, x1, y1, 0, 0, c);
}

void WalkGenerateRoundRect(Fixed x0, Fixed y0, Fixed x1, Fixed y1, Fixed rx, Fixed ry,
                           PathWalkContext& c) {
  // Each radius is limited to half its side: a width of 10 turns a radius of 8 into 5, which makes
  // ax equal bx, and the straight pieces between them are then left out.
  rx = std::min(rx, WrapSub(x1, x0) >> 1);
  ry = std::min(ry, WrapSub(y1, y0) >> 1);
  const uint32_t corner = c.path_flags & kPathStartCornerMask;
  std::vector<ShapePoint> list;
  size_t start = 0;
  if (rx != 0 || ry != 0) {
    const Fixed kx = FixedMultiply(rx, kCircleConstant), ky = FixedMultiply(ry, kCircleConstant);
    const Fixed ax = WrapAdd(x0, rx), bx = WrapSub(x1, rx), ay = WrapSub(y1, ry), by = WrapAdd(y0, ry);
    // Indexed by the corner flags, so the mask must keep corner below 8. A mark whose straight
    // edge is left out stays 0, and the shape then starts at the first point.
    size_t marks[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // index of each start corner's point
    auto on = [&](Fixed x, Fixed y, int mark = -1) {
      if (mark >= 0) marks[mark] = list.size();
      list.push_back({{x, y}, false});
    };
    auto ctl = [&](Fixed x, Fixed y) { list.push_back({{x, y}, true}); };
    on(ax, y1);
    if (bx != ax) on(bx, y1, 1);
    ctl(WrapAdd(bx, kx), y1);
    ctl(x1, WrapAdd(ay, ky));
    on(x1, ay, 2);
    if (by != ay) on(x1, by, 3);
    ctl(x1, WrapSub(by, ky));
    ctl(WrapAdd(bx, kx), y0);
    on(bx, y0, 4);
    if (ax != bx) on(ax, y0, 5);
    ctl(WrapSub(ax, kx), y0);
    ctl(x0, WrapSub(by, ky));
    on(x0, by, 6);
    if (ay != by) on(x0, ay, 7);
    ctl(x0, WrapAdd(ay, ky));
    ctl(WrapSub(ax, kx), y1);
    // Repeats the first point, the closing entry that RotateCycle drops and adds again.
    on(ax, y1);
    start = marks[corner];
  } else {
    list = {{{x0, y1}, false}, {{x1, y1}, false}, {{x1, y0}, false}, {{x0, y0}, false}, {{x0, y1}, false}};
    // Index 4 is the repeated first point and so starts in the same place as 0; larger corner
    // values, which only rounded corners use, also start there.
    start = (corner >= 1 && corner <= 4) ? corner : 0;
  }
  WalkShape(RotateCycle(list, start), c);
}

void WalkGenerateOval(Fixed x0, Fixed y0, Fixed x1, Fixed y1, PathWalkContext& c) {
  // The sum is formed in 64 bits because two large coordinates could overflow 32.
  const Fixed cx = static_cast<Fixed>((static_cast<int64_t>(x0) + x1) / 2);
  const Fixed cy = static_cast<Fixed>((static_cast<int64_t>(y0) + y1) / 2);
  const Fixed kx = FixedMultiply(WrapSub(x1, x0) / 2, kCircleConstant);
  const Fixed ky = FixedMultiply(WrapSub(y1, y0) / 2, kCircleConstant);
  // On-curve points sit at 0, 3, 6 and 9 with two controls between neighbours, and 12 repeats 0 so
  // that the last arc needs no wrap-around.
  FixedPoint p[13] = {{x0, cy}, {x0, WrapAdd(cy, ky)}, {WrapSub(cx, kx), y1}, {cx, y1},
                      {WrapAdd(cx, kx), y1}, {x1, WrapAdd(cy, ky)}, {x1, cy}, {x1, WrapSub(cy, ky)},
                      {WrapAdd(cx, kx), y0}, {cx, y0}, {WrapSub(cx, kx), y0}, {x0, WrapSub(cy, ky)},
                      {x0, cy}};
  if (!TransformIsIdentity(c.transform.xf)) {
    for (FixedPoint& q : p) q = WalkMapPoint(c, q.x, q.y);
  }
  if (c.path_flags & kPathCounterClockwise) {
    // Exchanging i with 12 - i reverses the direction, while points 0, 6 and 12 keep their places.
    for (int i = 1; i <= 5; ++i) std::swap(p[i], p[12 - i]);
  }
  // The low two flag bits choose the quarter to start from. A value of 2 starts at p[6] and draws
  // the arcs whose first controls are 7, 10, 1 and 4, the last one ending at p[6] again.
  const int start = 3 * int(c.path_flags & 3);
  static constexpr int kArcs[4][4] = {{1, 4, 7, 10}, {4, 7, 10, 1}, {7, 10, 1, 4}, {10, 1, 4, 7}};
  c.previous_flags = c.first_control_flags = c.second_control_flags = 0;
  c.point_flags = c.start_flags = 0;
  c.current = c.subpath_start = p[start];
  if (c.moveto) c.moveto(p[start].x, p[start].y, c);
  for (int k : kArcs[start / 3]) {
    if (c.curveto) c.curveto(p[k].x, p[k].y, p[k + 1].x, p[k + 1].y, p[k + 2].x, p[k + 2].y, c);
    c.current = p[k + 2];
  }
  if ((c.path_flags & kPathClosed) && c.closepath) c.closepath(c);
}

// Fills the generic path's method table. Transforming, walking, reversing and counting points get
// an empty method, so a class that stores points has to supply its own for the conversions and
// transform shortcuts to have an effect. The clockwise query answers -1, which is neither yes nor
// no.
void InstallGenericPathMethods() {
  struct Row {
    ClassId cls;
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kClassGenericPath, kMsgTransform, EmptyMethod},
      {kClassGenericPath, kMsgPathForAll, EmptyMethod},
      {kClassGenericPath, kMsgReverse, EmptyMethod},
      {kClassGenericPath, kMsgGetPointCount, EmptyMethod},
      {kClassGenericPath, kMsgToCubic, ToCubicMethod},
      {kClassGenericPath, kMsgToQuad, ToQuadMethod},
      {kClassGenericPath, kMsgContainsPath, ContainsPathMethod},
      {kClassGenericPath, kMsgGetPathFlags, GetPathFlagsMethod},
      {kClassGenericPath, kMsgGetUserPathFlags, GetUserPathFlagsMethod},
      {kClassGenericPath, kMsgIsClockwise, MinusOneMethod},
      {kClassGenericPath, kMsgIsClosed, IsClosedMethod},
      {kClassGenericPath, kMsgToCubicProcs, ToCubicProcsMethod},
      {kClassGenericPath, kMsgToQuadProcs, ToQuadProcsMethod},
      {kClassGenericPath, kMsgSetClosed, SetClosedMethod},
      {kClassGenericPath, kMsgSetUserPathFlags, SetUserPathFlagsMethod},
      {kClassGenericPath, kMsgTrueReverse, TrueReverseMethod},
      {kClassGenericPath, kMsgPathRemoveTriple, RemoveTripleMethod},
      {kClassGenericPath, kMsgScale, TransformShortcut<BuildScale>},
      {kClassGenericPath, kMsgSkew, TransformShortcut<BuildSkew>},
      {kClassGenericPath, kMsgRotate, TransformShortcut<BuildRotate>},
      {kClassGenericPath, kMsgTranslate, TransformShortcut<BuildTranslate>},
  };
  for (const Row& row : kRows) DefineMethod(row.cls, row.message, row.method);
}
