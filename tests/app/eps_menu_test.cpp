// The EPS roads as a user meets them on a real X display (Xvfb, SDL back end, XTest input):
// File ▸ Import ▸ EPS puts artwork into the selected glyph of a font window, Edit ▸ Undo takes
// it out again, and File ▸ Export ▸ EPS writes a page that ghostscript runs cleanly.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/e2e/font_window_grid.h"
#include "tests/app/e2e/menu_file_dialog.h"
#include "tests/app/e2e/program_process.h"
#include "tests/app/e2e/wait.h"
#include "tests/support/run_program.h"
#include "tests/support/x_screen.h"

namespace {

using quill::testing::XScreen;

constexpr const char* kFrameTitle = "Quillamander 5.2";
constexpr int kStartMs = 20000;  // a sanitizer build starts slowly
constexpr const char* kTrueTypeFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A triangle filling the cell: much darker than any glyph it replaces.
const char kArtwork[] =
    "%!PS-Adobe-2.0 EPSF-1.2\n%%Creator: Inkhaven\n%%BoundingBox: 0 0 100 100\n%%EndProlog\n"
    "0 0 moveto 100 0 lineto 100 100 lineto 0 100 lineto closepath fill\n";

class EpsMenuRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen_.open()) << "no X display (run under xvfb-run)";
    ASSERT_TRUE(screen_.HasXTest()) << "the X server lacks the XTest extension";
  }
  void TearDown() override {
    if (!HasFailure() || !screen_.Grab()) return;
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string path = (std::filesystem::temp_directory_path() / ("quill-eps-menu-" + name + ".png")).string();
    if (screen_.SavePng(path)) std::printf("screen saved as %s\n", path.c_str());
  }

  // Dark pixels of the glyph image of a cell, from a new picture of the screen.
  int DarkPixels(const e2e::GridOnScreen& grid, int cell) {
    if (!screen_.Grab()) return -1;
    int dark = 0;
    const int x0 = grid.CentreX(cell) - e2e::kCellWidth / 2 + 2, y0 = grid.CentreY(cell) - e2e::kImageHeight / 2 + 2;
    for (int y = y0; y < y0 + e2e::kImageHeight - 4; ++y) {
      for (int x = x0; x < x0 + e2e::kCellWidth - 4; ++x) {
        const unsigned long p = screen_.Pixel(x, y);
        if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 96) ++dark;
      }
    }
    return dark;
  }

  // Waits until the cell's dark pixels satisfy `done`; the last count.
  template <class Done>
  int WaitForCell(const e2e::GridOnScreen& grid, int cell, Done done) {
    int dark = -1;
    for (int waited = 0; waited < 10000; waited += 200) {
      dark = DarkPixels(grid, cell);
      if (done(dark)) return dark;
      e2e::Settle(200);
    }
    return dark;
  }

  bool ChooseThroughDialog(Window frame, const std::vector<std::vector<std::string>>& keys, const char* title,
                           const std::string& path) {
    return e2e::ChooseThroughDialog(screen_, frame, keys, title, path);
  }

  XScreen screen_;
  e2e::ScratchHome home_;
};

TEST_F(EpsMenuRoad, ArtworkComesInThroughTheMenuGoesWithUndoAndGlyphsGoOutAsEps) {
  const std::string art = home_.root() + "/art.eps";
  std::ofstream(art) << kArtwork;
  const std::string page = home_.root() + "/page.eps";

  e2e::ProgramProcess program(e2e::ProgramPath(), {kTrueTypeFont}, home_, {"QUILL_WINAPI_BACKEND=sdl"});
  const Window frame = program.started() ? screen_.WaitForWindow(kFrameTitle, kStartMs) : 0;
  ASSERT_NE(frame, 0u) << program.Output();
  const e2e::GridOnScreen grid = e2e::WaitForGrid(screen_, frame, 20000);
  ASSERT_GT(grid.columns, 0) << program.Output();
  // The font opens with "A" (code 65) selected.
  const int cell = e2e::SelectedCell(screen_, grid, 66);
  ASSERT_EQ(cell, 65);
  const int before = DarkPixels(grid, cell);

  // File ▸ Import ▸ EPS…: the artwork fills the glyph's cell.
  ASSERT_TRUE(ChooseThroughDialog(frame, {{"Alt_L", "f"}, {"m"}, {"e"}}, "Open", art)) << program.Output();
  const int imported = WaitForCell(grid, cell, [&](int dark) { return dark > before + 100; });
  EXPECT_GT(imported, before + 100) << program.Output();
  // Edit ▸ Undo in the glyph's outline window (a glyph's changes are undone where the glyph is
  // edited), then the window closed: the glyph as it was.
  screen_.Focus(frame);
  screen_.DoubleClick(grid.CentreX(cell), grid.CentreY(cell));
  for (int waited = 0; waited < 10000 && screen_.Title(frame).find("A[0041]") == std::string::npos &&
                       screen_.FindWindows("A[0041]").empty();
       waited += 200) {
    e2e::Settle(200);
  }
  e2e::Settle(1000);
  screen_.KeyChord({"Control_L", "z"});
  e2e::Settle(1000);
  screen_.KeyChord({"Control_L", "F4"});
  const int undone = WaitForCell(grid, cell, [&](int dark) { return dark <= before + 10; });
  EXPECT_LE(undone, before + 10) << program.Output();

  // File ▸ Export ▸ EPS…: up from the top of the File menu past Exit, Print and Print setup.
  ASSERT_TRUE(ChooseThroughDialog(frame, {{"Alt_L", "f"}, {"Up"}, {"Up"}, {"Up"}, {"Up"}, {"Right"}, {"e"}}, "Save As",
                                  page))
      << program.Output();
  e2e::WaitUntil([&] { return std::filesystem::exists(page); }, 10000);
  ASSERT_TRUE(std::filesystem::exists(page)) << program.Output();
  const auto gs = quill::testing::RunProgram(
      {{"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", page}, "", "", true});
  EXPECT_EQ(gs.status, 0) << gs.errors;
  EXPECT_NE(gs.errors.find("%%BoundingBox"), std::string::npos) << gs.errors;

  screen_.Focus(frame);
  screen_.KeyChord({"Alt_L", "f"});
  e2e::Settle(300);
  screen_.KeyChord({"x"});
  // Leaving with an unsaved change may ask first; the program is ended either way.
  if (program.WaitExit(10000) != 0) program.Kill();
}

}  // namespace
