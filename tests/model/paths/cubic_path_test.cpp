#include "model/paths/cubic_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/paths/comp_path.h"
#include "model/paths/point_types.h"
#include "path_test_support.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/xform.h"

namespace {

ObjRef Triangle() {
  const ObjRef p = NewCubic();
  PathMoveto(p, 0, 0);
  PathLineto(p, U(100), 0);
  PathLineto(p, U(100), U(100));
  PathClose(p);
  PathCleanup(p);
  return p;
}

TEST(CubicPath, NinePointSquareOfStraightSides) {
  Owned p(Triangle());
  EXPECT_EQ(PointArrayGetCount(p), 9);
  EXPECT_EQ(PathCountTriples(p), 3);
  EXPECT_TRUE(PathIsClosed(p));
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(PointArrayPoint(p, i).type, i % 3 == 0 ? kPointOnCurve : kPointStraight) << i;
  }
}

TEST(CubicPath, CleanupRemovesARepeatedLastPoint) {
  Owned p(NewCubic());
  PathMoveto(p, 0, 0);
  PathCurveto(p, U(10), U(10), U(20), U(10), U(30), 0);
  PathLineto(p, 0, 0);
  PathSetClosed(p, 1);
  ASSERT_EQ(PointArrayGetCount(p), 7);
  EXPECT_TRUE(Send(p, kMsgIsDoubleTriple));
  PathCleanup(p);
  EXPECT_EQ(PointArrayGetCount(p), 6);
  EXPECT_EQ(PathCountTriples(p), 2);
}

// Clean-up clears the spare bytes and retypes the controls of every triple; a path already
// clean keeps every point as it is.
TEST(CubicPath, CleanupClearsSpareBytesAndRetypesControlsOnlyWhereNeeded) {
  struct Case {
    const char* name;
    int32_t index;  // the point spoiled before the clean-up
    bool spare;     // a spare byte set, or else a wrong control type
  };
  const Case cases[] = {{"clean", -1, false},     {"spare on the first point", 0, true},
                        {"spare on the last control", 8, true}, {"spare on a middle control", 4, true},
                        {"mistyped closing control", 8, false}, {"mistyped first control", 1, false}};
  for (const Case& c : cases) {
    Owned p(Triangle());
    PathPoint before[9];
    for (int i = 0; i < 9; ++i) before[i] = PointArrayPoint(p, i);
    if (c.index >= 0) {
      PathPoint spoiled = before[c.index];
      if (c.spare) spoiled.spare = 7;
      else spoiled.type = kPointCubic;
      PointArrayStorePoint(p, c.index, spoiled);
    }
    PathCleanup(p);
    ASSERT_EQ(PointArrayGetCount(p), 9) << c.name;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(PointArrayPoint(p, i), before[i]) << c.name << ", point " << i;
  }
}

TEST(CubicPath, DeleteTripleZeroKeepsTheClosingControl) {
  Owned p(NewCubic());
  PathMoveto(p, 0, 0);
  PathCurveto(p, U(1), U(2), U(3), U(4), U(10), 0);
  PathCurveto(p, U(11), U(12), U(13), U(14), U(20), U(20));
  PathClose(p);
  PathCleanup(p);
  ASSERT_EQ(PathCountTriples(p), 3);
  PathTriple t1;
  PathGetTriple(p, 1, t1);
  PathDeleteTriple(p, 0);
  ASSERT_EQ(PathCountTriples(p), 2);
  PathTriple t0;
  PathGetTriple(p, 0, t0);
  EXPECT_EQ(t0.in, t1.in);
  EXPECT_EQ(t0.on, t1.on);
  EXPECT_TRUE(PathIsClosed(p));
  PathDeleteTriple(p, 1);
  EXPECT_EQ(PathCountTriples(p), 1);
  EXPECT_FALSE(PathIsClosed(p));
}

TEST(CubicPath, NextTripleWrapsNextConnectedDoesNotOnOpenPaths) {
  Owned p(NewCubic());
  PathMoveto(p, 0, 0);
  for (int i = 1; i <= 3; ++i) PathLineto(p, U(i * 10), 0);
  PathCleanup(p);  // open: 12 points
  ASSERT_EQ(PathCountTriples(p), 4);
  EXPECT_EQ(PathNextTriple(p, 0, -1, nullptr), 3);
  EXPECT_EQ(PathNextConnectedTriple(p, 0, -1, nullptr), -1);
  EXPECT_EQ(PathNextConnectedTriple(p, 3, 1, nullptr), -1);
  PathSetClosed(p, 1);
  EXPECT_EQ(PathNextConnectedTriple(p, 3, 1, nullptr), 0);
}

TEST(CubicPath, WalkOfAClosedSquareLeavesTheLastSideToClosepath) {
  Owned p(NewCubic());
  PathMoveto(p, 0, 0);
  PathLineto(p, 0, U(10));
  PathLineto(p, U(10), U(10));
  PathLineto(p, U(10), 0);
  PathClose(p);
  PathCleanup(p);
  const std::vector<std::string> want = {"M 0 0", "L 0 10", "L 10 10", "L 10 0", "Z"};
  EXPECT_EQ(Walk(p), want);
}

TEST(CubicPath, WalkMapsThroughTheTransform) {
  Owned p(Triangle());
  XformRecord r{};
  XformSetTranslate(r, U(1), U(2));
  WalkLog log;
  PathWalkContext c = LoggingContext(p, log);
  PathWalkInit(p, c, &r);
  c.user = &log;
  c.moveto = LogMoveto;
  c.lineto = LogLineto;
  c.closepath = LogClose;
  PathForAll(p, c);
  const std::vector<std::string> want = {"M 1 2", "L 101 2", "L 101 102", "Z"};
  EXPECT_EQ(log.items, want);
}

// A walk reads each segment's points as the path holds them when the segment comes, also
// after a procedure of the walk has changed the path: a point moved, and a point moved after
// the path's storage has grown (and so moved).
struct Reshaping {
  WalkLog log;
  ObjRef path;
  int32_t grow_to;  // elements the storage grows to; 0: it keeps its size
};
void ReshapingLineto(Fixed x, Fixed y, PathWalkContext& c) {
  Reshaping& r = *static_cast<Reshaping*>(c.user);
  if (r.log.items.size() == 1) {
    if (r.grow_to > 0) SetElementCount(r.path, r.grow_to);
    PointArrayStorePoint(r.path, 6, MakePathPoint(U(50), U(70), kPointOnCurve));
  }
  LogLineto(x, y, c);
}

TEST(CubicPath, WalkReadsPointsAsAProcedureOfTheWalkLeftThem) {
  for (const int32_t grow_to : {0, 4096}) {
    Owned p(Triangle());
    Reshaping r{{}, p, grow_to};
    PathWalkContext c = LoggingContext(p, r.log);
    c.user = &r;
    c.lineto = ReshapingLineto;
    PathForAll(p, c);
    const std::vector<std::string> want = {"M 0 0", "L 100 0", "L 50 70", "Z"};
    EXPECT_EQ(r.log.items, want) << "storage grown to " << grow_to;
  }
}

// A walk of the points where they lie hands the procedures what the path's own walk hands
// them: straight sides and curves, open and closed (the closing side curved or not), a
// quadratic control, a move marker and controls of no segment kind, through a transform, alone
// or as the paths of a composite. A path it cannot read so (a quadratic path, or a composite
// holding one or holding another composite) is left to the path's own walk, nothing walked.
TEST(CubicPath, WalkInPlaceHandsOnWhatThePathsOwnWalkDoes) {
  const auto curved = [](bool closed) {
    const ObjRef p = NewCubic();
    PathMoveto(p, 0, 0);
    PathCurveto(p, U(10), U(20), U(30), U(20), U(40), 0);
    PathLineto(p, U(40), U(-10));
    if (closed) PathCurveto(p, U(20), U(-30), U(5), U(-20), 0, 0);
    if (closed) PathClose(p);
    PathCleanup(p);
    return p;
  };
  // The triangle with both controls of its second side retyped.
  const auto retyped = [](uint8_t type) {
    const ObjRef p = Triangle();
    RetypePoints(p, {4, 5}, type);
    return p;
  };
  XformRecord shift{};
  XformSetTranslate(shift, U(3), U(-7));
  const struct Case {
    const char* what;
    ObjRef path;
    bool in_place;
    const XformRecord* transform = nullptr;
  } kCases[] = {
      {"closed straight sides", Triangle(), true},
      {"open, a curve then a line", curved(false), true},
      {"closed by a curve", curved(true), true},
      {"a quadratic control", retyped(kPointQuadratic), true},
      {"a move marker", retyped(kPointMove), true},
      {"controls of no segment", retyped(kPointOnCurve), true},
      {"through a transform", curved(true), true, &shift},
      {"composite of contours", CompositeOf({curved(false), Triangle(), curved(true)}), true},
      {"empty composite", NewCompPath(), true},
      {"composite through a transform", CompositeOf({Triangle(), curved(true)}), true, &shift},
      {"quadratic path", QuadraticBow(), false},
      {"composite holding a quadratic path", CompositeOf({Triangle(), QuadraticBow()}), false},
      {"composite holding a composite", CompositeOf({Triangle(), CompositeOf({curved(true)})}),
       false},
  };
  for (const Case& c : kCases) {
    Owned path(c.path);
    WalkLog own, in_place;
    PathWalkContext own_walk = LoggingContext(path, own), walk = LoggingContext(path, in_place);
    PathWalkInit(path, own_walk, c.transform);
    PathWalkInit(path, walk, c.transform);
    for (PathWalkContext* w : {&own_walk, &walk}) {
      w->moveto = LogMoveto;
      w->lineto = LogLineto;
      w->curveto = LogCurveto;
      w->quadto = LogQuadto;
      w->closepath = LogClose;
    }
    own_walk.user = &own;
    walk.user = &in_place;
    PathForAll(path, own_walk);
    EXPECT_EQ(PathForAllInPlace(path, walk), c.in_place) << c.what;
    EXPECT_EQ(in_place.items, c.in_place ? own.items : std::vector<std::string>{}) << c.what;
  }
}

bool DeleteAll(TripleWalkRecord& r, void*) {
  r.remove = 1;
  return false;
}
bool DeleteThenStop(TripleWalkRecord& r, void* data) {
  r.remove = 1;
  return ++*static_cast<int*>(data) == 2;
}

TEST(CubicPath, TripleWalkDeletesMarkedTriplesAfterwards) {
  Owned p(Triangle());
  EXPECT_FALSE(PathTripleForAll(p, DeleteAll, nullptr));
  EXPECT_EQ(PathCountTriples(p), 0);
  Owned q(Triangle());
  int calls = 0;
  EXPECT_TRUE(PathTripleForAll(q, DeleteThenStop, &calls));
  EXPECT_EQ(PathCountTriples(q), 3);
  PathTriple t;
  PathGetTriple(q, 0, t);
  EXPECT_EQ(t.on.flags, kPointMarkedForDeletion);
  PathGetTriple(q, 1, t);
  EXPECT_EQ(t.on.flags, kPointMarkedForDeletion);
}

bool CountSegments(SegmentWalkRecord& r, void* data) {
  auto& seen = *static_cast<std::vector<std::pair<int, int>>*>(data);
  seen.emplace_back(r.current_index, r.next_index);
  return false;
}

TEST(CubicPath, SegmentWalkVisitsEveryTripleOnce) {
  Owned p(Triangle());
  std::vector<std::pair<int, int>> seen;
  EXPECT_FALSE(PathTripleSegForAll(p, CountSegments, &seen));
  const std::vector<std::pair<int, int>> closed = {{0, 1}, {1, 2}, {2, 0}};
  EXPECT_EQ(seen, closed);
  PathSetClosed(p, 0);
  seen.clear();
  PathTripleSegForAll(p, CountSegments, &seen);
  const std::vector<std::pair<int, int>> open = {{0, 1}, {1, 2}, {2, -1}};
  EXPECT_EQ(seen, open);
}

TEST(CubicPath, InsertAndSetTripleNormaliseTypes) {
  Owned p(Triangle());
  PathTriple t;
  t.in = {U(50), U(-10), 0, 0, 0};
  t.on = {U(50), 0, 0, 0, 0};
  t.out = {U(50), 0, 0, 0, 0};
  EXPECT_EQ(PathInsertTriple(p, 0, false, t), 1);
  EXPECT_EQ(t.in.type, kPointCubic);
  EXPECT_EQ(t.out.type, kPointStraight);
  PathTriple back;
  PathGetTriple(p, 1, back);
  EXPECT_EQ(back, t);
  EXPECT_EQ(PathCountTriples(p), 4);
  EXPECT_EQ(PathInsertTriple(p, 0, true, t), 0);
  EXPECT_EQ(PathCountTriples(p), 5);
}

// Writing a triple back stores only what differs from the stored points: the bytes, the
// normalised control types and the path's orientation flag come out as a full write leaves
// them, and an index before the first point is still refused.
TEST(CubicPath, SetTripleLeavesWhatAFullWriteLeaves) {
  struct Case {
    const char* name;
    void (*edit)(ObjRef path, PathTriple& t);  // the change before the triple is written back
    bool orientation_kept;
  };
  const Case cases[] = {
      {"unchanged", [](ObjRef, PathTriple&) {}, true},
      {"flags only", [](ObjRef, PathTriple& t) { t.on.flags |= kPointCorner; }, true},
      {"stale stored type",
       [](ObjRef path, PathTriple& t) {
         PathPoint stale = t.out;
         stale.type = kPointCubic;  // a straight side's control typed as a curve's
         PointArrayStorePoint(path, 4, stale);
       },
       true},
      {"moved control", [](ObjRef, PathTriple& t) { t.out.x = U(60); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Owned p(Triangle());
    PathIsClockwise(p);
    ASSERT_NE(PathFlags(p) & kPathOrientationKnown, 0u);
    PathTriple t;
    PathGetTriple(p, 1, t);
    c.edit(p, t);
    PathSetTriple(p, 1, t);
    PathTriple back;
    PathGetTriple(p, 1, back);
    EXPECT_EQ(back, t);
    EXPECT_EQ(back.out.type, t.out.x == t.on.x ? kPointStraight : kPointCubic);
    EXPECT_EQ((PathFlags(p) & kPathOrientationKnown) != 0, c.orientation_kept);
  }
  Owned empty(NewCubic());
  int16_t code = 0;
  PathTriple none;
  TryWithFrame([&] { PathSetTriple(empty, 0, none); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrNotEnoughMemory);
}

TEST(CubicPath, ReverseClosedAndOpen) {
  Owned p(Triangle());
  PathReverse(p);
  const std::vector<std::string> want = {"M 0 0", "L 100 100", "L 100 0", "Z"};
  EXPECT_EQ(Walk(p), want);
  Owned o(NewCubic());
  PathMoveto(o, 0, 0);
  PathCurveto(o, U(1), U(1), U(2), U(1), U(3), 0);
  PathLineto(o, U(5), 0);
  PathCleanup(o);
  PathReverse(o);
  const std::vector<std::string> open = {"M 5 0", "L 3 0", "C 2 1 1 1 0 0"};
  EXPECT_EQ(Walk(o), open);
}

TEST(CubicPath, SetFirstTripleRotatesClosedPaths) {
  Owned p(Triangle());
  PathTriple t;
  EXPECT_FALSE(Send(p, kMsgPathSetFirstTriple, 0, &t));
  EXPECT_TRUE(Send(p, kMsgPathSetFirstTriple, 2, &t));
  EXPECT_EQ(t.on.x, U(100));
  EXPECT_EQ(t.on.y, U(100));
}

TEST(CubicPath, QuadtoElevates) {
  Owned p(NewCubic());
  PathMoveto(p, 0, 0);
  PathQuadto(p, U(30), U(60), U(60), 0);
  const std::vector<std::string> want = {"M 0 0", "C 20 40 40 40 60 0"};
  EXPECT_EQ(Walk(p), want);
}

// The spare-byte clearing walk, as a segment routine: the ends of every segment cleared and
// stored back.
bool ClearSegmentEnds(SegmentWalkRecord& r, void*) {
  if (r.next_index == -1) return false;
  r.current.on.spare = r.current.out.spare = 0;
  r.next.in.spare = r.next.on.spare = 0;
  r.write_back |= kWriteBackCurrent | kWriteBackNext;
  return false;
}

// Where the controls are only mistyped, the clean-up retypes in place what the segment walk
// would store: every triple of a closed contour, those of an open one of two or more
// triples, and nothing of an open lone point; no point moves, so the orientation stays known.
TEST(CubicPath, CleanupRetypesWhatTheSegmentWalkStores) {
  for (int32_t triples : {1, 2, 3}) {
    for (bool closed : {true, false}) {
      SCOPED_TRACE(std::to_string(triples) + (closed ? " closed" : " open"));
      auto make = [&] {
        const ObjRef p = NewCubic();
        PathMoveto(p, 0, 0);
        for (int32_t k = 1; k < triples; ++k) PathCurveto(p, U(10 * k - 10), 0, U(10 * k), U(5), U(10 * k), U(5));
        PathSetClosed(p, closed ? 1 : 0);
        PathCleanup(p);
        // Every control typed as a curve's, the first point as a control.
        for (int32_t i = 0; i < PointArrayGetCount(p); ++i) {
          PathPoint q = PointArrayPoint(p, i);
          q.type = i == 0 ? kPointStraight : (i % 3 == 0 ? kPointOnCurve : kPointCubic);
          PointArrayStorePoint(p, i, q);
        }
        StorePathFlags(p, PathFlags(p) | kPathOrientationKnown);
        return p;
      };
      Owned cleaned(make());
      Owned walked(make());
      PathCleanup(cleaned);
      PathTripleSegForAll(walked, ClearSegmentEnds, nullptr);
      EXPECT_EQ(PathFlags(cleaned), PathFlags(walked));
      EXPECT_NE(PathFlags(cleaned) & kPathOrientationKnown, 0u);
      ASSERT_EQ(PointArrayGetCount(cleaned), 3 * triples);
      for (int32_t i = 0; i < 3 * triples; ++i) {
        EXPECT_EQ(PointArrayPoint(cleaned, i), PointArrayPoint(walked, i)) << "point " << i;
      }
      EXPECT_EQ(PointArrayPoint(cleaned, 0).type, closed || triples > 1 ? kPointOnCurve : kPointStraight);
    }
  }
}

// One segment of a contour script: 'M' moveto, 'L' lineto, 'C' curveto (six coordinates).
struct Segment {
  char kind;
  std::vector<double> v;
};

// The gathered points leave a new path exactly as the segment messages leave it: every point,
// the count, and the orientation forgotten unless every point lies at the origin.
TEST(CubicPath, BuilderStoresWhatTheSegmentMessagesStore) {
  struct Case {
    const char* what;
    std::vector<Segment> script;
  };
  const Case cases[] = {
      {"a lone point", {{'M', {10, 20}}}},
      {"lines and a curve", {{'M', {0, 0}}, {'L', {100, 0}}, {'C', {150, 0, 200, 50, 200, 100}}, {'L', {0, 0}}}},
      {"a curve whose first control is its start", {{'M', {5, 5}}, {'C', {5, 5, 9, 1, 12, -3}}}},
      {"a line before any move", {{'L', {30, 40}}, {'L', {50, 60}}}},
      {"a move after points", {{'M', {1, 2}}, {'L', {3, 4}}, {'M', {7, 8}}, {'L', {9, 1}}}},
      {"every point at the origin", {{'M', {0, 0}}, {'L', {0, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Owned sent(NewCubic());
    Owned stored(NewCubic());
    for (ObjRef p : {ObjRef(sent), ObjRef(stored)}) {
      PathSetClosed(p, 1);
      StorePathFlags(p, PathFlags(p) | kPathOrientationKnown);
    }
    CubicContourBuilder builder;
    for (const Segment& s : c.script) {
      const auto& v = s.v;
      if (s.kind == 'M') {
        PathMoveto(sent, U(v[0]), U(v[1]));
        builder.Moveto(U(v[0]), U(v[1]));
      } else if (s.kind == 'L') {
        PathLineto(sent, U(v[0]), U(v[1]));
        builder.Lineto(U(v[0]), U(v[1]));
      } else {
        PathCurveto(sent, U(v[0]), U(v[1]), U(v[2]), U(v[3]), U(v[4]), U(v[5]));
        builder.Curveto(U(v[0]), U(v[1]), U(v[2]), U(v[3]), U(v[4]), U(v[5]));
      }
    }
    builder.StoreInto(stored);
    EXPECT_EQ(PathFlags(stored), PathFlags(sent));
    ASSERT_EQ(PointArrayGetCount(stored), PointArrayGetCount(sent));
    EXPECT_EQ(builder.Count(), PointArrayGetCount(sent));
    for (int32_t i = 0; i < PointArrayGetCount(sent); ++i) {
      EXPECT_EQ(PointArrayPoint(stored, i), PointArrayPoint(sent, i)) << "point " << i;
    }
  }
}

}  // namespace
