// The own scan converter against Cairo's fill without antialiasing, glyph by glyph over
// DejaVuSans at 64 pixels (every fifth glyph). Both sample pixel centres; ours rounds points to
// whole pixels first and flattens curves to within a pixel of their chords, so where the
// outline crosses a row or a column the two may differ by a pixel. Tolerance per glyph: the
// differing pixels stay within the outline's row and column crossings (one pixel each).
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "canvas_test_env.h"
#include "glyph_paths.h"
#include "ui/framework/canvas/path_fill.h"
#include "ui/framework/canvas/screen_path.h"
#include "winapi/gdi.h"

namespace ui::framework::testing {
namespace {

constexpr int kSide = 128;

void AppendToCairo(cairo_t* cr, ObjRef path) {
  PathVisitor v;
  const auto d = [](Fixed f) { return f / 65536.0; };
  v.move = [&](Fixed x, Fixed y) { cairo_move_to(cr, d(x), d(y)); };
  v.line = [&](Fixed x, Fixed y) { cairo_line_to(cr, d(x), d(y)); };
  v.curve = [&](Fixed a, Fixed b, Fixed c, Fixed e, Fixed f, Fixed g) {
    cairo_curve_to(cr, d(a), d(b), d(c), d(e), d(f), d(g));
  };
  v.close = [&] { cairo_close_path(cr); };
  MPathForAll(path, nullptr, v);
}

using FillAgreement = CanvasTest;

TEST_F(FillAgreement, DejaVuSansGlyphsMatchCairosAliasedFill) {
  GlyphOutlines font(kDejaVuSans, 64, 5);
  ASSERT_GT(font.Outlines().size(), 500u) << "fonts-dejavu-core is missing";
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kSide, kSide);
  const ScanClip clip{0, 0, kSide, kSide};
  int checked = 0, worstExcess = 0;
  double totalDiff = 0, totalArea = 0;
  for (const FT_Outline& outline : font.Outlines()) {
    const ObjRef path = font.ToPath(outline, 24, 96);
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    AppendToCairo(cr, path);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    HRGN region = RegionFromScanlines(ScanPath(path, nullptr, false, clip));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    int diff = 0, crossings = 0, area = 0;
    for (int y = 0; y < kSide; ++y) {
      bool previous = false;
      for (int x = 0; x < kSide; ++x) {
        const bool cairoIn = data[y * stride + x] != 0;
        const bool ours = PtInRegion(region, x, y) != 0;
        diff += cairoIn != ours;
        area += cairoIn;
        crossings += cairoIn != previous;
        previous = cairoIn;
      }
      crossings += previous;
    }
    for (int x = 0; x < kSide; ++x) {
      bool previous = false;
      for (int y = 0; y < kSide; ++y) {
        const bool cairoIn = data[y * stride + x] != 0;
        crossings += cairoIn != previous;
        previous = cairoIn;
      }
      crossings += previous;
    }
    DeleteObject(region);
    SendFree(path);
    EXPECT_LE(diff, crossings) << "glyph " << checked;
    worstExcess = std::max(worstExcess, diff - crossings);
    totalDiff += diff;
    totalArea += area;
    ++checked;
  }
  cairo_surface_destroy(surface);
  RecordProperty("glyphs", checked);
  RecordProperty("worst_excess_over_tolerance", worstExcess);
  std::printf("fill agreement: %d glyphs, %.2f%% of covered pixels differ, worst excess %d\n", checked,
              100.0 * totalDiff / std::max(totalArea, 1.0), worstExcess);
}

}  // namespace
}  // namespace ui::framework::testing
