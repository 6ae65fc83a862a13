// The vertical metrics of CFF OpenType fonts: long metrics only up to the trailing run of one
// advance, origin records only for glyphs away from the default origin.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "tests/fontlib/formats/sample_font.h"
#include "truetype/vertical_metrics.h"

namespace fontlib::test::vertical {
namespace {

// Glyphs g0, g1, ... with vertical advances top - bottom, all tops at 880 unless given.
std::unique_ptr<FONT> FontOfAdvances(const std::vector<int16_t>& advances, int16_t otherTop = 880) {
  auto font = std::make_unique<FONT>(0);
  font->ttInfo.unitsPerEm = 1000;
  font->ttInfo.typoAscender = 880;
  font->ttInfo.typoLineGap = 0;
  font->ttInfo.lineGap = 90;
  for (size_t k = 0; k < advances.size(); ++k) {
    GLYPH* g = fontlib::testing::NewGlyph(("g" + std::to_string(k)).c_str(), 500);
    const int16_t top = k == 1 ? otherTop : 880;
    g->advances[0].y = top;
    g->bottoms[0] = static_cast<int16_t>(top - advances[k]);
    font->glyphs->Append(&g, 1);
  }
  return font;
}

std::vector<std::string> Names(size_t n) {
  std::vector<std::string> out;
  for (size_t k = 0; k < n; ++k) out.push_back("g" + std::to_string(k));
  return out;
}

uint16_t At16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }

TEST(VerticalMetrics, LongMetricsEndWhereTheLastRunOfOneAdvanceBegins) {
  const struct {
    std::vector<int16_t> advances;
    uint16_t longMetrics;
  } cases[] = {{{1000, 1000, 900, 900}, 3}, {{1000, 1000, 1000}, 1}, {{900, 1000}, 2}, {{700}, 1}};
  for (const auto& c : cases) {
    auto font = FontOfAdvances(c.advances);
    truetype::VerticalMetricsTables t = truetype::BuildVerticalMetrics(*font, Names(c.advances.size()));
    ASSERT_EQ(t.vhea.size(), 36u);
    EXPECT_EQ(At16(t.vhea, 34), c.longMetrics);
    EXPECT_EQ(t.vmtx.size(), 4u * c.longMetrics + 2u * (c.advances.size() - c.longMetrics));
    EXPECT_EQ(At16(t.vmtx, 0), static_cast<uint16_t>(c.advances[0]));
  }
}

TEST(VerticalMetrics, HeaderAndOriginRecords) {
  auto same = FontOfAdvances({1000, 1000});
  truetype::VerticalMetricsTables t = truetype::BuildVerticalMetrics(*same, Names(2));
  EXPECT_EQ(t.vorg, (std::vector<uint8_t>{0, 1, 0, 0, 0x03, 0x70, 0, 0})) << "8 bytes, no records";
  EXPECT_EQ(At16(t.vhea, 0), 1u);
  EXPECT_EQ(At16(t.vhea, 2), 0x1000u);
  EXPECT_EQ(static_cast<int16_t>(At16(t.vhea, 4)), 500);
  EXPECT_EQ(static_cast<int16_t>(At16(t.vhea, 6)), -500);
  EXPECT_EQ(At16(t.vhea, 8), 90u) << "the hhea line gap stands in for a typographic gap of 0";
  EXPECT_EQ(At16(t.vhea, 10), 1000u);
  EXPECT_EQ(At16(t.vhea, 20), 1u) << "caret slope run";
  auto moved = FontOfAdvances({1000, 1000, 1000}, 700);
  t = truetype::BuildVerticalMetrics(*moved, Names(3));
  EXPECT_EQ(t.vorg, (std::vector<uint8_t>{0, 1, 0, 0, 0x03, 0x70, 0, 1, 0, 1, 0x02, 0xBC}));
}

}  // namespace
}  // namespace fontlib::test::vertical
