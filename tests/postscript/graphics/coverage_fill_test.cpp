// Paths filled through the glyph rasteriser against Cairo's own anti-aliased fill of the same
// path, colour and clip: the two agree within the few levels their edge arithmetic differs.
#include "postscript/graphics/coverage_fill.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "graphics_test_env.h"
#include "postscript/graphics/canvas.h"
#include "postscript/graphics/coverage_raster.h"

namespace graphics::testing {
namespace {

GraphicsPath Star() {
  GraphicsPath p;
  p.Move({F(50), F(5)});
  p.Line({F(78.5), F(92)});
  p.Line({F(4.5), F(38.2)});
  p.Line({F(95.5), F(38.2)});
  p.Line({F(21.5), F(92)});
  p.Close();
  p.Move({F(-20), F(60)});  // a curved lobe reaching off the surface's left side
  p.Curve({F(10), F(40)}, {F(30), F(110)}, {F(-20), F(80)});
  p.Close();
  return p;
}

std::shared_ptr<GraphicsClip> PathClip() {
  GraphicsPath oval;
  oval.Move({F(10), F(50)});
  oval.Curve({F(10), F(20)}, {F(90), F(20)}, {F(90), F(50)});
  oval.Curve({F(90), F(80)}, {F(10), F(80)}, {F(10), F(50)});
  oval.Close();
  return ClipToPath(nullptr, oval, false);
}

struct FillCase {
  const char* what;
  CoverageColour colour;
  bool even_odd;
  std::shared_ptr<GraphicsClip> clip;
  cairo_format_t format;
  double offset_x = 0, offset_y = 0;  // the surfaces' device offset
};

TEST(CoverageFill, AgreesWithCairosFillOfTheSamePath) {
  const FillCase cases[] = {
      {"black, winding", {0, 0, 0, 1}, false, nullptr, CAIRO_FORMAT_RGB24},
      {"black, even-odd", {0, 0, 0, 1}, true, nullptr, CAIRO_FORMAT_RGB24},
      {"translucent orange on a 32-bit surface with alpha", {1, 0.5, 0, 0.6}, false, nullptr, CAIRO_FORMAT_ARGB32},
      {"clipped to a rectangle", {0.2, 0.4, 0.8, 1}, false, ClipToRect(nullptr, Rect{F(20.5), F(10), F(70), F(60.25)}),
       CAIRO_FORMAT_RGB24},
      {"clipped to an oval path", {0, 0, 0, 1}, true, PathClip(), CAIRO_FORMAT_RGB24},
      {"on a surface whose user origin lies at a device offset", {0, 0, 0, 1}, false, nullptr, CAIRO_FORMAT_RGB24, 7, -3},
      {"clipped to whole pixels at a device offset", {0, 0.5, 0, 1}, false,
       ClipToRect(nullptr, Rect{F(20), F(10), F(70), F(60)}), CAIRO_FORMAT_RGB24, -5, 4},
      {"clipped to an oval at a device offset", {0, 0, 0, 1}, false, PathClip(), CAIRO_FORMAT_RGB24, 3, 6},
  };
  const GraphicsPath star = Star();
  for (const FillCase& c : cases) {
    cairo_surface_t* ours = cairo_image_surface_create(c.format, 100, 100);
    cairo_surface_t* judge = cairo_image_surface_create(c.format, 100, 100);
    for (cairo_surface_t* s : {ours, judge}) {
      cairo_t* cr = cairo_create(s);
      cairo_set_source_rgba(cr, 0.9, 1, 0.8, 0.7);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_paint(cr);
      cairo_destroy(cr);
      cairo_surface_set_device_offset(s, c.offset_x, c.offset_y);
    }
    ASSERT_TRUE(FillPathCoverage(ours, star, c.clip.get(), c.colour, c.even_odd)) << c.what;
    cairo_t* cr = cairo_create(judge);
    ApplyClip(cr, c.clip.get());
    AppendPath(cr, star);
    cairo_set_source_rgba(cr, c.colour.red, c.colour.green, c.colour.blue, c.colour.alpha);
    cairo_set_fill_rule(cr, c.even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(ours);
    cairo_surface_flush(judge);
    int far_pixels = 0;
    long total = 0;
    const int stride = cairo_image_surface_get_stride(ours);
    const int channels = c.format == CAIRO_FORMAT_ARGB32 ? 4 : 3;
    for (int y = 0; y < 100; ++y) {
      const auto* a = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(ours) + y * stride);
      const auto* b = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(judge) + y * stride);
      for (int x = 0; x < 100; ++x) {
        int worst = 0;
        for (int k = 0; k < channels; ++k) {
          const int off = std::abs(int((a[x] >> (8 * k)) & 0xFF) - int((b[x] >> (8 * k)) & 0xFF));
          worst = std::max(worst, off);
          total += off;
        }
        far_pixels += worst > 24;
      }
    }
    // Cairo samples each pixel on a grid where the rasteriser measures the area exactly, and
    // where edges cross inside a pixel the rasteriser fills by the pixel's mean winding (as
    // FreeType's does): the star's five inner corners may differ more.
    EXPECT_LE(far_pixels, 5) << c.what;
    EXPECT_LT(double(total) / (100 * 100 * channels), 0.6) << c.what;
    cairo_surface_destroy(ours);
    cairo_surface_destroy(judge);
  }
}

// Opaque solid runs of every length from 1 to 40, each a rectangle of whole pixels on a row
// of its own starting at a column of each alignment, fill exactly their own pixels in the
// colour and leave the pixels beside them as they were.
TEST(CoverageFill, FillsSolidRunsOfEveryLengthExactly) {
  constexpr int kWidth = 60, kRows = 40;
  constexpr uint32_t kBackground = 0x00E0C0A0, kColour = 0x00336699;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kRows);
  cairo_surface_flush(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  auto pixel = [&](int x, int y) -> uint32_t& {
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) + y * stride)[x];
  };
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kWidth; ++x) pixel(x, y) = kBackground;
  }
  cairo_surface_mark_dirty(surface);
  for (int length = 1; length <= kRows; ++length) {
    const int y = length - 1, left = 5 + length % 4;
    GraphicsPath bar;
    bar.Move({F(left), F(y)});
    bar.Line({F(left + length), F(y)});
    bar.Line({F(left + length), F(y + 1)});
    bar.Line({F(left), F(y + 1)});
    bar.Close();
    ASSERT_TRUE(FillPathCoverage(surface, bar, nullptr, {0.2, 0.4, 0.6, 1}, false));
  }
  cairo_surface_flush(surface);
  for (int y = 0; y < kRows; ++y) {
    const int length = y + 1, left = 5 + length % 4;
    for (int x = 0; x < kWidth; ++x) {
      const bool inside = x >= left && x < left + length;
      EXPECT_EQ(pixel(x, y) & 0x00FFFFFF, inside ? kColour : kBackground) << "run of " << length << ", column " << x;
    }
  }
  cairo_surface_destroy(surface);
}

// Every pixel a fill reaches gets "over" of the colour by the pixel's coverage in the
// rasteriser's own mask, each channel rounded to the nearest level: the star (whose points
// sit at every alignment to the pixel groups the compositor blends together) and a band
// running off the surface's right side (whose pixels beyond its last edge take one coverage),
// filled over a background of many levels in colours opaque and translucent.
TEST(CoverageFill, EveryPixelGetsTheColourOverItByItsMaskCoverage) {
  constexpr int kSize = 101;
  GraphicsPath shape = Star();
  shape.Move({F(30.3), F(60.6)});
  shape.Line({F(140), F(61.2)});
  shape.Line({F(140), F(70.9)});
  shape.Line({F(30.3), F(69.4)});
  shape.Close();
  CoverageRaster raster;
  const auto trace = [&](CoverageRaster& r) {
    r.Begin(0, 0, kSize, kSize);
    for (const PathElement& e : shape.Elements()) {
      const auto x = [&](int i) { return e.p[i].x / 65536.0; };
      const auto y = [&](int i) { return e.p[i].y / 65536.0; };
      if (e.op == PathOp::kMove) r.MoveTo(x(0), y(0));
      if (e.op == PathOp::kLine) r.LineTo(x(0), y(0));
      if (e.op == PathOp::kCurve) r.CubicTo(x(0), y(0), x(1), y(1), x(2), y(2));
      if (e.op == PathOp::kClose) r.Close();
    }
  };
  const CoverageColour colours[] = {{0.2, 0.4, 0.6, 1}, {1, 0.5, 0.25, 0.6}, {0.1, 0.9, 0.3, 0.02}};
  for (const bool even_odd : {false, true}) {
    std::vector<uint8_t> mask(size_t{kSize} * kSize);
    trace(raster);
    raster.Finish(even_odd ? CoverageRule::kEvenOdd : CoverageRule::kNonZero, mask.data(), kSize);
    for (const CoverageColour& c : colours) {
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
      cairo_surface_flush(surface);
      const int stride = cairo_image_surface_get_stride(surface);
      const auto pixel = [&](int x, int y) -> uint32_t& {
        return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) + y * stride)[x];
      };
      // Premultiplied: no channel above the pixel's alpha.
      std::vector<uint32_t> before(size_t{kSize} * kSize);
      for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
          const uint32_t a = 255 - (x * 7 + y * 3) % 64, r = (x * 5) % (a + 1), g = (y * 11) % (a + 1), b = (x + y) % (a + 1);
          pixel(x, y) = before[size_t(y) * kSize + x] = a << 24 | r << 16 | g << 8 | b;
        }
      }
      cairo_surface_mark_dirty(surface);
      ASSERT_TRUE(FillPathCoverage(surface, shape, nullptr, c, even_odd));
      cairo_surface_flush(surface);
      const auto level = [](double v) { return std::lround(std::clamp(v, 0.0, 1.0) * 255); };
      const long alpha = level(c.alpha);
      const long solid[4] = {level(c.blue * c.alpha), level(c.green * c.alpha), level(c.red * c.alpha), alpha};
      int wrong = 0;
      for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
          const long cover = mask[size_t(y) * kSize + x];
          const long keep = 255 - std::lround(alpha * cover / 255.0);
          const uint32_t was = before[size_t(y) * kSize + x];
          uint32_t want = 0;
          for (int ch = 0; ch < 4; ++ch) {
            const long under = (was >> (8 * ch)) & 0xFF;
            want |= uint32_t(std::lround(solid[ch] * cover / 255.0) + std::lround(under * keep / 255.0)) << (8 * ch);
          }
          if (pixel(x, y) != want && ++wrong <= 5) {
            ADD_FAILURE() << "colour alpha " << c.alpha << (even_odd ? ", even-odd" : ", winding") << ", pixel (" << x
                          << ", " << y << ") of coverage " << cover << ": " << std::hex << pixel(x, y) << " for " << want;
          }
        }
      }
      cairo_surface_destroy(surface);
    }
  }
}

// Surfaces that are not 32-bit images, and paths reaching over more pixels than the
// rasteriser keeps cells for, are left to Cairo.
TEST(CoverageFill, LeavesWhatItCannotDrawOn) {
  cairo_surface_t* a8 = cairo_image_surface_create(CAIRO_FORMAT_A8, 10, 10);
  EXPECT_FALSE(FillPathCoverage(a8, Star(), nullptr, {0, 0, 0, 1}, false));
  cairo_surface_destroy(a8);
  cairo_surface_t* large = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2100, 2100);
  GraphicsPath all;
  all.Move({F(0), F(0)});
  all.Line({F(2100), F(0)});
  all.Line({F(2100), F(2100)});
  all.Close();
  EXPECT_FALSE(FillPathCoverage(large, all, nullptr, {0, 0, 0, 1}, false));
  EXPECT_TRUE(FillPathCoverage(large, Star(), nullptr, {0, 0, 0, 1}, false));
  cairo_surface_destroy(large);
}

}  // namespace
}  // namespace graphics::testing
