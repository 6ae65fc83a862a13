// Alerts on a real X display (Xvfb, SDL back end) take their keys and clicks: the editor is
// started on twenty damaged fonts, each failed open shows one alert, and the test dismisses
// them one after the other as a user would, by turns with Return and with a click on the
// alert's button, each time after the display's focus went to the frame behind the alert.
// Each alert must go and the next one come; at the end the editor still answers its menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/e2e/program_process.h"
#include "tests/support/test_files.h"
#include "tests/support/x_screen.h"

namespace {

using quill::testing::XScreen;

// The frame's title is the program's name and version; an alert's is the name alone. Both
// contain the name, so a window is told by its whole title: the first alert may be up before
// the test first looks for the frame.
constexpr const char* kProgramName = "Quillamander";
constexpr int kStartMs = 20000;  // a sanitizer build starts slowly
constexpr int kAlertMs = 10000;
constexpr int kAlerts = 20;
constexpr const char* kFont = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf";

class AlertDismissal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen_.open()) << "no X display (run under xvfb-run)";
    ASSERT_TRUE(screen_.HasXTest()) << "the X server lacks the XTest extension";
  }

  // A failed test leaves the screen as it was, for a person to look at.
  void Snapshot() {
    if (!screen_.Grab()) return;
    const std::string path = (std::filesystem::temp_directory_path() / "quill-alert-dismissal.png").string();
    if (screen_.SavePng(path)) std::printf("screen saved as %s\n", path.c_str());
  }

  // The program's viewable windows whose whole title is (alerts) or is not (the frame) the
  // program's name.
  std::vector<Window> Windows(bool alerts) {
    std::vector<Window> found;
    for (Window w : screen_.FindWindows(kProgramName))
      if ((screen_.Title(w) == kProgramName) == alerts) found.push_back(w);
    return found;
  }

  Window WaitFor(bool alert, int ms) {
    for (int waited = 0; waited < ms; waited += 50) {
      const std::vector<Window> windows = Windows(alert);
      if (!windows.empty()) return windows.front();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
  }

  bool WaitUntilClosed(Window alert) {
    for (int waited = 0; waited < kAlertMs; waited += 50) {
      const std::vector<Window> alerts = Windows(true);
      if (std::find(alerts.begin(), alerts.end(), alert) == alerts.end()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // The one button of an error alert sits centred at the bottom of the box.
  void ClickTheButton(Window alert) {
    int left = 0, top = 0, width = 0, height = 0;
    ASSERT_TRUE(screen_.Geometry(alert, &left, &top, &width, &height));
    screen_.Click(left + width / 2, top + height - 22);
  }

  XScreen screen_;
  e2e::ScratchHome home_;
};

TEST_F(AlertDismissal, TwentyAlertsInARowTakeReturnAndClicks) {
  // The first 3,000 bytes of a real font: the font library takes it up on its reader thread,
  // behind the progress window, and finds the tables its directory promises missing.
  std::vector<std::uint8_t> head = quill::testing::ReadFileBytes(kFont);
  ASSERT_GT(head.size(), 3000u) << kFont << " is needed";
  head.resize(3000);
  std::vector<std::string> files;
  for (int i = 0; i < kAlerts; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/damaged-%02d.otf", i + 1);
    files.push_back(home_.root() + name);
    quill::testing::WriteFileBytes(files.back(), head);
  }
  e2e::ProgramProcess program(e2e::ProgramPath(), files, home_, {"QUILL_WINAPI_BACKEND=sdl"});
  ASSERT_TRUE(program.started());
  const Window frame = WaitFor(false, kStartMs);
  ASSERT_NE(frame, 0u) << program.Output();

  for (int i = 0; i < kAlerts; ++i) {
    SCOPED_TRACE("alert " + std::to_string(i + 1));
    const Window alert = WaitFor(true, kAlertMs);
    if (alert == 0) Snapshot();
    ASSERT_NE(alert, 0u) << "no alert came\n" << program.Output();
    EXPECT_EQ(Windows(true).size(), 1u) << "one alert at a time";
    // The display's keyboard focus moves to the frame behind the alert, as it does without a
    // window manager when the pointer rests on the frame: the alert must keep the keyboard
    // and its place above the frame.
    XSetInputFocus(screen_.display(), frame, RevertToPointerRoot, CurrentTime);
    XSync(screen_.display(), False);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    if (i % 2 == 0) {
      screen_.KeyChord({"Return"});
    } else {
      ClickTheButton(alert);
    }
    const bool closed = WaitUntilClosed(alert);
    if (!closed) Snapshot();
    ASSERT_TRUE(closed) << (i % 2 == 0 ? "Return" : "a click") << " did not close it\n"
                                               << program.Output();
  }

  // Still answering: File, then Exit, from the keyboard.
  EXPECT_TRUE(program.Running()) << program.Output();
  screen_.Focus(frame);
  screen_.KeyChord({"Alt_L", "f"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  screen_.KeyChord({"x"});
  EXPECT_EQ(program.WaitExit(10000), 0) << program.Output();
}

}  // namespace
