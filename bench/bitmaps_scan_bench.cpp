// Scan-converts every glyph of DejaVuSans at 12, 16, 24, 64 and 72 pixels per em (plain
// scaling, the whole rendering: maps, flattening, spans, dropout pass, minimising) as a strike
// update renders them, and renders the same pixel-space outlines with FreeType's
// FT_Outline_Get_Bitmap in monochrome. Outlines are loaded and converted once, before timing.
// Each run reports glyphs per second; ours also reports FreeType's time over ours
// ("ratio_vs_freetype", above 1 when faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

#include "tests/model/bitmaps/freetype_judge.h"

namespace {

using namespace bitmaps;

const JudgedFont& Font() {
  static const JudgedFont font = LoadJudgedFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  return font;
}

struct Prepared {
  std::vector<std::vector<ScanContour>> pixels;
  std::vector<FreeTypeJob> jobs;
};

const Prepared& PreparedAt(int ppem) {
  static std::map<int, Prepared> cache;
  auto [it, fresh] = cache.try_emplace(ppem);
  if (!fresh) return it->second;
  ScanContext& context = CurrentScanContext();
  const Fixed scale = FixedDivide(ppem << 16, Font().font.em);
  for (const ScanGlyph& g : Font().glyphs) {
    PrepareGrid(context, g, Font().font, scale, kScanNoGrid);
    it->second.pixels.push_back(MapToPixels(context, g.contours));
    it->second.jobs.push_back(PrepareFreeType(it->second.pixels.back()));
  }
  return it->second;
}

double FreeTypeSeconds(int ppem) {
  std::vector<FreeTypeJob> jobs = PreparedAt(ppem).jobs;
  const auto start = std::chrono::steady_clock::now();
  for (int pass = 0; pass < 3; ++pass) {
    for (FreeTypeJob& job : jobs) RunFreeType(job);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 3;
}

void BM_ScanConverter(benchmark::State& state) {
  const int ppem = static_cast<int>(state.range(0));
  ScanStrike strike{ppem, ppem * 4 / 5, ppem / 5};
  const double freetype = FreeTypeSeconds(ppem);
  double ours = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const ScanGlyph& g : Font().glyphs) benchmark::DoNotOptimize(RenderOutline(g, Font().font, strike, kScanNoGrid));
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(Font().glyphs.size()));
  state.counters["ratio_vs_freetype"] = freetype / (ours / double(state.iterations()));
}
BENCHMARK(BM_ScanConverter)->Arg(12)->Arg(16)->Arg(24)->Arg(64)->Arg(72)->Unit(benchmark::kMillisecond);

void BM_FreeTypeMono(benchmark::State& state) {
  std::vector<FreeTypeJob> jobs = PreparedAt(static_cast<int>(state.range(0))).jobs;
  for (auto _ : state) {
    for (FreeTypeJob& job : jobs) RunFreeType(job);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(jobs.size()));
}
BENCHMARK(BM_FreeTypeMono)->Arg(12)->Arg(16)->Arg(24)->Arg(64)->Arg(72)->Unit(benchmark::kMillisecond);

}  // namespace
