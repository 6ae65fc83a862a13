#include "runtime/numeric/rect_ops.h"

#include <gtest/gtest.h>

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
