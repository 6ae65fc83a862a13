/*
 * Turns fonts into FONTMETRICS tables and checks the scaled widths, boxes, kerning, names and
 * encoding. LargeEm has 2048 units per em, so lengths are multiplied by 1000 / 2048 and rounded,
 * which makes a missing step visible. Records skip empty glyph slots, so a kerning partner is
 * given as a record position rather than a glyph index. Further tests pass an explicit glyph list
 * or master weights, and the last one edits the pairs of a CHARMETRICS directly.
 */
#include "fontlib/font/font_metrics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "font_fixtures.h"
#include "fontlib/font/encoding.h"
#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/glyph/generation_options.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/glyph/glyph.h"
#include "recipe_fixtures.h"

namespace fontlib {
namespace {

std::string NameOf(const CHARMETRICS* c) { return c != nullptr && c->name != nullptr ? c->name : "<null>"; }

// A 2048-unit font: A (box 0..1229 wide, width 1229) kerns -100 with V (width 1025) and 0
// with an empty slot; space has no outline.
struct LargeEm {
  LargeEm() {
    font.info.unitsPerEm = 2048;
    font.ttInfo.unitsPerEm = 2048;
    font.ttInfo.typoLineGap = 100;
    font.info.blueValuesCount = 2;
    font.masters.records[0].blueValues[0] = -31;
    font.masters.records[0].blueValues[1] = 0;
    font.masters.records[0].capHeight = 1434;
    font.masters.records[0].blueScale = 0.04;
    SetString(&font.defaultGlyphName, "space");
    GLYPH* a = testing::AppendNamed(font, "A", {0x41}, 1229);
    testing::AddBox(a, 0, -20, 1229, 1434);
    testing::AppendNamed(font, "V", {0x56}, 1025);
    GLYPH* gone = nullptr;
    font.glyphs->Append(&gone, 1);
    testing::AppendNamed(font, "space", {0x20}, 512);
    testing::AddPair(a, 1, -100);
    testing::AddPair(a, 3, 0);
    testing::AddPair(a, 2, -50);  // to the empty slot: no record, no pair
  }
  // Member order matters: the library is set up before the font is built and shut down after the
  // font is destroyed.
  testing::LibraryScope library;
  FONT font{1};
};

TEST(FontMetrics, RecordFromALargeEmFont) {
  LargeEm t;
  FONTMETRICS m(&t.font, nullptr, 0);
  EXPECT_EQ(m.info.unitsPerEm, 1000);
  ASSERT_EQ(m.GlyphCount(), 3);  // the empty slot has no record
  const CHARMETRICS* a = m.Glyph(0);
  EXPECT_EQ(NameOf(a), "A");
  EXPECT_EQ(a->width, 600);  // 600.098
  EXPECT_EQ(m.Glyph(1)->width, 500);  // 500.49
  EXPECT_EQ(a->box.min.y, -10);
  EXPECT_EQ(a->box.max.x, 600);
  EXPECT_EQ(a->box.max.y, 700);
  const CHARMETRICS* space = m.Glyph(2);
  EXPECT_EQ(space->box.min.x, 0);  // no outline: the point box (0, 0, 0, 0)
  EXPECT_EQ(space->box.max.y, 0);
  ASSERT_EQ(a->pairs.count, 2);
  EXPECT_EQ(a->pairs.data[0].x, 1);
  EXPECT_EQ(a->pairs.data[0].y, -49);  // -48.83
  EXPECT_EQ(a->pairs.data[1].x, 2);    // space's record position
  EXPECT_EQ(a->pairs.data[1].y, 0);    // a zero pair is kept
  EXPECT_EQ(m.master.blueValues[0], -15);  // -15.14
  EXPECT_EQ(m.master.capHeight, 700);
  // The blue scale takes the same factor as the lengths but stays a fraction, unrounded.
  EXPECT_DOUBLE_EQ(m.master.blueScale, 0.04 * 1000 / 2048);
  // A is the one glyph with an outline, so the font box has its heights: -20 gives -9.77, stored
  // as -10.
  EXPECT_EQ(m.master.fontBBox.min.y, -10);
  EXPECT_EQ(m.master.fontBBox.max.y, 700);
  // The line gap of 100 becomes 48.83, stored as 49.
  EXPECT_EQ(m.internalLeading, 49);
  EXPECT_STREQ(m.defaultGlyphName, "space");
  EXPECT_EQ(m.encodingKind, t.font.encodingKind);
  EXPECT_STREQ(m.encoding.NameAt(65), t.font.encoding->NameAt(65));
}

TEST(FontMetrics, ExplicitGlyphListTakesStandardNames) {
  LargeEm t;
  testing::AppendNamed(t.font, "B", {0x42}, 1300);
  // The first entry is the count, 3. Glyph 5 does not exist (the last one is B at 4) and becomes
  // .notdef; the others are named by their place in the list, codes 64 and 65, and not by their
  // own names.
  const int32_t list[] = {3, 5, 0, 4};
  FONTMETRICS m(&t.font, nullptr, list);
  ASSERT_EQ(m.GlyphCount(), 3);
  EXPECT_EQ(NameOf(m.Glyph(0)), ".notdef");
  EXPECT_EQ(m.Glyph(0)->width, 500);  // half the em
  EXPECT_EQ(NameOf(m.Glyph(1)), "at");  // code 64, from A
  EXPECT_EQ(m.Glyph(1)->width, 600);
  EXPECT_EQ(NameOf(m.Glyph(2)), "A");  // code 65, from B
  EXPECT_EQ(m.Glyph(1)->pairs.count, 0);  // no kerning with a list
}

TEST(FontMetrics, UnicodeFontEncodingFromItsGlyphs) {
  LargeEm t;
  // With this type the encoding is built from the glyphs' own Unicode values, so 0x42, which no
  // glyph has, stays without a name.
  t.font.type = kCodeMapUnicodeRange;
  FONTMETRICS m(&t.font, nullptr, 0);
  EXPECT_EQ(m.encodingKind, 0);
  EXPECT_STREQ(m.encoding.NameAt(0x41), "A");
  EXPECT_STREQ(m.encoding.NameAt(0x20), "space");
  EXPECT_EQ(m.encoding.NameAt(0x42), nullptr);
}

TEST(FontMetrics, TrueTypeExtentsReplaceTheBoxHeight) {
  LargeEm t;
  t.font.generationOptions = new GenerationOptions();
  t.font.generationOptions->useTrueTypeExtents = 1;
  {
    FONTMETRICS m(&t.font, nullptr, 0);  // no winAscent: the glyph box stays
    EXPECT_EQ(m.master.fontBBox.max.y, 700);
  }
  t.font.ttInfo.winAscent = 1900;
  t.font.ttInfo.winDescent = 500;
  FONTMETRICS m(&t.font, nullptr, 0);
  EXPECT_EQ(m.master.fontBBox.max.y, 928);   // 927.7
  // winDescent is a distance below the baseline, so it enters the box with its sign turned: 500
  // gives -244.
  EXPECT_EQ(m.master.fontBBox.min.y, -244);  // 244.1
  EXPECT_EQ(m.master.fontBBox.max.x, 600);
}

TEST(FontMetrics, MultipleMasterFontBlendsAtTheWeights) {
  testing::LibraryScope library;
  FONT font(1);
  font.design->AddAxis("Weight");
  SetString(&font.info.fontName, "Sans");
  GLYPH* a = testing::AppendNamed(font, "a", {0x61}, 500, 2);
  a->advances[1].x = 600;
  testing::AddBox(a, 0, 0, 100, 500);  // the right edge at 100 and 110
  testing::AppendNamed(font, "b", {0x62}, 500, 2);
  testing::AddPair(a, 1, -10, 0);
  testing::AddPair(a, 1, -31, 1);
  MM_COORDS c;
  c.values[0] = 500;
  MM_WEIGHTS half;
  // Equal weights put each value halfway: 500 and 600 give 550, 100 and 110 give 105.
  font.design->WeightsFromCoordinates(c, &half);
  FONTMETRICS m(&font, &half, 1);
  EXPECT_EQ(m.Glyph(0)->width, 550);
  EXPECT_EQ(m.Glyph(0)->box.max.x, 105);
  EXPECT_EQ(m.Glyph(0)->pairs.data[0].y, -21);  // -20.5: halves go down
  // The instance's weight coordinate goes into the font name, and both menu names take the same
  // text.
  EXPECT_STREQ(m.info.fontName, "Sans_500_wt");
  EXPECT_STREQ(m.info.msMenuName, m.info.fontName);
  EXPECT_STREQ(m.info.appleName, m.info.fontName);
  FONTMETRICS current(&font, nullptr, 0);  // the font's own instance: master 0
  EXPECT_EQ(current.Glyph(0)->width, 500);
  EXPECT_STREQ(current.info.fontName, "Sans");
}

TEST(FontMetrics, EmptyRecordAndPairEdits) {
  testing::LibraryScope library;
  FONTMETRICS empty;
  EXPECT_EQ(empty.info.unitsPerEm, 1000);
  EXPECT_EQ(empty.encodingKind, 1);
  EXPECT_EQ(empty.GlyphCount(), 0);
  empty.FillFromFont(nullptr, nullptr, 0, nullptr);  // nothing happens
  EXPECT_EQ(empty.GlyphCount(), 0);

  CHARMETRICS c;
  // A fresh record has an empty box, unlike a glyph without an outline, whose box is the point (0,
  // 0, 0, 0).
  EXPECT_TRUE(c.box.IsEmpty());
  c.SetPairValue(5, 0);  // a zero value adds nothing
  EXPECT_EQ(c.pairs.count, 0);
  c.SetPairValue(5, -20);
  c.SetPairValue(7, 15);
  c.SetPairValue(5, -30);  // replaces
  EXPECT_EQ(c.pairs.count, 2);
  EXPECT_EQ(c.GetPairValue(5), -30);
  // A partner without a pair reads 0, the same as a stored zero; FindPair tells the two apart.
  EXPECT_EQ(c.GetPairValue(6), 0);
  c.SetPairValue(5, 0);  // removes
  EXPECT_EQ(c.FindPair(5), -1);
  // FindPair returns a position, not a partner: with 5 removed, the pair for 7 moves from 1 to 0.
  EXPECT_EQ(c.FindPair(7), 0);
  c.SetName("x");
  c.width = 10;
  c.Clear();
  EXPECT_EQ(c.name, nullptr);
  EXPECT_EQ(c.width, 0);
  EXPECT_EQ(c.pairs.count, 0);
}

}  // namespace
}  // namespace fontlib
