/*
 * Builds paths through the drawing calls and checks what the engine keeps of them: the linked
 * contours and segments, the bounds, and the text of a walk. New contours go to the front of the
 * list, and a contour's opening move counts as its first segment. Engine errors are compared as
 * numeric codes. Live paths, the abort hook and the scratch releases are global state, so a test
 * has to restore what it changes there.
 */
#include "geometry/engine/bez_path.h"

#include <gtest/gtest.h>

#include "geometry/engine/bez_contour.h"
#include "tests/geometry/engine_test_support.h"

namespace {

TEST(BezPath, NewPathIsLiveAndFreeUnlinksIt) {
  EngineCleanup cleanup;
  const int before = BezLivePathCount();
  BezPath* p = BezPathNew();
  EXPECT_EQ(p->tag, kBezPathTag);
  EXPECT_EQ(p->non_zero, 1);
  // Empty bounds start at a huge minimum, so the first point added replaces it.
  EXPECT_EQ(p->bounds.min_x, 1e100);
  EXPECT_EQ(BezLivePathCount(), before + 1);
  BezPathFree(p);
  EXPECT_EQ(BezLivePathCount(), before);
  EXPECT_EQ(BezPathFree(nullptr), 0);
}

TEST(BezPath, TwoMovetosLeaveOneContourButBoundsKeepBoth) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  BezPathMoveTo(p, 1, 1);
  BezPathMoveTo(p, 5, 7);
  EXPECT_EQ(p->contour_count, 1);
  EXPECT_EQ(p->first->first->end, (BezPoint{5, 7}));
  // The second move restarts the contour's own bounds at (5, 7), while the path's bounds only grow
  // and still hold (1, 1).
  EXPECT_EQ(p->first->bounds.min_x, 5);
  EXPECT_EQ(p->bounds.min_x, 1);
  EXPECT_EQ(p->bounds.max_y, 7);
}

TEST(BezPath, BadPathsRaise8200) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  EXPECT_EQ(FailureCodeOf([&] { BezPathCurveTo(p, 1, 1, 2, 2, 3, 3); }), 8200);
  p->tag = 0x12345678;
  EXPECT_EQ(FailureCodeOf([&] { BezPathMoveTo(p, 0, 0); }), 8200);
  EXPECT_EQ(FailureCodeOf([&] { BezPathWalk(p, {}); }), 8200);
  EXPECT_EQ(FailureCodeOf([&] { BezPathReverseAll(p); }), 8200);
  // The path is still live, and the calls above refuse it with a wrong tag, so the tag is put back
  // before the test ends.
  p->tag = kBezPathTag;
}

TEST(BezPath, TinySegmentsAreDroppedUnlessTheyCloseTheContour) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  BezPathMoveTo(p, 0, 0);
  BezPathLineTo(p, 10, 0);
  BezPathLineTo(p, 10.001, 0.001);  // within the tolerance of the current point: dropped
  EXPECT_EQ(p->first->segment_count, 2);
  // Returning to the current point with everything within 10 tolerances: always dropped.
  BezPathCurveTo(p, 10.01, 0.01, 10.01, -0.01, 10, 0);
  EXPECT_EQ(p->first->segment_count, 2);
  BezPathLineTo(p, 10, 10);
  BezPathLineTo(p, 0.001, 0.001);
  BezPathLineTo(p, 0, 0);  // tiny, but ends exactly on the contour's start: kept
  // The move, the lines to (10, 0), (10, 10) and (0.001, 0.001), and the closing line make five.
  EXPECT_EQ(p->first->segment_count, 5);
  EXPECT_EQ(p->first->last->end, (BezPoint{0, 0}));
}

TEST(BezPath, NearlyStraightCurveIsStoredAndWalkedAsLine) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  BezPathMoveTo(p, 0, 0);
  BezPathCurveTo(p, 3, 0.001, 7, -0.001, 10, 0);
  const BezSegment* s = p->first->last;
  EXPECT_EQ(s->c1, (BezPoint{10, 0}));
  EXPECT_EQ(s->c2, (BezPoint{10, 0}));
  EXPECT_EQ(WalkText(p), "M 0 0 L 10 0");
}

TEST(BezPath, LoopedCurveIsSplitAtItsLoop) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  BezPathMoveTo(p, 0, 0);
  BezPathCurveTo(p, 10, 10, 0, 10, 10, 0);
  // The control legs cross at (5, 5); the count is the move plus two pieces, and the end point
  // stays in place.
  EXPECT_EQ(p->first->segment_count, 3);
  EXPECT_EQ(p->first->last->end, (BezPoint{10, 0}));
}

TEST(BezPath, ClosepathRemovesMoveOnlyContourAndClosesOthers) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  BezPathMoveTo(p, 3, 3);
  EXPECT_EQ(WalkText(p), "M 3 3");
  BezPathClosePath(p);
  EXPECT_EQ(p->contour_count, 0);
  EXPECT_EQ(p->first, nullptr);
  AddPolygon(p, {{0, 0}, {0, 10}, {10, 10}});
  EXPECT_EQ(WalkText(p), "M 0 0 L 0 10 L 10 10 L 0 0 Z");
}

TEST(BezPath, ClosepathIsReportedOnlyForExactReturn) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  BezPathMoveTo(p, 0, 0);
  BezPathLineTo(p, 10, 0);
  BezPathLineTo(p, 0, 1e-9);
  EXPECT_EQ(WalkText(p), "M 0 0 L 10 0 L 0 1e-09");
}

TEST(BezPath, GroupChangeIsReportedBeforeTheContourThatChangesIt) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddPolygon(p, {{20, 0}, {20, 1}, {21, 1}});
  AddPolygon(p, {{10, 0}, {10, 1}, {11, 1}});
  AddPolygon(p, {{0, 0}, {0, 1}, {1, 1}});
  // List order is newest first: groups 1, 1, 2.
  std::vector<BezContour*> c = ContoursOf(p);
  c[0]->group = 1;
  c[1]->group = 1;
  c[2]->group = 2;
  const std::string walk = WalkText(p);
  // The walk follows the list, so the contour at x = 20, made first, comes last. Its "G " takes
  // two characters before the "M"; the next check shows that no other G is written, not even for
  // the first group.
  EXPECT_EQ(walk.find("G"), walk.find("M 20 0") - 2);
  EXPECT_EQ(walk.rfind("G"), walk.find("G"));
}

TEST(BezPath, ContourInfoCountsInOrderOfCreation) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddSquare(p, 0, 0, 10, true);
  AddSquare(p, 20, 0, 10, true);
  std::vector<BezContour*> c = ContoursOf(p);
  c[0]->depth = 2;  // the second contour made
  c[0]->reversed = 1;
  c[1]->depth = 1;
  int16_t depth = -1;
  EXPECT_EQ(BezPathContourInfo(p, 1, &depth), 1);
  EXPECT_EQ(depth, 2);
  EXPECT_EQ(BezPathContourInfo(p, 0, &depth), 0);
  EXPECT_EQ(depth, 1);
  // An index past the last contour answers 0 and also overwrites the depth, which held 1 from the
  // call before.
  EXPECT_EQ(BezPathContourInfo(p, 5, &depth), 0);
  EXPECT_EQ(depth, 0);
}

TEST(BezPath, WidthsAreAbsoluteAndCarriedBySegments) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  BezPathSetWidth(p, -3);
  BezPathMoveTo(p, 0, 0);
  BezPathLineTo(p, 10, 0);
  EXPECT_EQ(p->first->last->width, 3.0);
  BezPathComputeBounds(p);
  // The width of 3 does not widen the bounds: they end at the line's end, not at 11.5.
  EXPECT_EQ(p->bounds.max_x, 10);
}

TEST(BezPath, AbortHookRaises8201) {
  EngineCleanup cleanup;
  // A lambda without captures can still read a static local. The separate assignment resets it
  // when the test runs again in one process.
  static bool stop;
  stop = false;
  BezSetAbortHook([] { return stop; });
  EXPECT_EQ(FailureCodeOf([] { BezCheckAbort(); }), 0);
  stop = true;
  EXPECT_EQ(FailureCodeOf([] { BezCheckAbort(); }), 8201);
  // The hook still answers true here; left in place, it would make later abort checks raise 8201.
  BezSetAbortHook(nullptr);
}

int g_released = 0;
void CountRelease() {
  ++g_released;
}

TEST(BezPath, FreeAllReleasesPathsAndRegisteredScratch) {
  // Clears paths left by earlier tests, since the live count below must reach exactly 0.
  BezPathFreeAll();
  BezRegisterScratchRelease(&CountRelease);
  BezRegisterScratchRelease(&CountRelease);
  // Reset after the first release of everything, which may itself call a function registered by an
  // earlier run. Registering the function twice must still give one call.
  g_released = 0;
  BezPathNew();
  BezPath* q = BezPathNew();
  AddSquare(q, 0, 0, 1, true);
  BezPathFreeAll();
  EXPECT_EQ(BezLivePathCount(), 0);
  EXPECT_EQ(g_released, 1);
}

}  // namespace
