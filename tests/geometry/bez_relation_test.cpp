#include "geometry/engine/bez_relation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/engine/bez_path.h"
#include "tests/geometry/engine_test_support.h"

namespace {

struct RelationCase {
  const char* name;
  double bx, by, bside;
  bool b_cw;
  int a_as_first;  // relation with A first
  int b_as_first;  // relation with the arguments swapped
};

TEST(BezContourRelation, SquarePairs) {
  const RelationCase cases[] = {
      {"equal", 0, 0, 10, true, kBezCoincident, kBezCoincident},
      {"shifted half a side", 5, 5, 10, true, kBezCrossing, kBezCrossing},
      {"small inside", 3, 3, 2, true, kBezBInsideA, kBezAInsideB},
      {"small inside, other way round", 3, 3, 2, false, kBezBInsideA, kBezAInsideB},
      {"bounds 1e-6 apart", 10 + 1e-6, 0, 10, true, kBezUnrelated, kBezUnrelated},
      {"far apart", 30, 0, 10, true, kBezUnrelated, kBezUnrelated},
      {"sharing a side", 10, 0, 10, true, kBezTouching, kBezTouching},
  };
  for (const RelationCase& c : cases) {
    EngineCleanup cleanup;
    BezPath* p = BezPathNew();
    AddSquare(p, 0, 0, 10, true);
    BezContour* a = p->first;
    AddSquare(p, c.bx, c.by, c.bside, c.b_cw);
    BezContour* b = p->first;
    EXPECT_EQ(BezContourRelationFull(a, b), c.a_as_first) << c.name;
    EXPECT_EQ(BezContourRelationFull(b, a), c.b_as_first) << c.name;
  }
}

TEST(BezContourRelation, InsideWithContact) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddSquare(p, 0, 0, 10, true);
  BezContour* outer = p->first;
  // A clockwise square in the corner, sharing the outer corner (0, 0) and parts of two sides.
  AddSquare(p, 0, 0, 4, true);
  BezContour* inner = p->first;
  EXPECT_EQ(BezContourRelationFull(inner, outer), kBezAInsideBTouching);
  EXPECT_EQ(BezContourRelationFull(outer, inner), kBezBInsideATouching);
}

// Overlap removal traces a contour that meets nothing twice; the quick relation of the two
// identical traces must answer coincident, whatever the turns at their first corner.
TEST(BezContourRelation, IdenticalCopiesAreCoincident) {
  struct Shape {
    const char* name;
    std::vector<BezPoint> points;  // a polygon; curved when `curved`
    bool curved;
  };
  const Shape shapes[] = {
      {"clockwise square", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, false},
      {"counterclockwise square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false},
      {"reflex first corner", {{0, 0}, {5, 5}, {0, 10}, {10, 10}, {10, 0}}, false},
      {"spike", {{0, 0}, {0, 10}, {10, 10}, {10, 9.99}, {1, 5}, {10, 0}}, false},
      {"curves", {{0, 0}, {-3, 6}, {4, 12}, {11, 7}, {9, -2}}, true},
  };
  for (const Shape& shape : shapes) {
    EngineCleanup cleanup;
    BezPath* p = BezPathNew();
    for (int copy = 0; copy < 2; ++copy) {
      const std::vector<BezPoint>& v = shape.points;
      BezPathMoveTo(p, v[0].x, v[0].y);
      for (size_t i = 1; i <= v.size(); ++i) {
        const BezPoint from = v[i - 1];
        const BezPoint to = v[i % v.size()];
        if (shape.curved) {
          // Controls bulge to the left of each side.
          const BezPoint bulge{-(to.y - from.y) / 4, (to.x - from.x) / 4};
          BezPathCurveTo(p, from.x + (to.x - from.x) / 3 + bulge.x,
                         from.y + (to.y - from.y) / 3 + bulge.y,
                         from.x + 2 * (to.x - from.x) / 3 + bulge.x,
                         from.y + 2 * (to.y - from.y) / 3 + bulge.y, to.x, to.y);
        } else {
          BezPathLineTo(p, to.x, to.y);
        }
      }
      BezPathClosePath(p);
    }
    BezContour* a = p->first;
    BezContour* b = a->next;
    EXPECT_EQ(BezContourRelationQuick(a, b), kBezCoincident) << shape.name;
    EXPECT_EQ(BezContourRelationQuick(b, a), kBezCoincident) << shape.name;
  }
}

// Contours of many segments: one inside the other, sharing one vertex or none.
TEST(BezContourRelation, ManySidedContoursTouchOnlyAtASharedVertex) {
  auto polygon = [](BezPath* p, double cx, double r, int sides) {
    std::vector<BezPoint> points;
    for (int i = 0; i < sides; ++i) {
      const double angle = -6.283185307179586 * i / sides;  // clockwise
      points.push_back({cx + r * std::cos(angle), r * std::sin(angle)});
    }
    AddPolygon(p, points);
    return p->first;
  };
  struct Case {
    const char* name;
    double inner_centre;
    int quick_inner_first;
    int quick_outer_first;
  };
  const Case cases[] = {
      {"sharing the vertex (100, 0)", 50, kBezAInsideBTouching, kBezBInsideATouching},
      {"clear inside", 40, kBezAInsideB, kBezBInsideA},
  };
  for (const Case& c : cases) {
    EngineCleanup cleanup;
    BezPath* p = BezPathNew();
    BezContour* outer = polygon(p, 0, 100, 16);
    BezContour* inner = polygon(p, c.inner_centre, 50, 12);
    EXPECT_EQ(BezContourRelationQuick(inner, outer), c.quick_inner_first) << c.name;
    EXPECT_EQ(BezContourRelationQuick(outer, inner), c.quick_outer_first) << c.name;
  }
}

TEST(BezContourRelation, OpenContoursAreUnrelated) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddSquare(p, 0, 0, 10, true);
  BezContour* square = p->first;
  BezPathMoveTo(p, 1, 1);
  BezPathLineTo(p, 5, 5);
  EXPECT_EQ(BezContourRelationFull(square, p->first), kBezUnrelated);
  EXPECT_EQ(BezContourRelationFull(p->first, square), kBezUnrelated);
  EXPECT_EQ(BezContourRelationFull(nullptr, square), kBezUnrelated);
}

TEST(BezContourIsSimple, SquareFigureEightOpen) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddSquare(p, 0, 0, 10, true);
  EXPECT_TRUE(BezContourIsSimple(p->first));
  AddPolygon(p, {{0, 0}, {0, 10}, {10, 0}, {10, 10}});
  EXPECT_FALSE(BezContourIsSimple(p->first));
  // A figure eight passing through its vertex (0, 0) twice, crossing itself there.
  AddPolygon(p, {{0, 0}, {10, 10}, {10, 0}, {0, 0}, {-10, 0}, {-10, -10}});
  EXPECT_FALSE(BezContourIsSimple(p->first));
  // Two lobes of the same direction that only touch at the shared vertex do not cross.
  AddPolygon(p, {{0, 0}, {10, 10}, {10, 0}, {0, 0}, {-10, -10}, {-10, 0}});
  EXPECT_TRUE(BezContourIsSimple(p->first));
  BezPathMoveTo(p, 0, 0);
  BezPathLineTo(p, 5, 5);
  EXPECT_FALSE(BezContourIsSimple(p->first));
}

TEST(BezCornersCross, BounceAndPassThrough) {
  const BezCurve a1{{-10, 0}, {-10, 0}, {0, 0}, {0, 0}};
  const BezCurve a2{{0, 0}, {0, 0}, {10, 0}, {10, 0}};
  // b comes down to the point and goes back up: it bounces.
  EXPECT_FALSE(BezCornersCross(a1, a2, {{-5, 5}, {-5, 5}, {0, 0}, {0, 0}},
                               {{0, 0}, {0, 0}, {5, 5}, {5, 5}}));
  // b comes from above and leaves below: it passes through.
  EXPECT_TRUE(BezCornersCross(a1, a2, {{-5, 5}, {-5, 5}, {0, 0}, {0, 0}},
                              {{0, 0}, {0, 0}, {5, -5}, {5, -5}}));
}

TEST(BezContourSplitSelfCrossings, BowTieIsSplitAtItsCrossing) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddPolygon(p, {{0, 0}, {0, 10}, {10, 0}, {10, 10}});
  const int before = p->first->segment_count;
  EXPECT_TRUE(BezContourSplitSelfCrossings(p->first));
  EXPECT_EQ(p->first->segment_count, before + 2);
  EXPECT_EQ(WalkText(p), "M 0 0 L 0 10 L 5 5 L 10 0 L 10 10 L 5 5 L 0 0 Z");
  BezPath* q = BezPathNew();
  AddSquare(q, 0, 0, 10, true);
  EXPECT_FALSE(BezContourSplitSelfCrossings(q->first));
}

}  // namespace
