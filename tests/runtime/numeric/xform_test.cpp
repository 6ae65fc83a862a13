#include "runtime/numeric/xform.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <span>
#include <vector>

#include "runtime/numeric/matrix4.h"

namespace {

FixedPoint Map(const XformRecord& r, Fixed x, Fixed y) {
  FixedPoint p;
  XformPoint(r, x, y, p);
  return p;
}

TEST(XformFlags, BuildersSetTheFlagWord) {
  struct Case {
    const char* name;
    XformRecord record;
    uint16_t flags;
  };
  XformRecord unit, wide, moved, still, turned, skew;
  XformSetScale(unit, 0x10000, 0x10000);
  XformSetScale(wide, 0x20000, 0x10000);
  XformSetTranslate(moved, 0x10000, 0);
  XformSetTranslate(still, 0, 0);
  XformSetRotate(turned, 0x5A0000);
  XformSetSkew(skew, 0x8000, 0);
  for (const Case& c : {Case{"unit scale is identity", unit, 0x490},
                        Case{"scale 2 by 1", wide, 0x90},
                        Case{"translation", moved, 0x190},
                        Case{"translation by nothing", still, 0x490},
                        Case{"rotation by 90", turned, 0x60},
                        Case{"skew", skew, 0xD0},
                        Case{"fixed identity", IdentityXform, 0x490},
                        Case{"floating identity", IdentityXformFloat, 0xC90}}) {
    EXPECT_EQ(c.record.flags, c.flags) << c.name;
    EXPECT_EQ(c.record.kind, 0) << c.name;
  }
  EXPECT_EQ(turned.a, 0);
  EXPECT_EQ(turned.d, 0);
  EXPECT_EQ(turned.b, 0x10000);
  EXPECT_EQ(turned.c, -0x10000);
  EXPECT_EQ(Map(turned, 0x10000, 0), (FixedPoint{0, 0x10000}));
}

TEST(XformFlags, FloatingFormTurnsFixedOnlyWhenExact) {
  XformRecord exact, inexact;
  XformSetScaleFloat(exact, 0.5f, 2.0f);
  EXPECT_EQ(exact.flags, 0x90);
  EXPECT_EQ(exact.a, 0x8000);
  EXPECT_EQ(exact.d, 0x20000);

  XformSetScaleFloat(inexact, 0.1f, 1.0f);
  EXPECT_EQ(inexact.flags, 0x890);
  EXPECT_EQ(XformFloat(inexact.a), 0.1f);

  inexact.b = XformFloatBits(-0.0f);
  XformUpdateFlags(inexact, true);
  EXPECT_EQ(inexact.flags, 0x890) << "-0.0 counts as zero";
  EXPECT_EQ(inexact.b, XformFloatBits(0.0f)) << "-0.0 is stored as +0.0";

  EXPECT_FALSE(XformMakeFixed(inexact, false));
  EXPECT_TRUE(XformMakeFixed(inexact, true));
  EXPECT_EQ(inexact.flags, 0x90);
  EXPECT_EQ(inexact.a, 0x199A);
}

TEST(XformConcat, AppliesFirstThenSecond) {
  XformRecord move, twice;
  XformSetTranslate(move, 0xA0000, 0);
  XformSetScale(twice, 0x20000, 0x20000);

  XformRecord second = twice;
  XformConcat(move, second);
  EXPECT_EQ(Map(second, 0, 0), (FixedPoint{0x140000, 0}));

  second = move;
  XformConcat(twice, second);
  EXPECT_EQ(Map(second, 0, 0), (FixedPoint{0xA0000, 0}));
}

TEST(XformConcat, OverflowFallsBackToFloatingForm) {
  XformRecord big, far;
  XformSetScale(big, 0x7FFF0000, 0x7FFF0000);
  XformSetScale(far, 0x20000, 0x20000);
  XformConcat(big, far);
  EXPECT_EQ(far.flags & kXformFloat, kXformFloat);
  EXPECT_EQ(XformFloat(far.a), 65534.0f);

  XformRecord move, shift;
  XformSetTranslate(move, 0x7FFF0000, 0);
  XformSetTranslate(shift, 0x10000, 0);
  XformConcat(move, shift);
  EXPECT_EQ(shift.flags & kXformFloat, kXformFloat) << "tx sum leaves the fixed range";
  EXPECT_EQ(XformFloat(shift.tx), 32768.0f);
}

TEST(XformInvert, InversesOfBuilders) {
  XformRecord move, inverse;
  XformSetTranslate(move, 0x30000, 0x40000);
  ASSERT_TRUE(XformInvert(move, inverse));
  XformRecord expected;
  XformSetTranslate(expected, -0x30000, -0x40000);
  EXPECT_TRUE(XformEqual(inverse, expected));

  XformRecord twice;
  XformSetScale(twice, 0x20000, 0x20000);
  ASSERT_TRUE(XformInvert(twice, inverse));
  EXPECT_EQ(inverse.a, 0x8000);
  EXPECT_EQ(inverse.d, 0x8000);
  EXPECT_EQ(inverse.flags, 0x90);

  XformRecord tenth;
  XformSetScaleFloat(tenth, 0.1f, 1.0f);
  ASSERT_TRUE(XformInvert(tenth, inverse));
  EXPECT_EQ(inverse.flags, 0x90) << "1 / 0.1f is exactly 10 and turns fixed";
  EXPECT_EQ(inverse.a, 0xA0000);

  XformRecord third;
  XformSetScaleFloat(third, 0.3f, 1.0f);
  ASSERT_TRUE(XformInvert(third, inverse));
  EXPECT_EQ(inverse.flags, 0x890);
  EXPECT_FLOAT_EQ(XformFloat(inverse.a), 1 / 0.3f);
}

TEST(XformInvert, SingularRecordReportsFailureAndLeavesOutput) {
  XformRecord flat;
  XformSetScale(flat, 0x10000, 0);
  XformRecord out = IdentityXform;
  out.tx = 77;
  EXPECT_FALSE(XformInvert(flat, out));
  EXPECT_EQ(out.tx, 77);

  XformRecord flat_float;
  XformSetScaleFloat(flat_float, 0.1f, 0.0f);
  EXPECT_FALSE(XformInvert(flat_float, out));
  EXPECT_EQ(out.tx, 77);
}

TEST(XformRects, BoundsAndCorners) {
  const Rect r{0, 0, 0x20000, 0x10000};
  XformRecord quarter, eighth;
  XformSetRotate(quarter, 0x5A0000);
  XformSetRotate(eighth, 0x2D0000);
  Rect out;
  ASSERT_TRUE(XformRectBounds(quarter, r, out));
  EXPECT_EQ(out, (Rect{-0x10000, 0, 0, 0x20000}));
  EXPECT_FALSE(XformRectBounds(eighth, r, out));

  Rect box;
  TransformRectByRecord(&quarter, r, box);
  EXPECT_EQ(box, out);
  TransformRectByRecord(nullptr, r, box);
  EXPECT_EQ(box, r);

  FixedPoint corners[4];
  XformRectCorners(IdentityXform, r, corners);
  EXPECT_EQ(corners[0], (FixedPoint{0, 0x10000}));
  EXPECT_EQ(corners[2], (FixedPoint{0x20000, 0}));
}

TEST(XformMapping, FloatingMappingClampsAndFlagsOverflow) {
  XformRecord huge;
  XformSetScaleFloat(huge, 100000.0f, 100000.0f);
  XformOverflowTestAndClear();
  EXPECT_EQ(Map(huge, 0x10000, 0x10000), (FixedPoint{31000 << 16, 31000 << 16}));
  EXPECT_TRUE(XformOverflowTestAndClear());
  EXPECT_FALSE(XformOverflowTestAndClear());

  XformRecord shift;
  XformSetTranslate(shift, 0x10000, 0x20000);
  EXPECT_EQ(TransformCoord(shift, 0x50000, true), 0x70000);
  FixedPoint v;
  XformVector(shift, 3, 4, v);
  EXPECT_EQ(v, (FixedPoint{3, 4}));
  FixedPoint p1{0, 0}, p2{1, 1};
  XformPointList(shift, {&p1, &p2, nullptr});
  EXPECT_EQ(p2, (FixedPoint{0x10001, 0x20001}));
}

// Mapping a run of points in place gives what XformPoint gives each point: for points whose
// products all stay in the whole-number range (taken without a test per product) and for
// runs with one point past it, which every product then tests again.
TEST(XformMapping, PointsInPlaceMapAsEachPointMaps) {
  XformRecord turn, skew, shift, floating;
  XformSetRotate(turn, 30 << 16);
  XformSetSkew(skew, -0x3666, 0x7FFF);
  XformSetTranslate(shift, 0x10000, -0x28000);
  XformSetScaleFloat(floating, 0.3f, 1.7f);
  // Halves of either sign round away from zero; 0x3FFFFFFF * 0x8000 is a half below 2^46.
  const std::vector<FixedPoint> small = {{0, 0}, {1, -1}, {-3, 3}, {0x8000, -0x8000}, {-0x18000, 0x28000}, {1200 << 16, -400 << 16}};
  const std::vector<FixedPoint> edge = {{0x3FFFFFFF, -0x3FFFFFFF}, {-0x7FFFFFFF, 0x1234567}, {INT32_MIN, INT32_MAX}};
  for (const XformRecord* r : {&turn, &skew, &shift, &floating}) {
    for (const auto& extra : {std::vector<FixedPoint>{}, std::vector<FixedPoint>{edge[0]}, edge}) {
      std::vector<FixedPoint> points = small;
      points.insert(points.end(), extra.begin(), extra.end());
      std::vector<FixedPoint> mapped = points;
      XformPointsInPlace(*r, std::span<FixedPoint>(mapped));
      for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(mapped[i], Map(*r, points[i].x, points[i].y)) << "point " << i << " of " << points.size();
      }
    }
  }
}

// A fixed-form run mapped point by point and two points at a time gives XformPoint's answer
// for every point, with the bytes after each point's coordinates left alone: runs of odd and
// even length, pairs with one point past the whole-number range, coordinates at the limit a
// coefficient allows and at the ends of the range.
TEST(XformMapping, FixedRunsMapAsEachPointMaps) {
  struct Stored {
    FixedPoint p;
    uint32_t rest;
  };
  XformRecord turn, steep, shift, flat;
  XformSetRotate(turn, 30 << 16);
  XformSetScale(steep, 0x7FFFFFFF, -0x10000);  // limit (2^46 - 1) / (2^31 - 1) = 32768
  XformSetTranslate(shift, 0x10000, -0x28000);
  XformSetScale(flat, 0, 0);
  const std::vector<FixedPoint> points = {{0, 0},
                                          {1, -1},
                                          {-3, 3},
                                          {0x8000, -0x8000},
                                          {32768, -32768},
                                          {32769, 5},
                                          {-32769, 7},
                                          {1200 << 16, -400 << 16},
                                          {0x3FFFFFFF, -0x3FFFFFFF},
                                          {INT32_MIN, INT32_MAX},
                                          {-0x18000, 0x28000}};
  std::vector<bool> ways = {false};
  if (XformMapsPointsInPairs()) ways.push_back(true);
  for (const XformRecord* r : {&turn, &steep, &shift, &flat}) {
    ASSERT_EQ(r->flags & (kXformIdentity | kXformFloat), 0) << "a fixed-form record";
    for (size_t n = 0; n <= points.size(); ++n) {
      for (bool in_pairs : ways) {
        std::vector<Stored> run;
        for (size_t i = 0; i < n; ++i) run.push_back({points[i], 0xA5A50000u + uint32_t(i)});
        XformMapFixedRun(*r, run.data(), run.size(), sizeof(Stored), in_pairs);
        for (size_t i = 0; i < n; ++i) {
          EXPECT_EQ(run[i].p, Map(*r, points[i].x, points[i].y))
              << "point " << i << " of " << n << ", pairs " << in_pairs;
          EXPECT_EQ(run[i].rest, 0xA5A50000u + uint32_t(i));
        }
      }
    }
  }
}

TEST(XformTests, ShortCutPredicates) {
  XformRecord shift, mirror, tenth;
  XformSetTranslate(shift, 5, 6);
  XformSetScale(mirror, -0x10000, 0x10000);
  XformSetScaleFloat(tenth, 0.1f, 0.1f);
  EXPECT_TRUE(XformIsTranslationOnly(shift));
  EXPECT_FALSE(XformIsTranslationOnly(mirror));
  EXPECT_TRUE(XformIsPositiveScale(tenth));
  EXPECT_FALSE(XformIsPositiveScale(mirror));
  EXPECT_TRUE(XformIsPositiveScale(IdentityXform));
}

TEST(XformRotateToVertical, TurnsDirectionOntoPositiveY) {
  XformRecord r;
  XformRotateToVertical(r, {0, 0}, {0x10000, 0});
  EXPECT_EQ(Map(r, 0x10000, 0), (FixedPoint{0, 0x10000}));
  XformRotateToVertical(r, {3, 3}, {3, 3});
  EXPECT_EQ(r.flags, 0x490);
}

TEST(XformScaleFromCorner, ScalesAboutOppositeCorner) {
  const Rect r{0, 0, 0x20000, 0x20000};
  XformRecord drag, out;
  XformSetTranslate(drag, 0x20000, 0);  // right-bottom corner dragged right by 2
  XformScaleFromCorner(r, nullptr, 1, false, drag, out);
  EXPECT_EQ(Map(out, 0, 0), (FixedPoint{0, 0})) << "the opposite corner stays";
  EXPECT_EQ(Map(out, 0x20000, 0x20000), (FixedPoint{0x40000, 0x20000}));
}

}  // namespace
