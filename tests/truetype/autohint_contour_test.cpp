#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fontlib/glyph/glyph_hints.h"
#include "tests/truetype/hinting_fixtures.h"

namespace fontlib {
namespace {

using testing::AddNodes;
using testing::NodeSpec;
using testing::SetHints;

struct StemHint {
  int32_t direction;  // kHorizontal: y position and width; kVertical: x
  int16_t position, width;
};

// A glyph of the given nodes and stem hints in a font of zones (0, 15) and (700, 12),
// horizontal stems 80 and vertical stems 80 and 120, autohinted with the mask.
struct Hinted {
  FONT font{0};
  GLYPH glyph;
  TTH_INTERPRETER it;

  Hinted(const std::vector<NodeSpec>& nodes, const std::vector<StemHint>& stems, int16_t advance,
         int32_t mask = 0xFF07, uint16_t unitsPerEm = 1000) {
    SetHints(font, unitsPerEm, {{0, 15}}, {{700, 12}}, {{80, {0, 0, 0, 0}}},
             {{80, {0, 0, 0, 0}}, {120, {0, 0, 0, 0}}});
    for (const NodeSpec& n : nodes) AddNodes(glyph, {n});
    glyph.advances[0].x = advance;
    glyph.hints = new HINTS(glyph.masters);
    for (const StemHint& s : stems) {
      HINTS_STEMS* list = glyph.hints->Stems(s.direction);
      STEM* stem = list->At(list->count);
      stem->position = s.position;
      stem->width = s.width;
    }
    it.LoadFontHints(&font);
    it.LoadGlyph(&glyph);
    it.AutoHintContour(&glyph, mask);
  }

  std::vector<std::string> Listing() const {
    std::vector<std::string> out;
    for (int32_t i = 0; i < it.CommandCount(); ++i) {
      const TTH_COMMAND* c = it.Command(i);
      std::string line = TTH_COMMAND_MNEMONICS[c->code];
      for (int32_t j = 0; j < c->parameterCount; ++j)
        line += " " + std::to_string(c->parameters[j]);
      out.push_back(line);
    }
    return out;
  }
};

constexpr uint16_t AM = kNodeMove, AL = kNodeLine, AQ = kNodeQuadratic;

struct GoldenCase {
  const char* name;
  std::vector<NodeSpec> nodes;
  std::vector<StemHint> stems;
  int16_t advance;
  std::vector<std::string> expected;
};

// Stems at zones, a crossbar, two and three vertical stems, a round shape and a dot: each
// glyph's command list as the autohinter builds it (three equal stems get the origin chain,
// two similar stems the right anchor at the advance point).
TEST(TrueTypeAutohinter, GoldenCommandLists) {
  const std::vector<GoldenCase> cases = {
      {"H",
       {{AM, 0, 0},
        {AL, 80, 0},
        {AL, 80, 320},
        {AL, 320, 320},
        {AL, 320, 0},
        {AL, 400, 0},
        {AL, 400, 700},
        {AL, 320, 700},
        {AL, 320, 400},
        {AL, 80, 400},
        {AL, 80, 700},
        {AL, 0, 700}},
       {{kHorizontal, 21, -21},
        {kHorizontal, 700, -20},
        {kHorizontal, 320, 80},
        {kVertical, 0, 80},
        {kVertical, 320, 80}},
       480,
       {"ab 0 0", "ab 4 0", "at 6 0", "at 10 0", "dlv 2 9 0", "ah 12 0", "slh 12 0 -1 0",
        "slh 0 1 0 -1", "ah 13 0", "slh 13 5 -2 -1", "slh 5 4 0 -1", "slh 1 9 -1 -1",
        "slh 4 7 -1 -1"}},
      {"O",
       {{AM, 250, -10},
        {AQ, 480, -10},
        {AL, 480, 350},
        {AQ, 480, 710},
        {AL, 250, 710},
        {AQ, 20, 710},
        {AL, 20, 350},
        {AQ, 20, -10},
        {AM, 250, 70},
        {AQ, 100, 70},
        {AL, 100, 350},
        {AQ, 100, 630},
        {AL, 250, 630},
        {AQ, 400, 630},
        {AL, 400, 350},
        {AQ, 400, 70}},
       {{kHorizontal, -10, 80}, {kHorizontal, 630, 80}, {kVertical, 20, 80}, {kVertical, 400, 80}},
       500,
       {"ab 0 0", "slv 0 8 0 -1", "at 4 0", "slv 4 12 0 -1", "ah 16 0", "slh 16 6 -1 0",
        "slh 6 10 0 -1", "ah 17 0", "slh 17 2 -2 -1", "slh 2 14 0 -1"}},
      {"n",
       {{AM, 0, 0},
        {AL, 80, 0},
        {AL, 80, 420},
        {AL, 320, 420},
        {AL, 320, 0},
        {AL, 400, 0},
        {AL, 400, 500},
        {AL, 0, 500}},
       {{kHorizontal, 21, -21}, {kHorizontal, 420, 80}, {kVertical, 0, 80}, {kVertical, 320, 80}},
       480,
       {"ab 0 0", "ab 4 0", "dlv 2 7 0", "ah 8 0", "slh 8 0 -1 0", "slh 0 1 0 -1", "ah 9 0",
        "slh 9 6 -2 -1", "slh 6 3 0 -1"}},
      {"m",
       {{AM, 0, 0},
        {AL, 80, 0},
        {AL, 80, 420},
        {AL, 240, 420},
        {AL, 240, 0},
        {AL, 320, 0},
        {AL, 320, 420},
        {AL, 480, 420},
        {AL, 480, 0},
        {AL, 560, 0},
        {AL, 560, 500},
        {AL, 0, 500}},
       {{kHorizontal, 21, -21},
        {kHorizontal, 420, 80},
        {kVertical, 0, 80},
        {kVertical, 240, 80},
        {kVertical, 480, 80}},
       640,
       {"ah 12 0", "slh 12 0 -1 0", "slh 0 1 0 -1", "slh 0 3 -2 -1", "mdh 3 -8 23 23",
        "mdh 3 -8 19 19", "slh 3 6 0 -1", "slh 3 7 -2 -1", "mdh 7 -8 23 23", "mdh 7 -8 19 19",
        "slh 7 10 0 -1", "slh 10 13 -2 -1", "ab 0 0", "ab 4 0", "ab 8 0", "dlv 2 11 0",
        "slv 2 6 -1 -1"}},
      {"i",
       {{AM, 0, 0},
        {AL, 80, 0},
        {AL, 80, 500},
        {AL, 0, 500},
        {AM, 0, 600},
        {AL, 80, 600},
        {AL, 80, 700},
        {AL, 0, 700}},
       {{kHorizontal, 21, -21},
        {kHorizontal, 500, -20},
        {kHorizontal, 600, 100},
        {kVertical, 0, 80}},
       160,
       {"ab 0 0", "av 2 0", "at 6 0", "slv 6 4 0 -1", "dlh 0 1 0", "slh 0 4 -1 -1",
        "slh 1 5 -1 -1"}},
  };
  for (const GoldenCase& c : cases) {
    Hinted h(c.nodes, c.stems, c.advance);
    EXPECT_EQ(h.Listing(), c.expected) << c.name;
  }
}

bool Has(const std::vector<std::string>& listing, const std::string& line) {
  for (const std::string& l : listing)
    if (l == line) return true;
  return false;
}

// A bottom ghost at y = 0 claims the points within the tolerance: 7 units at 1000 units per
// em, 14 at 2048 (mask 0xFF07).
TEST(TrueTypeAutohinter, ToleranceFollowsTheMaskAndTheEm) {
  struct Case {
    uint16_t unitsPerEm;
    int16_t y;
    bool aligned;
  };
  for (const Case& c :
       {Case{1000, 7, true}, Case{1000, 8, false}, Case{2048, 14, true}, Case{2048, 15, false}}) {
    Hinted h({{AM, 0, 0},
              {AL, 100, 0},
              {AL, 100, 300},
              {AL, 200, 300},
              {AL, 200, c.y},
              {AL, 300, c.y},
              {AL, 300, 600},
              {AL, 0, 600}},
             {{kHorizontal, 21, -21}}, 400, 0xFF07, c.unitsPerEm);
    EXPECT_EQ(Has(h.Listing(), "ab 4 0"), c.aligned) << c.unitsPerEm << " " << c.y;
  }
}

// Two vertical stems use the two-stem rule when their widths differ by at most half the
// narrower (80 and 120), else the general rule (80 and 130: two double links).
TEST(TrueTypeAutohinter, TwoStemRuleNeedsSimilarWidths) {
  for (int16_t second : {120, 130}) {
    Hinted h({{AM, 0, 0},
              {AL, 80, 0},
              {AL, 80, 300},
              {AL, 300, 300},
              {AL, 300, 0},
              {AL, static_cast<int16_t>(300 + second), 0},
              {AL, static_cast<int16_t>(300 + second), 600},
              {AL, 0, 600}},
             {{kVertical, 0, 80}, {kVertical, 300, second}}, 600);
    const std::vector<std::string> l = h.Listing();
    EXPECT_EQ(Has(l, "ah 8 0"), second == 120) << second;
    EXPECT_EQ(Has(l, "dlh 0 1 0"), second == 130) << second;
  }
}

TEST(TrueTypeAutohinter, LeavesGlyphsItCannotHintAlone) {
  {
    // No hints: the command list stays as it was.
    Hinted h({{AM, 0, 0}, {AL, 80, 0}, {AL, 80, 600}}, {}, 200);
    EXPECT_TRUE(h.Listing().empty());
    testing::Add(h.it, kTthALIGNV, {1, 0});
    h.it.AutoHintContour(&h.glyph, 0xFF07);
    EXPECT_EQ(h.Listing(), std::vector<std::string>{"av 1 0"});
  }
  {
    // A vertical hint spanning the whole advance of a wide glyph adds nothing.
    Hinted h({{AM, 0, 0}, {AL, 600, 0}, {AL, 600, 300}, {AL, 0, 300}}, {{kVertical, 0, 600}}, 600);
    EXPECT_TRUE(h.Listing().empty());
  }
  {
    // Points on top of each other and cusps: the extrema pass divides by no zero length.
    Hinted h({{AM, 0, 0},
              {AL, 0, 0},
              {AL, 300, 0},
              {AL, 300, 0},
              {AL, 150, 10},
              {AL, 300, 300},
              {AL, 0, 300}},
             {{kHorizontal, 0, 300}, {kVertical, 0, 300}}, 400);
    for (int32_t i = 0; i < h.it.CommandCount(); ++i)
      for (int32_t j = 0; j < h.it.Command(i)->parameterCount && j < 3; ++j)
        EXPECT_LT(h.it.Command(i)->parameters[j], 9) << h.Listing()[static_cast<size_t>(i)];
  }
}

// The three-stem rule needs bit 0x100 of the mask and the glyph's flag; without either, three
// stems fall to the general rule.
TEST(TrueTypeAutohinter, ThreeStemRuleNeedsTheMaskAndTheGlyphFlag) {
  const std::vector<NodeSpec> m = {{AM, 0, 0},   {AL, 80, 0},  {AL, 80, 420},  {AL, 240, 420},
                                   {AL, 240, 0}, {AL, 320, 0}, {AL, 320, 420}, {AL, 480, 420},
                                   {AL, 480, 0}, {AL, 560, 0}, {AL, 560, 500}, {AL, 0, 500}};
  const std::vector<StemHint> stems = {
      {kVertical, 0, 80}, {kVertical, 240, 80}, {kVertical, 480, 80}};
  Hinted withoutMask(m, stems, 640, 0xFE07);
  EXPECT_FALSE(Has(withoutMask.Listing(), "ah 12 0"));
  EXPECT_TRUE(Has(withoutMask.Listing(), "dlh 0 1 0"));
}

}  // namespace
}  // namespace fontlib
