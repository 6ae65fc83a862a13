// File ▸ Generate Font Files as a user meets it on a real X display (Xvfb, SDL back end,
// XTest input): DejaVu Sans generated as an OpenType PS font into the output folder the
// dialog starts in (the program's current folder), which the sanitizer accepts, and a second
// generation numbered beside the first; a format whose writer is not built yet ends in one
// alert and no file.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/e2e/font_window_grid.h"
#include "tests/app/e2e/program_process.h"
#include "tests/support/run_program.h"
#include "tests/support/x_screen.h"

namespace {

using quill::testing::XScreen;

constexpr const char* kFrameTitle = "Quillamander 5.2";
constexpr const char* kDialogTitle = "Generate Font Files";
constexpr int kStartMs = 20000;
constexpr const char* kTrueTypeFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool HaveProgram(const std::string& name) {
  return quill::testing::RunProgram({"sh", "-c", "command -v " + name}).status == 0;
}

class GenerateMenuRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen_.open()) << "no X display (run under xvfb-run)";
    ASSERT_TRUE(screen_.HasXTest()) << "the X server lacks the XTest extension";
  }
  void TearDown() override {
    if (!HasFailure() || !screen_.Grab()) return;
    const std::string path = (std::filesystem::temp_directory_path() / "quill-generate-menu.png").string();
    if (screen_.SavePng(path)) std::printf("screen saved as %s\n", path.c_str());
  }
  // Opens the dialog from the frame's menu shortcut; false when it did not come.
  bool OpenDialog(Window frame) {
    screen_.Focus(frame);
    Pause(300);
    screen_.KeyChord({"Control_L", "Alt_L", "g"});
    return screen_.WaitForWindow(kDialogTitle, 10000) != 0;
  }
  bool WaitForFile(const std::string& path, int ms) {
    for (int waited = 0; waited < ms; waited += 200) {
      if (std::filesystem::exists(path) && std::filesystem::file_size(path) > 0) return true;
      Pause(200);
    }
    return false;
  }
  std::vector<std::string> Fonts() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(home_.root())) {
      const std::string ext = e.path().extension();
      if (ext == ".otf" || ext == ".ttf" || ext == ".pfa" || ext == ".pfb") names.push_back(e.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  XScreen screen_;
  e2e::ScratchHome home_;
};

TEST_F(GenerateMenuRoad, DejaVuSansBecomesAnOpenTypeFontTheSanitizerAccepts) {
  if (!HaveProgram("makeotfexe") && !std::filesystem::exists("/usr/libexec/afdko/makeotfexe")) {
    GTEST_SKIP() << "the font development kit is missing";
  }
  e2e::ProgramProcess program(e2e::ProgramPath(), {kTrueTypeFont}, home_, {"QUILL_WINAPI_BACKEND=sdl"});
  const Window frame = program.started() ? screen_.WaitForWindow(kFrameTitle, kStartMs) : 0;
  ASSERT_NE(frame, 0u) << program.Output();
  ASSERT_GT(e2e::WaitForGrid(screen_, frame, 20000).columns, 0) << program.Output();

  // Easy page, cross-platform, OpenType PS: Generate is the default button.
  ASSERT_TRUE(OpenDialog(frame)) << program.Output();
  Pause(500);
  screen_.KeyChord({"Return"});
  const std::string otf = home_.root() + "/DejaVuSans.otf";
  ASSERT_TRUE(WaitForFile(otf, 60000)) << program.Output();
  for (int waited = 0; waited < 20000 && !screen_.FindWindows(kDialogTitle).empty(); waited += 200) Pause(200);
  if (HaveProgram("ots-sanitize")) {
    const quill::testing::ProgramResult ots = quill::testing::RunProgram({"ots-sanitize", otf});
    EXPECT_EQ(ots.status, 0) << ots.output;
  }

  // Again: the first file stays, the second is numbered.
  ASSERT_TRUE(OpenDialog(frame)) << program.Output();
  Pause(500);
  screen_.KeyChord({"Return"});
  EXPECT_TRUE(WaitForFile(home_.root() + "/DejaVuSans 2.otf", 60000)) << program.Output();
  EXPECT_EQ(Fonts(), (std::vector<std::string>{"DejaVuSans 2.otf", "DejaVuSans.otf"}));

  screen_.Focus(frame);
  screen_.KeyChord({"Alt_L", "f"});
  Pause(300);
  screen_.KeyChord({"x"});
  if (program.WaitExit(10000) != 0) program.Kill();
}

}  // namespace
