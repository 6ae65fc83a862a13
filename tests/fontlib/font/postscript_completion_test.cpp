#include <gtest/gtest.h>

#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/font/postscript_completion.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "font_fixtures.h"

namespace fontlib {
namespace {

// A glyph of one vertical line from (x, bottom) to (x, top).
GLYPH* AddBar(FONT* font, int32_t x, int32_t bottom, int32_t top) {
  auto* g = new GLYPH();
  for (auto [type, y] : {std::pair<uint16_t, int32_t>{kNodeMove, bottom}, {kNodeLine, top}}) {
    NODE_BUFFER node;
    node.SetFlags(type);
    node.SetPoint(1, SHORTPOINT(x, y), 0, 0);
    g->AppendNode(node);
  }
  font->glyphs->Append(&g, 1);
  return g;
}

TEST(PostScriptCompletion, VerticalMetricsFromTheGlyphBoxes) {
  struct Case {
    int32_t ascender, descender;
    std::vector<std::pair<int32_t, int32_t>> boxes;  // bottom, top
    int winAscent, winDescent, hheaAscender, hheaDescender, typoAscender, typoDescender, typoLineGap;
  } cases[] = {
      {750, -250, {{-250, 750}, {-250, 750}}, 900, 300, 900, -300, 750, -250, 200},
      {750, -250, {{-300, 1000}}, 1000, 300, 904, -297, 750, -250, 200},
      {900, -300, {{0, 500}}, 900, 300, 900, -300, 900, -300, 0},
      {750, 50, {{100, 700}}, 1200, 0, 1200, 0, 750, 0, 450},  // a positive descender counts as 0
      {750, -250, {}, 950, 250, 950, -250, 750, -250, 200},     // no glyph: the whole gap on top
  };
  for (const Case& c : cases) {
    FONT font(0);
    font.masters.records[0].ascender = c.ascender;
    font.masters.records[0].descender = c.descender;
    for (auto [bottom, top] : c.boxes) AddBar(&font, 10, bottom, top);
    DeriveVerticalMetrics(&font, true);
    const TT_INFO& tt = font.ttInfo;
    EXPECT_EQ(std::vector<int>({tt.winAscent, tt.winDescent, tt.ascender, tt.descender, tt.typoAscender,
                                tt.typoDescender, tt.typoLineGap, tt.lineGap}),
              std::vector<int>({c.winAscent, c.winDescent, c.hheaAscender, c.hheaDescender, c.typoAscender,
                                c.typoDescender, c.typoLineGap, 0}))
        << c.ascender << " " << c.descender << " glyphs " << c.boxes.size();
  }
}

TEST(PostScriptCompletion, SlantShearsByTheSineAndDropsVerticalStems) {
  struct Case {
    double slant;
    int expectedX;
    int verticalStems;
  } cases[] = {{-12.0, -45, 0}, {0.0, 100, 1}, {12.0, 245, 0}};
  for (const Case& c : cases) {
    FONT font(0);
    font.info.slantAngle = c.slant;
    GLYPH* g = AddBar(&font, 100, 700, 700);
    g->hints = new HINTS(1);
    g->hints->Stems(kVertical)->At(0)->position = 5;
    g->hints->Stems(kHorizontal)->At(0)->position = 6;
    FinishPostScriptFont(&font);
    EXPECT_EQ(g->GetNode(0)->Point(1, 0, 0).x, c.expectedX) << c.slant;
    EXPECT_EQ(g->GetNode(0)->Point(1, 0, 0).y, 700) << c.slant;
    EXPECT_EQ(g->hints->vertical->count, c.verticalStems) << c.slant;
    EXPECT_EQ(g->hints->horizontal->count, 1) << c.slant;
  }
}

TEST(PostScriptCompletion, StrikeoutAndCodePageFields) {
  for (uint16_t charset : {uint16_t{2}, uint16_t{0}}) {
    FONT font(0);
    font.info.windowsCharSet = charset;
    font.info.isFixedPitch = 1;
    FinishPostScriptFont(&font);
    EXPECT_EQ(font.ttInfo.strikeoutSize, 50);
    EXPECT_EQ(font.ttInfo.strikeoutPosition, 250);
    EXPECT_EQ(font.ttInfo.codePageRange[0], charset == 2 ? 31u : 1u);
    EXPECT_EQ(font.ttInfo.codePageRange[1], charset == 2 ? 0u : 1u);
    EXPECT_EQ(font.info.panose[3], 9);
  }
}

// The finishing pass ends with the font's codes, stems and PANOSE bytes derived from what a
// Type 1 file carries: codes in encoding order from the names, pixel sizes of near stems
// joined, Unicode values from the names and the PANOSE family, weight and proportion.
TEST(PostScriptCompletion, CodesStemsUnicodesAndPanoseFromTheFont) {
  testing::LibraryScope library;
  FONT font(1);
  font.info.unitsPerEm = 1000;
  font.info.styleFlags = 0;
  font.type = kCodeMapGlyphOrder;
  for (const char* name : {"H", "M", "odd.glyph", "null"}) testing::AppendNamed(font, name, {}, 700);
  font.GetGlyph(0)->advances[0].x = 600;
  // Level-0 pixel sizes 20, 21 and 40: the first two join at 21, 40 stays.
  for (int16_t size : {int16_t{20}, int16_t{21}}) font.ttInfo.hStems.At(font.ttInfo.hStems.count)->ppm[0] = size;
  font.ttInfo.vStems.At(0)->ppm[0] = 40;
  FinishPostScriptFont(&font);

  EXPECT_EQ(font.type, kCodeMapEncoding);
  EXPECT_EQ(font.GlyphAtSlot('H'), 0);
  EXPECT_EQ(font.GlyphAtSlot('M'), 1);
  EXPECT_EQ(font.GlyphAtSlot(256), 2);  // not in the encoding: the first code past it
  EXPECT_EQ(font.GlyphAtSlot(257), 3);
  EXPECT_STREQ(font.GetGlyph(3)->GetName(), "_3");
  EXPECT_EQ(font.GetGlyph(0)->GetUnicodeCount(), 1);
  EXPECT_EQ(font.GetGlyph(0)->GetUnicode(0), uint32_t{'H'});
  EXPECT_EQ(font.ttInfo.hStems.data[0].ppm[0], 21);
  EXPECT_EQ(font.ttInfo.hStems.data[1].ppm[0], 21);
  EXPECT_EQ(font.ttInfo.vStems.data[0].ppm[0], 40);
  EXPECT_EQ(font.info.panose[0], 2);  // Latin text
  EXPECT_NE(font.info.panose[2], 0);  // a weight from the weight class
  EXPECT_NE(font.info.panose[3], 0);  // a proportion from the M and H widths
  EXPECT_NE(font.info.panose[3], 9);
}

}  // namespace
}  // namespace fontlib
