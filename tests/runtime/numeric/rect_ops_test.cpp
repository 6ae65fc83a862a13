#include "runtime/numeric/rect_ops.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

TEST(RectOps, EmptinessConventions) {
  Rect r = kEmptyRect;
  RectExtendByPoint(r, 5, 7);
  EXPECT_EQ(r, (Rect{5, 7, 5, 7}));

  Rect thin{0, 0, 0, 10};
  Rect copy = thin;
  EXPECT_FALSE(RectNormaliseEmpty(copy));
  EXPECT_EQ(copy, thin);
  EXPECT_TRUE(RectCheckEmpty(thin));
  EXPECT_EQ(thin, kEmptyRect);

  Rect inverted{5, 5, 1, 1};
  Rect other{1, 2, 3, 4};
  Rect out{};
  RectUnion(inverted, other, out);
  EXPECT_EQ(out, other);
  EXPECT_EQ(inverted, kEmptyRect);
}

// Growing a rectangle by a run of points, one at a time or two at a time, gives what growing it
// by each point gives, for runs of odd and even length from the empty rectangle and from one
// already holding points, with the extremes of the range among them.
TEST(RectOps, ExtendingByARunMatchesPointByPoint) {
  struct Stored {
    FixedPoint p;
    uint32_t rest;
  };
  const std::vector<Stored> run = {{{3, -4}, 0},        {{-7, 9}, 1},  {{INT32_MIN, 0}, 2},
                                   {{0, INT32_MAX}, 3}, {{12, -2}, 4}, {{INT32_MAX, INT32_MIN}, 5},
                                   {{-1, -1}, 6}};
  std::vector<bool> ways = {false};
  if (RectExtendsInPairs()) ways.push_back(true);
  for (const Rect start : {kEmptyRect, Rect{-2, -3, 4, 5}}) {
    for (size_t n = 0; n <= run.size(); ++n) {
      Rect expected = start;
      for (size_t i = 0; i < n; ++i) RectExtendByPoint(expected, run[i].p.x, run[i].p.y);
      for (bool in_pairs : ways) {
        Rect r = start;
        RectExtendByPointRun(r, run.data(), n, sizeof(Stored), in_pairs);
        EXPECT_EQ(r, expected) << n << " points, pairs " << in_pairs;
      }
    }
  }
}

TEST(RectOps, IntersectTouchingAndDisjoint) {
  Rect out{};
  EXPECT_TRUE(RectIntersect({0, 0, 10, 10}, {10, 0, 20, 10}, out));
  EXPECT_EQ(out, (Rect{10, 0, 10, 10}));
  EXPECT_FALSE(RectIntersect({0, 0, 10, 10}, {11, 0, 20, 10}, out));
  EXPECT_EQ(out, kEmptyRect);
  EXPECT_TRUE(RectContainsRect({0, 0, 10, 10}, {0, 0, 10, 10}));
  EXPECT_TRUE(RectContainsPoint({0, 0, 10, 10}, 10, 0));
  EXPECT_FALSE(RectContainsPoint({0, 0, 10, 10}, 11, 0));
}

TEST(RectOps, CenterAndCorners) {
  FixedPoint p{};
  RectCenter({-3, -3, 3, 3}, p);
  EXPECT_EQ(p, (FixedPoint{-1, -1}));
  const Rect r{1, 2, 3, 4};
  const FixedPoint corners[] = {{1, 4}, {3, 4}, {3, 2}, {1, 2}};
  for (int16_t i = 0; i < 4; ++i) {
    RectCorner(r, i, p);
    EXPECT_EQ(p, corners[i]) << i;
  }
  p = {99, 98};
  RectCorner(r, 4, p);
  EXPECT_EQ(p, (FixedPoint{99, 98}));
}

TEST(RectOps, ClipLine) {
  FixedPoint p0{-10, 5}, p1{20, 5};
  EXPECT_TRUE(RectClipLine({0, 0, 10, 10}, p0, p1));
  EXPECT_EQ(p0, (FixedPoint{10, 5}));
  EXPECT_EQ(p1, (FixedPoint{1, 5}));

  FixedPoint inside0{2, 2}, inside1{3, 3};
  EXPECT_TRUE(RectClipLine({0, 0, 10, 10}, inside0, inside1));
  EXPECT_EQ(inside0, (FixedPoint{2, 2}));
  FixedPoint left0{-5, 1}, left1{-1, 9};
  EXPECT_FALSE(RectClipLine({0, 0, 10, 10}, left0, left1));
  FixedPoint diag0{-10, -10}, diag1{20, 20};
  EXPECT_TRUE(RectClipLine({0, 0, 10, 10}, diag0, diag1));
}

TEST(RectOps, MovesAndCmyk) {
  Rect r{2, 3, 12, 13};
  RectMoveToOrigin(r);
  EXPECT_EQ(r, (Rect{0, 0, 10, 10}));
  RectOffset(r, 1, -1);
  RectOutset(r, 2, 1);
  EXPECT_EQ(r, (Rect{-1, -2, 13, 10}));
  RectFromPoints(r, 5, 1, -5, 3);
  EXPECT_EQ(r, (Rect{-5, 1, 5, 3}));

  RgbColor out{};
  CmykToRgb({0, 0, 0, 0}, out);
  EXPECT_EQ(out.r, 0xFFFF);
  EXPECT_EQ(out.a, 0xFFFF);
  CmykToRgb({0x8000, 0, 0, 0x8000}, out);
  EXPECT_EQ(out.r, 0);
  EXPECT_EQ(out.g, 0x8000);
}

}  // namespace
