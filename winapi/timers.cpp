// Timers of a thread: window timers (identified by window and number) and timers without a
// window (numbered by the system, optionally with a procedure). A timer is due when its period
// has passed; one WM_TIMER stands for any number of missed periods.
#include <algorithm>

#include "winapi/backend/backend.h"
#include "winapi/detail/queue_internal.h"
#include "winapi/detail/state.h"
#include "winapi/detail/window_internal.h"

using namespace winapi::detail;

namespace {
constexpr UINT kMinimumElapse = 10;
constexpr UINT kMaximumElapse = 0x7FFFFFFF;
}  // namespace

namespace winapi::detail {

std::uint64_t NextTimerDue(const ThreadQueue& q, HWND filter) {
  std::uint64_t due = winapi::backend::kNoDeadline;
  for (const Timer& t : q.timers) {
    if (t.hwnd != nullptr && !MatchesWindowFilter(filter, t.hwnd)) continue;
    if (t.hwnd == nullptr && filter != nullptr && filter != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) continue;
    due = std::min(due, t.due);
  }
  return due;
}

bool TakeDueTimer(ThreadQueue& q, HWND filter, std::uint64_t now, bool remove, MSG* out) {
  Timer* best = nullptr;
  for (Timer& t : q.timers) {
    if (t.due > now) continue;
    if (t.hwnd != nullptr && !MatchesWindowFilter(filter, t.hwnd)) continue;
    if (t.hwnd == nullptr && filter != nullptr && filter != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) continue;
    if (best == nullptr || t.due < best->due) best = &t;
  }
  if (best == nullptr) return false;
  *out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), static_cast<DWORD>(now),
             GetState().input.cursorPos};
  if (remove) best->due = now + best->elapse;
  return true;
}

bool IsTimerProcOf(const ThreadQueue& q, HWND hwnd, UINT_PTR id, LPARAM proc) {
  return std::any_of(q.timers.begin(), q.timers.end(), [&](const Timer& t) {
    return t.hwnd == hwnd && t.id == id && reinterpret_cast<LPARAM>(t.proc) == proc;
  });
}

}  // namespace winapi::detail

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (hwnd != nullptr) {
    auto w = OwnWindow(hwnd);
    if (!w) return 0;
    if (w->thread != GetCurrentThreadId()) {
      SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
      return 0;
    }
  }
  elapse = std::clamp(elapse, kMinimumElapse, kMaximumElapse);
  auto& q = CurrentQueue();
  auto& s = GetState();
  std::lock_guard lock(s.mutex);
  const std::uint64_t due = winapi::backend::Current().NowMs() + elapse;
  auto existing = std::find_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) {
    return t.hwnd == hwnd && t.id == id && (hwnd != nullptr || id != 0);
  });
  if (existing != q.timers.end()) {
    existing->elapse = elapse;
    existing->due = due;
    existing->proc = proc;
    return hwnd != nullptr ? (id != 0 ? id : 1) : existing->id;
  }
  if (hwnd == nullptr) {
    // Timers without a window get a fresh number of their own.
    for (;;) {
      id = s.nextTimerId++;
      if (s.nextTimerId > 0x7FFF) s.nextTimerId = 1;
      if (std::none_of(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.hwnd == nullptr && t.id == id; })) break;
    }
  }
  q.timers.push_back(Timer{hwnd, id, elapse, due, proc});
  return hwnd != nullptr ? (id != 0 ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto& q = CurrentQueue();
  std::lock_guard lock(GetState().mutex);
  auto it = std::find_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == q.timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  q.timers.erase(it);
  // A WM_TIMER already posted for it is not delivered either.
  return TRUE;
}
