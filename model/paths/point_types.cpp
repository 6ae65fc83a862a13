#include "model/paths/point_types.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <vector>

#include "model/paths/comp_path.h"
#include "model/paths/fixed_geometry.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_array.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/xform.h"

namespace {

constexpr int32_t kFullTurn = 5760;  // sixteenths of a degree
constexpr int32_t kHalfTurn = 2880;

FixedPoint At(const PathPoint& p) {
  return {p.x, p.y};
}

void Place(PathPoint& p, FixedPoint q) {
  p.x = q.x;
  p.y = q.y;
}

bool Selected(const PathTriple& t) {
  return (t.on.flags & kPointSelected) != 0;
}

bool Automatic(const PathPoint& handle) {
  return (handle.flags & kHandleAutomatic) != 0;
}

FixedPoint Mapped(const XformRecord& transform, FixedPoint p) {
  FixedPoint out;
  XformPoint(transform, p.x, p.y, out);
  return out;
}

Fixed VectorLength(FixedPoint v) {
  return FixedLength(v.x, v.y);
}

// from + length along the direction d of length norm (unchanged for a zero norm). A zero
// component of d moves its coordinate by nothing: a zero scaled by any factor stays zero.
FixedPoint AlongMeasured(FixedPoint from, FixedPoint d, Fixed norm, Fixed length) {
  if (norm == 0) return from;
  return {d.x == 0 ? from.x : WrapAdd(from.x, FixedMulDivClamped(length, d.x, norm)),
          d.y == 0 ? from.y : WrapAdd(from.y, FixedMulDivClamped(length, d.y, norm))};
}

// from + length along the direction d (unchanged for a zero direction).
FixedPoint Along(FixedPoint from, FixedPoint d, Fixed length) {
  return AlongMeasured(from, d, VectorLength(d), length);
}

FixedPoint Reflect(FixedPoint a, FixedPoint c) {
  return PointSub(PointAdd(c, c), a);
}

// A 16.16 difference as a whole number of tenths of a unit, held to 16 bits.
int64_t Tenths(Fixed v) {
  const double t = std::round(static_cast<double>(v) * 10.0 / 65536.0);
  return static_cast<int64_t>(std::clamp(t, -32768.0, 32767.0));
}

// The angle of (x, y) in sixteenths of a degree, 0 … 5759.
int32_t AngleOf(int64_t x, int64_t y) {
  const double degrees =
      std::atan2(static_cast<double>(y), static_cast<double>(x)) * 180.0 / std::numbers::pi;
  int32_t a = static_cast<int32_t>(std::lround(degrees * 16.0));
  if (a < 0) a += kFullTurn;
  return a % kFullTurn;
}

// Where the point typing and handle routines find a triple's connected neighbours: through
// the path's messages, or straight in the points of a cubic contour walked in place.
struct Neighbours {
  ObjRef path = kNullObject;
  const CubicContourView* contour = nullptr;

  // The neighbouring triple of the contour in direction step, or -1.
  int32_t Find(int32_t index, int32_t step, PathTriple* out) const {
    if (contour != nullptr) return contour->Connected(index, step, out);
    return path == kNullObject ? -1 : PathNextConnectedTriple(path, index, step, out);
  }
};

// A tangent point's handle: on the line from `source` through the point, as long as it was
// (an automatic one 0.39 of the way to a curve-point neighbour, else retracted).
void TangentHandle(const PathTriple* neighbour, PathPoint& handle, FixedPoint on,
                   FixedPoint source) {
  Fixed length = 0;
  if (!Automatic(handle)) {
    // A retracted handle is set at no distance from its point: where it already is.
    if (At(handle) == on) return;
    length = VectorLength(PointSub(At(handle), on));
  } else if (neighbour != nullptr && (neighbour->on.flags & kPointCurve)) {
    length = FixedMultiply(VectorLength(PointSub(on, At(neighbour->on))), kAutomaticHandleFactor);
  }
  const FixedPoint direction = PointSub(on, source);
  const Fixed norm = VectorLength(direction);
  if (norm == 0) return;
  Place(handle, AlongMeasured(on, direction, norm, length));
}

// An automatic handle of a corner point: retracted unless its neighbour is a curve point, then
// along the circle through the point, the neighbour and the point beyond it.
bool CornerAutoHandle(const PathTriple* neighbour, int32_t neighbour_index, int32_t step,
                      PathPoint& handle, FixedPoint on, const Neighbours& path,
                      const XformRecord* transform, bool force) {
  if (!Automatic(handle)) return false;
  if (neighbour == nullptr || !(neighbour->on.flags & kPointCurve)) {
    Place(handle, on);
    return true;
  }
  const FixedPoint near = At(neighbour->on);
  PathTriple beyond_triple;
  FixedPoint beyond;
  if (path.Find(neighbour_index, step, &beyond_triple) >= 0) {
    beyond = At(beyond_triple.on);
    if (transform != nullptr && (force || Selected(beyond_triple)))
      beyond = Mapped(*transform, beyond);
  } else {
    beyond = Reflect(on, near);
  }
  FixedPoint d;
  SmoothDirection(beyond, on, near, d);
  Place(handle,
        Along(on, d, FixedMultiply(VectorLength(PointSub(on, near)), kAutomaticHandleFactor)));
  return true;
}

// Whether the turn at b on the way a → b → c is at most about five degrees: |u × v| at most
// sin(turn)·|u|·|v|, for u and v pointing on (a zero vector makes the dot product 0).
bool PointsNearlyCollinear(FixedPoint a, FixedPoint b, FixedPoint c) {
  const double ux = b.x - static_cast<double>(a.x);
  const double uy = b.y - static_cast<double>(a.y);
  const double vx = c.x - static_cast<double>(b.x);
  const double vy = c.y - static_cast<double>(b.y);
  if (ux * vx + uy * vy <= 0.0) return false;
  constexpr double kSineOfTheTurn = 5717.0 / 65536.0;
  const double cross = std::fabs(ux * vy - uy * vx);
  // Squared, the sides need no square roots. Their rounding is some 1e-15 of their size, so
  // where they differ by more than 1e-9 the squares decide as the lengths would; only a turn
  // within that of the limit takes the lengths.
  const double left = cross * cross;
  const double right = kSineOfTheTurn * kSineOfTheTurn * ((ux * ux + uy * uy) * (vx * vx + vy * vy));
  if (left < right * (1.0 - 1e-9)) return true;
  if (left > right * (1.0 + 1e-9)) return false;
  return cross <= kSineOfTheTurn * std::hypot(ux, uy) * std::hypot(vx, vy);
}

// How far a handle may be moved onto the line it nearly continues when its point is typed. The
// handles of a curve or tangent point are set on their line right after typing, and a turn of
// five degrees on a long handle is a kink the designer drew: a point is typed smooth only where
// that setting moves no handle by more than 1/2048 of the em (the 125-unit em, 16.16), what
// rounding a font's coordinates to whole units leaves. Other joins keep their handles.
constexpr double kMostHandleSetting = 4000.0;

// How far handle h moves when set at its distance from `on` along the direction (dx, dy).
double SettingDistance(FixedPoint h, FixedPoint on, double dx, double dy) {
  const double norm = std::hypot(dx, dy);
  if (norm == 0.0) return 0.0;
  const double length = std::hypot(h.x - static_cast<double>(on.x), h.y - static_cast<double>(on.y));
  return std::hypot(on.x + length * dx / norm - h.x, on.y + length * dy / norm - h.y);
}

// Whether setting h at its distance from `on` along (dx, dy) moves it by at most
// kMostHandleSetting. The distance is first worked out with square roots of sums of squares
// instead of hypot: the coordinates and differences are whole numbers below 2^33, so each
// length is off by a few units in the last place, and the distance by less than 1e-4, far
// inside the margin of a half. Only a distance within that margin of the limit is measured
// again as SettingDistance measures it.
bool SettingWithinReach(FixedPoint h, FixedPoint on, double dx, double dy) {
  const double normSquared = dx * dx + dy * dy;
  if (normSquared == 0.0) return true;
  const double hx = h.x - static_cast<double>(on.x), hy = h.y - static_cast<double>(on.y);
  const double length = std::sqrt(hx * hx + hy * hy);
  const double norm = std::sqrt(normSquared);
  const double ex = on.x + length * dx / norm - h.x, ey = on.y + length * dy / norm - h.y;
  const double distanceSquared = ex * ex + ey * ey;
  constexpr double kMargin = 0.5;
  if (distanceSquared < (kMostHandleSetting - kMargin) * (kMostHandleSetting - kMargin))
    return true;
  if (distanceSquared > (kMostHandleSetting + kMargin) * (kMostHandleSetting + kMargin))
    return false;
  return SettingDistance(h, on, dx, dy) <= kMostHandleSetting;
}

// Whether setting h along the direction from `from` through `on` moves it within reach.
bool SetsWithinReach(FixedPoint h, FixedPoint on, FixedPoint from) {
  return SettingWithinReach(h, on, on.x - static_cast<double>(from.x),
                            on.y - static_cast<double>(from.y));
}

// Whether the handles of a curve point, set on the line through it parallel to the one joining
// them, each move within reach.
bool HandlesAlignWithinReach(FixedPoint in, FixedPoint on, FixedPoint out) {
  const double dx = out.x - static_cast<double>(in.x), dy = out.y - static_cast<double>(in.y);
  return SettingWithinReach(out, on, dx, dy) && SettingWithinReach(in, on, -dx, -dy);
}

struct CheckLevel {
  ObjRef list;
  const CheckLevel* parent;
  ComponentListFinder& finder;
};

bool ListAbove(ObjRef list, const CheckLevel* level) {
  for (; level != nullptr; level = level->parent) {
    if (level->list == list) return true;
  }
  return false;
}

// Visits the members of the level's list; answers the first error met (0 for none).
int16_t CheckMembers(const CheckLevel& level) {
  int16_t error = 0;
  for (int32_t i = 0; i < MListSize(level.list) && error == 0; ++i) {
    const ObjRef member = MListAt(level.list, i);
    if (member == kNullObject || !IsKindOf(member, kClassGenericCompPath)) continue;
    const ObjRef q = level.finder.PathList(member);
    if (q != kNullObject && ListAbove(q, &level)) {
      error = kErrRecursiveComponent;
    } else if (q == kNullObject || IsMissingGlyphList(q)) {
      MListDelIndex(level.list, i);
      --i;
    } else {
      error = CheckMembers({q, &level, level.finder});
    }
  }
  return error;
}

void GiveFont(ObjRef list, ObjRef font, int depth) {
  if (depth > kMaxComponentNesting) return;  // the structure check names the cycle
  for (int32_t i = 0; i < MListSize(list); ++i) {
    ObjRef member = MListAt(list, i);
    if (member == kNullObject) continue;
    if (IsKindOf(member, kClassCharCompPath)) {
      Send(member, kMsgGetSetFont, &font, 0);
    } else if (IsKindOf(member, kClassCompPath)) {
      GiveFont(CompPathList(member), font, depth + 1);
    }
  }
}

}  // namespace

bool CircleThroughPoints(FixedPoint first, FixedPoint middle, FixedPoint last, FixedPoint* centre,
                         Fixed* radius, int32_t angles[3]) {
  const int64_t ax = Tenths(WrapSub(first.x, middle.x));
  const int64_t ay = Tenths(WrapSub(first.y, middle.y));
  const int64_t ex = Tenths(WrapSub(last.x, middle.x));
  const int64_t ey = Tenths(WrapSub(last.y, middle.y));
  const int64_t det = 2 * (ax * ey - ex * ay);
  if (det == 0) return false;
  const int64_t aa = ax * ax + ay * ay;
  const int64_t ee = ex * ex + ey * ey;
  const int64_t cx = (ey * aa - ay * ee) / det;
  const int64_t cy = (ax * ee - ex * aa) / det;
  const int64_t r2 = cx * cx + cy * cy;
  if (!(r2 < 0x3FFF0001) || r2 <= 0) return false;
  const int64_t mx = Tenths(middle.x);
  const int64_t my = Tenths(middle.y);
  if (std::llabs(cx + mx) > 0x7FFF || std::llabs(cy + my) > 0x7FFF) return false;
  *centre = {static_cast<Fixed>((cx + mx) * 65536 / 10),
             static_cast<Fixed>((cy + my) * 65536 / 10)};
  *radius = static_cast<Fixed>(std::llround(std::sqrt(static_cast<double>(r2)) * 6553.6));
  int32_t a = AngleOf(ax - cx, ay - cy);
  const int32_t m = AngleOf(-cx, -cy);
  int32_t e = AngleOf(ex - cx, ey - cy);
  // The travel first → middle → last turns counterclockwise when det < 0: angles grow.
  if (det < 0) {
    if (a > m) a -= kFullTurn;
    if (e < m) e += kFullTurn;
  } else {
    if (a < m) a += kFullTurn;
    if (e > m) e -= kFullTurn;
  }
  angles[0] = a;
  angles[1] = m;
  angles[2] = e;
  return true;
}

void SmoothDirection(FixedPoint first, FixedPoint middle, FixedPoint last, FixedPoint& out) {
  FixedPoint d = PointSub(last, middle);
  FixedPoint c;
  Fixed r = 0;
  int32_t angles[3];
  if (CircleThroughPoints(first, middle, last, &c, &r, angles)) {
    d = {WrapSub(middle.y, c.y), WrapSub(c.x, middle.x)};
    int s = angles[2] <= angles[1] ? 1 : -1;
    int32_t m = angles[1] % kFullTurn;
    if (m < 0) m += kFullTurn;
    if (m > kHalfTurn) s = -s;
    const bool negate = m == kHalfTurn ? s < 0 : (d.x < 0) != (s < 0);
    if (negate) d = {WrapNeg(d.x), WrapNeg(d.y)};
  }
  ScaleVectorIntoRange(d.x, d.y, out);
}

namespace {

// MoveTriplePart on a triple already read, its neighbours found through `path`.
bool MovePart(const Neighbours& path, PathTriple t, int32_t index, int part, uint32_t constraint,
              const XformRecord* transform, PathTriple& out, bool collinear) {
  if (transform == nullptr) {
    out = t;
    return false;
  }
  PathPoint& moved = part == 0 ? t.in : t.out;
  PathPoint& other = part == 0 ? t.out : t.in;
  const FixedPoint on = At(t.on);
  const FixedPoint m = Mapped(*transform, At(moved));
  if (t.on.flags & kPointCorner) {
    Place(moved, m);
  } else if (t.on.flags & kPointCurve) {
    FixedPoint d;
    const FixedPoint raw = PointSub(m, collinear ? At(other) : on);
    ScaleVectorIntoRange(raw.x, raw.y, d);
    Place(moved, m);
    moved.flags &= ~kHandleAutomatic;
    other.flags &= ~kHandleAutomatic;
    if (d.x != 0 || d.y != 0) {
      const Fixed other_length = VectorLength(PointSub(At((constraint & 1) ? moved : other), on));
      if (collinear) {
        const Fixed own_length =
            (constraint & 1) ? other_length : VectorLength(PointSub(At(moved), on));
        Place(moved, Along(on, d, own_length));
      }
      Place(other, Along(on, FixedPoint{WrapNeg(d.x), WrapNeg(d.y)}, other_length));
    }
    out = t;
    return true;
  } else if (t.on.flags & kPointTangent) {
    const FixedPoint v = PointSub(m, on);
    PathTriple neighbour;
    FixedPoint direction{0, 0};
    if (path.Find(index, part == 0 ? 1 : -1, &neighbour) >= 0) {
      direction = PointSub(on, At(neighbour.on));
    } else if (path.Find(index, part == 0 ? -1 : 1, &neighbour) >= 0) {
      direction = PointSub(At(neighbour.on), on);
    }
    if (direction.x == 0 && direction.y == 0) {
      out = t;
      return true;
    }
    const Fixed turn = std::abs(FixedAtan2Deg(v.x, v.y) - FixedAtan2Deg(direction.x, direction.y));
    const Fixed length = std::max<Fixed>(0, FixedMultiply(VectorLength(v), FixedCosDeg(turn)));
    Place(moved, Along(on, direction, length));
  } else {
    out = t;
    return true;
  }
  moved.flags &= ~kHandleAutomatic;
  out = t;
  return true;
}

// TransformTriple on a triple already read, its neighbours found through `path`.
bool TransformRead(const Neighbours& path, PathTriple t, int32_t index, const XformRecord* transform,
                   PathTriple& out, bool force) {
  bool result = false;
  if (transform != nullptr && (Selected(t) || force)) {
    for (PathPoint* p : {&t.in, &t.on, &t.out}) Place(*p, Mapped(*transform, At(*p)));
    result = true;
  }
  if (!(t.on.flags & kPointTangent) && !Automatic(t.in) && !Automatic(t.out)) {
    out = t;
    return result;
  }
  PathTriple previous;
  PathTriple next;
  const int32_t pi = path.Find(index, -1, &previous);
  const int32_t ni = path.Find(index, 1, &next);
  if (pi < 0 && ni < 0) {
    out = t;
    return result;
  }
  if (transform != nullptr) {
    if (pi >= 0 && (Selected(previous) || force))
      Place(previous.on, Mapped(*transform, At(previous.on)));
    if (ni >= 0 && (Selected(next) || force)) Place(next.on, Mapped(*transform, At(next.on)));
  }
  const FixedPoint on = At(t.on);
  // A missing neighbour is stood in for by the other one's reflection through the point.
  const FixedPoint p = pi >= 0 ? At(previous.on) : Reflect(At(next.on), on);
  const FixedPoint n = ni >= 0 ? At(next.on) : Reflect(At(previous.on), on);
  const PathTriple* known_previous = pi >= 0 ? &previous : nullptr;
  const PathTriple* known_next = ni >= 0 ? &next : nullptr;
  if (t.on.flags & kPointTangent) {
    TangentHandle(known_previous, t.in, on, n);
    TangentHandle(known_next, t.out, on, p);
    result = true;
  } else if (t.on.flags & kPointCurve) {
    FixedPoint d;
    SmoothDirection(p, on, n, d);
    if (Automatic(t.in)) {
      const Fixed length = FixedMultiply(VectorLength(PointSub(on, p)), kAutomaticHandleFactor);
      Place(t.in, Along(on, FixedPoint{WrapNeg(d.x), WrapNeg(d.y)}, length));
      result = true;
    }
    if (Automatic(t.out)) {
      const Fixed length = FixedMultiply(VectorLength(PointSub(n, on)), kAutomaticHandleFactor);
      Place(t.out, Along(on, d, length));
      result = true;
    }
  } else if (t.on.flags & kPointCorner) {
    result |= CornerAutoHandle(known_previous, pi, -1, t.in, on, path, transform, force);
    result |= CornerAutoHandle(known_next, ni, 1, t.out, on, path, transform, force);
  }
  out = t;
  return result;
}

// The three clean-up steps on one triple: each changes t and answers true when the triple
// is to be stored back.

// An untyped point becomes a curve point (handles on one line through it), a tangent point
// (a handle continuing a straight neighbour line) or a corner.
bool TypePoint(const Neighbours& path, int32_t index, PathTriple& t) {
  if (t.on.flags & kPointTypeBits) return false;
  const FixedPoint on = At(t.on);
  const bool in_away = At(t.in) != on;
  const bool out_away = At(t.out) != on;
  if (in_away && out_away && PointsNearlyCollinear(At(t.in), on, At(t.out)) &&
      HandlesAlignWithinReach(At(t.in), on, At(t.out))) {
    t.on.flags |= kPointCurve;
  } else {
    // A handle on its point makes no turn with a neighbour (the collinearity test answers
    // false for a zero first leg), so that neighbour is not read.
    PathTriple neighbour;
    const bool aligned_previous = out_away && path.Find(index, -1, &neighbour) >= 0 &&
                                  PointsNearlyCollinear(At(t.out), on, At(neighbour.on)) &&
                                  SetsWithinReach(At(t.out), on, At(neighbour.on));
    const bool aligned_next = in_away && path.Find(index, 1, &neighbour) >= 0 &&
                              PointsNearlyCollinear(At(t.in), on, At(neighbour.on)) &&
                              SetsWithinReach(At(t.in), on, At(neighbour.on));
    const bool tangent = (aligned_next && aligned_previous) || (aligned_next && !out_away) ||
                         (aligned_previous && !in_away);
    t.on.flags |= tangent ? kPointTangent : kPointCorner;
  }
  return true;
}

bool RefreshHandles(const Neighbours& path, int32_t index, PathTriple& t) {
  // Only tangent points and automatic handles are placed from the neighbours.
  if (!(t.on.flags & kPointTangent) && !Automatic(t.in) && !Automatic(t.out)) return false;
  PathTriple refreshed;
  if (!TransformRead(path, t, index, nullptr, refreshed, false)) return false;
  t = refreshed;
  return true;
}

// The longer handle of a smooth point stays as long as it is; both are set on the line
// through the point parallel to the one joining them.
bool AlignHandles(const Neighbours&, int32_t, PathTriple& t) {
  if ((t.on.flags & kPointTangent) || Automatic(t.in) || Automatic(t.out)) return false;
  // A corner or an untyped point is moved under the identity: its handles stay where they
  // are and neither is automatic, so the triple is stored as it is.
  if ((t.on.flags & kPointCorner) || !(t.on.flags & kPointCurve)) return true;
  const FixedPoint on = At(t.on);
  const Fixed out_length = VectorLength(PointSub(At(t.out), on));
  const Fixed in_length = VectorLength(PointSub(At(t.in), on));
  const int longer = out_length < in_length ? 0 : 2;
  // What MovePart does with a curve point under the identity, the lengths it measures (of
  // handles it has not moved yet) known already and the direction's measured once.
  PathPoint& moved = longer == 0 ? t.in : t.out;
  PathPoint& other = longer == 0 ? t.out : t.in;
  const FixedPoint raw = PointSub(At(moved), At(other));
  FixedPoint d;
  ScaleVectorIntoRange(raw.x, raw.y, d);
  if (d.x != 0 || d.y != 0) {
    const Fixed norm = VectorLength(d);
    Place(moved, AlongMeasured(on, d, norm, longer == 0 ? in_length : out_length));
    Place(other, AlongMeasured(on, FixedPoint{WrapNeg(d.x), WrapNeg(d.y)}, norm, longer == 0 ? out_length : in_length));
  }
  return true;
}

// Refreshing places only tangent points' handles and automatic ones; aligning leaves exactly
// those triples alone, and a refresh keeps the flags that decide between them. Neither
// changes what a refresh reads of a neighbour (its on-curve point and that point's flags),
// so one pass doing whichever applies to each triple stores what a refreshing pass and then
// an aligning pass store.
bool RefreshOrAlign(const Neighbours& path, int32_t index, PathTriple& t) {
  return RefreshHandles(path, index, t) || AlignHandles(path, index, t);
}

using TripleStep = bool (*)(const Neighbours& path, int32_t index, PathTriple& t);

// A triple walk routine running `step` with the neighbours found through the walked path.
template <TripleStep kStep>
bool StepRoutine(TripleWalkRecord& record, void*) {
  if (kStep(Neighbours{record.path}, record.index, record.triple)) record.changed = 1;
  return false;
}

// The same step in an in-place walk of a cubic contour.
template <TripleStep kStep>
bool InPlaceStep(const CubicContourView& contour, int32_t index, PathTriple& t, void*) {
  return kStep(Neighbours{kNullObject, &contour}, index, t);
}

}  // namespace

bool MoveTriplePart(ObjRef path, const PathTriple* triple, int32_t index, int part,
                    uint32_t constraint, const XformRecord* transform, PathTriple& out,
                    bool collinear) {
  PathTriple t;
  if (triple != nullptr) {
    t = *triple;
  } else {
    PathGetTriple(path, index, t);
  }
  return MovePart(Neighbours{path}, t, index, part, constraint, transform, out, collinear);
}

bool MoveTripleElement(ObjRef path, const PathTriple* triple, int32_t index, int part,
                       uint32_t constraint, const XformRecord* transform, PathTriple& out,
                       bool force) {
  if (part == 1) return TransformTriple(path, triple, index, transform, out, force);
  return MoveTriplePart(path, triple, index, part, constraint, transform, out, false);
}

bool TransformTriple(ObjRef path, const PathTriple* triple, int32_t index,
                     const XformRecord* transform, PathTriple& out, bool force) {
  PathTriple t;
  if (triple != nullptr) {
    t = *triple;
  } else {
    PathGetTriple(path, index, t);
  }
  return TransformRead(Neighbours{path}, t, index, transform, out, force);
}

bool ClassifyPointType(TripleWalkRecord& record, void* data) { return StepRoutine<TypePoint>(record, data); }

bool RefreshTriple(TripleWalkRecord& record, void* data) { return StepRoutine<RefreshHandles>(record, data); }

bool AlignSmoothHandles(TripleWalkRecord& record, void* data) { return StepRoutine<AlignHandles>(record, data); }

bool ClearTripleFlags(TripleWalkRecord& record, void* mask) {
  const uint32_t m = *static_cast<const uint32_t*>(mask);
  if (m & kClearIncomingFlags) record.triple.in.flags = 0;
  if (m & kClearPointFlags) record.triple.on.flags = 0;
  if (m & kClearOutgoingFlags) record.triple.out.flags = 0;
  record.changed = 1;
  return false;
}

void ClearFlagsAndCleanup(ObjRef outline, ObjRef font, uint32_t mask) {
  PathTripleForAll(outline, ClearTripleFlags, &mask);
  if (mask & kClearThenCleanup) CharCleanupPaths(outline, font);
}

bool OutlineHasComponents(ObjRef outline) {
  if (outline == kNullObject || !IsKindOf(outline, kClassCompPath)) return false;
  return MListHoldsKindOf(CompPathList(outline), kClassGenericCompPath);
}

void OutlineCheckStructure(ObjRef outline, ObjRef font) {
  // The check changes no font's characters (it only drops members from lists), so each
  // font's character dictionary is found once for the whole check.
  ComponentListFinder finder;
  OutlineCheckStructure(outline, font, finder);
}

void OutlineCheckStructure(ObjRef outline, ObjRef font, ComponentListFinder& finder) {
  // Contours alone refer to nothing: there is no font to give and no structure to check.
  if (!OutlineHasComponents(outline)) return;
  const ObjRef list = CompPathList(outline);
  if (font != kNullObject) GiveFont(list, font, 0);
  const int16_t error = CheckMembers({list, nullptr, finder});
  if (error != 0) Failure(error, 0);
}

namespace {

// One clean-up step over a path that is no composite: in place on a cubic contour, else
// through the path's own walk.
template <TripleStep kStep>
bool StepContour(ObjRef path, void*) {
  if (!CubicTriplesInPlace(path, InPlaceStep<kStep>, nullptr)) PathTripleForAll(path, StepRoutine<kStep>, nullptr);
  return false;
}

// The clean-up routines look at a triple and its connected neighbours only: a composite's
// members are walked one by one.
template <TripleStep kStep>
void CleanupWalk(ObjRef outline) {
  if (outline != kNullObject && IsKindOf(outline, kClassCompPath)) {
    CompPathForEachContour(outline, StepContour<kStep>, nullptr);
  } else {
    StepContour<kStep>(outline, nullptr);
  }
}

// The contours of an outline. Most outlines have a few: those are listed without an
// allocation.
struct Contours {
  static constexpr size_t kFew = 16;
  ObjRef few[kFew];
  size_t count = 0;
  std::vector<ObjRef> more;
  void Add(ObjRef path) {
    if (count < kFew) few[count] = path;
    if (count >= kFew) {
      if (more.empty()) more.assign(few, few + kFew);
      more.push_back(path);
    }
    ++count;
  }
  const ObjRef* begin() const { return count <= kFew ? few : more.data(); }
  const ObjRef* end() const { return begin() + count; }
  // Whether no contour is listed twice.
  bool Distinct() const {
    if (count <= kFew) {
      for (const ObjRef* a = begin(); a != end(); ++a) {
        if (std::find(a + 1, end(), *a) != end()) return false;
      }
      return true;
    }
    std::vector<ObjRef> sorted(begin(), end());
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
  }
};

// Every step on one contour, then on the next, where each contour the walks visit fits the
// in-place walk and none is visited twice: a step reads only its contour's own points, so
// this stores what each step over every contour in turn stores. Answers false, having done
// nothing, otherwise.
bool CleanupContoursInPlace(ObjRef outline) {
  Contours contours;
  if (outline != kNullObject && IsKindOf(outline, kClassCompPath)) {
    CompPathForEachContour(
        outline,
        [](ObjRef path, void* data) {
          static_cast<Contours*>(data)->Add(path);
          return false;
        },
        &contours);
  } else {
    contours.Add(outline);
  }
  for (const ObjRef path : contours) {
    if (!CubicTriplesFitInPlace(path)) return false;
  }
  if (!contours.Distinct()) return false;
  // Every point is typed before any handle is placed: a refresh reads its neighbours' types.
  static constexpr CubicTripleStep kSteps[] = {InPlaceStep<TypePoint>, InPlaceStep<RefreshOrAlign>};
  for (const ObjRef path : contours) CubicTriplesInPlace(path, kSteps, 2, nullptr);
  return true;
}

}  // namespace

namespace {

// CharCleanupPaths after the structure check.
void CleanupChecked(ObjRef outline) {
  PathCleanup(outline);
  if (CleanupContoursInPlace(outline)) return;
  CleanupWalk<TypePoint>(outline);
  CleanupWalk<RefreshHandles>(outline);
  CleanupWalk<AlignHandles>(outline);
}

// The clean-up and reverse of a composite whose members are distinct cubic contours and
// components, member by member. A contour's clean-up, its steps and its reverse read and
// write only its own points, and a component has no clean-up and reverses as nothing, so
// this stores what each operation over every member in turn stores. Answers false, having
// done nothing, for any other outline.
bool CleanupAndReverseMembers(ObjRef outline) {
  if (outline == kNullObject || ClassOf(outline) != kClassCompPath) return false;
  const ObjRef list = CompPathList(outline);
  if (list == kNullObject) return false;
  Contours contours;
  const int32_t n = MListSize(list);
  for (int32_t i = 0; i < n; ++i) {
    const ObjRef member = MListAt(list, i);
    if (member == kNullObject || member == kListHole) return false;
    const ClassId cls = ClassOf(member);
    if (cls == kClassCubicPath) {
      contours.Add(member);
    } else if (cls != kClassCharCompPath || RespondsTo(member, kMsgPathCleanup) ||
               RespondsTo(member, kMsgPathCountTriples)) {
      return false;
    }
  }
  if (!contours.Distinct()) return false;
  static constexpr CubicTripleStep kSteps[] = {InPlaceStep<TypePoint>, InPlaceStep<RefreshOrAlign>};
  // Every point typed before any handle is placed, as CleanupContoursInPlace does. Typing
  // changes only an on-curve point's flags, and the cleaned points' types are normalised
  // already, so storing a typed triple back stores just those flags.
  const CubicContourWalk typeThenPlace = [](const CubicContourView& contour, PathPoint* points, void*) {
    const Neighbours neighbours{kNullObject, &contour};
    for (int32_t i = 0; i < contour.TripleCount(); ++i) {
      PathTriple t;
      contour.Triple(i, t);
      if (TypePoint(neighbours, i, t)) points[3 * i].flags = t.on.flags;
    }
    bool written = false;
    bool moved = false;
    StepTriplesInPlace(
        contour, points,
        [](const CubicContourView& c, int32_t index, PathTriple& t) {
          // A corner or untyped point without automatic handles is neither refreshed nor
          // moved by aligning: stored back as it is, its types normalised already, it
          // would change nothing.
          if (!(t.on.flags & kPointTangent) && !Automatic(t.in) && !Automatic(t.out) &&
              ((t.on.flags & kPointCorner) || !(t.on.flags & kPointCurve))) {
            return false;
          }
          return RefreshOrAlign(Neighbours{kNullObject, &c}, index, t);
        },
        written, moved);
    return moved;
  };
  for (int32_t i = 0; i < n; ++i) {
    const ObjRef member = MListAt(list, i);
    if (ClassOf(member) != kClassCubicPath) {
      PathReverse(member);
      continue;
    }
    if (CubicCleanupWalkAndReverse(member, typeThenPlace, nullptr)) continue;
    PathCleanup(member);
    if (!CubicTriplesInPlace(member, kSteps, 2, nullptr)) {
      PathTripleForAll(member, StepRoutine<TypePoint>, nullptr);
      PathTripleForAll(member, StepRoutine<RefreshHandles>, nullptr);
      PathTripleForAll(member, StepRoutine<AlignHandles>, nullptr);
    }
    PathReverse(member);
  }
  return true;
}

}  // namespace

namespace {

// A refresh places only tangent points' handles and automatic ones: a contour with no point
// flagged either way keeps every triple as it is, and is not walked.
constexpr uint16_t kRefreshedFlags = kPointTangent | kHandleAutomatic;

bool RefreshContour(ObjRef path, void* data) {
  if (CubicTriplesUnflagged(path, kRefreshedFlags)) return false;
  return StepContour<RefreshHandles>(path, data);
}

}  // namespace

void OutlineRefreshHandles(ObjRef outline) {
  if (outline != kNullObject && IsKindOf(outline, kClassCompPath)) {
    CompPathForEachContour(outline, RefreshContour, nullptr);
  } else {
    RefreshContour(outline, nullptr);
  }
}

namespace {

// The members of a plain composite whose members are distinct cubic contours mapping their own
// stored points, in list order; false for any other outline.
bool GatherPlainContours(ObjRef outline, const CubicClassJudged& cubic, Contours& contours) {
  if (outline == kNullObject || ClassOf(outline) != kClassCompPath || !CompPathTransformsMembers(kClassCompPath) ||
      !PointArrayTransformsAsStored(kClassCubicPath) || !ClassRespondsTo(kClassCubicPath, kMsgPathCountTriples)) {
    return false;
  }
  const ObjRef list = CompPathList(outline);
  if (list == kNullObject) return false;
  for (int32_t i = 0, n = MListSize(list); i < n; ++i) {
    const ObjRef member = MListAt(list, i);
    if (member == kNullObject || member == kListHole || ClassOf(member) != kClassCubicPath ||
        !CubicPathFitsInPlace(member, cubic)) {
      return false;
    }
    contours.Add(member);
  }
  return contours.Distinct();
}

// A plain composite whose members are distinct cubic contours mapping their own stored points:
// each contour is mapped and its handles refreshed in one visit. A contour's mapping and its
// refresh read and write its own points alone, so this stores what mapping every member and
// then refreshing every contour stores. A flat record maps every point without fail, and a
// refresh cannot fail, so no failure leaves the contours in a state the two passes would not.
// Answers false, having done nothing, for a three-dimensional record or any other outline.
bool TransformAndRefreshContours(ObjRef outline, const XformRecord& t, CubicPointsSeen* seen) {
  if (XformIs3D(t)) return false;
  // Every member is of the cubic class itself: its methods are judged once.
  const CubicClassJudged cubic = JudgeCubicClass();
  Contours contours;
  if (!GatherPlainContours(outline, cubic, contours)) return false;
  // The member walks count one more level of nesting, and fail there before anything moves.
  ComponentNesting nesting;
  seen = ContoursSeenBy(seen);
  for (const ObjRef path : contours) {
    auto* const points = reinterpret_cast<PathPoint*>(IndexedElements(HandleData(path)));
    uint32_t flags = PathFlags(path);
    const uint32_t before = flags;
    ContourTransformAndRefresh(t, path, points, PointArrayGetCount(path), flags, seen);
    if (flags != before) StorePathFlags(path, flags);
  }
  if (seen != nullptr) seen->outline = outline;
  return true;
}

}  // namespace

CubicPointsSeen* ContoursSeenBy(CubicPointsSeen* seen) {
  // The composite's triple walk visits the same contours in the same order when it is the
  // composite class's own: a look at each contour then reads what that walk would.
  if (seen != nullptr && !CompPathWalksMembers(kClassCompPath)) return nullptr;
  if (seen != nullptr && !JudgeCubicClass().walks_stored_points) seen->with_box = false;
  return seen;
}

void ContourTransformAndRefresh(const XformRecord& t, ObjRef contour, PathPoint* points, int32_t n, uint32_t& flags,
                                CubicPointsSeen* seen) {
  XformPointsInPlace(t, std::span<PathPoint>(points, size_t(std::max(n, 0))));
  ContourRefreshMapped(contour, points, n, flags, seen);
}

void ContourRefreshMapped(ObjRef contour, PathPoint* points, int32_t n, uint32_t& flags,
                          CubicPointsSeen* seen) {
  // Mapping keeps the count: the contour fits the in-place walk still.
  if (!CubicStoredPointsUnflagged(points, n, kRefreshedFlags)) {
    static constexpr CubicTripleStep kRefresh = InPlaceStep<RefreshHandles>;
    bool moved = false;
    CubicStepPoints(points, n, PathIsClosed(contour), &kRefresh, 1, nullptr, moved);
    if (moved) flags &= ~kPathOrientationKnown;
  }
  if (seen != nullptr) CubicSeeStoredPoints(points, n, *seen);
}

bool OutlinePlainCubicContours(ObjRef outline, std::vector<ObjRef>& contours) {
  Contours gathered;
  if (!GatherPlainContours(outline, JudgeCubicClass(), gathered)) return false;
  contours.assign(gathered.begin(), gathered.end());
  return true;
}

bool OutlineTransformAndRefresh(ObjRef outline, const XformRecord& t, CubicPointsSeen* seen) {
  if (TransformAndRefreshContours(outline, t, seen)) return true;
  PathTransform(outline, t);
  OutlineRefreshHandles(outline);
  return false;
}

void CharCleanupPaths(ObjRef outline, ObjRef font) {
  OutlineCheckStructure(outline, font);
  CleanupChecked(outline);
}

void CharCleanupAndReversePaths(ObjRef outline, ObjRef font) {
  OutlineCheckStructure(outline, font);
  if (CleanupAndReverseMembers(outline)) return;
  CleanupChecked(outline);
  PathReverse(outline);
}
