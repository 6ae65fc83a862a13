#include "truetype/library_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace truetype::library {
namespace {

TEST(ItemArray, GrowthStepFollowsTheEntrySize) {
  struct Case {
    int32_t size;
    int growth;
    int32_t step;
  } cases[] = {{4, 1, 16}, {12, 1, 5}, {16, 1, 4}, {64, 1, 1}, {88, 1, 4}, {4, 0, 1}, {88, 0, 1}};
  for (const Case& c : cases) {
    ITEMARRAY a(c.size);
    a.Setup(c.growth);
    EXPECT_EQ(a.growthStep, c.step) << c.size << "/" << c.growth;
    EXPECT_EQ(a.entrySize, c.size);
  }
  EXPECT_EQ(MakeGlyphNameList().growthStep, 16);
  EXPECT_EQ(EncodingRegistryArray().growthStep, 16);
  EXPECT_EQ(NameNumbersArray().growthStep, 4);
}

TEST(ItemArray, ClearReleasesTheBlock) {
  ITEMARRAY a(4);
  a.Clear();
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(a.capacity, 0);
  const int32_t v = 7;
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(a.Append(&v));
  EXPECT_EQ(a.capacity, 32);
  a.Compact(true);
  EXPECT_EQ(a.capacity, 32);  // slack within one step is kept
  a.Compact(false);
  EXPECT_EQ(a.capacity, 20);
  a.Clear();
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(a.capacity, 0);
}

TEST(ItemArray, NameNumbersDefaultEntryIsAllZero) {
  EXPECT_EQ(NAME_NUMBERS_RECORD().first, 0xFFFF);
  const ITEMARRAY& a = NameNumbersArray();
  ASSERT_EQ(a.defaultEntry.size(), 88u);
  for (uint8_t b : a.defaultEntry) EXPECT_EQ(b, 0);
}

TEST(Points, IntegerHelpers) {
  const POINT p{10, 10};
  EXPECT_EQ(p.IsNear(POINT{11, 9}, 1), 1);
  EXPECT_EQ(p.IsNear(POINT{12, 10}, 1), 0);
  EXPECT_EQ(p.IsNear(POINT{10, 12}, 1), 0);
  POINT r;
  EXPECT_EQ(ScaledPoint(6, POINT{3, -2}, r).x, 18);
  EXPECT_EQ(r.y, -12);
  EXPECT_EQ(ScaledPointDirect(6, POINT{3, -2}, r).y, -12);
  EXPECT_EQ((POINT{3, 4}).Dot(POINT{5, -6}), -9);
  EXPECT_EQ((POINT{0x10000, 0}).Dot(POINT{0x10000, 0}), 0);  // 32-bit wrap
  EXPECT_EQ(IntAbs(-5), 5);
}

TEST(Points, DoubleHelpers) {
  const DPOINT s = DPOINT(0.5, 1.25).ScaledBy(-2);
  EXPECT_EQ(s.x, -1.0);
  EXPECT_EQ(s.y, -2.5);
  DPOINT d(1, 2);
  d += DPOINT(0.5, 0.5);
  d -= DPOINT(1, 1);
  d *= 4;
  EXPECT_EQ(d.x, 2.0);
  EXPECT_EQ(d.y, 6.0);
  EXPECT_EQ(Sqr(-3.0), 9.0);
  const DCURVE curve;
  EXPECT_EQ(curve.end.x, 0.0);
}

TEST(Points, QuadraticCoefficientTests) {
  EXPECT_EQ((QUADCOEFFS{1, 2, 1}).HasDoubleRoot(), 1);
  EXPECT_EQ((QUADCOEFFS{1, 2, 1.0000001}).HasDoubleRoot(), 0);
  EXPECT_EQ((QUADCOEFFS{NAN, 2, 1}).HasDoubleRoot(), 0);
  EXPECT_EQ((QUADCOEFFS{0, -0.0, 0}).IsZero(), 1);
  EXPECT_EQ((QUADCOEFFS{0, 0, 1e-300}).IsZero(), 0);
}

TEST(PointList, GrowsBy256UpToItsLimit) {
  EXPECT_EQ(MaxCount(), 4294967295u);
  EXPECT_EQ(POINTLIST::GrownCapacity(0), 256);
  EXPECT_EQ(POINTLIST::GrownCapacity(256), 512);
  EXPECT_EQ(POINTLIST::GrownCapacity(536870800), 536870911);
  EXPECT_EQ(POINTLIST::GrownCapacity(536870911), -1);
  POINTLIST full;
  full.capacity = 536870911;
  try {
    full.Grow();
    FAIL() << "no failure raised";
  } catch (const LibraryFailure& f) {
    EXPECT_EQ(f.code, kErrListAtLimit);
  }
}

TEST(PointList, ClosingARunShrinksTheListTo256) {
  POINTLIST list;
  list.Setup();
  EXPECT_EQ(list.capacity, 256);
  for (int i = 0; i < 1000; ++i) list.Add(POINT{i, -i});
  EXPECT_EQ(list.capacity, 1024);
  list.CloseRun();
  EXPECT_EQ(list.capacity, 256);
  EXPECT_EQ(list.count, 1);
  EXPECT_EQ(list.data[0].y, 0);
  list.Free();
}

TEST(CurveApproximator, RestartClearsAndReleasesTheArena) {
  const int32_t before = LiveArenaBlocks();
  {
    CURVE_APPROXIMATOR a;
    EXPECT_EQ(a.arena.usedBytes, 4096u);
    EXPECT_EQ(a.arena.usableBytes, 4092u);
    ASSERT_NE(a.arena.Allocate(100), nullptr);
    ASSERT_NE(a.arena.Allocate(4000), nullptr);
    EXPECT_EQ(a.arena.liveBlocks, 2);
    a.value = 9;
    a.StartAt(POINT{3, 4});
    EXPECT_EQ(a.points[0].x, 3.0);
    EXPECT_EQ(a.points[3].y, 4.0);
    EXPECT_EQ(a.value, 0);
    EXPECT_EQ(a.arena.liveBlocks, 0);
    EXPECT_EQ(a.lastLink, &a.pieces);
    a.arena.Allocate(8);
  }
  EXPECT_EQ(LiveArenaBlocks(), before);
}

}  // namespace
}  // namespace truetype::library
