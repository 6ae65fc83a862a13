// The metrics window as the screen shows it, for the roads that open it and watch glyphs move
// in its line: the window opened with Ctrl+K and found by its caption, and the ink of the line.
#pragma once

#include <X11/Xlib.h>

#include "tests/app/e2e/wait.h"
#include "tests/support/x_screen.h"

namespace e2e {

// The metrics window's caption and toolbar, above its glyph line.
inline constexpr int kMetricsCaptionHeight = 20, kMetricsToolbarHeight = 59;

// Ctrl+K in the frame's active font window, then the new window's caption waited for (at most
// `wait_ms`): its place (x, y) and length. The new window may cascade to the font window's place, so its
// caption is told by its length too. False when the font window's caption is not found or no
// other caption came.
bool OpenMetricsWindow(quill::testing::XScreen& screen, Window frame, int wait_ms, int* x, int* y, int* length);

// The glyph line of the metrics window whose caption is at (x, y) and `length` wide, its dark
// edges left out: where the line's ink is read and its redrawing watched.
ScreenArea MetricsLineArea(int x, int y, int length);

// The width of the ink (near-black pixels) in the glyph line of the metrics window whose
// caption is at (x, y) and `length` wide: from the leftmost to the rightmost inked column, the
// window's dark edges left out; -1 when the screen cannot be read.
int MetricsLineInkWidth(quill::testing::XScreen& screen, int x, int y, int length);

// The screen point in a cell of the metrics table (rows: glyph, width, left, right, kerning)
// under the glyph line of the window whose caption is at (x, y): the table's header is the
// first band of the face colour, at least a header high, right of the row labels; along its
// middle each glyph's item ends in a dark edge. False when the header or the glyph's item is
// not found.
bool MetricsTableCell(quill::testing::XScreen& screen, int x, int y, int glyph, int row, int* cell_x, int* cell_y);

}  // namespace e2e
