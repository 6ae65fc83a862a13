#include <gtest/gtest.h>

#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/font/postscript_completion.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"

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

}  // namespace
}  // namespace fontlib
