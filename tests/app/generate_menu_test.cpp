// File ▸ Generate Font Files as a user meets it on a real X display (Xvfb, SDL back end,
// XTest input): DejaVu Sans generated as an OpenType PS font into the output folder the
// dialog starts in (the program's current folder), which the sanitizer accepts, and a second
// generation numbered beside the first; then, with the dialog's remembered choices set in the
// preferences file, a Windows PostScript Type 3 font with its PFM file that Ghostscript runs,
// and a TrueType font the sanitizer accepts. Then every format the dialog offers, chosen in
// the remembered options, from DejaVu Sans and a URW Type 1 font with its AFM file, each file
// judged by its own independent tool. Stop in the Please Wait window leaves no file.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/app/e2e/font_judges.h"
#include "tests/app/e2e/font_window_grid.h"
#include "tests/app/e2e/program_process.h"
#include "tests/app/e2e/wait.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"
#include "tests/support/x_screen.h"

namespace {

using e2e::HaveProgram;
using e2e::JudgesByExtension;
using e2e::Judge;
using quill::testing::XScreen;

constexpr const char* kFrameTitle = "Quillamander 5.2";
constexpr const char* kDialogTitle = "Generate Font Files";
constexpr int kStartMs = 20000;
constexpr const char* kTrueTypeFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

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
    e2e::Settle(300);
    screen_.KeyChord({"Control_L", "Alt_L", "g"});
    return screen_.WaitForWindow(kDialogTitle, 10000) != 0;
  }
  // Opens the dialog and presses Generate, its default button, on the choices it shows; false
  // when the dialog did not come.
  bool Generate(Window frame) {
    if (!OpenDialog(frame)) return false;
    e2e::Settle(500);
    screen_.KeyChord({"Return"});
    return true;
  }
  bool WaitForFile(const std::string& path, int ms) {
    for (int waited = 0; waited < ms; waited += 200) {
      if (std::filesystem::exists(path) && std::filesystem::file_size(path) > 0) return true;
      e2e::Settle(200);
    }
    return false;
  }
  // Sets the remembered generate options (Easy page, `platform`, `format`, the AFM, PFM and
  // INF switches) in the preferences file the last run wrote, and asks dialogs to keep their
  // values.
  bool RememberFormat(int platform, int format, std::array<char, 3> side_files = {0, 1, 0}) {
    const std::string path = home_.root() + "/config/Quillamander/Quillamander 5 Prefs";
    std::fstream prefs(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!prefs) return false;
    const unsigned char words[12] = {0, 3, 0, static_cast<unsigned char>(platform), 0, static_cast<unsigned char>(format),
                                     0, 1, 0, 2, 0, 3};
    prefs.seekp(kGenerateOptionsOffset);
    prefs.write(reinterpret_cast<const char*>(words), sizeof words);
    prefs.write(side_files.data(), side_files.size());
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
  // The program started on its font and the font generated on the dialog's first choices
  // (Easy page, cross-platform, OpenType PS: Generate is the default button) as `font`: the
  // frame, or 0 (and the test failed) when a step did not come.
  Window StartAndGenerate(e2e::ProgramProcess& program, const std::string& font) {
    const Window frame = Start(program);
    const bool generated = frame != 0 && Generate(frame) && WaitForFile(font, 60000);
    if (!generated) ADD_FAILURE() << "no " << font << "\n" << program.Output();
    return generated ? frame : 0;
  }
  void Quit(e2e::ProgramProcess& program, Window frame) {
    screen_.Focus(frame);
    screen_.KeyChord({"Alt_L", "f"});
    e2e::Settle(300);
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

TEST_F(GenerateMenuRoad, DejaVuSansBecomesFontsTheirJudgesAccept) {
  if (!e2e::HaveKit()) GTEST_SKIP() << "the font development kit is missing";
  e2e::ProgramProcess program(e2e::ProgramPath(), {kTrueTypeFont}, home_, {"QUILL_WINAPI_BACKEND=sdl"});
  const std::string otf = home_.root() + "/DejaVuSans.otf";
  const Window frame = StartAndGenerate(program, otf);
  ASSERT_NE(frame, 0u);
  e2e::WaitUntil([&] { return screen_.FindWindows(kDialogTitle).empty(); }, 20000);
  if (HaveProgram("ots-sanitize")) {
    const quill::testing::ProgramResult ots = quill::testing::RunProgram({"ots-sanitize", otf});
    EXPECT_EQ(ots.status, 0) << ots.output;
  }

  // Again: the first file stays, the second is numbered.
  ASSERT_TRUE(Generate(frame)) << program.Output();
  EXPECT_TRUE(WaitForFile(home_.root() + "/DejaVuSans 2.otf", 60000)) << program.Output();
  EXPECT_EQ(Fonts(), (std::vector<std::string>{"DejaVuSans 2.otf", "DejaVuSans.otf"}));


  Quit(program, frame);

  // Windows PostScript Type 3, remembered from the preferences: the font and its PFM file.
  ASSERT_TRUE(RememberFormat(2, 4));
  {
    e2e::ProgramProcess again(e2e::ProgramPath(), {kTrueTypeFont}, home_, {"QUILL_WINAPI_BACKEND=sdl"});
    const Window window = Start(again);
    ASSERT_NE(window, 0u) << again.Output();
    ASSERT_TRUE(Generate(window)) << again.Output();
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

  // TrueType: the file the sanitizer accepts.
  ASSERT_TRUE(RememberFormat(1, 2));
  {
    e2e::ProgramProcess third(e2e::ProgramPath(), {kTrueTypeFont}, home_, {"QUILL_WINAPI_BACKEND=sdl"});
    const Window window = Start(third);
    ASSERT_NE(window, 0u) << third.Output();
    ASSERT_TRUE(Generate(window)) << third.Output();
    const std::string ttf = home_.root() + "/DejaVuSans.ttf";
    ASSERT_TRUE(WaitForFile(ttf, 60000)) << third.Output();
    if (HaveProgram("ots-sanitize")) {
      const quill::testing::ProgramResult ots = quill::testing::RunProgram({"ots-sanitize", ttf});
      EXPECT_EQ(ots.status, 0) << ots.output;
    }
    Quit(third, window);
  }
}

// Stop (Ctrl+C) in the Please Wait window while DejaVu Sans is generated again: the window
// goes, no second font (nor any part of one) is left in the folder, the font generated before
// is as it was, the alert saying so takes the keyboard, and then the editor goes on, taking
// keys without a click.
TEST_F(GenerateMenuRoad, StopWhileGeneratingLeavesNoFileAndTheEarlierFontWhole) {
  if (!e2e::HaveKit()) GTEST_SKIP() << "the font development kit is missing";
  e2e::ProgramProcess program(e2e::ProgramPath(), {kTrueTypeFont}, home_, {"QUILL_WINAPI_BACKEND=sdl"});
  const std::string otf = home_.root() + "/DejaVuSans.otf";
  const Window frame = StartAndGenerate(program, otf);
  ASSERT_NE(frame, 0u);
  ASSERT_TRUE(screen_.WaitUntilGone("Please Wait", 20000));
  e2e::Settle(1000);
  const std::vector<uint8_t> earlier = quill::testing::ReadFileBytes(otf);
  const auto files = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(home_.root())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = files();

  ASSERT_TRUE(Generate(frame)) << program.Output();
  const Window wait = screen_.WaitForWindow("Please Wait", 20000);
  ASSERT_NE(wait, 0u) << program.Output();
  screen_.Focus(wait);
  screen_.KeyChord({"Control_L", "c"});
  EXPECT_TRUE(screen_.WaitUntilGone("Please Wait", 30000)) << "Stop did not end the generation";
  e2e::Settle(2000);
  EXPECT_EQ(files(), before) << "a file was left by the stopped generation";
  EXPECT_EQ(quill::testing::ReadFileBytes(otf), earlier);
  EXPECT_TRUE(program.Running()) << program.Output();
  // The alert that says the font was not written has the keyboard; once Return closed it, the
  // frame has it again without a click: its shortcut opens the dialog.
  const auto alert_shown = [&] {
    for (Window w : screen_.FindWindows("Quillamander"))
      if (screen_.Title(w) == "Quillamander") return true;
    return false;
  };
  e2e::WaitUntil([&] { return alert_shown(); }, 10000);
  ASSERT_TRUE(alert_shown()) << program.Output();
  screen_.KeyChord({"Return"});
  e2e::WaitUntil([&] { return !alert_shown(); }, 5000);
  EXPECT_FALSE(alert_shown()) << "Return did not close the alert";
  e2e::Settle(500);
  screen_.KeyChord({"Control_L", "Alt_L", "g"});
  EXPECT_NE(screen_.WaitForWindow(kDialogTitle, 10000), 0u) << "the frame did not take the keys after Stop";
  program.Kill();
}

class GenerationRoad : public GenerateMenuRoad {
 protected:
  // The files in the output folder.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(home_.root())) {
      if (e.is_regular_file()) names.insert(e.path().filename());
    }
    return names;
  }
  // Waits until a file ending in `extension` (any case) appears beside `before`; its name.
  std::string WaitForNewFile(const std::set<std::string>& before, const std::string& extension, int ms) {
    for (int waited = 0; waited < ms; waited += 200) {
      for (const std::string& name : Files()) {
        std::string lower = std::filesystem::path(name).extension();
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (!before.count(name) && lower == extension && std::filesystem::file_size(home_.root() + "/" + name) > 0) {
          return name;
        }
      }
      e2e::Settle(200);
    }
    return {};
  }
};

TEST_F(GenerationRoad, EveryFormatTheDialogOffersLeavesFilesTheirJudgesAccept) {
  for (const char* tool : {"ots-sanitize", "t1disasm", "t1lint", "gs"}) {
    if (!HaveProgram(tool)) GTEST_SKIP() << tool << " is missing";
  }
  // The URW font as its usual PFB form beside its AFM file, as a user has it.
  const std::string urw = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular";
  const std::string pfb = home_.root() + "/NimbusSans-Regular.pfb";
  ASSERT_EQ(quill::testing::RunProgram({"t1binary", urw + ".t1", pfb}).status, 0);
  std::filesystem::copy_file(urw + ".afm", home_.root() + "/NimbusSans-Regular.afm");

  struct Row {
    const char* name;
    std::string source;
    const char* font_name;  // the PostScript name
    int platform, format;
    std::array<char, 3> side_files;  // AFM, PFM, INF
    std::vector<std::string> extensions;  // the files expected, the font first
  };
  const Row rows[] = {
      {"cross-platform OpenType PS", kTrueTypeFont, "DejaVuSans", 1, 1, {0, 0, 0}, {".otf"}},
      {"cross-platform TrueType", kTrueTypeFont, "DejaVuSans", 1, 2, {0, 0, 0}, {".ttf"}},
      {"Windows OpenType PS from Type 1", pfb, "NimbusSans-Regular", 2, 1, {0, 0, 0}, {".otf"}},
      {"Windows TrueType from Type 1", pfb, "NimbusSans-Regular", 2, 2, {0, 0, 0}, {".ttf"}},
      {"Windows Type 1 with AFM, PFM and INF", pfb, "NimbusSans-Regular", 2, 3, {1, 1, 1},
       {".pfb", ".afm", ".pfm", ".inf"}},
      {"Windows Type 3 with PFM", pfb, "NimbusSans-Regular", 2, 4, {0, 1, 0}, {".pfa", ".pfm"}},
      {"Windows Type 1 of DejaVu Sans", kTrueTypeFont, "DejaVuSans", 2, 3, {0, 1, 0}, {".pfb", ".pfm"}},
      {"Unix ASCII Type 1 with AFM", pfb, "NimbusSans-Regular", 3, 3, {1, 0, 0}, {"", ".afm"}},
      {"Unix OpenType TT", kTrueTypeFont, "DejaVuSans", 3, 2, {0, 0, 0}, {".ttf"}},
  };
  // A first run writes the preferences file the rows then change.
  {
    e2e::ProgramProcess first(e2e::ProgramPath(), {kTrueTypeFont}, home_, {"QUILL_WINAPI_BACKEND=sdl"});
    const Window window = Start(first);
    ASSERT_NE(window, 0u) << first.Output();
    Quit(first, window);
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(RememberFormat(row.platform, row.format, row.side_files));
    const std::set<std::string> before = Files();
    e2e::ProgramProcess program(e2e::ProgramPath(), {row.source}, home_, {"QUILL_WINAPI_BACKEND=sdl"});
    const Window window = Start(program);
    ASSERT_NE(window, 0u) << program.Output();
    ASSERT_TRUE(Generate(window)) << program.Output();
    std::vector<std::string> made;
    for (const std::string& extension : row.extensions) {
      const std::string name = WaitForNewFile(before, extension, made.empty() ? 90000 : 20000);
      EXPECT_FALSE(name.empty()) << "no " << extension << " file among " << ::testing::PrintToString(Files())
                                 << "; " << program.Output();
      if (!name.empty()) made.push_back(home_.root() + "/" + name);
    }
    e2e::WaitUntil([&] { return screen_.FindWindows(kDialogTitle).empty(); }, 20000);
    e2e::Settle(1000);
    for (const std::string& path : made) {
      std::string extension = std::filesystem::path(path).extension();
      std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
      for (const auto& [kind, judges] : JudgesByExtension()) {
        if (kind != extension) continue;
        for (const Judge& judge : judges) {
          EXPECT_EQ(judge(path, row.font_name), "") << path;
        }
      }
    }
    Quit(program, window);
    for (const std::string& path : made) std::filesystem::remove(path);
    // The fonts the user opened are never written over.
    EXPECT_EQ(quill::testing::ReadFileBytes(home_.root() + "/NimbusSans-Regular.afm"),
              quill::testing::ReadFileBytes(urw + ".afm"));
    EXPECT_TRUE(std::filesystem::exists(pfb));
  }
}

}  // namespace
