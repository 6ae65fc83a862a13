/*
 * Checks how nesting decides a contour's depth and direction. Paths of squares are either
 * normalised and read back through depth, reversed and orientation, or turned into a tree whose
 * nodes are counted. A new contour goes to the head of the path's list, so p->first is the latest
 * one added and the expectations rely on that. Closed contours are expected clockwise at depth 1,
 * with the direction alternating at each level inwards.
 */
#include "geometry/engine/contour_tree.h"

#include <gtest/gtest.h>

#include "geometry/engine/bez_path.h"
#include "geometry/engine/bez_winding.h"
#include "tests/geometry/engine_test_support.h"

namespace {

TEST(ContourDirectionNormalise, SingleContourIsDepthOneClockwise) {
  EngineCleanup cleanup;
  for (bool cw : {true, false}) {
    BezPath* p = BezPathNew();
    AddSquare(p, 0, 0, 10, cw);
    ContourDirectionNormalise(p);
    EXPECT_EQ(p->first->depth, 1);
    EXPECT_EQ(p->first->reversed, cw ? 0 : 1);
    EXPECT_EQ(BezContourOrientation(p->first), kBezClockwise);
  }
}

TEST(ContourDirectionNormalise, ThreeNestedSquaresAlternate) {
  // Every order of creation and every mix of starting directions.
  const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (const auto& order : orders) {
    for (int dirs = 0; dirs < 8; ++dirs) {
      EngineCleanup cleanup;
      BezPath* p = BezPathNew();
      BezContour* made[3];
      for (int k : order) {
        const double inset = 10.0 * k;
        // The sides are 100, 80 and 60 for k = 0, 1, 2, and bit k of dirs sets the starting
        // direction. With dirs = 2 only the middle square starts clockwise, so all three must be
        // reversed.
        AddSquare(p, inset, inset, 100 - 2 * inset, (dirs >> k) & 1);
        made[k] = p->first;
      }
      ContourDirectionNormalise(p);
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(made[k]->depth, k + 1) << "order " << order[0] << order[1] << order[2];
        EXPECT_EQ(BezContourOrientation(made[k]), k == 1 ? kBezCounterclockwise : kBezClockwise);
        const bool was_cw = (dirs >> k) & 1;
        const bool now_cw = k != 1;
        EXPECT_EQ(made[k]->reversed, was_cw != now_cw ? 1 : 0);
      }
    }
  }
}

TEST(ContourTree, LateEnclosingContourRestructuresAndReinsertsFollowers) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddSquare(p, 0, 0, 100, true);   // inserted last (list order is newest first)
  AddSquare(p, 200, 0, 10, true);  // beside everything
  AddSquare(p, 10, 10, 10, true);  // inside the big square
  AddSquare(p, 50, 50, 10, true);  // inside the big square, inserted first
  ContourNode* root = ContourTreeBuild(p);
  std::vector<BezContour*> c = ContoursOf(p);  // 50, 10, 200, big
  ASSERT_NE(root->first_child, nullptr);
  int top = 0;
  for (ContourNode* n = root->first_child; n != nullptr; n = n->next_sibling) {
    ++top;
    if (n->contour == c[3]) {
      int children = 0;
      for (ContourNode* k = n->first_child; k != nullptr; k = k->next_sibling) ++children;
      EXPECT_EQ(children, 2);
    }
  }
  EXPECT_EQ(top, 2);
  // Reset by hand, ahead of cleanup's destructor, so that the cleared state can still be checked.
  BezEngineReset();
  EXPECT_EQ(BezEngine().direction_tree, nullptr);
}

// The small square spans x = 85 to 105, so three quarters of it lie inside the big one. In the
// second pair the overlap is 50 by 50, a quarter of either square, and neither nests.
TEST(ContourTree, CrossingContoursNestOnlyWhenMostlyInside) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddSquare(p, 0, 0, 100, true);
  AddSquare(p, 85, 10, 20, true);  // mostly inside the big one, poking out on the right
  ContourDirectionNormalise(p);
  EXPECT_EQ(p->first->depth, 2);
  BezPath* q = BezPathNew();
  AddSquare(q, 0, 0, 100, true);
  AddSquare(q, 50, 50, 100, true);  // a comparable overlap
  ContourDirectionNormalise(q);
  EXPECT_EQ(q->first->depth, 1);
  EXPECT_EQ(q->first->next->depth, 1);
}

TEST(ContourTree, OpenContoursStayAtTopLevel) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddSquare(p, 0, 0, 100, true);
  BezPathMoveTo(p, 10, 10);
  BezPathLineTo(p, 20, 20);
  ContourDirectionNormalise(p);
  EXPECT_EQ(p->first->depth, 1);
  EXPECT_EQ(p->first->reversed, 0);
  // The open contour is walked first, and the M straight after its line shows that no Z was added.
  EXPECT_EQ(WalkText(p).substr(0, 17), "M 10 10 L 20 20 M");
}

TEST(ContourTree, FreeAllReleasesATreeLeftBehind) {
  BezPath* p = BezPathNew();
  AddSquare(p, 0, 0, 100, true);
  AddSquare(p, 10, 10, 10, true);
  ContourTreeBuild(p);
  BezPathFreeAll();  // the sanitizer reports the nodes if they leak
  EXPECT_EQ(BezLivePathCount(), 0);
}

}  // namespace
