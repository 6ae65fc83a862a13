// The progress window of main-thread jobs: shown only after 90 ticks, refreshed at most every
// 30, counters and fractions on the one bar, nested jobs saving and restoring the state, and
// Stop raising the user's Cancel from the next pumping call with the window closed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework_fakes.h"
#include "framework_test_env.h"
#include "runtime/core/failure.h"
#include "runtime/core/preferences.h"
#include "runtime/io/progress_service.h"
#include "ui/framework/app/application.h"
#include "ui/framework/work/please_wait.h"
#include "ui/framework/work/progress_window.h"
#include "ui/platform/services/sounds.h"
#include "winapi/controls.h"
#include "winapi/controls/progress.h"
#include "winapi/dialog.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

namespace hl = winapi::headless;

struct Bar {
  int high = -1, pos = -1;
};

// With FALSE, PBM_GETRANGE returns the upper limit; the lower one is not read.
Bar BarNow() {
  HWND bar = GetDlgItem(ProgressWindowHandle(), kProgressBarItem);
  return Bar{static_cast<int>(SendMessageW(bar, PBM_GETRANGE, FALSE, 0)),
             static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0))};
}

class ProgressWindowTest : public testing::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"ProgressTestFrame";
    RegisterClassExW(&wc);
    frame_ = CreateWindowExW(0, u"ProgressTestFrame", u"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                             nullptr, nullptr, nullptr, nullptr);
    // Makes frame_ the application's main frame, the window the tests expect to be disabled under
    // a visible progress window and enabled again afterwards.
    SetMainFrameObject(testing::NewFakeWindow(frame_));
    general_.assign(64, 0);
    general_[17] = 1;  // sounds on
    // Only preference 47 has data here; any other number gets null. The store hands out a pointer
    // into general_, so the vector must not be resized while it is in use.
    SetPreferenceStore({nullptr, [this](int n) -> void* { return n == 47 ? general_.data() : nullptr; }, nullptr});
  }
  void TearDown() override {
    FrameworkTest::TearDown();
  }
  HWND frame_ = nullptr;
  std::vector<std::uint8_t> general_;
  // Sounds the window layer started since the case began.
  int Sounds() const { return hl::Sounds().started - soundBase_; }
  // The headless sound count keeps running from test to test, so a case notes its start here and
  // looks only at the difference.
  int soundBase_ = 0;
};

TEST_F(ProgressWindowTest, WindowAppearsOnlyAfterNinetyTicksAndSoundsWhenShown) {
  struct Case {
    uint32_t stepMs;
    bool shown;
  };
  // Ten steps: 10 × 148 ms = 88.8 ticks, 10 × 150 ms = 90 ticks.
  for (const Case c : {Case{148, false}, Case{150, true}}) {
    soundBase_ = hl::Sounds().started;
    ProgressOpen(146, 1, 10, 0, 0, false, true);
    ASSERT_TRUE(ProgressIsOpen());
    EXPECT_FALSE(IsWindowVisible(ProgressWindowHandle()));
    for (int i = 0; i < 10; ++i) {
      hl::AdvanceClock(c.stepMs);
      ProgressAdvance(0, 1);
    }
    EXPECT_EQ(IsWindowVisible(ProgressWindowHandle()) != FALSE, c.shown) << c.stepMs;
    // The frame is disabled only when the window really appears; a job that ends before 90 ticks
    // never blocks it.
    EXPECT_EQ(IsWindowEnabled(frame_) != FALSE, !c.shown) << c.stepMs;
    // Holds in both cases, so steps are counted while the window is still hidden.
    EXPECT_TRUE(ProgressBarComplete(0));
    EXPECT_EQ(BarNow().pos, 10);
    ProgressClose();
    EXPECT_FALSE(ProgressIsOpen());
    EXPECT_TRUE(IsWindowEnabled(frame_));
    EXPECT_EQ(Sounds(), c.shown ? 1 : 0) << c.stepMs;
  }
}

TEST_F(ProgressWindowTest, FractionsShowInsideTheCurrentStep) {
  struct Case {
    int32_t numerator, denominator;
    Bar bar;
  };
  // At step 3 of 10 the range becomes 10 × denominator and the position 3 × denominator +
  // numerator: 1/4 gives 40 and 13. A zero denominator empties the bar, and 3/2 is not cut to a
  // whole step: 3 × 2 + 3 = 9 of 20.
  const std::vector<Case> cases = {{1, 4, {40, 13}}, {0, 0, {0, 0}}, {3, 2, {20, 9}}};
  for (const Case& c : cases) {
    ProgressOpen(146, 1, 10, 0, 0, false, true);
    ProgressSetValue(0, 3);
    ProgressSetFraction(1, c.numerator, c.denominator);
    const Bar b = BarNow();
    EXPECT_EQ(b.high, c.bar.high) << c.numerator << "/" << c.denominator;
    EXPECT_EQ(b.pos, c.bar.pos) << c.numerator << "/" << c.denominator;
    ProgressAdvance(0, 1);  // back to the plain range
    EXPECT_EQ(BarNow().high, 10);
    EXPECT_EQ(BarNow().pos, 4);
    ProgressClose();
  }
}

TEST_F(ProgressWindowTest, NestedJobKeepsTheWindowAndRestoresTheOuterJob) {
  ProgressOpen(146, 1, 10, 5, 0, false, true);
  const HWND window = ProgressWindowHandle();
  ProgressSetText("Outer job");
  ProgressAdvance(0, 4);

  // The test carries the text across the nested job itself, and sets it again after the pop.
  std::string saved;
  ProgressGetText(saved, 260);
  // The result is the number of states already saved, so the first push returns 0.
  EXPECT_EQ(PushProgressState(), 0);
  ProgressOpen(146, 1, 3, 9, 0, false, true);
  EXPECT_EQ(ProgressWindowHandle(), window);
  EXPECT_EQ(ProgressUserValue(), 9);
  ProgressSetText("Inner job");
  ProgressAdvance(0, 3);
  EXPECT_TRUE(ProgressBarComplete(0));
  PopProgressState();
  ProgressSetText(saved);

  std::string now;
  ProgressGetText(now, 260);
  EXPECT_EQ(now, "Outer job");
  EXPECT_EQ(ProgressUserValue(), 5);
  // The outer job is back at 4 of 10. Had the inner job's 3 of 3 stayed, the bar would read as
  // complete here.
  EXPECT_FALSE(ProgressBarComplete(0));
  ProgressAdvance(0, 6);
  EXPECT_TRUE(ProgressBarComplete(0));

  // Four saves at most; popping with nothing saved does nothing.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(PushProgressState(), i);
  // With four states saved the next push is refused. It returns 4 both times, so a refused push
  // does not change the count.
  EXPECT_EQ(PushProgressState(), 4);
  EXPECT_EQ(PushProgressState(), 4);
  ProgressClose();  // empties the stack
  PopProgressState();
  EXPECT_FALSE(ProgressIsOpen());

  // The string still holds "Outer job" from above, so the empty result shows that the call clears
  // it.
  ProgressGetText(now, 4);  // closed: nothing
  EXPECT_EQ(now, "");
}

TEST_F(ProgressWindowTest, StopRaisesCancelFromThePumpAndClosesTheWindow) {
  ProgressOpen(146, kProgressMarqueeMode, 0, 0, 0, true, true);
  EXPECT_TRUE(IsWindowVisible(ProgressWindowHandle()));
  // Posted, not sent: the command waits in the queue until a pumping call takes it out, and the
  // cancel is raised there, inside the job's own call.
  PostMessageW(ProgressWindowHandle(), WM_COMMAND, MAKEWPARAM(kProgressStopCommand, BN_CLICKED), 0);
  std::vector<std::string> made = {"glyph"};
  // Starts at a value other than the expected 0, so the check below also proves that the failure
  // handler ran.
  int16_t code = 1;
  int32_t extra = 0;
  TryWithFrame(
      [&] {
        // The cancel has to leave the loop within three pumps; otherwise "never" is added and the
        // handler does not run.
        for (int i = 0; i < 3; ++i) ProgressPump();
        made.push_back("never");
      },
      [&](int16_t c, int32_t e) {
        code = c;
        extra = e;
        made.clear();
      });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(extra, kExtraCancel);
  EXPECT_TRUE(made.empty());
  EXPECT_FALSE(ProgressIsOpen());
  // Closed: the counter calls do nothing and raise nothing.
  EXPECT_TRUE(TryWithFrame([] { ProgressAdvance(0, 1); ProgressPump(); }, [](int16_t, int32_t) {}));
  // A new window starts without the request.
  ProgressOpen(146, 1, 2, 0, 0, false, true);
  EXPECT_TRUE(TryWithFrame([] { ProgressPump(); }, [](int16_t, int32_t) {}));
  ProgressClose();
}

// After Stop the frame is active again and has the keyboard, whether the window showed at once
// or came late, when the frame was kept disabled under it.
TEST_F(ProgressWindowTest, StopGivesTheFrameTheKeyboardBack) {
  for (const bool late : {false, true}) {
    // Gives both cases the same start, with the frame active, so the checks at the end look for a
    // return to a known state.
    SetActiveWindow(frame_);
    ProgressOpen(146, 1, 5, 0, 0, !late, true);
    if (late) {
      // 1600 ms are 96 ticks, past the limit of 90. The clock alone does not show the window; the
      // next counter call does.
      hl::AdvanceClock(1600);
      ProgressAdvance(0, 1);
      EXPECT_FALSE(IsWindowEnabled(frame_));
    }
    ASSERT_TRUE(IsWindowVisible(ProgressWindowHandle())) << late;
    EXPECT_EQ(GetActiveWindow(), ProgressWindowHandle()) << late;
    PostMessageW(ProgressWindowHandle(), WM_COMMAND, MAKEWPARAM(kProgressStopCommand, BN_CLICKED), 0);
    int16_t code = 1;
    TryWithFrame([] { ProgressPump(); }, [&](int16_t c, int32_t) { code = c; });
    EXPECT_EQ(code, 0) << late;
    EXPECT_FALSE(ProgressIsOpen()) << late;
    EXPECT_TRUE(IsWindowEnabled(frame_)) << late;
    EXPECT_EQ(GetActiveWindow(), frame_) << late;
    EXPECT_EQ(GetFocus(), frame_) << late;
  }
}

TEST_F(ProgressWindowTest, CtrlCIsStopAndOtherWindowsKeepTheirMessages) {
  ProgressOpen(146, 1, 5, 0, 0, true, true);
  // Queued for the frame before the job pumps, to be found again at the end.
  PostMessageW(frame_, WM_USER + 5, 0, 0);
  // The key press goes to the window with the focus, so the focus must be inside the progress
  // window for Ctrl+C to count as Stop.
  SetFocus(GetDlgItem(ProgressWindowHandle(), kProgressStopCommand));
  hl::KeyDown(VK_CONTROL);
  hl::PressKey('C');
  hl::KeyUp(VK_CONTROL);
  int16_t code = 1;
  // ProgressAdvance pumps as well, so a job that only counts its steps can still be stopped.
  TryWithFrame([] { ProgressAdvance(0, 1); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, 0);
  MSG msg;
  // Finding the message here means the pump left the frame's queue entry alone.
  EXPECT_TRUE(PeekMessageW(&msg, frame_, WM_USER + 5, WM_USER + 5, PM_REMOVE));
}

TEST_F(ProgressWindowTest, RuntimeProgressCallsDriveTheWindow) {
  // Connects the runtime's global progress calls, written with a leading :: below, to this window.
  InstallProgressService();
  ProgressOpen(146, 1, 10, 0, 0, false, true);
  ::ProgressSetMax(0, 20, true);
  ::ProgressAdvance(0, 5);
  EXPECT_EQ(BarNow().high, 20);
  EXPECT_EQ(BarNow().pos, 5);
  ProgressClose();
  // The service is global, so it is taken out again before other tests run.
  SetProgressService(nullptr);
}

}  // namespace
}  // namespace ui::framework
