// Prints hashes of what the glyph grid draws, so that a change to the cell painting can be
// checked to keep every pixel: run it before and after and compare the outputs. A line holds
// a hash of the pixels of:
//   - each page of a 256-slot DejaVuSans font's grid (1449 x 745 pixels, a cell selected),
//     in each label mode;
//   - pages of a 1,024-slot font (the codes beyond 255 repeating "g") scrolled so that the
//     window's edges cut through rows of cells, with the selected cell in a cut row or not, in
//     32 columns and in 33, the last reaching past the window's right edge;
//   - each glyph's preview block and gray cell image, filled winding, even-odd and in a
//     middle gray.
//
// Usage: fontwindow_grid_dump
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "app/bitmaps/glyph_preview_raster.h"
#include "app/fontwindow/cell_images.h"
#include "app/fontwindow/grid_geometry.h"
#include "app/fontwindow/grid_painter.h"
#include "app/fontwindow/label_modes.h"
#include "bench/fontwindow_grid_surface.h"
#include "model/document/fonts.h"
#include "tests/app/fontwindow/dejavu_font.h"

namespace {

using namespace fontwindow;

constexpr int kWidth = 1449, kHeight = 745;

uint64_t Hash(const void* data, size_t size) {
  uint64_t h = 1469598103934665603ull;
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

// The columns the window shows for a font of `count` slots.
int32_t Columns(int32_t count) { return std::max(GridColumns(kWidth * 65536), MinimumColumns(count)); }

// The grid of a font of `count` slots in the label mode and columns, scrolled, the cell
// `selected` selected, painted into a 32-bit surface, hashed.
uint64_t GridPage(ObjRef font, int32_t count, int32_t mode, int32_t scroll_y, int32_t selected, int32_t columns) {
  const quill::testing::DibSurface surface(kWidth, kHeight);
  GridSelection selection(count);
  selection.SelectOnly(selected);
  const GridPicture grid{font, mode, &selection, columns, count, scroll_y, {}};
  CellImageCache images;
  PaintGridCells(surface.dc(), grid, surface.all(), images);
  return Hash(surface.pixels(), surface.pixel_count() * 4);
}

}  // namespace

int main() {
  bench::Ready();
  const auto made = testing::MakeDejaVuFont(32, 255, 256);
  for (int32_t mode = 1; mode <= kLastLabelMode; ++mode) {
    if (!IsLabelMode(mode)) continue;
    std::printf("page mode %d %016" PRIx64 "\n", mode, GridPage(made.font, 256, mode, 0, 65, Columns(256)));
  }
  const auto repeated = testing::MakeDejaVuFont(32, 255, 1024, 'g');
  // Rows 5 and 17 cut by the top and bottom edges; the selected cell in neither, in the bottom
  // one, in the top one.
  for (const int32_t columns : {Columns(1024), Columns(1024) + 1}) {
    for (const int32_t selected : {65, 560, 170}) {
      std::printf("cut page columns %d selected %d %016" PRIx64 "\n", columns, selected,
                  GridPage(repeated.font, 1024, 2, 5 * kCellHeight + 20, selected, columns));
    }
  }
  const bitmaps::PreviewStyle styles[] = {{}, {.fill_mode = 1}, {.fill_gray = 0.37}};
  for (int32_t code = 0; code < 256; ++code) {
    const ObjRef ch = FontGetChar(made.font, code, nullptr, false);
    if (ch == kNullObject) continue;
    const bitmaps::PreviewGlyph glyph = bitmaps::PreviewGlyphOfCharacter(ch);
    std::printf("glyph %d", code);
    for (const bitmaps::PreviewStyle& style : styles) {
      const std::vector<uint32_t> block = bitmaps::RasterPreviewBlock(glyph, style);
      const std::vector<uint8_t> gray = bitmaps::RasterPreviewGray(glyph, style);
      std::printf(" %016" PRIx64 "/%016" PRIx64, Hash(block.data(), block.size() * 4), Hash(gray.data(), gray.size()));
    }
    std::printf("\n");
  }
  return 0;
}
