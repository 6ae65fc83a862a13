// Paths as measured polylines and the walk along them: lengths, positions of vertices in
// order, points at positions (also behind the walk), and the path without length.
#include "model/edit/path_flatten.h"

#include <gtest/gtest.h>

#include <cmath>

#include "edit_test_support.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/core/failure.h"

namespace path_flatten_test {
namespace {

namespace ef = edit_fixture;

// Positions are 16.16 fractions of the whole length, with 0x10000 as the full way round, so 0x4000
// is one quarter.
constexpr Fixed kQuarter = 0x4000;

class PathFlattenTest : public ::testing::Test {
 protected:
  void TearDown() override { SendFree(path); }
  ObjRef path = kNullObject;
};

TEST_F(PathFlattenTest, SquareFlattensToItsCornersWithItsPerimeter) {
  path = ef::Square(100, 100, 300, 300);
  // Flattening must leave the graphics state's save stack as deep as it found it, so the depth is
  // taken before and compared after.
  const int depth = graphics::GSaveDepth();
  MeasuredPolyline line = PathFlatten(path);
  EXPECT_EQ(graphics::GSaveDepth(), depth);
  EXPECT_EQ(line.total_length, ef::U(800));
  ASSERT_EQ(line.count, 5) << "four corners and the closing vertex";
  EXPECT_EQ(line.first, (FixedPoint{ef::U(100), ef::U(100)}));
  // With a count of 5 the closing vertex is read at index 5, so the last vertex sits at
  // points[count], not at count - 1.
  EXPECT_EQ(line.points[5], line.first);
}

// The corners are asked for in drawing order because the lookup walks forward along the line. Each
// side is 200 of 800, so each corner adds one quarter.
TEST_F(PathFlattenTest, PositionsOfTheCornersFollowTheWalk) {
  path = ef::Square(100, 100, 300, 300);
  MeasuredPolyline line = PathFlatten(path);
  const struct {
    double x, y;
    Fixed position;
  } corners[] = {{100, 100, 0}, {300, 100, kQuarter}, {300, 300, 2 * kQuarter}, {100, 300, 3 * kQuarter}};
  for (const auto& c : corners) {
    EXPECT_EQ(PolylinePositionOf(line, ef::U(c.x), ef::U(c.y)), c.position) << c.x << "," << c.y;
  }
  // A point near a corner but off the polyline takes the corner's position.
  PolylineResetWalk(line);
  // The last query left the walk at three quarters, so it is reset before asking for an earlier
  // place. The nearest vertex to (301, 99) is (300, 100), at one quarter.
  EXPECT_EQ(PolylinePositionOf(line, ef::U(301), ef::U(99)), kQuarter);
}

// The order of the cases matters: 5/8 is followed by 1/4, and 7/8 by 0, so the walk has to cope
// with going back. For 5/8 the distance is 500: 400 reaches (300, 300) and the other 100 leads
// left to (200, 300). The full length ends at the start again.
TEST_F(PathFlattenTest, PointsAtPositionsLieOnThePiecesAlsoBehindTheWalk) {
  path = ef::Square(100, 100, 300, 300);
  MeasuredPolyline line = PathFlatten(path);
  const struct {
    Fixed position;
    double x, y;
  } cases[] = {{kQuarter / 2, 200, 100}, {5 * kQuarter / 2, 200, 300}, {kQuarter, 300, 100},
               {7 * kQuarter / 2, 100, 200}, {0, 100, 100}, {4 * kQuarter, 100, 100}};
  for (const auto& c : cases) {
    EXPECT_EQ(PolylinePointAt(line, c.position), (FixedPoint{ef::U(c.x), ef::U(c.y)})) << c.position;
  }
}

TEST_F(PathFlattenTest, CurvesMeasureNearTheirArcLength) {
  // A quarter circle of radius 100 drawn as one cubic: length about 157.08.
  path = ObjectNew(kClassCubicPath);
  PathMoveto(path, ef::U(100), 0);
  PathCurveto(path, ef::U(100), ef::U(55.23), ef::U(55.23), ef::U(100), 0, ef::U(100));
  MeasuredPolyline line = PathFlatten(path);
  EXPECT_NEAR(line.total_length / 65536.0, 157.08, 0.5);
  // Half the length should fall on the arc, so its distance from the centre at the origin is the
  // radius, 100.
  const FixedPoint middle = PolylinePointAt(line, 2 * kQuarter);
  EXPECT_NEAR(std::hypot(middle.x / 65536.0, middle.y / 65536.0), 100.0, 0.5);
}

TEST_F(PathFlattenTest, APathWithoutLengthIsTooComplexInsteadOfDividingByZero) {
  path = ObjectNew(kClassCubicPath);
  PathMoveto(path, ef::U(50), ef::U(50));
  PathLineto(path, ef::U(50), ef::U(50));
  // Flattening itself succeeds with a total of 0. The failure is raised by the position lookup,
  // which would have to divide by that total.
  MeasuredPolyline line = PathFlatten(path);
  ASSERT_EQ(line.total_length, 0);
  int16_t code = 0;
  TryWithFrame([&] { PolylinePositionOf(line, ef::U(50), ef::U(50)); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrFlattenTooComplex);
}

}  // namespace
}  // namespace path_flatten_test
