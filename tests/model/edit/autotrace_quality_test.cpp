// The quality of Auto trace on real glyphs: the letters and digits of a TrueType and of a
// Type 1 font, rendered one bit deep at 200 pixels per em, are traced with the Normal and the
// Tight preset; the traced contours are rendered again and compared with the source pixels
// by their intersection over union, beside potrace's trace of the same pixels where its
// library was found at configure time.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "geometry/engine/bez_path.h"
#include "model/bitmaps/contour_tracer.h"
#include "model/bitmaps/mono_bitmap.h"
#include "model/paths/autotrace_options.h"
#include "model/paths/engine_adapters.h"
#include "runtime/numeric/xform.h"
#include "tests/geometry/freetype_raster.h"
#include "tests/geometry/glyph_outlines.h"
#include "tests/model/edit/edit_environment.h"
#include "tests/support/builtin_fit_record.h"
#if QUILL_HAVE_POTRACE
#include "tests/model/bitmaps/potrace_peer.h"
#endif

namespace autotrace_quality_test {
namespace {

constexpr double kPixelsPerEm = 200;
constexpr int kMargin = 4;
constexpr uint8_t kInked = 128;
// A new font's units per em and its em in the internal units: traced points are taken 8 times
// finer than the pixels and brought back by the transform.
constexpr int16_t kUserEm = 1000, kEm = 125;
constexpr const char* kCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";


struct FontFacts {
  double units_per_em = 0;
  std::vector<unsigned> indices;  // of kCharacters, 0 when missing
};

FontFacts ReadFontFacts(const std::string& path) {
  FontFacts facts;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) return facts;
  if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
    facts.units_per_em = face->units_per_EM;
    for (const char* c = kCharacters; *c; ++c) facts.indices.push_back(FT_Get_Char_Index(face, FT_ULong(*c)));
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return facts;
}

GlyphOutline Scaled(GlyphOutline g, double s) {
  for (GlyphContour& c : g.contours) {
    c.start = {c.start.x * s, c.start.y * s};
    for (BezCurve& k : c.segments) {
      for (BezPoint* p : {&k.p0, &k.p1, &k.p2, &k.p3}) *p = {p->x * s, p->y * s};
    }
  }
  return g;
}

BezBox BoxOf(const GlyphOutline& g) {
  BezBox b{1e9, 1e9, -1e9, -1e9};
  for (const GlyphContour& c : g.contours) {
    for (const BezCurve& k : c.segments) {
      for (const BezPoint& p : {k.p0, k.p1, k.p2, k.p3}) {
        b = {std::min(b.min_x, p.x), std::min(b.min_y, p.y), std::max(b.max_x, p.x), std::max(b.max_y, p.y)};
      }
    }
  }
  return b;
}

bitmaps::MonoBitmap PixelsOf(const GrayRaster& source) {
  const int w = source.width, h = source.height;
  const bitmaps::GlyphRect bounds{0, 0, (w - 1) << 16, (h - 1) << 16};
  bitmaps::MonoBitmap pixels(&bounds);
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      if (source.coverage[size_t(row) * w + col] >= kInked) pixels.Pixel(col << 16, (h - 1 - row) << 16, bitmaps::kModeSet);
    }
  }
  return pixels;
}

// Auto Trace's contours of the pixels, in the pixels' own frame.
BezPath* OursTraced(const bitmaps::MonoBitmap& pixels, const AutotraceOptions& options, int32_t glyph) {
  CurveFitParams params = quill::testing::BuiltInFitRecord();
  ScaleFitParams(params, kUserEm, kEm);
  ApplyAutotraceOptions(params, options);
  XformRecord back_to_pixels{};
  XformSetScale(back_to_pixels, FixedDivide(kEm << 16, kUserEm << 16), FixedDivide(kEm << 16, kUserEm << 16));
  BezPath* traced = BezPathNew();
  bitmaps::TraceContext context;
  bitmaps::TraceBitmapContours(context, pixels, params, {kUserEm, kEm}, back_to_pixels, glyph, {}, [&](ObjRef path) {
    PathToEngine(traced, path);
    SendFree(path);
  });
  return traced;
}

// The traced contours rendered over the same pixel box as the source and by the non-zero rule,
// as a font fills its glyphs, against the source pixels: the comparison measures the placement
// and the contours' directions as well as the fit. Frees the path.
double IoU(const GrayRaster& source, BezPath* traced) {
  const GrayRaster back = RasterizePath(traced, {{0, 0, double(source.width), double(source.height)}, 1.0, 0}, false);
  BezPathFree(traced);
  int both = 0, either = 0;
  for (size_t i = 0; i < source.coverage.size(); ++i) {
    const bool a = source.coverage[i] >= kInked, b = back.coverage[i] >= kInked;
    both += a && b;
    either += a || b;
  }
  return either > 0 ? double(both) / either : 1.0;
}

#if QUILL_HAVE_POTRACE
// potrace's contours of the same pixels, in the same frame; no contours when it fails.
BezPath* PotraceTraced(const bitmaps::MonoBitmap& pixels) {
  BezPath* traced = BezPathNew();
  EXPECT_GE(bitmaps::PotraceTrace(bitmaps::PotraceImage(pixels), traced), 0);
  return traced;
}
#endif

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

long Under(const std::vector<double>& v, double limit) {
  return std::count_if(v.begin(), v.end(), [&](double x) { return x < limit; });
}

// The glyphs where Auto Trace falls furthest below potrace, worst first.
void PrintFurthestBelow(const char* preset, const std::vector<double>& ours, const std::vector<double>& peer,
                        const std::string& characters) {
  std::vector<size_t> order(ours.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ours[a] - peer[a] < ours[b] - peer[b]; });
  std::printf("  %s furthest below potrace:", preset);
  for (size_t i = 0; i < std::min<size_t>(order.size(), 8); ++i) {
    std::printf(" %c %+.4f", characters[order[i]], ours[order[i]] - peer[order[i]]);
  }
  std::printf("\n");
}

class AutotraceQuality : public ::testing::TestWithParam<const char*> {};

TEST_P(AutotraceQuality, TracedGlyphsCoverTheirPixels) {
  const FontFacts facts = ReadFontFacts(GetParam());
  const std::vector<GlyphOutline> glyphs = LoadGlyphOutlines(GetParam());
  if (glyphs.empty() || facts.units_per_em <= 0) GTEST_SKIP() << "no " << GetParam();
  AutotraceOptions normal, tight;
  tight.mode = kAutotraceAdvanced;
  tight.preset = kPresetTight;
  std::vector<double> normal_iou, tight_iou, potrace_iou;
  std::string traced_characters;
  for (size_t k = 0; k < facts.indices.size(); ++k) {
    const auto found = std::find_if(glyphs.begin(), glyphs.end(), [&](const GlyphOutline& g) { return g.index == facts.indices[k]; });
    if (found == glyphs.end()) continue;
    const GlyphOutline g = Scaled(*found, kPixelsPerEm / facts.units_per_em);
    BezPath* source_path = BezPathNew();
    AppendGlyph(source_path, g, 0, 0);
    const GrayRaster source = RasterizePath(source_path, {BoxOf(g), 1.0, kMargin}, false);
    BezPathFree(source_path);
    const bitmaps::MonoBitmap pixels = PixelsOf(source);
    normal_iou.push_back(IoU(source, OursTraced(pixels, normal, int32_t(kCharacters[k]))));
    tight_iou.push_back(IoU(source, OursTraced(pixels, tight, int32_t(kCharacters[k]))));
    traced_characters += kCharacters[k];
#if QUILL_HAVE_POTRACE
    potrace_iou.push_back(IoU(source, PotraceTraced(pixels)));
    std::printf("%c  Normal %.4f  Tight %.4f  potrace %.4f\n", kCharacters[k], normal_iou.back(), tight_iou.back(),
                potrace_iou.back());
#else
    std::printf("%c  Normal %.4f  Tight %.4f\n", kCharacters[k], normal_iou.back(), tight_iou.back());
#endif
  }
  std::printf("%s: median Normal %.4f Tight %.4f, least Normal %.4f Tight %.4f, under 0.97 Normal %ld Tight %ld\n",
              GetParam(), Median(normal_iou), Median(tight_iou), *std::min_element(normal_iou.begin(), normal_iou.end()),
              *std::min_element(tight_iou.begin(), tight_iou.end()), Under(normal_iou, 0.97), Under(tight_iou, 0.97));
#if QUILL_HAVE_POTRACE
  std::printf("  potrace: median %.4f, least %.4f, under 0.97 %ld\n", Median(potrace_iou),
              *std::min_element(potrace_iou.begin(), potrace_iou.end()), Under(potrace_iou, 0.97));
  PrintFurthestBelow("Normal", normal_iou, potrace_iou, traced_characters);
  PrintFurthestBelow("Tight", tight_iou, potrace_iou, traced_characters);
#else
  std::printf("  libpotrace was not found at configure time: no comparison with potrace\n");
#endif
  EXPECT_EQ(normal_iou.size(), 62u);
  EXPECT_GE(Median(normal_iou), 0.98);
  EXPECT_GE(Median(tight_iou), 0.98);
  EXPECT_GE(*std::min_element(normal_iou.begin(), normal_iou.end()), 0.97);
  EXPECT_GE(*std::min_element(tight_iou.begin(), tight_iou.end()), 0.97);
}

INSTANTIATE_TEST_SUITE_P(Fonts, AutotraceQuality,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"));

}  // namespace
}  // namespace autotrace_quality_test
