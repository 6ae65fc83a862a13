// The fixture of the end-to-end tests that drive the real program on an X display: the display
// with XTest, a scratch home, the SDL back end, and the frame waited for. A failed test leaves
// the screen as it was in the temporary folder, for a person to look at.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/e2e/font_window_grid.h"
#include "tests/app/e2e/program_process.h"
#include "tests/app/e2e/wait.h"
#include "tests/support/x_screen.h"

namespace e2e {

inline constexpr const char* kFrameTitle = "Quillamander 5.2";
inline constexpr int kStartMs = 20000;  // a sanitizer build starts slowly

class RoadTest : public ::testing::Test {
 protected:
  // `prefix` names the picture of the screen a failed test leaves behind.
  explicit RoadTest(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    ASSERT_TRUE(screen_.open()) << "no X display (run under xvfb-run)";
    ASSERT_TRUE(screen_.HasXTest()) << "the X server lacks the XTest extension";
  }

  void TearDown() override {
    if (!HasFailure() || !screen_.Grab()) return;
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string path = (std::filesystem::temp_directory_path() / (prefix_ + name + ".png")).string();
    if (screen_.SavePng(path)) std::printf("screen saved as %s\n", path.c_str());
  }

  static std::vector<std::string> SdlEnvironment() { return {"QUILL_WINAPI_BACKEND=sdl"}; }

  // The program's frame waited for; 0 when no frame came.
  Window StartFrame(ProgramProcess& program) {
    const Window frame = program.started() ? screen_.WaitForWindow(kFrameTitle, kStartMs) : 0;
    if (frame == 0) ADD_FAILURE() << "no frame appeared; the program said:\n" << program.Output();
    return frame;
  }

  // The frame with its font window's glyph grid drawn and the frame come to rest (its cells
  // all painted); 0 (the test failed) when either did not come.
  Window StartFrameWithGrid(ProgramProcess& program) {
    const Window frame = StartFrame(program);
    if (frame == 0) return 0;
    if (WaitForGrid(screen_, frame, kStartMs).columns < 4) {
      ADD_FAILURE() << "no glyph grid\n" << program.Output();
      return 0;
    }
    if (!WaitForRest(frame)) {
      ADD_FAILURE() << "the frame never came to rest\n" << program.Output();
      return 0;
    }
    return frame;
  }

  // The window's rectangle on the screen; empty when it cannot be read.
  ScreenArea AreaOf(Window w) {
    ScreenArea area;
    if (!screen_.Geometry(w, &area.x, &area.y, &area.width, &area.height)) return {};
    return area;
  }

  // Waits until the window (the frame: all the program's windows inside it) has shown the same
  // pixels for a moment, the program done painting it; false when it did not within `ms`.
  bool WaitForRest(Window w, int ms = kStartMs) {
    return WaitForStillArea(screen_, AreaOf(w), kStillMs, ms);
  }

  // Saves a picture of the screen, named after the test's prefix, for a person to look at.
  void Keep(const std::string& name) {
    const std::string path = (std::filesystem::temp_directory_path() / (prefix_ + name + ".png")).string();
    if (screen_.Grab() && screen_.SavePng(path)) std::printf("screen saved as %s\n", path.c_str());
  }

  // File ▸ Exit; a program that does not end (a question about unsaved changes) is ended.
  void Quit(ProgramProcess& program, Window frame) {
    screen_.Focus(frame);
    screen_.KeyChord({"Alt_L", "f"});
    Settle(300);
    screen_.KeyChord({"x"});
    if (program.WaitExit(10000) != 0) program.Kill();
  }

  quill::testing::XScreen screen_;
  ScratchHome home_;

 private:
  std::string prefix_;
};

}  // namespace e2e
