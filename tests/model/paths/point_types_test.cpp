// Point types, automatic control points and the clean-up of outlines.
#include "model/paths/point_types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "model/paths/comp_path.h"
#include "model/paths/cubic_path.h"
#include "model/paths/fixed_geometry.h"
#include "model/paths/point_array.h"
#include "path_test_support.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/xform.h"

namespace {

int16_t FailureCode(const std::function<void()>& body) {
  int16_t code = 0;
  TryWithFrame(body, [&](int16_t c, int32_t) { code = c; });
  return code;
}

double Angle(FixedPoint d) {
  return std::atan2(static_cast<double>(d.y), static_cast<double>(d.x)) * 180.0 / 3.141592653589793;
}

// The tangent of the circle through three points at the middle one, pointing on towards the
// last; the chord when the points are collinear.
TEST(PointTypes, SmoothDirectionFollowsTheCircleThroughThreePoints) {
  struct Case {
    FixedPoint a, m, e;
    double degrees;
  };
  const Case cases[] = {
      {{U(100), 0}, {0, U(100)}, {U(-100), 0}, 180},   // counterclockwise over the top
      {{U(-100), 0}, {0, U(100)}, {U(100), 0}, 0},     // clockwise over the top
      {{0, U(100)}, {U(-100), 0}, {0, U(-100)}, -90},  // through the leftmost point
      {{0, U(-100)}, {U(100), 0}, {0, U(100)}, 90},    // through the rightmost point
      {{0, 0}, {U(10), U(10)}, {U(30), U(30)}, 45},    // collinear: the chord
  };
  for (const Case& c : cases) {
    FixedPoint d;
    SmoothDirection(c.a, c.m, c.e, d);
    EXPECT_NEAR(Angle(d), c.degrees, 0.01) << c.degrees;
  }
  FixedPoint centre;
  Fixed radius = 0;
  int32_t angles[3];
  ASSERT_TRUE(
      CircleThroughPoints({U(100), 0}, {0, U(100)}, {U(-100), 0}, &centre, &radius, angles));
  EXPECT_EQ(centre, (FixedPoint{0, 0}));
  EXPECT_EQ(radius, U(100));
  EXPECT_EQ(angles[0], 0);
  EXPECT_EQ(angles[1], 1440);
  EXPECT_EQ(angles[2], 2880);
  EXPECT_FALSE(CircleThroughPoints({0, 0}, {U(1), U(1)}, {U(2), U(2)}, &centre, &radius, angles));
}

PathTriple TripleAt(ObjRef path, int32_t i) {
  PathTriple t;
  PathGetTriple(path, i, t);
  return t;
}

// Untyped points are typed by their handles and neighbours: a corner between two lines, a
// tangent where a line runs on into a curve, a curve point with handles on one line.
TEST(PointTypes, CleanupTypesEveryUntypedPoint) {
  Owned outline(NewCompPath());
  const ObjRef p = NewCubic();
  PathMoveto(p, 0, 0);                                       // corner: line in, line out
  PathLineto(p, U(100), 0);                                  // tangent: line runs into a curve
  PathCurveto(p, U(150), 0, U(200), U(50), U(200), U(100));  // curve point next
  PathCurveto(p, U(200), U(150), U(150), U(200), U(100), U(200));
  PathLineto(p, 0, U(200));
  PathClose(p);
  PathCleanup(p);
  MListInsLast(CompPathList(outline), p);
  CharCleanupPaths(outline, kNullObject);
  ASSERT_EQ(PathCountTriples(p), 5);
  const uint16_t want[] = {kPointCorner, kPointTangent, kPointCurve, kPointTangent, kPointCorner};
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(TripleAt(p, i).on.flags & kPointTypeBits, want[i]) << "triple " << i;
  }
  // A tangent point's handle on the line side stays on the point; the one on the curve side
  // stays on the line's continuation, as long as it was.
  const PathTriple into_curve = TripleAt(p, 1), out_of_curve = TripleAt(p, 3);
  EXPECT_EQ((FixedPoint{into_curve.in.x, into_curve.in.y}), (FixedPoint{U(100), 0}));
  EXPECT_EQ((FixedPoint{into_curve.out.x, into_curve.out.y}), (FixedPoint{U(150), 0}));
  EXPECT_EQ((FixedPoint{out_of_curve.in.x, out_of_curve.in.y}), (FixedPoint{U(150), U(200)}));
  EXPECT_EQ((FixedPoint{out_of_curve.out.x, out_of_curve.out.y}), (FixedPoint{U(100), U(200)}));
  // Typed points keep their type on the next clean-up.
  PathTriple t = TripleAt(p, 0);
  t.on.flags = static_cast<uint16_t>((t.on.flags & ~kPointTypeBits) | kPointCurve);
  PathSetTriple(p, 0, t);
  CharCleanupPaths(outline, kNullObject);
  EXPECT_EQ(TripleAt(p, 0).on.flags & kPointTypeBits, kPointCurve);
  // Cleared flags, then a clean-up: typed afresh.
  ClearFlagsAndCleanup(outline, kNullObject, kClearPointFlags | kClearThenCleanup);
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(TripleAt(p, i).on.flags & kPointTypeBits, want[i]) << "triple " << i;
  }
}

// A join whose handles nearly continue each other, or a line, is typed smooth and its handles
// set on the line only where that moves them by rounding's reach (1/2048 em); a kink of a few
// degrees on a long handle is what was drawn: the point is a corner and keeps its handles.
TEST(PointTypes, CleanupSetsNearlySmoothHandlesOnlyWithinRoundingsReach) {
  struct Case {
    double rise;   // of the handle leaving the line end (100, 0) at (250, rise)
    double slant;  // of the handle (300 - slant, 0) of the point (300, 100), the other (300, 200)
    uint16_t line_end, middle;
    const char* what;
  };
  const Case cases[] = {
      {0.03, 0.03, kPointTangent, kPointCurve, "rounding: set on the line"},
      {10.5, 7, kPointCorner, kPointCorner, "four degrees on long handles: kept"},
      {0.03, 7, kPointTangent, kPointCorner, "each join judged on its own"},
      {10.5, 0.06, kPointCorner, kPointCurve, "each join judged on its own"},
  };
  for (const Case& c : cases) {
    Owned outline(NewCompPath());
    const ObjRef p = NewCubic();
    const FixedPoint rising{U(250), U(c.rise)}, below{U(300 - c.slant), 0}, above{U(300), U(200)};
    PathMoveto(p, 0, 0);
    PathLineto(p, U(100), 0);
    PathCurveto(p, rising.x, rising.y, below.x, below.y, U(300), U(100));
    PathCurveto(p, above.x, above.y, U(200), U(200), U(100), U(200));
    PathLineto(p, 0, U(200));
    PathClose(p);
    PathCleanup(p);
    MListInsLast(CompPathList(outline), p);
    CharCleanupPaths(outline, kNullObject);
    const PathTriple line_end = TripleAt(p, 1), middle = TripleAt(p, 2);
    EXPECT_EQ(line_end.on.flags & kPointTypeBits, c.line_end) << c.what;
    EXPECT_EQ(middle.on.flags & kPointTypeBits, c.middle) << c.what;
    const FixedPoint set_out{line_end.out.x, line_end.out.y}, set_in{middle.in.x, middle.in.y},
        set_above{middle.out.x, middle.out.y};
    if (c.line_end == kPointTangent) {
      EXPECT_EQ(set_out, (FixedPoint{U(250), 0})) << c.what;
    } else {
      EXPECT_EQ(set_out, rising) << c.what;
    }
    if (c.middle == kPointCurve) {
      // Both on the line through the point parallel to the one joining them.
      EXPECT_NEAR(set_in.x / 65536.0, 300 - c.slant / 2, 0.001) << c.what;
      EXPECT_NEAR(set_above.x / 65536.0, 300 + c.slant / 2, 0.001) << c.what;
    } else {
      EXPECT_EQ(set_in, below) << c.what;
      EXPECT_EQ(set_above, above) << c.what;
    }
  }
}

// Automatic handles of a curve point lie along the circle through it and its neighbours, 0.39
// of the way to each; an automatic handle of a corner next to a corner is retracted.
TEST(PointTypes, AutomaticHandlesArePlacedFromTheNeighbours) {
  Owned outline(NewCompPath());
  const ObjRef p = NewCubic();
  PathMoveto(p, U(100), 0);
  PathLineto(p, 0, U(100));
  PathLineto(p, U(-100), 0);
  PathLineto(p, 0, U(-100));
  PathClose(p);
  PathCleanup(p);
  MListInsLast(CompPathList(outline), p);
  // Triple 1 at the top becomes a curve point with both handles automatic.
  PathTriple top = TripleAt(p, 1);
  top.on.flags = kPointCurve;
  top.in.flags = kHandleAutomatic;
  top.out.flags = kHandleAutomatic;
  PathSetTriple(p, 1, top);
  PathTriple corner = TripleAt(p, 3);
  corner.on.flags = kPointCorner;
  corner.out.flags = kHandleAutomatic;
  PathSetTriple(p, 3, corner);
  CharCleanupPaths(outline, kNullObject);
  top = TripleAt(p, 1);
  const double handle = std::hypot(100.0, 100.0) * 25559.0 / 65536.0;  // 0.39 of the chord
  EXPECT_NEAR(top.in.x / 65536.0, handle, 0.01);  // the circle's tangent at the top runs along x
  EXPECT_NEAR(top.in.y / 65536.0, 100, 0.01);
  EXPECT_NEAR(top.out.x / 65536.0, -handle, 0.01);
  EXPECT_NEAR(top.out.y / 65536.0, 100, 0.01);
  corner = TripleAt(p, 3);
  EXPECT_EQ(corner.out.x, corner.on.x);
  EXPECT_EQ(corner.out.y, corner.on.y);
}

// A composite that holds itself, or a composite inside it that holds it, is a cycle; a
// component of a missing glyph is dropped.
TEST(PointTypes, StructureCheckFindsCyclesAndDropsMissingComponents) {
  {
    Owned outline(NewCompPath());
    const ObjRef inner = NewCompPath();
    MListInsLast(CompPathList(outline), inner);
    MListInsLast(CompPathList(inner), outline);
    EXPECT_EQ(FailureCode([&] { OutlineCheckStructure(outline, kNullObject); }),
              kErrRecursiveComponent);
    Retain(outline);  // the list held the outline: taking it out would free it
    MListDelItem(CompPathList(inner), outline);
  }
  Owned outline(NewCompPath());
  MListInsLast(CompPathList(outline), NewCharComp(kNullObject, IdentityXform, 65));
  const ObjRef square = NewCubic();
  PathMoveto(square, 0, 0);
  PathLineto(square, U(10), 0);
  PathLineto(square, U(10), U(10));
  PathClose(square);
  PathCleanup(square);
  MListInsLast(CompPathList(outline), square);
  EXPECT_EQ(FailureCode([&] { OutlineCheckStructure(outline, kNullObject); }), 0);
  ASSERT_EQ(MListSize(CompPathList(outline)), 1);
  EXPECT_EQ(MListAt(CompPathList(outline), 0), square);
}

// Moving a handle keeps the point's type: a curve point's other handle turns to stay opposite
// (keeping its length), a tangent point's handle slides along its line, a corner's goes where
// it is dragged.
TEST(PointTypes, HandleMovesKeepThePointType) {
  Owned p(NewCubic());
  PathMoveto(p, 0, 0);
  PathLineto(p, U(100), 0);
  PathLineto(p, U(100), U(100));
  PathClose(p);
  PathCleanup(p);
  XformRecord up;
  XformSetTranslate(up, 0, U(30));  // every move drags the handle 30 units up
  struct Case {
    uint16_t type;
    FixedPoint in;   // the incoming handle before
    FixedPoint out;  // the outgoing handle before, then dragged
    FixedPoint want_in;
    FixedPoint want_out;
  };
  const Case cases[] = {
      // A curve point at (100, 0): out (140, 0) dragged to (140, 30) turns in to 30 long the
      // other way.
      {kPointCurve, {U(70), 0}, {U(140), 0}, {U(76), U(-18)}, {U(140), U(30)}},
      // A tangent point: the handle keeps to the line from the previous point, shortened.
      {kPointTangent, {U(100), 0}, {U(140), 0}, {U(100), 0}, {U(140), 0}},
      {kPointCorner, {U(70), 0}, {U(140), 0}, {U(70), 0}, {U(140), U(30)}},
  };
  for (const Case& c : cases) {
    PathTriple t;
    PathGetTriple(p, 1, t);
    t.on.flags = c.type;
    t.in.x = c.in.x;
    t.in.y = c.in.y;
    t.out.x = c.out.x;
    t.out.y = c.out.y;
    t.out.flags = kHandleAutomatic;
    PathTriple moved;
    EXPECT_TRUE(MoveTriplePart(p, &t, 1, 2, 0, &up, moved, false));
    EXPECT_NEAR(moved.in.x / 65536.0, c.want_in.x / 65536.0, 0.01) << c.type;
    EXPECT_NEAR(moved.in.y / 65536.0, c.want_in.y / 65536.0, 0.01) << c.type;
    EXPECT_NEAR(moved.out.x / 65536.0, c.want_out.x / 65536.0, 0.01) << c.type;
    EXPECT_NEAR(moved.out.y / 65536.0, c.want_out.y / 65536.0, 0.01) << c.type;
    EXPECT_EQ(moved.out.flags & kHandleAutomatic, 0) << "a dragged handle is no longer automatic";
  }
  // Without a transform nothing moves.
  PathTriple t;
  PathGetTriple(p, 1, t);
  PathTriple same;
  EXPECT_FALSE(MoveTriplePart(p, &t, 1, 2, 0, nullptr, same, false));
  EXPECT_EQ(same, t);
}

}  // namespace

namespace {

// Every point of every contour of an outline, members and nested composites in order.
std::vector<PathPoint> AllPoints(ObjRef outline) {
  std::vector<PathPoint> points;
  const ObjRef list = CompPathList(outline);
  for (int32_t i = 0; i < MListSize(list); ++i) {
    const ObjRef member = MListAt(list, i);
    if (IsKindOf(member, kClassCompPath)) {
      const std::vector<PathPoint> nested = AllPoints(member);
      points.insert(points.end(), nested.begin(), nested.end());
      continue;
    }
    for (int32_t j = 0; j < PathGetPointCount(member); ++j) {
      PathPoint p;
      PathGetPoint(member, j, p);
      points.push_back(p);
    }
  }
  return points;
}

// An outline of three contours, the last inside a nested composite, with untyped points, an
// automatic handle and smooth points whose handles are not aligned: every clean-up step has
// work to do, and neighbours are looked up near the members' boundaries.
ObjRef MixedOutline() {
  const ObjRef outline = NewCompPath();
  const ObjRef square = NewCubic();
  PathMoveto(square, 0, 0);
  PathLineto(square, U(100), 0);
  PathCurveto(square, U(150), 0, U(200), U(50), U(200), U(100));
  PathLineto(square, 0, U(100));
  PathClose(square);
  PathCleanup(square);
  const ObjRef round = NewCubic();
  PathMoveto(round, U(300), 0);
  PathCurveto(round, U(340), U(-10), U(400), U(40), U(400), U(100));
  PathCurveto(round, U(400), U(160), U(330), U(200), U(300), U(200));
  PathCurveto(round, U(260), U(200), U(200), U(150), U(210), U(100));
  PathClose(round);
  PathCleanup(round);
  PathTriple t;
  PathGetTriple(round, 1, t);
  t.on.flags = kPointCurve;
  t.out.flags = kHandleAutomatic;
  PathSetTriple(round, 1, t);
  const ObjRef nested = NewCompPath();
  const ObjRef open = NewCubic();
  PathMoveto(open, U(500), 0);
  PathLineto(open, U(550), U(50));
  PathCurveto(open, U(560), U(60), U(580), U(90), U(600), U(100));
  PathCleanup(open);
  MListInsLast(CompPathList(nested), open);
  MListInsLast(CompPathList(outline), square);
  MListInsLast(CompPathList(outline), round);
  MListInsLast(CompPathList(outline), nested);
  return outline;
}

// The clean-up as the composite's own triple walk does it, one routine at a time over the
// whole outline: the reference the in-place clean-up must match.
void CleanUpByTheTripleWalk(ObjRef path) {
  PathCleanup(path);
  for (TripleRoutine routine : {ClassifyPointType, RefreshTriple, AlignSmoothHandles}) {
    PathTripleForAll(path, routine, nullptr);
  }
}

void ExpectSamePoints(ObjRef cleaned, ObjRef walked) {
  const std::vector<PathPoint> want = AllPoints(walked);
  const std::vector<PathPoint> got = AllPoints(cleaned);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i], want[i]) << "point " << i << ": " << got[i].x << "," << got[i].y << " flags "
                               << got[i].flags << " against " << want[i].x << "," << want[i].y
                               << " flags " << want[i].flags;
  }
}

// The clean-up walks the member paths one by one; the result is what the same routines give
// through the composite's own walk, with its composite numbering.
TEST(PointTypes, CleanupOfAMemberAtATimeMatchesTheCompositeWalk) {
  Owned cleaned(MixedOutline());
  Owned walked(MixedOutline());
  const std::vector<PathPoint> before = AllPoints(cleaned);
  ASSERT_EQ(before, AllPoints(walked));
  CharCleanupPaths(cleaned, kNullObject);
  ASSERT_NE(AllPoints(cleaned), before) << "the clean-up had nothing to do";
  CleanUpByTheTripleWalk(walked);
  ExpectSamePoints(cleaned, walked);
  // The member walk hands each path itself, numbered from 0, in the composite's order.
  std::vector<std::pair<ObjRef, int32_t>> visits;
  CompPathTripleForAllMembers(
      cleaned,
      [](TripleWalkRecord& r, void* data) {
        static_cast<std::vector<std::pair<ObjRef, int32_t>>*>(data)->push_back({r.path, r.index});
        return false;
      },
      &visits);
  const ObjRef list = CompPathList(cleaned);
  const ObjRef nestedOpen = MListAt(CompPathList(MListAt(list, 2)), 0);
  std::vector<std::pair<ObjRef, int32_t>> expected;
  for (ObjRef path : {MListAt(list, 0), MListAt(list, 1), nestedOpen}) {
    for (int32_t i = 0; i < PathCountTriples(path); ++i) expected.push_back({path, i});
  }
  EXPECT_EQ(visits, expected);
}

// The mixed outline with its contours as direct members: the whole-outline transform maps and
// refreshes them one contour at a time.
ObjRef FlatOutline() {
  const ObjRef outline = MixedOutline();
  const ObjRef list = CompPathList(outline);
  const ObjRef nested = MListAt(list, 2);
  const ObjRef open = Retain(MListAt(CompPathList(nested), 0));
  MListDelIndex(list, 2);
  MListInsLast(list, open);
  Release(open);
  const ObjRef box = NewCubic();
  PathMoveto(box, U(700), 0);
  PathLineto(box, U(800), 0);
  PathLineto(box, U(800), U(100));
  PathLineto(box, U(700), U(100));
  PathClose(box);
  MListInsLast(list, box);
  CharCleanupPaths(outline, kNullObject);
  return outline;
}

// An outline transformed whole and its handles refreshed leave every point as the composite's
// transform message and the triple walk's refresh do: members mapped and refreshed one at a
// time, contours without automatic handles or tangent points passed over by the refresh, and a
// nested composite taken the long way.
TEST(PointTypes, WholeOutlineTransformAndRefreshMatchesTheTripleWalk) {
  XformRecord turn = IdentityXform;
  XformSetRotate(turn, 30 * kFixedOne);
  struct Case {
    const char* what;
    ObjRef (*make)();
  };
  for (const Case& c : {Case{"contours", FlatOutline}, Case{"nested composite", MixedOutline}}) {
    SCOPED_TRACE(c.what);
    Owned transformed(c.make());
    Owned walked(c.make());
    const std::vector<PathPoint> before = AllPoints(transformed);
    OutlineTransformAndRefresh(transformed, turn);
    PathTransform(walked, turn);
    PathTripleForAll(walked, RefreshTriple, nullptr);
    ASSERT_NE(AllPoints(transformed), before);
    ExpectSamePoints(transformed, walked);
  }
  // The contours give the refresh work of both kinds.
  Owned flat(FlatOutline());
  int32_t passed_over = 0;
  const ObjRef list = CompPathList(flat);
  for (int32_t i = 0; i < MListSize(list); ++i) {
    passed_over +=
        CubicTriplesUnflagged(MListAt(list, i), kPointTangent | kHandleAutomatic) ? 1 : 0;
  }
  EXPECT_GT(passed_over, 0);
  EXPECT_LT(passed_over, MListSize(list));
}

// Selects the on-curve point of every triple the composite's walk visits, but for the last
// `left_out` of them.
void SelectAllBut(ObjRef outline, int32_t left_out) {
  struct Walk {
    int32_t selected_below;
  } walk{PathCountTriples(outline) - left_out};
  PathTripleForAll(
      outline,
      [](TripleWalkRecord& r, void* data) {
        if (r.index < static_cast<Walk*>(data)->selected_below) {
          r.triple.on.flags |= kPointSelected;
          r.changed = 1;
        }
        return false;
      },
      &walk);
}

// The look a whole outline's transform takes of its contours answers what the walks after it
// would: whether the triple walk finds every on-curve point selected, and the box of every
// stored point as the transform and refresh left them. A nested composite is not looked over.
TEST(PointTypes, WholeOutlineTransformSeesItsPointsAsTheWalksAfterIt) {
  XformRecord turn = IdentityXform;
  XformSetRotate(turn, 30 * kFixedOne);
  for (const int32_t left_out : {0, 1, 1000}) {
    SCOPED_TRACE(left_out);
    Owned outline(FlatOutline());
    SelectAllBut(outline, left_out);
    CubicPointsSeen seen;
    seen.with_box = true;
    ASSERT_TRUE(OutlineTransformAndRefresh(outline, turn, &seen));
    EXPECT_EQ(seen.outline, outline.obj);
    const bool all_selected = !PathTripleForAll(
        outline,
        [](TripleWalkRecord& r, void*) { return (r.triple.on.flags & kPointSelected) == 0; },
        nullptr);
    EXPECT_EQ(seen.all_selected, all_selected);
    EXPECT_EQ(seen.all_selected, left_out == 0);
    Rect box = kEmptyRect;
    const ObjRef list = CompPathList(outline);
    for (int32_t i = 0; i < MListSize(list); ++i)
      ASSERT_TRUE(CubicPathExtendByPoints(MListAt(list, i), box));
    ASSERT_TRUE(seen.with_box);
    EXPECT_TRUE(RectEqual(seen.box, box));
  }
  Owned nested(MixedOutline());
  CubicPointsSeen seen;
  seen.with_box = true;
  EXPECT_FALSE(OutlineTransformAndRefresh(nested, turn, &seen));
  EXPECT_EQ(seen.outline, kNullObject);
}

// Small contours where a triple's neighbours run out or wrap round to itself: a closed contour
// of one triple, one of two, an open lone point, and open contours whose end points carry
// automatic handles or continue a line into a curve. The clean-up of each, as a member of an
// outline and on its own, leaves every point and the path flags as the path's own triple walk
// does with the clean-up routines.
TEST(PointTypes, CleanupMatchesTheTripleWalkWhereNeighboursRunOut) {
  struct Case {
    const char* what;
    ObjRef (*make)();
  };
  const Case cases[] = {
      {"closed, one triple: its own neighbour both ways",
       [] {
         const ObjRef p = NewCubic();
         PathMoveto(p, 0, 0);
         PathCurveto(p, U(50), U(80), U(-50), U(80), 0, 0);
         PathSetClosed(p, 1);
         PathCleanup(p);
         PathTriple t;
         PathGetTriple(p, 0, t);
         t.on.flags = kPointCurve;
         t.in.flags = t.out.flags = kHandleAutomatic;
         PathSetTriple(p, 0, t);
         return p;
       }},
      {"closed, two triples: the start continues the line from the other",
       [] {
         const ObjRef p = NewCubic();
         PathMoveto(p, 0, 0);
         PathCurveto(p, U(-50), 0, U(100), U(60), U(100), 0);
         PathLineto(p, 0, 0);
         PathSetClosed(p, 1);
         return p;
       }},
      {"closed, two triples",
       [] {
         const ObjRef p = NewCubic();
         PathMoveto(p, 0, 0);
         PathCurveto(p, U(10), U(40), U(90), U(40), U(100), 0);
         PathCurveto(p, U(90), U(-45), U(10), U(-35), 0, 0);
         PathSetClosed(p, 1);
         return p;
       }},
      {"open lone point",
       [] {
         const ObjRef p = NewCubic();
         PathMoveto(p, U(7), U(9));
         return p;
       }},
      {"open, automatic handles at both ends",
       [] {
         const ObjRef p = NewCubic();
         PathMoveto(p, 0, 0);
         PathCurveto(p, U(20), U(30), U(60), U(50), U(100), U(50));
         PathCurveto(p, U(140), U(50), U(170), U(20), U(200), 0);
         PathCleanup(p);
         for (int32_t i : {0, 2}) {
           PathTriple t;
           PathGetTriple(p, i, t);
           t.on.flags = i == 0 ? kPointCorner : kPointCurve;
           t.in.flags = t.out.flags = kHandleAutomatic;
           PathSetTriple(p, i, t);
         }
         return p;
       }},
      {"open, a line running on into a curve at the end",
       [] {
         const ObjRef p = NewCubic();
         PathMoveto(p, 0, 0);
         PathLineto(p, U(100), 0);
         PathCurveto(p, U(151), U(1), U(200), U(50), U(200), U(100));
         return p;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool member : {true, false}) {
      SCOPED_TRACE(member ? "as a member" : "on its own");
      Owned cleaned(c.make());
      Owned walked(c.make());
      for (ObjRef p : {ObjRef(cleaned), ObjRef(walked)}) PathIsClockwise(p);
      Owned outline(NewCompPath());
      if (member) MListInsLast(CompPathList(outline), Retain(cleaned));
      CharCleanupPaths(member ? ObjRef(outline) : ObjRef(cleaned), kNullObject);
      CleanUpByTheTripleWalk(walked);
      EXPECT_EQ(PathFlags(cleaned), PathFlags(walked));
      ASSERT_EQ(PointArrayGetCount(cleaned), PointArrayGetCount(walked));
      for (int32_t i = 0; i < PointArrayGetCount(walked); ++i) {
        EXPECT_EQ(PointArrayPoint(cleaned, i), PointArrayPoint(walked, i)) << "point " << i;
      }
    }
  }
}

// A contour listed twice is cleaned up twice, a step at a time over the whole outline, as the
// composite walk does: typed and refreshed both times before its handles are aligned.
TEST(PointTypes, CleanupOfAContourListedTwiceMatchesTheCompositeWalk) {
  // The contour twice among a few others and among many (more than an outline's usual
  // handful), and many contours each listed once.
  struct Case {
    int boxes;
    bool twice;
  };
  for (const Case c : {Case{1, true}, Case{20, true}, Case{20, false}}) {
    SCOPED_TRACE(testing::Message() << c.boxes << " boxes, " << (c.twice ? "listed twice" : "listed once"));
    auto make = [c] {
      const ObjRef outline = NewCompPath();
      const ObjRef twice = NewCubic();
      PathMoveto(twice, 0, 0);
      PathCurveto(twice, U(30), U(-5), U(70), U(45), U(100), U(40));
      PathCurveto(twice, U(130), U(35), U(60), U(120), U(0), U(100));
      PathSetClosed(twice, 1);
      PathCleanup(twice);
      PathTriple t;
      PathGetTriple(twice, 1, t);
      t.on.flags = kPointCurve;
      t.in.flags = kHandleAutomatic;
      PathSetTriple(twice, 1, t);
      MListInsLast(CompPathList(outline), twice);
      for (int i = 0; i < c.boxes; ++i) MListInsLast(CompPathList(outline), Box(200 + 200 * i, 0, 300 + 200 * i, 100));
      if (c.twice) MListInsLast(CompPathList(outline), twice);
      return outline;
    };
    Owned cleaned(make());
    Owned walked(make());
    CharCleanupPaths(cleaned, kNullObject);
    CleanUpByTheTripleWalk(walked);
    ExpectSamePoints(cleaned, walked);
    const ObjRef list = CompPathList(cleaned);
    EXPECT_EQ(PathFlags(MListAt(list, 0)), PathFlags(MListAt(CompPathList(walked), 0)));
  }
}

// The in-place walk stands in only for a cubic path of whole triples; anything else is left
// to the path's own walk.
TEST(PointTypes, InPlaceWalkRefusesWhatItCannotStandInFor) {
  const CubicTripleStep mark = [](const CubicContourView&, int32_t, PathTriple& t, void*) {
    t.on.flags |= kPointCorner;
    return true;
  };
  Owned unfinished(NewCubic());
  PathMoveto(unfinished, 0, 0);
  PathLineto(unfinished, U(10), 0);  // four points until the clean-up closes the triples
  Owned quad(NewQuad());
  PathMoveto(quad, 0, 0);
  PathQuadto(quad, U(5), U(5), U(10), 0);
  for (ObjRef p : {ObjRef(unfinished), ObjRef(quad)}) {
    std::vector<PathPoint> before;
    for (int32_t i = 0; i < PointArrayGetCount(p); ++i) before.push_back(PointArrayPoint(p, i));
    EXPECT_FALSE(CubicTriplesInPlace(p, mark, nullptr));
    for (int32_t i = 0; i < PointArrayGetCount(p); ++i) EXPECT_EQ(PointArrayPoint(p, i), before[size_t(i)]);
  }
  PathCleanup(unfinished);
  EXPECT_TRUE(CubicTriplesInPlace(unfinished, mark, nullptr));
  EXPECT_EQ(PointArrayPoint(unfinished, 0).flags, kPointCorner);
}

// Aligning the handles of a corner or an untyped point moves its longer handle under the
// identity: the triple comes back as it was, whichever handle is the longer, as the move of
// either handle under the identity leaves it.
TEST(PointTypes, AligningHandlesLeavesCornersAndUntypedPointsAsTheIdentityMove) {
  struct Case {
    uint16_t type;
    FixedPoint in, out;
  };
  const Case cases[] = {
      {kPointCorner, {U(-30), U(7)}, {U(12), U(-5)}},                 // longer incoming handle
      {kPointCorner, {U(-3), U(1)}, {U(40), U(25)}},                  // longer outgoing handle
      {kPointCorner, {0, 0}, {0, 0}},                                  // both on the point
      {0, {U(-20), 3}, {U(20), -3}},                                   // untyped
      {kPointCorner | kPointCurve, {U(-10), U(1)}, {U(50), U(-2)}},   // a corner before a curve
  };
  for (const Case& c : cases) {
    Owned p(NewCubic());
    PathMoveto(p, 0, 0);
    PathCurveto(p, 0, 0, U(60), U(40), U(100), U(40));
    PathLineto(p, U(100), U(90));
    PathClose(p);
    PathCleanup(p);
    PathTriple t = TripleAt(p, 1);
    t.on.flags = c.type;
    t.in.x = WrapAdd(t.on.x, c.in.x);
    t.in.y = WrapAdd(t.on.y, c.in.y);
    t.out.x = WrapAdd(t.on.x, c.out.x);
    t.out.y = WrapAdd(t.on.y, c.out.y);
    PathSetTriple(p, 1, t);
    const PathTriple before = TripleAt(p, 1);
    for (int part : {0, 2}) {
      PathTriple moved;
      MoveTriplePart(p, &before, 1, part, 0, &IdentityXform, moved, true);
      EXPECT_EQ(moved, before) << "type " << c.type << " part " << part;
    }
    PathTripleForAll(p, AlignSmoothHandles, nullptr);
    EXPECT_EQ(TripleAt(p, 1), before) << "type " << c.type;
  }
}

}  // namespace

namespace {

// A closed contour as one received whole is stored: its points as laid down, ending on a copy
// of its start point, not cleaned up.
ObjRef ReceivedContour(std::initializer_list<std::vector<double>> segments, bool closed = true) {
  const ObjRef p = NewCubic();
  PathSetClosed(p, closed ? 1 : 0);
  bool first = true;
  for (const std::vector<double>& s : segments) {
    if (first) {
      PathMoveto(p, U(s[0]), U(s[1]));
    } else if (s.size() == 2) {
      PathLineto(p, U(s[0]), U(s[1]));
    } else {
      PathCurveto(p, U(s[0]), U(s[1]), U(s[2]), U(s[3]), U(s[4]), U(s[5]));
    }
    first = false;
  }
  return p;
}

// Every member of the two outlines alike: class, point count, storage room, flags and points.
void ExpectSameMembers(ObjRef got, ObjRef want) {
  const ObjRef a = CompPathList(got), b = CompPathList(want);
  ASSERT_EQ(MListSize(a), MListSize(b));
  for (int32_t m = 0; m < MListSize(a); ++m) {
    SCOPED_TRACE(testing::Message() << "member " << m);
    const ObjRef p = MListAt(a, m), q = MListAt(b, m);
    ASSERT_EQ(ClassOf(p), ClassOf(q));
    if (!IsKindOf(p, kClassPointArray)) continue;
    EXPECT_EQ(PathFlags(p), PathFlags(q));
    EXPECT_EQ(ElementCount(p), ElementCount(q));
    ASSERT_EQ(PointArrayGetCount(p), PointArrayGetCount(q));
    for (int32_t i = 0; i < PointArrayGetCount(p); ++i) EXPECT_EQ(PointArrayPoint(p, i), PointArrayPoint(q, i)) << "point " << i;
  }
}

}  // namespace

// Cleaning up and reversing an outline at once stores what the clean-up and then the reverse
// store, for outlines that take the shortcut (closed contours ending on their start) and for
// every kind that is left to the two operations.
TEST(PointTypes, CleanupAndReverseAtOnceMatchesCleanupThenReverse) {
  const std::vector<double> start{0, 0};
  // A corner, a tangent, curve points and a control on its point, ending on the start point.
  auto received = [&] {
    return ReceivedContour({start, {100, 0}, {151, 1, 200, 50, 200, 100}, {200, 150, 150, 200, 100, 200},
                            {100, 200, 0, 150, 0, 100}, {0, 0}});
  };
  struct Case {
    const char* what;
    std::function<std::vector<ObjRef>()> members;
  };
  const std::vector<Case> cases = {
      {"closed contours ending on their start", [&] { return std::vector<ObjRef>{received(), Box(300, 0, 400, 100)}; }},
      {"a closed contour ending elsewhere", [&] { return std::vector<ObjRef>{ReceivedContour({start, {100, 0}, {50, 80}})}; }},
      {"an open contour", [&] { return std::vector<ObjRef>{ReceivedContour({start, {100, 0}, {150, 0, 200, 50, 200, 100}}, false)}; }},
      {"a lone point", [&] { return std::vector<ObjRef>{ReceivedContour({{10, 10}})}; }},
      {"a closed contour at the origin", [&] { return std::vector<ObjRef>{ReceivedContour({start, {0, 0}, {0, 0}})}; }},
      {"a spare byte set",
       [&] {
         const ObjRef p = received();
         PathPoint q = PointArrayPoint(p, 3);
         q.spare = 1;
         PointArrayStorePoint(p, 3, q);
         return std::vector<ObjRef>{p};
       }},
      {"typed points and automatic handles",
       [&] {
         const ObjRef p = received();
         for (int32_t i : {3, 6}) {
           PathPoint q = PointArrayPoint(p, i);
           q.flags = i == 3 ? kPointCurve : kPointCorner;
           PointArrayStorePoint(p, i, q);
           PathPoint h = PointArrayPoint(p, i + 1);
           h.flags = kHandleAutomatic;
           PointArrayStorePoint(p, i + 1, h);
         }
         return std::vector<ObjRef>{p};
       }},
      {"a contour longer than the room on the stack",
       [&] {
         const ObjRef p = NewCubic();
         PathSetClosed(p, 1);
         PathMoveto(p, 0, 0);
         for (int i = 1; i < 200; ++i) PathCurveto(p, U(i * 10 - 7), U(i % 7), U(i * 10 - 3), U(i % 5), U(i * 10), U(i % 3));
         PathLineto(p, 0, 0);
         return std::vector<ObjRef>{p};
       }},
      {"a contour cleaned up already", [&] {
         const ObjRef p = received();
         PathCleanup(p);
         return std::vector<ObjRef>{p};
       }},
      {"a component among the contours",
       [&] { return std::vector<ObjRef>{received(), NewCharComp(kNullObject, IdentityXform, 65), Box(300, 0, 400, 100)}; }},
      {"a quadratic contour among them",
       [&] {
         const ObjRef q = NewQuad();
         PathMoveto(q, 0, 0);
         PathQuadto(q, U(50), U(100), U(100), 0);
         PathClose(q);
         return std::vector<ObjRef>{received(), q};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto make = [&] {
      const ObjRef outline = NewCompPath();
      for (ObjRef m : c.members()) {
        // The orientation known, so that forgetting it shows.
        if (IsKindOf(m, kClassPointArray)) PathIsClockwise(m);
        MListInsLast(CompPathList(outline), m);
      }
      return outline;
    };
    Owned once(make());
    Owned twice(make());
    CharCleanupAndReversePaths(once, kNullObject);
    CharCleanupPaths(twice, kNullObject);
    PathReverse(twice);
    ExpectSameMembers(once, twice);
  }
  // A contour listed twice is cleaned up and reversed twice.
  auto listedTwice = [&] {
    const ObjRef outline = NewCompPath();
    const ObjRef p = received();
    MListInsLast(CompPathList(outline), p);
    MListInsLast(CompPathList(outline), p);
    return outline;
  };
  Owned once(listedTwice());
  Owned twice(listedTwice());
  CharCleanupAndReversePaths(once, kNullObject);
  CharCleanupPaths(twice, kNullObject);
  PathReverse(twice);
  ExpectSameMembers(once, twice);
}
