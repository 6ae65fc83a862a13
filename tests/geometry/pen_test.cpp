#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/engine/bez_contour.h"
#include "geometry/engine/bez_path.h"
#include "geometry/engine/bez_pen.h"
#include "geometry/engine/bez_winding.h"
#include "tests/geometry/engine_test_support.h"

namespace {

BezPath* Line(double width = 0) {
  BezPath* p = BezPathNew();
  BezPathSetWidth(p, width);
  BezPathMoveTo(p, 0, 0);
  BezPathLineTo(p, 100, 0);
  return p;
}

TEST(PenStroke, LineWithAnUprightNibIsTheMinkowskiHexagon) {
  EngineCleanup cleanup;
  // Nib ±(0, 10), thickness ±(1, 0): the sum with the segment is a 102 × 20 rectangle here.
  BezPath* r = BezPathExpandStroke(Line(), 0, 10, 1, 0);
  ASSERT_EQ(r->contour_count, 1);
  EXPECT_TRUE(BezContourIsClosed(r->first));
  EXPECT_NEAR(r->bounds.min_x, -1, 1e-9);
  EXPECT_NEAR(r->bounds.max_x, 101, 1e-9);
  EXPECT_NEAR(r->bounds.min_y, -10, 1e-9);
  EXPECT_NEAR(r->bounds.max_y, 10, 1e-9);
  EXPECT_NEAR(std::fabs(PathArea(r)), 102 * 20, 1e-6);
  // A slanted nib ±(6, 8) with thickness ±(0.8, -0.6): the sum with the segment is a hexagon
  // of area 4|A × B| + 100 · 17.2 = 1760; at each end the side meets the cap in a miter, which
  // adds a sliver of 1.5 units.
  BezPath* s = BezPathExpandStroke(Line(), 6, 8, 0.8, -0.6);
  ASSERT_EQ(s->contour_count, 1);
  EXPECT_NEAR(std::fabs(PathArea(s)), 1760 + 2 * 1.5, 1e-6);
  EXPECT_NEAR(s->bounds.min_y, -8.6, 1e-9);
  EXPECT_NEAR(s->bounds.max_y, 8.6, 1e-9);
}

TEST(PenStroke, VectorsInEitherOrderGiveTheSameOutline) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  BezPathMoveTo(p, 0, 0);
  BezPathCurveTo(p, 30, 60, 70, 60, 100, 0);
  BezPath* q = BezPathNew();
  BezPathMoveTo(q, 0, 0);
  BezPathCurveTo(q, 30, 60, 70, 60, 100, 0);
  EXPECT_EQ(WalkText(BezPathExpandStroke(p, 7, 7, 1, -1)), WalkText(BezPathExpandStroke(q, 1, -1, 7, 7)));
}

TEST(PenStroke, SegmentWidthRescalesTheNib) {
  EngineCleanup cleanup;
  // Width 8: the nib becomes 4 long; width 0 keeps its length of 10.
  BezPath* wide = BezPathExpandStroke(Line(8), 0, 10, 1, 0);
  EXPECT_NEAR(wide->bounds.max_y, 4, 1e-6);
  BezPath* plain = BezPathExpandStroke(Line(0), 0, 10, 1, 0);
  EXPECT_NEAR(plain->bounds.max_y, 10, 1e-9);
}

TEST(PenStroke, TangentParallelToThePenNearAnEndDoesNotSplit) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  BezPathMoveTo(p, 0, 0);
  // Horizontal at its start (t = 0) and vertical at its end: parallel to (1, 0) only at t = 0.
  BezPathCurveTo(p, 50, 0, 100, 50, 100, 100);
  PenSplitTangents(p->first, {1, 0});
  EXPECT_EQ(p->first->segment_count, 2);
  // Parallel to (1, 1) in the middle: split there.
  PenSplitTangents(p->first, {1, 1});
  EXPECT_EQ(p->first->segment_count, 3);
}

TEST(PenStroke, ClosedSimpleContourGivesTwoOutlinesInnerFirst) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddSquare(p, 0, 0, 100, true);
  BezPath* r = BezPathExpandStroke(p, 0, 5, 1, 0);
  ASSERT_EQ(r->contour_count, 2);
  BezContour* inner = r->first;
  BezContour* outer = r->first->next;
  EXPECT_LT(inner->bounds.max_x - inner->bounds.min_x, outer->bounds.max_x - outer->bounds.min_x);
  EXPECT_NE(BezContourOrientation(inner), BezContourOrientation(outer));
  // The outer outline is the square grown by the pen's reach on each side.
  EXPECT_NEAR(outer->bounds.min_x, -1, 1e-9);
  EXPECT_NEAR(outer->bounds.max_y, 105, 1e-9);
  EXPECT_NEAR(inner->bounds.min_x, 1, 1e-9);
  EXPECT_NEAR(inner->bounds.max_y, 95, 1e-9);
}

TEST(PenStroke, SelfCrossingClosedContourIsStrokedAsOneOutline) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddPolygon(p, {{0, 0}, {100, 100}, {100, 0}, {0, 100}});  // a bow tie
  BezPath* r = BezPathExpandStroke(p, 0, 5, 1, 0);
  EXPECT_EQ(r->contour_count, 1);
  EXPECT_TRUE(BezContourIsClosed(r->first));
}

TEST(PenStroke, WrongTagFails) {
  EngineCleanup cleanup;
  BezPath bogus{};
  EXPECT_EQ(FailureCodeOf([&] { BezPathExpandStroke(&bogus, 1, 0, 0, 1); }), kBezErrBadPath);
}

}  // namespace
