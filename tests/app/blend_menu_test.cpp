// Blending and Multiple Master set-up as a user meets them on a real X display (Xvfb, SDL back
// end, XTest input): with two point-compatible fonts open, Element ▸ Blend fonts… at its 50 %
// blends them into a new font window; Element ▸ Multiple master… opens its dialog, and Cancel
// closes it leaving everything as it was.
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
constexpr int kStartMs = 20000;  // a sanitizer build starts slowly
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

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
    Pause(300);
    for (int i = 0; i < 3; ++i) {
      screen_.KeyChord({"Right"});
      Pause(150);
    }
    screen_.KeyChord({key});
  }

  XScreen screen_;
  e2e::ScratchHome home_;
};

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
  Pause(1500);  // the second font's window

  // Element ▸ Multiple master…: the dialog comes; Cancel closes it.
  ElementMenuItem(frame, "m");
  const Window mm = screen_.WaitForWindow("Multiple Master", 10000);
  ASSERT_NE(mm, 0u) << program.Output();
  screen_.Focus(mm);
  Pause(300);
  screen_.KeyChord({"Escape"});
  EXPECT_TRUE(screen_.WaitUntilGone("Multiple Master", 5000)) << program.Output();

  // Element ▸ Blend fonts…: the two fonts are the sources, a new font the destination, 50 %.
  int old_x = -1, old_y = -1;
  ASSERT_TRUE(e2e::FindActiveDocumentCaption(screen_, frame, &old_x, &old_y)) << program.Output();
  ElementMenuItem(frame, "b");
  const Window dialog = screen_.WaitForWindow("Blend Fonts", 10000);
  ASSERT_NE(dialog, 0u) << program.Output();
  screen_.Focus(dialog);
  Pause(300);
  screen_.KeyChord({"Return"});
  EXPECT_TRUE(screen_.WaitUntilGone("Blend Fonts", 5000)) << program.Output();
  // The new font's window comes to the front: the active caption is another window's, and its
  // grid shows the blended glyphs.
  bool moved = false;
  for (int waited = 0; waited < 15000 && !moved; waited += 250) {
    int x = -1, y = -1;
    moved = e2e::FindActiveDocumentCaption(screen_, frame, &x, &y) && !(x == old_x && y == old_y);
    if (!moved) Pause(250);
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

}  // namespace
