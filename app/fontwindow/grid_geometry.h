// The glyph grid's geometry: fixed-size cells laid out left to right and top to bottom, the
// cell under a point, the font window's size snapping, and the row alignment of scrolling.
//
// View coordinates are 16.16 with y growing upwards, so a cell's top edge has the larger y.
#pragma once

#include <cstdint>

#include "runtime/numeric/fixed.h"

namespace fontwindow {

inline constexpr int32_t kCellWidth = 45;
inline constexpr int32_t kCellHeight = 59;
inline constexpr int32_t kLabelHeight = 16;  // the label strip at the top of a cell
inline constexpr int32_t kImageHeight = 43;  // the glyph image below it
inline constexpr int32_t kToolbarHeight = 45;
// Most columns the width alone gives (the minimum for very large fonts overrides it).
inline constexpr int32_t kWidthColumnLimit = 32;
// Whole rows in the tallest view the window layer can scroll (32767 pixels).
inline constexpr int32_t kRowsInTallestView = 555;

// A cell's edges in view coordinates (16.16, y up: top > bottom).
struct CellBox {
  Fixed left = 0, bottom = 0, right = 0, top = 0;
  bool Contains(const CellBox& other) const {
    return other.left >= left && other.right <= right && other.bottom >= bottom && other.top <= top;
  }
  bool Meets(const CellBox& other) const {
    return other.left < right && other.right > left && other.bottom < top && other.top > bottom;
  }
};

// floor((width + 1) / 45); never negative.
int32_t GridColumns(Fixed width);
// ceil(count / columns); 0 without columns.
int32_t GridRows(int32_t count, int32_t columns);

// Where the cells lie: how many, how many per row, and the view's left and top edges.
struct GridLayout {
  int32_t count = 0;
  int32_t columns = 0;
  Fixed left = 0;
  Fixed top = 0;

  int32_t Rows() const { return GridRows(count, columns); }
  int32_t RowOf(int32_t cell) const { return columns > 0 ? cell / columns : 0; }
  int32_t ColumnOf(int32_t cell) const { return cell - RowOf(cell) * columns; }
  CellBox CellRect(int32_t cell) const;
  // The cell at the point, or -1: left of the first column, right of the last, above the top
  // or at or beyond the cell count.
  int32_t CellAt(Fixed x, Fixed y) const;
};

// The first minimum column count: maxChars / 555 + 0.5, rounded half away from zero.
int32_t MinimumColumns(int32_t max_chars);

struct ClientSize {
  Fixed width = 0, height = 0;
  friend bool operator==(const ClientSize&, const ClientSize&) = default;
};
// Snaps a proposed client size of the font window to whole cells: the columns the width
// gives (at most 32, at least `MinimumColumns`), and the toolbar plus the whole rows that
// fit the height and that the font needs (never fewer than none).
ClientSize CheckWindowSize(ClientSize proposed, int32_t max_chars, int32_t scroll_bar_width);

// The point whose cell is the top-left visible one, for clip bounds with that left and top.
struct ViewPoint {
  Fixed x = 0, y = 0;
};
ViewPoint TopLeftProbe(Fixed clip_left, Fixed clip_top);

// The vertical centre that scrolling to `y` settles on, so that the clip view (height
// `clip_height`) shows whole rows from its top edge: the point is kept half a clip height
// inside the grid, and the centre is the middle of its row when an odd number of rows is
// visible, the row's top edge when an even number is.
Fixed RowAlignedCentre(const GridLayout& grid, Fixed clip_height, Fixed y);

}  // namespace fontwindow
