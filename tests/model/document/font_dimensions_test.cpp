// Font dimensions: glyph statistics and the dimensions of the three line-spacing methods.
#include <gtest/gtest.h>

#include "model/document/encoding_loader.h"
#include "model/document/font_dimensions.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/em_units.h"

namespace {

constexpr Fixed U(double v) { return static_cast<Fixed>(v * 65536.0); }

class FontDimensionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadEncodingLists();
    font_ = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
  }
  void TearDown() override { Release(font_); }
  // Adds a glyph drawn as a rectangle 50 units wide, so its lowest and highest points are exactly
  // the numbers given.
  ObjRef Glyph(int32_t number, double low, double high) {
    const ObjRef ch = FontGetChar(font_, number, nullptr, true);
    const ObjRef p = ObjectNew(kClassCubicPath);
    PathMoveto(p, 0, U(low));
    PathLineto(p, 0, U(high));
    PathLineto(p, U(50), U(high));
    PathLineto(p, U(50), U(low));
    PathClose(p);
    MListInsLast(CompPathList(TagObject(ch, kTagPath)), p);
    return ch;
  }
  // The em, line height and method go in first. MeasureFontDims then gathers the glyph statistics,
  // and DimsComputeAll derives the dimensions from them, so the two calls must keep this order.
  FontDimensions Measure(int32_t method) {
    FontDimensions d;
    d.em = 1000;
    d.line_height = 120;
    d.method = method;
    MeasureFontDims(font_, d);
    DimsComputeAll(d);
    return d;
  }
  ObjRef font_ = kNullObject;
};

TEST_F(FontDimensionsTest, EmptyFontDefaultsByMethod) {
  FontDimensions d = Measure(kSpacingStrict);
  EXPECT_EQ(d.highest, 800);
  EXPECT_EQ(d.lowest, -200);
  EXPECT_DOUBLE_EQ(d.caps_ratio, 0.8);
  EXPECT_DOUBLE_EQ(d.x_ratio, 0.4);
  EXPECT_EQ(d.ascent, 800);
  EXPECT_EQ(d.descent, -200);
  // A line height of 120 percent of the em is 1200, less the 1000 that ascent and descent cover,
  // leaves 200.
  EXPECT_EQ(d.line_gap, 200);
  EXPECT_TRUE(DimsEmMatches(d));

  d = Measure(kSpacingIdeographic);
  // The two arrays are matched by index and must keep the same order. Ascent and descent still
  // span the em here: 880 + 120 = 1000.
  const double expected[] = {880, -120, 500, 1000, -200, 800, 500};
  const double got[] = {d.ascent, d.descent, d.line_gap, d.safe_top, d.safe_bottom, d.caps_height, d.x_height};
  for (int i = 0; i < 7; ++i) EXPECT_DOUBLE_EQ(got[i], expected[i]) << i;
  EXPECT_DOUBLE_EQ(d.underline_position, -100);
  EXPECT_DOUBLE_EQ(d.underline_thickness, 50);
}

TEST_F(FontDimensionsTest, StatisticsOfTheGlyphs) {
  EmUnitScope same(U(1000), U(1000));  // stored units are user units
  Glyph('H', 0, 700);
  Glyph('E', 0, 690);
  Glyph('p', -210, 500);
  Glyph('d', 0, 750);
  Glyph(',', -100, -20);  // wholly below the baseline: high 0
  const ObjRef x = Glyph('x', 0, 480);
  RemoveTag(x, kTagUnicode);  // found through its glyph name
  FontDimensions d = Measure(kSpacingStrict);
  EXPECT_DOUBLE_EQ(d.caps_ratio, 0.7);  // of 690 and 700 the one at index 1
  EXPECT_EQ(d.ascent, 781);             // 1000 x 750 / 960
  // 1000 x 210 / 960 = 218.75, rounded to 219. With the ascent of 781 that fills the em of 1000
  // exactly.
  EXPECT_EQ(d.descent, -219);
  EXPECT_EQ(d.highest, 750);
  EXPECT_EQ(d.lowest, -210);
  EXPECT_EQ(d.glyph_count, 6);
  EXPECT_EQ(d.x_count, 1);
  EXPECT_DOUBLE_EQ(d.x_ratio, 0.48);
  // Measured once: a second pass over a changed font leaves the record alone.
  Glyph('b', 0, 900);
  const double before = d.highest;
  MeasureFontDims(font_, d);
  EXPECT_EQ(d.highest, before);
  // Clearing this flag is what lets the record be measured again, and the new glyph's 900 now
  // counts.
  d.measured = 0;
  MeasureFontDims(font_, d);
  EXPECT_EQ(d.highest, 900);

  // Only the method changes, so the dimensions are derived anew from statistics already held: this
  // method takes the highest and lowest points as they are, 900 and -210.
  d.method = kSpacingNoCropping;
  DimsComputeAll(d);
  EXPECT_EQ(d.safe_top, 900);
  EXPECT_EQ(d.safe_bottom, -210);
}

}  // namespace
