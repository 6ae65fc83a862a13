// Message queues, one per thread: sent, posted and input messages, the quit flag, and the
// synthesized WM_PAINT and WM_TIMER, retrieved in that order of priority.
#include <algorithm>
#include <chrono>

#include "winapi/backend/backend.h"
#include "winapi/controls/scroll_tracking.h"
#include "winapi/detail/queue_internal.h"
#include "winapi/detail/state.h"
#include "winapi/detail/text.h"
#include "winapi/detail/window_internal.h"

using namespace winapi::detail;

namespace {

const HWND kThreadOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

bool InRange(UINT message, UINT min, UINT max) {
  if (min == 0 && max == 0) return true;
  return message >= min && message <= max;
}

void WakeQueue(ThreadQueue& q) {
  q.wake.notify_all();
  winapi::backend::Current().Wake(q.thread);
}

MSG Stamp(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m{hwnd, message, wParam, lParam, GetTickCount(), GetState().input.cursorPos};
  return m;
}

// Answers a sender waiting for its message. Call with the lock held.
void Complete(SentMessage& sm, LRESULT result) {
  sm.result = result;
  sm.done = true;
  WakeQueue(*sm.from);
}

// Runs the messages other threads sent to this one. Call with the lock held once. A window
// procedure that fails still answers its sender (with 0) before the failure goes on: the
// sender would otherwise wait for ever.
void ProcessSentMessages(ThreadQueue& q, std::unique_lock<std::recursive_mutex>& lock) {
  while (!q.sent.empty()) {
    SentMessage* sm = q.sent.front();
    q.sent.pop_front();
    lock.unlock();
    LRESULT result = 0;
    try {
      result = CallProc(sm->hwnd, sm->message, sm->wParam, sm->lParam);
    } catch (...) {
      lock.lock();
      Complete(*sm, 0);
      throw;
    }
    lock.lock();
    Complete(*sm, result);
  }
}

// The first window of the walk over the thread's windows that waits to be painted, is shown
// and passes the filter. A window filter passes only the window and its descendants, so the
// walk is made under it alone: a job that pumps its progress window's messages does not
// visit every window of the program at each call.
bool PaintPending(DWORD thread, HWND filter, MSG* out) {
  const auto waits = [&](const Window& w) {
    if (!w.frameDirty && (w.update == nullptr || cairo_region_is_empty(w.update))) return false;
    return IsVisibleChain(w.handle) && MatchesWindowFilter(filter, w.handle);
  };
  HWND found = nullptr;
  if (filter != nullptr && filter != kThreadOnly) {
    found = FirstWindowOfThreadUnder(filter, thread, waits);
  } else {
    ForEachWindowOfThread(thread, [&](Window& w) {
      if (found == nullptr && waits(w)) found = w.handle;
    });
  }
  if (found == nullptr) return false;
  if (out != nullptr) *out = Stamp(found, WM_PAINT, 0, 0);
  return true;
}

// Looks for a message for the filter; removes it when asked. Call with the lock held once.
bool Fetch(ThreadQueue& q, std::unique_lock<std::recursive_mutex>& lock, MSG* out, HWND filter, UINT min, UINT max,
           bool remove) {
  ProcessSentMessages(q, lock);
  const std::uint64_t now = winapi::backend::Current().NowMs();
  CheckHover(now);
  q.arrived = 0;
  auto take = [&](std::deque<MSG>& from, bool input) {
    for (auto it = from.begin(); it != from.end(); ++it) {
      const MSG m = input ? RouteKeyToFocus(q.thread, *it) : *it;
      if (!InRange(m.message, min, max) || !MatchesWindowFilter(filter, m.hwnd)) continue;
      *out = m;
      if (remove) {
        from.erase(it);
        if (input) UpdateKeyStateFromMessage(q, *out);
      }
      return true;
    }
    return false;
  };
  if (take(q.posted, false)) return true;
  if (q.quit) {
    *out = Stamp(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
    if (remove) q.quit = false;
    return true;
  }
  if (take(q.input, true)) return true;
  if (filter != kThreadOnly && InRange(WM_PAINT, min, max) && PaintPending(q.thread, filter, out)) return true;
  if (InRange(WM_TIMER, min, max) && TakeDueTimer(q, filter, now, remove, out)) return true;
  return false;
}

// Waits for something to arrive, or until the deadline.
void Wait(ThreadQueue& q, std::unique_lock<std::recursive_mutex>& lock, std::uint64_t deadline) {
  auto& backend = winapi::backend::Current();
  if (backend.OwnsEventsOf(q.thread)) {
    lock.unlock();
    backend.WaitForEvents(deadline);
    lock.lock();
    return;
  }
  if (deadline == winapi::backend::kNoDeadline) {
    q.wake.wait(lock);
    return;
  }
  if (backend.ClockIsVirtual()) {
    // Nothing the caller waits for is queued: virtual time runs on to the deadline.
    if (q.sent.empty()) backend.AdvanceClockTo(deadline);
    return;
  }
  const std::uint64_t now = backend.NowMs();
  if (deadline > now) q.wake.wait_for(lock, std::chrono::milliseconds(deadline - now));
}

std::uint64_t NextDeadline(const ThreadQueue& q, HWND filter, bool timers) {
  std::uint64_t due = timers ? NextTimerDue(q, filter) : winapi::backend::kNoDeadline;
  return std::min(due, NextHoverDue());
}

bool FilterIsValid(HWND filter) { return filter == nullptr || filter == kThreadOnly || IsWindow(filter); }

}  // namespace

namespace winapi::detail {

bool MatchesWindowFilter(HWND filter, HWND hwnd) {
  if (filter == nullptr) return true;
  if (filter == kThreadOnly) return hwnd == nullptr;
  return hwnd == filter || IsDescendant(filter, hwnd);
}

LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = FindWindowObject(hwnd);
  if (!w) return 0;
  auto& q = CurrentQueue();
  if (w->thread == q.thread) return CallProcOf(*w, hwnd, message, wParam, lParam);
  auto& s = GetState();
  SentMessage sm;
  sm.from = &q;
  sm.hwnd = hwnd;
  sm.message = message;
  sm.wParam = wParam;
  sm.lParam = lParam;
  std::unique_lock lock(s.mutex);
  ThreadQueue* target = QueueOfThread(w->thread);
  if (target == nullptr) return 0;
  target->sent.push_back(&sm);
  target->arrived |= QS_SENDMESSAGE;
  WakeQueue(*target);
  try {
    while (!sm.done) {
      ProcessSentMessages(q, lock);  // a thread waiting on a send still answers sends to it
      if (sm.done) break;
      q.wake.wait(lock);
    }
  } catch (...) {
    // A send this thread answered failed. This send's record lives on this stack: it leaves
    // the target's queue, or, once the target has taken it, is waited for before unwinding.
    if (auto it = std::find(target->sent.begin(), target->sent.end(), &sm); it != target->sent.end()) {
      target->sent.erase(it);
    } else {
      // Sends to this thread are still answered meanwhile; the first failure is the one raised.
      while (!sm.done) {
        try {
          ProcessSentMessages(q, lock);
        } catch (...) {
        }
        if (!sm.done) q.wake.wait(lock);
      }
    }
    throw;
  }
  return sm.result;
}

namespace {

bool IsRelease(UINT message) {
  switch (message) {
    case WM_KEYUP: case WM_SYSKEYUP: case WM_LBUTTONUP: case WM_NCLBUTTONUP: case WM_RBUTTONUP:
    case WM_NCRBUTTONUP: case WM_MBUTTONUP: case WM_NCMBUTTONUP:
      return true;
    default:
      return false;
  }
}

}  // namespace

void RemoveWindowFromQueues(HWND hwnd) {
  auto& s = GetState();
  std::lock_guard lock(s.mutex);
  for (auto& [thread, q] : s.queues) {
    auto gone = [hwnd](const MSG& m) { return m.hwnd == hwnd; };
    // A key or button released while its window was going still comes up in the thread's
    // state: the Ctrl of a Ctrl+F4 that closed the window would otherwise stay down.
    for (const MSG& m : q->input) {
      if (gone(m) && IsRelease(m.message)) UpdateKeyStateFromMessage(*q, m);
    }
    q->posted.erase(std::remove_if(q->posted.begin(), q->posted.end(), gone), q->posted.end());
    q->input.erase(std::remove_if(q->input.begin(), q->input.end(), gone), q->input.end());
    q->timers.erase(std::remove_if(q->timers.begin(), q->timers.end(), [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
                    q->timers.end());
  }
}

}  // namespace winapi::detail

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return Send(hwnd, message, wParam, lParam);
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Narrow text is UTF-8; the text messages are converted, everything else passes unchanged.
  if (message == WM_SETTEXT && lParam != 0) {
    const std::u16string wide = Utf8ToUtf16(reinterpret_cast<const char*>(lParam));
    return SendMessageW(hwnd, message, wParam, reinterpret_cast<LPARAM>(wide.c_str()));
  }
  if (message == WM_GETTEXT) {
    auto* out = reinterpret_cast<char*>(lParam);
    if (out == nullptr || wParam == 0) return 0;
    const int length = static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
    std::u16string wide(static_cast<std::size_t>(length) + 1, u'\0');
    SendMessageW(hwnd, WM_GETTEXT, wide.size(), reinterpret_cast<LPARAM>(wide.data()));
    wide.resize(Utf16Length(wide.c_str()));
    std::string narrow = Utf16ToUtf8(wide);
    TruncateUtf8(narrow, wParam - 1);
    std::copy(narrow.begin(), narrow.end(), out);
    out[narrow.size()] = 0;
    return static_cast<LRESULT>(narrow.size());
  }
  if (message == WM_GETTEXTLENGTH) {
    const int length = static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
    std::u16string wide(static_cast<std::size_t>(length) + 1, u'\0');
    SendMessageW(hwnd, WM_GETTEXT, wide.size(), reinterpret_cast<LPARAM>(wide.data()));
    wide.resize(Utf16Length(wide.c_str()));
    return static_cast<LRESULT>(Utf16ToUtf8(wide).size());
  }
  return SendMessageW(hwnd, message, wParam, lParam);
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd == nullptr) return PostThreadMessageW(GetCurrentThreadId(), message, wParam, lParam);
  auto w = OwnWindow(hwnd);
  if (!w) return FALSE;
  auto& s = GetState();
  std::lock_guard lock(s.mutex);
  ThreadQueue* q = QueueOfThread(w->thread);
  if (q == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  PostLocked(*q, Stamp(hwnd, message, wParam, lParam));
  return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  if (threadId == GetCurrentThreadId()) CurrentQueue();
  auto& s = GetState();
  std::lock_guard lock(s.mutex);
  ThreadQueue* q = QueueOfThread(threadId);
  if (q == nullptr) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  PostLocked(*q, Stamp(nullptr, message, wParam, lParam));
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  auto& q = CurrentQueue();
  std::lock_guard lock(GetState().mutex);
  q.quit = true;
  q.quitCode = exitCode;
  q.arrived |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  WakeQueue(q);
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (msg == nullptr || !FilterIsValid(hwnd)) {
    SetLastError(msg == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  auto& q = CurrentQueue();
  auto& backend = winapi::backend::Current();
  if (backend.OwnsEventsOf(q.thread)) backend.PollEvents();
  std::unique_lock lock(GetState().mutex);
  return Fetch(q, lock, msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (msg == nullptr || !FilterIsValid(hwnd)) {
    SetLastError(msg == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  auto& q = CurrentQueue();
  auto& backend = winapi::backend::Current();
  if (backend.OwnsEventsOf(q.thread)) backend.PollEvents();
  std::unique_lock lock(GetState().mutex);
  for (;;) {
    if (Fetch(q, lock, msg, hwnd, filterMin, filterMax, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    Wait(q, lock, NextDeadline(q, hwnd, InRange(WM_TIMER, filterMin, filterMax)));
  }
}

namespace {

// What the queue holds now, as QS_ bits.
DWORD PresentBits(ThreadQueue& q) {
  DWORD status = 0;
  if (!q.posted.empty() || q.quit) status |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  if (!q.sent.empty()) status |= QS_SENDMESSAGE;
  for (const MSG& m : q.input) status |= QueueBitsOf(m.message);
  if (PaintPending(q.thread, nullptr, nullptr)) status |= QS_PAINT;
  if (NextTimerDue(q, nullptr) <= winapi::backend::Current().NowMs()) status |= QS_TIMER;
  return status;
}

// Whether a wait for `mask` ends: new input or posted messages, or paint, timers and sends
// that are pending.
bool WaitEnds(ThreadQueue& q, DWORD mask) {
  constexpr DWORD kStanding = QS_PAINT | QS_TIMER | QS_SENDMESSAGE;
  return (q.arrived & mask & ~kStanding) != 0 || (PresentBits(q) & mask & kStanding) != 0;
}

}  // namespace

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask) {
  if (count != 0) {
    // Kernel objects are not waited on here: only the queue.
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  auto& q = CurrentQueue();
  auto& backend = winapi::backend::Current();
  const std::uint64_t start = backend.NowMs();
  const std::uint64_t deadline = milliseconds == INFINITE ? winapi::backend::kNoDeadline : start + milliseconds;
  for (;;) {
    if (backend.OwnsEventsOf(q.thread)) backend.PollEvents();
    std::unique_lock lock(GetState().mutex);
    if (!(wakeMask & QS_SENDMESSAGE)) ProcessSentMessages(q, lock);
    CheckHover(backend.NowMs());
    if (WaitEnds(q, wakeMask)) return WAIT_OBJECT_0 + count;
    const std::uint64_t now = backend.NowMs();
    if (now >= deadline) return WAIT_TIMEOUT;
    std::uint64_t until = std::min(deadline, NextDeadline(q, nullptr, (wakeMask & QS_TIMER) != 0));
    Wait(q, lock, until);
  }
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (msg == nullptr) return 0;
  // A scroll bar held down with the mouse takes its window's mouse input and repeat timer.
  if (ScrollTrackingTakes(*msg)) return 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    // Only a timer procedure that was registered for this timer is called.
    if (!IsTimerProcOf(CurrentQueue(), msg->hwnd, msg->wParam, msg->lParam)) return 0;
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (msg->hwnd == nullptr) return 0;
  auto w = OwnWindow(msg->hwnd);
  if (!w) return 0;
  if (w->thread != GetCurrentThreadId()) {
    SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
    return 0;
  }
  // A frame waiting to be drawn is drawn before the client area.
  if (msg->message == WM_PAINT) PaintFrameNow(msg->hwnd);
  return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}
