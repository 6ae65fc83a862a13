// The scan converter against FreeType's monochrome renderer on every glyph of two real
// fonts, both given the same pixel-space outline (plain scaling, 1/64-pixel coordinates).
// FreeType runs without dropout control, so pixels the dropout pass adds count as
// differences, and it inks a pixel whose centre lies exactly on an edge on every side where
// the scan lines here take the bottom and right edges only. The test prints how many
// pixels differ per glyph and which way, and holds the share of glyphs within two pixels
// above the level these rules and the flattening into chords of up to 2 pixels leave.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "freetype_judge.h"

namespace bitmaps {
namespace {

constexpr Fixed kPixelUnit = 0x10000;

Fixed RoundToPixel(Fixed v) { return (v + kPixelUnit / 2) & ~Fixed{0xFFFF}; }

struct Tally {
  int glyphs = 0, within_two = 0;
  long extra = 0, missing = 0;
  std::map<int, int> histogram;  // mismatch bucket -> glyphs
};

int Bucket(int n) { return n <= 2 ? n : n <= 5 ? 5 : n <= 10 ? 10 : 11; }

Tally Compare(const JudgedFont& font, int ppem) {
  Tally t;
  ScanContext& context = CurrentScanContext();
  const Fixed scale = FixedDivide(ppem * kPixelUnit, font.font.em);
  for (const ScanGlyph& g : font.glyphs) {
    PrepareGrid(context, g, font.font, scale, kScanNoGrid);
    const std::vector<ScanContour> pixels = QuantizeToFreeType(MapToPixels(context, g.contours));
    const GlyphRect box{RoundToPixel(context.x_map.Map(g.box.left)), RoundToPixel(context.y_map.Map(g.box.bottom)),
                        RoundToPixel(context.x_map.Map(g.box.right)) + kPixelUnit, RoundToPixel(context.y_map.Map(g.box.top))};
    const MonoBitmap ours = FillPixelContours(context, pixels, box, ScanPaint::kFill);
    const MonoBitmap judge = FreeTypeRender(pixels);
    int differ = 0;
    auto visit = [&](const MonoBitmap& a, const MonoBitmap& b, long& count) {
      for (int r = 0; r < a.Rows(); ++r) {
        for (int c = 0; c < a.Columns(); ++c) {
          const int x = a.LeftPixel() + c, y = a.TopPixel() - r;
          if (a.At(x, y) && !b.At(x, y)) ++count, ++differ;
        }
      }
    };
    visit(ours, judge, t.extra);
    visit(judge, ours, t.missing);
    ++t.glyphs;
    if (differ <= 2) ++t.within_two;
    ++t.histogram[Bucket(differ)];
  }
  return t;
}

TEST(FreeTypeAgreement, MostGlyphsWithinTwoPixelsAndDistributionPrinted) {
  const std::string fonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                               "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"};
  for (const std::string& path : fonts) {
    const JudgedFont font = LoadJudgedFont(path);
    ASSERT_GT(font.glyphs.size(), 100u) << path;
    for (int ppem : {12, 16, 24, 72}) {
      const Tally t = Compare(font, ppem);
      std::printf("%s %3d px: %d glyphs, %d within 2 px (%.2f%%); pixels only ours %ld, only FreeType's %ld;",
                  path.substr(path.rfind('/') + 1).c_str(), ppem, t.glyphs, t.within_two,
                  100.0 * t.within_two / t.glyphs, t.extra, t.missing);
      for (auto [bucket, n] : t.histogram) {
        std::printf(" %s%d:%d", bucket == 11 ? ">" : bucket == 5 ? "3-" : bucket == 10 ? "6-" : "",
                    bucket == 11 ? 10 : bucket, n);
      }
      std::printf("\n");
      EXPECT_GE(t.within_two * 100, t.glyphs * 55) << path << " at " << ppem;
    }
  }
}

}  // namespace
}  // namespace bitmaps
