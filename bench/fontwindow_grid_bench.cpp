// The glyph grid of a font window whose client is 1466 x 790 pixels (the grid below the
// 45-pixel toolbar, beside the scroll bar), drawn headless into a 32-bit surface:
//   - GridRepaint256: a full repaint of a 256-slot font made from DejaVuSans, images cached;
//   - GridFirstPaint65536: the first paint of a 65,536-glyph font (every visible glyph rendered);
//   - GridScrollPages65536: scrolling that font page by page, each frame drawing a page of cells
//     not seen before.
// "fps" is frames per second. Goals: repaint >= 60 fps, scrolling >= 30 fps, first paint <= 0.5 s.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "app/fontwindow/cell_images.h"
#include "app/fontwindow/grid_geometry.h"
#include "app/fontwindow/grid_painter.h"
#include "model/document/document.h"
#include "model/document/encoding_loader.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/numeric/xform.h"
#include "tests/app/fontwindow/dejavu_font.h"

namespace {

using namespace fontwindow;

constexpr int kClientWidth = 1466, kClientHeight = 790, kScrollBar = 17;

void Ready() {
  static const bool ready = [] {
    XformInitIdentities();
    RegisterCollectionClasses();
    RegisterDocumentClasses();
    InternTagNames();
    LoadEncodingLists();
    return true;
  }();
  (void)ready;
}

class Surface {
 public:
  Surface(int width, int height) : width_(width), height_(height) {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~Surface() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  RECT all() const { return RECT{0, 0, width_, height_}; }

 private:
  int width_, height_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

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
  Surface surface(window.width, window.height);
  CellImageCache images;
  PaintGridCells(surface.dc(), grid, surface.all(), images);
  int32_t cells = 0;
  for (auto _ : state) cells = PaintGridCells(surface.dc(), grid, surface.all(), images).cells;
  state.counters["cells"] = cells;
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  Release(made.font);
}
BENCHMARK(GridRepaint256)->Unit(benchmark::kMillisecond)->UseRealTime();

void GridFirstPaint65536(benchmark::State& state) {
  const ObjRef font = LargeFont();
  const GridWindow window = WindowFor(65536);
  GridSelection selection(65536);
  Surface surface(window.width, window.height);
  const GridPicture grid{font, 2, &selection, window.columns, 65536, 0, {}};
  int32_t cells = 0;
  for (auto _ : state) {
    CellImageCache images;  // a font just opened: nothing rendered yet
    selection = GridSelection(65536);
    selection.SelectOnly(FirstSelectedCell(65536, {65}));
    cells = PaintGridCells(surface.dc(), grid, surface.all(), images).cells;
  }
  state.counters["cells"] = cells;
}
BENCHMARK(GridFirstPaint65536)->Unit(benchmark::kMillisecond)->UseRealTime();

void GridScrollPages65536(benchmark::State& state) {
  const ObjRef font = LargeFont();
  const GridWindow window = WindowFor(65536);
  GridSelection selection(65536);
  Surface surface(window.width, window.height);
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
