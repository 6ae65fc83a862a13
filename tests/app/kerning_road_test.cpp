// Kerning edited as a user meets it on a real X display (Xvfb, SDL back end, XTest input):
// DejaVu Sans opened, "To" typed into the metrics window (Ctrl+K); Metrics ▸ Edit kerning…
// with the T o row found in its table and −60 typed as its offset, OK: the metrics window
// draws the "o" further right by the change at its scale. Metrics ▸ Kerning assistance… with
// the classes "A À Á" and "V W" typed into a new row, OK; then A V set to −200 in the metrics
// window's Kerning cell reaches À V and Á V. The kerning exported as an AFM file shows both
// edits. Pictures of the screen are kept in the temporary folder.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/e2e/afm_kerning.h"
#include "tests/app/e2e/font_window_grid.h"
#include "tests/app/e2e/metrics_window_screen.h"
#include "tests/app/e2e/road_test.h"
#include "tests/app/e2e/wait.h"

namespace {

constexpr double kAfmUnits = 1000.0 / 2048;  // DejaVu Sans has 2048 units per em
// DejaVu Sans: T's advance and left edge, o's right edge, and the font's own T o kerning.
constexpr int kAdvanceT = 1251, kLeftT = -6, kRightO = 1141, kKernTo = -348;

class KerningRoad : public e2e::RoadTest {
 protected:
  KerningRoad() : RoadTest("quill-kerning-") {}

  // Opens the Metrics menu's item `steps` places from its top (negative: from its bottom) and
  // waits for the dialog titled `title`; 0 when it did not come.
  Window OpenMetricsItem(Window frame, int steps, const char* title) {
    screen_.Focus(frame);
    screen_.KeyChord({"Alt_L", "m"});
    e2e::Settle(300);
    for (int i = 0; i < std::abs(steps); ++i) screen_.KeyChord({steps < 0 ? "Up" : "Down"});
    screen_.KeyChord({"Return"});
    // The pairs dialog copies and sorts every kerning pair of DejaVu Sans before it
    // shows: in a sanitizer build on a busy machine that takes as long as a start.
    const Window dialog = screen_.WaitForWindow(title, e2e::kStartMs);
    if (dialog == 0) return 0;
    screen_.Focus(dialog);
    e2e::Settle(500);
    return dialog;
  }

  // Kerning Pairs: the table clicked and its first row chosen with Home, the first pair of
  // `first` found by typing its name (nothing typed for the first row's glyph), and `down`
  // rows further the pair wanted (the rows are sorted by the names of their glyphs);
  // Tab past the glyph boxes to the offset field, `offset` typed over its text, then Return
  // chooses OK.
  bool EditPair(Window frame, const std::string& first, int down, const std::string& offset, const std::string& picture) {
    const Window dialog = OpenMetricsItem(frame, -2, "Kerning Pairs");
    if (dialog == 0) return false;
    int dx = 0, dy = 0, dw = 0, dh = 0;
    if (!screen_.Geometry(dialog, &dx, &dy, &dw, &dh)) return false;
    constexpr int kDialogCaption = 22;
    screen_.Click(dx + dw * 60 / 330, dy + kDialogCaption + (dh - kDialogCaption) * 100 / 236);
    e2e::Settle(500);
    screen_.KeyChord({"Home"});
    screen_.TypeText(first);
    e2e::Settle(300);
    for (int i = 0; i < down; ++i) screen_.KeyChord({"Down"});
    e2e::Settle(500);
    Keep(picture + "-row");
    for (int i = 0; i < 3; ++i) screen_.KeyChord({"Tab"});
    screen_.TypeText(offset);
    e2e::Settle(500);
    Keep(picture);
    screen_.KeyChord({"Return"});
    return screen_.WaitUntilGone("Kerning Pairs", 10000);
  }
};

TEST_F(KerningRoad, PairsEditedInTheirDialogShowInTheMetricsWindowAndPassThroughKerningClasses) {
  e2e::ProgramProcess program(e2e::ProgramPath(), {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}, home_,
                              SdlEnvironment());
  const Window frame = StartFrameWithGrid(program);
  ASSERT_NE(frame, 0u);
  // The metrics window of the selected glyph, its line typed over with "To".
  int x = 0, y = 0, length = 0;
  ASSERT_TRUE(e2e::OpenMetricsWindow(screen_, frame, e2e::kStartMs, &x, &y, &length)) << "no metrics window came up\n"
                                                                        << program.Output();
  const e2e::ScreenArea line = e2e::MetricsLineArea(x, y, length);
  ASSERT_TRUE(e2e::WaitForStillArea(screen_, line)) << "the line never came to rest";
  const std::vector<unsigned long> untyped = e2e::AreaPixels(screen_, line);
  screen_.TypeText("To");
  ASSERT_TRUE(e2e::WaitForRedrawnArea(screen_, line, untyped))
      << "the line never showed the text typed";
  Keep("to-before");
  const int before = e2e::MetricsLineInkWidth(screen_, x, y, length);
  ASSERT_GT(before, 20) << "the line shows T and o";

  // Edit kerning…: T o, whose pair the font has, gets the offset −60; of the 59 pairs of T
  // in DejaVu Sans, 34 come before it.
  ASSERT_TRUE(EditPair(frame, "T", 34, "-60", "pairs-to")) << program.Output();
  // The line's ink runs from T's left edge to o's right edge; at the window's scale (read off
  // the line before the edit) it grows by the change of the pair, once the line is redrawn.
  const double units_before = kAdvanceT + kKernTo + kRightO - kLeftT;
  const double scale = before / units_before;
  const double growth = (-60 - kKernTo) * scale;
  int after = before;
  e2e::WaitUntil(
      [&] {
        after = e2e::MetricsLineInkWidth(screen_, x, y, length);
        return std::abs(after - before - growth) <= 3;
      },
      e2e::kRedrawMs);
  Keep("to-after");
  EXPECT_NEAR(after - before, growth, 3)
      << "the o moved by the change of the pair: " << before << " then " << after << " pixels";

  // Kerning assistance…: a new row (Ctrl+I opens its first cell), "A À Á" by glyph text, the
  // second cell opened with a click on the selected row and "V W" typed, then OK.
  const Window assistance = OpenMetricsItem(frame, 2, "Kerning Assistance");
  ASSERT_NE(assistance, 0u) << program.Output();
  int dx = 0, dy = 0, dw = 0, dh = 0;
  ASSERT_TRUE(screen_.Geometry(assistance, &dx, &dy, &dw, &dh));
  constexpr int kDialogCaption = 22, kHeader = 21, kRow = 17;
  const auto at_x = [&](int du) { return dx + dw * du / 340; };
  const auto at_y = [&](int du) { return dy + kDialogCaption + (dh - kDialogCaption) * du / 220; };
  screen_.KeyChord({"Control_L", "i"});
  e2e::Settle(500);
  screen_.TypeText("A/Agrave/Aacute");
  screen_.KeyChord({"Return"});
  e2e::Settle(300);
  // The table starts 7 units in; the second class's column 125 units further, 100 wide.
  screen_.Click(at_x(7 + 125 + 50), at_y(7) + 2 + kHeader + kRow / 2);
  e2e::Settle(800);
  screen_.TypeText("V W");
  screen_.KeyChord({"Return"});
  e2e::Settle(500);
  Keep("assistance");
  screen_.Click(at_x(221 + 25), at_y(199 + 7));
  ASSERT_TRUE(screen_.WaitUntilGone("Kerning Assistance", 10000)) << program.Output();
  e2e::Settle(800);

  // A V set to −200 in the metrics window: "AV" typed over its text line, the Kerning cell of
  // V clicked twice to open its editor. The edit is passed on to the other glyphs of A's class.
  screen_.Click(x + 446, y + 49);  // the text line's field, in the toolbar under the caption
  e2e::Settle(300);
  screen_.KeyChord({"Home"});
  screen_.KeyChord({"Shift_L", "End"});
  const std::vector<unsigned long> with_to = e2e::AreaPixels(screen_, line);
  screen_.TypeText("AV");
  ASSERT_TRUE(e2e::WaitForRedrawnArea(screen_, line, with_to))
      << "the line never showed the text typed";
  int cell_x = 0, cell_y = 0;
  constexpr int kSecondGlyph = 1, kKerningRow = 4;
  ASSERT_TRUE(e2e::MetricsTableCell(screen_, x, y, kSecondGlyph, kKerningRow, &cell_x, &cell_y)) << program.Output();
  screen_.Click(cell_x, cell_y);
  e2e::Settle(1500);  // longer than a double click: the second click opens the cell's editor
  Keep("dbg-click1");
  screen_.Click(cell_x, cell_y);
  e2e::Settle(800);
  Keep("dbg-click2");
  e2e::Settle(800);
  screen_.TypeText("-200");
  e2e::Settle(300);
  Keep("kerning-typed");
  const std::vector<unsigned long> unkerned = e2e::AreaPixels(screen_, line);
  screen_.KeyChord({"Return"});
  // The exported file below shows whether the pair changed.
  e2e::WaitForRedrawnArea(screen_, line, unkerned);
  Keep("edited");

  const std::string exported = home_.root() + "/kerned.afm";
  ASSERT_TRUE(e2e::ExportMetrics(screen_, frame, exported)) << program.Output();
  bool ran = false;
  const e2e::AfmPairs pairs = e2e::ReadAfmPairs(exported, &ran);
  if (!ran) GTEST_SKIP() << "fontTools is not installed";
  const auto value = [&](const char* left, const char* right) {
    const auto found = pairs.find({left, right});
    return found != pairs.end() ? found->second : 0.0;
  };
  EXPECT_NEAR(value("T", "o"), -60 * kAfmUnits, 1);
  EXPECT_NEAR(value("A", "V"), -200 * kAfmUnits, 1);
  EXPECT_EQ(value("Agrave", "V"), value("A", "V")) << "the edit of A V reached À V";
  EXPECT_EQ(value("Aacute", "V"), value("A", "V")) << "the edit of A V reached Á V";
  EXPECT_TRUE(program.Running()) << program.Output();

  Quit(program, frame);
}

}  // namespace
