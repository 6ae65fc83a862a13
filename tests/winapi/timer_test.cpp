// Timers with and without windows, on the virtual clock.
#include "winapi_test_support.h"

namespace winapi_test {
namespace {

class Timers : public WinapiTest {};

// Globals, because a timer procedure is a plain function and gets no pointer to the test. A test
// sets the count to zero before relying on it.
int gCallbackCount = 0;
UINT_PTR gCallbackId = 0;
void CountingProc(HWND, UINT message, UINT_PTR id, DWORD) {
  if (message == WM_TIMER) {
    ++gCallbackCount;
    gCallbackId = id;
  }
}

TEST_F(Timers, WindowTimerFiresOncePerPeriodUntilKilled) {
  HWND w = Make("w", WS_POPUP, 0, 0, 10, 10);
  EXPECT_EQ(SetTimer(w, 100, 100, nullptr), 100u);
  winapi::headless::RunFor(99);
  EXPECT_EQ(rec().Count("w", WM_TIMER), 0);
  winapi::headless::RunFor(1);
  EXPECT_EQ(rec().Count("w", WM_TIMER), 1);
  EXPECT_EQ(rec().All().back().wParam, 100u);
  // Three more periods end at 200, 300 and 400 ms, which makes four messages in all.
  winapi::headless::RunFor(300);
  EXPECT_EQ(rec().Count("w", WM_TIMER), 4);
  // Missed periods give one message, not a burst.
  winapi::headless::AdvanceClock(1000);
  // The jump spans ten periods, yet the count goes from 4 to 5.
  winapi::headless::RunUntilIdle();
  EXPECT_EQ(rec().Count("w", WM_TIMER), 5);
  EXPECT_TRUE(KillTimer(w, 100));
  winapi::headless::RunFor(500);
  EXPECT_EQ(rec().Count("w", WM_TIMER), 5);
  EXPECT_FALSE(KillTimer(w, 100));
}

TEST_F(Timers, ResettingATimerRestartsItsPeriodAndDestroyEndsIt) {
  HWND w = Make("w", WS_POPUP, 0, 0, 10, 10);
  SetTimer(w, 1, 100, nullptr);
  winapi::headless::RunFor(60);
  // Set again at 60 ms, the timer is due at 160 and no longer at 100: nothing has come at 120, one
  // message at 160.
  SetTimer(w, 1, 100, nullptr);
  winapi::headless::RunFor(60);
  EXPECT_EQ(rec().Count("w", WM_TIMER), 0);
  winapi::headless::RunFor(40);
  EXPECT_EQ(rec().Count("w", WM_TIMER), 1);
  DestroyWindow(w);
  winapi::headless::RunFor(500);
  EXPECT_EQ(rec().Count("w", WM_TIMER), 1);
}

TEST_F(Timers, TimerWithoutWindowCallsItsProcedureAndKeepsItsNumberWhenReArmed) {
  gCallbackCount = 0;
  // Without a window the system picks the number and returns it. The period is so long that the
  // calls counted below must come from the re-armed timer.
  const UINT_PTR id = SetTimer(nullptr, 0, 0x7FFFFFFF, &CountingProc);
  ASSERT_NE(id, 0u);
  // Re-arming with the number it gave replaces the timer.
  EXPECT_EQ(SetTimer(nullptr, id, 50, &CountingProc), id);
  // A period of 50 ms ends twice in 120 ms, at 50 and at 100.
  winapi::headless::RunFor(120);
  EXPECT_EQ(gCallbackCount, 2);
  EXPECT_EQ(gCallbackId, id);
  // The first timer is still running, so the new one must get a different number.
  const UINT_PTR second = SetTimer(nullptr, 0, 50, &CountingProc);
  EXPECT_NE(second, id);
  KillTimer(nullptr, id);
  KillTimer(nullptr, second);
}

TEST_F(Timers, GetMessageSleepsUntilTheNextTimer) {
  HWND w = Make("w", WS_POPUP, 0, 0, 10, 10);
  SetTimer(w, 7, 250, nullptr);
  const auto start = winapi::headless::Now();
  MSG msg;
  // With nothing else to deliver, the wait moves the virtual clock on to the moment the timer is
  // due.
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_EQ(winapi::headless::Now() - start, 250u);
  // A forged timer procedure in lParam is never called.
  MSG forged{w, WM_TIMER, 7, reinterpret_cast<LPARAM>(&CountingProc), 0, {}};
  gCallbackCount = 0;
  DispatchMessageW(&forged);
  EXPECT_EQ(gCallbackCount, 0);
}

}  // namespace
}  // namespace winapi_test
