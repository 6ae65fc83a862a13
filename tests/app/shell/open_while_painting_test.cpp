// The whole program headless, started on two fonts: while the second is read on the reader
// thread under the Please Wait dialog, the first font's window is repainted, scrolled and
// hovered from the dialog's message loop. The document model of the second font is built on
// the reader thread at the same time, so this is the run in which the two threads share the
// process-wide tables (handles, names, method tables, caches); built with ThreadSanitizer it
// shows any access they make without a lock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/fontwindow/font_win.h"
#include "app/shell/application.h"
#include "app/shell/start_up.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/alert.h"
#include "runtime/core/class_init.h"
#include "runtime/core/message_numbers.h"
#include "tests/support/test_files.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_state.h"
#include "ui/framework/windows/main_frame.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace {

namespace fw = ui::framework;

constexpr const char* kFirst = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
constexpr const char* kSecond = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<ObjRef> FontWindows() {
  std::vector<ObjRef> windows;
  const ObjRef list = fw::FrameworkGlobals().windowList;
  for (int32_t i = 0; list != kNullObject && i < MListSize(list); ++i) {
    const ObjRef w = MListAt(list, i);
    if (w != kNullObject && IsKindOf(w, kClassFontWin)) windows.push_back(w);
  }
  return windows;
}

struct PaintRun {
  int turnsDuringRead = 0;  // timer turns that found the Please Wait dialog up
  bool quitting = false;
  std::set<std::string> families;  // of the open documents, read at the end
};
PaintRun g_run;

// Each turn of the timer: while the second font is being read, the first font's window is
// invalidated and painted at once, scrolled and hovered; once both windows are there, the
// families are noted and the program quits.
void CALLBACK Turn(HWND, UINT, UINT_PTR, DWORD) {
  if (g_run.quitting) return;
  const std::vector<ObjRef> windows = FontWindows();
  const bool reading = FindWindowW(nullptr, u"Please Wait") != nullptr;
  if (reading && !windows.empty()) {
    ++g_run.turnsDuringRead;
    const HWND first = fw::WindowHandleOf(windows.front());
    InvalidateRect(first, nullptr, TRUE);
    UpdateWindow(first);
    SendMessageW(first, WM_MOUSEMOVE, 0, MAKELPARAM(40 + g_run.turnsDuringRead % 200, 80));
    SendMessageW(first, WM_MOUSEWHEEL, MAKEWPARAM(0, g_run.turnsDuringRead % 2 ? -120 : 120), MAKELPARAM(60, 90));
    return;
  }
  if (reading || windows.size() < 2) return;
  for (const ObjRef w : windows) {
    const ObjRef font = TagObject(fontwindow::FontWinDoc(w), kTagFont);
    g_run.families.insert(TagDictGetCString(font, kTagFamilyName));
    Send(fontwindow::FontWinDoc(w), kMsgDocMakeDirty, 0);
  }
  g_run.quitting = true;
  PostMessageW(fw::MainFrameWindowHandle(), WM_CLOSE, 0, 0);
}

class OpenWhilePainting : public ::testing::Test {
 protected:
  void SetUp() override {
    winapi::headless::UseHeadless();
    ResetClassInitialisation();
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    setenv("XDG_DATA_DIRS", PROGRAM_SHARE, 1);
    SetAlertPresenter([this](const AlertRequest& r) {
      alerts_.push_back(r.message);
      return 1;
    });
    g_run = PaintRun{};
  }
  void TearDown() override {
    winapi::headless::SetIdleHandler(nullptr);
    SetAlertPresenter({});
    ResetClassInitialisation();
    winapi::headless::Reset();
  }
  quill::testing::ScratchDir runtime_, config_;
  std::vector<std::string> alerts_;
};

TEST_F(OpenWhilePainting, TheFirstFontsWindowPaintsWhileTheSecondFontIsBuilt) {
  // While the Please Wait dialog waits for the reader, time passes as it would on a screen,
  // so that the timer's turns come round inside the dialog's loop.
  winapi::headless::SetIdleHandler([] {
    if (FindWindowW(nullptr, u"Please Wait") == nullptr) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    winapi::headless::AdvanceClock(10);
    return true;
  });
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, Turn);
  std::string program = "quillamander", first = kFirst, second = kSecond;
  char* argv[] = {program.data(), first.data(), second.data(), nullptr};
  std::FILE* out = std::tmpfile();
  const int status = app::shell::RunProgram(3, argv, out);
  std::fclose(out);
  KillTimer(nullptr, timer);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(alerts_.empty()) << alerts_.front();
  EXPECT_GT(g_run.turnsDuringRead, 0) << "the first window was never painted during the second read";
  EXPECT_EQ(g_run.families, (std::set<std::string>{"DejaVu Serif", "DejaVu Sans"}));
}

}  // namespace
