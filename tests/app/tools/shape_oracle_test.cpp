// The drawn shapes judged against the analytic ones: a rounded rectangle, an ellipse and a
// five-point star as the tools build them, filled by FreeType, against Cairo's fill of the
// exact shape (true circular arcs, the ellipse, the star's vertices from sines and cosines) at
// one pixel per unit — 1000 pixels per em. No pixel's coverage may differ by half or more.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <functional>

#include "app/tools/ngon_tool.h"
#include "app/tools/shape_paths.h"
#include "geometry/engine/bez_path.h"
#include "model/paths/engine_adapters.h"
#include "model/paths/path_messages.h"
#include "tests/app/tools/tools_test_support.h"
#include "tests/geometry/freetype_raster.h"

namespace {

using namespace app::tools;

constexpr RasterFrame kFrame{{0, 0, 1000, 1000}, 1.0, 2};

GrayRaster CairoFill(const std::function<void(cairo_t*)>& shape) {
  const int side = 1000 + 2 * kFrame.margin;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, side, side);
  cairo_t* cr = cairo_create(surface);
  // Glyph units, y up, into pixel rows from the top.
  cairo_translate(cr, kFrame.margin, side - kFrame.margin);
  cairo_scale(cr, 1, -1);
  shape(cr);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  GrayRaster r{side, side, std::vector<uint8_t>(size_t(side) * side)};
  const int stride = cairo_image_surface_get_stride(surface);
  const uint8_t* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < side; ++y) std::copy_n(data + y * stride, side, r.coverage.begin() + size_t(y) * side);
  cairo_surface_destroy(surface);
  return r;
}

GrayRaster FreeTypeFill(ObjRef path) {
  BezPath* engine = BezPathNew();
  PathToEngine(engine, path);
  GrayRaster r = RasterizePath(engine, kFrame, false);
  BezPathFree(engine);
  return r;
}

void ExpectSameFill(ObjRef path, const std::function<void(cairo_t*)>& shape, const char* name) {
  const GrayRaster got = FreeTypeFill(path), want = CairoFill(shape);
  ASSERT_EQ(got.coverage.size(), want.coverage.size()) << name;
  int differing = 0, inked = 0;
  for (size_t i = 0; i < got.coverage.size(); ++i) {
    inked += want.coverage[i] > 128;
    differing += std::abs(int(got.coverage[i]) - int(want.coverage[i])) >= 128;
  }
  EXPECT_GT(inked, 10000) << name;
  EXPECT_EQ(differing, 0) << name;
}

TEST_F(ToolsTest, DrawnShapesFillLikeTheirAnalyticShapes) {
  const ObjRef rect = RoundRectShapePath({U(100), U(100)}, {U(700), U(500)}, U(60));
  ExpectSameFill(rect, [](cairo_t* cr) {
    const double x0 = 100, y0 = 100, x1 = 700, y1 = 500, r = 60;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - r, y0 + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x1 - r, y1 - r, r, 0, M_PI / 2);
    cairo_arc(cr, x0 + r, y1 - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x0 + r, y0 + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
  }, "rounded rectangle");
  SendFree(rect);

  const ObjRef oval = OvalShapePath({U(100), U(200)}, {U(900), U(700)});
  ExpectSameFill(oval, [](cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, 500, 450);
    cairo_scale(cr, 400, 250);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
  }, "ellipse");
  SendFree(oval);

  const ObjRef star = NGonUnitPath({true, 5, true, 0});
  XformRecord place{};
  NGonTransform(U(500), U(500), U(400), 0, place);
  PathTransform(star, place);
  ExpectSameFill(star, [](cairo_t* cr) {
    const double inner = std::sin(18 * M_PI / 180) / std::sin(126 * M_PI / 180);  // 0.382
    for (int i = 0; i < 10; ++i) {
      const double a = i * M_PI / 5, r = 400 * (i % 2 ? inner : 1.0);
      cairo_line_to(cr, 500 + r * std::sin(a), 500 + r * std::cos(a));
    }
    cairo_close_path(cr);
  }, "star");
  SendFree(star);
}

}  // namespace
