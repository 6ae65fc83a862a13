/*
 * Turns cell numbers into rectangles and points back into cells by integer arithmetic on 16.16
 * values, while window snapping and scroll alignment work in pixels as doubles. Both sides share
 * the row and column counts, so a snapped window holds whole cells. Nothing here keeps state.
 */
#include "app/fontwindow/grid_geometry.h"

#include <algorithm>
#include <cmath>

namespace fontwindow {
namespace {

constexpr Fixed kOne = 0x10000;

double Pixels(Fixed v) { return v / 65536.0; }
Fixed ToFixed(double v) { return static_cast<Fixed>(std::lround(v * 65536.0)); }
// Rounds down where plain division truncates towards zero: -1 over 45 gives -1, so a point just
// outside the grid does not land in cell 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace

int32_t GridColumns(Fixed width) {
  return static_cast<int32_t>(std::max<int64_t>(0, FloorDiv(int64_t{width} + kOne, int64_t{kCellWidth} * kOne)));
}

int32_t GridRows(int32_t count, int32_t columns) {
  if (columns <= 0 || count <= 0) return 0;
  return static_cast<int32_t>((int64_t{count} + columns - 1) / columns);
}

CellBox GridLayout::CellRect(int32_t cell) const {
  const int64_t row = RowOf(cell), column = ColumnOf(cell);
  CellBox box;
  box.top = static_cast<Fixed>(top - row * kCellHeight * kOne);
  box.bottom = box.top - kCellHeight * kOne;
  box.left = static_cast<Fixed>(left + column * kCellWidth * kOne);
  box.right = box.left + kCellWidth * kOne;
  return box;
}

int32_t GridLayout::CellAt(Fixed x, Fixed y) const {
  if (columns <= 0) return -1;
  // The added pixel shifts column boundaries one pixel left: 44 pixels from the left edge is
  // already column 1.
  const int64_t column = FloorDiv(int64_t{x} - left + kOne, int64_t{kCellWidth} * kOne);
  const int64_t row = FloorDiv(int64_t{top} - y, int64_t{kCellHeight} * kOne);
  if (column < 0 || column >= columns || row < 0) return -1;
  const int64_t cell = row * columns + column;
  return cell < count ? static_cast<int32_t>(cell) : -1;
}

int32_t MinimumColumns(int32_t max_chars) {
  // For counts from zero up this is count / 555 rounded down, plus one: 554 gives 1, 555 gives 2,
  // so the rows never exceed 555.
  return static_cast<int32_t>(std::round(static_cast<double>(max_chars) / kRowsInTallestView + 0.5));
}

ClientSize CheckWindowSize(ClientSize proposed, int32_t max_chars, int32_t scroll_bar_width) {
  const double w = Pixels(proposed.width), h = Pixels(proposed.height);
  const int32_t minimum = std::max(1, MinimumColumns(max_chars));
  // Half a cell is added so that the floor below rounds to the nearest column.
  const double usable = std::min(w - scroll_bar_width + kCellWidth / 2.0, double{kWidthColumnLimit * kCellWidth});
  const int32_t columns = std::max(minimum, static_cast<int32_t>(std::floor(usable / kCellWidth)));
  const double needed = double{kCellHeight} * GridRows(std::max(0, max_chars), columns);
  const double available = std::min(h - 15.5, needed);
  int32_t rows = static_cast<int32_t>(std::floor(available / kCellHeight));
  // The 15.5 above rounds to the nearest row, which may overshoot: height 150 gives 2 rows needing
  // 163, so one is dropped and 104 results.
  if (static_cast<double>(rows) * kCellHeight + kToolbarHeight > h) --rows;
  rows = std::max(0, rows);
  return {ToFixed(static_cast<double>(columns) * kCellWidth + scroll_bar_width - 1), ToFixed(static_cast<double>(rows) * kCellHeight + kToolbarHeight)};
}

ViewPoint TopLeftProbe(Fixed clip_left, Fixed clip_top) {
  return {clip_left + kCellWidth * kOne / 2, clip_top - 8 * kOne};
}

Fixed RowAlignedCentre(const GridLayout& grid, Fixed clip_height, Fixed y) {
  const double h = Pixels(clip_height);
  const int64_t visible = static_cast<int64_t>(std::floor((h + 29.5) / kCellHeight));
  const int32_t rows = grid.Rows();
  const double grid_top = Pixels(grid.top);
  const double grid_bottom = grid_top - double{kCellHeight} * std::max(1, rows);
  double at = std::max(Pixels(y), grid_bottom + h / 2);
  // Applied last, so a grid shorter than the clip view aligns to its top.
  at = std::min(at, grid_top - h / 2);
  const int64_t row = std::clamp<int64_t>(static_cast<int64_t>(std::floor((grid_top - at) / kCellHeight)), 0,
                                          std::max(0, rows - 1));
  const double row_top = grid_top - double{kCellHeight} * row;
  return ToFixed(visible % 2 == 1 ? row_top - kCellHeight / 2.0 : row_top);
}

}  // namespace fontwindow
