#include <gtest/gtest.h>

#include <memory>

#include "fontlib/font/font_info.h"
#include "fontlib/font/master_info.h"

namespace fontlib {
namespace {

TEST(MasterInfo, DefaultsFollowTheEm) {
  struct Case {
    int32_t units;
    int32_t stdHW, stdVW, spare, ascender, descender, xHeight, capHeight;
  } cases[] = {{2048, 205, 102, 1024, 1536, -512, 1024, 1434},
               {1000, 100, 50, 500, 750, -250, 500, 700}};
  for (const Case& c : cases) {
    MASTER_INFO r;
    r.SetDefaults(c.units);
    EXPECT_EQ(r.stdHW, c.stdHW);
    EXPECT_EQ(r.stdVW, c.stdVW);
    EXPECT_EQ(r.spareMeasure, c.spare);
    EXPECT_EQ(r.ascender, c.ascender);
    EXPECT_EQ(r.descender, c.descender);
    EXPECT_EQ(r.xHeight, c.xHeight);
    EXPECT_EQ(r.capHeight, c.capHeight);
    EXPECT_DOUBLE_EQ(r.fontMatrix[0], 0.001);
    EXPECT_EQ(r.fontBBox.IsEmpty(), 1);
  }
}

TEST(MasterInfo, ForceBoldAndBlends) {
  MASTER_SET set;
  set.records[0].forceBold = 1;
  MM_WEIGHTS w(2);
  w.SetEqual();
  EXPECT_EQ(set.ForceBoldOfBlend(w), 1);
  w.x[0] = 0.4;
  w.x[1] = 0.6;
  EXPECT_EQ(set.ForceBoldOfBlend(w), 0);

  set.records[0].blueValues[3] = 10;
  set.records[1].blueValues[3] = 15;
  set.records[0].stdHW = -10;
  set.records[1].stdHW = -15;
  set.records[0].fontBBox = BOX(0, -100, 500, 800);
  set.records[1].fontBBox = BOX(10, -200, 600, 900);
  w.SetEqual();
  MASTER_INFO out;
  set.Blend(&out, w);
  EXPECT_EQ(out.blueValues[3], 12);  // 12.5 goes down
  EXPECT_EQ(out.stdHW, -13);
  EXPECT_EQ(out.fontBBox.min.x, 5);
  EXPECT_EQ(out.fontBBox.min.y, -150);
  EXPECT_EQ(out.forceBold, 1);
  EXPECT_DOUBLE_EQ(out.blueScale, 0.039625);
  w.y[0] = 1.0;  // y weights alone move the blue values
  w.y[1] = 0.0;
  set.Blend(&out, w);
  EXPECT_EQ(out.blueValues[3], 10);
  EXPECT_EQ(out.stdHW, -13);
}

TEST(MasterInfo, InterpolationUsesTheCountsInUse) {
  MASTER_SET set;
  set.records[0].blueValues[0] = 100;
  set.records[1].blueValues[0] = 201;
  set.records[0].blueValues[5] = 100;
  set.records[1].blueValues[5] = 200;
  set.records[1].forceBold = 1;
  FONT_INFO info;
  info.blueValuesCount = 2;
  const POINT pairs[1] = {POINT(0, 1)};
  std::unique_ptr<MASTER_INFO[]> out(BlendMasterInfo(set, 1, pairs, 0.5, info));
  EXPECT_EQ(out[0].blueValues[0], 150);
  EXPECT_EQ(out[0].blueValues[5], 0);  // beyond the count
  EXPECT_EQ(out[0].forceBold, 0);
}

}  // namespace
}  // namespace fontlib
