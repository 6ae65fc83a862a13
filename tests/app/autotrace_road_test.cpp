// Auto trace as a user meets it on a real X display (Xvfb, SDL back end, XTest input): a font
// document whose glyph "O" has a ring of pixels as its background image is opened, the glyph's
// outline window opened from the grid, Element ▸ Auto trace… chosen from the menu, the
// Advanced mode with its Tight preset picked in the dialog and Trace pressed. The generated
// font, read by fontTools, has the ring's two contours in "O", running against each other;
// after Edit ▸ Undo (Ctrl+Z) a second generation has none. Pictures of the screen with Tight
// chosen, after the trace and after the undo are kept in the temporary folder.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/e2e/font_window_grid.h"
#include "tests/app/e2e/generate_font.h"
#include "tests/app/e2e/program_process.h"
#include "tests/app/e2e/road_test.h"
#include "tests/app/e2e/wait.h"
#include "tests/support/run_program.h"

namespace {

constexpr const char* kDialogTitle = "Auto Trace";
constexpr int kGlyphCell = 'O';
constexpr const char* kPython = "/usr/bin/python3";

// Prints the number of contours of the glyph mapped to U+004F in the font file argv[1] (-1
// when there is none) and how many of them run against the first (by the sign of the area
// their points enclose).
constexpr const char* kCountContours = R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import RecordingPen
font = TTFont(sys.argv[1])
name = font.getBestCmap().get(0x4F)
if name is None:
    print(-1, 0)
    sys.exit()
pen = RecordingPen()
font.getGlyphSet()[name].draw(pen)
areas, points = [], []
for op, args in pen.value:
    points.extend(args)
    if op in ("closePath", "endPath"):
        areas.append(sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1])))
        points = []
print(len(areas), sum(1 for a in areas[1:] if (a > 0) != (areas[0] > 0)))
)";

class AutotraceRoad : public e2e::RoadTest {
 protected:
  AutotraceRoad() : RoadTest("quill-autotrace-road-") {}

  // A picture of the screen kept for a person to look at; its path is printed.
  void KeepPicture(const std::string& what) {
    if (!screen_.Grab()) return;
    const std::string path = (std::filesystem::temp_directory_path() / ("quill-autotrace-road-" + what + ".png")).string();
    if (screen_.SavePng(path)) std::printf("screen after %s saved as %s\n", what.c_str(), path.c_str());
  }

  // File ▸ Generate font files with the dialog's first choices: the new font file, or "".
  std::string Generate(Window frame) { return e2e::GenerateOpenTypeFont(screen_, frame, home_.root()); }

  // The contours fontTools finds in "O" of the font file and how many run against the first;
  // {-1, 0} when it has no "O", {-2, 0} when fontTools could not read the file.
  struct Contours {
    int count = -2;
    int reversed = 0;
  };
  static Contours ContoursOfO(const std::string& font) {
    const auto read = quill::testing::RunProgram({kPython, "-c", kCountContours, font});
    Contours c;
    if (read.status != 0 || std::sscanf(read.output.c_str(), "%d %d", &c.count, &c.reversed) != 2) {
      ADD_FAILURE() << "fontTools could not read " << font << ":\n" << read.output;
      return {};
    }
    return c;
  }

  // Element ▸ Auto trace…: the fourth menu of the bar, its sixth item that can be chosen.
  void ChooseAutoTrace() {
    screen_.KeyChord({"Alt_L"});
    e2e::Settle(300);
    for (int i = 0; i < 3; ++i) {
      screen_.KeyChord({"Right"});
      e2e::Settle(150);
    }
    screen_.KeyChord({"Down"});
    e2e::Settle(300);
    for (int i = 0; i < 5; ++i) {
      screen_.KeyChord({"Down"});
      e2e::Settle(150);
    }
    screen_.KeyChord({"Return"});
  }
};

TEST_F(AutotraceRoad, RingBehindOTracedTightFromTheMenuGivesTwoContoursThatUndoRemoves) {
  if (quill::testing::RunProgram({kPython, "-c", "import fontTools"}).status != 0) GTEST_SKIP() << "fontTools is missing";
  if (!std::filesystem::exists("/usr/libexec/afdko/makeotfexe") && quill::testing::RunProgram({"makeotfexe", "-h"}).status < 0)
    GTEST_SKIP() << "the font development kit is missing";
  const std::string document = home_.root() + "/ring.qlm";
  const auto written = quill::testing::RunProgram({QUILL_WRITE_BACKGROUND_DOCUMENT, document});
  ASSERT_EQ(written.status, 0) << written.output;

  e2e::ProgramProcess program(e2e::ProgramPath(), {document}, home_, SdlEnvironment());
  const Window frame = StartFrame(program);
  ASSERT_NE(frame, 0u);
  const e2e::GridOnScreen grid = e2e::WaitForGrid(screen_, frame, e2e::kStartMs);
  ASSERT_GT(grid.columns, 0) << program.Output();
  ASSERT_TRUE(WaitForRest(frame)) << program.Output();

  // Before the trace the glyph has no outline.
  const std::string untraced = Generate(frame);
  ASSERT_FALSE(untraced.empty()) << "no font generated\n" << program.Output();
  EXPECT_LE(ContoursOfO(untraced).count, 0);

  // The outline window of "O" (a document window of its own: the active caption moves), then
  // Element ▸ Auto trace….
  int grid_x = -1, grid_y = -1;
  ASSERT_TRUE(e2e::FindActiveDocumentCaption(screen_, frame, &grid_x, &grid_y)) << program.Output();
  screen_.Focus(frame);
  screen_.DoubleClick(grid.CentreX(kGlyphCell), grid.CentreY(kGlyphCell));
  const bool outline = e2e::WaitUntil(
      [&] {
        int x = -1, y = -1;
        return e2e::FindActiveDocumentCaption(screen_, frame, &x, &y) && !(x == grid_x && y == grid_y);
      },
      10000);
  ASSERT_TRUE(outline) << "no outline window of O\n" << program.Output();
  ASSERT_TRUE(WaitForRest(frame)) << program.Output();
  ChooseAutoTrace();
  const Window dialog = screen_.WaitForWindow(kDialogTitle, 10000);
  ASSERT_NE(dialog, 0u) << program.Output();
  screen_.Focus(dialog);
  e2e::Settle(500);
  // The dialog opens in Easy mode with the focus on its radio buttons: the arrow key checks
  // Advanced, Tab goes on to the preset list, "T" picks Tight, Return is Trace.
  screen_.KeyChord({"Right"});
  e2e::Settle(300);
  screen_.KeyChord({"Tab"});
  e2e::Settle(300);
  screen_.KeyChord({"t"});
  e2e::Settle(300);
  KeepPicture("choosing-tight");
  screen_.KeyChord({"Return"});
  const bool gone = screen_.WaitUntilGone(kDialogTitle, 60000);
  if (!gone) KeepPicture("dialog-stayed");
  ASSERT_TRUE(gone) << program.Output();
  e2e::Settle(3000);  // the trace and the outline window's redraw
  KeepPicture("trace");

  const std::string traced = Generate(frame);
  ASSERT_FALSE(traced.empty()) << "no font generated after the trace\n" << program.Output();
  // The ring's outer edge and its hole, the hole running against it so that the glyph is filled
  // as a ring.
  const Contours o = ContoursOfO(traced);
  EXPECT_EQ(o.count, 2) << program.Output();
  EXPECT_EQ(o.reversed, 1) << program.Output();

  // Edit ▸ Undo in the outline window, which Generate left in front, takes the trace back.
  screen_.Focus(frame);
  e2e::Settle(500);
  screen_.KeyChord({"Control_L", "z"});
  e2e::Settle(2000);
  KeepPicture("undo");
  const std::string undone = Generate(frame);
  ASSERT_FALSE(undone.empty()) << "no font generated after the undo\n" << program.Output();
  EXPECT_LE(ContoursOfO(undone).count, 0) << program.Output();

  program.Kill();
}

}  // namespace
