// Strikes brought up to date from the outlines: every size gets each glyph's rendering, a
// font without a non-breaking space gains one, and the flags limit the work to new,
// out-of-date or selected characters; a strike's metrics follow its bitmaps.
#include <gtest/gtest.h>

#include "model/bitmaps/char_bitmap.h"
#include "model/bitmaps/strike_metrics.h"
#include "model/document/characters.h"
#include "tests/model/bitmaps/strike_fixture.h"

namespace bitmaps {
namespace {

using namespace bitmaps::testing;

class StrikeUpdateTest : public StrikeTest {
 protected:
  void SetUp() override {
    StrikeTest::SetUp();
    Glyph('A', 540, 100, 0, 400, 300);
    Glyph('g', 500, 100, -400, 400, 300);
    Glyph('j', 500, 100, -100, 300, 300);
    Glyph(32, 260, 0, 0, 0, 0);
  }
  static Pixels Rect(int l, int b, int r, int t) {
    Pixels p;
    for (int x = l; x <= r; ++x) {
      for (int y = b; y <= t; ++y) p.insert({x, y});
    }
    return p;
  }
  // Replaces a strike character's bitmap by one inked pixel, marking it up to date.
  void HandEdit(int size, int32_t code) {
    const ObjRef ch = StrikeChar(size, code);
    ASSERT_NE(ch, kNullObject);
    PutObject(ch, kTagBits, kTagHandOver, WithPixels({{0, 0}}, GlyphRect{0, 0, 0, 0}));
    PutLong(ch, kTagFlags, 0, 0);
  }
};

TEST_F(StrikeUpdateTest, EverySizeGetsEachGlyphAndTheStrikeMetricsFollow) {
  Update({10, 20}, 0);
  EXPECT_EQ(InkOf(10, 'A'), Rect(1, 0, 3, 2));
  EXPECT_EQ(TagReal(StrikeChar(20, 'A'), kTagWidth), F(11));
  EXPECT_EQ(TagReal(StrikeChar(10, 'A'), kTagWidth), F(5));
  EXPECT_EQ(TagLong(StrikeChar(10, 'A'), kTagFlags) & kBitmapOutOfDate, 0);
  // The deepest descender, not the last one visited ('j' comes after 'g').
  EXPECT_EQ(TagLong(Strike(10), kTagMaxDescent), 4);
  EXPECT_EQ(TagLong(Strike(10), kTagAscent), 8);
  EXPECT_EQ(TagLong(Strike(20), kTagMaxDescent), 8);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(steps, steps_asked);
  EXPECT_TRUE(DocIsDirty(document_));
}

// A character is read from its outline once for all the sizes of an update: each size draws
// what an update of that size alone draws.
TEST_F(StrikeUpdateTest, OneUpdateOfSeveralSizesDrawsWhatEachSizeAloneDraws) {
  const std::vector<int16_t> sizes = {13, 10, 27};
  const std::vector<int32_t> codes = {'A', 'g', 'j', 32};
  Update(sizes, 0);
  std::vector<Pixels> together;
  for (int16_t size : sizes) {
    for (int32_t code : codes) together.push_back(InkOf(size, code));
  }
  for (int16_t size : sizes) Update({size}, 0);
  size_t at = 0;
  for (int16_t size : sizes) {
    for (int32_t code : codes) EXPECT_EQ(InkOf(size, code), together[at++]) << size << " " << code;
  }
  EXPECT_GT(InkOf(27, 'A').size(), InkOf(10, 'A').size());
  EXPECT_FALSE(InkOf(10, 'A').empty());
}

// An update after an edit draws the edited outline; the characters not edited draw as before.
TEST_F(StrikeUpdateTest, AnOutlineEditedSinceTheLastUpdateIsDrawnAnew) {
  Update({10, 20}, 0);
  const Pixels g10 = InkOf(10, 'g'), a10 = InkOf(10, 'A');
  Glyph('A', 540, 450, 500, 520, 700);  // a bar beside the rectangle
  Update({10, 20}, 0);
  EXPECT_EQ(InkOf(10, 'g'), g10);
  Pixels edited = a10;
  edited.insert({4, 5}), edited.insert({4, 6});
  EXPECT_EQ(InkOf(10, 'A'), edited);
  // What a rendering of the edited character alone draws, at both sizes.
  for (int size : {10, 20}) {
    const Pixels updated = InkOf(size, 'A');
    RenderCharBitmap(StrikeChar(size, 'A'), FontGetChar(font_, 'A', nullptr, false), kRenderSetupHints);
    EXPECT_EQ(InkOf(size, 'A'), updated) << size;
  }
}

TEST_F(StrikeUpdateTest, AMissingNonBreakingSpaceIsMadeWithTheSpaceWidthAndGetsABitmap) {
  Update({10}, 0);
  EXPECT_EQ(request_.space, 32);
  EXPECT_EQ(request_.nbspace, 160);
  const ObjRef nbsp = FontGetChar(font_, 160, nullptr, false);
  ASSERT_NE(nbsp, kNullObject);
  EXPECT_EQ(TagReal(nbsp, kTagWidth), F(260));
  ASSERT_NE(StrikeChar(10, 160), kNullObject);
  EXPECT_TRUE(InkOf(10, 160).empty());
  EXPECT_EQ(TagReal(StrikeChar(10, 160), kTagWidth), F(3));  // 2.6 pixels rounded
}

TEST_F(StrikeUpdateTest, WithoutASpaceTheNonBreakingSpaceTakesTheDefaultWidth) {
  FontAddDelChar(font_, FontGetChar(font_, 32, nullptr, false), false);
  Update({10}, 0);
  // 125 units of the program's em: one em of the font.
  EXPECT_EQ(TagReal(FontGetChar(font_, 160, nullptr, false), kTagWidth), F(1000));
}

TEST_F(StrikeUpdateTest, NoSizesDoesNothingAtAll) {
  Update({}, 0);
  EXPECT_EQ(FontGetChar(font_, 160, nullptr, false), kNullObject);
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(MListSize(TagObject(document_, kTagBitmapFonts)), 0);
}

TEST_F(StrikeUpdateTest, FlagsLimitWhichBitmapsAreRendered) {
  struct Case {
    const char* what;
    uint32_t flags;
    bool a_rendered_again, b_rendered;
  };
  const Case cases[] = {
      {"all", 0, true, true},
      {"new characters only", kStrikeNewOnly, false, true},
      {"out-of-date bitmaps only (a new one starts out of date)", kStrikeOutOfDate, false, true},
      {"the selection (B) only", kStrikeSelection, false, true},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Update({10}, 0);
    HandEdit(10, 'A');
    Glyph('B', 540, 100, 0, 400, 300);
    selection = {'B'};
    Update({10}, c.flags);
    EXPECT_EQ(InkOf(10, 'A') == Rect(1, 0, 3, 2), c.a_rendered_again) << c.what;
    EXPECT_EQ(InkOf(10, 'B') == Rect(1, 0, 3, 2), c.b_rendered) << c.what;
  }
}

TEST_F(StrikeUpdateTest, OutOfDateBitmapsAreRenderedAgain) {
  Update({10}, 0);
  HandEdit(10, 'A');
  PutLong(StrikeChar(10, 'A'), kTagFlags, 0, kBitmapOutOfDate);
  Update({10}, kStrikeOutOfDate);
  EXPECT_EQ(InkOf(10, 'A'), Rect(1, 0, 3, 2));
}

TEST_F(StrikeUpdateTest, StrikeDefaultsExtentsAndTrimming) {
  const ObjRef strike = Retain(NewFont(kClassBitmapFont, "", 0, 0, 12, 256));
  EXPECT_EQ(TagLong(strike, kTagId), 256);
  EXPECT_NE(TagObjectIfKnown(strike, kTagChars), kNullObject);
  bool created = false;
  const ObjRef ch = FontGetChar(strike, 'Z', &created, true);
  ASSERT_TRUE(created);
  EXPECT_EQ(TagLong(ch, kTagFlags), 72);
  ASSERT_NE(TagObjectIfKnown(ch, kTagBits), kNullObject);
  EXPECT_TRUE(LoadPixels(TagObject(ch, kTagBits)).HasNoPixels());
  // Extents from the bitmaps, starting from the strike's ascent and descent.
  PutLong(strike, kTagAscent, 0, 9);
  PutLong(strike, kTagDescent, 0, 3);
  PutObject(ch, kTagBits, kTagHandOver, WithPixels({{0, 11}, {0, -5}}, GlyphRect{0, F(-5), 0, F(11)}));
  RecomputeStrikeExtents(strike, kNullObject);
  EXPECT_EQ(TagLong(strike, kTagMaxAscent), 11);
  EXPECT_EQ(TagLong(strike, kTagMaxDescent), 5);
  RecomputeStrikeExtents(strike, ch);
  EXPECT_EQ(TagLong(strike, kTagMaxAscent), 9);
  EXPECT_EQ(TagLong(strike, kTagMaxDescent), 3);
  // Trimmed against the outline font, which has no 'Z'.
  EXPECT_TRUE(Send(ch, kMsgTrimDict, font_));
  EXPECT_EQ(FontGetChar(strike, 'Z', nullptr, false), kNullObject);
  Release(strike);
}

TEST_F(StrikeUpdateTest, MetricsUpdateTakesTheOutlineScaleAndTheInkBox) {
  Update({10}, 0);
  PutReal(font_, kTagLeading, 0, F(150));
  const ObjRef strike = Strike(10);
  PutLong(strike, kTagAscent, 0, 1);
  BitmapFontUpdateMetrics(strike, font_);
  EXPECT_EQ(TagLong(strike, kTagAscent), 8);
  EXPECT_EQ(TagLong(strike, kTagDescent), 2);
  EXPECT_EQ(TagReal(strike, kTagLeading), F(2));  // 1.5 rounded
  EXPECT_EQ(TagLong(strike, kTagMaxAscent), 8);
  EXPECT_EQ(TagLong(strike, kTagMaxDescent), 4);
}

}  // namespace
}  // namespace bitmaps
