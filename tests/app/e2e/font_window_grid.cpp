/*
 * Finds parts of the program's window by matching exact colours in a picture of the screen.
 * FindGrid and FindActiveDocumentCaption each grab a new picture, while SelectedCell grabs none
 * and relies on the one taken before it, so it belongs after a successful FindGrid or WaitForGrid.
 */
#include "tests/app/e2e/font_window_grid.h"

#include <chrono>
#include <thread>

namespace e2e {
namespace {

// The toolbar's bottom line is the button shadow colour.
constexpr unsigned long kToolbarLine = 0x808080, kLabelBand = 0xF5F5F5, kLabelSeparator = 0xC8C8C8,
                        kSelectionTint = 0xCCDCFF;

}  // namespace

GridOnScreen FindGrid(quill::testing::XScreen& screen, Window frame) {
  GridOnScreen grid;
  int left, top, width, height;
  if (!screen.Geometry(frame, &left, &top, &width, &height) || !screen.Grab()) return grid;
  for (int y = top + 40; y < top + height && grid.top < 0; ++y) {
    for (int x = left; x < left + width - 4 * kCellWidth; ++x) {
      // A candidate corner has the toolbar line right above it; it counts only if that line goes
      // on for four cell widths (180 pixels) over a row that is not itself line-coloured.
      if (screen.Pixel(x, y - 1) != kToolbarLine || screen.Pixel(x, y) != kLabelBand) continue;
      int run = 0;
      while (run < 4 * kCellWidth && screen.Pixel(x + run, y) != kToolbarLine &&
             screen.Pixel(x + run, y - 1) == kToolbarLine)
        ++run;
      if (run == 4 * kCellWidth) {
        grid.left = x;
        grid.top = y;
        break;
      }
    }
  }
  // With left at 100, column 0 is probed at x 101, and column 1 at x 146 with its separator at x
  // 144; the first miss ends the count.
  if (grid.top < 0) return grid;
  // A cell's label band starts one separator after the last; the last column may have none.
  while (screen.Pixel(grid.left + grid.columns * kCellWidth + 1, grid.top + 1) == kLabelBand &&
         (grid.columns == 0 ||
          screen.Pixel(grid.left + grid.columns * kCellWidth - 1, grid.top + 1) == kLabelSeparator))
    ++grid.columns;
  return grid;
}

int SelectedCell(quill::testing::XScreen& screen, const GridOnScreen& grid, int cells) {
  // Without columns the divisions below would be by zero.
  if (grid.columns == 0) return -1;
  for (int index = 0; index < cells; ++index) {
    // With 10 columns, index 23 is column 3 of row 2, probed at left + 136, top + 135, just inside
    // the image's corner.
    const int x = grid.left + (index % grid.columns) * kCellWidth + 1;
    const int y = grid.top + (index / grid.columns) * kCellHeight + kLabelHeight + 1;
    if (screen.Pixel(x, y) == kSelectionTint) return index;
  }
  return -1;
}

GridOnScreen WaitForGrid(quill::testing::XScreen& screen, Window frame, int ms) {
  GridOnScreen grid;
  for (int waited = 0; waited < ms && grid.columns < 4; waited += 250) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    grid = FindGrid(screen, frame);
  }
  // After a timeout this is the last grid seen, perhaps with fewer than four columns, so callers
  // must check.
  return grid;
}

bool FindActiveDocumentCaption(quill::testing::XScreen& screen, Window frame, int* x, int* y, int* length) {
  constexpr unsigned long kActiveCaption = 0x0A246A;
  int left, top, width, height;
  if (!screen.Geometry(frame, &left, &top, &width, &height) || !screen.Grab()) return false;
  for (int row = top + 45; row < top + height; ++row) {
    int run = 0;
    for (int column = left; column < left + width; ++column) {
      run = screen.Pixel(column, row) == kActiveCaption ? run + 1 : 0;
      // A run of 100 pixels rules out small patches of the same blue; reached at column 299, it
      // began at 200.
      if (run == 100) {
        *x = column - 99;
        *y = row;
        if (length != nullptr) {
          while (column + 1 < left + width && screen.Pixel(column + 1, row) == kActiveCaption) ++column, ++run;
          *length = run;
        }
        return true;
      }
    }
  }
  return false;
}

}  // namespace e2e
