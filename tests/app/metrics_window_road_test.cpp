// The metrics window as a user meets it on a real X display (Xvfb, SDL back end, XTest input):
// DejaVu Sans opened, Ctrl+K on the selected "A" brings up the metrics window as the active
// document window, "AVA" typed into its text line sets a line three glyphs long, and 600 typed
// into the first A's Width cell of the table narrows the line. Pictures of the screen are kept
// in the temporary folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/e2e/font_window_grid.h"
#include "tests/app/e2e/road_test.h"

namespace {

constexpr int kCodeOfA = 65;  // the grid opens at its top with "A" selected
constexpr int kCaptionHeight = 20, kToolbarHeight = 59;

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class MetricsWindowRoad : public e2e::RoadTest {
 protected:
  MetricsWindowRoad() : RoadTest("quill-metrics-window-") {}

  // Saves a picture of the screen for a person to look at.
  void Keep(const std::string& name) {
    const std::string path = (std::filesystem::temp_directory_path() / ("quill-metrics-window-" + name + ".png")).string();
    if (screen_.Grab() && screen_.SavePng(path)) std::printf("screen saved as %s\n", path.c_str());
  }

  // The width of the ink (near-black pixels) in the glyph line under the caption at (x, y):
  // from the leftmost to the rightmost inked column, the window's dark edges left out.
  int InkWidth(int x, int y, int length) {
    if (!screen_.Grab()) return -1;
    int first = -1, last = -1;
    const int top = y + kCaptionHeight + kToolbarHeight + 4;
    for (int column = x + 6; column < x + length - 6; ++column) {
      for (int row = top; row < top + 100; ++row) {
        const unsigned long p = screen_.Pixel(column, row);
        if (((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80) {
          if (first < 0) first = column;
          last = column;
          break;
        }
      }
    }
    return first < 0 ? 0 : last - first + 1;
  }

  // The selected glyph's left and right metric lines (pure blue columns) on a row of the glyph
  // line below their end markers; false unless exactly two are found.
  bool MetricLines(int x, int y, int length, int* left, int* right) {
    if (!screen_.Grab()) return false;
    const int row = y + kCaptionHeight + kToolbarHeight + 24;
    std::vector<int> columns;
    for (int column = x + 2; column < x + length - 2; ++column) {
      if (screen_.Pixel(column, row) == 0x0000FF) columns.push_back(column);
    }
    if (columns.size() != 2) return false;
    *left = columns[0];
    *right = columns[1];
    return true;
  }

  // The distance in pixels between the selected glyph's metric lines: its advance on screen;
  // -1 when they are not found.
  int DrawnAdvance(int x, int y, int length) {
    int left = 0, right = 0;
    return MetricLines(x, y, length, &left, &right) ? right - left : -1;
  }

  // The screen point in the middle of the table's Width cell of the line's first glyph: the
  // glyph line's white ends at the table's header, a band of the face colour (that of the text
  // line's strip); the Width row is the second under the header, and the first glyph's column
  // starts at the first header item's right edge. False when the header is not found.
  bool WidthCellOfFirstGlyph(int x, int y, int* cell_x, int* cell_y) {
    if (!screen_.Grab()) return false;
    const unsigned long face = screen_.Pixel(x + 10, y + kCaptionHeight + 5);
    const int column = x + 30;
    int row = y + kCaptionHeight + kToolbarHeight + 10;
    while (row < screen_.height() && screen_.Pixel(column, row) == 0xFFFFFF) ++row;
    while (row < screen_.height() && screen_.Pixel(column, row) != face) ++row;  // the header's edge
    const int header_middle = row + 8;
    int edge = column;
    while (edge < x + 400 && screen_.Pixel(edge, header_middle) == face) ++edge;
    if (row >= screen_.height() || edge >= x + 400) return false;
    constexpr int kHeaderHeight = 21, kRowHeight = 17;
    *cell_x = edge + 40;
    *cell_y = row + kHeaderHeight + kRowHeight + kRowHeight / 2;
    return true;
  }
};

TEST_F(MetricsWindowRoad, CtrlKOpensTheLineOfTheSelectedGlyphAndTypingSetsIt) {
  e2e::ProgramProcess program(e2e::ProgramPath(), {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}, home_,
                              SdlEnvironment());
  const Window frame = StartFrame(program);
  ASSERT_NE(frame, 0u);
  const e2e::GridOnScreen grid = e2e::WaitForGrid(screen_, frame, e2e::kStartMs);
  ASSERT_GE(grid.columns, 4) << program.Output();
  Pause(1000);
  ASSERT_EQ(e2e::SelectedCell(screen_, grid, kCodeOfA + 1), kCodeOfA);
  int font_x = 0, font_y = 0, font_length = 0;
  ASSERT_TRUE(e2e::FindActiveDocumentCaption(screen_, frame, &font_x, &font_y, &font_length));

  screen_.Focus(frame);
  screen_.KeyChord({"Control_L", "k"});
  // The new window may cascade to the font window's place: its caption is told by its length.
  int x = font_x, y = font_y, length = font_length;
  const auto same = [&] { return x == font_x && y == font_y && length == font_length; };
  for (int waited = 0; waited < e2e::kStartMs && same(); waited += 200) {
    Pause(200);
    if (!e2e::FindActiveDocumentCaption(screen_, frame, &x, &y, &length)) x = font_x, y = font_y, length = font_length;
  }
  Pause(500);
  Keep("opened");
  ASSERT_FALSE(same()) << "no metrics window came up\n" << program.Output();
  const int one = InkWidth(x, y, length);
  EXPECT_GT(one, 10) << "the line shows the selected A";

  screen_.TypeText("AVA");
  Pause(1000);
  Keep("typed");
  const int three = InkWidth(x, y, length);
  EXPECT_GT(three, one * 5 / 2) << "the line shows three glyphs: " << one << " then " << three;

  // The first A is selected: its right metric line dragged 30 pixels to the right widens it
  // on screen by those 30 pixels.
  int left_line = 0, right_line = 0;
  ASSERT_TRUE(MetricLines(x, y, length, &left_line, &right_line)) << "the selected A shows its metric lines";
  const int advance = right_line - left_line;
  constexpr int kDragged = 30;
  const int grab_y = y + kCaptionHeight + kToolbarHeight + 30;
  screen_.Drag(right_line, grab_y, right_line + kDragged, grab_y);
  Pause(800);
  Keep("dragged");
  const int dragged = DrawnAdvance(x, y, length);
  EXPECT_NEAR(dragged, advance + kDragged, 1) << "the right line moved with the mouse" << program.Output();

  // A click selects the Width row, a second one opens the cell's editor; 600 and Return store
  // the width, and the glyphs after the first A move left.
  int cell_x = 0, cell_y = 0;
  ASSERT_TRUE(WidthCellOfFirstGlyph(x, y, &cell_x, &cell_y));
  screen_.Click(cell_x, cell_y);
  Pause(800);
  screen_.Click(cell_x, cell_y);
  Pause(500);
  screen_.TypeText("600");
  screen_.KeyChord({"Return"});
  Pause(1000);
  Keep("width");
  const int narrowed = InkWidth(x, y, length);
  EXPECT_LT(narrowed, three - 20) << "the first A's advance went from 1401 to 600: " << three << " then " << narrowed;
  EXPECT_TRUE(program.Running()) << program.Output();

  // Ctrl+Z takes back the typed width, then the drag: the A is as wide as at the start.
  screen_.KeyChord({"Control_L", "z"});
  Pause(800);
  Keep("undone-width");
  EXPECT_NEAR(DrawnAdvance(x, y, length), advance + kDragged, 1) << "the first undo gives the dragged width back";
  screen_.KeyChord({"Control_L", "z"});
  Pause(800);
  Keep("undone-drag");
  EXPECT_NEAR(DrawnAdvance(x, y, length), advance, 1) << "the second undo takes the drag back";

  screen_.Focus(frame);
  screen_.KeyChord({"Alt_L", "f"});
  Pause(300);
  screen_.KeyChord({"x"});
  if (program.WaitExit(10000) != 0) program.Kill();
}

}  // namespace
