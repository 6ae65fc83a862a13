// The glyph line's picture: each glyph's ink lands at its origin on the baseline at the line's
// scale, kerning moves the glyph after the pair, glyphs outside the view are not drawn, and
// the selected glyph's metric lines are drawn at its origin and its advance, dotted in
// half-transparent grey; in vertical mode the glyphs lie turned by 90°.
#include "app/metrics/glyph_line_drawing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "tests/support/dib_surface.h"
#include "ui/framework/canvas/gdiplus_helpers.h"
#include "ui/framework/canvas/marker_images.h"
#include "winapi/gdi.h"
#include "winapi/headless.h"

namespace app::metrics {
namespace {

using quill::testing::DibSurface;

constexpr int kWidth = 400, kHeight = 200;
constexpr Fixed kUnit = 65536;

// A glyph whose ink is a square from x 100 to 500 and y 0 to 400, advance 600.
bitmaps::PreviewGlyph Square() {
  bitmaps::PreviewGlyph g;
  bitmaps::ScanContour c;
  c.start = {100 * kUnit, 0};
  for (const auto& [x, y] : {std::pair{500, 0}, {500, 400}, {100, 400}, {100, 0}}) {
    c.segments.push_back({false, {}, {}, {x * kUnit, y * kUnit}});
  }
  g.contours.push_back(c);
  g.box = {100 * kUnit, 0, 500 * kUnit, 400 * kUnit};
  g.width = 600 * kUnit;
  g.vertical_extent = 1000 * kUnit;
  g.ascent = 800 * kUnit;
  g.descent = 200 * kUnit;
  return g;
}

LinePicture ThreeSquares() {
  LinePicture p;
  for (int32_t code : {'A', 'V', 'A'}) {
    LineGlyph g;
    g.code = code;
    g.advance = 600 * kUnit;
    g.box = {100 * kUnit, 0, 500 * kUnit, 400 * kUnit};
    p.line.push_back(g);
    p.glyphs.push_back(Square());
    p.styles.push_back({});
  }
  p.ascent = 800 * kUnit;
  p.descent = 200 * kUnit;
  return p;
}

class GlyphLineDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winapi::headless::UseHeadless();
    surface_ = std::make_unique<DibSurface>(kWidth, kHeight);
    const RECT all{0, 0, kWidth, kHeight};
    FillRect(dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  void TearDown() override {
    surface_.reset();
    winapi::headless::Reset();
  }
  HDC dc() const { return surface_->dc(); }
  uint32_t Pixel(int x, int y) const { return surface_->Pixel(x, y); }
  bool Inked(int x, int y) const { return Pixel(x, y) == 0; }
  // A metric line over white in column x from row `from` to row `to`: one pixel on, one off,
  // the dots mid grey at half strength (0x7F over white, about 0xBF), nothing else there.
  bool DottedLine(int x, int from, int to) const {
    int dots = 0, gaps = 0;
    bool last_dot = false;
    for (int y = from; y < to; ++y) {
      const uint32_t p = Pixel(x, y);
      const bool dot = p != 0xFFFFFFu;
      const int r = int(p >> 16), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
      if (dot && (r != g || g != b || std::abs(r - 0xBF) > 2)) return false;
      if (dot && last_dot) return false;
      (dot ? dots : gaps) += 1;
      last_dot = dot;
    }
    return dots >= (to - from) / 2 - 1 && gaps >= (to - from) / 2 - 1;
  }
  std::unique_ptr<DibSurface> surface_;
  // At 0.1 pixels per unit, the line's x 0 at 20 and the baseline at 150, the second glyph
  // selected.
  static LineView SecondSelected() {
    LineView view;
    view.left = 20;
    view.baseline = 150;
    view.scale = 0.1;
    view.width = kWidth;
    view.height = kHeight;
    view.selected = 1;
    return view;
  }
};

// At 0.1 pixels per unit with the baseline at 150: the first square covers x 10..50 (plus the
// line's left), y 110..150; the second, kerned by -100 units, starts 10 pixels earlier than
// without kerning; the third lies beyond the view and is not drawn.
TEST_F(GlyphLineDrawingTest, GlyphsSitAtTheirOriginsOnTheBaseline) {
  const LinePicture picture = ThreeSquares();
  const std::vector<Fixed> origins = {0, 500 * kUnit, 3900 * kUnit};
  LineView view = SecondSelected();
  EXPECT_EQ(DrawGlyphLine(dc(), picture, origins, view), 2);
  struct Probe {
    int x, y;
    bool inked;
  };
  const Probe probes[] = {
      {35, 130, true},  {25, 130, false}, {35, 105, false},  // the first square and beside it
      {85, 130, true},  {77, 130, false}, {125, 130, false}, // the second: x 80..120 from origin 70
  };
  for (const Probe& p : probes) EXPECT_EQ(Inked(p.x, p.y), p.inked) << p.x << "," << p.y;
  // The selected glyph's metric lines: at its origin (70) and its advance (130) over the
  // view's height (their markers at the ends); the baseline guide across the view.
  EXPECT_TRUE(DottedLine(70, 20, 40));
  EXPECT_TRUE(DottedLine(130, 152, 168));
  EXPECT_EQ(Pixel(100, 20), 0xFFFFFFu);
  EXPECT_EQ(Pixel(71, 20), 0xFFFFFFu);
  EXPECT_EQ(Pixel(70, 2), 0xFFFFFFu) << "the lines stop short of the view's top";
  EXPECT_EQ(Pixel(5, 150), 0x8080E4u);
}

// Hidden guides leave the baseline white; hidden metric lines leave only their markers; the
// kerning line stands half way along the selected glyph's advance; a glyph selected but not
// for metric editing has no lines at all.
TEST_F(GlyphLineDrawingTest, GuidesMetricLinesAndTheKerningLineFollowTheirSwitches) {
  const LinePicture picture = ThreeSquares();
  const std::vector<Fixed> origins = {0, 500 * kUnit, 3900 * kUnit};
  LineView view = SecondSelected();
  view.guides = false;
  view.metric_lines = false;
  view.kerning_line = true;
  DrawGlyphLine(dc(), picture, origins, view);
  EXPECT_EQ(Pixel(5, 150), 0xFFFFFFu);
  EXPECT_EQ(Pixel(70, 60), 0xFFFFFFu);
  EXPECT_EQ(Pixel(70, 61), 0xFFFFFFu);
  EXPECT_EQ(Pixel(100, 60), 0xFFFFFFu);
  EXPECT_EQ(Pixel(100, 61), 0xFFFFFFu);
  view.metric_lines = true;
  DrawGlyphLine(dc(), picture, origins, view);
  EXPECT_TRUE(DottedLine(70, 60, 80));
  EXPECT_TRUE(DottedLine(100, 60, 80)) << "the kerning line at 70 + 60 / 2";
  // A selected glyph not taken for metric editing shows neither lines nor markers.
  const RECT all{0, 0, kWidth, kHeight};
  FillRect(dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  view.selected_for_editing = false;
  DrawGlyphLine(dc(), picture, origins, view);
  for (const int x : {70, 100, 130}) {
    for (const int y : {10, 60, 190}) EXPECT_EQ(Pixel(x, y), 0xFFFFFFu) << x << "," << y;
  }
}

// The side lines' markers carry the sides' letters: left and right on a horizontal line, top
// and bottom when the line shows vertical metrics. Each marker block of the drawn line equals
// the named image drawn alone at the same place, and not the other mode's image.
TEST_F(GlyphLineDrawingTest, SideMarkersNameTheSidesOfTheMode) {
  const LinePicture picture = ThreeSquares();
  const std::vector<Fixed> origins = {0, 500 * kUnit, 3900 * kUnit};
  // The marker block around the top end of the line at device x: the image, 9 by 13, is
  // centred 10 pixels below the view's top.
  const auto block = [](const DibSurface& surface, int x) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 22; ++y) {
      for (int dx = -8; dx <= 8; ++dx) pixels.push_back(surface.Pixel(x + dx, y));
    }
    return pixels;
  };
  const auto alone = [&](const char16_t* name, int x) {
    DibSurface surface(kWidth, kHeight);
    const RECT all{0, 0, kWidth, kHeight};
    FillRect(surface.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    std::unique_ptr<Gdiplus::Bitmap> image(ui::framework::LoadPNGResource(name));
    EXPECT_NE(image, nullptr) << "image resource missing";
    if (image == nullptr) return std::vector<uint32_t>{};
    const float left = float(x) - float(ui::framework::ImageWidth(image.get())) / 2;
    const float top = 10.0f - float(ui::framework::ImageHeight(image.get())) / 2;
    ui::framework::DrawGdiplusImage(surface.dc(), image.get(), left, top);
    return block(surface, x);
  };
  struct Case {
    bool vertical;
    const char16_t *first, *second, *other_first, *other_second;
  };
  const Case cases[] = {
      {false, u"MetricMarkerL", u"MetricMarkerR", u"MetricMarkerT", u"MetricMarkerB"},
      {true, u"MetricMarkerT", u"MetricMarkerB", u"MetricMarkerL", u"MetricMarkerR"},
  };
  for (const Case& c : cases) {
    const RECT all{0, 0, kWidth, kHeight};
    FillRect(dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    LineView view = SecondSelected();
    view.metric_lines = false;
    view.guides = false;
    view.vertical = c.vertical;
    DrawGlyphLine(dc(), picture, origins, view);
    // The selected glyph's origin at device x 70, its advance at 130.
    EXPECT_EQ(block(*surface_, 70), alone(c.first, 70)) << "vertical " << c.vertical;
    EXPECT_EQ(block(*surface_, 130), alone(c.second, 130)) << "vertical " << c.vertical;
    EXPECT_NE(block(*surface_, 70), alone(c.other_first, 70)) << "vertical " << c.vertical;
    EXPECT_NE(block(*surface_, 130), alone(c.other_second, 130)) << "vertical " << c.vertical;
  }
}

// In vertical mode the square (ink x 100..500, y 0..400) lies turned by 90° with its vertical
// top 800 at its origin: it covers line x 400..800 and y 100..500, so at 0.1 pixels per unit
// x 60..100 and y 100..140, where upright it would cover x 30..70 and y 110..150.
TEST_F(GlyphLineDrawingTest, VerticalModeTurnsTheGlyphs) {
  LinePicture picture = ThreeSquares();
  picture.glyphs[0] = TurnForVerticalLine(picture.glyphs[0], 800 * kUnit);
  const bitmaps::GlyphRect turned = picture.glyphs[0].box;
  EXPECT_EQ(turned, (bitmaps::GlyphRect{400 * kUnit, 100 * kUnit, 800 * kUnit, 500 * kUnit}));
  const std::vector<Fixed> origins = {0};
  LineView view = SecondSelected();
  view.vertical = true;
  view.selected = -1;
  EXPECT_EQ(DrawGlyphLine(dc(), picture, origins, view), 1);
  struct Probe {
    int x, y;
    bool inked;
  };
  const Probe probes[] = {
      {80, 120, true}, {65, 105, true}, {95, 135, true},    // the turned square
      {35, 145, false}, {55, 120, false}, {80, 145, false}, // where the upright one would be
  };
  for (const Probe& p : probes) EXPECT_EQ(Inked(p.x, p.y), p.inked) << p.x << "," << p.y;
}

TEST_F(GlyphLineDrawingTest, NothingIsDrawnWithoutAScale) {
  const LinePicture picture = ThreeSquares();
  const std::vector<Fixed> origins = {0, 600 * kUnit, 1200 * kUnit};
  LineView view;
  view.width = kWidth;
  view.height = kHeight;
  EXPECT_EQ(DrawGlyphLine(dc(), picture, origins, view), 0);
  EXPECT_EQ(Pixel(30, 100), 0xFFFFFFu);
}

}  // namespace
}  // namespace app::metrics
