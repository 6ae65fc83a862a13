// Small helpers of the generation code: the common kerning pairs of the program's resource and
// their text, and the glyph point that lies on a hint's edge.
#include <gtest/gtest.h>

#include "generate/default_kern_pairs.h"
#include "generate/glyph_point_on_edge.h"
#include "model/truetype/glyph_objects.h"
#include "runtime/core/object.h"

namespace generate {
namespace {

TEST(DefaultKernPairs, TheResourceHoldsTheCommonPairsInOrder) {
  LoadKernPairList();
  const std::vector<KernPairCodes>& pairs = DefaultKernPairs();
  ASSERT_EQ(pairs.size(), 213u);
  EXPECT_EQ(pairs[0], (KernPairCodes{'T', 'o'}));
  EXPECT_EQ(pairs[1], (KernPairCodes{'T', 'a'}));
  EXPECT_EQ(pairs[2], (KernPairCodes{'T', 'e'}));
  EXPECT_EQ(pairs[3], (KernPairCodes{'W', 'a'}));
  EXPECT_EQ(pairs[212], (KernPairCodes{'-', '7'}));
}

TEST(DefaultKernPairs, TextsThatDoNotHoldTheirCountAreRefused) {
  std::vector<KernPairCodes> pairs;
  EXPECT_TRUE(DecodeKernPairText("0002\r\n0054006F\r\n00410056", &pairs));
  EXPECT_EQ(pairs, (std::vector<KernPairCodes>{{'T', 'o'}, {'A', 'V'}}));
  for (const char* bad : {"0003\r\n0054006F00410056", "0001\r\n0054", "0001005G0041", "00010054006", ""}) {
    EXPECT_FALSE(DecodeKernPairText(bad, &pairs)) << bad;
    EXPECT_TRUE(pairs.empty()) << bad;
  }
}

TEST(GlyphPointOnEdge, OnCurvePointsOnTheEdgePreferTheMaskedFlags) {
  const ObjRef glyph = NewBasicGlyph();
  const struct {
    uint16_t flags;
    int16_t x, y;
  } points[] = {{0x0001, 10, 0}, {0x0000, 10, 50}, {0x0101, 10, 90}, {0x2001, 40, 10}, {0x4001, 70, 10}, {0x0001, 99, 99}};
  for (int32_t i = 0; i < 6; ++i) PutGlyphPoint(glyph, i, &points[i].flags, &points[i].x, &points[i].y);
  const struct {
    int16_t edge, axes;
    int32_t first, answer;
  } cases[] = {
      {10, kEdgeAxisX, 0, 2},                 // 0x0100 shares a bit with 0x2140
      {10, kEdgeAxisX, 3, -1},                // from index 3 nothing lies on x = 10
      {10, kEdgeAxisY, 0, 4},                 // 0x2000 shares no bit with 0x4600, 0x4000 does
      {10, kEdgeAxisX | kEdgeAxisY, 0, 4},    // x or y = 10 with the mask 0x4600: not index 2
      {50, kEdgeAxisY, 0, -1},                // the point at y = 50 is off the curve
      {99, kEdgeAxisY, 0, 5},                 // no preferred flag: the first match
      {10, kEdgeAxisX, 6, -1},                // a start past the last point
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GlyphPointOnEdge(c.edge, c.axes, c.first, glyph), c.answer) << c.edge << " axes " << c.axes << " from " << c.first;
  }
  Release(glyph);
}

}  // namespace
}  // namespace generate
