// Quadratic paths: point 0 is the first on-curve point, then one pair per segment, a
// control at an odd index (type 1 new subpath, 2 straight, 5 quadratic) and its on-curve end.
#include "model/paths/paths.h"

#include "model/paths/path_messages.h"
#include "model/paths/point_array.h"

namespace {

// Takes the count before resizing, because the old count is the index of the first new slot. With
// 3 points stored the path grows to 5, the control goes to index 3 and its end to index 4. An odd
// count before the call is what puts the control at an odd index.
void AppendPair(ObjRef self, const PathPoint& control, const PathPoint& end) {
  const int32_t n = PointArrayGetCount(self);
  Send(self, kMsgPathResize, n + 2);
  Send(self, kMsgSetPhysPoint, n, &control);
  Send(self, kMsgSetPhysPoint, n + 1, &end);
}

// Only the first subpath starts with a lone point. Later ones add a pair whose two points share
// the same place, so the layout of one point followed by pairs holds across subpaths.
intptr_t MovetoMethod(uint32_t self, MessageArgs a) {
  const Fixed x = a.Int(0), y = a.Int(1);
  if (PointArrayGetCount(self) == 0) {
    Send(self, kMsgPathResize, 1);
    const PathPoint p = MakePathPoint(x, y, kPointOnCurve);
    Send(self, kMsgSetPhysPoint, 0, &p);
  } else {
    AppendPair(self, MakePathPoint(x, y, kPointMove), MakePathPoint(x, y, kPointOnCurve));
  }
  return 0;
}

// A line needs no control, but one is stored on top of the end point so that every segment takes
// two slots.
intptr_t LinetoMethod(uint32_t self, MessageArgs a) {
  AppendPair(self, MakePathPoint(a.Int(0), a.Int(1), kPointStraight),
             MakePathPoint(a.Int(0), a.Int(1), kPointOnCurve));
  return 0;
}

intptr_t QuadtoMethod(uint32_t self, MessageArgs a) {
  AppendPair(self, MakePathPoint(a.Int(0), a.Int(1), kPointQuadratic),
             MakePathPoint(a.Int(2), a.Int(3), kPointOnCurve));
  return 0;
}

// Opens two slots and writes the same point record into both, so an insertion leaves the parity of
// the count unchanged.
intptr_t InsPointAtMethod(uint32_t self, MessageArgs a) {
  const int32_t at = a.Int(0);
  Send(self, kMsgPathInsert, 2, at);
  Send(self, kMsgSetPhysPoint, at, a.Ptr<const PathPoint>(1));
  Send(self, kMsgSetPhysPoint, at + 1, a.Ptr<const PathPoint>(1));
  return 0;
}

intptr_t PathForAllMethod(uint32_t self, MessageArgs a) {
  PathWalkContext& c = *a.Ptr<PathWalkContext>(0);
  // Without a quadto from the caller, quadratic segments go to WalkElevateQuad.
  const WalkQuadProc quadto = c.quadto != nullptr ? c.quadto : WalkElevateQuad;
  const bool closed = PathIsClosed(self);
  c.path_flags = PathFlags(self);
  c.user_path_flags = static_cast<uint32_t>(LoadInstanceI32(self, kUserPathFlagsOffset));
  const int32_t n = PointArrayGetCount(self);
  // A path of one point or none makes no callbacks, not even moveto, but the context has already
  // received the path's flags.
  if (n <= 1) return 0;
  const PathPoint first = PointArrayPoint(self, 0);
  c.point_flags = first.flags;
  FixedPoint p = WalkMapPoint(c, first.x, first.y);
  c.subpath_start = p;
  if (c.moveto) c.moveto(p.x, p.y, c);
  for (int32_t i = 1; i < (n & ~1); i += 2) {
    const PathPoint control = PointArrayPoint(self, i), end = PointArrayPoint(self, i + 1);
    // The order matters here: the old point flags and mapped position must be saved as the
    // segment's start before the end point replaces them.
    c.previous_flags = c.point_flags;
    c.current = p;
    c.point_flags = end.flags;
    p = WalkMapPoint(c, end.x, end.y);
    if (control.type == kPointQuadratic) c.first_control_flags = control.flags;
    // A pair's control is never a cubic control; such a pair is not walked.
    const uint8_t kind = control.type == kPointCubic ? uint8_t(0) : control.type;
    // A quadratic has one control, so it is passed for both control arguments.
    WalkStoredSegment(c, kind, p, control, control, quadto);
  }
  // Moves the current point to the last segment's end, so that closepath sees where the contour
  // stopped.
  c.current = p;
  if (closed && c.closepath) c.closepath(c);
  return 0;
}

// The last index passed is even for either parity: n = 5 and n = 6 both give 4. Mirroring index i
// to 4 - i keeps controls at odd indexes and on-curve points at even ones.
intptr_t ReverseMethod(uint32_t self, MessageArgs) {
  const int32_t n = PointArrayGetCount(self);
  PointArrayReverseRange(self, 0, n % 2 == 0 ? n - 2 : n - 1);
  TogglePathDirection(self);
  return 0;
}

}  // namespace

void InstallQuadPathMethods() {
  struct Row {
    ClassId cls;
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kClassQuadPath, kMsgPathForAll, PathForAllMethod},
      {kClassQuadPath, kMsgReverse, ReverseMethod},
      {kClassQuadPath, kMsgInsPointAt, InsPointAtMethod},
      {kClassQuadPath, kMsgMoveto, MovetoMethod},
      {kClassQuadPath, kMsgLineto, LinetoMethod},
      {kClassQuadPath, kMsgQuadto, QuadtoMethod},
  };
  for (const Row& row : kRows) DefineMethod(row.cls, row.message, row.method);
}
