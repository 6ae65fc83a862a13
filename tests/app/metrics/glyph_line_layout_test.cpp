// The glyph line's walk: origins with and without kerning, the first glyph's overhang, the
// view's length, the bounds used to magnify, the magnification steps and the drag clamp.
#include "app/metrics/glyph_line_layout.h"

#include <gtest/gtest.h>

#include <map>

namespace app::metrics {
namespace {

constexpr Fixed U(int32_t units) { return units * 65536; }

LineGlyph Glyph(int32_t code, int32_t advance, int32_t left, int32_t right) {
  return {code, U(advance), Rect{U(left), U(-10), U(right), U(700)}, false};
}

PairKerning Pairs(std::map<std::pair<int32_t, int32_t>, int32_t> pairs) {
  return [pairs](int32_t l, int32_t r) -> std::optional<Fixed> {
    const auto it = pairs.find({l, r});
    if (it == pairs.end()) return std::nullopt;
    return U(it->second);
  };
}

TEST(GlyphLineLayout, OriginsAddAdvancesAndAppliedKerning) {
  // "AVA" with A-V kerned by -80 and V-A by -60; the first A's ink starts 5 left of its origin.
  const std::vector<LineGlyph> line = {Glyph('A', 600, -5, 605), Glyph('V', 580, 0, 580), Glyph('A', 600, -5, 605)};
  const PairKerning kerning = Pairs({{{'A', 'V'}, -80}, {{'V', 'A'}, -60}});
  EXPECT_EQ(LineOrigins(line, kerning, true), (std::vector<Fixed>{U(25), U(545), U(1065)}));
  EXPECT_EQ(LineOrigins(line, kerning, false), (std::vector<Fixed>{U(25), U(625), U(1205)}));
  EXPECT_EQ(LineOrigins(line, {}, true), LineOrigins(line, kerning, false));  // no dictionary: no pairs
  EXPECT_TRUE(LineOrigins({}, kerning, true).empty());

  // Length: margin 40, overhang 5, advances (the last at least its ink's right edge 605), kerning.
  EXPECT_EQ(LineLength(line, kerning, true, 0), U(40 + 5 + 600 + 580 + 605 - 140));
  EXPECT_EQ(LineLength(line, kerning, false, 0), U(40 + 5 + 600 + 580 + 605));
  EXPECT_EQ(LineLength(line, kerning, true, U(5000)), U(5000));

  // Bounds of the whole line from x = 0, and of one glyph placed at its origin.
  EXPECT_EQ(LineBounds(line, kerning, true, U(30000), -1), (Rect{0, U(-10), U(5 + 600 + 580 + 600 - 140), U(700)}));
  EXPECT_EQ(LineBounds(line, kerning, true, U(30000), 1), (Rect{U(525), U(-10), U(1105), U(700)}));
  const Rect empty = LineBounds({}, kerning, true, U(30000), -1);
  EXPECT_LT(empty.right, empty.left);
}

TEST(GlyphLineLayout, MagnificationStepsAndTheDragClamp) {
  struct Step {
    int32_t menu;
    Fixed current, scale;
  };
  const Step steps[] = {
      {0, U(3), 32768},      {8, U(3), U(128)},     {10, U(3), U(4)},        {10, U(4), U(8)},
      {10, U(128), U(128)},  {11, U(3), U(2)},      {11, U(2), U(1)},        {11, 32768, 32768},
      {5, U(1), U(16)},      {7, U(1), U(64)},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.menu);
    EXPECT_EQ(MagnifyScale(s.menu, s.current), s.scale) << s.current;
  }
  EXPECT_EQ(MagnifyIndex(U(16)), 5);
  EXPECT_EQ(MagnifyIndex(U(3)), -1);  // between steps: no tick
  EXPECT_EQ(WheelZoomScale(U(2), 1), U(3));
  EXPECT_EQ(WheelZoomScale(U(100), 1), U(128));
  EXPECT_EQ(WheelZoomScale(U(1) / 2 + 100, -1), 32768);
  EXPECT_EQ(WheelZoomScale(U(2), 0), U(2));
  // A 1000 × 1000 box in a 600 × 1200 frame: 600 / 1200 = 0.5.
  EXPECT_EQ(FitScale(Rect{0, 0, U(1000), U(1000)}, U(600), U(1200)), 32768);
  EXPECT_EQ(FitScale(Rect{0, 0, U(100), U(100)}, U(600), U(1200)), U(5));

  struct Clamp {
    int32_t base, high, low, delta, kept;
  };
  const Clamp clamps[] = {{500, 1000, 0, -700, -500}, {500, 1000, 0, 700, 500}, {500, 1000, 0, 20, 20},
                          {-100, 1000, -1000, -950, -900}};
  for (const Clamp& c : clamps) {
    EXPECT_EQ(ClampDelta(U(c.base), U(c.high), U(c.low), U(c.delta)), U(c.kept)) << c.delta;
  }
}

}  // namespace
}  // namespace app::metrics
