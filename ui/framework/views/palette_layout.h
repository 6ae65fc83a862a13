// The layout of a tool palette: the "TPal" resource (a title, the grid's columns and rows and
// the tool number of each cell, big-endian), the size of a tool window for a grid, and the
// rectangle of a cell. Cells are 26 × 26 units at a pitch of 27 (one unit of separator).
//
// "TPal" bytes: 0 title (16 bytes, zero-terminated 8-bit text, zero-padded), 16..21 not used,
// 22 columns (u16), 24 rows (u16), 26 the tool numbers (i16), top row first, each row left
// to right.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

namespace ui::framework {

inline constexpr int32_t kPaletteCell = 26;
inline constexpr int32_t kPalettePitch = 27;
inline constexpr int kOutlineToolsPalette = 128;
inline constexpr int kBitmapToolsPalette = 129;

struct PaletteLayout {
  std::string title;
  uint16_t columns = 0;
  uint16_t rows = 0;
  std::vector<int16_t> tools;  // rows × columns, top row first
};

// False when the data is too short for its header or for the cells its rows and columns claim.
bool ReadPaletteLayout(std::span<const uint8_t> data, PaletteLayout& out);

// `TPalGridSize`: rows and columns of "TPal" resource `id`; raises the resource error code
// when it is missing, -1 when it is damaged.
void TPalGridSize(int16_t* rows, int16_t* columns, int id);

// `ToolWindowSizeForGrid`: columns × 27 + 2 dialog frames − 1 wide, rows × 27 + small caption
// + 2 dialog frames − 1 high, in pixels, with the platform's frame and small caption sizes.
void ToolWindowSizeForGrid(int* width, int* height, int rows, int columns);
// The same size for given frame widths and small caption height.
struct WindowFrameSizes {
  int frameX, frameY, smallCaption;
};
void ToolWindowSizeForGrid(int* width, int* height, int rows, int columns, const WindowFrameSizes& frames);

// The grid of the last palette read for a tool window (10 rows, 2 columns before any).
void KeepToolWindowGrid(int rows, int columns);
void KeptToolWindowGrid(int* rows, int* columns);
void ResetToolWindowGrid();

// `DefaultToolWindowOffset`: (−width of a tool window for the kept grid, −(caption height +
// dialog frame height)), in 16.16.
FixedPoint DefaultToolWindowOffset();

// The cell of row `row` (0 at the top) and column `column` in a palette's frame (Y-up).
Rect PaletteCellRect(const Rect& frame, int row, int column);

}  // namespace ui::framework
