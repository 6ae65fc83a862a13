// The render memo gives what the scan converter draws for the same input, and any change of
// the input (a point, a curve, a stem, a zone, a component, the font's or the strike's
// measures, the options, the paint) is drawn anew.
#include "model/bitmaps/render_memo.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/model/bitmaps/pixel_test_support.h"

namespace bitmaps {
namespace {

using namespace bitmaps::testing;

struct Input {
  ScanGlyph glyph;
  ScanFont font{F(1000), F(800), F(200), F(100)};
  ScanStrike strike{20, 16, 4};
  uint32_t options = 0;
  ScanPaint paint = ScanPaint::kFill;
};

// A stem 100 units wide, a bowl to its right drawn with two curves and a width of 600, on a
// grid with a stem and zones of its own.
Input Letter() {
  Input in;
  ScanGlyph& g = in.glyph;
  g.contours.push_back({{F(100), F(0)},
                        {{false, {}, {}, {F(100), F(700)}},
                         {false, {}, {}, {F(200), F(700)}},
                         {false, {}, {}, {F(200), F(0)}},
                         {false, {}, {}, {F(100), F(0)}}}});
  g.contours.push_back({{F(250), F(100)},
                        {{true, {F(250), F(400)}, {F(550), F(400)}, {F(550), F(100)}},
                         {true, {F(550), F(-100)}, {F(250), F(-100)}, {F(250), F(100)}}}});
  g.box = {F(100), F(-50), F(550), F(700)};
  g.width = F(600);
  g.x_stems = {{F(100), F(200), F(100)}};
  g.y_stems = {{F(0), F(80), F(80)}};
  g.zones = {F(710), F(800), F(-10), F(0), F(-200)};
  return in;
}

ScanResult Fresh(const Input& in) { return RenderOutline(in.glyph, in.font, in.strike, in.options, in.paint); }
ScanResult Remembered(const Input& in) {
  return RenderOutlineRemembered(in.glyph, in.font, in.strike, in.options, in.paint);
}
bool Same(const ScanResult& a, const ScanResult& b) { return a.bitmap == b.bitmap && a.width == b.width; }

TEST(RenderMemo, EveryChangeOfTheInputIsDrawnAnew) {
  struct Case {
    const char* what;
    std::function<void(Input&)> change;
  };
  const Case cases[] = {
      {"a point of a line moved", [](Input& in) { in.glyph.contours[0].segments[1].to.x = F(150); }},
      {"a curve's control point moved", [](Input& in) { in.glyph.contours[1].segments[0].c1.y = F(650); }},
      {"a curve made a line", [](Input& in) { in.glyph.contours[1].segments[0].curve = false; }},
      {"a contour left out", [](Input& in) { in.glyph.contours.pop_back(); }},
      {"the advance", [](Input& in) { in.glyph.width = F(700); }},
      {"a stem's fitted width", [](Input& in) { in.glyph.x_stems[0].width = F(140); }},
      {"a zone", [](Input& in) { in.glyph.zones[0] = F(660); }},
      {"a component", [](Input& in) { in.glyph.components.push_back(Letter().glyph); }},
      {"the font's em", [](Input& in) { in.font.em = F(800); }},
      {"the strike's size", [](Input& in) { in.strike.pixels_per_em = 24; }},
      {"no grid fitting", [](Input& in) { in.options = kScanNoGrid; }},
      {"the outline painted", [](Input& in) { in.paint = ScanPaint::kOutline; }},
  };
  ForgetRenderings();
  BeginRenderRound();
  const Input base = Letter();
  const ScanResult drawn = Remembered(base);
  ASSERT_TRUE(Same(drawn, Fresh(base)));
  ASSERT_FALSE(drawn.bitmap.HasNoPixels());
  for (const Case& c : cases) {
    Input changed = Letter();
    c.change(changed);
    const ScanResult fresh = Fresh(changed);
    EXPECT_FALSE(Same(fresh, drawn)) << c.what << ": the change must show for the case to tell anything";
    EXPECT_TRUE(Same(Remembered(changed), fresh)) << c.what;
    EXPECT_TRUE(Same(Remembered(base), drawn)) << c.what;  // the first input still gives its own
  }
  ForgetRenderings();
}

// The strike's ascent and descent count only for a glyph fitted into them: a glyph taller
// than the font is drawn anew for other extents, a plain one keeps its rendering.
TEST(RenderMemo, TheStrikeExtentsCountOnlyForAFittedGlyph) {
  ForgetRenderings();
  BeginRenderRound();
  Input tall = Letter();
  tall.glyph.contours[0].segments[0].to.y = tall.glyph.contours[0].segments[1].to.y = F(1000);
  tall.glyph.box.top = F(1000);
  tall.options = kScanFitToStrike;
  Input plain = Letter();
  const ScanResult tall_drawn = Remembered(tall), plain_drawn = Remembered(plain);
  for (Input* in : {&tall, &plain}) in->strike.ascent = 12, in->strike.descent = 8;
  EXPECT_FALSE(Same(Fresh(tall), tall_drawn));
  EXPECT_TRUE(Same(Remembered(tall), Fresh(tall)));
  EXPECT_TRUE(Same(Remembered(plain), Fresh(plain)));
  EXPECT_TRUE(Same(Remembered(plain), plain_drawn));
  ForgetRenderings();
}

// A rendering is kept through the round after the one that drew it, and the same input gives
// the same result from either round.
TEST(RenderMemo, ARenderingServesTheNextRound) {
  ForgetRenderings();
  const Input in = Letter();
  BeginRenderRound();
  const ScanResult first = Remembered(in);
  for (int round = 0; round < 3; ++round) {
    BeginRenderRound();
    EXPECT_TRUE(Same(Remembered(in), first)) << round;
  }
  ForgetRenderings();
}

// One input drawn at several strikes through one renderer gives at each what the converter
// draws there, while other inputs fill the memo between its strikes, and the next round finds
// every strike it drew.
TEST(RenderMemo, ARendererServesEveryStrikeOfItsInput) {
  ForgetRenderings();
  BeginRenderRound();
  const Input base = Letter();
  const ScanStrike strikes[] = {{20, 16, 4}, {24, 19, 5}, {12, 10, 2}};
  RememberedRenderer renderer(base.glyph, base.font, base.options, base.paint);
  std::vector<ScanResult> drawn;
  for (const ScanStrike& strike : strikes) {
    drawn.push_back(renderer.At(strike));
    Input at = base;
    at.strike = strike;
    EXPECT_TRUE(Same(drawn.back(), Fresh(at))) << strike.pixels_per_em;
    for (int width = 601; width < 700; ++width) {  // other inputs between the strikes
      Input other = Letter();
      other.glyph.width = F(width);
      Remembered(other);
    }
  }
  EXPECT_FALSE(Same(drawn[0], drawn[1]));
  BeginRenderRound();
  RememberedRenderer again(base.glyph, base.font, base.options, base.paint);
  for (size_t i = 0; i < drawn.size(); ++i) EXPECT_TRUE(Same(again.At(strikes[i]), drawn[i])) << i;
  ForgetRenderings();
}

}  // namespace
}  // namespace bitmaps
