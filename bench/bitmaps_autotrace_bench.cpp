// Auto Trace over every glyph of DejaVu Sans rendered one bit deep by FreeType at 200 pixels
// per em: each iteration traces every region boundary of every glyph and fits it with the
// Normal preset, as the Auto Trace command does for a background bitmap (the glyph's
// conversion to outline commands left out). The counter "glyphs_per_second" is the rate.
// Where potrace's library was found at configure time, the same bitmaps are traced by it in
// the same run (its default parameters, the bitmaps converted to its layout before timing):
// "ratio_vs_potrace" is potrace's processor time over ours, above 1 when ours is faster.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/path_hash.h"
#include "model/bitmaps/contour_tracer.h"
#include "model/bitmaps/mono_bitmap.h"
#include "model/paths/autotrace_options.h"
#include "model/paths/paths.h"
#include "runtime/core/object.h"
#include "runtime/numeric/xform.h"
#if QUILL_HAVE_POTRACE
#include "tests/model/bitmaps/potrace_peer.h"
#endif
#include "tests/support/builtin_fit_record.h"

namespace {

constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kPixelsPerEm = 200;
constexpr int16_t kUserEm = 1000, kEm = 125;

// Every glyph of the font with ink, as one-bit bitmaps placed at their pixel positions.
std::vector<bitmaps::MonoBitmap> RenderedGlyphs() {
  std::vector<bitmaps::MonoBitmap> glyphs;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) return glyphs;
  if (FT_New_Face(library, kDejaVuSans, 0, &face) == 0 && FT_Set_Pixel_Sizes(face, 0, kPixelsPerEm) == 0) {
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
      if (FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING) != 0) continue;
      const FT_Bitmap& b = face->glyph->bitmap;
      if (b.width == 0 || b.rows == 0) continue;
      const int left = face->glyph->bitmap_left, top = face->glyph->bitmap_top - 1;
      const bitmaps::GlyphRect box{left * bitmaps::kWhole, (top - int(b.rows) + 1) * bitmaps::kWhole,
                                   (left + int(b.width) - 1) * bitmaps::kWhole, top * bitmaps::kWhole};
      bitmaps::MonoBitmap pixels(&box);
      for (unsigned r = 0; r < b.rows; ++r)
        for (unsigned c = 0; c < b.width; ++c)
          if (b.buffer[r * b.pitch + c / 8] & (0x80 >> (c % 8))) pixels.Row(int(r))[c / 8] |= uint8_t(0x80 >> (c % 8));
      glyphs.push_back(std::move(pixels));
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return glyphs;
}

CurveFitParams NormalParams() {
  CurveFitParams p = quill::testing::BuiltInFitRecord();
  ScaleFitParams(p, kUserEm, kEm);
  ApplyAutotraceOptions(p, AutotraceOptions{});
  return p;
}

void TraceEveryGlyph(benchmark::State& state) {
  RegisterPathClasses();
  const std::vector<bitmaps::MonoBitmap> glyphs = RenderedGlyphs();
  if (glyphs.empty()) {
    state.SkipWithError("cannot render the font");
    return;
  }
  const CurveFitParams params = NormalParams();
  XformRecord back{};
  XformSetScale(back, FixedDivide(kEm << 16, kUserEm << 16), FixedDivide(kEm << 16, kUserEm << 16));
  bitmaps::TraceContext context;
  int64_t traced = 0, contours = 0;
  uint64_t hash = bench::kPathHashStart;
  bool first = true;
  double best = 1e30;
  for (auto _ : state) {
    const double start = bench::CpuSeconds();
    for (size_t i = 0; i < glyphs.size(); ++i) {
      bitmaps::TraceBitmapContours(context, glyphs[i], params, {kUserEm, kEm}, back, int32_t(i), {}, [&](ObjRef path) {
        ++contours;
        if (first) hash = bench::HashTriples(hash, path);
        ObjectFree(path);
      });
      ++traced;
    }
    best = std::min(best, bench::CpuSeconds() - start);
    first = false;
  }
  std::fprintf(stderr, "hash of every traced triple: %016" PRIx64 "\n", hash);
#if QUILL_HAVE_POTRACE
  std::vector<bitmaps::PotraceImage> images;
  for (const bitmaps::MonoBitmap& g : glyphs) images.emplace_back(g);
  int64_t potrace_contours = 0;
  const double potrace = bench::BestSeconds(
      [&] {
        potrace_contours = 0;
        for (const bitmaps::PotraceImage& image : images) potrace_contours += bitmaps::PotraceTrace(image, nullptr);
      },
      3);
  state.counters["potrace_glyphs_per_second"] = double(images.size()) / potrace;
  state.counters["potrace_contours_per_glyph"] = double(potrace_contours) / double(images.size());
  state.counters["ratio_vs_potrace"] = potrace / best;
#else
  std::fprintf(stderr, "libpotrace was not found at configure time: no comparison with potrace\n");
#endif
  state.counters["glyphs_per_second"] = benchmark::Counter(double(traced), benchmark::Counter::kIsRate);
  state.counters["glyphs"] = double(glyphs.size());
  state.counters["contours_per_glyph"] = traced > 0 ? double(contours) / double(traced) : 0;
}
// Three rounds, so that the best of ours is taken as potrace's is.
BENCHMARK(TraceEveryGlyph)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
