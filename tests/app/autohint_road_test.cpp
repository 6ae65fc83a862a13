// Autohinting one glyph as a user meets it on a real X display (Xvfb, SDL back end, XTest
// input): NimbusSans as a PFB opens with the hints of its charstrings, which count as made by
// hand; in the outline window of "H", Hints ▸ Autohint is chosen from the menu bar, which
// hints the glyph afresh with the development kit's autohinter, and the Hints layer is shown
// in the Layers palette. A font generated afterwards carries in H the stems that the kit's own
// command finds for H in that same font, and no longer the charstring's. Pictures of the menu
// and of the outline window afterwards are kept in the temporary folder.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <vector>
#include <string>

#include "tests/app/e2e/font_judges.h"
#include "tests/app/e2e/font_window_grid.h"
#include "tests/app/e2e/generate_font.h"
#include "tests/app/e2e/program_process.h"
#include "tests/app/e2e/road_test.h"
#include "tests/app/e2e/wait.h"
#include "tests/support/run_program.h"

namespace {

constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kKitFolder = "/usr/libexec/afdko";
constexpr int kCodeOfH = 'H';

class AutohintRoad : public e2e::RoadTest {
 protected:
  AutohintRoad() : RoadTest("quill-autohint-road-") {}

  // H's stems in the font file (OpenType with CFF outlines, or Type 1 through the kit's
  // converter) as one line of text; "" (the test failed) when unreadable.
  static std::string StemsOfH(const std::string& font) {
    const auto read = quill::testing::RunProgram({kPython, QUILL_DUMP_CFF_STEMS_SCRIPT, font, "H"});
    if (read.status != 0 || read.output.rfind("H|", 0) != 0) {
      ADD_FAILURE() << "H's stems could not be read from " << font << ":\n" << read.output;
      return "";
    }
    return read.output;
  }

  // Hints ▸ Autohint: the menu bar taken with Alt, three steps left from File (Help, Window,
  // Hints), the menu opened on its first item and one step up to its last, Autohint.
  void ChooseAutohint() {
    screen_.KeyChord({"Alt_L"});
    e2e::Settle(300);
    for (int i = 0; i < 3; ++i) {
      screen_.KeyChord({"Left"});
      e2e::Settle(150);
    }
    screen_.KeyChord({"Down"});
    e2e::Settle(300);
    screen_.KeyChord({"Up"});
    e2e::Settle(300);
    Keep("menu");
    screen_.KeyChord({"Return"});
  }
};

TEST_F(AutohintRoad, HintsAGlyphFromTheMenuWithTheKitsStems) {
  if (quill::testing::RunProgram({kPython, "-c", "import fontTools, psautohint"}).status != 0)
    GTEST_SKIP() << "fontTools or psautohint is missing";
  if (!e2e::HaveKit() || !e2e::HaveProgram("t1binary")) GTEST_SKIP() << "the font development kit or t1utils is missing";
  // Debian ships the URW Type 1 fonts as ".t1", which the font kinds do not list: the font
  // is given its usual PFB form.
  const std::string pfb = home_.root() + "/NimbusSans-Regular.pfb";
  ASSERT_EQ(quill::testing::RunProgram({"t1binary", "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", pfb}).status,
            0);
  const std::string shipped = StemsOfH(pfb);
  ASSERT_FALSE(shipped.empty());

  e2e::ProgramProcess program(e2e::ProgramPath(), {pfb}, home_, SdlEnvironment());
  const Window frame = StartFrame(program);
  ASSERT_NE(frame, 0u);
  const e2e::GridOnScreen grid = e2e::WaitForGrid(screen_, frame, e2e::kStartMs);
  ASSERT_GT(grid.columns, 0) << program.Output();
  ASSERT_TRUE(WaitForRest(frame)) << program.Output();

  // The outline window of H (a document window of its own: the active caption moves).
  int grid_x = -1, grid_y = -1;
  ASSERT_TRUE(e2e::FindActiveDocumentCaption(screen_, frame, &grid_x, &grid_y)) << program.Output();
  screen_.Focus(frame);
  screen_.DoubleClick(grid.CentreX(kCodeOfH), grid.CentreY(kCodeOfH));
  const bool outline = e2e::WaitUntil(
      [&] {
        int x = -1, y = -1;
        return e2e::FindActiveDocumentCaption(screen_, frame, &x, &y) && !(x == grid_x && y == grid_y);
      },
      10000);
  ASSERT_TRUE(outline) << "no outline window of H\n" << program.Output();
  ASSERT_TRUE(WaitForRest(frame)) << program.Output();
  ChooseAutohint();
  e2e::Settle(3000);  // the kit's run and the outline window's redraw
  // The hints are not drawn (the Hints layer stays off): the generated font takes the
  // command's automatic hints as they are.
  Keep("autohinted");

  const std::string generated = e2e::GenerateOpenTypeFont(screen_, frame, home_.root());
  ASSERT_FALSE(generated.empty()) << "no font generated\n" << program.Output();
  const std::string ours = StemsOfH(generated);

  // The kit's own command hints H again in a copy of the generated font.
  const std::string judged = home_.root() + "/judged.otf";
  const auto run = quill::testing::RunProgram({"env", std::string("PATH=") + kKitFolder + ":/usr/bin:/bin", "psautohint", "-a",
                                               "--no-flex", "-g", "H", "-o", judged, generated});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ours, StemsOfH(judged));
  EXPECT_NE(ours, shipped) << "H kept the stems of its charstring";
  Quit(program, frame);
}

}  // namespace
