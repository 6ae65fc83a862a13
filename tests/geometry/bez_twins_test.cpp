// The search of near-parallel twins only where they may come near must find exactly what the
// search by halving all along finds: the same answer and bit-identical halves, on hand-made
// twins and on every pair met while uniting real glyphs with copies moved by thousandths,
// hundredths and tenths of a unit.
#include "geometry/engine/bez_twins.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "geometry/engine/bez_curve.h"
#include "geometry/engine/bez_intersect.h"
#include "geometry/engine/bez_numerics.h"
#include "geometry/engine/bez_path.h"
#include "geometry/engine/overlap.h"
#include "tests/geometry/engine_test_support.h"
#include "tests/geometry/glyph_outlines.h"

namespace {

// Turns the shortcut off for its lifetime.
struct FullSearch {
  FullSearch() { BezIntersectSetTwinShortcut(false); }
  ~FullSearch() { BezIntersectSetTwinShortcut(true); }
};

std::string Exact(const BezCurve& k) {
  char text[256];
  std::snprintf(text, sizeof text, "(%a %a) (%a %a) (%a %a) (%a %a)", k.p0.x, k.p0.y, k.p1.x,
                k.p1.y, k.p2.x, k.p2.y, k.p3.x, k.p3.y);
  return text;
}

// The intersection's answer and halves, exactly.
std::string IntersectionOf(BezCurve a, BezCurve b) {
  BezCurve a1, a2, b1, b2;
  if (!BezierIntersect(&a, &b, &a1, &a2, &b1, &b2)) return "none";
  return Exact(a1) + " " + Exact(a2) + " | " + Exact(b1) + " " + Exact(b2);
}

// Answers whether a crossing was found; fails the test when the two searches differ.
bool ExpectSameAsFullSearch(const BezCurve& a, const BezCurve& b, const std::string& name) {
  const std::string quick = IntersectionOf(a, b);
  std::string full;
  {
    FullSearch off;
    full = IntersectionOf(a, b);
  }
  EXPECT_EQ(quick, full) << name << ": " << Exact(a) << " with " << Exact(b);
  return full != "none";
}

BezCurve Moved(BezCurve k, BezPoint d) {
  for (BezPoint* p : {&k.p0, &k.p1, &k.p2, &k.p3}) *p = {p->x + d.x, p->y + d.y};
  return k;
}

// Pieces of real edges and of their copies as the overlap removal meets them: the two share an
// end (exactly, or within the snapping distance), or the copy's end was moved onto the edge's.
TEST(TwinShortcut, HandMadeTwinsMatchTheFullSearch) {
  const BezCurve bases[] = {
      {{883, 217}, {926.3333, 253.6667}, {948, 302}, {948, 362}},
      {{651, 709}, {555, 709}, {479.3333, 683.3333}, {424, 632}},
      {{119, 273}, {119, 483}, {301, 664}, {512, 664}},
      {{337, 385}, {467, 431}, {584, 512}, {674, 621}},
      {{1133, 381}, {1133, 268.3333}, {1095, 179.3333}, {1019, 114}},
      {{270, 720}, {203.3333, 777.3333}, {170, 856}, {170, 956}},
  };
  const BezPoint shifts[] = {
      {0.007, 0.001}, {0.03, 0.02}, {0.1, 0.05}, {-0.004, 0.009}, {0.0015, -0.001}};
  int found = 0;
  int cases = 0;
  for (const BezCurve& a : bases) {
    for (BezPoint d : shifts) {
      const BezCurve copy = Moved(a, d);
      BezCurve shared_start = copy;
      shared_start.p0 = a.p0;
      shared_start.p1 = a.p1;
      BezCurve shared_end = copy;
      shared_end.p2 = a.p2;
      shared_end.p3 = a.p3;
      BezCurve end_only = copy;
      end_only.p3 = a.p3;
      for (const BezCurve& b : {copy, shared_start, shared_end, end_only}) {
        found += ExpectSameAsFullSearch(a, b, "forward") ? 1 : 0;
        found += ExpectSameAsFullSearch(a, BezCurveReversed(b), "reversed") ? 1 : 0;
        found += ExpectSameAsFullSearch(b, a, "swapped") ? 1 : 0;
        cases += 3;
      }
    }
  }
  // Both answers occur among the cases.
  EXPECT_GT(found, 10);
  EXPECT_LT(found, cases - 10);
}

// Pairs met in DejaVu Sans with its copy moved by (0.007, 0.001). In the first the halving
// search takes the twins, 1e-7 apart just past the shared start, for a crossing: the shortcut
// must look there and find the same. In the second they truly cross where the tangent runs
// along the shift; in the third they only meet at the shared end.
TEST(TwinShortcut, PairsFromAGlyphAndItsCopyMatchTheFullSearch) {
  struct Case {
    const char* name;
    BezCurve a;
    BezCurve b;
    bool crossing;
  };
  const Case cases[] = {
      {"near touch past the shared start",
       {{0x1.0b80e56041893p+9, -0x1.efff7ced91687p+7},
        {0x1.1580e56041893p+9, -0x1.cfff7ced91687p+7},
        {0x1.1a80e56041893p+9, -0x1.a154d242e6bdcp+7},
        {0x1.1a80e56041893p+9, -0x1.63ff7ced91687p+7}},
       {{0x1.0b80e56041893p+9, -0x1.efff7ced91687p+7},
        {0x1.1580e56041893p+9, -0x1.cfff7ced91687p+7},
        {0x1.1a8p+9, -0x1.a155555555555p+7},
        {0x1.1a8p+9, -0x1.64p+7}},
       true},
      {"crossing along the shift",
       {{651.007, 709.001}, {555.007, 709.001}, {479.3333, 683.3333}, {424, 632}},
       {{651, 709}, {555, 709}, {479.3333, 683.3333}, {424, 632}},
       true},
      {"meeting only at the shared end",
       {{883.007, 217.001}, {926.3403, 253.6677}, {948.007, 302.001}, {948.007, 362.001}},
       {{883.007, 217.001}, {926.3403, 253.6677}, {948, 302}, {948, 362}},
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpectSameAsFullSearch(c.a, c.b, c.name), c.crossing) << c.name;
    ExpectSameAsFullSearch(c.b, c.a, std::string(c.name) + ", swapped");
  }
}

TEST(BezTwinsNearRanges, TwinsAndOthers) {
  const BezCurve a{{883, 217}, {926.3333, 253.6667}, {948, 302}, {948, 362}};
  const BezCurve copy = Moved(a, {0.007, 0.001});
  BezCurve shared_end = copy;
  shared_end.p2 = a.p2;
  shared_end.p3 = a.p3;
  struct Case {
    const char* name;
    BezCurve b;
    bool twins;
    int ranges;  // when twins: how many places may come near
  };
  const Case cases[] = {
      {"copy moved by thousandths", copy, true, 2},
      {"copy moved by hundredths, reversed", BezCurveReversed(Moved(a, {0.03, 0.02})), true, 2},
      {"copy moved by tenths", Moved(a, {0.1, 0.05}), true, 2},
      {"sharing the end", shared_end, true, 2},
      {"copy moved by a unit", Moved(a, {1, 0}), false, 0},
      {"a line beside the curve", {{883, 217}, {883, 217}, {948, 362}, {948, 362}}, false, 0},
  };
  for (const Case& c : cases) {
    BezTwinNearRanges near;
    ASSERT_EQ(BezTwinsNearRanges(a, c.b, &near), c.twins) << c.name;
    if (!c.twins) continue;
    ASSERT_EQ(near.count, c.ranges) << c.name;
    // The ends of a are always among the places; between them the twins keep apart.
    EXPECT_EQ(near.t0[0], 0.0) << c.name;
    EXPECT_LT(near.t1[0], 0.01) << c.name;
    EXPECT_EQ(near.t1[near.count - 1], 1.0) << c.name;
    EXPECT_GT(near.t0[near.count - 1], 0.99) << c.name;
    EXPECT_FALSE(BezTwinPieceNear(near, 0.25, 0.75)) << c.name;
    EXPECT_TRUE(BezTwinPieceNear(near, 0.5, 1.0)) << c.name;
  }
  // Near a shared end the twins close in on each other: the place there is longer than at an
  // end the copy keeps its distance.
  BezTwinNearRanges apart;
  BezTwinNearRanges closing;
  ASSERT_TRUE(BezTwinsNearRanges(a, copy, &apart));
  ASSERT_TRUE(BezTwinsNearRanges(a, shared_end, &closing));
  EXPECT_LT(closing.t0[closing.count - 1], apart.t0[apart.count - 1]);
}

// Edges of real glyphs met with the edges of their copies, and with pieces of those copies cut
// where the overlap removal cuts them: ending on the edge's own point of the cut, so that the
// two leave a shared point almost together.
TEST(TwinShortcut, RealEdgePairsMatchTheFullSearch) {
  const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const std::vector<GlyphOutline> glyphs = LoadGlyphOutlines(font);
  ASSERT_FALSE(glyphs.empty()) << "cannot read " << font;
  int pairs = 0;
  int twins = 0;
  for (BezPoint shift : {BezPoint{0.007, 0.001}, BezPoint{0.03, 0.02}, BezPoint{0.1, 0.05}}) {
    for (size_t i = 0; i < glyphs.size(); i += 20) {
      std::vector<BezCurve> edges;
      for (const GlyphContour& contour : glyphs[i].contours) {
        BezPoint from = contour.start;
        for (BezCurve k : contour.segments) {
          k.p0 = from;
          from = k.p3;
          if (k.p0 != k.p3) edges.push_back(k);
        }
      }
      for (const BezCurve& a : edges) {
        for (const BezCurve& c : edges) {
          const BezCurve b = Moved(c, shift);
          if (!BezBoxesMeet(BezCurveBox(a), BezCurveBox(b))) continue;
          const std::string name = "glyph " + std::to_string(glyphs[i].index);
          ExpectSameAsFullSearch(a, b, name);
          BezTwinNearRanges near;
          if (!BezTwinsNearRanges(a, b, &near)) continue;
          ++twins;
          BezCurve a1, a2, b1, b2;
          BezierSplitParametric(0.37, a, &a1, &a2);
          BezierSplitParametric(0.37, b, &b1, &b2);
          b1.p2 = BezVecAdd(b1.p2, BezVecSub(a1.p3, b1.p3));
          b1.p3 = a1.p3;
          b2.p1 = BezVecAdd(b2.p1, BezVecSub(a2.p0, b2.p0));
          b2.p0 = a2.p0;
          ExpectSameAsFullSearch(a1, b1, name + ", shared end");
          ExpectSameAsFullSearch(a2, b2, name + ", shared start");
          pairs += 3;
        }
      }
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(twins, 5000);
  EXPECT_GT(pairs, 15000);
}

// Exact text of a path: every coordinate as a hexadecimal float.
std::string ExactWalk(BezPath* path) {
  std::string text;
  char item[64];
  auto add = [&](double v) {
    std::snprintf(item, sizeof item, " %a", v);
    text += item;
  };
  BezWalkCallbacks cb;
  cb.move_to = [&](double x, double y) {
    text += " M";
    add(x);
    add(y);
  };
  cb.line_to = [&](double x, double y) {
    text += " L";
    add(x);
    add(y);
  };
  cb.curve_to = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
    text += " C";
    for (double v : {x1, y1, x2, y2, x3, y3}) add(v);
  };
  cb.close_path = [&] { text += " Z"; };
  BezPathWalk(path, cb);
  return text;
}

// The outline the overlap removal makes of a glyph united with its copy, exactly, or the
// failure it raised.
std::string UnitedWithCopy(const GlyphOutline& glyph, BezPoint shift) {
  EngineCleanup cleanup;
  std::string text;
  const int16_t code = FailureCodeOf([&] {
    BezPath* path = BezPathNew();
    AppendGlyph(path, glyph, 0, 0);
    AppendGlyph(path, glyph, shift.x, shift.y);
    BezPathRemoveOverlap(path, 0);
    text = ExactWalk(path);
  });
  return code == 0 ? text : "failure " + std::to_string(code);
}

// Every pair of edges the overlap removal meets, through all its splits, in a few hundred
// glyphs of DejaVu Sans united with copies moved by thousandths, hundredths and tenths of a
// unit.
TEST(TwinShortcut, RealGlyphsUnitedWithNearCopiesComeOutBitIdentical) {
  const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const std::vector<GlyphOutline> glyphs = LoadGlyphOutlines(font);
  ASSERT_FALSE(glyphs.empty()) << "cannot read " << font;
  int compared = 0;
  for (BezPoint shift : {BezPoint{0.007, 0.001}, BezPoint{0.03, 0.02}, BezPoint{0.1, 0.05}}) {
    for (size_t i = 0; i < glyphs.size(); i += 20) {
      const std::string quick = UnitedWithCopy(glyphs[i], shift);
      std::string full;
      {
        FullSearch off;
        full = UnitedWithCopy(glyphs[i], shift);
      }
      ASSERT_EQ(quick, full) << "glyph " << glyphs[i].index << " with its copy moved by ("
                             << shift.x << ", " << shift.y << ")";
      ++compared;
    }
  }
  EXPECT_GT(compared, 900);
}

}  // namespace
