/*
 * Walks small contours through visitors and checks the results against hand-computed values. A
 * walk from the start turns stored nodes into calls: Begin, then a MoveTo, segments and a Close
 * for each path it visits, then End. RecordingVisitor logs the calls as text and SIMPLE_ITERATOR
 * turns them back into nodes of a target contour, while the other visitors measure, flatten or
 * cut. Filters forward to a visitor given at construction, so a chain is built from its far end:
 * target contour, rebuilding visitor, then the filter handed to Iterate. The builder helpers shift
 * master m by (7m, -3m), which explains expected values such as 67,-3.
 */
#include <gtest/gtest.h>

#include "fontlib/outline/contour.h"
#include "fontlib/outline/filter_iterators.h"
#include "fontlib/outline/simple_iterator.h"
#include "tests/fontlib/outline/contour_builder.h"
#include "tests/fontlib/outline/recording_visitor.h"

namespace fontlib {
namespace {

using test::BuildSample;
using test::Cubic;
using test::Line;
using test::Move;
using test::Quad;
using test::RecordingVisitor;

TEST(ContourWalk, EventsOfEveryNodeKindWithDoubledQuadratics) {
  CONTOUR c(2);
  BuildSample(c);
  RecordingVisitor v;
  EXPECT_EQ(c.Iterate(&v, 0, 0, 0), 9);  // the result of the last call
  // QuadTo coordinates are doubled so that the implied on-curve point between two off-curve points
  // stays a whole number. The off-curve points (300,400) and (200,400) meet at (250,400), logged
  // as 500,800. The run then ends on the line node (150,350), logged as 300,700.
  EXPECT_EQ(v.log,
            "Begin\n"
            "MoveTo 0,0\n"
            "LineTo 100,0\n"
            "LineTo 100,100\n"
            "LineTo 0,100\n"
            "Close\n"
            "MoveTo 200,200 marked\n"
            "CurveTo 200,200 250,200 300,250 300,300\n"
            "QuadTo 600,600 600,800 500,800 0\n"
            "QuadTo 500,800 400,800 300,700 1\n"
            "CurveTo 150,350 150,300 180,200 200,200\n"
            "Close\n"
            "End\n");
  EXPECT_EQ(v.masters, 2);
  // The per-master arrays hold the last segments of master 1 (shifted by (7, -3)).
  EXPECT_TRUE(v.curves[1].p3.IsEqual(POINT(207, 197)));
  // The closing segment of the second path, in master 1.
  EXPECT_TRUE(v.vectors[1].p0.IsEqual(POINT(207, 197)));
  // Both ends coincide because the path's last cubic already returns to its start, (200 + 7, 200 -
  // 3) in master 1.
  EXPECT_TRUE(v.vectors[1].p1.IsEqual(POINT(207, 197)));
  RecordingVisitor second;
  // The second argument picks the master whose coordinates go into the plain events, so the first
  // move (0,0) arrives as 7,-3.
  c.Iterate(&second, 1, 0, 0);
  EXPECT_NE(second.log.find("MoveTo 7,-3"), std::string::npos);
}

TEST(ContourWalk, SkipFlagsSelectPathsByMark) {
  CONTOUR c(1);
  Move(c, 0, 0);
  Line(c, 10, 0);
  Move(c, 20, 0, kNodeMark);
  Line(c, 30, 0);
  Move(c, 40, 0);
  Line(c, 50, 0);
  RecordingVisitor skipMarked;
  // The last argument filters whole paths by the mark on their move node: 1 leaves out marked
  // paths, 2 leaves out unmarked ones. A skipped path must produce neither a MoveTo nor a Close.
  c.Iterate(&skipMarked, 0, 0, 1);
  EXPECT_EQ(skipMarked.log,
            "Begin\nMoveTo 0,0\nLineTo 10,0\nClose\nMoveTo 40,0\nLineTo 50,0\nClose\nEnd\n");
  RecordingVisitor skipUnmarked;
  c.Iterate(&skipUnmarked, 0, 0, 2);
  EXPECT_EQ(skipUnmarked.log, "Begin\nMoveTo 20,0 marked\nLineTo 30,0\nClose\nEnd\n");

  // The contour ends inside a skipped path that has no segments. The kept path before it must
  // still be closed exactly once, and End must still arrive.
  CONTOUR endsMarked(1);
  Move(endsMarked, 0, 0);
  Line(endsMarked, 10, 0);
  Move(endsMarked, 20, 0, kNodeMark);
  RecordingVisitor once;
  endsMarked.Iterate(&once, 0, 0, 1);
  EXPECT_EQ(once.log, "Begin\nMoveTo 0,0\nLineTo 10,0\nClose\nEnd\n");
}

TEST(ContourWalk, EmptyContourAndPartialWalks) {
  CONTOUR empty(1);
  RecordingVisitor v;
  // With no nodes there is no MoveTo, yet Close is still sent, so a visitor must cope with a Close
  // that has no open path.
  empty.Iterate(&v, 0, 0, 0);
  EXPECT_EQ(v.log, "Begin\nClose\nEnd\n");

  CONTOUR c(1);
  BuildSample(c);
  RecordingVisitor partial;
  // Starting at an inner node sends the remaining segments without Begin, Close or End. Node 8
  // comes out as a plain LineTo because the off-curve nodes before it are not visited.
  c.Iterate(&partial, 0, 8, 0);  // from the line that ends the quadratic run
  EXPECT_EQ(partial.log, "LineTo 150,350\nCurveTo 150,350 150,300 180,200 200,200\n");
  RecordingVisitor appending;
  // A start of -1 walks the contour from its first node but leaves out Begin and End, while paths
  // are still closed. This lets several contours feed one visitor as a single outline.
  c.Iterate(&appending, 0, -1, 0);
  EXPECT_EQ(appending.log.find("Begin"), std::string::npos);
  EXPECT_EQ(appending.log.find("End"), std::string::npos);
  EXPECT_EQ(appending.log.substr(appending.log.size() - 6), "Close\n");
}

TEST(ContourWalk, QuadraticRunsEndAtLinesOrAtThePathStart) {
  CONTOUR c(1);
  Move(c, 0, 0);
  Line(c, 10, 0);
  Quad(c, 20, 10);
  Quad(c, 30, 20);
  Quad(c, 40, 10);
  Line(c, 50, 0);
  Quad(c, 50, 50);
  Quad(c, 0, 50);
  RecordingVisitor v;
  c.Iterate(&v, 0, 0, 0);
  // The off-curve points (20,10) and (30,20) meet at (25,15), logged as 50,30. The final 1 marks
  // the piece that ends on a line node, here (50,0). The run that ends on the path start carries
  // 0, since no separate node holds that end point.
  EXPECT_EQ(v.log,
            "Begin\nMoveTo 0,0\nLineTo 10,0\n"
            "QuadTo 20,0 40,20 50,30 0\n"
            "QuadTo 50,30 60,40 70,30 0\n"
            "QuadTo 70,30 80,20 100,0 1\n"
            "QuadTo 100,0 100,100 50,100 0\n"
            "QuadTo 50,100 0,100 0,0 0\n"
            "Close\nEnd\n");

  // Rebuilt through the rebuilding visitor the nodes come back as they were.
  CONTOUR rebuilt(1);
  SIMPLE_ITERATOR simple(&rebuilt);
  c.Iterate(&simple, 0, 0, 0);
  EXPECT_TRUE(rebuilt.SamePoints(&c, -1, -1));
}

TEST(SimpleIterator, RebuildsTheSampleNodeForNode) {
  CONTOUR c(1);
  BuildSample(c);
  CONTOUR rebuilt(1);
  SIMPLE_ITERATOR simple(&rebuilt);
  c.Iterate(&simple, 0, 0, 0);
  ASSERT_TRUE(rebuilt.SamePoints(&c, -1, -1));
  for (int i = 0; i < c.nodeCount; ++i) EXPECT_EQ(rebuilt.GetNode(i)->Flags(), c.GetNode(i)->Flags()) << i;
}

TEST(SimpleIterator, DropsClosingLinesAndDegenerateCurves) {
  CONTOUR c(1);
  Move(c, 0, 0);
  Line(c, 100, 0);
  Cubic(c, 100, 0, 100, 0, 100, 0);         // all on the current point: dropped
  Cubic(c, 100, 30, 100, 60, 100, 100);     // controls on the chord: a line
  Line(c, 0, 0);                            // back onto the start: dropped
  Move(c, 500, 500);
  Line(c, 600, 500);
  CONTOUR rebuilt(1);
  SIMPLE_ITERATOR simple(&rebuilt);
  c.Iterate(&simple, 0, 0, 0);
  // Seven source nodes lose two: the cubic collapsed onto (100,0) and the line back to the start.
  // The second path keeps both of its nodes, so its move lands at index 3.
  ASSERT_EQ(rebuilt.nodeCount, 5);
  EXPECT_EQ(rebuilt.GetNode(2)->GetType(), kNodeLine);
  EXPECT_TRUE(rebuilt.GetNode(2)->Point(1, 0, 0).IsEqual(SHORTPOINT(100, 100)));
  EXPECT_EQ(rebuilt.GetNode(3)->GetType(), kNodeMove);

  // A second move straight after an unmarked move replaces it.
  CONTOUR target(2);
  SIMPLE_ITERATOR moves(&target);
  moves.MoveTo(POINT(1, 1), 0);
  moves.MoveTo(POINT(5, 6), 0);
  EXPECT_EQ(target.nodeCount, 1);
  // Master 1 holds the same point as master 0, because a plain visitor call carries one point for
  // the whole node.
  EXPECT_TRUE(target.GetNode(0)->Point(2, 1, 0).IsEqual(SHORTPOINT(5, 6)));
  // Flag 0 makes this an off-curve point, so a quadratic node is stored despite the method's name.
  moves.LineToFlagged(POINT(9, 9), 0);
  EXPECT_EQ(target.GetNode(1)->GetType(), kNodeQuadratic);
}

TEST(SimpleIterator, NodesAreWrittenWholeForEveryMasterOverReusedSpace) {
  // Three masters: every pair of every point holds the point. The closing line is taken back
  // and a cubic written over its space must hold its own points, nothing left from the line.
  CONTOUR target(3);
  SIMPLE_ITERATOR simple(&target);
  simple.MoveTo(POINT(0, 0), 0);
  simple.LineTo(POINT(-700, 25));
  simple.LineTo(POINT(0, 0));
  simple.Close();
  ASSERT_EQ(target.nodeCount, 2);
  simple.CurveTo(CURVE(POINT(-700, 25), POINT(-1, 2), POINT(3, -4), POINT(32767, -32768)));
  ASSERT_EQ(target.nodeCount, 3);
  const NODE* cubic = target.GetNode(2);
  ASSERT_EQ(cubic->GetType(), kNodeCubic);
  // Two header bytes, then three points for three masters at four bytes a pair: 38 bytes.
  ASSERT_EQ(cubic->Size(3), 2 + 3 * 3 * 4);
  // A cubic node stores its end point first and then the two controls, unlike the order of the
  // CURVE arguments. The end point uses the limits of the 16-bit coordinates.
  const SHORTPOINT want[3] = {SHORTPOINT(32767, -32768), SHORTPOINT(-1, 2), SHORTPOINT(3, -4)};
  for (int p = 0; p < 3; ++p) {
    for (int m = 0; m < 3; ++m) EXPECT_TRUE(cubic->Point(3, m, p).IsEqual(want[p])) << p << " " << m;
  }
  for (int m = 0; m < 3; ++m) EXPECT_TRUE(target.GetNode(1)->Point(3, m, 0).IsEqual(SHORTPOINT(-700, 25))) << m;
}

TEST(SimpleIterator, SmoothClosingCurveMarksTheMove) {
  CONTOUR c(1);
  Move(c, 0, 0);
  Cubic(c, 50, 0, 100, 50, 100, 100);
  Cubic(c, 100, 150, -50, 0, 0, 0);
  CONTOUR rebuilt(1);
  SIMPLE_ITERATOR simple(&rebuilt);
  c.Iterate(&simple, 0, 0, 0);
  // The last handle runs from (-50,0) to (0,0) and the first from (0,0) to (50,0), the same
  // horizontal direction. The joint is therefore smooth along an axis, and both nodes that meet
  // there carry the flag.
  EXPECT_EQ(rebuilt.GetNode(0)->Flags() & kNodeSmoothGroup, kNodeAxisSmooth);
  EXPECT_EQ(rebuilt.GetNode(2)->Flags() & kNodeSmoothGroup, kNodeAxisSmooth);
  EXPECT_EQ(rebuilt.GetNode(1)->Flags() & kNodeSmoothGroup, kNodeAxisSmooth);  // vertical tangent
}

// The closing rule finds the move of the path being closed, not the contour's first one, for
// any master count and after the contour's block has moved to grow (many lines in between).
TEST(SimpleIterator, SmoothClosingCurveMarksTheMoveOfALaterPath) {
  // A line node takes 6 bytes with one master and 10 with two, so the byte position of the later
  // move differs between the runs.
  for (int masters : {1, 2}) {
    // 900 lines add 5400 bytes with one master and 9000 with two, so a pointer to the move node
    // kept from before the growth would be stale.
    for (int lines : {0, 900}) {
      CONTOUR target(masters);
      SIMPLE_ITERATOR simple(&target);
      simple.MoveTo(POINT(0, 0), 0);
      simple.CurveTo(CURVE(POINT(0, 0), POINT(200, 0), POINT(400, 100), POINT(500, 500)));
      simple.LineTo(POINT(0, 500));
      simple.Close();
      const int move = target.nodeCount;
      simple.MoveTo(POINT(1000, 0), 0);
      simple.CurveTo(CURVE(POINT(1000, 0), POINT(1050, 0), POINT(1100, 50), POINT(1100, 100)));
      for (int i = 0; i < lines; ++i) simple.LineTo(POINT(1100 + (i % 2) * 10, 101 + i));
      simple.CurveTo(CURVE(POINT(1100, 100 + lines), POINT(1100, 250 + lines), POINT(950, 0), POINT(1000, 0)));
      simple.Close();
      ASSERT_EQ(target.nodeCount, move + 3 + lines) << masters << " " << lines;
      EXPECT_EQ(target.GetNode(move)->Flags() & kNodeSmoothGroup, kNodeAxisSmooth) << masters << " " << lines;
      EXPECT_EQ(target.GetNode(target.nodeCount - 1)->Flags() & kNodeSmoothGroup, kNodeAxisSmooth) << masters << " " << lines;
      // The first path closes downwards from (0,500) but leaves (0,0) horizontally, so its move
      // must stay unflagged. A flag here would mean the closing rule had reached back to the wrong
      // path.
      EXPECT_EQ(target.GetNode(0)->Flags() & kNodeSmoothGroup, 0) << masters << " " << lines;
    }
  }
}

TEST(BarIterator, ExtentOfStraightSegmentsAtAHeight) {
  CONTOUR square(1);
  Move(square, 0, 0);
  Line(square, 100, 0);
  Line(square, 100, 100);
  Line(square, 0, 100);
  BAR_ITERATOR at50(50);
  square.Iterate(&at50, 0, 0, 0);
  // The left side has no node of its own: it is the implied segment from (0,100) back to (0,0). A
  // minimum of 0 shows that closing segments are measured too.
  EXPECT_EQ(at50.minX, 0);
  EXPECT_EQ(at50.maxX, 100);
  BAR_ITERATOR at200(200);
  square.Iterate(&at200, 0, 0, 0);
  // When nothing reaches the height, the extent keeps its inverted start values, so minX above
  // maxX means no hit.
  EXPECT_EQ(at200.minX, 1000000);
  EXPECT_EQ(at200.maxX, -1000000);

  CONTOUR round(1);
  Move(round, 0, 50);
  Cubic(round, 0, 78, 22, 100, 50, 100);
  Cubic(round, 78, 100, 100, 78, 100, 50);
  Cubic(round, 100, 22, 78, 0, 50, 0);
  Cubic(round, 22, 0, 0, 22, 0, 50);
  // Curves sent directly are not measured. They have to pass through the flattening visitor below,
  // which hands them on as lines.
  BAR_ITERATOR curvesOnly(80);
  round.Iterate(&curvesOnly, 0, 0, 0);
  EXPECT_EQ(curvesOnly.minX, 1000000);
  BAR_ITERATOR flattened(80);
  RENDER_CONTOUR_ITERATOR render(&flattened);
  round.Iterate(&render, 0, 0, 0);
  // The outline approximates a circle of radius 50 around (50,50). At height 80 the half width is
  // sqrt(50*50 - 30*30) = 40, which gives 10 and 90, with slack for the flattening.
  EXPECT_NEAR(flattened.minX, 10, 2);
  EXPECT_NEAR(flattened.maxX, 90, 2);
}

TEST(RenderIterators, PassMarksAndResultsAndFlattenCurves) {
  RecordingVisitor sink;
  RENDER_CONTOUR_ITERATOR render(&sink);
  render.MoveTo(POINT(1, 2), 0x8000);
  // The 7 is the sink's own result, handed back unchanged by the filter.
  EXPECT_EQ(render.Close(), 7);
  EXPECT_EQ(sink.log, "MoveTo 1,2 marked\nClose\n");

  CONTOUR c(1);
  Move(c, 0, 0);
  Cubic(c, 0, 55, 45, 100, 100, 100);
  ITEMARRAY<POINT> list;
  RENDER_ITERATOR points(&list);
  c.Iterate(&points, 0, 0, 0);
  ASSERT_GT(list.count, 3);
  EXPECT_TRUE(list.At(0)->IsEqual(POINT(0, 0)));
  // The list ends exactly on the curve's end point, so the implied closing segment adds no point
  // to it.
  EXPECT_TRUE(list.At(list.count - 1)->IsEqual(POINT(100, 100)));
}

TEST(MakeExtremes, CutsCubicsAtInnerExtremes) {
  CONTOUR c(1);
  Move(c, 0, 0);
  Cubic(c, 0, 100, 200, 100, 200, 0);  // top at x = 100
  CONTOUR rebuilt(1);
  BREAK_ITERATOR breaks(&rebuilt);
  MAKE_EXTREMES_ITERATOR extremes(&breaks);
  c.Iterate(&extremes, 0, 0, 0);
  ASSERT_EQ(rebuilt.nodeCount, 3);
  // At t = 0.5 the cubic gives x = (3*200 + 200) / 8 = 100 and y = (3*100 + 3*100) / 8 = 75. The
  // recorded break is the index of the node created by that cut.
  EXPECT_TRUE(rebuilt.GetNode(1)->Point(1, 0, 0).IsEqual(SHORTPOINT(100, 75)));
  EXPECT_EQ(rebuilt.GetNode(2)->GetType(), kNodeCubic);
  ASSERT_EQ(breaks.breaks.count, 1);
  EXPECT_EQ(*breaks.breaks.At(0), 1);
}

TEST(IntersectIterator, InsertsBreakPointsWhereTheLineCrosses) {
  CONTOUR square(1);
  Move(square, 0, 0);
  Line(square, 100, 0);
  Line(square, 100, 100);
  Line(square, 0, 100);
  CONTOUR rebuilt(1);
  BREAK_ITERATOR breaks(&rebuilt);
  // The cutting line runs 10 units past the square at both ends, so it crosses the bottom and top
  // edges and is parallel to the sides. Each crossing adds one node to the original four.
  INTERSECT_ITERATOR cut(VECTOR(POINT(50, -10), POINT(50, 110)), &breaks, nullptr);
  square.Iterate(&cut, 0, 0, 0);
  EXPECT_TRUE(cut.foundCrossing);
  ASSERT_EQ(rebuilt.nodeCount, 6);
  EXPECT_TRUE(rebuilt.GetNode(1)->Point(1, 0, 0).IsEqual(SHORTPOINT(50, 0)));
  EXPECT_TRUE(rebuilt.GetNode(4)->Point(1, 0, 0).IsEqual(SHORTPOINT(50, 100)));
  ASSERT_EQ(breaks.breaks.count, 2);
  EXPECT_EQ(*breaks.breaks.At(0), 1);
  EXPECT_EQ(*breaks.breaks.At(1), 4);

  // A curve crossing the line is cut into pieces that meet on it, in every master.
  CONTOUR arch(2);
  Move(arch, 0, 0);
  Cubic(arch, 0, 100, 200, 100, 200, 0);
  CONTOUR whole(2), master1(1);
  SIMPLE_ITERATOR w(&whole), m1(&master1);
  // Slot 0 is null because the main target already receives master 0. Slot 1 sends the pieces of
  // master 1 to a contour of its own.
  CONTOUR_ITERATOR* perMaster[2] = {nullptr, &m1};
  INTERSECT_ITERATOR cutArch(VECTOR(POINT(60, -50), POINT(60, 200)), &w, perMaster);
  arch.Iterate(&cutArch, 0, 0, 0);
  // Move, the two halves of the arch, and the cut on the closing segment at (60, 0).
  ASSERT_EQ(whole.nodeCount, 4);
  EXPECT_NEAR(whole.GetNode(1)->Point(2, 0, 0).x, 60, 3);  // found on the flattened curve
  EXPECT_TRUE(whole.GetNode(3)->Point(2, 0, 0).IsEqual(SHORTPOINT(60, 0)));
  ASSERT_EQ(master1.nodeCount, 4);
  // Master 1 is cut at 60 + 7 and not at 60: the place is found in master 0 and carried over,
  // which keeps the node structure of the masters equal.
  EXPECT_NEAR(master1.GetNode(1)->Point(1, 0, 0).x, 67, 3);
  EXPECT_TRUE(master1.GetNode(3)->Point(1, 0, 0).IsEqual(SHORTPOINT(67, -3)));
}

}  // namespace
}  // namespace fontlib
