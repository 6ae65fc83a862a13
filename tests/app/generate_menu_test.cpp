// File ▸ Generate Font Files as a user meets it on a real X display (Xvfb, SDL back end,
// XTest input): DejaVu Sans generated as an OpenType PS font into the output folder the
// dialog starts in (the program's current folder), which the sanitizer accepts, and a second
// generation numbered beside the first; then, with the dialog's remembered choices set in the
// preferences file, a Windows PostScript Type 3 font with its PFM file that Ghostscript runs,
// and a TrueType font, whose writer is not built yet, ending in its report and no file.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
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
  // Sets the remembered generate options (Easy page, `platform`, `format`) in the preferences
  // file the last run wrote, and asks dialogs to keep their values.
  bool RememberFormat(int platform, int format) {
    const std::string path = home_.root() + "/config/Quillamander/Quillamander 5 Prefs";
    std::fstream prefs(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!prefs) return false;
    const unsigned char words[12] = {0, 3, 0, static_cast<unsigned char>(platform), 0, static_cast<unsigned char>(format),
                                     0, 1, 0, 2, 0, 3};
    prefs.seekp(kGenerateOptionsOffset);
    prefs.write(reinterpret_cast<const char*>(words), sizeof words);
    prefs.seekp(kRememberValuesOffset);
    prefs.put(1);
    return static_cast<bool>(prefs);
  }
  // Starts the program on DejaVu Sans and waits for its font window; the frame, or 0.
  Window Start(e2e::ProgramProcess& program) {
    const Window frame = program.started() ? screen_.WaitForWindow(kFrameTitle, kStartMs) : 0;
    if (frame == 0 || e2e::WaitForGrid(screen_, frame, 20000).columns <= 0) return 0;
    return frame;
  }
  void Quit(e2e::ProgramProcess& program, Window frame) {
    screen_.Focus(frame);
    screen_.KeyChord({"Alt_L", "f"});
    Pause(300);
    screen_.KeyChord({"x"});
    if (program.WaitExit(10000) != 0) program.Kill();
  }
  // Where the generate options and the dialogs' keep-values flag lie in the preferences file.
  static constexpr std::streamoff kGenerateOptionsOffset = 1714, kRememberValuesOffset = 3100 + 22;

  std::vector<std::string> Fonts() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(home_.root())) {
      const std::string ext = e.path().extension();
      if (ext == ".otf" || ext == ".ttf" || ext == ".pfa" || ext == ".pfb" || ext == ".pfm") {
        names.push_back(e.path().filename());
      }
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  XScreen screen_;
  e2e::ScratchHome home_;
};

TEST_F(GenerateMenuRoad, DejaVuSansBecomesFontsTheirJudgesAcceptOrAReportOfTheMissingWriter) {
  if (!HaveProgram("makeotfexe") && !std::filesystem::exists("/usr/libexec/afdko/makeotfexe")) {
    GTEST_SKIP() << "the font development kit is missing";
  }
  e2e::ProgramProcess program(e2e::ProgramPath(), {kTrueTypeFont}, home_, {"QUILL_WINAPI_BACKEND=sdl"});
  const Window frame = Start(program);
  ASSERT_NE(frame, 0u) << program.Output();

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


  Quit(program, frame);

  // Windows PostScript Type 3, remembered from the preferences: the font and its PFM file.
  ASSERT_TRUE(RememberFormat(2, 4));
  {
    e2e::ProgramProcess again(e2e::ProgramPath(), {kTrueTypeFont}, home_, {"QUILL_WINAPI_BACKEND=sdl"});
    const Window window = Start(again);
    ASSERT_NE(window, 0u) << again.Output();
    ASSERT_TRUE(OpenDialog(window)) << again.Output();
    Pause(500);
    screen_.KeyChord({"Return"});
    const std::string pfa = home_.root() + "/DejaVuSans.pfa";
    ASSERT_TRUE(WaitForFile(pfa, 60000)) << again.Output();
    EXPECT_TRUE(WaitForFile(home_.root() + "/DejaVuSans.pfm", 20000)) << again.Output();
    if (HaveProgram("gs")) {
      // The font program defines the font under its PostScript name; Ghostscript draws with it.
      quill::testing::ProgramRun run;
      run.argv = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", "--permit-file-read=" + pfa, "-c",
                  "(" + pfa + ") run /DejaVuSans findfont dup /FontType get == 24 scalefont setfont 72 72 moveto "
                  "(Quillamander) show showpage"};
      run.separateErrors = true;
      const quill::testing::ProgramResult gs = quill::testing::RunProgram(run);
      EXPECT_EQ(gs.status, 0) << gs.output << gs.errors;
      EXPECT_EQ(gs.errors.find("Error"), std::string::npos) << gs.errors;
      EXPECT_EQ(gs.output, "3\n") << "the Type 3 font itself draws, not a substitute";
    }
    Quit(again, window);
  }

  // TrueType: its writer is not built yet; the report names it and no file comes.
  ASSERT_TRUE(RememberFormat(1, 2));
  {
    e2e::ProgramProcess third(e2e::ProgramPath(), {kTrueTypeFont}, home_, {"QUILL_WINAPI_BACKEND=sdl"});
    const Window window = Start(third);
    ASSERT_NE(window, 0u) << third.Output();
    ASSERT_TRUE(OpenDialog(window)) << third.Output();
    Pause(500);
    screen_.KeyChord({"Return"});
    for (int waited = 0; waited < 10000 && third.Output().find("class TrueType") == std::string::npos; waited += 200) {
      Pause(200);
    }
    EXPECT_NE(third.Output().find("font generation by class TrueType"), std::string::npos) << third.Output();
    Pause(1000);
    EXPECT_EQ(Fonts(), (std::vector<std::string>{"DejaVuSans 2.otf", "DejaVuSans.otf", "DejaVuSans.pfa", "DejaVuSans.pfm"}));
    screen_.KeyChord({"Escape"});
    Pause(500);
    third.Kill();
  }
}

}  // namespace
