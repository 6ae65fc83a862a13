// Outline preparation: extreme points and where they are refused, the point removal that
// joins two lines into an overshooting curve, the clean-up of a composite, and the point
// insertion's refusal at an open end.
#include "model/truetype/outline_preparation.h"

#include <gtest/gtest.h>

#include "runtime/collections/arrays.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/em_units.h"
#include "tests/model/truetype/path_test_support.h"

namespace {

// One curve from (0, 0) to (1000, y3) whose y is 8000·(t² - 2·t0·t): an extreme at t0.
ObjRef CurveWithYExtremeAt(double t0) {
  const double c = -16000.0 * t0;
  return CurvePath(0, 0, 1000.0 / 3, c / 3, 2000.0 / 3, 2 * c / 3 + 8000.0 / 3, 1000, 8000 + c);
}

TEST(OutlinePreparation, ExtremesNearTheEndsOrWithinAUnitGetNoPoint) {
  struct Case {
    const char* what;
    ObjRef path;
    Fixed output_units_per_em;  // the document's em is 1000
    int added;
  };
  const Fixed kSame = U(1000), kFiner = U(2000);
  const Case cases[] = {
      {"extreme at t = 0.03", CurveWithYExtremeAt(0.03), kSame, 0},
      {"extreme at t = 0.04", CurveWithYExtremeAt(0.04), kSame, 1},
      {"extreme at t = 0.97", CurvePath(1000, 7520, 2000.0 / 3, 2346.67, 1000.0 / 3, -160, 0, 0), kSame, 0},
      {"bump of 0.75 unit", CurvePath(0, 0, 100, 1, 200, 1, 300, 0), kSame, 0},
      {"bump of 1.5 output units", CurvePath(0, 0, 100, 1, 200, 1, 300, 0), kFiner, 1},
      {"bump of 1.5 units", CurvePath(0, 0, 100, 2, 200, 2, 300, 0), kSame, 1},
      {"straight", PolygonPath({{0, 0}, {300, 40}}, true), kSame, 0},
      {"arch", CurvePath(0, 0, 0, 100, 100, 100, 100, 0), kSame, 1},
  };
  for (const Case& c : cases) {
    EmUnitScope units(U(1000), c.output_units_per_em);
    const int32_t before = PathCountTriples(c.path);
    PathAddExtremes(c.path);
    EXPECT_EQ(PathCountTriples(c.path) - before, c.added) << c.what;
    SendFree(c.path);
  }
}

TEST(OutlinePreparation, ExtremePointSplitsTheCurveWhereItTurns) {
  const ObjRef arch = CurvePath(0, 0, 0, 100, 100, 100, 100, 0);
  PathAddExtremes(arch);
  const std::vector<PathTriple> t = Triples(arch);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[1].on.x, U(50));
  EXPECT_EQ(t[1].on.y, U(75));
  // the new point's handles are horizontal, its halves keep the arch's tangents
  EXPECT_EQ(t[1].in.y, U(75));
  EXPECT_EQ(t[1].out.y, U(75));
  EXPECT_EQ(t[0].out.x, 0);
  EXPECT_EQ(t[2].in.x, U(100));
  EXPECT_EQ(t[1].on.type, 3);
  SendFree(arch);
}

TEST(OutlinePreparation, TwoExtremesOnOneSegmentAreBothInserted) {
  // An S: x turns twice (the second root first, so the first stays on the shortened segment).
  const ObjRef s = CurvePath(0, 0, 300, 100, -300, 200, 0, 300);
  PathAddExtremes(s);
  const std::vector<PathTriple> t = Triples(s);
  ASSERT_EQ(t.size(), 4u);
  EXPECT_GT(t[1].on.x, U(50));
  EXPECT_LT(t[2].on.x, U(-50));
  EXPECT_LT(t[1].on.y, t[2].on.y);
  SendFree(s);
}

bool RemoveSelected(SegmentWalkRecord& r, void*) { return PathRemovePointJoin(r, true); }

// Selects triple k and removes it (the only one selected) with its segments joined.
void RemoveTriple(ObjRef path, int32_t k) {
  PathTriple t;
  PathGetTriple(path, k, t);
  t.on.flags |= 1;
  PathSetTriple(path, k, t);
  PathTripleSegForAll(path, RemoveSelected, nullptr);
}

TEST(OutlinePreparation, RemovingACornerBetweenLinesOvershootsBy18Point75Percent) {
  const ObjRef square = PolygonPath({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
  RemoveTriple(square, 1);
  const std::vector<PathTriple> t = Triples(square);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].out.x, 0);
  EXPECT_EQ(t[0].out.y, U(118.75));
  EXPECT_EQ(t[1].on.x, U(100));
  EXPECT_EQ(t[1].in.x, U(-18.75));
  EXPECT_EQ(t[1].in.y, U(100));
  SendFree(square);
}

TEST(OutlinePreparation, RemovingAnOpenEndTouchesNoOtherPoint) {
  const ObjRef line = PolygonPath({{0, 0}, {50, 0}, {100, 30}}, true);
  const std::vector<PathTriple> before = Triples(line);
  RemoveTriple(line, 2);
  const std::vector<PathTriple> after = Triples(line);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[1]);
  SendFree(line);
}

TEST(OutlinePreparation, RemovingASmoothPointRefitsOneCurve) {
  // Two halves of one arch: the engine's single fitted curve replaces them.
  const ObjRef arch = CurvePath(0, 0, 0, 100, 100, 100, 100, 0);
  PathAddExtremes(arch);
  RemoveTriple(arch, 1);
  const std::vector<PathTriple> t = Triples(arch);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_NEAR(t[0].out.y, U(100), U(1));
  EXPECT_NEAR(t[1].in.x, U(100), U(1));
  EXPECT_NEAR(t[1].in.y, U(100), U(1));
  SendFree(arch);
}

TEST(OutlinePreparation, PreparationCleansAndDropsEmptyPaths) {
  // A square with a point in the middle of its left side, and a path without triples.
  const ObjRef square = PolygonPath({{0, 0}, {0, 50}, {0, 100}, {100, 100}, {100, 0}});
  const ObjRef empty = ObjectNew(kClassCubicPath);
  const ObjRef comp = CompositeOf({square, empty});
  PathPrepareForTrueType(comp, true, kFixedOne);
  const ObjRef list = CompPathList(comp);
  ASSERT_EQ(MListSize(list), 1);
  EXPECT_EQ(MListAt(list, 0), square);
  EXPECT_EQ(PathCountTriples(square), 4);
  for (const PathTriple& t : Triples(square)) EXPECT_EQ(t.on.flags & 1, 0) << "deselected";
  SendFree(comp);
}

// Only the paths with a selected on-curve point get their extremes, unless all points are
// asked for; both entries (the flag, the options record) agree.
TEST(OutlinePreparation, CompositeExtremesGoToSelectedPathsOrToAll) {
  for (bool by_options : {false, true}) {
    for (bool all : {false, true}) {
      const ObjRef picked = CurvePath(0, 0, 0, 100, 100, 100, 100, 0);
      const ObjRef other = CurvePath(200, 0, 200, 100, 300, 100, 300, 0);
      PathTriple first{};
      PathGetTriple(picked, 0, first);
      first.on.flags |= 1;
      PathSetTriple(picked, 0, first);
      const ObjRef comp = CompositeOf({picked, other});
      if (by_options) {
        CompPathAddExtremes(comp, PreparationOptions{0, all});
      } else {
        CompPathAddExtremes(comp, all);
      }
      EXPECT_EQ(PathCountTriples(picked), 3) << by_options << all;
      EXPECT_EQ(PathCountTriples(other), all ? 3 : 2) << by_options << all;
      for (const PathTriple& t : Triples(picked)) EXPECT_EQ(t.on.flags & 1, 0) << "deselected";
      SendFree(comp);
    }
  }
}

TEST(OutlinePreparation, InsertingPastAnOpenEndFails) {
  const ObjRef line = PolygonPath({{0, 0}, {100, 0}}, true);
  int16_t code = 0;
  TryWithFrame(
      [&] {
        InsertionResult result;
        PathInsertPointOnSegment(line, 1, U(50), 0, 2, false, result);
      },
      [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, -108);
  InsertionResult result;
  PathInsertPointOnSegment(line, 0, U(50), U(0), 2 | 0x200, false, result);
  EXPECT_NE(result.status, -1);
  EXPECT_EQ(result.new_index, 1);
  EXPECT_EQ(result.kind, 1);
  EXPECT_EQ(result.bit9, 1);
  ASSERT_EQ(PathCountTriples(line), 3);
  SendFree(line);
}

TEST(OutlinePreparation, ListedPointsGoInFromTheLastSegment) {
  const ObjRef line = PolygonPath({{0, 0}, {100, 0}, {200, 0}}, true);
  const ObjRef list = static_cast<ObjRef>(SendToClass(kClassPointInsertArray, kMsgNewSetCap, 0));
  AddInsertPoint(list, 0, kFixedHalf, {U(50), 0});
  AddInsertPoint(list, 1, kFixedHalf, {U(150), 0});
  Send(list, kMsgSort, 1);
  EXPECT_EQ(PathInsertListedPoints(list, line, true), 2);
  const std::vector<PathTriple> t = Triples(line);
  ASSERT_EQ(t.size(), 5u);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(t[size_t(k)].on.x, U(50 * k)) << k;
  EXPECT_EQ(t[1].on.flags & 1, 1) << "marked";
  SendFree(list);
  SendFree(line);
}

}  // namespace
