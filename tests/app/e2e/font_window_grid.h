// The font window's glyph grid as the screen shows it, for the checks and tools that drive the
// real program: where its first row of cells stands and how many columns it has, found from
// the pixels (the label band of the cells right under the toolbar's bottom line).
#pragma once

#include "tests/support/x_screen.h"

namespace e2e {

inline constexpr int kCellWidth = 45, kCellHeight = 59, kLabelHeight = 16, kImageHeight = 42;

struct GridOnScreen {
  int left = -1, top = -1, columns = 0;  // columns 0: no grid found
  // The screen point at the middle of cell `index`'s glyph image.
  int CentreX(int index) const { return left + (index % columns) * kCellWidth + kCellWidth / 2; }
  int CentreY(int index) const { return top + (index / columns) * kCellHeight + kLabelHeight + kImageHeight / 2; }
};

// The grid of the topmost font window inside `frame`, from a new picture of the screen.
GridOnScreen FindGrid(quill::testing::XScreen& screen, Window frame);
// The first cell on the screen tinted as selected (a font opens with its first glyph
// selected), counted from the grid's top-left cell; -1 when none of `cells` is.
int SelectedCell(quill::testing::XScreen& screen, const GridOnScreen& grid, int cells);
// Waits at most `ms` for a grid of at least four columns.
GridOnScreen WaitForGrid(quill::testing::XScreen& screen, Window frame, int ms);
// The first row of the active caption's blue below the frame's menu bar (a document window's
// caption), where its run starts and (when asked) how long it is; false when there is none.
bool FindActiveDocumentCaption(quill::testing::XScreen& screen, Window frame, int* x, int* y, int* length = nullptr);

}  // namespace e2e
