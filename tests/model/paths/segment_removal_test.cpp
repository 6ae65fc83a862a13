// Removing points from contours while keeping their shape.
#include "model/paths/segment_removal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/paths/path_messages.h"
#include "path_test_support.h"

namespace {

const double kPi = std::acos(-1.0);

// Turns 16.16 fixed point into a double, where 65536 stands for 1.0.
double D(Fixed v) { return v / 65536.0; }

struct Pt {
  double x, y;
};

// Evaluates the cubic at t, giving c[0] at 0 and c[3] at 1. Taking the array by reference to
// exactly four points makes a wrong length a compile error.
Pt At(const Pt (&c)[4], double t) {
  const double u = 1 - t;
  return {u * u * u * c[0].x + 3 * u * u * t * c[1].x + 3 * u * t * t * c[2].x + t * t * t * c[3].x,
          u * u * u * c[0].y + 3 * u * u * t * c[1].y + 3 * u * t * t * c[2].y + t * t * t * c[3].y};
}

// The closed contour of `n` points on a circle of the radius around the origin, each quarter
// of arc given the usual handles.
ObjRef Circle(int n, double radius) {
  const ObjRef p = NewCubic();
  // The handle length for an arc of 2π/n is 4/3 · tan(a quarter of that angle) times the radius.
  // With n = 8 and radius 500 it is about 132.6.
  const double k = 4.0 / 3.0 * std::tan(kPi / (2 * n)) * radius;
  auto on = [&](int i) { return Pt{radius * std::cos(2 * kPi * i / n), radius * std::sin(2 * kPi * i / n)}; };
  PathMoveto(p, U(on(0).x), U(on(0).y));
  for (int i = 1; i <= n; ++i) {
    const double a0 = 2 * kPi * (i - 1) / n, a1 = 2 * kPi * i / n;
    // The modulo makes the last curve end on the very same value as the moveto, without the tiny
    // rounding error of cos(2π).
    const Pt p0 = on(i - 1), p1 = on(i % n);
    PathCurveto(p, U(p0.x - k * std::sin(a0)), U(p0.y + k * std::cos(a0)), U(p1.x + k * std::sin(a1)),
                U(p1.y - k * std::cos(a1)), U(p1.x), U(p1.y));
  }
  // Nine on-curve points were added for n = 8, the last on top of the first. The removal test
  // counts on eight remaining after these two calls.
  PathClose(p);
  PathCleanup(p);
  return p;
}

// Indices count triples as they stand before any removal. The flag is added with OR to keep the
// other bits, and the triple must be written back because PathGetTriple fills a local copy.
void Select(ObjRef path, const std::vector<int>& which) {
  for (int i : which) {
    PathTriple t{};
    PathGetTriple(path, i, t);
    t.on.flags |= kPointSelected;
    PathSetTriple(path, i, t);
  }
}

// The largest distance from the circle of any point of the contour's curves.
double WorstRadialError(ObjRef path, double radius) {
  // Expects a closed contour centred on the origin, as it joins the last triple to the first. It
  // samples 65 points per curve and counts deviation inwards and outwards alike.
  double worst = 0;
  const int n = PathCountTriples(path);
  for (int i = 0; i < n; ++i) {
    PathTriple a{}, b{};
    PathGetTriple(path, i, a);
    PathGetTriple(path, (i + 1) % n, b);
    const Pt c[4] = {{D(a.on.x), D(a.on.y)}, {D(a.out.x), D(a.out.y)}, {D(b.in.x), D(b.in.y)}, {D(b.on.x), D(b.on.y)}};
    for (int k = 0; k <= 64; ++k) {
      const Pt q = At(c, k / 64.0);
      worst = std::max(worst, std::fabs(std::hypot(q.x, q.y) - radius));
    }
  }
  return worst;
}

TEST(SegmentRemovePoint, TheCurvesOnEitherSideBecomeOneOfNearlyTheSameShape) {
  // A cubic cut in two at t = 0.4 comes back whole.
  const Pt whole[4] = {{0, 0}, {100, 300}, {400, 300}, {500, 0}};
  const ObjRef split = NewCubic();
  {
    // Splits the cubic by repeated interpolation. At t = 0.4 the cut falls on m = (190.4, 216),
    // with handles (112, 192) before it and (308, 252) after it, so both halves trace the original
    // exactly.
    auto mix = [](Pt a, Pt b, double t) { return Pt{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; };
    const double t = 0.4;
    const Pt ab = mix(whole[0], whole[1], t), bc = mix(whole[1], whole[2], t), cd = mix(whole[2], whole[3], t);
    const Pt abc = mix(ab, bc, t), bcd = mix(bc, cd, t), m = mix(abc, bcd, t);
    PathMoveto(split, U(0), U(0));
    PathCurveto(split, U(ab.x), U(ab.y), U(abc.x), U(abc.y), U(m.x), U(m.y));
    PathCurveto(split, U(bcd.x), U(bcd.y), U(cd.x), U(cd.y), U(500), U(0));
    PathCleanup(split);
  }
  Select(split, {1});
  // Passed by pointer through PathTripleSegForAll to the callback. The later removals in this test
  // reuse it and rely on it still being true.
  bool only_selected = true;
  PathTripleSegForAll(split, SegmentRemovePoint, &only_selected);
  ASSERT_EQ(PathCountTriples(split), 2);
  PathTriple start{}, end{};
  PathGetTriple(split, 0, start);
  PathGetTriple(split, 1, end);
  // The outer handles must return to those of the uncut cubic. The tolerance covers rounding to
  // fixed point.
  EXPECT_NEAR(D(start.out.x), 100, 0.01);
  EXPECT_NEAR(D(start.out.y), 300, 0.01);
  EXPECT_NEAR(D(end.in.x), 400, 0.01);
  EXPECT_NEAR(D(end.in.y), 300, 0.01);
  SendFree(split);

  // Two curves meeting smoothly that no single cubic makes exactly: the one that replaces them
  // stays within half a percent of the span of every point of the old two.
  const Pt old1[4] = {{0, 0}, {40, 120}, {98.4, 172.8}, {160, 187.2}};
  // The handles on both sides of the joint point the same way: (61.6, 14.4) arriving and (92.4,
  // 21.6) leaving, 1.5 times as long. The joint is therefore smooth, though the halves do not come
  // from one cubic.
  const Pt old2[4] = {{160, 187.2}, {252.4, 208.8}, {360, 180}, {500, 0}};
  const ObjRef smooth = NewCubic();
  PathMoveto(smooth, U(0), U(0));
  PathCurveto(smooth, U(old1[1].x), U(old1[1].y), U(old1[2].x), U(old1[2].y), U(old1[3].x), U(old1[3].y));
  PathCurveto(smooth, U(old2[1].x), U(old2[1].y), U(old2[2].x), U(old2[2].y), U(old2[3].x), U(old2[3].y));
  PathCleanup(smooth);
  Select(smooth, {1});
  PathTripleSegForAll(smooth, SegmentRemovePoint, &only_selected);
  ASSERT_EQ(PathCountTriples(smooth), 2);
  PathTriple a{}, b{};
  PathGetTriple(smooth, 0, a);
  PathGetTriple(smooth, 1, b);
  const Pt merged[4] = {{D(a.on.x), D(a.on.y)}, {D(a.out.x), D(a.out.y)}, {D(b.in.x), D(b.in.y)}, {D(b.on.x), D(b.on.y)}};
  double worst = 0;
  // The merged curve runs at a different pace, so points are matched by position and not by t. The
  // nearest of 2001 samples can only be farther than the true nearest point, so sampling errs
  // towards failing.
  for (const auto* piece : {&old1, &old2}) {
    for (int k = 0; k <= 32; ++k) {
      const Pt q = At(*piece, k / 32.0);
      double nearest = 1e9;
      for (int j = 0; j <= 2000; ++j) {
        const Pt m = At(merged, j / 2000.0);
        nearest = std::min(nearest, std::hypot(q.x - m.x, q.y - m.y));
      }
      worst = std::max(worst, nearest);
    }
  }
  EXPECT_LT(worst, 2.5) << "half a percent of the curve's 500-unit span";
  SendFree(smooth);

  // Every other point of an eight-point circle of radius 500: four curves still on the circle.
  const ObjRef circle = Circle(8, 500);
  // No two neighbours are selected, so each removal joins two arcs of 45 degrees into one of 90.
  Select(circle, {1, 3, 5, 7});
  PathTripleSegForAll(circle, SegmentRemovePoint, &only_selected);
  ASSERT_EQ(PathCountTriples(circle), 4);
  EXPECT_TRUE(PathIsClosed(circle));
  // Even the usual cubic for a quarter circle is off by about 0.14 at this radius, so the limit
  // cannot be made much tighter.
  EXPECT_LT(WorstRadialError(circle, 500), 0.5) << "within a thousandth of the radius";
  SendFree(circle);
}

TEST(SegmentRemovePoint, LinesStayLinesAndOpenEndsSimplyGo) {
  const ObjRef lines = NewCubic();
  PathMoveto(lines, U(0), U(0));
  PathLineto(lines, U(100), U(50));
  PathLineto(lines, U(300), U(0));
  PathLineto(lines, U(400), U(100));
  PathCleanup(lines);
  // Point 1 lies between two lines and point 3 is the free end, so one call covers both cases.
  // What remains is (0, 0) and (300, 0).
  Select(lines, {1, 3});
  bool only_selected = true;
  PathTripleSegForAll(lines, SegmentRemovePoint, &only_selected);
  ASSERT_EQ(PathCountTriples(lines), 2);
  PathTriple first{}, last{};
  PathGetTriple(lines, 0, first);
  PathGetTriple(lines, 1, last);
  // A straight segment has its handles on its end points. A merge that treated the lines as curves
  // would move them off.
  EXPECT_EQ(first.out.x, first.on.x) << "the merged line keeps its handles on its points";
  EXPECT_EQ(first.out.y, first.on.y);
  EXPECT_EQ(last.in.x, last.on.x);
  EXPECT_EQ(last.in.y, last.on.y);
  EXPECT_EQ(last.on.x, U(300)) << "the free end went; the contour ends at the point before it";
  SendFree(lines);
}

}  // namespace
