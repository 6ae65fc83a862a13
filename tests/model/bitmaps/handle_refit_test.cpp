#include "model/bitmaps/handle_refit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/bitmaps/contour_tracer.h"
#include "model/paths/path_messages.h"
#include "model/paths/path_types.h"
#include "model/paths/paths.h"

namespace handle_refit_test {

constexpr int kRadius = 30;              // pixels
constexpr double kUnits = 8;             // fitter units a pixel
constexpr double kCentre = kRadius + 1;  // the disc's centre in the walk's frame (past the border)

// The walked pixel centres of a disc, clockwise, in fitter units.
std::vector<SamplePoint> DiscWalk() {
  const int size = 2 * kRadius + 1;
  const bitmaps::GlyphRect box{0, 0, (size - 1) * bitmaps::kWhole, (size - 1) * bitmaps::kWhole};
  bitmaps::MonoBitmap disc(&box);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (std::hypot(x - kRadius, y - kRadius) <= kRadius + 0.5) disc.Row(y)[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  bitmaps::TraceContext cx;
  bitmaps::TraceSetup(cx, disc);
  int top = 0;
  while (!cx.Inked(top, size)) ++top;
  bitmaps::TraceContour(cx, top, size, 0);
  std::vector<SamplePoint> walk = cx.points;
  for (SamplePoint& p : walk) {
    p.x = static_cast<int16_t>(p.x * kUnits);
    p.y = static_cast<int16_t>(p.y * kUnits);
  }
  return walk;
}

PathPoint At(double x, double y, uint16_t flags = 0) {
  PathPoint p;
  p.x = static_cast<Fixed>(std::lround(x * 65536));
  p.y = static_cast<Fixed>(std::lround(y * 65536));
  p.flags = flags;
  return p;
}

// A circle of radius r around the disc's centre through its four extremes, clockwise from the
// top, with handles `handle` long along the circle's direction there; the on-curve points
// carry `flags` (2 smooth, 8 corner).
ObjRef Circle(double r, double handle, uint16_t flags) {
  const double c = kCentre * kUnits;
  struct Extreme { double x, y, dx, dy; };
  const Extreme e[4] = {{0, r, 1, 0}, {r, 0, 0, -1}, {0, -r, -1, 0}, {-r, 0, 0, 1}};
  ObjRef path = ObjectNew(kClassCubicPath);
  PathMoveto(path, 0, 0);
  for (int i = 1; i <= 4; ++i) PathLineto(path, i * 65536, i * i * 65536);
  PathSetClosed(path, 1);
  for (int i = 0; i < 4; ++i) {
    PathTriple t;
    t.on = At(c + e[i].x, c + e[i].y, flags);
    t.in = At(c + e[i].x - handle * e[i].dx, c + e[i].y - handle * e[i].dy);
    t.out = At(c + e[i].x + handle * e[i].dx, c + e[i].y + handle * e[i].dy);
    PathSetTriple(path, i, t);
  }
  return path;
}

std::vector<PathTriple> Triples(ObjRef path) {
  std::vector<PathTriple> t(static_cast<size_t>(PathCountTriples(path)));
  for (size_t i = 0; i < t.size(); ++i) PathGetTriple(path, static_cast<int32_t>(i), t[i]);
  return t;
}

// The largest distance of the path's curves from the circle of radius r around the centre.
double LargestMiss(ObjRef path, double r) {
  const std::vector<PathTriple> t = Triples(path);
  double worst = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    const PathPoint &p0 = t[i].on, &c1 = t[i].out, &c2 = t[(i + 1) % t.size()].in, &p3 = t[(i + 1) % t.size()].on;
    for (int k = 0; k <= 64; ++k) {
      const double u = k / 64.0, s = 1 - u;
      auto along = [&](Fixed PathPoint::*axis) {
        return (s * s * s * FixedToDouble(p0.*axis) + 3 * s * s * u * FixedToDouble(c1.*axis) +
                3 * s * u * u * FixedToDouble(c2.*axis) + u * u * u * FixedToDouble(p3.*axis));
      };
      worst = std::max(worst, std::abs(std::hypot(along(&PathPoint::x) - kCentre * kUnits, along(&PathPoint::y) - kCentre * kUnits) - r));
    }
  }
  return worst;
}

// Curves accepted with handles far too short, around a disc: the handles are fitted to the
// pixels' edges (half a pixel out from the walked centres), bringing every curve within
// half a pixel of the disc's edge. Smooth extremes keep their level or upright handles;
// a corner's handle may turn, and the fit is as close.
TEST(HandleRefit, ShortHandlesAroundABowlReachItsEdge) {
  RegisterPathClasses();
  const std::vector<SamplePoint> walk = DiscWalk();
  const double edge = (kRadius + 0.5) * kUnits;
  for (uint16_t flags : {uint16_t{2}, uint16_t{8}}) {
    ObjRef path = Circle(edge, 0.4 * edge, flags);
    ASSERT_GT(LargestMiss(path, edge), 1.5 * kUnits);
    bitmaps::RefitHandles(path, walk, kUnits / 2, 3 * kUnits);
    EXPECT_LT(LargestMiss(path, edge), 0.5 * kUnits) << flags;
    if (flags == 2) {
      for (const PathTriple& t : Triples(path)) EXPECT_TRUE(t.out.x == t.on.x || t.out.y == t.on.y);
    }
    ObjectFree(path);
  }
}

// A contour whose on-curve points do not follow the walk's order (a walk of another shape, or
// the contour turned round) is left as it was.
TEST(HandleRefit, ContoursOutOfTheWalksOrderStayAsTheyAre) {
  RegisterPathClasses();
  std::vector<SamplePoint> walk = DiscWalk();
  std::reverse(walk.begin(), walk.end());
  const double edge = (kRadius + 0.5) * kUnits;
  ObjRef path = Circle(edge, 0.2 * edge, 2);
  const std::vector<PathTriple> before = Triples(path);
  bitmaps::RefitHandles(path, walk, kUnits / 2, 3 * kUnits);
  EXPECT_EQ(Triples(path), before);
  ObjectFree(path);
}

}  // namespace handle_refit_test
