// Sample pictures laid out line by line: kerning, the end-of-line code, wrapping at 1,656
// units, and the picture's size.
#include "ui/framework/services/sample_layout.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace ui::framework {
namespace {

// Whole units as 16.16 fixed point: U(1) is 65,536.
constexpr Fixed U(int v) { return v * 65536; }
constexpr int32_t kA = 'A', kV = 'V';

TEST(SampleLayouts, KerningEndOfLineAndWrappingSizeThePicture) {
  SampleFont font;
  font.em = U(1000);
  font.ascent = U(800);
  const std::map<std::pair<int32_t, int32_t>, Fixed> pairs{{{kA, kV}, U(80)}};
  // A positive kerning value pulls the glyphs together: the 80 for A then V is subtracted from the
  // line. A pair not in the map has no value at all.
  font.kerning = [&](int32_t previous, int32_t code) -> std::optional<Fixed> {
    const auto it = pairs.find({previous, code});
    if (it == pairs.end()) return std::nullopt;
    return it->second;
  };
  int pumps = 0;
  font.pump = [&] { ++pumps; };
  // Each glyph is its code, its advance and its number of contours; the end-of-line code has
  // neither advance nor contours.
  const SampleGlyph a{kA, U(600), 2}, v{kV, U(700), 1}, eol{kSampleEndOfLine, 0, 0};
  struct Case {
    const char* what;
    Fixed size;
    std::vector<SampleGlyph> glyphs;
    // Lines start at 20. In the third case two glyphs reach 20 + 600 + 600 = 1220 and a third
    // would reach 1820, past 1656, so it moves down and adds 800 to the height while the width
    // stays 1220.
    int32_t width, height;
  } cases[] = {
      {"one kerned line", U(1000), {a, v}, 20 + 600 - 80 + 700, 800 + 20},
      {"end of line: no advance, no kerning across", U(1000), {a, eol, v}, 20 + 700, 800 + 20 + 800},
      {"the third glyph would pass 1656", U(1000), {a, a, a}, 20 + 600 + 600, 800 + 20 + 800},
      {"half size", U(500), {a, v}, 20 + 300 - 40 + 350, 400 + 20},
      {"nothing", U(1000), {}, 0, 800 + 20},
  };
  for (const Case& c : cases) {
    const SampleSize size = LayoutSamplePicture(font, c.size, c.glyphs);
    EXPECT_EQ(size.width, c.width) << c.what;
    EXPECT_EQ(size.height, c.height) << c.what;
  }
  // Checked before the next layout, which uses the same font and would add to the count.
  EXPECT_EQ(pumps, 3 + 3 + 6 + 3) << "one pump per contour of each placed glyph";
  SampleLayout wrapped(font, U(1000));
  for (int i = 0; i < 3; ++i) wrapped.Place(a);
  EXPECT_EQ(wrapped.x(), U(20 + 600)) << "the wrapped glyph starts the next line at 20";
}

}  // namespace
}  // namespace ui::framework
