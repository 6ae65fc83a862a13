/*
 * Keeps a contour as a flat run of 12-byte points behind a count, and answers path messages on it.
 * The methods work through the raw PointArray functions or send further messages, which lets a
 * class with its own answers be heard. Raw reads and writes are bounded by the stored elements,
 * not by the count. The direction of a closed contour is found by one walk and kept in the path's
 * flag word: moving a point through PointArraySetPhysPoint drops it, a reversal flips it, and
 * PointArrayStorePoint leaves it alone.
 */
#include "model/paths/point_array.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "model/paths/bezier.h"
#include "model/paths/fixed_geometry.h"
#include "model/paths/path_messages.h"
#include "model/paths/segment_predicates.h"
#include "runtime/core/failure.h"
#include "runtime/io/database.h"
#include "runtime/numeric/xform.h"

namespace {

constexpr Fixed kFarRight = 0x7FFF0000;  // 32767.0
// As a curve parameter in 16.16 this is 2048/65536, a step of 1/32.
constexpr Fixed kPixelStep = 2048;

// Null for an index outside the stored elements; the count in use is not consulted, since a
// damaged one may exceed the storage.
uint8_t* PointAddress(ObjRef path, int32_t index) {
  if (index < 0 || index >= ElementCount(path)) return nullptr;
  return IndexedElements(HandleData(path)) + size_t(index) * sizeof(PathPoint);
}

void StoreCount(ObjRef path, int32_t n) { StoreInstanceI32(path, kPointCountOffset, n); }

// ----- orientation ------------------------------------------------------------------------

// The walk state of IsClockwise: the extreme point E with its predecessor P and successor N.
struct OrientationWalk {
  FixedPoint e{kFarRight, 0};
  FixedPoint p{};
  FixedPoint n{};
  // Set when E is the end of a segment: N is then known only once the next segment that is not
  // empty arrives.
  bool successor_pending = false;
  bool found = false;
  // The first segment of the path, replayed at the end.
  bool have_first = false;
  bool first_is_curve = false;
  BezierSegment first{};
  bool replaying = false;
};

OrientationWalk& WalkOf(PathWalkContext& c) { return *static_cast<OrientationWalk*>(c.user); }

// Leftmost wins, then the smaller y. The test is strict, so meeting E again, as the replay of the
// first segment may, does not disturb its P and N.
bool Better(const OrientationWalk& w, FixedPoint q) {
  return q.x < w.e.x || (q.x == w.e.x && q.y < w.e.y);
}

void Remember(OrientationWalk& w, bool curve, const BezierSegment& s) {
  if (w.have_first || w.replaying) return;
  w.have_first = true;
  w.first_is_curve = curve;
  w.first = s;
}

void LineSegment(OrientationWalk& w, FixedPoint a, FixedPoint b) {
  // An empty segment has no direction; taking it would make N or P equal to E.
  if (a == b) return;
  Remember(w, false, {a, a, b, b});
  // The pending successor is settled before b is tested. The other way round, a b that became E
  // would at once be taken as its own successor.
  if (w.successor_pending) {
    w.n = b;
    w.successor_pending = false;
  }
  if (Better(w, b)) {
    w.e = b;
    w.p = a;
    w.successor_pending = true;
    w.found = true;
  }
}

void CurveSegment(OrientationWalk& w, const BezierSegment& s) {
  if (s.p3 == s.p0) return;
  if (TripleIsStraight(s)) {
    LineSegment(w, s.p0, s.p3);
    return;
  }
  Remember(w, true, s);
  BezierPoly poly;
  BezierToPoly(s, poly);
  // The successor is a point just along the curve, not its end, because the turn at E depends on
  // how the curve leaves it.
  if (w.successor_pending) {
    BezierStepToNextPixel(poly, 0, kPixelStep, w.n);
    w.successor_pending = false;
  }
  FixedPoint left[3];
  BezierLeftmostPoint(left, s);
  // An extreme inside the curve has both neighbours on the same curve, so nothing is left pending.
  // One that falls on an end is left to the end-point test, here or in the segment before.
  if (!(left[0] == s.p0) && !(left[0] == s.p3) && Better(w, left[0])) {
    w.e = left[0];
    w.n = left[1];
    w.p = left[2];
    w.found = true;
  }
  if (Better(w, s.p3)) {
    w.e = s.p3;
    // Steps back from the end of the curve to get the point just before E; the next segment
    // supplies N.
    BezierStepToNextPixel(poly, kFixedOne, -kPixelStep, w.p);
    w.successor_pending = true;
    w.found = true;
  }
}

void OrientMoveto(Fixed x, Fixed y, PathWalkContext& c) {
  c.current = c.subpath_start = {x, y};
}

void OrientLineto(Fixed x, Fixed y, PathWalkContext& c) {
  LineSegment(WalkOf(c), c.current, {x, y});
  c.current = {x, y};
}

void OrientCurveto(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3, PathWalkContext& c) {
  CurveSegment(WalkOf(c), {c.current, {x1, y1}, {x2, y2}, {x3, y3}});
  c.current = {x3, y3};
}

void OrientClosepath(PathWalkContext& c) {
  if (!(c.current == c.subpath_start)) LineSegment(WalkOf(c), c.current, c.subpath_start);
  c.current = c.subpath_start;
}

bool DecideClockwise(FixedPoint p, FixedPoint e, FixedPoint n) {
  // With all three on one vertical there is no turn to measure, so the order of the neighbours'
  // heights decides.
  if (p.x == e.x && e.x == n.x) return p.y < n.y;
  // Moves both neighbours right by 1.0, so that a vertical leg leans a little and the two legs can
  // be told apart.
  if (p.x == e.x || n.x == e.x) {
    p.x = WrapAdd(p.x, kFixedOne);
    n.x = WrapAdd(n.x, kFixedOne);
  }
  FixedPoint u{}, v{};
  FixedUnitVector(e, n, u);
  FixedUnitVector(p, e, v);
  // The components must fit 16 bits. 1.0 is 65536: shifted by 1 it gives 32768, one too many,
  // while shifted by 2 it gives 16384. Only positive values need the test, as -65536 shifted by 1
  // is -32768, which still fits.
  const int s = (u.x > 0x7FFF || u.y > 0x7FFF || v.x > 0x7FFF || v.y > 0x7FFF) ? 2 : 1;
  const auto ux = static_cast<int16_t>(u.x >> s), uy = static_cast<int16_t>(u.y >> s);
  const auto vx = static_cast<int16_t>(v.x >> s), vy = static_cast<int16_t>(v.y >> s);
  const int32_t left = int32_t(ux) * vy, right = int32_t(uy) * vx;
  if (left != right) return left > right;
  // The rounded unit vectors are parallel (a vertical tangent at the extreme makes both point
  // straight up or down): the turn of the unrounded vectors decides.
  const __int128 nx = int64_t(n.x) - e.x, ny = int64_t(n.y) - e.y;
  const __int128 px = int64_t(e.x) - p.x, py = int64_t(e.y) - p.y;
  return nx * py > ny * px;
}

// ----- methods ------------------------------------------------------------------------------

intptr_t IsClockwiseMethod(uint32_t self, MessageArgs) {
  // An open path, or one of at most one point, has no direction: the answer is -1, neither 0 nor
  // 1.
  if (!PathIsClosed(self) || PathGetPointCount(self) <= 1) return -1;
  const uint32_t flags = PathFlags(self);
  if (flags & kPathOrientationKnown) return (flags & kPathCounterClockwise) ? 0 : 1;
  PathWalkContext c;
  // Sent before the procedures and the user pointer are set, so that nothing the message writes
  // into the context can replace them.
  Send(self, kMsgToCubicProcs, &c);
  OrientationWalk walk;
  c.user = &walk;
  c.path = self;
  c.moveto = OrientMoveto;
  c.lineto = OrientLineto;
  c.curveto = OrientCurveto;
  c.closepath = OrientClosepath;
  PathForAll(self, c);
  // If E is the path's start, it was met as the end of the last segment and still lacks N, so the
  // first segment is run again. For the square (0,0), (0,10), (10,10), (10,0), the closing line
  // makes E (0,0) with P (10,0); the replay gives N (0,10), and the answer is clockwise.
  if (walk.have_first) {
    walk.replaying = true;
    if (walk.first_is_curve) {
      CurveSegment(walk, walk.first);
    } else {
      LineSegment(walk, walk.first.p0, walk.first.p3);
    }
  }
  // If every segment ended where it began, E still has its starting value and P and N are both
  // zero: the legs are opposite, no turn is found, and the answer is 0.
  const bool clockwise = DecideClockwise(walk.p, walk.e, walk.n);
  uint32_t stored = PathFlags(self) | kPathOrientationKnown;
  stored = clockwise ? (stored & ~kPathCounterClockwise) : (stored | kPathCounterClockwise);
  StorePathFlags(self, stored);
  return clockwise ? 1 : 0;
}

intptr_t IsOnCurveMethod(uint32_t self, MessageArgs a) {
  PathPoint p;
  Send(self, kMsgGetPoint, a.Int(0), &p);
  return p.type == kPointOnCurve ? 1 : 0;
}

intptr_t TransformMethod(uint32_t self, MessageArgs a) {
  PointArrayMapPoints(self, *a.Ptr<const XformRecord>(0));
  return 0;
}

intptr_t ReverseMethod(uint32_t self, MessageArgs) {
  PointArrayReverseRange(self, 0, PointArrayGetCount(self) - 1);
  TogglePathDirection(self);
  return 0;
}

intptr_t GetCountMethod(uint32_t self, MessageArgs) { return PointArrayGetCount(self); }

intptr_t GetPointMethod(uint32_t self, MessageArgs a) {
  *a.Ptr<PathPoint>(1) = PointArrayPoint(self, a.Int(0));
  return 0;
}

intptr_t GetPointsMethod(uint32_t self, MessageArgs a) {
  const int32_t first = a.Int(0), n = a.Int(1);
  auto* out = a.Ptr<PathPoint>(2);
  for (int32_t i = 0; i < n; ++i) out[i] = PointArrayPoint(self, first + i);
  return 0;
}

// The insert message takes the number of points first and the index second. The slot must exist
// before the point is set, or the write would be ignored.
intptr_t InsPointAtMethod(uint32_t self, MessageArgs a) {
  Send(self, kMsgPathInsert, 1, a.Int(0));
  Send(self, kMsgSetPhysPoint, a.Int(0), a.Ptr<const PathPoint>(1));
  return 0;
}

// Rotates a closed contour so that point k comes first: with k = 1, A B C D becomes B C D A. The
// answer tells whether the path is closed, even when there was nothing to rotate.
intptr_t SetFirstPointMethod(uint32_t self, MessageArgs a) {
  const int32_t k = a.Int(0);
  const int32_t n = PointArrayGetCount(self);
  const bool closed = PathIsClosed(self);
  if (!closed || k <= 0 || k >= n || n == 1) return closed ? 1 : 0;
  // Read from a copy, since each store overwrites a point that a later step still needs.
  const ObjRef clone = ObjectClone(self);
  for (int32_t i = 0; i < n; ++i) PointArrayStorePoint(self, i, PointArrayPoint(clone, (k + i) % n));
  SendFree(clone);
  return 1;
}

intptr_t SetPointMethod(uint32_t self, MessageArgs a) {
  // A negative index fails here, whereas the raw store would silently ignore it.
  if (a.Int(0) < 0) Failure(kErrNotEnoughMemory, 0);
  Send(self, kMsgSetPhysPoint, a.Int(0), a.Ptr<const PathPoint>(1));
  return 0;
}

void AppendPoint(ObjRef self, Fixed x, Fixed y, uint8_t type) {
  const int32_t n = int32_t(Send(self, kMsgPhysPointCount));
  // Grows first: a store past the last element is dropped.
  Send(self, kMsgPathResize, n + 1);
  const PathPoint p = MakePathPoint(x, y, type);
  Send(self, kMsgSetPhysPoint, n, &p);
}

intptr_t MovetoMethod(uint32_t self, MessageArgs a) {
  AppendPoint(self, a.Int(0), a.Int(1), kPointMove);
  return 0;
}

intptr_t LinetoMethod(uint32_t self, MessageArgs a) {
  AppendPoint(self, a.Int(0), a.Int(1), kPointStraight);
  return 0;
}

intptr_t CloseMethod(uint32_t self, MessageArgs) {
  const int32_t n = PathGetPointCount(self);
  PathSetClosed(self, 1);
  // A contour of several points gets a line back to its start unless its last point already lies
  // there; only x and y are compared.
  if (n - 1 < 1) return 0;
  PathPoint first, last;
  Send(self, kMsgGetPoint, 0, &first);
  Send(self, kMsgGetPoint, n - 1, &last);
  if (first.x == last.x && first.y == last.y) return 0;
  PathLineto(self, first.x, first.y);
  return 0;
}

intptr_t GetPhysPointMethod(uint32_t self, MessageArgs a) {
  *a.Ptr<PathPoint>(1) = PointArrayPoint(self, a.Int(0));
  return 0;
}

intptr_t PathDeleteMethod(uint32_t self, MessageArgs a) {
  PointArrayDelete(self, a.Int(0), a.Int(1));
  return 0;
}

intptr_t PathInsertMethod(uint32_t self, MessageArgs a) {
  PointArrayInsert(self, a.Int(0), a.Int(1));
  return 0;
}

intptr_t PathResizeMethod(uint32_t self, MessageArgs a) {
  PointArrayResize(self, a.Int(0));
  return 0;
}

intptr_t SetPhysPointMethod(uint32_t self, MessageArgs a) {
  PointArraySetPhysPoint(self, a.Int(0), *a.Ptr<const PathPoint>(1));
  return 0;
}

// A count the stored elements cannot hold is a damaged document.
intptr_t ReadObjectMethod(uint32_t cls, MessageArgs a) {
  // The first argument is the class, not an object. The atom class's own method is called directly
  // to make the object, whose count is then checked.
  const ObjRef path = static_cast<ObjRef>(MethodEntry(kClassAtom, kMsgReadObject)(cls, a));
  if (path == kNullObject) return 0;
  const int32_t n = PointArrayGetCount(path);
  if (n < 0 || n > ElementCount(path)) Failure(kErrDatabaseFormat, 0);
  return path;
}

}  // namespace

int32_t PointArrayGetCount(ObjRef path) { return LoadInstanceI32(path, kPointCountOffset); }

void PointArraySetCount(ObjRef path, int32_t n) {
  // Storage is not shrunk here, so a lower count leaves old points stored beyond it.
  if (ElementCount(path) < n) SetElementCount(path, n);
  StoreCount(path, n);
}

FixedPoint PointArrayGetXY(ObjRef path, int32_t index) {
  const PathPoint p = PointArrayPoint(path, index);
  return {p.x, p.y};
}

bool PointArraysEqual(ObjRef a, ObjRef b) {
  if (HandleData(a) == nullptr || HandleData(b) == nullptr) Failure(kErrNotEnoughMemory, 0);
  if (a == b) return false;
  const int32_t n = PointArrayGetCount(a);
  if (n != PointArrayGetCount(b)) return false;
  for (int32_t i = 0; i < n; ++i) {
    const PathPoint p = PointArrayPoint(a, i), q = PointArrayPoint(b, i);
    // Flags are not compared: contours that differ only in selection are equal.
    if (p.type != q.type || p.x != q.x || p.y != q.y) return false;
  }
  return true;
}

// Looks the storage up anew for each read; StoredPoints saves that in longer walks.
PathPoint PointArrayPoint(ObjRef path, int32_t index) { return StoredPoints(path)[index]; }

StoredPoints::StoredPoints(ObjRef path)
    : stored_(ElementCount(path)),
      block_(HandleData(path)),
      block_size_(HandleSize(path)),
      cls_(ClassOf(path)) {
  if (stored_ > 0) base_ = IndexedElements(HandleData(path));
}

void PointArrayStorePoint(ObjRef path, int32_t index, const PathPoint& p) {
  if (uint8_t* at = PointAddress(path, index)) std::memcpy(at, &p, sizeof p);
}

void PointArraySetPhysPoint(ObjRef path, int32_t index, const PathPoint& p) {
  const PathPoint old = PointArrayPoint(path, index);
  // Only a change of position drops the known direction; new flags or a new type keep it.
  if (old.x != p.x || old.y != p.y) StorePathFlags(path, PathFlags(path) & ~kPathOrientationKnown);
  PointArrayStorePoint(path, index, p);
}

void PointArrayResize(ObjRef path, int32_t n) {
  SetElementCountZeroed(path, n);
  StoreCount(path, std::max(n, 0));
}

void PointArrayInsert(ObjRef path, int32_t n, int32_t at) {
  const int32_t count = PointArrayGetCount(path);
  if (n <= 0) return;
  SetElementCountZeroed(path, count + n);
  if (at >= 0 && at < count) {
    // Runs from the end down so that no point is overwritten before it is moved. With 4 points and
    // n = 1 at 1, 3 goes to 4, 2 to 3 and 1 to 2; slot 1 keeps its old point until the caller sets
    // it. An index outside the points in use moves nothing.
    for (int32_t i = count - 1; i >= at; --i) PointArrayStorePoint(path, i + n, PointArrayPoint(path, i));
  }
  StoreCount(path, count + n);
}

void PointArrayDelete(ObjRef path, int32_t n, int32_t index) {
  const int32_t count = PointArrayGetCount(path);
  int32_t new_count;
  // A range reaching the end just cuts the count to index. Otherwise the tail moves down in rising
  // order: with 5 points, n = 2 and index 1, points 3 and 4 go to 1 and 2, leaving 3.
  if (index + n >= count) {
    new_count = index;
  } else {
    for (int32_t i = index + n; i < count; ++i) PointArrayStorePoint(path, i - n, PointArrayPoint(path, i));
    new_count = count - n;
  }
  // The count is lowered before the storage, so it does not exceed what is stored in between.
  StoreCount(path, std::max(new_count, 0));
  SetElementCount(path, std::max(new_count, 0));
}

void PointArrayReverseRange(ObjRef path, int32_t first, int32_t last) {
  // Indices outside the storage read as a zero point and are not written.
  const int32_t stored = ElementCount(path);
  // Checking the two ends is enough, as the loop stays between them. An empty path comes with last
  // = -1 and swaps nothing.
  if (first < 0 || last >= stored) {
    while (first < last) {
      const PathPoint a = PointArrayPoint(path, first), b = PointArrayPoint(path, last);
      PointArrayStorePoint(path, first++, b);
      PointArrayStorePoint(path, last--, a);
    }
    return;
  }
  uint8_t* const base = IndexedElements(HandleData(path));
  for (; first < last; ++first, --last) {
    uint8_t* const a = base + size_t(first) * sizeof(PathPoint);
    uint8_t* const b = base + size_t(last) * sizeof(PathPoint);
    uint8_t held[sizeof(PathPoint)];
    std::memcpy(held, a, sizeof held);
    std::memcpy(a, b, sizeof held);
    std::memcpy(b, held, sizeof held);
  }
}

// Flipping the bit while the direction is unknown does no harm: it is read only when known, and
// IsClockwise sets it afresh.
void TogglePathDirection(ObjRef path) { StorePathFlags(path, PathFlags(path) ^ kPathCounterClockwise); }

// The span points into the path's own block, so it must not be kept across a resize.
std::span<PathPoint> PointArrayStoredRun(ObjRef path) {
  const int32_t n = std::min(PointArrayGetCount(path), ElementCount(path));
  if (n <= 0) return {};
  return {reinterpret_cast<PathPoint*>(IndexedElements(HandleData(path))), size_t(n)};
}

// Maps the stored points in one pass (points outside the storage are never written).
void PointArrayMapPoints(ObjRef path, const XformRecord& t) {
  const std::span<PathPoint> points = PointArrayStoredRun(path);
  if (!points.empty()) XformPointsInPlace(t, points);
}

// Compares the method the class answers with, so a class that redefines the transform message
// gives false and must be sent the message.
bool PointArrayTransformsAsStored(ClassId cls) {
  return AnswersWith(cls, kMsgTransform, TransformMethod);
}

void InstallPointArrayMethods() {
  struct Row {
    ClassId cls;
    MessageId message;
    Method method;
  };
  // One method answers both the point count and the physical count, since for a plain point array
  // they are the same number.
  static constexpr Row kRows[] = {
      {kClassPointList, kMsgIsClockwise, IsClockwiseMethod},
      {kClassPointList, kMsgIsOnCurve, IsOnCurveMethod},
      {kClassPointArray, kMsgReadObject, ReadObjectMethod},
      {kClassPointArray, kMsgTransform, TransformMethod},
      {kClassPointArray, kMsgReverse, ReverseMethod},
      {kClassPointArray, kMsgGetPointCount, GetCountMethod},
      {kClassPointArray, kMsgGetPoint, GetPointMethod},
      {kClassPointArray, kMsgGetPoints, GetPointsMethod},
      {kClassPointArray, kMsgInsPointAt, InsPointAtMethod},
      {kClassPointArray, kMsgSetFirstPoint, SetFirstPointMethod},
      {kClassPointArray, kMsgSetPoint, SetPointMethod},
      {kClassPointArray, kMsgMoveto, MovetoMethod},
      {kClassPointArray, kMsgLineto, LinetoMethod},
      {kClassPointArray, kMsgClose, CloseMethod},
      {kClassPointArray, kMsgGetPhysPoint, GetPhysPointMethod},
      {kClassPointArray, kMsgPathDelete, PathDeleteMethod},
      {kClassPointArray, kMsgPathInsert, PathInsertMethod},
      {kClassPointArray, kMsgPathResize, PathResizeMethod},
      {kClassPointArray, kMsgPhysPointCount, GetCountMethod},
      {kClassPointArray, kMsgSetPhysPoint, SetPhysPointMethod},
  };
  for (const Row& row : kRows) DefineMethod(row.cls, row.message, row.method);
}
