// The inner boundaries that overlap removal drops and the subtraction of one outline from
// another, on polygons: each answer is checked point by point on a grid against a winding
// count of the input polygons made here (not the engine's), and by its area.
#include "geometry/engine/overlap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/engine/bez_path.h"
#include "tests/geometry/engine_test_support.h"

namespace {

using Polygon = std::vector<BezPoint>;

Polygon Square(double x, double y, double side, bool cw) {
  if (cw) return {{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}};
  return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

// Winding number of the polygons around p, counted by the crossings of a ray to the right.
int Winding(const std::vector<Polygon>& polygons, BezPoint p) {
  int w = 0;
  for (const Polygon& poly : polygons) {
    for (size_t i = 0; i < poly.size(); ++i) {
      const BezPoint a = poly[i];
      const BezPoint b = poly[(i + 1) % poly.size()];
      if ((a.y <= p.y) == (b.y <= p.y)) continue;
      const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (x > p.x) w += b.y > a.y ? 1 : -1;
    }
  }
  return w;
}

BezPath* PathOf(const std::vector<Polygon>& polygons) {
  BezPath* p = BezPathNew();
  BezPathSetNonZero(p, 1);
  for (const Polygon& poly : polygons) AddPolygon(p, poly);
  return p;
}

// The answer's contours as polygons (the inputs are polygons, so every piece is straight).
std::vector<Polygon> PolygonsOf(BezPath* r) {
  std::vector<Polygon> out;
  if (r == nullptr) return out;
  BezWalkCallbacks cb;
  cb.move_to = [&](double x, double y) { out.push_back({{x, y}}); };
  cb.line_to = [&](double x, double y) { out.back().push_back({x, y}); };
  cb.curve_to = [&](double, double, double, double, double x, double y) { out.back().push_back({x, y}); };
  cb.close_path = [&] {
    if (out.back().size() > 1 && out.back().back() == out.back().front()) out.back().pop_back();
  };
  BezPathWalk(r, cb);
  return out;
}

// Grid points a quarter unit off every whole coordinate: never on an edge of these figures.
template <class Check>
void ForGrid(Check check) {
  for (double y = -2.25; y < 32; y += 0.5) {
    for (double x = -2.25; x < 32; x += 0.5) check(BezPoint{x, y});
  }
}

struct InnerCase {
  const char* name;
  std::vector<Polygon> input;
  int contours;
  double area;  // enclosed (clockwise, so the engine's area is its negative)
};

// The inner boundaries enclose exactly the points the paths wind around two or more times; a
// hole of the other direction is a boundary of the fill and is not among them.
TEST(OverlapInnerBoundaries, EncloseWhereThePathsOverlap) {
  const InnerCase cases[] = {
      {"two squares overlapping", {Square(0, 0, 10, false), Square(5, 5, 10, false)}, 1, 25},
      {"a square inside another", {Square(0, 0, 10, false), Square(3, 3, 4, false)}, 1, 16},
      {"three in a row", {Square(0, 0, 10, false), Square(8, 0, 10, false), Square(16, 0, 10, false)}, 2, 40},
      {"a square with a hole", {Square(0, 0, 10, false), Square(3, 3, 4, true)}, 0, 0},
      {"two apart", {Square(0, 0, 10, false), Square(20, 20, 5, false)}, 0, 0},
      {"clockwise squares overlapping", {Square(0, 0, 10, true), Square(5, 5, 10, true)}, 1, 25},
  };
  for (const InnerCase& c : cases) {
    SCOPED_TRACE(c.name);
    EngineCleanup cleanup;
    BezPath* r = OverlapInnerBoundaries(PathOf(c.input));
    const std::vector<Polygon> inner = PolygonsOf(r);
    EXPECT_EQ(static_cast<int>(inner.size()), c.contours);
    EXPECT_NEAR(r == nullptr ? 0.0 : -PathArea(r), c.area, 1e-9);
    int wrong = 0;
    ForGrid([&](BezPoint p) { wrong += (Winding(inner, p) != 0) != (std::abs(Winding(c.input, p)) >= 2); });
    EXPECT_EQ(wrong, 0);
  }
}

struct SubtractCase {
  const char* name;
  std::vector<Polygon> path;
  std::vector<Polygon> cutter;
  int contours;
  double area;  // of what is left (clockwise, so the engine's area is its negative)
};

// What is left fills exactly the points the path fills and the cutter does not (both by the
// non-zero rule), whatever way each of them runs.
TEST(OverlapSubtract, LeavesWhatThePathFillsAndTheCutterDoesNot) {
  const Polygon frame = Square(0, 0, 10, false);
  const Polygon hole = Square(3, 3, 4, true);
  const SubtractCase cases[] = {
      {"a corner cut off", {frame}, {Square(5, 5, 10, true)}, 1, 75},
      {"the cutter of the other direction", {frame}, {Square(5, 5, 10, false)}, 1, 75},
      {"a hole cut", {frame}, {Square(3, 3, 4, false)}, 2, 84},
      {"nothing met", {frame}, {Square(20, 20, 5, false)}, 1, 100},
      {"all covered", {frame}, {Square(-1, -1, 12, false)}, 0, 0},
      {"a ring cut in two", {frame, hole}, {{{-1, 4}, {11, 4}, {11, 6}, {-1, 6}}}, 2, 72},
      {"an overlapping path", {frame, Square(5, 5, 10, false)}, {Square(4, 4, 7, false)}, 2, 128},
  };
  for (const SubtractCase& c : cases) {
    SCOPED_TRACE(c.name);
    EngineCleanup cleanup;
    BezPath* r = OverlapSubtract(PathOf(c.path), kFillNonZero, PathOf(c.cutter), kFillNonZero);
    const std::vector<Polygon> left = PolygonsOf(r);
    EXPECT_EQ(static_cast<int>(left.size()), c.contours);
    EXPECT_NEAR(r == nullptr ? 0.0 : -PathArea(r), c.area, 1e-9);
    int wrong = 0;
    ForGrid([&](BezPoint p) {
      const bool want = Winding(c.path, p) != 0 && Winding(c.cutter, p) == 0;
      wrong += (Winding(left, p) != 0) != want;
    });
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
