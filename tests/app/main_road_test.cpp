// The main road as a user walks it: the editor started on a real X display with fonts named
// on the command line, driven with the keyboard and mouse through XTest, and judged by the
// windows it shows and the pixels on the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "tests/app/e2e/program_process.h"
#include "tests/support/run_program.h"
#include "tests/support/x_drop_source.h"
#include "tests/support/x_screen.h"

namespace {

using quill::testing::XScreen;

constexpr const char* kFrameTitle = "Quillamander";
constexpr int kStartMs = 20000;  // a sanitizer build starts slowly

class MainRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen_.open()) << "no X display (run under xvfb-run)";
    ASSERT_TRUE(screen_.HasXTest()) << "the X server lacks the XTest extension";
  }

  // Starts the editor and waits for its frame; the frame's window, or 0.
  Window Start(e2e::ProgramProcess& program) {
    if (!program.started()) return 0;
    const Window frame = screen_.WaitForWindow(kFrameTitle, kStartMs);
    if (frame == 0) ADD_FAILURE() << "no frame appeared; the program said:\n" << program.Output();
    return frame;
  }

  // A failed test leaves the screen as it was in the temporary folder, for a person to look at.
  void TearDown() override {
    if (!HasFailure() || !screen_.Grab()) return;
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string path = (std::filesystem::temp_directory_path() / ("quill-main-road-" + name + ".png")).string();
    if (screen_.SavePng(path)) std::printf("screen saved as %s\n", path.c_str());
  }

  // File, then Exit, from the keyboard.
  void QuitThroughTheFileMenu(Window frame) {
    screen_.Focus(frame);
    screen_.KeyChord({"Alt_L", "f"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    screen_.KeyChord({"x"});
  }

  std::vector<std::string> SdlEnvironment() const { return {"QUILL_WINAPI_BACKEND=sdl"}; }

  XScreen screen_;
  e2e::ScratchHome home_;
};

TEST_F(MainRoad, StartsWithItsFrameAndQuitsThroughTheFileMenu) {
  e2e::ProgramProcess program(e2e::ProgramPath(), {}, home_, SdlEnvironment());
  const Window frame = Start(program);
  ASSERT_NE(frame, 0u);
  QuitThroughTheFileMenu(frame);
  EXPECT_EQ(program.WaitExit(10000), 0) << program.Output();
}

// The share of the frame's client area (below the menu bar) that is white: the empty MDI
// client is grey, a document window's view is white.
double WhiteShare(XScreen& screen, Window frame) {
  int left, top, width, height;
  if (!screen.Geometry(frame, &left, &top, &width, &height) || !screen.Grab()) return 0;
  int white = 0, all = 0;
  for (int y = top + 60; y < top + height - 10; y += 4) {
    for (int x = left + 10; x < left + width - 10; x += 4) {
      ++all;
      if (screen.Pixel(x, y) == 0xFFFFFF) ++white;
    }
  }
  return all > 0 ? static_cast<double>(white) / all : 0;
}

TEST_F(MainRoad, FontsNamedOnTheCommandLineOpenInDocumentWindows) {
  // Debian ships the URW Type 1 fonts as ".t1", an extension the font kinds do not list; the
  // test gives the font its usual PFB form with t1utils.
  const std::string pfb = home_.root() + "/NimbusSans-Regular.pfb";
  ASSERT_EQ(quill::testing::RunProgram({"t1binary", "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", pfb})
                .status,
            0);
  const std::string kFonts[] = {
      "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      pfb,
  };
  for (const std::string& font : kFonts) {
    SCOPED_TRACE(font);
    e2e::ScratchHome home;
    e2e::ProgramProcess program(e2e::ProgramPath(), {font}, home, SdlEnvironment());
    const Window frame = Start(program);
    ASSERT_NE(frame, 0u);
    double share = 0;
    for (int waited = 0; waited < kStartMs && share < 0.2; waited += 200) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      share = WhiteShare(screen_, frame);
    }
    EXPECT_GE(share, 0.2) << program.Output();
    EXPECT_EQ(screen_.FindWindows(kFrameTitle).size(), 1u) << "an alert came up:\n" << program.Output();
    QuitThroughTheFileMenu(frame);
    EXPECT_EQ(program.WaitExit(10000), 0) << program.Output();
  }
}

TEST_F(MainRoad, AFontDroppedOnTheFrameOpensInADocumentWindow) {
  e2e::ProgramProcess program(e2e::ProgramPath(), {}, home_, SdlEnvironment());
  const Window frame = Start(program);
  ASSERT_NE(frame, 0u);
  // Wait until the empty frame has painted, so that its view of the screen is grey.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  ASSERT_LT(WhiteShare(screen_, frame), 0.2);
  int left, top, width, height;
  ASSERT_TRUE(screen_.Geometry(frame, &left, &top, &width, &height));
  ASSERT_TRUE(quill::testing::DropFiles(screen_, frame, {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
                                        left + width / 2, top + height / 2))
      << "the frame took no drop:\n" << program.Output();
  double share = 0;
  for (int waited = 0; waited < kStartMs && share < 0.2; waited += 200) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    share = WhiteShare(screen_, frame);
  }
  EXPECT_GE(share, 0.2) << program.Output();
  EXPECT_EQ(screen_.FindWindows(kFrameTitle).size(), 1u) << "an alert came up:\n" << program.Output();
  QuitThroughTheFileMenu(frame);
  EXPECT_EQ(program.WaitExit(10000), 0) << program.Output();
}

TEST_F(MainRoad, ASecondStartHandsItsFileToTheRunningEditorAndEnds) {
  e2e::ProgramProcess first(e2e::ProgramPath(), {}, home_, SdlEnvironment());
  const Window frame = Start(first);
  ASSERT_NE(frame, 0u);
  const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  e2e::ProgramProcess second(e2e::ProgramPath(), {font}, home_, SdlEnvironment());
  EXPECT_EQ(second.WaitExit(kStartMs), 0) << second.Output();
  EXPECT_NE(second.Output().find("handed over"), std::string::npos) << second.Output();
  EXPECT_EQ(screen_.FindWindows(kFrameTitle).size(), 1u);  // no second frame
  EXPECT_TRUE(first.Running());
}

TEST_F(MainRoad, ADamagedFontGivesOneAlertAndTheEditorKeepsRunning) {
  // The first 3,000 bytes of a real font: its directory promises tables the file does not hold.
  const std::string damaged = home_.root() + "/damaged.otf";
  {
    std::ifstream in("/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf", std::ios::binary);
    std::vector<char> head(3000);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(damaged, std::ios::binary).write(head.data(), in.gcount());
  }
  e2e::ProgramProcess program(e2e::ProgramPath(), {damaged}, home_, SdlEnvironment());
  const Window frame = Start(program);
  ASSERT_NE(frame, 0u);
  // The alert is a window of its own beside the frame (both carry the program's name).
  Window alert = 0;
  for (int waited = 0; waited < kStartMs && alert == 0; waited += 100) {
    for (Window w : screen_.FindWindows(kFrameTitle)) {
      if (w != frame) alert = w;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_NE(alert, 0u) << program.Output();
  EXPECT_EQ(screen_.FindWindows(kFrameTitle).size(), 2u);  // one alert, not one per reader
  // Nothing crashed: the editor is still running behind its alert.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(program.Running()) << program.Output();
  EXPECT_EQ(screen_.FindWindows(kFrameTitle).size(), 2u);
}

}  // namespace


