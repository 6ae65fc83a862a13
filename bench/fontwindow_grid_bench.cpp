// The glyph grid of a font window whose client is 1466 x 790 pixels (the grid below the
// 45-pixel toolbar, beside the scroll bar), drawn headless into a 32-bit surface:
//   - GridRepaint256: a full repaint of a 256-slot font made from DejaVuSans, images cached;
//   - GridFirstPaint65536: the first paint of a 65,536-glyph font (every visible glyph rendered);
//   - GridScrollPages65536: scrolling that font page by page, each frame drawing a page of cells
//     not seen before.
//   - CellImagesFirstPage65536: the images alone of that page's cells, made from the outlines
//     (no grid drawn), beside FreeType ("ratio_vs_freetype");
//   - FreeTypeLoadRenderPage: FreeType loading and rendering (unhinted, anti-aliased) the glyphs
//     of that first page from the font file, at the cells' size (the em over 29 pixels), the
//     peer the first paint is measured against ("ratio_vs_freetype" on the first paint: above
//     1 when the grid is faster).
// "fps" is frames per second. Goals: repaint >= 60 fps, scrolling >= 30 fps, first paint >= 30 fps.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <time.h>

#include <chrono>
#include <cstdio>

#include "app/fontwindow/cell_images.h"
#include "app/fontwindow/grid_geometry.h"
#include "app/fontwindow/grid_painter.h"
#include "bench/fontwindow_grid_surface.h"
#include "tests/app/fontwindow/dejavu_font.h"

namespace {

using namespace fontwindow;
using bench::Ready;
using quill::testing::DibSurface;

constexpr int kClientWidth = 1466, kClientHeight = 790, kScrollBar = 17;

struct GridWindow {
  int32_t columns, width, height;
};
GridWindow WindowFor(int32_t max_chars) {
  const int32_t columns = GridColumns((kClientWidth - kScrollBar) * 65536);
  return {std::max(columns, MinimumColumns(max_chars)), kClientWidth - kScrollBar, kClientHeight - kToolbarHeight};
}

ObjRef LargeFont() {
  static ObjRef font = [] {
    Ready();
    const auto start = std::chrono::steady_clock::now();
    const auto made = testing::MakeDejaVuFont(32, 255, 65536, 'g');
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "65,536-glyph font built in %.2f s (%d glyphs)\n", seconds, made.glyphs);
    return made.font;
  }();
  return font;
}

void GridRepaint256(benchmark::State& state) {
  Ready();
  const auto made = testing::MakeDejaVuFont(32, 255, 256);
  const GridWindow window = WindowFor(256);
  GridSelection selection(256);
  selection.SelectOnly(65);
  const GridPicture grid{made.font, 2, &selection, window.columns, 256, 0, {}};
  DibSurface surface(window.width, window.height);
  CellImageCache images;
  PaintGridCells(surface.dc(), grid, surface.all(), images);
  int32_t cells = 0;
  for (auto _ : state) cells = PaintGridCells(surface.dc(), grid, surface.all(), images).cells;
  state.counters["cells"] = cells;
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  Release(made.font);
}
BENCHMARK(GridRepaint256)->Unit(benchmark::kMillisecond)->UseRealTime();

// This thread's processor time in seconds (the machine may be shared: wall time is not).
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The cells of the first page, as the first paint counts them.
int32_t& FirstPageCells() {
  static int32_t cells = 0;
  return cells;
}

// FreeType's time for one page, measured once beside the grid's, pinned the same way.
double FreeTypePageSeconds(int32_t cells) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, testing::kDejaVuSans, 0, &face) != 0) return 0;
  FT_Set_Pixel_Sizes(face, 0, 29);
  const double start = CpuSeconds();
  constexpr int kPasses = 20;
  for (int pass = 0; pass < kPasses; ++pass) {
    for (int32_t code = 32; code < cells; ++code) {
      FT_Load_Char(face, code <= 255 ? FT_ULong(code) : FT_ULong('g'), FT_LOAD_RENDER | FT_LOAD_NO_HINTING);
      benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
  }
  const double seconds = (CpuSeconds() - start) / kPasses;
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return seconds;
}

void GridFirstPaint65536(benchmark::State& state) {
  const ObjRef font = LargeFont();
  const GridWindow window = WindowFor(65536);
  GridSelection selection(65536);
  DibSurface surface(window.width, window.height);
  const GridPicture grid{font, 2, &selection, window.columns, 65536, 0, {}};
  int32_t cells = 0;
  double seconds = 0;
  for (auto _ : state) {
    const double start = CpuSeconds();
    CellImageCache images;  // a font just opened: nothing rendered yet
    selection = GridSelection(65536);
    selection.SelectOnly(FirstSelectedCell(65536, {65}));
    cells = PaintGridCells(surface.dc(), grid, surface.all(), images).cells;
    seconds += CpuSeconds() - start;
  }
  FirstPageCells() = cells;
  state.counters["cells"] = cells;
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  const double ours = seconds / static_cast<double>(state.iterations());
  if (ours > 0) state.counters["ratio_vs_freetype"] = FreeTypePageSeconds(cells) / ours;
}
BENCHMARK(GridFirstPaint65536)->Unit(benchmark::kMillisecond);

// The images alone of the first page's cells, made from the document's outlines as a first
// paint makes them (no grid drawn): the part of the first paint FreeType's loading and
// rendering stands beside.
void CellImagesFirstPage65536(benchmark::State& state) {
  const ObjRef font = LargeFont();
  const int32_t cells = FirstPageCells() > 0 ? FirstPageCells() : 416;
  double seconds = 0;
  for (auto _ : state) {
    const double start = CpuSeconds();
    CellImageCache images;
    for (int32_t code = 0; code < cells; ++code) {
      const CellImage* image = nullptr;
      benchmark::DoNotOptimize(images.ImageOf(font, code, &image));
    }
    seconds += CpuSeconds() - start;
  }
  state.counters["cells"] = cells;
  const double ours = seconds / static_cast<double>(state.iterations());
  if (ours > 0) state.counters["ratio_vs_freetype"] = FreeTypePageSeconds(cells) / ours;
}
BENCHMARK(CellImagesFirstPage65536)->Unit(benchmark::kMillisecond);

void FreeTypeLoadRenderPage(benchmark::State& state) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, testing::kDejaVuSans, 0, &face) != 0) {
    state.SkipWithError("cannot read the font");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, 29);
  const int32_t cells = FirstPageCells() > 0 ? FirstPageCells() : 416;
  for (auto _ : state) {
    for (int32_t code = 32; code < cells; ++code) {
      FT_Load_Char(face, code <= 255 ? FT_ULong(code) : FT_ULong('g'), FT_LOAD_RENDER | FT_LOAD_NO_HINTING);
      benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
  }
  state.counters["cells"] = cells;
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}
BENCHMARK(FreeTypeLoadRenderPage)->Unit(benchmark::kMillisecond);

void GridScrollPages65536(benchmark::State& state) {
  const ObjRef font = LargeFont();
  const GridWindow window = WindowFor(65536);
  GridSelection selection(65536);
  DibSurface surface(window.width, window.height);
  const int32_t page = (window.height / kCellHeight) * kCellHeight;
  const int32_t bottom = GridRows(65536, window.columns) * kCellHeight - window.height;
  GridPicture grid{font, 2, &selection, window.columns, 65536, 0, {}};
  CellImageCache images;
  int32_t cells = 0;
  for (auto _ : state) {
    if (grid.scroll_y + page > bottom) {
      grid.scroll_y = 0;
      images.Clear();  // every page drawn is one not seen before
    } else {
      grid.scroll_y += page;
    }
    cells = PaintGridCells(surface.dc(), grid, surface.all(), images).cells;
  }
  state.counters["cells"] = cells;
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(GridScrollPages65536)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
