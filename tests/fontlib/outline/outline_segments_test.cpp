// The segment list of an outline and back, the shape comparison, untouched-point
// interpolation's neighbour FlattenCubic, and CompareInts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "fontlib/outline/outline_segments.h"
#include "tests/fontlib/outline/contour_builder.h"

namespace fontlib {
namespace {

using test::Cubic;
using test::Line;
using test::Move;
using test::Quad;

// Three lines are drawn. An unmarked path gains a fourth segment from (0,100) back to the start,
// while a path whose move node carries kNodeMark stays open with three.
TEST(OutlineSegments, ClosingLineOnlyForUnmarkedPaths) {
  for (uint16_t mark : {uint16_t(0), kNodeMark}) {
    CONTOUR c(2);
    Move(c, 0, 0, mark);
    Line(c, 100, 0);
    Line(c, 100, 100);
    Line(c, 0, 100);
    OutlineSegments list;
    c.ToSegments(&list);
    ASSERT_EQ(list.count, mark ? 3 : 4);
    EXPECT_EQ(list.data[0].markedPath, mark ? 1 : 0);
    if (!mark) {
      EXPECT_EQ(list.data[3].type, kSegmentLine);
      // Segment points are stored per master, so a[1] is the closing line's end in master 1 and
      // must equal the move node's point there.
      EXPECT_TRUE(list.data[3].a[1].IsEqual(c.GetNode(0)->Point(2, 1, 0)));
    }
  }
}

TEST(OutlineSegments, QuadraticRunsAndRoundTrip) {
  CONTOUR c(1);
  Move(c, 0, 0);
  Quad(c, 10, 20);
  Quad(c, 30, 20);
  Line(c, 40, 0);
  Cubic(c, 40, -10, 10, -10, 0, -5);
  OutlineSegments list;
  c.ToSegments(&list);
  // Five nodes do not map one to one to segments: the line node at (40,0) only ends the quadratic
  // run and adds no segment of its own.
  ASSERT_EQ(list.count, 4);  // two quadratics, the cubic, the closing line
  EXPECT_EQ(list.data[0].type, kSegmentQuadratic);
  EXPECT_EQ(list.data[0].impliedEnd, 1);
  // Two off-curve points in a row imply an on-curve point halfway: (10 + 30) / 2 = 20, at height
  // 20. It ends the first quadratic and starts the second, and impliedEnd records that no node
  // holds it.
  EXPECT_TRUE(list.data[0].a[0].IsEqual(SHORTPOINT(20, 20)));
  EXPECT_TRUE(list.data[1].start[0].IsEqual(SHORTPOINT(20, 20)));
  EXPECT_EQ(list.data[1].impliedEnd, 0);
  EXPECT_EQ(list.data[2].type, kSegmentCubic);
  EXPECT_EQ(list.data[3].type, kSegmentLine);

  // The last argument picks segments whose selected field matches it; nothing is selected here, so
  // 0 takes the whole list. The caller owns the returned contour.
  std::unique_ptr<CONTOUR> back(SegmentsToContour(1, list, 0));
  // The run comes back as two off-curve nodes; the closing line onto the start is implied
  // and the path is closed (its mark cleared).
  ASSERT_EQ(back->nodeCount, 5);
  EXPECT_EQ(back->GetNode(0)->Flags(), kNodeMove);
  EXPECT_EQ(back->GetNode(1)->GetType(), kNodeQuadratic);
  EXPECT_EQ(back->GetNode(2)->GetType(), kNodeQuadratic);
  EXPECT_EQ(back->GetNode(3)->GetType(), kNodeLine);
  EXPECT_EQ(back->GetNode(4)->GetType(), kNodeCubic);
  EXPECT_TRUE(back->IsSameShape(&c));
}

TEST(OutlineSegments, SelectionChoosesSegmentsAndOpensPaths) {
  CONTOUR c(1);
  Move(c, 0, 0, kNodeSelected);
  Line(c, 100, 0, kNodeSelected);
  Line(c, 100, 100);
  Line(c, 0, 100);
  OutlineSegments list;
  c.ToSegments(&list);
  // A segment counts as selected only when both its ends are: the first runs between two selected
  // nodes, the second merely starts at one.
  EXPECT_EQ(list.data[0].selected, 1);
  EXPECT_EQ(list.data[1].selected, 0);
  std::unique_ptr<CONTOUR> chosen(SegmentsToContour(1, list, 1));
  ASSERT_EQ(chosen->nodeCount, 2);
  EXPECT_EQ(chosen->GetNode(0)->Flags(), kNodeMove | kNodeMark);  // an open piece
  std::unique_ptr<CONTOUR> rest(SegmentsToContour(1, list, 0));
  EXPECT_EQ(rest->nodeCount, 4);  // (100,0) (100,100) (0,100) (0,0): not back on its start
}

TEST(OutlineShape, ShiftedCopiesMatchAndMovedPointsDoNot) {
  CONTOUR a(2);
  test::BuildSample(a);
  CONTOUR b(a);
  // Each master is shifted by its own amount, so the comparison has to discount the offset
  // separately per master.
  b.OffsetPoints(0, SHORTPOINT(30, -7), 0, -1);
  b.OffsetPoints(1, SHORTPOINT(-5, 11), 0, -1);
  EXPECT_EQ(a.IsSameShape(&b), 1);
  b.GetNode(2)->SetPoint(2, b.GetNode(2)->Point(2, 1, 0).Sum(SHORTPOINT(0, 1)), 1, 0);
  EXPECT_EQ(a.IsSameShape(&b), 1);  // within a distance of 1
  // Adds to the previous move, making the point 2 units off in master 1, beyond the tolerance.
  b.GetNode(2)->SetPoint(2, b.GetNode(2)->Point(2, 1, 0).Sum(SHORTPOINT(0, 1)), 1, 0);
  EXPECT_EQ(a.IsSameShape(&b), 0);
  CONTOUR empty(2);
  EXPECT_EQ(a.IsSameShape(&empty), 0);
  EXPECT_EQ(a.IsSameShape(nullptr), 0);
}

// The unusual return value lets the test see that FlattenCubic passes on the callback's result.
// Being nonzero, it also shows that such a result does not stop the walk.
int Collect(int32_t x, int32_t y, void* argument) {
  static_cast<std::vector<POINT>*>(argument)->push_back(POINT(x, y));
  return 7;
}

TEST(FlattenCubic, HalvesUntilFlatAndEachCallHasItsOwnBudget) {
  const POINT arc[4] = {POINT(0, 0), POINT(0, 1000), POINT(1000, 1000), POINT(1000, 0)};
  std::vector<POINT> first, second;
  EXPECT_EQ(FlattenCubic(arc, Collect, 1.0, &first), 7);
  EXPECT_TRUE(first.back().IsEqual(POINT(1000, 0)));
  EXPECT_GT(first.size(), 8u);
  EXPECT_LE(first.size(), static_cast<size_t>(kFlattenSplitLimit) + 2);
  FlattenCubic(arc, Collect, 1.0, &second);
  EXPECT_EQ(second.size(), first.size()) << "an earlier call must not use up a later call's splits";
  std::vector<POINT> straight;
  const POINT line[4] = {POINT(0, 0), POINT(10, 0), POINT(20, 0), POINT(30, 0)};
  FlattenCubic(line, Collect, 1.0, &straight);
  // Control points already on a line need no split and give a single call, so the start point is
  // not reported along with the end.
  EXPECT_EQ(straight.size(), 1u);
}

TEST(CompareInts, SortsWithoutOverflow) {
  // The extremes rule out comparing by subtraction: INT32_MAX - (-1) does not fit in 32 bits.
  std::vector<int32_t> v = {5, INT32_MIN, 3, INT32_MAX, -1};
  std::qsort(v.data(), v.size(), sizeof(int32_t), CompareInts);
  EXPECT_EQ(v, (std::vector<int32_t>{INT32_MIN, -1, 3, 5, INT32_MAX}));
}

}  // namespace
}  // namespace fontlib
