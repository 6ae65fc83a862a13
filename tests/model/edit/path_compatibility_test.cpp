// Two paths made compatible by relative arc length: the path lacking a point gets it where
// the other has it, points already there are not doubled, and the paths that cannot be
// matched are left alone or refused.
#include "model/edit/path_compatibility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "edit_test_support.h"
#include "model/edit/path_flatten.h"
#include "runtime/core/failure.h"

namespace path_compatibility_test {
namespace {

namespace ef = edit_fixture;

// `points` must hold at least one point, since points[0] is read before the loop. The caller owns
// the new path, and the tests hand it to Keep.
ObjRef Polygon(std::vector<FixedPoint> points) {
  const ObjRef p = ObjectNew(kClassCubicPath);
  PathMoveto(p, points[0].x, points[0].y);
  for (size_t i = 1; i < points.size(); ++i) PathLineto(p, points[i].x, points[i].y);
  PathClose(p);
  return p;
}

// Handles are left out, so comparing two results checks the positions and order of the points but
// not the curves between them.
std::vector<FixedPoint> OnCurves(ObjRef path) {
  std::vector<FixedPoint> out;
  PathTriple t{};
  for (int32_t i = 0, n = PathCountTriples(path); i < n; ++i) {
    PathGetTriple(path, i, t);
    out.push_back({t.on.x, t.on.y});
  }
  return out;
}

FixedPoint P(double x, double y) { return {ef::U(x), ef::U(y)}; }

class PathCompatibilityTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (ObjRef p : made) SendFree(p);
  }
  // Takes over the path so that TearDown frees it, also when an assertion ends the test early.
  // Keep a path once only, because each entry is freed.
  ObjRef Keep(ObjRef p) {
    made.push_back(p);
    return p;
  }
  std::vector<ObjRef> made;
};

// Both outlines are 400 long. The extra point lies 100 + 100 + 50 = 250 along, at fraction 0.625,
// between the corners at 0.5 and 0.75. The same fraction of the plain square falls on (50, 100).
TEST_F(PathCompatibilityTest, TheSquareGetsTheOtherSquaresTopMiddlePointOnly) {
  const ObjRef plain = Keep(ef::Square(0, 0, 100, 100));
  const ObjRef extra = Keep(Polygon({P(0, 0), P(100, 0), P(100, 100), P(50, 100), P(0, 100)}));
  const std::vector<FixedPoint> before = OnCurves(extra);
  PathPairMakeCompatible(plain, extra);
  EXPECT_EQ(OnCurves(plain), (std::vector<FixedPoint>{P(0, 0), P(100, 0), P(100, 100), P(50, 100), P(0, 100)}));
  EXPECT_EQ(OnCurves(extra), before);
  // The other way round gives the same.
  const ObjRef plain2 = Keep(ef::Square(0, 0, 100, 100));
  PathPairMakeCompatible(extra, plain2);
  EXPECT_EQ(OnCurves(plain2), before);
}

TEST_F(PathCompatibilityTest, ShapesOfDifferentSizesMatchByFractionOfLengthOnTheirOutlines) {
  // A wide rectangle and a triangle: every point lands on the other outline, within half a
  // unit of it, and the counts end equal.
  const ObjRef wide = Keep(ef::Square(0, 0, 300, 100));
  const ObjRef triangle = Keep(Polygon({P(0, 0), P(200, 0), P(100, 150)}));
  PathPairMakeCompatible(wide, triangle);
  EXPECT_EQ(PathCountTriples(wide), PathCountTriples(triangle));
  for (const FixedPoint& p : OnCurves(wide)) {
    const double x = p.x / 65536.0, y = p.y / 65536.0;
    // Distance to the nearest of the lines x = 0, x = 300, y = 0 and y = 100. Half a unit leaves
    // room for rounding in the fractions and in the inserted coordinates.
    const double edge = std::min({std::abs(x), std::abs(x - 300), std::abs(y), std::abs(y - 100)});
    EXPECT_LT(edge, 0.5) << x << "," << y;
  }
}

TEST_F(PathCompatibilityTest, EqualCountsAndCompositesAreLeftAlone) {
  const ObjRef a = Keep(ef::Square(0, 0, 100, 100));
  const ObjRef b = Keep(ef::Square(0, 0, 300, 50));
  PathPairMakeCompatible(a, b);
  EXPECT_EQ(PathCountTriples(a), 4);
  EXPECT_EQ(PathCountTriples(b), 4);
  const ObjRef composite = Keep(NewCompPath());
  MListInsLast(CompPathList(composite), ef::Square(0, 0, 10, 10));
  const ObjRef five = Keep(Polygon({P(0, 0), P(100, 0), P(100, 100), P(50, 100), P(0, 100)}));
  // The composite's square has four points against five here, so equal counts cannot be the reason
  // that nothing is inserted.
  PathPairMakeCompatible(composite, five);
  EXPECT_EQ(PathCountTriples(five), 5);
}

// Both points of the dot coincide, so its length is 0 and no point on it has a fraction of the
// length. The failure has to come before either path is edited, hence the two snapshots.
TEST_F(PathCompatibilityTest, APathWithoutLengthIsRefusedWithBothPathsUnchanged) {
  const ObjRef dot = Keep(Polygon({P(50, 50), P(50, 50)}));
  const ObjRef square = Keep(ef::Square(0, 0, 100, 100));
  const std::vector<FixedPoint> before = OnCurves(square), dot_before = OnCurves(dot);
  int16_t code = 0;
  // The second callback receives the failure code. `code` starts at 0, so a call that returns
  // normally fails the expectation below.
  TryWithFrame([&] { PathPairMakeCompatible(square, dot); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrFlattenTooComplex);
  EXPECT_EQ(OnCurves(square), before);
  EXPECT_EQ(OnCurves(dot), dot_before);
}

// A tie counts as not right and not above: (60, 50) is right but not above, giving 4, (50, 60)
// gives 2, and the centre itself gives 3.
TEST(QuadrantOf, RightAndAboveDecide) {
  const FixedPoint c = P(50, 50);
  const struct {
    FixedPoint p;
    int16_t quadrant;
  } cases[] = {{P(60, 60), 1}, {P(40, 60), 2}, {P(40, 40), 3}, {P(60, 40), 4}, {P(60, 50), 4}, {P(50, 60), 2},
               {P(50, 50), 3}};
  for (const auto& k : cases) EXPECT_EQ(QuadrantOf(c, k.p), k.quadrant) << k.p.x << "," << k.p.y;
}

}  // namespace
}  // namespace path_compatibility_test
