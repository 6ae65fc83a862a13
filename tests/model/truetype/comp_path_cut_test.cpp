// Cutting composites with the knife and merging their overlapping contours.
#include "model/truetype/comp_path_cut.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "model/edit/point_commands.h"
#include "runtime/numeric/xform.h"
#include "tests/model/truetype/path_test_support.h"

namespace {

// Small polygon paths are cut with a knife, cleaned up or merged, and the composite's members are
// then compared with the expected points. Operations change the composite in place, so a test
// reads the member list again afterwards through Members. The tests free the composite without
// freeing the paths placed in it; a knife stays outside and is freed on its own. The square starts
// at the origin and goes up its left side, which fixes the point order expected below.
ObjRef Square() { return PolygonPath({{0, 0}, {0, 100}, {100, 100}, {100, 0}}); }

std::vector<ObjRef> Members(ObjRef comp) {
  std::vector<ObjRef> out;
  for (int32_t i = 0; i < MListSize(CompPathList(comp)); ++i) out.push_back(MListAt(CompPathList(comp), i));
  return out;
}

// Coordinates are 16.16 fixed point, and dividing them by 65536 is exact in a double, so EXPECT_EQ
// is enough. Handles are left out.
std::vector<std::pair<double, double>> OnPoints(ObjRef path) {
  std::vector<std::pair<double, double>> out;
  for (const PathTriple& t : Triples(path)) out.push_back({t.on.x / 65536.0, t.on.y / 65536.0});
  return out;
}

using Points = std::vector<std::pair<double, double>>;

// The knife meets the left side at (0, 50) and the right side at (100, 50). The second piece runs
// on through the square's starting corner (0, 0), so the contour's old start does not split it.
TEST(CompPathCut, KnifeCutsASquareIntoTwoOpenPiecesEndingAtTheCrossings) {
  const ObjRef comp = CompositeOf({Square()});
  const ObjRef knife = PolygonPath({{-50, 50}, {150, 50}}, true);
  EXPECT_TRUE(CompPathCut(comp, knife, kFixedOne / 4));
  const std::vector<ObjRef> pieces = Members(comp);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(OnPoints(pieces[0]), (Points{{0, 50}, {0, 100}, {100, 100}, {100, 50}}));
  EXPECT_EQ(OnPoints(pieces[1]), (Points{{100, 50}, {100, 0}, {0, 0}, {0, 50}}));
  for (ObjRef piece : pieces) {
    EXPECT_FALSE(PathIsClosed(piece));
    const std::vector<PathTriple> t = Triples(piece);
    EXPECT_EQ(t.front().on.flags & 1, 1) << "a cut point is selected";
    EXPECT_EQ(t.back().on.flags & 1, 1);
    EXPECT_EQ(t[1].on.flags & 1, 0);
  }
  SendFree(knife);
  SendFree(comp);
}

// The diagonal passes through (0, 0) and (100, 100). Both pieces share those corners as ends, so
// four points become two pieces of three, with no extra point beside a corner.
TEST(CompPathCut, KnifeNearACornerMarksItInsteadOfInserting) {
  const ObjRef comp = CompositeOf({Square()});
  const ObjRef knife = PolygonPath({{-50, -50}, {150, 150}}, true);
  EXPECT_TRUE(CompPathCut(comp, knife, kFixedOne / 4));
  const std::vector<ObjRef> pieces = Members(comp);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(OnPoints(pieces[0]), (Points{{0, 0}, {0, 100}, {100, 100}}));
  EXPECT_EQ(OnPoints(pieces[1]), (Points{{100, 100}, {100, 0}, {0, 0}}));
  SendFree(knife);
  SendFree(comp);
}

// One crossing is enough here because the contour's ends are not joined. The part after the
// crossing comes first in the list, then the part from the old start.
TEST(CompPathCut, OpenContourCrossedOnceBecomesTwoPieces) {
  const ObjRef line = PolygonPath({{0, 50}, {100, 50}}, true);
  const ObjRef comp = CompositeOf({line});
  const ObjRef knife = PolygonPath({{50, -10}, {50, 110}}, true);
  EXPECT_TRUE(CompPathCut(comp, knife, kFixedOne / 4));
  const std::vector<ObjRef> pieces = Members(comp);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(OnPoints(pieces[0]), (Points{{50, 50}, {100, 50}}));
  EXPECT_EQ(OnPoints(pieces[1]), (Points{{0, 50}, {50, 50}}));
  SendFree(knife);
  SendFree(comp);
}

TEST(CompPathCut, MissingKnifeLeavesMembersDeselectedAndComponentsStay) {
  const ObjRef square = Square();
  // The triple is a local copy, so the changed flag must be stored back. A cut that finds nothing
  // still has to clear this selection.
  PathTriple t;
  PathGetTriple(square, 2, t);
  t.on.flags |= 1;
  PathSetTriple(square, 2, t);
  const ObjRef nested = CompositeOf({PolygonPath({{10, 10}, {10, 90}, {90, 90}})});
  const ObjRef component = NewCharComp(kNullObject, IdentityXform, 65);
  const ObjRef comp = CompositeOf({square, nested, component});
  const ObjRef knife = PolygonPath({{200, -10}, {200, 110}}, true);
  EXPECT_FALSE(CompPathCut(comp, knife, kFixedOne / 4));
  EXPECT_EQ(Members(comp), (std::vector<ObjRef>{square, nested, component}));
  for (const PathTriple& p : Triples(square)) EXPECT_EQ(p.on.flags & 1, 0);
  // a knife across everything leaves the nested composite and the component whole
  const ObjRef across = PolygonPath({{-10, 50}, {110, 50}}, true);
  // The nested triangle also spans y = 50, so going into it would cut it. The square's two pieces
  // take places 0 and 1, which moves the other members to 2 and 3.
  EXPECT_TRUE(CompPathCut(comp, across, kFixedOne / 4));
  const std::vector<ObjRef> after = Members(comp);
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[2], nested);
  EXPECT_EQ(after[3], component);
  SendFree(across);
  SendFree(knife);
  SendFree(comp);
}

// The answer is not a report of change: the second case loses two of its three points and still
// gives false.
TEST(CompPathCut, RepeatedPointsLeaveOne) {
  struct Case {
    const char* what;
    Points points;
    size_t left;
    bool answer;
  };
  const Case cases[] = {
      {"three equal points", {{0, 0}, {10, 0}, {10, 0}, {10, 0}, {20, 5}}, 3, true},
      {"one distinct point", {{5, 5}, {5, 5}, {5, 5}}, 1, false},
  };
  for (const Case& c : cases) {
    const ObjRef p = ObjectNew(kClassCubicPath);
    PathMoveto(p, U(c.points[0].first), U(c.points[0].second));
    for (size_t i = 1; i < c.points.size(); ++i) PathLineto(p, U(c.points[i].first), U(c.points[i].second));
    PathCleanup(p);
    EXPECT_EQ(PathRemoveRepeatedPoints(p), c.answer) << c.what;
    EXPECT_EQ(size_t(PathCountTriples(p)), c.left) << c.what;
    SendFree(p);
  }
}

// The union has eight corners: three from each square and the crossings at (50, 100) and (100,
// 50). The contour of two equal points keeps its handle and moves from place 2 to 0, ahead of the
// merged one.
TEST(CompPathCut, OverlappingSquaresMergeAndDegenerateContoursStay) {
  const ObjRef a = Square();
  const ObjRef b = PolygonPath({{50, 50}, {50, 150}, {150, 150}, {150, 50}});
  const ObjRef dot = PolygonPath({{300, 300}, {300, 300}});
  const ObjRef comp = CompositeOf({a, b, dot});
  CompPathRemoveOverlap(comp, false);
  const std::vector<ObjRef> members = Members(comp);
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0], dot);
  EXPECT_EQ(PathCountTriples(members[1]), 8);
  SendFree(comp);
}

// The clean-up before merging snaps every on-curve point to the 1/800 grid, in nested
// composites too, and moves its handles by the same offset without snapping them.
TEST(CompPathCut, CleanupSnapsOnCurvePointsAndCarriesTheirHandles) {
  // In steps of 0.00125, 10.0004 is 8000.32 and goes down to 10, while 70.0009 is 56000.72 and
  // goes up to 70.00125. The first handle's y of 0.0011 stays off the grid because its point's y
  // is already 0.
  const ObjRef curve = CurvePath(10.0004, 0, 30.0007, 0.0011, 50, 40.0003, 70.0009, 60);
  const ObjRef nested = CompositeOf({PolygonPath({{200.0002, 300.0006}, {250, 300}, {225, 340.0001}})});
  const ObjRef comp = CompositeOf({curve, nested});
  const std::vector<PathTriple> before = Triples(curve);
  EXPECT_TRUE(CompPathCleanupContours(comp, 0.00125, 0, true));
  const std::vector<PathTriple> after = Triples(curve);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].on.x, U(10));
  EXPECT_EQ(after[0].on.y, 0);
  EXPECT_EQ(after[0].out.x - before[0].out.x, after[0].on.x - before[0].on.x) << "the handle moves with its point";
  EXPECT_EQ(after[0].out.y, before[0].out.y);
  EXPECT_EQ(after[1].on.x, static_cast<Fixed>(70.00125 * 65536 + 0.5));
  EXPECT_EQ(after[1].in.x - before[1].in.x, after[1].on.x - before[1].on.x);
  EXPECT_EQ(after[1].in.y, before[1].in.y) << "the handle is not snapped on its own";
  EXPECT_EQ(OnPoints(MListAt(CompPathList(nested), 0)), (Points{{200, 300}, {250, 300}, {225, 340}}));
  EXPECT_FALSE(CompPathCleanupContours(comp, 0.00125, 0, true)) << "nothing left to move";
  SendFree(comp);
}

// Points a rounding apart are equal when the contours go to the engine: a square whose
// corners lie off the grid comes back with them on it.
TEST(CompPathCut, OverlapRemovalWorksOnSnappedPoints) {
  const ObjRef comp = CompositeOf({PolygonPath({{0.0004, 0}, {0, 100.0005}, {100, 100}, {100.0006, -0.0003}})});
  CompPathRemoveOverlap(comp, false);
  const std::vector<ObjRef> members = Members(comp);
  ASSERT_EQ(members.size(), 1u);
  Points corners = OnPoints(members[0]);
  // Sorting makes the check independent of the merged contour's starting corner and direction.
  std::sort(corners.begin(), corners.end());
  EXPECT_EQ(corners, (Points{{0, 0}, {0, 100}, {100, 0}, {100, 100}}));
  SendFree(comp);
}

}  // namespace
