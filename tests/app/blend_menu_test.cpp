// Blending and Multiple Master set-up as a user meets them on a real X display (Xvfb, SDL back
// end, XTest input): with two point-compatible fonts open, Element ▸ Blend fonts… at its 50 %
// blends them into a new font window; Element ▸ Multiple master… opens its dialog, and Cancel
// closes it leaving everything as it was; the two fonts chosen there as the masters of a
// one-axis font, File ▸ Generate Font Files writes it as a Windows Multiple Master font that
// FreeType opens as one, the masters at its ends and their mix in the middle.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/app/e2e/font_window_grid.h"
#include "tests/app/e2e/program_process.h"
#include "tests/app/e2e/wait.h"
#include "tests/support/run_program.h"
#include "tests/support/x_screen.h"

namespace {

using quill::testing::XScreen;

constexpr const char* kFrameTitle = "Quillamander 5.2";
constexpr int kStartMs = 20000;  // a sanitizer build starts slowly
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class BlendMenuRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen_.open()) << "no X display (run under xvfb-run)";
    ASSERT_TRUE(screen_.HasXTest()) << "the X server lacks the XTest extension";
  }
  void TearDown() override {
    if (!HasFailure() || !screen_.Grab()) return;
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string path = (std::filesystem::temp_directory_path() / ("quill-blend-menu-" + name + ".png")).string();
    if (screen_.SavePng(path)) std::printf("screen saved as %s\n", path.c_str());
  }
  // Element is the fourth menu of the bar: File, then three to the right.
  void ElementMenuItem(Window frame, const char* key) {
    screen_.Focus(frame);
    screen_.KeyChord({"Alt_L", "f"});
    e2e::Settle(300);
    for (int i = 0; i < 3; ++i) {
      screen_.KeyChord({"Right"});
      e2e::Settle(150);
    }
    screen_.KeyChord({key});
  }

  // Makes the two masters in the home folder; false (with the reason) when fontTools could not.
  bool MakeMasters(std::string* light, std::string* wide, std::string* why) {
    *light = home_.root() + "/light.ttf";
    *wide = home_.root() + "/wide.ttf";
    const auto made = quill::testing::RunProgram({"/usr/bin/python3", QUILL_BLEND_MASTERS_SCRIPT, kDejaVuSans, *light, *wide});
    *why = made.output;
    return made.status == 0;
  }
  // Starts the program on the fonts and waits for their windows; the frame, or 0.
  Window Start(e2e::ProgramProcess& program) {
    const Window frame = program.started() ? screen_.WaitForWindow(kFrameTitle, kStartMs) : 0;
    if (frame == 0 || e2e::WaitForGrid(screen_, frame, 20000).columns <= 0) return 0;
    e2e::Settle(1500);  // the second font's window
    return frame;
  }
  // Keeps a picture of the screen for a person to look at; its path is printed.
  void Capture(const std::string& name) {
    const std::string path = (std::filesystem::temp_directory_path() / ("quill-blend-menu-" + name + ".png")).string();
    if (screen_.Grab() && screen_.SavePng(path)) std::printf("picture: %s\n", path.c_str());
  }
  std::set<std::string> Files(const std::string& extension) const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(home_.root())) {
      if (e.is_regular_file() && e.path().extension() == extension) names.insert(e.path().filename());
    }
    return names;
  }

  XScreen screen_;
  e2e::ScratchHome home_;
};

// The advance of "A" and the width of its outline box in the Multiple Master font at a blend
// position of its one axis; empty when FreeType could not give them.
std::vector<long> AAt(FT_Face face, double t) {
  FT_Fixed coords[1] = {static_cast<FT_Fixed>(t * 65536)};
  if (FT_Set_MM_Blend_Coordinates(face, 1, coords) != 0) return {};
  if (FT_Load_Char(face, 'A', FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return {};
  FT_BBox box;
  FT_Outline_Get_CBox(&face->glyph->outline, &box);
  return {face->glyph->metrics.horiAdvance, box.xMax - box.xMin};
}

TEST_F(BlendMenuRoad, TwoOpenFontsBlendIntoANewFontWindow) {
  if (!std::filesystem::exists(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans is not installed";
  const std::string light = home_.root() + "/light.ttf", wide = home_.root() + "/wide.ttf";
  const auto made = quill::testing::RunProgram(
      {"/usr/bin/python3", QUILL_BLEND_MASTERS_SCRIPT, kDejaVuSans, light, wide});
  if (made.status != 0) GTEST_SKIP() << "fontTools could not make the masters: " << made.output;

  e2e::ProgramProcess program(e2e::ProgramPath(), {light, wide}, home_, {"QUILL_WINAPI_BACKEND=sdl"});
  const Window frame = program.started() ? screen_.WaitForWindow(kFrameTitle, kStartMs) : 0;
  ASSERT_NE(frame, 0u) << program.Output();
  ASSERT_GT(e2e::WaitForGrid(screen_, frame, 20000).columns, 0) << program.Output();
  e2e::Settle(1500);  // the second font's window

  // Element ▸ Multiple master…: the dialog comes; Cancel closes it.
  ElementMenuItem(frame, "m");
  const Window mm = screen_.WaitForWindow("Multiple Master", 10000);
  ASSERT_NE(mm, 0u) << program.Output();
  screen_.Focus(mm);
  e2e::Settle(300);
  screen_.KeyChord({"Escape"});
  EXPECT_TRUE(screen_.WaitUntilGone("Multiple Master", 5000)) << program.Output();

  // Element ▸ Blend fonts…: the two fonts are the sources, a new font the destination, 50 %.
  int old_x = -1, old_y = -1;
  ASSERT_TRUE(e2e::FindActiveDocumentCaption(screen_, frame, &old_x, &old_y)) << program.Output();
  ElementMenuItem(frame, "b");
  const Window dialog = screen_.WaitForWindow("Blend Fonts", 10000);
  ASSERT_NE(dialog, 0u) << program.Output();
  screen_.Focus(dialog);
  e2e::Settle(300);
  screen_.KeyChord({"Return"});
  EXPECT_TRUE(screen_.WaitUntilGone("Blend Fonts", 5000)) << program.Output();
  // The new font's window comes to the front: the active caption is another window's, and its
  // grid shows the blended glyphs.
  bool moved = false;
  for (int waited = 0; waited < 15000 && !moved; waited += 250) {
    int x = -1, y = -1;
    moved = e2e::FindActiveDocumentCaption(screen_, frame, &x, &y) && !(x == old_x && y == old_y);
    if (!moved) e2e::Settle(250);
  }
  EXPECT_TRUE(moved) << program.Output();
  EXPECT_EQ(screen_.FindWindows(kFrameTitle).size(), 1u) << "an alert came up:\n" << program.Output();
  EXPECT_GT(e2e::WaitForGrid(screen_, frame, 10000).columns, 0);
  if (HasFailure() && screen_.Grab()) {
    const std::string path = (std::filesystem::temp_directory_path() / "quill-blend-menu-road.png").string();
    if (screen_.SavePng(path)) std::printf("screen saved as %s\n", path.c_str());
  }
  program.Kill();
}

// The two fonts chosen as the corners of a one-axis font in Element ▸ Multiple master…, then
// File ▸ Generate Font Files with the choice the dialog leaves (Windows, Multiple Master):
// FreeType reads the file written as a Multiple Master font of one axis and two masters, one
// 1.2 times as wide as the other, and their even mix at the middle of the axis.
TEST_F(BlendMenuRoad, TwoOpenFontsBecomeAWindowsMultipleMasterFont) {
  if (!std::filesystem::exists(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans is not installed";
  std::string light, wide, why;
  if (!MakeMasters(&light, &wide, &why)) GTEST_SKIP() << "fontTools could not make the masters: " << why;

  // A first run leaves the preferences file; the dialogs are then asked to keep their values,
  // so that the generate dialog opens on the output the Multiple Master dialog selects.
  {
    e2e::ProgramProcess first(e2e::ProgramPath(), {light}, home_, {"QUILL_WINAPI_BACKEND=sdl"});
    const Window frame = Start(first);
    ASSERT_NE(frame, 0u) << first.Output();
    screen_.Focus(frame);
    screen_.KeyChord({"Alt_L", "f"});
    e2e::Settle(300);
    screen_.KeyChord({"x"});
    if (first.WaitExit(20000) != 0) first.Kill();
  }
  {
    std::fstream prefs(home_.root() + "/config/Quillamander/Quillamander 5 Prefs",
                       std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(prefs) << "no preferences file";
    constexpr std::streamoff kRememberValuesOffset = 3100 + 22;
    prefs.seekp(kRememberValuesOffset);
    prefs.put(1);
    ASSERT_TRUE(prefs);
  }

  e2e::ProgramProcess program(e2e::ProgramPath(), {light, wide}, home_, {"QUILL_WINAPI_BACKEND=sdl"});
  const Window frame = Start(program);
  ASSERT_NE(frame, 0u) << program.Output();

  // Element ▸ Multiple master…: one dimension; the first corner's font popup is the fourth tab
  // stop (after the mode, the dimensions and the axis range), the second's the fifth; End
  // chooses the last font each lists (the second lists only the font the first left free).
  ElementMenuItem(frame, "m");
  const Window mm = screen_.WaitForWindow("Multiple Master", 10000);
  ASSERT_NE(mm, 0u) << program.Output();
  screen_.Focus(mm);
  e2e::Settle(500);
  for (int i = 0; i < 4; ++i) {
    screen_.KeyChord({"Tab"});
    e2e::Settle(150);
  }
  screen_.KeyChord({"End"});
  e2e::Settle(300);
  screen_.KeyChord({"Tab"});
  e2e::Settle(150);
  screen_.KeyChord({"End"});
  e2e::Settle(500);
  // Ctrl+F, the dialog's shortcut for the first axis kind, keeps the dialog and its choices.
  screen_.KeyChord({"Control_L", "f"});
  e2e::Settle(500);
  ASSERT_TRUE(program.Running()) << program.Output();
  Capture("multiple-master-dialog");
  screen_.KeyChord({"Return"});  // OK
  ASSERT_TRUE(screen_.WaitUntilGone("Multiple Master", 10000)) << "OK did not close the dialog\n" << program.Output();
  e2e::Settle(1000);
  EXPECT_EQ(screen_.FindWindows(kFrameTitle).size(), 1u) << "an alert came up:\n" << program.Output();

  // File ▸ Generate Font Files opens on Windows Multiple Master; Generate is its default button.
  const std::set<std::string> before = Files(".pfb");
  screen_.Focus(frame);
  e2e::Settle(300);
  screen_.KeyChord({"Control_L", "Alt_L", "g"});
  const Window generate = screen_.WaitForWindow("Generate Font Files", 10000);
  ASSERT_NE(generate, 0u) << program.Output();
  e2e::Settle(700);
  Capture("generate-multiple-master");
  screen_.KeyChord({"Return"});
  std::string pfb;
  for (int waited = 0; waited < 60000 && pfb.empty(); waited += 250) {
    for (const std::string& name : Files(".pfb")) {
      if (!before.count(name) && std::filesystem::file_size(home_.root() + "/" + name) > 0) pfb = home_.root() + "/" + name;
    }
    if (pfb.empty()) e2e::Settle(250);
  }
  ASSERT_FALSE(pfb.empty()) << "no font file was written\n" << program.Output();
  ASSERT_TRUE(screen_.WaitUntilGone("Please Wait", 30000));
  e2e::Settle(1000);  // the file complete
  EXPECT_EQ(screen_.FindWindows(kFrameTitle).size(), 1u) << "an alert came up:\n" << program.Output();

  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(library, pfb.c_str(), 0, &face), 0) << pfb;
  EXPECT_TRUE(FT_HAS_MULTIPLE_MASTERS(face));
  FT_Multi_Master info{};
  ASSERT_EQ(FT_Get_Multi_Master(face, &info), 0);
  EXPECT_EQ(info.num_axis, 1u);
  EXPECT_EQ(info.num_designs, 2u);
  const std::vector<long> low = AAt(face, 0), high = AAt(face, 1), middle = AAt(face, 0.5);
  ASSERT_EQ(low.size(), 2u);
  ASSERT_EQ(high.size(), 2u);
  ASSERT_EQ(middle.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const double narrow = std::min(low[i], high[i]), broad = std::max(low[i], high[i]);
    EXPECT_NEAR(broad / narrow, 1.2, 0.02) << "advance, then outline width: " << low[i] << " " << high[i];
    EXPECT_NEAR(middle[i], (low[i] + high[i]) / 2.0, 1.5) << i;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  program.Kill();
}

}  // namespace
