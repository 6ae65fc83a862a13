/*
 * Finds the metrics window and reads it from screen pixels alone: its place is the active
 * document's caption, and the glyph line and the table are sought at offsets from that corner. The
 * x, y and length stored by OpenMetricsWindow are what the other functions take. The two that read
 * pixels grab a new picture first and wait for nothing, so the window must have finished drawing
 * before they are called.
 */
#include "tests/app/e2e/metrics_window_screen.h"

#include <chrono>
#include <thread>
#include <vector>

#include "tests/app/e2e/font_window_grid.h"

namespace e2e {

bool OpenMetricsWindow(quill::testing::XScreen& screen, Window frame, int wait_ms, int* x, int* y, int* length) {
  int font_x = 0, font_y = 0, font_length = 0;
  if (!FindActiveDocumentCaption(screen, frame, &font_x, &font_y, &font_length)) return false;
  screen.Focus(frame);
  screen.KeyChord({"Control_L", "k"});
  *x = font_x, *y = font_y, *length = font_length;
  const auto same = [&] { return *x == font_x && *y == font_y && *length == font_length; };
  for (int waited = 0; waited < wait_ms && same(); waited += 200) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // A search that finds no caption counts as no change; without this reset, leftover values
    // could end the loop as if a new window had come.
    if (!FindActiveDocumentCaption(screen, frame, x, y, length)) *x = font_x, *y = font_y, *length = font_length;
  }
  return !same();
}

ScreenArea MetricsLineArea(int x, int y, int length) {
  // A caption at (100, 50), 400 long, gives x 106, y 50 + 20 + 59 + 4 = 133, width 388.
  return {x + 6, y + kMetricsCaptionHeight + kMetricsToolbarHeight + 4, length - 12, 100};
}

int MetricsLineInkWidth(quill::testing::XScreen& screen, int x, int y, int length) {
  if (!screen.Grab()) return -1;
  int first = -1, last = -1;
  const ScreenArea line = MetricsLineArea(x, y, length);
  for (int column = line.x; column < line.x + line.width; ++column) {
    for (int row = line.y; row < line.y + line.height; ++row) {
      const unsigned long p = screen.Pixel(column, row);
      if (((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80) {
        if (first < 0) first = column;
        last = column;
        // One dark pixel is enough to ink a column. Gaps between glyphs count in the width: ink
        // from column 110 to 149 gives 40.
        break;
      }
    }
  }
  return first < 0 ? 0 : last - first + 1;
}

bool MetricsTableCell(quill::testing::XScreen& screen, int x, int y, int glyph, int row, int* cell_x, int* cell_y) {
  if (!screen.Grab()) return false;
  constexpr int kRowLabelsWidth = 60, kHeaderHeight = 21, kRowHeight = 17;
  const unsigned long face = screen.Pixel(x + 10, y + kMetricsCaptionHeight + 5);
  const int column = x + kRowLabelsWidth + 12;
  // A band of the face colour: the glyph line's metric markers are face-coloured too, but short.
  const auto header_at = [&](int top) {
    for (int at = top + 2; at < top + kHeaderHeight - 3; ++at) {
      if (screen.Pixel(column, at) != face) return false;
    }
    return screen.Pixel(column, top) == face;
  };
  int top = y + kMetricsCaptionHeight + kMetricsToolbarHeight + 10;
  while (top < screen.height() - kHeaderHeight && !header_at(top)) ++top;
  if (top >= screen.height() - kHeaderHeight) return false;
  std::vector<int> edges;
  bool in_edge = false;
  for (int at = column; at < x + 600 && static_cast<int>(edges.size()) <= glyph; ++at) {
    const unsigned long p = screen.Pixel(at, top + kHeaderHeight / 2);
    const bool dark = ((p >> 16) & 0xFF) < 0x90 && ((p >> 8) & 0xFF) < 0x90 && (p & 0xFF) < 0x90;
    // A dark run several pixels wide is one edge, recorded at its first column.
    if (dark && !in_edge) edges.push_back(at);
    in_edge = dark;
  }
  // Glyph 2 lies midway between edges[1] and edges[2]; glyph 0 has no edge to its left, so it
  // takes a fixed offset.
  if (static_cast<int>(edges.size()) <= glyph) return false;
  *cell_x = glyph == 0 ? column + 8 : (edges[glyph - 1] + edges[glyph]) / 2;
  *cell_y = top + kHeaderHeight + row * kRowHeight + kRowHeight / 2;
  return true;
}

}  // namespace e2e
