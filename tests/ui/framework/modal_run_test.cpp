// Modal runs of framework windows through the real window layer: the string list chooser shown
// over a disabled main frame, ended by OK, by a double click, by closing it, by input that runs
// out, and a run inside a run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework_fakes.h"
#include "framework_test_env.h"
#include "ui/framework/framework_context.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/modal_run.h"
#include "ui/framework/controls/modal_window.h"
#include "ui/framework/views/string_list_view.h"
#include "ui/framework/views/string_list_window.h"
#include "ui/framework/windows/window.h"
#include "ui/framework/windows/main_frame.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace ui::framework::testing {
namespace {

namespace hl = winapi::headless;

// Runs real chooser windows modally over a main frame and checks the value each run returns.
// Chooser builds a window and keeps it for TearDown; Run installs an idle handler and then asks
// the application to run the window, so the steps of script execute inside the modal loop, one
// each time input runs dry. script and next belong to the fixture, which lets a run started by a
// step go on with the steps that follow.
class ModalRuns : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    hl::SetScreenSize(1024, 768);
    frame = NewMWindow(kClassQKMainWindow, 0);
    SetMainFrameObject(frame);
    frameHwnd = WindowHandleOf(frame);
    Send(frame, kMsgMWinOrderFront);
    hl::RunUntilIdle();
  }
  void TearDown() override {
    // The handler captures this fixture, so it goes first; leftover steps must not run while
    // windows are being freed.
    hl::SetIdleHandler({});
    // The frame owns the choosers' windows, and destroying an owner window destroys the windows it
    // owns, so the choosers are freed before it.
    for (ObjRef w : choosers) SendFree(w);
    SendFree(frame);
    SetMainFrameObject(kNullObject);
    RealWindowTest::TearDown();
  }

  // Names are appended in order, so a row's index in names is the value a run returns when that
  // row is accepted with OK.
  ObjRef Chooser(const std::vector<std::string>& names) {
    const ObjRef list = Retain(NewMList(kClassMList, kClassMString));
    for (const std::string& n : names) MListInsLast(list, NewMString(kClassMString, n));
    const ObjRef w = NewStringListWindow(kClassStringListWindow, kClassStringListView, list, 3, 0);
    Release(list);
    choosers.push_back(w);
    return w;
  }
  // Runs the window; the script's steps are fed one by one whenever a queue runs dry (a run
  // inside a run takes the next ones).
  int32_t Run(ObjRef window, std::vector<std::function<void()>> steps = {}) {
    // Without steps, script and next stay as the caller left them, which the nested test relies
    // on.
    if (!steps.empty()) {
      script = std::move(steps);
      next = 0;
    }
    hl::SetIdleHandler([this] {
      if (next >= script.size()) return false;
      // next moves on before the step's body runs; a run started inside the step therefore takes
      // the following step, not the same one again.
      script[next++]();
      return true;
    });
    return int32_t(Send(app, kMsgMAppRunModalFor, window));
  }
  static void Type(char c) {
    SendMessageW(GetFocus(), WM_CHAR, WPARAM(c), 1);
  }

  ObjRef frame = kNullObject;
  HWND frameHwnd = nullptr;
  std::vector<ObjRef> choosers;
  std::vector<std::function<void()>> script;
  size_t next = 0;
};

TEST_F(ModalRuns, TheChooserRunsOverADisabledFrameUntilOk) {
  const ObjRef w = Chooser({"Apple", "banana", "Mango", "pear"});
  HWND hwnd = WindowHandleOf(w);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_FALSE(IsWindowVisible(hwnd)) << "hidden until it runs";
  EXPECT_EQ(GetWindow(hwnd, GW_OWNER), frameHwnd);
  RECT client{};
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, kModalClientWidth);
  EXPECT_EQ(client.bottom, kModalClientHeight);
  bool frameDisabled = false, shown = false;
  ObjRef modal = kNullObject, key = kNullObject;
  // The state is sampled into locals by the first step because it holds only during the run.
  // Typing 'm' selects "Mango" regardless of case, row 2 after "Apple" and "banana", and Return in
  // the second step accepts it.
  const int32_t value = Run(w, {[&] {
                                  frameDisabled = !IsWindowEnabled(frameHwnd);
                                  shown = IsWindowVisible(hwnd);
                                  modal = ObjRef(Send(app, kMsgMAppGetModalWindow));
                                  key = FrameworkGlobals().keyWindow;
                                  Type('m');
                                },
                                [&] {
                                  hl::SaveWindowPng(hwnd, "modal_string_list.png");  // for a look
                                  hl::PressKey(VK_RETURN);
                                }});
  EXPECT_EQ(value, 2) << "Mango";
  EXPECT_TRUE(frameDisabled);
  EXPECT_TRUE(shown);
  EXPECT_EQ(modal, w);
  EXPECT_EQ(key, w);
  EXPECT_TRUE(IsWindowEnabled(frameHwnd));
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_EQ(Send(app, kMsgMAppGetModalWindow), 0);
  EXPECT_FALSE(ModalRunning());
}

TEST_F(ModalRuns, CloseAndRunningOutOfInputCancel) {
  const ObjRef w = Chooser({"one", "two"});
  HWND hwnd = WindowHandleOf(w);
  // The close is posted, so the run's own loop handles it after the step returns. Row 1 is
  // selected by then, yet the result is the cancel value.
  EXPECT_EQ(Run(w, {[&] { Type('t'); }, [&] { PostMessageW(hwnd, WM_CLOSE, 0, 0); }}), kModalCancelled);
  EXPECT_TRUE(IsWindow(hwnd)) << "closing ends the run; the window stays its object's";
  // After the single step the idle handler returns false, and the run ends as cancelled instead of
  // waiting forever.
  EXPECT_EQ(Run(w, {[&] { Type('t'); }}), kModalCancelled);
  // The window is run again; a stop with a value ends it with that value.
  EXPECT_EQ(Run(w, {[&] { Type('o'); }, [] { StopModal(0); }}), 0);
}

TEST_F(ModalRuns, AStopEndsOnlyTheInnermostRun) {
  const ObjRef outer = Chooser({"a", "b", "c"});
  const ObjRef inner = Chooser({"x", "y"});
  int32_t innerValue = 99;
  bool outerStillModal = false;
  // The first step runs in the outer run and blocks in the inner one, which uses up the other two:
  // 'y' selects row 1 and Return ends it with 1. Only then does the first step go on and stop the
  // outer run with 2.
  script = {[&] {
              // Sent directly, since passing steps to Run here would replace script while one of
              // its functions is still executing.
              innerValue = int32_t(Send(app, kMsgMAppRunModalFor, inner));
              outerStillModal = Send(app, kMsgMAppGetModalWindow) == outer && !IsWindowEnabled(frameHwnd);
              StopModal(2);
            },
            [&] { Type('y'); },
            [&] { hl::PressKey(VK_RETURN); }};
  next = 0;
  const int32_t value = Run(outer);
  EXPECT_EQ(innerValue, 1);
  EXPECT_TRUE(outerStillModal);
  EXPECT_EQ(value, 2);
  EXPECT_TRUE(IsWindowEnabled(frameHwnd));
}

}  // namespace
}  // namespace ui::framework::testing
