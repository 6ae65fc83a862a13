#include "geometry/engine/overlap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/engine/bez_numerics.h"
#include "geometry/engine/bez_path.h"
#include "geometry/engine/bez_relation.h"
#include "geometry/engine/bez_winding.h"
#include "tests/geometry/engine_test_support.h"

namespace {

BezPath* Resolve(BezPath* p, int rule, int mode = 0) {
  BezPathSetNonZero(p, rule == kFillNonZero ? 1 : 0);
  return BezPathRemoveOverlap(p, mode);
}

int Count(BezPath* p) {
  return p == nullptr ? -1 : p->contour_count;
}

TEST(OverlapRemoval, SimpleContourComesBackClockwiseInGroupOne) {
  EngineCleanup cleanup;
  for (bool cw : {true, false}) {
    BezPath* p = BezPathNew();
    AddSquare(p, 0, 0, 10, cw);
    BezPath* r = Resolve(p, kFillNonZero);
    ASSERT_EQ(Count(r), 1);
    EXPECT_EQ(BezContourOrientation(r->first), kBezClockwise);
    EXPECT_EQ(r->first->group, 1);
    EXPECT_NEAR(PathArea(r), -100, 1e-9);
    EXPECT_EQ(r->first->segment_count, 5);
  }
}

TEST(OverlapRemoval, TwoOverlappingSquaresUnderBothRules) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddSquare(p, 0, 0, 10, true);
  AddSquare(p, 5, 5, 10, true);
  BezPath* r = Resolve(p, kFillNonZero);
  ASSERT_EQ(Count(r), 1);
  EXPECT_EQ(r->first->group, 1);
  EXPECT_NEAR(PathArea(r), -175, 1e-9);
  EXPECT_TRUE(BezContourIsSimple(r->first));

  BezPath* e = Resolve(p, kFillEvenOdd);
  ASSERT_EQ(Count(e), 2);
  EXPECT_EQ(e->first->group, 1);
  EXPECT_EQ(e->first->next->group, 1);
  EXPECT_NEAR(PathArea(e), -150, 1e-9);  // the overlap became a hole
}

TEST(OverlapRemoval, FigureEightKeepsBothLobes) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddPolygon(p, {{0, 0}, {0, 10}, {10, 0}, {10, 10}});  // lobes run opposite ways
  BezPath* r = Resolve(p, kFillNonZero);
  ASSERT_GE(Count(r), 1);
  // Both lobes are filled and now run clockwise; they may stay joined at the crossing point.
  EXPECT_NEAR(PathArea(r), -50, 1e-9);
  for (BezContour* c = r->first; c != nullptr; c = c->next) {
    EXPECT_EQ(BezContourOrientation(c), kBezClockwise);
    EXPECT_TRUE(BezContourIsSimple(c));
  }
  EXPECT_NE(WalkText(r).find("L 5 5"), std::string::npos);
}

TEST(OverlapRemoval, SquareInsideSquareSameDirection) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddSquare(p, 0, 0, 10, true);
  AddSquare(p, 3, 3, 4, true);
  BezPath* r = Resolve(p, kFillNonZero);
  ASSERT_EQ(Count(r), 1);
  EXPECT_NEAR(PathArea(r), -100, 1e-9);
  BezPath* e = Resolve(p, kFillEvenOdd);
  ASSERT_EQ(Count(e), 2);
  EXPECT_NEAR(PathArea(e), -84, 1e-9);
  for (BezContour* c = e->first; c != nullptr; c = c->next) {
    EXPECT_EQ(c->group, 1);
    EXPECT_EQ(BezContourOrientation(c), ContourArea(c) > 0 ? kBezCounterclockwise : kBezClockwise);
  }
}

TEST(OverlapRemoval, IdenticalSquaresLeaveOne) {
  EngineCleanup cleanup;
  for (bool second_cw : {true, false}) {
    BezPath* p = BezPathNew();
    AddSquare(p, 0, 0, 10, true);
    AddSquare(p, 0, 0, 10, second_cw);
    BezPath* r = Resolve(p, kFillNonZero);
    // Opposite directions cancel under the non-zero rule: nothing is inside.
    if (second_cw) {
      ASSERT_EQ(Count(r), 1);
      EXPECT_NEAR(PathArea(r), -100, 1e-9);
    } else {
      EXPECT_EQ(Count(r), 0);
    }
  }
}

TEST(OverlapRemoval, OnlyOpenContoursGiveNone) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  BezPathMoveTo(p, 0, 0);
  BezPathLineTo(p, 10, 0);
  EXPECT_EQ(Resolve(p, kFillNonZero), nullptr);
  BezPath* empty = BezPathNew();
  EXPECT_EQ(Resolve(empty, kFillNonZero), nullptr);
}

bool HasEndPointAt(BezPath* p, BezPoint q) {
  for (BezContour* c = p->first; c != nullptr; c = c->next) {
    for (BezSegment* s = c->first; s != nullptr; s = s->next) {
      if (s->end == q) return true;
    }
  }
  return false;
}

TEST(OverlapRemoval, NearlyCoincidentEndsSnapWithinThreeTolerances) {
  EngineCleanup cleanup;
  for (double gap : {0.005, 0.007}) {
    BezPath* p = BezPathNew();
    AddSquare(p, 0, 0, 10, true);
    // A triangle whose lowest vertex lies `gap` to the right of the square's corner (10, 10).
    AddPolygon(p, {{10 + gap, 10}, {5, 20}, {15, 20}});
    BezPath* r = Resolve(p, kFillNonZero);
    ASSERT_GE(Count(r), 1);
    // Snapped, the two corners become one vertex (either one's position); else both remain.
    const int corners = HasEndPointAt(r, {10 + gap, 10}) + HasEndPointAt(r, {10, 10});
    EXPECT_EQ(corners, gap < 0.006 ? 1 : 2) << gap;
    EXPECT_NEAR(PathArea(r), -150, 0.1) << gap;
  }
}

TEST(OverlapRemoval, DisjointSquaresGetTheirOwnGroups) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddSquare(p, 0, 0, 10, true);
  AddSquare(p, 20, 0, 10, false);
  BezPath* r = Resolve(p, kFillNonZero);
  ASSERT_EQ(Count(r), 2);
  EXPECT_EQ(r->first->group, 1);
  EXPECT_EQ(r->first->next->group, 2);
}

TEST(OverlapRemoval, HoleIsSortedWithItsOuterContour) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddSquare(p, 0, 0, 10, true);
  AddSquare(p, 3, 3, 4, false);  // a hole
  AddSquare(p, 20, 0, 10, true);
  AddSquare(p, 23, 3, 4, false);
  BezPath* r = Resolve(p, kFillNonZero);
  ASSERT_EQ(Count(r), 4);
  int groups[4];
  int i = 0;
  for (BezContour* c = r->first; c != nullptr; c = c->next) groups[i++] = c->group;
  EXPECT_EQ(groups[0], 1);
  EXPECT_EQ(groups[1], 1);
  EXPECT_EQ(groups[2], 2);
  EXPECT_EQ(groups[3], 2);
  EXPECT_NEAR(PathArea(r), -168, 1e-9);
}

TEST(OverlapRemoval, CurvedContoursUnite) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  const double k = 0.5523 * 10;
  for (double cx : {0.0, 12.0}) {
    BezPathMoveTo(p, cx - 10, 0);
    BezPathCurveTo(p, cx - 10, k, cx - k, 10, cx, 10);
    BezPathCurveTo(p, cx + k, 10, cx + 10, k, cx + 10, 0);
    BezPathCurveTo(p, cx + 10, -k, cx + k, -10, cx, -10);
    BezPathCurveTo(p, cx - k, -10, cx - 10, -k, cx - 10, 0);
  }
  const double one = -ContourArea(p->first);
  BezPath* r = Resolve(p, kFillNonZero);
  ASSERT_EQ(Count(r), 1);
  EXPECT_TRUE(BezContourIsSimple(r->first));
  const double united = -PathArea(r);
  EXPECT_GT(united, one * 1.2);
  EXPECT_LT(united, one * 2);
}

TEST(OverlapRemoval, SourcePathIsUnchanged) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddSquare(p, 0, 0, 10, true);
  AddSquare(p, 5, 5, 10, true);
  const std::string before = WalkText(p);
  Resolve(p, kFillNonZero);
  EXPECT_EQ(WalkText(p), before);
}

}  // namespace

namespace {

TEST(OverlapRemoval, AbortHookStopsTheOperationAndFreeAllCleansUp) {
  BezPath* p = BezPathNew();
  AddSquare(p, 0, 0, 10, true);
  AddSquare(p, 5, 5, 10, true);
  BezSetAbortHook([] { return true; });
  EXPECT_EQ(FailureCodeOf([&] { BezPathRemoveOverlap(p, 0); }), kBezErrAborted);
  BezSetAbortHook(nullptr);
  BezPathFreeAll();  // frees the path and the graph left behind; the sanitizer checks the rest
  EXPECT_EQ(BezLivePathCount(), 0);
}

TEST(OverlapRemoval, EngineResetLeavesNoStateOfAnAbortedRemoval) {
  BezPath* p = BezPathNew();
  AddSquare(p, 0, 0, 10, true);
  AddSquare(p, 5, 5, 10, true);
  BezSetAbortHook([] { return true; });
  EXPECT_EQ(FailureCodeOf([&] { BezPathRemoveOverlap(p, 0); }), kBezErrAborted);
  EXPECT_NE(BezEngine().overlap_graph, nullptr);
  BezEngineReset();
  EXPECT_EQ(BezEngine().overlap_graph, nullptr);
  EXPECT_EQ(BezEngine().overlap_tree, nullptr);
  EXPECT_EQ(BezLivePathCount(), 0);
  // The hook is gone too: the next removal runs to its end.
  BezPath* q = BezPathNew();
  AddSquare(q, 0, 0, 10, true);
  AddSquare(q, 5, 5, 10, true);
  EXPECT_NE(BezPathRemoveOverlap(q, 0), nullptr);
  BezEngineReset();
}

// Snapping an end onto a nearby end moves every edge that already ends on the snapped vertex,
// not only the one edge compared and the edge after it: the vertex stays one point. The left
// and the top triangle share their apex exactly, so those ends are joined first; the right
// triangle's apex lies 0.004 away, and its box does not meet the left one's, so only the top
// triangle's edge is ever compared with it. After snapping, all edges at the apex end on one
// point, the left triangle's included.
TEST(OverlapRemoval, SnappingMovesEveryEdgeEndingAtTheVertex) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddPolygon(p, {{10, 10}, {14, 20}, {6, 20}});
  AddPolygon(p, {{10.004, 10.001}, {20, 6}, {20, 14}});
  AddPolygon(p, {{10, 10}, {0, 14}, {0, 6}});
  BezPath* r = nullptr;
  ASSERT_EQ(FailureCodeOf([&] { r = Resolve(p, kFillNonZero); }), 0);
  ASSERT_NE(r, nullptr);
  std::vector<BezPoint> apex;
  for (BezContour* c : ContoursOf(r)) {
    for (BezSegment* s = c->first; s != nullptr; s = s->next) {
      if (std::fabs(s->end.x - 10) < 0.01 && std::fabs(s->end.y - 10) < 0.01) apex.push_back(s->end);
    }
  }
  ASSERT_GE(apex.size(), 3u);
  for (const BezPoint& a : apex) {
    EXPECT_EQ(a.x, apex[0].x);
    EXPECT_EQ(a.y, apex[0].y);
  }
}

// A contour that runs out and back along itself encloses nothing; lying on another contour's
// edge it once made the removal refuse (8202). It is dropped, and a spike that is part of a
// contour is absorbed into that contour's edge.
TEST(OverlapRemoval, ZeroAreaSpikesOnAnEdgeAreDroppedOrAbsorbed) {
  struct Case {
    std::vector<BezPoint> spike;
  };
  const Case cases[] = {
      {{{60, 0}, {50, 0}, {60, 0}}},     // on the bottom edge
      {{{50, 0}, {60, 0}, {50, 0}}},     // the other way round
      {{{0, 60}, {0, 50}, {0, 60}}},     // on a vertical edge
      {{{60, 0}, {60, 10}, {60, 0}}},    // standing inside from the edge
      {{{60, 0}, {60, -10}, {60, 0}}},   // standing outside
  };
  for (bool cw : {true, false}) {
    for (const Case& c : cases) {
      EngineCleanup cleanup;
      BezPath* p = BezPathNew();
      AddSquare(p, 0, 0, 100, cw);
      AddPolygon(p, c.spike);
      BezPath* r = nullptr;
      ASSERT_EQ(FailureCodeOf([&] { r = Resolve(p, kFillNonZero); }), 0)
          << "spike from (" << c.spike[1].x << ", " << c.spike[1].y << ")";
      ASSERT_EQ(Count(r), 1);
      EXPECT_NEAR(std::fabs(PathArea(r)), 10000, 1e-9);
    }
  }
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddPolygon(p, {{0, 0}, {0, 100}, {100, 100}, {100, 0}, {60, 0}, {60, -10}, {60, 0}});
  BezPath* r = Resolve(p, kFillNonZero);
  ASSERT_EQ(Count(r), 1);
  EXPECT_NEAR(r->bounds.min_y, 0, 1e-12);
}

// A copy moved by (0.03, 0.02), almost along the edge arriving at the bottom corner: the copy's
// corner lies a thousandth beside the original's edge, closer than the snapping distance but not
// near any of its ends. The corner is put on that edge (the edge is split there), so the traces
// can turn at it; before, they ran into a dead end and the removal refused the glyph.
TEST(OverlapRemoval, CornerAHairBesideAnotherEdgeBecomesItsVertex) {
  for (bool cw : {true, false}) {
    EngineCleanup cleanup;
    BezPath* p = BezPathNew();
    for (BezPoint shift : {BezPoint{0, 0}, BezPoint{0.03, 0.02}}) {
      const double x = shift.x;
      const double y = shift.y;
      BezPathMoveTo(p, 285 + x, 431 + y);
      if (cw) {
        BezPathCurveTo(p, 224 + x, 501 + y, 215 + x, 517 + y, 215 + x, 553 + y);
        BezPathCurveTo(p, 215 + x, 605 + y, 249 + x, 639 + y, 301 + x, 639 + y);
        BezPathCurveTo(p, 351 + x, 639 + y, 388 + x, 603 + y, 388 + x, 554 + y);
        BezPathCurveTo(p, 388 + x, 510 + y, 361 + x, 478 + y, 285 + x, 431 + y);
      } else {
        BezPathCurveTo(p, 361 + x, 478 + y, 388 + x, 510 + y, 388 + x, 554 + y);
        BezPathCurveTo(p, 388 + x, 603 + y, 351 + x, 639 + y, 301 + x, 639 + y);
        BezPathCurveTo(p, 249 + x, 639 + y, 215 + x, 605 + y, 215 + x, 553 + y);
        BezPathCurveTo(p, 215 + x, 517 + y, 224 + x, 501 + y, 285 + x, 431 + y);
      }
    }
    const double one = std::fabs(ContourArea(p->first));
    BezPath* r = nullptr;
    ASSERT_EQ(FailureCodeOf([&] { r = Resolve(p, kFillNonZero); }), 0) << "clockwise " << cw;
    ASSERT_EQ(Count(r), 1);
    // The union is the shape and a sliver along the shift: a little more than one copy.
    const double area = std::fabs(PathArea(r));
    EXPECT_GT(area, one);
    EXPECT_LT(area, one + 20);
  }
}

// Line glyphs united with copies moved by thousandths of a unit, just beyond the snapping
// distance along x. The plus: every inner corner of the copy lies a thousandth above a
// horizontal line of the original, seven thousandths from its end; a line keeps its controls on
// its ends, so its speed is zero there, and the nearest point must still be found for the corner
// to be put on the line. The x: the corners of the two notches are seven thousandths apart and
// each lies within the snapping distance of the other's slanted edge near that edge's end; the
// two corners become one vertex, or the traces dead-end between them.
TEST(OverlapRemoval, LineGlyphsUnitedWithCopiesMovedByThousandthsAreOneContour) {
  struct Case {
    const char* name;
    std::vector<BezPoint> outline;
  };
  const Case cases[] = {
      {"plus",
       {{534, 267}, {327, 267}, {327, 474}, {257, 474}, {257, 267}, {50, 267},
        {50, 197}, {257, 197}, {257, -10}, {327, -10}, {327, 197}, {534, 197}}},
      {"x",
       {{292, 271}, {468, 524}, {374, 524}, {248, 334}, {122, 524}, {27, 524},
        {202, 267}, {17, 0}, {112, 0}, {245, 201}, {376, 0}, {473, 0}}},
  };
  for (const Case& c : cases) {
    double perimeter = 0;
    for (size_t i = 0; i < c.outline.size(); ++i) {
      const BezPoint d = BezVecSub(c.outline[(i + 1) % c.outline.size()], c.outline[i]);
      perimeter += std::sqrt(BezVecDot(d, d));
    }
    for (const BezPoint shift : {BezPoint{0.007, 0.001}, BezPoint{-0.001, 0.007}}) {
      EngineCleanup cleanup;
      BezPath* p = BezPathNew();
      for (const BezPoint origin : {BezPoint{0, 0}, shift}) {
        std::vector<BezPoint> moved;
        for (const BezPoint q : c.outline) moved.push_back(BezVecAdd(q, origin));
        AddPolygon(p, moved);
      }
      const double one = std::fabs(ContourArea(p->first));
      BezPath* r = nullptr;
      ASSERT_EQ(FailureCodeOf([&] { r = Resolve(p, kFillNonZero); }), 0) << c.name << shift.x;
      ASSERT_EQ(Count(r), 1) << c.name;
      // The copy sweeps a strip less than 0.007 wide beside the outline, or none where twins
      // closer than the snapping distance became one edge.
      const double area = std::fabs(PathArea(r));
      EXPECT_GE(area, one - 1e-6) << c.name;
      EXPECT_LT(area, one + perimeter * 0.007) << c.name;
    }
  }
}

// An outline as data: contours of segments, each a line (one point) or a curve (three).
using Outline = std::vector<std::vector<std::vector<BezPoint>>>;

void AddOutline(BezPath* p, const Outline& outline, BezPoint shift) {
  for (const auto& contour : outline) {
    const BezPoint start = BezVecAdd(contour.back().back(), shift);
    BezPathMoveTo(p, start.x, start.y);
    for (const auto& segment : contour) {
      std::vector<BezPoint> q;
      for (const BezPoint point : segment) q.push_back(BezVecAdd(point, shift));
      if (q.size() == 1) {
        BezPathLineTo(p, q[0].x, q[0].y);
      } else {
        BezPathCurveTo(p, q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y);
      }
    }
    BezPathClosePath(p);
  }
}

// A double arrow with a slot, united with a copy moved by (0.03, 0.02): along the curves at the
// slot's lower end the twins are a thousandth or two apart, and each edge's sides are probed at
// half the distance to its twin. That distance was measured as zero from a reach of a few
// hundredths, so one twin was probed the plain way across the other, both were kept, and the
// slot came out twice.
TEST(OverlapRemoval, SlottedArrowUnitedWithACopyMovedByHundredthsIsRight) {
  const Outline arrow = {
      {{{567, 171}, {534, 154}, {468, 119}}, {{468, 505}}, {{521, 477}, {570, 452}, {588, 444}},
       {{604, 465}}, {{497, 542}, {414, 615}, {359, 679}}, {{304, 615}, {237, 555}, {115, 465}},
       {{130, 444}}, {{149, 452}, {197, 476}, {251, 505}}, {{251, 119}},
       {{184, 154}, {152, 170}, {130, 179}}, {{115, 159}}, {{237, 68}, {302, 11}, {359, -55}},
       {{417, 11}, {495, 80}, {604, 159}}, {{588, 179}}},
      {{{335, 563}, {341, 568}, {359, 579}}, {{377, 568}, {384, 563}, {407, 544}}, {{407, 79}},
       {{380, 58}, {377, 55}, {359, 45}}, {{342, 55}, {338, 58}, {312, 79}}, {{312, 544}}}};
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddOutline(p, arrow, {0, 0});
  const double one = std::fabs(PathArea(p));
  AddOutline(p, arrow, {0.03, 0.02});
  BezPath* r = nullptr;
  ASSERT_EQ(FailureCodeOf([&] { r = Resolve(p, kFillNonZero); }), 0);
  ASSERT_EQ(Count(r), 2);
  const double area = std::fabs(PathArea(r));
  EXPECT_GT(area, one);
  EXPECT_LT(area, one + 100);
}

TEST(OverlapRemoval, ResultKeepsTheFillRuleOfItsSource) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddSquare(p, 0, 0, 10, true);
  BezPathSetNonZero(p, 0);
  BezPath* r = BezPathRemoveOverlap(p, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->non_zero, 0);
}

TEST(OverlapRemoval, ModeOneDropsAContourTouchingOneInside) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddSquare(p, 0, 0, 10, true);
  AddPolygon(p, {{5, 0}, {7, 4}, {3, 4}});  // a hole whose corner touches the bottom side
  // Mode 0 keeps the outer contour and the hole touching it at (5, 0).
  BezPath* keep = BezPathRemoveOverlap(p, 0);
  ASSERT_NE(keep, nullptr);
  EXPECT_EQ(keep->contour_count, 2);
  EXPECT_NEAR(PathArea(keep), -92, 1e-9);
  // Mode 1 drops the touching outer contour; the single trace running through the touching
  // point in and out of the hole covers the same area.
  BezPath* drop = BezPathRemoveOverlap(p, 1);
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(drop->contour_count, 1);
  EXPECT_NEAR(PathArea(drop), -92, 1e-9);
}

}  // namespace

namespace {

// A slanted square united with a copy of itself moved by a few hundredths of a unit: each edge
// runs next to a nearly parallel twin closer than the classification's second probe. The
// union is one contour of the area of the square and the strips the copy sweeps.
TEST(OverlapRemoval, SquareUnitedWithACopyMovedByHundredthsIsRight) {
  const double kPi = 3.14159265358979323846;
  struct Case {
    double degrees;
    BezPoint shift;
  };
  const Case cases[] = {{0, {0.03, 0.02}},    {17, {0.03, 0.02}}, {45, {0.007, 0.001}},
                        {17, {0.007, 0.001}}, {30, {0.1, 0.05}},  {63, {-0.02, 0.011}}};
  constexpr double kSide = 100;
  for (const Case& c : cases) {
    EngineCleanup cleanup;
    const double a = c.degrees * kPi / 180.0;
    const BezPoint u{std::cos(a), std::sin(a)};
    const BezPoint v{-u.y, u.x};
    BezPath* p = BezPathNew();
    for (const BezPoint origin : {BezPoint{0, 0}, c.shift}) {
      // Clockwise with y up: along v first, then along u.
      AddPolygon(p, {origin,
                     {origin.x + kSide * v.x, origin.y + kSide * v.y},
                     {origin.x + kSide * (u.x + v.x), origin.y + kSide * (u.y + v.y)},
                     {origin.x + kSide * u.x, origin.y + kSide * u.y}});
    }
    BezPath* r = nullptr;
    const int16_t code = FailureCodeOf([&] { r = Resolve(p, kFillNonZero); });
    ASSERT_EQ(code, 0) << c.degrees << " degrees";
    const double along_u = std::fabs(c.shift.x * u.x + c.shift.y * u.y);
    const double along_v = std::fabs(c.shift.x * v.x + c.shift.y * v.y);
    const double want = kSide * kSide + kSide * (along_u + along_v) - along_u * along_v;
    ASSERT_EQ(Count(r), 1) << c.degrees << " degrees";
    // Ends and crossings may move by a tolerance or two, which tilts an edge by as much. Twins
    // closer than the snapping distance may become one edge, losing the strip between them.
    double allowed = kSide * kBezEpsilon;
    for (const double apart : {along_u, along_v}) {
      if (apart < 3.0 * kBezEpsilon) allowed += kSide * apart;
    }
    EXPECT_NEAR(-PathArea(r), want, allowed) << c.degrees << " degrees";
  }
}

}  // namespace
