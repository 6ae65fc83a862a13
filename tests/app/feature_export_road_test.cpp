// The feature-file export as a test harness drives the real program on an X display (Xvfb,
// SDL back end): the program's own entry runs on this test's main thread with a TeX Gyre font
// on its command line, while a second thread waits for the font window, posts the export's
// command number to the frame as a WM_COMMAND (the command has no menu item and no key),
// answers the Save As dialog with XTest input and ends the program through File ▸ Exit. The
// file written is compiled with fontTools' feaLib against the same font. The screen at the
// dialog and after the export is kept in the build tree.

// The program's headers come before Xlib's, whose macros (Bool, Status) would rename theirs.
#include "app/shell/start_up.h"
#include "ui/framework/app/application.h"
#include "winapi/user.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "tests/app/e2e/menu_file_dialog.h"
#include "tests/app/e2e/road_test.h"
#include "tests/app/e2e/wait.h"
#include "tests/support/run_program.h"

namespace {

// Two threads of this process speak to the X server: the program's and the driver's.
const bool kXlibThreads = XInitThreads() != 0;

constexpr const char* kTermes = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyretermes-regular.otf";
constexpr WPARAM kExportLayoutCommand = 781;
constexpr const char* kSaveTitle = "Save As";
constexpr const char* kProgressTitle = "Please Wait";
constexpr int kEndMs = 20000;

// The frame's window handle, read on the program's own thread (a timer of its message loop)
// and handed to the driver: the program's objects are never touched from another thread.
std::atomic<HWND> published_frame{nullptr};

void CALLBACK PublishFrame(HWND, UINT, UINT_PTR timer, DWORD) {
  if (!app::shell::StartUpComplete()) return;
  if (HWND frame = ui::framework::MainFrameWindowHandle()) {
    published_frame = frame;
    KillTimer(nullptr, timer);
  }
}

std::string ReadAll(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  return text;
}

class FeatureExportRoad : public e2e::RoadTest {
 protected:
  FeatureExportRoad() : RoadTest("feature_export_") {}

  // The program's environment in this process: the scratch home, the program's data folder
  // of the build tree and the SDL back end. The single-instance claim lives in the scratch
  // runtime folder, so no other editor is met or handed over to.
  void UseProgramEnvironment() {
    std::vector<std::string> settings = home_.Environment();
    settings.push_back(std::string("XDG_DATA_DIRS=") + QUILL_PROGRAM_SHARE);
    for (const std::string& setting : SdlEnvironment()) settings.push_back(setting);
    for (const std::string& setting : settings) {
      const size_t equals = setting.find('=');
      setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    }
  }

  // The second thread: the export driven, then the program ended whatever happened.
  void Drive(const std::string& path) {
    failure_ = DriveExport(path);
    EndProgram();
  }

  // Empty when every step came; otherwise the step that did not.
  std::string DriveExport(const std::string& path) {
    frame_ = screen_.WaitForWindow(e2e::kFrameTitle, e2e::kStartMs);
    if (frame_ == 0) return "no frame appeared";
    if (e2e::WaitForGrid(screen_, frame_, e2e::kStartMs).columns < 4) return "no glyph grid";
    if (!e2e::WaitUntil([] { return published_frame.load() != nullptr; }, e2e::kStartMs))
      return "no frame handle";
    e2e::Settle(1000);  // the last cells painting
    if (!PostMessageW(published_frame.load(), WM_COMMAND, kExportLayoutCommand, 0)) return "the frame refused the post";
    if (screen_.WaitForWindow(kSaveTitle, 10000) == 0) return "no Save As dialog after the command";
    e2e::Settle(500);
    Capture("1_save_dialog");
    if (!e2e::AnswerFileDialog(screen_, kSaveTitle, path)) return "the Save As dialog did not take the path";
    if (!e2e::WaitUntil([&] { return std::filesystem::exists(path); }, kEndMs))
      return "no file was written";
    if (!screen_.WaitUntilGone(kProgressTitle, kEndMs)) return "the progress window stayed";
    e2e::Settle(800);
    Capture("2_exported");
    return {};
  }

  // File ▸ Exit as a user chooses it; the frame closed by message when the keys did not end
  // the program, and the test process ended when nothing did (it would wait forever).
  void EndProgram() {
    const auto ended = [this] { return returned_.load(); };
    if (ended()) return;
    if (frame_ != 0) {
      screen_.Focus(frame_);
      screen_.KeyChord({"Alt_L", "f"});
      e2e::Settle(300);
      screen_.KeyChord({"x"});
      if (e2e::WaitUntil(ended, kEndMs)) return;
      failure_ += (failure_.empty() ? "" : "; ") + std::string("File > Exit did not end the program");
    }
    Capture("not_ended");
    if (HWND frame = published_frame) PostMessageW(frame, WM_CLOSE, 0, 0);
    if (e2e::WaitUntil(ended, kEndMs)) return;
    std::fprintf(stderr, "the program did not end (%s)\n", failure_.c_str());
    std::abort();
  }

  // The whole screen kept for a person to look at.
  void Capture(const std::string& step) {
    const std::string folder = QUILL_E2E_CAPTURES;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::string picture = folder + "/" + step + ".png";
    if (screen_.Grab() && screen_.SavePng(picture)) std::printf("step %s captured as %s\n", step.c_str(), picture.c_str());
  }

  Window frame_ = 0;
  std::string failure_;
  std::atomic<bool> returned_{false};
};

TEST_F(FeatureExportRoad, PostedCommandWritesAFeatureFileFeaLibCompiles) {
  ASSERT_TRUE(kXlibThreads);
  if (!std::filesystem::exists(kTermes)) GTEST_SKIP() << kTermes << " is not installed";
  const std::string path = home_.root() + "/exported.fea";
  UseProgramEnvironment();
  std::FILE* said = std::tmpfile();
  ASSERT_NE(said, nullptr);

  const UINT_PTR publisher = SetTimer(nullptr, 0, 50, PublishFrame);
  ASSERT_NE(publisher, 0u);
  std::thread driver([&] { Drive(path); });
  std::string program = "quillamander", font = kTermes;
  char* argv[] = {program.data(), font.data(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  const int status = app::shell::RunProgram(2, argv, said);
  returned_ = true;
  driver.join();
  KillTimer(nullptr, publisher);
  const std::string output = ReadAll(said);
  std::fclose(said);
  std::printf("the program ran %.1f s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());

  ASSERT_EQ(failure_, "") << output;
  EXPECT_EQ(status, 0) << output;
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text.rfind("languagesystem DFLT dflt;\r\n", 0), 0u) << text.substr(0, 200);
  EXPECT_NE(text.find("feature liga {"), std::string::npos) << text.substr(0, 3000);
  std::string judged;
  EXPECT_EQ(quill::testing::RunProgram({"/usr/bin/python3", std::string(QUILL_SOURCE_DIR) + "/tests/fontlib/layout/feature_judge.py",
                                        "compile", kTermes, path, home_.root() + "/built.otf", "GPOS"},
                                       &judged),
            0)
      << judged;
}

}  // namespace
