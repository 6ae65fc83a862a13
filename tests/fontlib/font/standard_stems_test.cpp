/*
 * Checks how FONT::Autohint derives standard stem widths from the hints of a font's glyphs.
 * AddStems supplies the samples, one stem per glyph, and the tests read the chosen widths back
 * from the font info, the first master and the TrueType stem list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "font_fixtures.h"
#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"

namespace fontlib {
namespace {

// One glyph per width, carrying a horizontal stem of that width.
void AddStems(FONT& font, const std::vector<int16_t>& widths, bool horizontal = true) {
  for (int16_t w : widths) {
    GLYPH* g = testing::AppendNamed(font, nullptr);
    g->hints = new HINTS(1);
    // A reference to the member itself, so that a list created here is stored in the hints.
    HINTS_STEMS*& list = horizontal ? g->hints->horizontal : g->hints->vertical;
    if (list == nullptr) list = new HINTS_STEMS(1);
    STEM* s = list->At(0);
    s->position = 0;
    s->width = w;
  }
}

std::vector<int16_t> Samples() {
  // 24 samples with 15 distinct widths: 80 five times, 82 four times, 120 three times, and twelve
  // single ones.
  std::vector<int16_t> w = {80, 80, 80, 80, 80, 82, 82, 82, 82, 120, 120, 120};
  for (int16_t extra : {30, 31, 33, 40, 45, 50, 55, 60, 65, 70, 150, 160}) w.push_back(extra);
  return w;
}

TEST(StandardStems, MostFrequentDistinctWidths) {
  FONT font(0);
  font.masters.records[0].stdHW = 11;
  AddStems(font, Samples());
  font.Autohint(0, 6, 6, 0, nullptr);
  // 15 distinct widths / 5 allow three candidates: 80, 82 and 120. 82 lies only 2 from the more
  // frequent 80 and is left out.
  ASSERT_EQ(font.info.stemSnapHCount, 2);
  EXPECT_EQ(font.masters.records[0].stemSnapH[0], 80);
  EXPECT_EQ(font.masters.records[0].stemSnapH[1], 120);
  EXPECT_EQ(font.masters.records[0].stdHW, 80);
  EXPECT_EQ(font.info.stemSnapVCount, 0);
  ASSERT_EQ(font.ttInfo.hStems.count, 2);
  EXPECT_STREQ(font.ttInfo.hStems.data[0].name, "Y: 80");
  font.Autohint(0, 6, 6, 0, nullptr);
  EXPECT_EQ(font.ttInfo.hStems.count, 2);  // no repeated stems
}

TEST(StandardStems, TooFewSamplesOrGhostsChooseNothing) {
  FONT font(0);
  font.masters.records[0].stdHW = 11;
  std::vector<int16_t> few = Samples();
  // The 16 samples left still hold 7 distinct widths, enough for 7 / 5 = 1 candidate, so it is the
  // sample count that prevents a choice.
  few.resize(16);
  AddStems(font, few);
  font.Autohint(0, 6, 6, 0, nullptr);
  EXPECT_EQ(font.info.stemSnapHCount, 0);
  EXPECT_EQ(font.masters.records[0].stdHW, 11);
  FONT ghosts(0);
  // In Type 1 hints a width of -21 marks a single edge, not a measured stem.
  AddStems(ghosts, std::vector<int16_t>(20, -21));
  ghosts.Autohint(0, 6, 6, 0, nullptr);
  EXPECT_EQ(ghosts.info.stemSnapHCount, 0);
  FONT narrow(0);  // four distinct widths: 4 / 5 candidates
  AddStems(narrow, {80, 80, 80, 80, 80, 90, 90, 90, 90, 100, 100, 100, 100, 110, 110, 110, 110}, false);
  narrow.Autohint(0, 6, 6, 0, nullptr);
  EXPECT_EQ(narrow.info.stemSnapVCount, 0);
}

}  // namespace
}  // namespace fontlib
