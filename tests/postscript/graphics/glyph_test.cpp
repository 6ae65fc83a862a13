// Fills and strokes of real glyph outlines agree with FreeType's rendering of the same
// outlines.
#include <cmath>

#include "glyph_outlines.h"
#include "graphics_test_env.h"
#include "postscript/graphics/path_painting.h"

namespace graphics::testing {
namespace {

constexpr int kSize = 96, kPixels = 64;
constexpr double kOriginX = 16, kBaseline = 72;

struct Fonts {
  const char* path;
  int step;  // a sample of the glyphs keeps the test quick under the sanitizers
};
const Fonts kFonts[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 37},
    {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", 11},
    {"/usr/share/fonts/opentype/urw-base35/NimbusRoman-Italic.otf", 13},
};

class GlyphPainting : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    canvas = std::make_shared<ImageCanvas>(kSize, kSize);
    GSetCanvas(canvas);
  }
  // Coverage of what the state painted, 0..255 (black ink on white).
  std::vector<uint8_t> Painted() {
    std::vector<uint8_t> out;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) out.push_back(uint8_t(255 - (canvas->PixelAt(x, y) & 0xFF)));
    return out;
  }
};

// Pixels whose coverage differs by more than half (and whose reference coverage is not near
// one half), and the ink of the reference.
std::pair<int, int> Differences(const std::vector<uint8_t>& painted, const std::vector<uint8_t>& reference) {
  int differ = 0, ink = 0;
  for (size_t i = 0; i < painted.size(); ++i) {
    const bool clear = std::abs(int(reference[i]) - 128) > 64;
    differ += clear && std::abs(int(painted[i]) - int(reference[i])) > 128;
    ink += reference[i] > 128;
  }
  return {differ, ink};
}

TEST_F(GlyphPainting, FillsAgreeWithFreeType) {
  for (const Fonts& font : kFonts) {
    GlyphSource source(font.path, kPixels);
    ASSERT_TRUE(source.ok()) << font.path << " (installed by scripts/setup)";
    int glyphs = 0, differ = 0, ink = 0;
    for (bool antialiased : {false, true}) {
      SetDrawFlag(antialiased);
      for (long g = 1; g < source.GlyphCount(); g += font.step) {
        if (!source.Load(g)) continue;
        canvas->Clear();
        source.BuildPath(kOriginX, kBaseline);
        GFill();
        // Both sides judged against FreeType's exact coverage: an edge pixel may go either way,
        // so only pixels that are clearly inside or outside count.
        const auto [d, i] = Differences(Painted(), source.Render(kSize, kSize, kOriginX, kBaseline, true));
        EXPECT_LE(d, 2 + i / 50) << font.path << " glyph " << g << (antialiased ? " antialiased" : "");
        differ += d, ink += i, ++glyphs;
      }
    }
    EXPECT_GT(glyphs, 40) << font.path;
    EXPECT_LT(differ, ink / 200) << font.path;  // under half a percent of the ink overall
  }
}

TEST_F(GlyphPainting, StrokesAgreeWithFreeTypesStroker) {
  GlyphSource source(kFonts[0].path, kPixels);
  ASSERT_TRUE(source.ok());
  SetDrawFlag(1);
  GSetLineCap(1);
  GSetLineJoin(1);
  GSetLineWidth(F(3));
  int glyphs = 0;
  for (long g = 1; g < source.GlyphCount(); g += 61) {
    if (!source.Load(g)) continue;
    canvas->Clear();
    source.BuildPath(kOriginX, kBaseline);
    GStroke();
    const auto [d, i] = Differences(Painted(), source.RenderStroke(kSize, kSize, kOriginX, kBaseline, 3));
    EXPECT_LE(d, 3 + i / 25) << "glyph " << g;
    ++glyphs;
  }
  EXPECT_GT(glyphs, 40);
}

}  // namespace
}  // namespace graphics::testing
