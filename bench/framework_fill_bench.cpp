// Fills every glyph of DejaVuSans at 64 pixels through a framework canvas (`MPathFill` on the
// focused window canvas: the simple-path test, the own scan converter into a region and the
// region painted), and renders the same outlines with FreeType's FT_Outline_Render into a
// grey bitmap of the same size. Paths are built once, before timing; each fill starts from
// an empty region cache. The ratio of the two rates is printed as a counter of the first.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "postscript/graphics/graphics_state.h"
#include "tests/ui/framework/glyph_paths.h"
#include "ui/framework/canvas/canvas.h"
#include "ui/framework/canvas/path_fill.h"
#include "ui/framework/canvas/screen_path.h"
#include "ui/framework/framework_context.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace {

using ui::framework::testing::GlyphOutlines;
constexpr int kSize = 96, kPixels = 64;
constexpr double kOriginX = 16, kBaseline = 72;

GlyphOutlines& Font() {
  static GlyphOutlines font(ui::framework::testing::kDejaVuSans, kPixels);
  return font;
}

double& FreeTypeRate() {
  static double rate = 0;
  return rate;
}

void FreeTypeOutlineRender(benchmark::State& state) {
  GlyphOutlines& font = Font();
  std::vector<unsigned char> pixels(kSize * kSize);
  FT_Bitmap bitmap{};
  bitmap.rows = kSize;
  bitmap.width = kSize;
  bitmap.pitch = kSize;
  bitmap.buffer = pixels.data();
  bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
  bitmap.num_grays = 256;
  FT_Raster_Params params{};
  params.target = &bitmap;
  params.flags = FT_RASTER_FLAG_AA;
  int64_t glyphs = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (FT_Outline& outline : font.Outlines()) {
      std::memset(pixels.data(), 0, pixels.size());
      FT_Outline_Translate(&outline, FT_Pos(kOriginX * 64), FT_Pos((kSize - kBaseline) * 64));
      FT_Outline_Render(font.Library(), &outline, &params);
      FT_Outline_Translate(&outline, -FT_Pos(kOriginX * 64), -FT_Pos((kSize - kBaseline) * 64));
      ++glyphs;
    }
    benchmark::DoNotOptimize(pixels[48 * kSize + 48]);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  FreeTypeRate() = glyphs / seconds;
  state.counters["glyphs/s"] =
      benchmark::Counter(double(font.Outlines().size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(FreeTypeOutlineRender)->Unit(benchmark::kMillisecond);

void FrameworkCanvasFill(benchmark::State& state) {
  GlyphOutlines& font = Font();
  winapi::headless::UseHeadless();
  winapi::headless::SetScreenSize(kSize, kSize);
  ui::framework::RegisterFrameworkClasses();
  graphics::GInit(32);
  const auto canvas = ui::framework::NewWindowCanvas(GetDesktopWindow());
  graphics::GSetCanvas(canvas);
  graphics::GSetGray(0);
  std::vector<ObjRef> paths;
  for (const FT_Outline& outline : font.Outlines()) paths.push_back(font.ToPath(outline, kOriginX, kBaseline));
  int64_t glyphs = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (ObjRef path : paths) {
      if (HRGN cached = ui::framework::MPathCachedRegion(path)) {
        DeleteObject(cached);
        ui::framework::MPathSetCachedRegion(path, nullptr, false);
      }
      ui::framework::MPathFill(path, false, nullptr);
      ++glyphs;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["glyphs/s"] =
      benchmark::Counter(double(paths.size()), benchmark::Counter::kIsIterationInvariantRate);
  if (FreeTypeRate() > 0) state.counters["ratio_to_freetype"] = (glyphs / seconds) / FreeTypeRate();
  for (ObjRef path : paths) SendFree(path);
  graphics::GShutdown();
}
BENCHMARK(FrameworkCanvasFill)->Unit(benchmark::kMillisecond);

}  // namespace
