// Message queues: sent versus posted messages, thread messages, filters, the quit message,
// waits with time-outs, and sends between threads.
#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

#include "winapi_test_support.h"

namespace winapi_test {
namespace {

using Strings = std::vector<std::string>;

// Checks how a thread's message queue orders, filters and delivers messages, and how waits on it
// end. Most tests post or send to a bare window, then take messages out by hand and look at the
// MSG or at what the recorder saw. Sends from a second thread are answered only while the window's
// thread retrieves messages, so those tests keep a loop running on this side. Time-outs and timers
// are measured on the headless clock.
class MessageQueue : public WinapiTest {
 protected:
  // Sends from another thread while this one runs its loop until the sender is done; the answer.
  static LRESULT SendFromAnotherThread(HWND w, UINT message, WPARAM wParam) {
    std::atomic<LRESULT> answer{0};
    // The worker stays blocked in SendMessageW until the loop below retrieves messages. Joining it
    // before that loop would leave both threads waiting for each other.
    std::thread worker([&] {
      answer = SendMessageW(w, message, wParam, 0);
      // Posted only after the send has returned, so its arrival tells the loop that the answer is
      // stored.
      PostMessageW(w, WM_USER + 10, 0, 0);
    });
    MSG msg;
    // The body is empty because GetMessageW itself runs the procedure for a waiting send. Posted
    // messages taken here are discarded without dispatch.
    while (GetMessageW(&msg, nullptr, 0, 0) && msg.message != WM_USER + 10) {
    }
    worker.join();
    return answer.load();
  }
};

TEST_F(MessageQueue, SendRunsAtOncePostWaitsForTheLoop) {
  HWND w = Make("w", WS_POPUP, 0, 0, 10, 10);
  rec().Clear();
  // Doubles wParam, so the 21 sent below comes back as 42, the handler's own return value.
  rec().handlers[{w, WM_USER + 1}] = [](HWND, UINT, WPARAM wp, LPARAM) { return static_cast<LRESULT>(wp * 2); };
  EXPECT_EQ(SendMessageW(w, WM_USER + 1, 21, 0), 42);
  EXPECT_EQ(rec().Count("w", WM_USER + 1), 1);
  EXPECT_TRUE(PostMessageW(w, WM_USER + 2, 1, 2));
  EXPECT_EQ(rec().Count("w", WM_USER + 2), 0);
  MSG msg;
  // PM_NOREMOVE leaves the message queued, so GetMessageW fetches the same one again. The recorder
  // still counts 0 until DispatchMessageW calls the procedure.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER + 2u);
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.hwnd, w);
  EXPECT_EQ(msg.wParam, 1u);
  DispatchMessageW(&msg);
  EXPECT_EQ(rec().Count("w", WM_USER + 2), 1);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, PostedMessagesKeepTheirOrderAndFiltersSkipOthers) {
  HWND a = Make("a", WS_POPUP, 0, 0, 10, 10);
  HWND b = Make("b", WS_POPUP, 0, 0, 10, 10);
  PostMessageW(a, WM_USER + 1, 0, 0);
  PostMessageW(b, WM_USER + 2, 0, 0);
  PostMessageW(a, WM_USER + 3, 0, 0);
  PostThreadMessageW(GetCurrentThreadId(), WM_USER + 4, 0, 0);
  MSG msg;
  // Window filter, then a range filter, then thread messages only.
  ASSERT_TRUE(PeekMessageW(&msg, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 2u);
  // Equal bounds make a range of one message. WM_USER + 1 was posted first but is skipped by these
  // three filters, and comes out last when nothing is filtered.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 3u);
  ASSERT_TRUE(PeekMessageW(&msg, reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)), 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 4u);
  EXPECT_EQ(msg.hwnd, nullptr);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1u);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, QuitComesAfterPostedMessagesAndPassesRangeFilters) {
  HWND w = Make("w", WS_POPUP, 0, 0, 10, 10);
  // The quit request is kept apart from the posted messages and handed out once they are gone, so
  // WM_USER comes first although it was posted later.
  PostQuitMessage(3);
  PostMessageW(w, WM_USER, 0, 0);
  MSG msg;
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.message, WM_USER);
  // The first request is still pending, so this one merges with it. Three requests are made and
  // two quit messages taken out, yet the last PeekMessageW finds nothing.
  PostQuitMessage(3);
  // A mouse-only filter still sees the quit message.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  PostQuitMessage(3);
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, BadArgumentsAreRefused) {
  MSG msg;
  HWND w = Make("w", WS_POPUP, 0, 0, 10, 10);
  DestroyWindow(w);
  // The error value is -1, not FALSE, so a loop that merely tests for non-zero would carry on
  // after it.
  EXPECT_EQ(GetMessageW(&msg, w, 0, 0), -1);
  EXPECT_FALSE(PostMessageW(w, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(PostThreadMessageW(0x7777, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
  EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 0);
}

TEST_F(MessageQueue, MessagesOfADestroyedWindowAreDropped) {
  HWND w = Make("w", WS_POPUP, 0, 0, 10, 10);
  PostMessageW(w, WM_USER, 0, 0);
  DestroyWindow(w);
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
}

TEST_F(MessageQueue, WaitTimesOutThenWakesForInput) {
  HWND w = Make("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
  winapi::headless::RunUntilIdle();
  const auto before = winapi::headless::Now();
  // Nothing is pending, so the wait runs its full length and the headless clock must have moved by
  // exactly 167.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 167, QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON), WAIT_TIMEOUT);
  EXPECT_EQ(winapi::headless::Now() - before, 167u);
  // A posted message does not end a wait for input only; a key does.
  PostMessageW(w, WM_USER, 0, 0);
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 167, QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON), WAIT_TIMEOUT);
  // QS_ALLINPUT includes posted messages, so the WM_USER that the narrower mask passed over ends
  // this wait at once, even though it is INFINITE.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
  winapi::headless::KeyDown('A');
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 167, QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON), WAIT_OBJECT_0);
  // One handle is announced but the array is null, so the call fails instead of waiting.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
}

TEST_F(MessageQueue, WaitWakesForNewInputOnlyNotForInputAlreadySeen) {
  HWND w = Make("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 200);
  winapi::headless::RunUntilIdle();
  constexpr DWORD kInput = QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON;
  // A move over the caption stays queued when a loop takes only client mouse messages...
  winapi::headless::MoveMouseTo(POINT{150, 108});
  MSG msg;
  // The move was over the caption and is queued as WM_NCMOUSEMOVE, whose number lies outside the
  // client mouse range.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
  // ...and, having been looked at, it does not end the next wait: the wait times out.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 167, kInput), WAIT_TIMEOUT);
  winapi::headless::MoveMouse(w, 5, 5);
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 167, kInput), WAIT_OBJECT_0);
}

TEST_F(MessageQueue, AnotherThreadPostsAndWakesAnInfiniteWait) {
  HWND w = Make("w", WS_POPUP, 0, 0, 10, 10);
  std::thread worker([w] { PostMessageW(w, 0x8001, 0, 1234); });
  MSG msg;
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, 0x8001u);
  EXPECT_EQ(msg.lParam, 1234);
  worker.join();
}

TEST_F(MessageQueue, SendFromAnotherThreadRunsOnTheWindowsThread) {
  HWND w = Make("w", WS_POPUP, 0, 0, 10, 10);
  const DWORD mine = GetCurrentThreadId();
  DWORD ranOn = 0;
  // The handler notes the thread it runs on and adds 1 to wParam: 41 sent from the worker must
  // come back as 42, computed on this thread.
  rec().handlers[{w, WM_USER + 9}] = [&](HWND, UINT, WPARAM wp, LPARAM) {
    ranOn = GetCurrentThreadId();
    return static_cast<LRESULT>(wp + 1);
  };
  // The window's thread answers the send while it waits for messages.
  EXPECT_EQ(SendFromAnotherThread(w, WM_USER + 9, 41), 42);
  EXPECT_EQ(ranOn, mine);
}

TEST_F(MessageQueue, AFailingProcedureStillAnswersASenderOnAnotherThread) {
  HWND w = Make("w", WS_POPUP, 0, 0, 10, 10);
  rec().handlers[{w, WM_USER + 9}] = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
    throw std::runtime_error("procedure failed");
  };
  std::promise<LRESULT> answer;
  std::future<LRESULT> answered = answer.get_future();
  std::thread worker([&] { answer.set_value(SendMessageW(w, WM_USER + 9, 41, 0)); });
  // The failure reaches the loop of the window's thread; the sender gets 0 and goes on.
  bool raised = false;
  // Stops as soon as the exception is caught or the sender has its answer. The 1000 passes with a
  // 2 ms sleep bound the loop should neither happen.
  for (int i = 0; i < 1000 && !raised && answered.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready; ++i) {
    try {
      MSG msg;
      // A waiting send is run inside PeekMessageW, so the handler's exception can surface here
      // without any message being dispatched.
      if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } catch (const std::runtime_error& e) {
      raised = true;
      EXPECT_STREQ(e.what(), "procedure failed");
    }
  }
  EXPECT_TRUE(raised);
  if (answered.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "the sender still waits";
    worker.detach();
    return;
  }
  worker.join();
  EXPECT_EQ(answered.get(), 0);
  // The queue goes on serving sends.
  rec().handlers[{w, WM_USER + 9}] = [](HWND, UINT, WPARAM wp, LPARAM) { return static_cast<LRESULT>(wp + 1); };
  EXPECT_EQ(SendFromAnotherThread(w, WM_USER + 9, 1), 2);
}

TEST_F(MessageQueue, AnApplicationLoopRunsIdleWaitsAndEndsOnQuit) {
  HWND frame = Make("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  int ticks = 0;
  // Ticks come every 100, so the third one destroys the window at 300. WM_DESTROY then posts the
  // quit message with code 7, which ends the loop below.
  rec().handlers[{frame, WM_TIMER}] = [&](HWND h, UINT, WPARAM, LPARAM) {
    if (++ticks == 3) DestroyWindow(h);
    return LRESULT{0};
  };
  rec().handlers[{frame, WM_DESTROY}] = [](HWND, UINT, WPARAM, LPARAM) {
    PostQuitMessage(7);
    return LRESULT{0};
  };
  SetTimer(frame, 100, 100, nullptr);
  const auto start = winapi::headless::Now();
  int idles = 0;
  int exitCode = -1;
  // Drain the queue, run idle work once, then sleep until anything arrives.
  for (int pass = 0; pass < 100 && exitCode < 0; ++pass) {
    MSG msg;
    // Peeking first keeps GetMessageW from blocking on an empty queue, which would leave no chance
    // for the idle work.
    while (exitCode < 0 && PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!GetMessageW(&msg, nullptr, 0, 0)) {
        exitCode = static_cast<int>(msg.wParam);
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (exitCode >= 0) break;
    ++idles;
    // Only the timer can end this wait, so the clock moves to the next tick. At least one idle
    // pass therefore precedes each of the three ticks.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
  }
  EXPECT_EQ(exitCode, 7);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(winapi::headless::Now() - start, 300u);
  EXPECT_GE(idles, 3);
  EXPECT_FALSE(IsWindow(frame));
}

TEST_F(MessageQueue, TranslateMessagePostsCharactersNext) {
  Make("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
  winapi::headless::RunUntilIdle();
  rec().Clear();
  winapi::headless::KeyDown(VK_SHIFT);
  winapi::headless::PressKey('Q');
  winapi::headless::KeyUp(VK_SHIFT);
  winapi::headless::PressKey('1');
  winapi::headless::PressKey(VK_RETURN);
  winapi::headless::RunUntilIdle();
  std::u16string typed;
  for (const auto& s : rec().All()) {
    if (s.message == WM_CHAR) typed.push_back(static_cast<char16_t>(s.wParam));
  }
  EXPECT_EQ(typed, u"Q1\r");
  // Index 0 is the WM_KEYDOWN of Shift, which yields no character. Q's key-down follows at 1 and
  // its WM_CHAR at 2, ahead of the WM_KEYUP already queued behind it.
  EXPECT_EQ(rec().Sequence({WM_KEYDOWN, WM_CHAR, WM_KEYUP})[1], "w:WM_KEYDOWN");
  EXPECT_EQ(rec().Sequence({WM_KEYDOWN, WM_CHAR, WM_KEYUP})[2], "w:WM_CHAR");
}

}  // namespace
}  // namespace winapi_test
