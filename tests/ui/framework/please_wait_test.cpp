// The progress model's rules, and the Please Wait dialog of a worker job: changes posted by
// the job reach the dialog, marquee and range switch back and forth, Stop cancels the job,
// which ends the dialog itself, and a failure of the job reaches the caller.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bytes/utf.h"
#include "framework_test_env.h"
#include "runtime/core/failure.h"
#include "ui/framework/windows/main_frame.h"
#include "ui/framework/work/command_centre.h"
#include "ui/framework/work/progress_thread.h"
#include "winapi/controls/progress.h"
#include "winapi/dialog.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

// A setter answers true only when the display has to change. False can mean refused (position 150
// above the maximum of 100, minimum 101 above it, position 5 below the minimum of 10), unchanged,
// or stored without being visible, as with position 50 during a marquee. Callers that need to know
// which must read the value back.
TEST(ProgressModelTest, SettersKeepTheOrderAndSayWhatToShow) {
  ProgressModel m;
  EXPECT_TRUE(m.SetMaximum(100));
  EXPECT_FALSE(m.SetMaximum(100));  // unchanged
  EXPECT_FALSE(m.SetPosition(150));
  EXPECT_EQ(m.Position(), 0);
  EXPECT_TRUE(m.SetPosition(100));
  EXPECT_FALSE(m.SetMaximum(-5));
  EXPECT_EQ(m.Maximum(), 100);
  EXPECT_FALSE(m.SetMinimum(101));
  EXPECT_TRUE(m.SetMinimum(10));
  EXPECT_FALSE(m.SetPosition(5));
  EXPECT_TRUE(m.SetMarquee(true));
  EXPECT_FALSE(m.SetPosition(50));  // stored, nothing to show
  EXPECT_EQ(m.Position(), 50);
  EXPECT_FALSE(m.SetMarquee(true));
  EXPECT_TRUE(m.SetMarquee(false));
  EXPECT_TRUE(m.SetStatusText("Reading"));
  EXPECT_FALSE(m.SetStatusText("Reading"));
  EXPECT_TRUE(m.IsEnabled());
  EXPECT_TRUE(m.IsVisible());
  EXPECT_FALSE(m.IsCancelled());
  EXPECT_TRUE(m.SetCancelled(true));
  EXPECT_FALSE(m.SetCancelled(true));
}

// A job that applies `steps` through the thread's operations, waits until the main thread
// lets it go on (or Stop), then ends the dialog.
class ScriptedJob : public Utils::ProgressThread {
 public:
  using ProgressThread::ProgressThread;
  // Releasing `proceed` first lets the wait loop in Run end. Terminate is called here and not left
  // to the base class because Run uses `steps`, `made` and `failWith`, which are destroyed before
  // the base destructor starts.
  ~ScriptedJob() override {
    proceed = true;
    Terminate();
  }
  void Run() override {
    for (auto& step : steps) step(*this);
    while (!proceed && !IsCancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A cancelled job drops its results, which is how the Stop test sees that the job itself
    // noticed the cancellation.
    if (IsCancelled()) made.clear();
    if (failWith != 0) {
      // The dialog is ended before the failure is raised, so closing it does not depend on Failure
      // returning to this point.
      EndDialog();
      Failure(failWith, 3);
    }
    EndDialog();
  }
  std::vector<std::function<void(ProgressThread&)>> steps;
  // Atomic because the main thread sets it while the worker polls it. The tests fill in `steps`
  // and `failWith` before the job is run, so those are plain members.
  std::atomic<bool> proceed{false};
  std::vector<std::string> made{"a", "b"};
  int16_t failWith = 0;
};

// A copy of what the dialog shows, since the dialog is gone by the time the tests check it. The −1
// defaults keep a field that was never read from passing as a real 0.
struct SeenDialog {
  std::string caption, text;
  int low = -1, high = -1, pos = -1;
  DWORD barStyle = 0;
  bool enabled = false;
};

SeenDialog Look(HWND dialog) {
  SeenDialog s;
  char16_t buffer[300] = {};
  GetWindowTextW(dialog, buffer, 300);
  s.caption = bytes::Utf16ToUtf8(buffer);
  GetDlgItemTextW(dialog, kProgressTextItem, buffer, 300);
  s.text = bytes::Utf16ToUtf8(buffer);
  HWND bar = GetDlgItem(dialog, kProgressBarItem);
  PBRANGE range{};
  // The structure receives both limits at once; the message's return value carries just one of
  // them.
  SendMessageW(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
  s.low = range.iLow;
  s.high = range.iHigh;
  s.pos = static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0));
  // Masked to the two styles of interest, so the tests can compare for equality whatever other
  // window styles the bar has.
  s.barStyle = static_cast<DWORD>(GetWindowLongW(bar, GWL_STYLE)) & (PBS_SMOOTH | PBS_MARQUEE);
  s.enabled = IsWindowEnabled(dialog) != FALSE;
  return s;
}

// Stands in for the main frame as the target of posted commands. The worker's changes arrive here
// as messages and are run on the thread that owns the dialog; passed to DefWindowProcW they would
// have no effect.
LRESULT CALLBACK FrameStandIn(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPostedCommandMessage) {
    Utils::RunPostedCommand(lParam);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class PleaseWaitTest : public testing::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = FrameStandIn;
    wc.lpszClassName = u"PleaseWaitFrame";
    RegisterClassExW(&wc);
    frame_ = CreateWindowExW(0, u"PleaseWaitFrame", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                             nullptr, nullptr, nullptr);
    Utils::SetCommandCentreWindow(frame_);
  }
  void TearDown() override {
    // The handler holds references to locals of the test body, which has already returned, so it
    // is removed before the base class tears down.
    winapi::headless::SetIdleHandler({});
    FrameworkTest::TearDown();
  }
  // While the dialog waits for input: lets real time pass for the worker, advances the clock
  // and calls `look` with the dialog until it answers true; gives up after five seconds.
  void WhileOpen(Utils::ProgressController& controller, std::function<bool(HWND)> look) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Shared rather than captured by value, so every copy of the handler sees the same flag and
    // `look` is not called again after it has answered true.
    auto done = std::make_shared<bool>(false);
    winapi::headless::SetIdleHandler([&controller, look, deadline, done] {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      winapi::headless::AdvanceClock(10);
      const HWND dialog = controller.Record().window.load();
      // The window is null until the dialog exists, so early idle calls only pass time. Once
      // `look` is done the handler still answers true, which keeps the dialog waiting until the
      // job ends it.
      if (!*done && dialog != nullptr) *done = look(dialog);
      return true;
    });
  }
  HWND frame_ = nullptr;
};

TEST_F(PleaseWaitTest, JobChangesReachTheDialogAndTheJobEndsIt) {
  ProgressModel model;
  model.SetMarquee(true);
  Utils::ProgressController controller(&model);
  ScriptedJob job(&model, &controller);
  // The maximum is set while the bar is still a marquee, so the range of 0 to 10 checked below
  // shows that it was kept for the switch back.
  job.steps = {
      [](Utils::ProgressThread& t) { t.SetMaximum(10); },
      [](Utils::ProgressThread& t) { t.SetMarquee(false); },
      [](Utils::ProgressThread& t) { t.SetPosition(4); },
      [](Utils::ProgressThread& t) { t.SetStatusText("Reading the font"); },
      [](Utils::ProgressThread& t) { t.SetTitle("Opening"); },
  };
  SeenDialog seen;
  WhileOpen(controller, [&](HWND dialog) {
    seen = Look(dialog);
    // The changes arrive one after another, so the job is let go only when the last expected
    // values are visible; released earlier, it could end the dialog before they were seen.
    if (seen.text != "Reading the font" || seen.pos != 4 || seen.caption != "Opening") return false;
    job.proceed = true;
    return true;
  });
  bool failed = false;
  TryWithFrame([&] { Utils::RunWithPleaseWait(frame_, job, controller); }, [&](int16_t, int32_t) { failed = true; });
  EXPECT_FALSE(failed);
  EXPECT_EQ(seen.text, "Reading the font");
  EXPECT_EQ(seen.caption, "Opening");
  EXPECT_EQ(seen.low, 0);
  EXPECT_EQ(seen.high, 10);
  EXPECT_EQ(seen.pos, 4);
  EXPECT_EQ(seen.barStyle, PBS_SMOOTH);
  EXPECT_FALSE(controller.ProgressDialogIsOpen());
  EXPECT_EQ(controller.Record().accelerators, nullptr);
  EXPECT_TRUE(IsWindowEnabled(frame_));
}

TEST_F(PleaseWaitTest, StopCancelsTheJobWhichEndsTheDialog) {
  ProgressModel model;
  model.SetMarquee(true);
  Utils::ProgressController controller(&model);
  ScriptedJob job(&model, &controller);
  bool stillOpenAfterStop = false;
  int looks = 0;
  // The first look posts Stop and asks to be called again. A second call happens only if the
  // dialog is still there, so `stillOpenAfterStop` stays false if Stop closes the window at once
  // instead of leaving that to the job.
  WhileOpen(controller, [&](HWND dialog) {
    if (++looks == 1) {
      SeenDialog s = Look(dialog);
      EXPECT_EQ(s.barStyle, PBS_MARQUEE);
      EXPECT_EQ(s.caption, "Please Wait");  // an empty title leaves the caption
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kProgressStopCommand, 0), 0);
      return false;
    }
    stillOpenAfterStop = model.IsCancelled();
    return true;
  });
  // Starts at 1 because a cancel is reported as a failure with code 0 and kExtraCancel; a 0 here
  // therefore proves that the handler ran.
  int16_t code = 1;
  int32_t extra = 0;
  TryWithFrame([&] { Utils::RunWithPleaseWait(frame_, job, controller); },
               [&](int16_t c, int32_t e) {
                 code = c;
                 extra = e;
               });
  EXPECT_TRUE(stillOpenAfterStop);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(extra, kExtraCancel);
  EXPECT_TRUE(job.made.empty());
}

TEST_F(PleaseWaitTest, JobFailureReachesTheCaller) {
  ProgressModel model;
  Utils::ProgressController controller(&model);
  ScriptedJob job(&model, &controller);
  // Released in advance, so Run goes straight to its failure on the worker thread; the code must
  // come out of RunWithPleaseWait on the calling thread.
  job.proceed = true;
  job.failWith = -39;
  WhileOpen(controller, [](HWND) { return true; });
  int16_t code = 0;
  TryWithFrame([&] { Utils::RunWithPleaseWait(frame_, job, controller); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, -39);
}

TEST_F(PleaseWaitTest, MarqueeIgnoresPositionsAndSwitchingBackRestoresThem) {
  ProgressModel model;
  model.SetMaximum(20);
  model.SetPosition(5);
  Utils::ProgressController controller(&model);
  std::vector<SeenDialog> seen;
  // No job here: one look drives the controller on the dialog's own thread and takes four
  // snapshots. The model's setters do not touch the window, so each change is followed by its
  // Update call. Position 7 is stored during the marquee while the bar keeps 5, and appears once
  // the style is switched back.
  WhileOpen(controller, [&](HWND dialog) {
    seen.push_back(Look(dialog));
    model.SetMarquee(true);
    controller.UpdateProgressStyle();
    model.SetPosition(7);
    controller.UpdateProgressPosition();
    seen.push_back(Look(dialog));
    model.SetEnabled(false);
    controller.UpdateProgressStopState();
    seen.push_back(Look(dialog));
    model.SetEnabled(true);
    model.SetMarquee(false);
    controller.UpdateProgressStopState();
    controller.UpdateProgressStyle();
    seen.push_back(Look(dialog));
    // With no job to end it, the dialog has to be closed here or RunPleaseWaitDialog would go on
    // waiting.
    controller.EndProgressDialog();
    return true;
  });
  controller.RunPleaseWaitDialog(frame_);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].pos, 5);
  EXPECT_EQ(seen[0].high, 20);
  EXPECT_EQ(seen[0].barStyle, PBS_SMOOTH);
  EXPECT_EQ(seen[1].barStyle, PBS_MARQUEE);
  EXPECT_EQ(seen[1].pos, 5);
  EXPECT_FALSE(seen[2].enabled);
  EXPECT_EQ(seen[3].barStyle, PBS_SMOOTH);
  EXPECT_EQ(seen[3].pos, 7);
  EXPECT_TRUE(seen[3].enabled);
}

TEST_F(PleaseWaitTest, DialogWithoutARecordIgnoresStop) {
  // The last argument is the record handed to the dialog procedure; 0 leaves the user data empty,
  // and Stop must cope with that. The dialog is modeless, so the test destroys it itself.
  HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(kPleaseWaitDialog), frame_,
                                   &Utils::ProgressController::DialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kProgressStopCommand, 0), 0);
  EXPECT_EQ(GetWindowLongPtrW(dialog, GWLP_USERDATA), 0);
  DestroyWindow(dialog);
}

}  // namespace
}  // namespace ui::framework
