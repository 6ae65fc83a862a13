#include "model/paths/cubic_path.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "model/paths/fixed_geometry.h"
#include "model/paths/point_array.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/rect_ops.h"

namespace {

int32_t Count(ObjRef p) { return PointArrayGetCount(p); }
PathPoint Pt(ObjRef p, int32_t i) { return PointArrayPoint(p, i); }

void SetPt(ObjRef p, int32_t i, const PathPoint& pt) { Send(p, kMsgSetPoint, i, &pt); }

// Storing a point equal to the one already at a valid index leaves the same bytes and the
// same path flags, so the walks that write back every triple they visit (clean-up, typing)
// skip those writes. Indexes outside the points still go through the message, which
// refuses a negative one.
void SetPtUnlessStored(ObjRef p, int32_t i, const PathPoint& pt) {
  if (i >= 0 && i < Count(p) && StoredPoints(p)[i] == pt) return;
  SetPt(p, i, pt);
}

int32_t InControlIndex(ObjRef p, int32_t i) { return i == 0 ? Count(p) - 1 : 3 * i - 1; }

void ReadTriple(ObjRef p, int32_t i, PathTriple& t) {
  const StoredPoints points(p);
  t.in = points[InControlIndex(p, i)];
  t.on = points[3 * i];
  t.out = points[3 * i + 1];
}

uint8_t ControlType(const PathPoint& c, const PathPoint& on) { return CubicControlType(c, on); }

// Appends points copied from the last point (for a moveto or lineto) and new ones.
void AppendThree(ObjRef p, const PathPoint& a, const PathPoint& b, const PathPoint& c) {
  const int32_t n = Count(p);
  Send(p, kMsgPathResize, n + 3);
  Send(p, kMsgSetPhysPoint, n, &a);
  Send(p, kMsgSetPhysPoint, n + 1, &b);
  Send(p, kMsgSetPhysPoint, n + 2, &c);
}

PathPoint LastWithType(ObjRef p, uint8_t type) {
  PathPoint last = Pt(p, Count(p) - 1);
  last.type = type;
  return last;
}

// ----- construction -------------------------------------------------------------------------

intptr_t MovetoMethod(uint32_t self, MessageArgs a) {
  const Fixed x = a.Int(0), y = a.Int(1);
  if (Count(self) == 0) {
    Send(self, kMsgPathResize, 1);
    const PathPoint p = MakePathPoint(x, y, kPointOnCurve);
    Send(self, kMsgSetPhysPoint, 0, &p);
    return 0;
  }
  AppendThree(self, LastWithType(self, kPointMove), MakePathPoint(x, y, kPointMove),
              MakePathPoint(x, y, kPointOnCurve));
  return 0;
}

intptr_t LinetoMethod(uint32_t self, MessageArgs a) {
  const Fixed x = a.Int(0), y = a.Int(1);
  AppendThree(self, LastWithType(self, kPointStraight), MakePathPoint(x, y, kPointStraight),
              MakePathPoint(x, y, kPointOnCurve));
  return 0;
}

intptr_t CurvetoMethod(uint32_t self, MessageArgs a) {
  AppendThree(self, MakePathPoint(a.Int(0), a.Int(1), kPointCubic),
              MakePathPoint(a.Int(2), a.Int(3), kPointCubic),
              MakePathPoint(a.Int(4), a.Int(5), kPointOnCurve));
  return 0;
}

intptr_t QuadtoMethod(uint32_t self, MessageArgs a) {
  const PathPoint p0 = Pt(self, Count(self) - 1);
  const Fixed qx = a.Int(0), qy = a.Int(1), x = a.Int(2), y = a.Int(3);
  const Fixed c1x = WrapAdd(p0.x, WrapMul(WrapSub(qx, p0.x), 2) / 3);
  const Fixed c1y = WrapAdd(p0.y, WrapMul(WrapSub(qy, p0.y), 2) / 3);
  PathCurveto(self, c1x, c1y, WrapAdd(c1x, WrapSub(x, p0.x) / 3), WrapAdd(c1y, WrapSub(y, p0.y) / 3), x, y);
  return 0;
}

intptr_t InsPointAtMethod(uint32_t self, MessageArgs a) {
  const int32_t at = a.Int(0);
  Send(self, kMsgPathInsert, 3, at);
  for (int32_t i = 0; i < 3; ++i) Send(self, kMsgSetPhysPoint, at + i, a.Ptr<const PathPoint>(1));
  return 0;
}

// ----- triples --------------------------------------------------------------------------------

intptr_t CountTriplesMethod(uint32_t self, MessageArgs) { return Count(self) / 3; }

intptr_t GetTripleMethod(uint32_t self, MessageArgs a) {
  ReadTriple(self, a.Int(0), *a.Ptr<PathTriple>(1));
  return 0;
}

void NormaliseTypes(PathTriple& t) { NormaliseTripleTypes(t); }

intptr_t SetTripleMethod(uint32_t self, MessageArgs a) {
  const int32_t i = a.Int(0);
  if (i < 0) Failure(kErrNotEnoughMemory, 0);
  PathTriple& t = *a.Ptr<PathTriple>(1);
  NormaliseTypes(t);
  SetPtUnlessStored(self, 3 * i, t.on);
  SetPtUnlessStored(self, 3 * i + 1, t.out);
  SetPtUnlessStored(self, InControlIndex(self, i), t.in);
  return 0;
}

// Whether the three points of triple i are all stored and already hold t.
bool HoldsTriple(ObjRef p, int32_t i, const PathTriple& t) {
  const int32_t n = Count(p);
  const int32_t in = InControlIndex(p, i);
  if (i < 0 || 3 * i + 1 >= n || in < 0 || in >= n) return false;
  const StoredPoints points(p);
  return points[3 * i] == t.on && points[3 * i + 1] == t.out && points[in] == t.in;
}

// A walk's write-back of a triple it visited: the set message, unless this class's own
// would store only points already there (most triples of a clean-up come back unchanged).
// The triple's types are normalised either way, as the set message does to its argument.
void WriteBackTriple(ObjRef self, int32_t i, PathTriple& t) {
  if (AnswersWith(ClassOf(self), kMsgPathSetTriple, SetTripleMethod)) {
    NormaliseTypes(t);
    if (HoldsTriple(self, i, t)) return;
  }
  Send(self, kMsgPathSetTriple, i, &t);
}

intptr_t DeleteTripleMethod(uint32_t self, MessageArgs a) {
  const int32_t i = a.Int(0);
  if (i > 0) {
    Send(self, kMsgPathDelete, 3, 3 * i - 1);
  } else if (Count(self) > 3) {
    const PathPoint closing = Pt(self, 2);
    SetPt(self, Count(self) - 1, closing);
    Send(self, kMsgPathDelete, 3, 0);
  } else {
    Send(self, kMsgPathDelete, Count(self), 0);
  }
  if (Count(self) <= 3) PathSetClosed(self, 0);
  return 0;
}

intptr_t InsertTripleMethod(uint32_t self, MessageArgs a) {
  const int32_t i = a.Int(0);
  const bool before = (a.Int(1) & 0xFF) != 0;
  const int32_t t = Count(self) / 3;
  const int32_t k = i < t ? (before ? i : i + 1) : t;
  if (k > 0) {
    Send(self, kMsgPathInsert, 3, 3 * k - 1);
  } else {
    const bool had_points = Count(self) > 0;
    const PathPoint remembered = had_points ? Pt(self, Count(self) - 1) : PathPoint{};
    Send(self, kMsgPathInsert, 3, 0);
    if (had_points) SetPt(self, 2, remembered);
  }
  Send(self, kMsgPathSetTriple, k, a.Ptr<PathTriple>(2));
  return k;
}

int32_t NextConnected(ObjRef self, int32_t i, int32_t step) {
  const int32_t t = Count(self) / 3;
  if (t == 0) return -1;
  const int32_t k = i + step;
  if (PathIsClosed(self)) return ((k % t) + t) % t;
  return k < 0 || k >= t ? -1 : k;
}

intptr_t NextConnectedMethod(uint32_t self, MessageArgs a) {
  const int32_t k = NextConnected(self, a.Int(0), a.Int(1));
  if (k != -1 && a.Ptr<PathTriple>(2) != nullptr) ReadTriple(self, k, *a.Ptr<PathTriple>(2));
  return k;
}

intptr_t NextTripleMethod(uint32_t self, MessageArgs a) {
  const int32_t t = Count(self) / 3;
  if (t == 0) return -1;
  const int32_t k = (((a.Int(0) + a.Int(1)) % t) + t) % t;
  if (a.Ptr<PathTriple>(2) != nullptr) ReadTriple(self, k, *a.Ptr<PathTriple>(2));
  return k;
}

intptr_t IsDoubleTripleMethod(uint32_t self, MessageArgs) {
  const int32_t n = Count(self);
  if (!PathIsClosed(self) || n % 3 != 1) return 0;
  const PathPoint a = Pt(self, n - 1), b = Pt(self, 0);
  return a.x == b.x && a.y == b.y ? 1 : 0;
}

intptr_t SetFirstTripleMethod(uint32_t self, MessageArgs a) {
  const int32_t i = a.Int(0);
  if (i == 0 || Count(self) / 3 == 1) return 0;
  Send(self, kMsgSetFirstPoint, 3 * i);
  if (a.Ptr<PathTriple>(1) != nullptr) ReadTriple(self, 0, *a.Ptr<PathTriple>(1));
  return 1;
}

// ----- walks ----------------------------------------------------------------------------------

// The walk's procedures of a context handed a cubic path's segments, as PathForAll hands them.
struct ContextWalk {
  ObjRef self;
  PathWalkContext& c;
  WalkQuadProc quadto;
  FixedPoint p{};  // the end of the segment handed last

  void Start(const PathPoint& first) {
    c.path_flags = PathFlags(self);
    c.user_path_flags = static_cast<uint32_t>(LoadInstanceI32(self, kUserPathFlagsOffset));
    c.point_flags = first.flags;
    p = WalkMapPoint(c, first.x, first.y);
    c.subpath_start = p;
    c.start_flags = first.flags;
    if (c.moveto) c.moveto(p.x, p.y, c);
  }
  void Segment(uint8_t kind, const PathPoint& c1, const PathPoint& c2, const PathPoint* end) {
    c.first_control_flags = c1.flags;
    c.second_control_flags = c2.flags;
    c.previous_flags = c.point_flags;
    c.current = p;
    if (end == nullptr) {
      p = c.subpath_start;
      c.point_flags = c.start_flags;
    } else {
      p = WalkMapPoint(c, end->x, end->y);
      c.point_flags = end->flags;
    }
    WalkStoredSegment(c, kind, p, c1, c2, quadto);
  }
};

// The walk of a cubic path's points as `view` reads them.
template <class View>
void WalkCubicPoints(ObjRef self, View& view, PathWalkContext& c) {
  const bool closed = PathIsClosed(self);
  const int32_t n = Count(self);
  ContextWalk walk{self, c, c.quadto != nullptr ? c.quadto : WalkElevateQuad};
  if (n <= 2) return;
  WalkCubicSegments(view, n, closed, walk);
  c.current = walk.p;
  if (closed && c.closepath) c.closepath(c);
}

// The path's stored points, looked up again before each segment when the path has changed.
struct FollowedPoints {
  ObjRef path;
  StoredPoints points;
  void Follow() { points.Follow(path); }
  PathPoint operator[](int32_t index) const { return points[index]; }
};

intptr_t PathForAllMethod(uint32_t self, MessageArgs a) {
  FollowedPoints points{self, StoredPoints(self)};
  WalkCubicPoints(self, points, *a.Ptr<PathWalkContext>(0));
  return 0;
}

intptr_t ReverseMethod(uint32_t self, MessageArgs) {
  const int32_t n = Count(self), c = n - 1;
  if (n > 2) {
    if (c % 3 == 2) {
      if (PathIsClosed(self)) {
        PointArrayReverseRange(self, 1, n - 1);
      } else {
        PointArrayReverseRange(self, n - 2, n - 1);
        PointArrayReverseRange(self, 0, n - 3);
      }
    } else {
      PointArrayReverseRange(self, 0, c - c % 3);
    }
  }
  TogglePathDirection(self);
  return 0;
}

intptr_t ToCubicMethod(uint32_t self, MessageArgs) { return self; }

intptr_t TripleForAllMethod(uint32_t self, MessageArgs a) {
  const auto routine = reinterpret_cast<TripleRoutine>(a.Ptr<void>(0));
  void* data = a.Ptr<void>(1);
  int32_t t = Count(self) / 3;
  if (t == 0) return 0;
  bool marked = false;
  int32_t counter = 0;
  for (int32_t i = 0; i < t; ++i, ++counter) {
    TripleWalkRecord r;
    ReadTriple(self, i, r.triple);
    r.path = r.path_again = self;
    r.index = i;
    r.counter = counter;
    const bool stop = routine(r, data);
    i = r.index;
    counter = r.counter;
    if (r.remove) {
      r.triple.on.flags = kPointMarkedForDeletion;
      r.changed = 1;
      marked = true;
    }
    if (r.changed) WriteBackTriple(self, i, r.triple);
    if (stop) return 1;
    t = Count(self) / 3;
  }
  if (marked) {
    for (int32_t i = 0; i < t; ++i) {
      PathTriple tr;
      ReadTriple(self, i, tr);
      if (tr.on.flags == kPointMarkedForDeletion) {
        Send(self, kMsgPathDeleteTriple, i);
        --i;
        --t;
      }
    }
  }
  return 0;
}

bool SegmentWalk(ObjRef self, SegmentRoutine routine, void* data, int32_t start) {
  int32_t t = Count(self) / 3;
  if (t == 0) return false;
  SegmentWalkRecord r;
  r.path = r.path_again = self;
  int32_t cur = start;
  ReadTriple(self, cur, r.current);
  int32_t prev = NextConnected(self, cur, -1);
  if (prev != -1) ReadTriple(self, prev, r.previous);
  int32_t next = NextConnected(self, cur, 1);
  if (next != -1) ReadTriple(self, next, r.next);
  r.first = 1;
  r.wrapped = 0;
  for (;;) {
    int32_t after = -1;
    if (next != -1) {
      if (next == 0) r.wrapped = 1;
      after = NextConnected(self, next, 1);
      if (after != -1) ReadTriple(self, after, r.after_next);
    }
    r.current_index = r.own_current_index = cur;
    r.next_index = r.own_next_index = next;
    r.has_previous = prev != -1;
    r.has_after_next = after != -1;
    r.write_back = 0;
    r.delete_current = 0;
    const bool stop = routine(r, data);
    if ((r.write_back & kWriteBackPrevious) && prev != -1) WriteBackTriple(self, prev, r.previous);
    if (r.write_back & kWriteBackCurrent) WriteBackTriple(self, cur, r.current);
    if ((r.write_back & kWriteBackNext) && next != -1) WriteBackTriple(self, next, r.next);
    if ((r.write_back & kWriteBackAfterNext) && after != -1) WriteBackTriple(self, after, r.after_next);
    const bool deleted = r.delete_current != 0;
    if (deleted) {
      Send(self, kMsgPathDeleteTriple, cur);
      --t;
    }
    if (stop) return true;
    if (next == 0 || next == -1) return false;
    if (deleted) {
      r.current = r.next;
      r.next = r.after_next;
      prev = NextConnected(self, cur, -1);
      next = NextConnected(self, cur, 1);
      if (Count(self) / 3 == 0) return false;
    } else {
      r.previous = r.current;
      r.current = r.next;
      r.next = r.after_next;
      prev = cur;
      cur = next;
      next = after;
    }
    r.first = 0;
  }
}

intptr_t TripleSegForAllMethod(uint32_t self, MessageArgs a) {
  return SegmentWalk(self, reinterpret_cast<SegmentRoutine>(a.Ptr<void>(0)), a.Ptr<void>(1), 0) ? 1 : 0;
}

intptr_t TripleSegForAllSelMethod(uint32_t self, MessageArgs a) {
  auto* resume = a.Ptr<SegmentWalkResume>(1);
  int32_t start = 0;
  if (resume != nullptr && resume->resume) {
    if (resume->path != self) return 0;
    resume->resume = 0;
    start = resume->start;
    if (start < 0 || start >= Count(self) / 3) return 0;
  }
  return SegmentWalk(self, reinterpret_cast<SegmentRoutine>(a.Ptr<void>(0)), resume, start) ? 1 : 0;
}

bool ClearSpareBytes(SegmentWalkRecord& r, void*) {
  if (r.next_index == -1) return false;
  r.current.on.spare = r.current.out.spare = 0;
  r.next.in.spare = r.next.on.spare = 0;
  r.write_back |= kWriteBackCurrent | kWriteBackNext;
  return false;
}

// What the spare-byte clearing walk would change. It stores back (spare bytes cleared, types
// normalised) every triple that starts or ends a segment: every triple of a closed contour,
// of an open one only when there are two or more. With a whole number of triples, point 3i
// is an on-curve point, 3i + 1 its outgoing control and 3i + 2 the incoming control of the
// next on-curve point (the first one's, at the end).
enum class SpareBytes { kClear, kTypesOnly, kSet };

// Point i of the points stored from `base`, read straight from the storage.
PathPoint StoredPoint(const uint8_t* base, int32_t i) {
  PathPoint p;
  std::memcpy(&p, base + size_t(i) * sizeof p, sizeof p);
  return p;
}

SpareBytes SpareBytesState(ObjRef self) {
  if (!AnswersWith(ClassOf(self), kMsgPathSetTriple, SetTripleMethod)) return SpareBytes::kSet;
  const int32_t n = Count(self);
  if (n % 3 != 0 || n > ElementCount(self)) return SpareBytes::kSet;
  // Every index read lies within the storage, so the points are read straight from it.
  const uint8_t* const base = IndexedElements(HandleData(self));
  const auto at = [base](int32_t i) { return StoredPoint(base, i); };
  bool types_differ = false;
  for (int32_t i = 0; i < n; i += 3) {
    const PathPoint on = at(i), out = at(i + 1), in = at(i + 2);
    if ((on.spare | out.spare | in.spare) != 0) return SpareBytes::kSet;
    types_differ |= on.type != kPointOnCurve || out.type != ControlType(out, on) ||
                    in.type != ControlType(in, at(i + 3 == n ? 0 : i + 3));
  }
  return types_differ ? SpareBytes::kTypesOnly : SpareBytes::kClear;
}

// The clearing walk where no spare byte is set: the types of the triples it stores
// normalised in place (no point moves, so the orientation stays known).
void NormaliseStoredTypes(ObjRef self) {
  const int32_t n = Count(self);
  if (n / 3 == 1 && !PathIsClosed(self)) return;
  uint8_t* const base = IndexedElements(HandleData(self));
  auto at = [&](int32_t i) { return StoredPoint(base, i); };
  auto set_type = [&](int32_t i, uint8_t type) { base[size_t(i) * sizeof(PathPoint) + offsetof(PathPoint, type)] = type; };
  for (int32_t i = 0; i < n; i += 3) {
    const PathPoint on = at(i);
    set_type(i, kPointOnCurve);
    set_type(i + 1, ControlType(at(i + 1), on));
    set_type(i + 2, ControlType(at(i + 2), at(i + 3 == n ? 0 : i + 3)));
  }
}

intptr_t CleanupMethod(uint32_t self, MessageArgs) {
  const int32_t n = Count(self);
  if (n > 1 && Send(self, kMsgIsDoubleTriple)) {
    Send(self, kMsgPathDelete, 1, n - 1);
  } else if (n % 3 != 0) {
    const PathPoint last = Pt(self, n - 1);
    if (n % 3 == 1) {
      Send(self, kMsgPathInsert, 2, n);
      PathPoint a = last, b = Pt(self, 0);
      a.type = b.type = kPointStraight;
      SetPt(self, n, a);
      SetPt(self, n + 1, b);
    } else {
      Send(self, kMsgPathInsert, 1, n);
      PathPoint b = Pt(self, 0);
      b.type = last.type;
      SetPt(self, n, b);
    }
  }
  switch (SpareBytesState(self)) {
    case SpareBytes::kClear:
      return 0;
    case SpareBytes::kTypesOnly:
      NormaliseStoredTypes(self);
      return 0;
    case SpareBytes::kSet:
      break;
  }
  return SegmentWalk(self, ClearSpareBytes, nullptr, 0) ? 1 : 0;
}

}  // namespace

namespace {

// Room for a contour's points while they are walked. Most contours fit the room on the
// stack, which is left unset: the copy into it fills what is used.
struct PointScratch {
  static constexpr int32_t kOnStack = 240;
  alignas(PathPoint) unsigned char on_stack[kOnStack * sizeof(PathPoint)];
  std::vector<PathPoint> on_heap;
  PathPoint* points;
  explicit PointScratch(int32_t n) : points(reinterpret_cast<PathPoint*>(on_stack)) {
    if (n > kOnStack) {
      on_heap.resize(size_t(n));
      points = on_heap.data();
    }
  }
  PointScratch(const PointScratch&) = delete;
  PointScratch& operator=(const PointScratch&) = delete;
};

// Whether the class keeps this file's walk, store and neighbour methods.
bool KeepsInPlaceMethods(ClassId cls) {
  return AnswersWith(cls, kMsgPathTripleForAll, TripleForAllMethod) && AnswersWith(cls, kMsgPathSetTriple, SetTripleMethod) &&
         AnswersWith(cls, kMsgPathNextConnectedTriple, NextConnectedMethod);
}

}  // namespace

namespace {

bool CountFitsInPlace(ObjRef path) {
  const int32_t n = Count(path);
  return n >= 0 && n % 3 == 0 && n <= ElementCount(path);
}

}  // namespace

bool CubicTriplesFitInPlace(ObjRef path) {
  if (path == kNullObject || !IsKindOf(path, kClassCubicPath)) return false;
  return KeepsInPlaceMethods(ClassOf(path)) && CountFitsInPlace(path);
}

CubicClassJudged JudgeCubicClass() {
  return {KeepsInPlaceMethods(kClassCubicPath),
          AnswersWith(kClassCubicPath, kMsgPathForAll, PathForAllMethod)};
}

bool CubicPathFitsInPlace(ObjRef path, const CubicClassJudged& judged) {
  return judged.in_place && CountFitsInPlace(path);
}

bool CubicTriplesInPlace(ObjRef path, const CubicTripleStep* steps, int32_t count, void* data) {
  if (!CubicTriplesFitInPlace(path)) return false;
  const int32_t n = Count(path);
  if (n == 0) return true;
  // The points are copied out, walked and copied back when a step stored something.
  PointScratch scratch(n);
  PathPoint* const points = scratch.points;
  uint8_t* const stored = IndexedElements(HandleData(path));
  std::memcpy(static_cast<void*>(points), stored, size_t(n) * sizeof(PathPoint));
  bool moved = false;
  const bool written = CubicStepPoints(points, n, PathIsClosed(path), steps, count, data, moved);
  if (written) std::memcpy(stored, points, size_t(n) * sizeof(PathPoint));
  if (moved) StorePathFlags(path, PathFlags(path) & ~kPathOrientationKnown);
  return true;
}

bool CubicStepPoints(PathPoint* points, int32_t n, bool closed, const CubicTripleStep* steps, int32_t count,
                     void* data, bool& moved) {
  const CubicContourView contour{points, n, closed};
  bool written = false;
  for (int32_t k = 0; k < count; ++k) {
    const CubicTripleStep step = steps[k];
    StepTriplesInPlace(
        contour, points, [&](const CubicContourView& c, int32_t i, PathTriple& t) { return step(c, i, t, data); },
        written, moved);
  }
  return written;
}

bool CubicTriplesUnflagged(ObjRef path, uint16_t flags) {
  return CubicTriplesFitInPlace(path) && CubicPointsUnflagged(path, flags);
}

bool CubicPointsUnflagged(ObjRef path, uint16_t flags) {
  return CubicStoredPointsUnflagged(reinterpret_cast<const PathPoint*>(IndexedElements(HandleData(path))), Count(path),
                                    flags);
}

bool CubicStoredPointsUnflagged(const PathPoint* points, int32_t n, uint16_t flags) {
  uint16_t any = 0;
  for (int32_t i = 0; i < n; ++i) any |= points[i].flags;
  return (any & flags) == 0;
}

bool CubicPathExtendByPoints(ObjRef path, Rect& box) {
  StoredCubicPoints stored;
  if (!ReadStoredCubicPoints(path, &stored)) return false;
  static_assert(offsetof(PathPoint, x) == 0 && offsetof(PathPoint, y) == sizeof(Fixed));
  RectExtendByPointRun(box, stored.points, size_t(stored.count), sizeof(PathPoint));
  return true;
}

void CubicSeePoints(ObjRef path, CubicPointsSeen& seen) {
  // The path fits the in-place walk: its count lies within the storage, as the box's read asks.
  CubicSeeStoredPoints(reinterpret_cast<const PathPoint*>(IndexedElements(HandleData(path))), Count(path), seen);
}

void CubicSeeStoredPoints(const PathPoint* points, int32_t n, CubicPointsSeen& seen) {
  if (seen.with_box) RectExtendByPointRun(seen.box, points, size_t(n), sizeof(PathPoint));
  // The triple walk's on-curve point of triple i is stored point 3i.
  for (int32_t i = 0; seen.all_selected && i < n; i += 3)
    seen.all_selected = (points[i].flags & kPointSelected) != 0;
}

bool ReadStoredCubicPoints(ObjRef path, StoredCubicPoints* out) {
  if (path == kNullObject || !IsKindOf(path, kClassCubicPath) || !AnswersWith(ClassOf(path), kMsgPathForAll, PathForAllMethod)) {
    return false;
  }
  const int32_t n = Count(path);
  if (n < 0 || n > ElementCount(path)) return false;
  *out = {reinterpret_cast<const PathPoint*>(IndexedElements(HandleData(path))), n, PathIsClosed(path)};
  return true;
}

void CubicPathForAllInPlace(ObjRef path, const StoredCubicPoints& stored, PathWalkContext& c) {
  CubicPointsInPlace points{stored.points};
  WalkCubicPoints(path, points, c);
}

bool CubicCleanupWalkAndReverse(ObjRef path, CubicContourWalk walk, void* data) {
  // Only a plain cubic path whose clean-up, walks and reverse are this file's and whose point
  // deletion is the point array's, closed and ending on a copy of its start point with no
  // spare byte set, takes the shortcut: its clean-up drops that copy and normalises types.
  if (path == kNullObject || ClassOf(path) != kClassCubicPath) return false;
  const ClassId cls = kClassCubicPath;
  if (!AnswersWith(cls, kMsgPathCleanup, CleanupMethod) || !AnswersWith(cls, kMsgIsDoubleTriple, IsDoubleTripleMethod) ||
      !AnswersWith(cls, kMsgReverse, ReverseMethod) || !KeepsMethodsOf(cls, kClassPointArray, kMsgPathDelete) ||
      !KeepsInPlaceMethods(cls)) {
    return false;
  }
  const int32_t n = Count(path);
  if (n < 4 || n % 3 != 1 || n > ElementCount(path) || !PathIsClosed(path)) return false;
  const PathPoint* const stored = reinterpret_cast<const PathPoint*>(IndexedElements(HandleData(path)));
  if (stored[n - 1].x != stored[0].x || stored[n - 1].y != stored[0].y) return false;
  const int32_t m = n - 1;
  PointScratch scratch(m);
  PathPoint* const points = scratch.points;
  std::memcpy(static_cast<void*>(points), stored, size_t(m) * sizeof(PathPoint));
  // The clean-up: the closing copy gone, every triple's types normalised. A spare byte set
  // leaves the path to the clean-up message (only the copy was changed).
  for (int32_t i = 0; i < m; i += 3) {
    if ((points[i].spare | points[i + 1].spare | points[i + 2].spare) != 0) return false;
    const PathPoint& next_on = points[i + 3 == m ? 0 : i + 3];
    points[i].type = kPointOnCurve;
    points[i + 1].type = ControlType(points[i + 1], points[i]);
    points[i + 2].type = ControlType(points[i + 2], next_on);
  }
  const bool moved = walk(CubicContourView{points, m, true}, points, data);
  // Stored as the deletion leaves the storage, m points in room for m, in the order the
  // reverse of a closed contour of whole triples leaves them: the first point, then the others
  // from the last back.
  SetElementCount(path, m);
  PointArraySetCount(path, m);
  PathPoint* const into = reinterpret_cast<PathPoint*>(IndexedElements(HandleData(path)));
  into[0] = points[0];
  for (int32_t i = 1; i < m; ++i) into[i] = points[m - i];
  if (moved) StorePathFlags(path, PathFlags(path) & ~kPathOrientationKnown);
  TogglePathDirection(path);
  return true;
}

void CubicContourBuilder::Append(const PathPoint& a, const PathPoint& b, const PathPoint& c) {
  points_.push_back(a);
  points_.push_back(b);
  points_.push_back(c);
}

void CubicContourBuilder::Moveto(Fixed x, Fixed y) {
  if (points_.empty()) {
    points_.push_back(MakePathPoint(x, y, kPointOnCurve));
    return;
  }
  PathPoint last = points_.back();
  last.type = kPointMove;
  Append(last, MakePathPoint(x, y, kPointMove), MakePathPoint(x, y, kPointOnCurve));
}

void CubicContourBuilder::Lineto(Fixed x, Fixed y) {
  // Before any point the path reads a zero point as its last.
  PathPoint last = points_.empty() ? PathPoint{} : points_.back();
  last.type = kPointStraight;
  Append(last, MakePathPoint(x, y, kPointStraight), MakePathPoint(x, y, kPointOnCurve));
}

void CubicContourBuilder::Curveto(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3) {
  Append(MakePathPoint(x1, y1, kPointCubic), MakePathPoint(x2, y2, kPointCubic),
         MakePathPoint(x3, y3, kPointOnCurve));
}

void CubicContourBuilder::StoreInto(ObjRef path) const {
  const int32_t n = Count();
  if (n == 0) return;
  // As a resize to n points, without clearing room that the copy fills.
  SetElementCount(path, n);
  PointArraySetCount(path, n);
  std::memcpy(IndexedElements(HandleData(path)), points_.data(), size_t(n) * sizeof(PathPoint));
  // Each point stored by a message over the zeroed new room forgets the orientation when it
  // lies anywhere but at the origin.
  for (const PathPoint& p : points_) {
    if (p.x != 0 || p.y != 0) {
      StorePathFlags(path, PathFlags(path) & ~kPathOrientationKnown);
      break;
    }
  }
}

void InstallCubicPathMethods() {
  struct Row {
    ClassId cls;
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kClassCubicPath, kMsgPathForAll, PathForAllMethod},
      {kClassCubicPath, kMsgReverse, ReverseMethod},
      {kClassCubicPath, kMsgToCubic, ToCubicMethod},
      {kClassCubicPath, kMsgPathCleanup, CleanupMethod},
      {kClassCubicPath, kMsgPathCountTriples, CountTriplesMethod},
      {kClassCubicPath, kMsgPathDeleteTriple, DeleteTripleMethod},
      {kClassCubicPath, kMsgPathGetTriple, GetTripleMethod},
      {kClassCubicPath, kMsgPathInsertTriple, InsertTripleMethod},
      {kClassCubicPath, kMsgPathNextConnectedTriple, NextConnectedMethod},
      {kClassCubicPath, kMsgPathNextTriple, NextTripleMethod},
      {kClassCubicPath, kMsgPathSetTriple, SetTripleMethod},
      {kClassCubicPath, kMsgPathTripleForAll, TripleForAllMethod},
      {kClassCubicPath, kMsgPathTripleSegForAll, TripleSegForAllMethod},
      {kClassCubicPath, kMsgPathTripleSegForAllSel, TripleSegForAllSelMethod},
      {kClassCubicPath, kMsgInsPointAt, InsPointAtMethod},
      {kClassCubicPath, kMsgMoveto, MovetoMethod},
      {kClassCubicPath, kMsgLineto, LinetoMethod},
      {kClassCubicPath, kMsgCurveto, CurvetoMethod},
      {kClassCubicPath, kMsgQuadto, QuadtoMethod},
      {kClassCubicPath, kMsgIsDoubleTriple, IsDoubleTripleMethod},
      {kClassCubicPath, kMsgPathSetFirstTriple, SetFirstTripleMethod},
  };
  for (const Row& row : kRows) DefineMethod(row.cls, row.message, row.method);
}
