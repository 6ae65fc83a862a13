// File ▸ Print… as a user meets it on a real X display (Xvfb, SDL back end, XTest input):
// DejaVu Sans opened, the Print Sample dialog's kind chosen with the keyboard, Print, the print
// dialog's file typed over the one offered, OK; the file the job wrote is what Ghostscript
// (-dSAFER) renders without an error, page after page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/app/e2e/font_window_grid.h"
#include "tests/app/e2e/road_test.h"
#include "tests/app/e2e/wait.h"
#include "tests/support/run_program.h"

namespace {

constexpr const char* kTrueTypeFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool HaveGhostscript() { return quill::testing::RunProgram({"sh", "-c", "command -v gs"}).status == 0; }

class PrintMenuRoad : public e2e::RoadTest {
 protected:
  PrintMenuRoad() : RoadTest("quill-print-menu-") {}

  bool WaitForFile(const std::string& path, int ms) {
    for (int waited = 0; waited < ms; waited += 200) {
      if (std::filesystem::exists(path) && std::filesystem::file_size(path) > 0) return true;
      e2e::Settle(200);
    }
    return false;
  }

  // Prints the sheet `downs` entries below the dialog's first kind to `path` through the
  // print dialog, the destination chosen with `destination_keys` (none: the one offered).
  void PrintSheet(Window frame, int downs, const std::string& path,
                  const std::vector<std::vector<std::string>>& destination_keys, const e2e::ProgramProcess& program) {
    screen_.Focus(frame);
    e2e::Settle(300);
    screen_.KeyChord({"Control_L", "p"});
    const Window sample = screen_.WaitForWindow("Print Sample", 10000);
    ASSERT_NE(sample, 0u) << program.Output();
    screen_.Focus(sample);
    e2e::Settle(500);
    // The kind popup has the focus; from its first entry down.
    for (int i = 0; i < 6; ++i) screen_.KeyChord({"Up"});
    for (int i = 0; i < downs; ++i) screen_.KeyChord({"Down"});
    e2e::Settle(300);
    screen_.KeyChord({"Return"});
    ASSERT_TRUE(screen_.WaitUntilGone("Print Sample", 10000)) << program.Output();
    const Window dialog = screen_.WaitForWindow("Print", 10000);
    ASSERT_NE(dialog, 0u) << program.Output();
    screen_.Focus(dialog);
    e2e::Settle(500);
    // The path field has the focus with its text selected: typing replaces it.
    screen_.TypeText(path);
    for (const std::vector<std::string>& chord : destination_keys) screen_.KeyChord(chord);
    e2e::Settle(300);
    screen_.KeyChord({"Return"});
  }
};

// Pages Ghostscript rendered as pictures, or -1 when it reported an error.
int RenderedPages(const std::string& path) {
  const std::filesystem::path pages = path + ".pages";
  std::filesystem::create_directories(pages);
  quill::testing::ProgramRun run;
  run.argv = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r18",
              "-sOutputFile=" + (pages / "page%03d.png").string(), path};
  run.separateErrors = true;
  const quill::testing::ProgramResult r = quill::testing::RunProgram(run);
  if (r.status != 0 || r.output.find("Error") != std::string::npos || r.errors.find("Error") != std::string::npos) {
    ADD_FAILURE() << r.output << r.errors;
    return -1;
  }
  return static_cast<int>(std::distance(std::filesystem::directory_iterator(pages), {}));
}

TEST_F(PrintMenuRoad, AKeyMapOfDejaVuSansPrintsToAPdfFileGhostscriptRenders) {
  if (!std::filesystem::exists(kTrueTypeFont)) GTEST_SKIP() << "DejaVuSans is not installed";
  if (!HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  e2e::ProgramProcess program(e2e::ProgramPath(), {kTrueTypeFont}, home_, SdlEnvironment());
  const Window frame = StartFrame(program);
  ASSERT_NE(frame, 0u);
  ASSERT_GT(e2e::WaitForGrid(screen_, frame, e2e::kStartMs).columns, 0) << program.Output();

  // Key map is the fourth kind; the print dialog offers a PDF file first.
  const std::string pdf = home_.root() + "/keymap.pdf";
  PrintSheet(frame, 3, pdf, {}, program);
  ASSERT_TRUE(WaitForFile(pdf, 120000)) << program.Output();
  ASSERT_TRUE(screen_.WaitUntilGone("Print", 120000)) << program.Output();
  e2e::Settle(1000);
  EXPECT_EQ(Contents(pdf).rfind("%PDF", 0), 0u);
  EXPECT_GT(RenderedPages(pdf), 1) << "a key map of DejaVu Sans takes pages";

  // The same map to a PostScript file (the destination's radio buttons are before the path):
  // the job's own PostScript pages with the font downloaded.
  const std::string ps = home_.root() + "/keymap.ps";
  PrintSheet(frame, 3, ps, {{"Shift_L", "Tab"}, {"Down"}}, program);
  ASSERT_TRUE(WaitForFile(ps, 120000)) << program.Output();
  e2e::Settle(2000);
  const std::string text = Contents(ps);
  EXPECT_EQ(text.rfind("%!PS-Adobe-3.0", 0), 0u);
  EXPECT_NE(text.find("TestFont"), std::string::npos) << "the font downloaded";
  EXPECT_GT(RenderedPages(ps), 1);
}

}  // namespace
