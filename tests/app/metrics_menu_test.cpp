// The metrics roads as a user meets them on a real X display (Xvfb, SDL back end, XTest
// input): a URW font opened, its shipped kerning brought in through File ▸ Import ▸ Metrics,
// and its metrics written through File ▸ Export ▸ Metrics as an AFM file that fontTools'
// afmLib reads with the shipped widths and kerning.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <filesystem>
#include <string>

#include "tests/app/e2e/font_window_grid.h"
#include "tests/app/e2e/menu_file_dialog.h"
#include "tests/app/e2e/program_process.h"
#include "tests/app/e2e/wait.h"
#include "tests/fontlib/font/side_file_fixtures.h"
#include "tests/fontlib/font/urw_side_file_judges.h"
#include "tests/support/x_screen.h"

namespace {

using namespace fontlib::testing::urw;
using fontlib::testing::AfmLibDump;

constexpr const char* kFrameTitle = "Quillamander 5.2";
constexpr int kStartMs = 20000;  // a sanitizer build starts slowly
constexpr const char* kFontName = "NimbusSans-Regular";

TEST(MetricsMenuRoad, ShippedKerningComesInAndTheMetricsGoOutAsAfm) {
  const std::string font = std::string(kUrwFolder) + kFontName + ".t1", shippedAfm = std::string(kUrwFolder) + kFontName + ".afm";
  if (!std::filesystem::exists(font) || !std::filesystem::exists(shippedAfm)) GTEST_SKIP() << "no URW base 35 fonts";
  const AfmMetrics shipped = Parse(AfmLibDump(shippedAfm));
  if (shipped.widths.empty()) GTEST_SKIP() << "fontTools is not installed";
  quill::testing::XScreen screen;
  ASSERT_TRUE(screen.open()) << "no X display (run under xvfb-run)";
  ASSERT_TRUE(screen.HasXTest()) << "the X server lacks the XTest extension";
  e2e::ScratchHome home;
  const std::string exported = home.root() + "/exported.afm";

  e2e::ProgramProcess program(e2e::ProgramPath(), {font}, home, {"QUILL_WINAPI_BACKEND=sdl"});
  const Window frame = program.started() ? screen.WaitForWindow(kFrameTitle, kStartMs) : 0;
  ASSERT_NE(frame, 0u) << program.Output();
  ASSERT_GT(e2e::WaitForGrid(screen, frame, 20000).columns, 0) << program.Output();

  // File ▸ Import ▸ Metrics…, kerning (the dialog's first choice) from the shipped file.
  ASSERT_TRUE(e2e::ChooseThroughDialog(screen, frame, {{"Alt_L", "f"}, {"m"}, {"m"}}, "Open", shippedAfm))
      << program.Output();
  e2e::Settle(1000);
  // File ▸ Export ▸ Metrics…: up from the top of the File menu past Exit, Print and Print
  // setup; the dialog offers AFM first.
  ASSERT_TRUE(e2e::ChooseThroughDialog(screen, frame, {{"Alt_L", "f"}, {"Up"}, {"Up"}, {"Up"}, {"Up"}, {"Right"}, {"m"}},
                                       "Save As", exported))
      << program.Output();
  e2e::WaitUntil([&] { return std::filesystem::exists(exported); }, 10000);
  ASSERT_TRUE(std::filesystem::exists(exported)) << program.Output();

  const AfmMetrics ours = Parse(AfmLibDump(exported));
  // Every glyph listed has its shipped width; only glyphs the font holds empty are left out.
  for (const auto& [glyph, width] : ours.widths) {
    ASSERT_TRUE(shipped.widths.count(glyph)) << glyph;
    EXPECT_EQ(width, shipped.widths.at(glyph)) << glyph;
  }
  EXPECT_GE(ours.widths.size() + 5, shipped.widths.size());
  EXPECT_EQ(ours.kerning, shipped.kerning);

  screen.Focus(frame);
  screen.KeyChord({"Alt_L", "f"});
  e2e::Settle(300);
  screen.KeyChord({"x"});
  // Leaving with an unsaved change may ask first; the program is ended either way.
  if (program.WaitExit(10000) != 0) program.Kill();
}

}  // namespace
