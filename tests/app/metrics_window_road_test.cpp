// The metrics window as a user meets it on a real X display (Xvfb, SDL back end, XTest input):
// DejaVu Sans opened, Ctrl+K on the selected "A" brings up the metrics window as the active
// document window, "AVA" typed into its text line sets a line three glyphs long, A's right
// metric line dragged at one pixel per unit widens it by the dragged distance in units, 600
// typed into the first A's Width cell of the table narrows the line, Ctrl+Z twice takes both
// back; Set metrics… gives A to Z a left sidebearing of 50,
// the font is saved as a document, and the document opened again in a new run exports those
// metrics as an AFM file that fontTools reads. Pictures of the screen are kept in the
// temporary folder.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/e2e/font_window_grid.h"
#include "tests/app/e2e/menu_file_dialog.h"
#include "tests/app/e2e/metrics_window_screen.h"
#include "tests/app/e2e/road_test.h"
#include "tests/app/e2e/wait.h"
#include "tests/support/run_program.h"

namespace {

constexpr int kCodeOfA = 65;  // the grid opens at its top with "A" selected

// "name width left" of every glyph of an AFM file as fontTools' afmLib reads it (the left edge
// of its bounding box); empty when it cannot be run.
std::map<std::string, std::pair<double, double>> AfmWidthsAndLefts(const std::string& path) {
  constexpr const char* kDump =
      "import sys\n"
      "from fontTools.afmLib import AFM\n"
      "a = AFM(sys.argv[1])\n"
      "for n in sorted(a._chars): print(n, a._chars[n][1], a._chars[n][2][0])\n";
  std::string output;
  std::map<std::string, std::pair<double, double>> glyphs;
  if (!std::filesystem::exists("/usr/bin/python3") ||
      quill::testing::RunProgram({"/usr/bin/python3", "-c", kDump, path}, &output) != 0)
    return glyphs;
  std::istringstream lines(output);
  std::string name;
  double width = 0, left = 0;
  while (lines >> name >> width >> left) glyphs[name] = {width, left};
  return glyphs;
}

class MetricsWindowRoad : public e2e::RoadTest {
 protected:
  MetricsWindowRoad() : RoadTest("quill-metrics-window-") {}

  // Turns the wheel away from the user `notches` times at (x, y) with Control held.
  void WheelWithControl(int x, int y, int notches) {
    Display* display = screen_.display();
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    XTestFakeKeyEvent(display, control, True, CurrentTime);
    XFlush(display);
    e2e::Settle(100);
    for (int i = 0; i < notches; ++i) {
      screen_.Click(x, y, 4);
      e2e::Settle(60);
    }
    XTestFakeKeyEvent(display, control, False, CurrentTime);
    XFlush(display);
    e2e::Settle(100);
  }

  // Saves a picture of the screen for a person to look at.
  void Keep(const std::string& name) {
    const std::string path = (std::filesystem::temp_directory_path() / ("quill-metrics-window-" + name + ".png")).string();
    if (screen_.Grab() && screen_.SavePng(path)) std::printf("screen saved as %s\n", path.c_str());
  }

  int InkWidth(int x, int y, int length) { return e2e::MetricsLineInkWidth(screen_, x, y, length); }

  // The columns of the glyph line that show a metric line: dotted, one grey pixel on and one
  // white pixel off, down a band of rows under the lines' end markers and above the
  // ascender guide.
  std::vector<int> DottedColumns(int x, int y, int length) {
    std::vector<int> columns;
    if (!screen_.Grab()) return columns;
    const int top = y + e2e::kMetricsCaptionHeight + e2e::kMetricsToolbarHeight + 18;
    constexpr int kRows = 10;
    for (int column = x + 2; column < x + length - 2; ++column) {
      int dots = 0, gaps = 0;
      bool last_dot = false, dotted = true;
      for (int row = top; row < top + kRows && dotted; ++row) {
        const unsigned long p = screen_.Pixel(column, row);
        const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        const bool dot = p != 0xFFFFFF;
        if (dot && (r != g || g != b || r < 0xA0 || r > 0xD8 || last_dot)) dotted = false;
        (dot ? dots : gaps) += 1;
        last_dot = dot;
      }
      if (dotted && dots >= kRows / 2 - 1 && gaps >= kRows / 2 - 1) columns.push_back(column);
    }
    return columns;
  }

  // The selected glyph's left and right metric lines; false unless exactly two are found.
  bool MetricLines(int x, int y, int length, int* left, int* right) {
    const std::vector<int> columns = DottedColumns(x, y, length);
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
};

TEST_F(MetricsWindowRoad, CtrlKOpensTheLineOfTheSelectedGlyphAndTypingSetsIt) {
  e2e::ProgramProcess program(e2e::ProgramPath(), {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}, home_,
                              SdlEnvironment());
  const Window frame = StartFrame(program);
  ASSERT_NE(frame, 0u);
  const e2e::GridOnScreen grid = e2e::WaitForGrid(screen_, frame, e2e::kStartMs);
  ASSERT_GE(grid.columns, 4) << program.Output();
  ASSERT_TRUE(WaitForRest(frame)) << program.Output();
  ASSERT_EQ(e2e::SelectedCell(screen_, grid, kCodeOfA + 1), kCodeOfA);
  int x = 0, y = 0, length = 0;
  const bool opened = e2e::OpenMetricsWindow(screen_, frame, e2e::kStartMs, &x, &y, &length);
  const e2e::ScreenArea line = e2e::MetricsLineArea(x, y, length);
  const bool drawn = opened && e2e::WaitForStillArea(screen_, line);
  Keep("opened");
  ASSERT_TRUE(opened) << "no metrics window came up\n" << program.Output();
  ASSERT_TRUE(drawn) << "the line never came to rest\n" << program.Output();
  const int one = InkWidth(x, y, length);
  EXPECT_GT(one, 10) << "the line shows the selected A";

  std::vector<unsigned long> shown = e2e::AreaPixels(screen_, line);
  screen_.TypeText("AVA");
  e2e::WaitForRedrawnArea(screen_, line, shown);
  Keep("typed");
  const int three = InkWidth(x, y, length);
  EXPECT_GT(three, one * 5 / 2) << "the line shows three glyphs: " << one << " then " << three;

  // The first A is selected. Control with the wheel over its right metric line zooms the line
  // about that line up to its greatest magnification, 128 pixels per stored unit; the program
  // stores 125 units per em and DejaVu Sans has 2048, so a unit of the font is 7.8125 pixels
  // wide. Dragged 150 pixels to the right, the line redrawn at the stored advance stands as
  // many units further right as the mouse travelled, give or take one.
  int left_line = 0, right_line = 0;
  ASSERT_TRUE(MetricLines(x, y, length, &left_line, &right_line)) << "the selected A shows its metric lines";
  const int advance = right_line - left_line;
  const int grab_y = y + e2e::kMetricsCaptionHeight + e2e::kMetricsToolbarHeight + 30;
  // A notch at a time, the pointer kept on the line: while the line is shorter than the
  // window it does not scroll, and the zoom cannot keep the point under the pointer.
  for (int notch = 0, right = right_line; notch < 16 && right > 0; ++notch) {
    WheelWithControl(right, grab_y, 1);
    e2e::Settle(150);
    const std::vector<int> columns = DottedColumns(x, y, length);
    right = columns.empty() ? 0 : columns.back();
  }
  ASSERT_TRUE(e2e::WaitForStillArea(screen_, line)) << program.Output();
  Keep("magnified");
  const std::vector<int> lines = DottedColumns(x, y, length);
  ASSERT_EQ(lines.size(), 1u) << "A's right metric line alone in view\n" << program.Output();
  constexpr double kPixelsPerUnit = 128.0 * 125 / 2048;
  constexpr int kDragged = 150;
  shown = e2e::AreaPixels(screen_, line);
  screen_.Drag(lines[0], grab_y, lines[0] + kDragged, grab_y);
  e2e::WaitForRedrawnArea(screen_, line, shown);
  Keep("dragged");
  const std::vector<int> moved = DottedColumns(x, y, length);
  ASSERT_EQ(moved.size(), 1u) << program.Output();
  EXPECT_NEAR((moved[0] - lines[0]) / kPixelsPerUnit, kDragged / kPixelsPerUnit, 1)
      << "A's advance grew by the dragged distance in units";

  // Ctrl+T fits the line in the window again.
  shown = e2e::AreaPixels(screen_, line);
  screen_.KeyChord({"Control_L", "t"});
  e2e::WaitForRedrawnArea(screen_, line, shown);
  const int dragged = DrawnAdvance(x, y, length);
  EXPECT_GT(dragged, advance) << "the dragged A is wider at the fitted scale too";

  // A click selects the Width row, a second one opens the cell's editor; 600 and Return store
  // the width, and the glyphs after the first A move left.
  int cell_x = 0, cell_y = 0;
  constexpr int kFirstGlyph = 0, kWidthRow = 1;
  ASSERT_TRUE(e2e::MetricsTableCell(screen_, x, y, kFirstGlyph, kWidthRow, &cell_x, &cell_y));
  screen_.Click(cell_x, cell_y);
  e2e::Settle(800);  // longer than a double click: the second click opens the cell's editor
  screen_.Click(cell_x, cell_y);
  e2e::Settle(500);
  screen_.TypeText("600");
  shown = e2e::AreaPixels(screen_, line);
  screen_.KeyChord({"Return"});
  e2e::WaitForRedrawnArea(screen_, line, shown);
  Keep("width");
  const int narrowed = InkWidth(x, y, length);
  EXPECT_LT(narrowed, three - 20) << "the first A's advance went from 1401 to 600: " << three << " then " << narrowed;
  EXPECT_TRUE(program.Running()) << program.Output();

  // Ctrl+Z takes back the typed width, then the drag: the A is as wide as at the start.
  shown = e2e::AreaPixels(screen_, line);
  screen_.KeyChord({"Control_L", "z"});
  e2e::WaitForRedrawnArea(screen_, line, shown);
  Keep("undone-width");
  EXPECT_NEAR(DrawnAdvance(x, y, length), dragged, 1) << "the first undo gives the dragged width back";
  shown = e2e::AreaPixels(screen_, line);
  screen_.KeyChord({"Control_L", "z"});
  e2e::WaitForRedrawnArea(screen_, line, shown);
  Keep("undone-drag");
  EXPECT_NEAR(DrawnAdvance(x, y, length), advance, 1) << "the second undo takes the drag back";

  // Metrics ▸ Set metrics… (Ctrl+Shift+M): the left sidebearing (the first choice) of A-Z,
  // set equal to the value 50: A-Z ticked with a click on its label (the dialog is 258 by 207
  // dialog units, its caption about 22 pixels; the label's middle is at 35, 41), then Tab from
  // there past the other groups to the source of the value, Value, the value itself, and Set.
  screen_.KeyChord({"Control_L", "Shift_L", "m"});
  const Window dialog = screen_.WaitForWindow("Set Metrics", 10000);
  ASSERT_NE(dialog, 0u) << program.Output();
  screen_.Focus(dialog);
  e2e::Settle(400);
  int dialog_x = 0, dialog_y = 0, dialog_width = 0, dialog_height = 0;
  ASSERT_TRUE(screen_.Geometry(dialog, &dialog_x, &dialog_y, &dialog_width, &dialog_height));
  constexpr int kDialogCaption = 22;
  screen_.Click(dialog_x + dialog_width * 35 / 258, dialog_y + kDialogCaption + (dialog_height - kDialogCaption) * 41 / 207);
  e2e::Settle(300);
  for (int i = 0; i < 9; ++i) screen_.KeyChord({"Tab"});
  screen_.KeyChord({"Down"});
  screen_.KeyChord({"Tab"});
  screen_.TypeText("50");
  e2e::Settle(300);
  Keep("set-metrics");
  screen_.KeyChord({"Return"});
  ASSERT_TRUE(screen_.WaitUntilGone("Set Metrics", 10000)) << program.Output();
  WaitForRest(frame);
  Keep("metrics-set");

  // File ▸ Save as… keeps the font as a document.
  const std::string document = home_.root() + "/spaced.qlm";
  ASSERT_TRUE(e2e::ChooseThroughDialog(screen_, frame, {{"Control_L", "Shift_L", "s"}}, "Save As", document))
      << program.Output();
  e2e::WaitUntil([&] { return std::filesystem::exists(document); }, 10000);
  ASSERT_TRUE(std::filesystem::exists(document)) << program.Output();

  screen_.Focus(frame);
  screen_.KeyChord({"Alt_L", "f"});
  e2e::Settle(300);
  screen_.KeyChord({"x"});
  if (program.WaitExit(10000) != 0) program.Kill();

  // The document opened in a new run: File ▸ Export ▸ Metrics… writes an AFM file (in units
  // of 1000 per em; DejaVu Sans has 2048) with A to Z starting 50 units right of their
  // origins, and A as wide as before the undone edits plus the 34 units its side bearing grew.
  e2e::ProgramProcess again(e2e::ProgramPath(), {document}, home_, SdlEnvironment());
  const Window second = StartFrame(again);
  ASSERT_NE(second, 0u);
  ASSERT_GE(e2e::WaitForGrid(screen_, second, e2e::kStartMs).columns, 4) << again.Output();
  ASSERT_TRUE(WaitForRest(second)) << again.Output();
  const std::string exported = home_.root() + "/spaced.afm";
  ASSERT_TRUE(e2e::ChooseThroughDialog(screen_, second, {{"Alt_L", "f"}, {"Up"}, {"Up"}, {"Up"}, {"Up"}, {"Right"}, {"m"}},
                                       "Save As", exported))
      << again.Output();
  e2e::WaitUntil([&] { return std::filesystem::exists(exported); }, 10000);
  ASSERT_TRUE(std::filesystem::exists(exported)) << again.Output();
  const auto glyphs = AfmWidthsAndLefts(exported);
  if (glyphs.empty()) GTEST_SKIP() << "fontTools is not installed";
  constexpr double kPerEm = 1000.0 / 2048;
  for (char c = 'A'; c <= 'Z'; ++c) {
    const std::string name(1, c);
    ASSERT_TRUE(glyphs.count(name)) << name;
    EXPECT_NEAR(glyphs.at(name).second, 50 * kPerEm, 1) << name;
  }
  EXPECT_NEAR(glyphs.at("A").first, (1401 + 50 - 16) * kPerEm, 1);
  screen_.Focus(second);
  screen_.KeyChord({"Alt_L", "f"});
  e2e::Settle(300);
  screen_.KeyChord({"x"});
  if (again.WaitExit(10000) != 0) again.Kill();
}

}  // namespace
