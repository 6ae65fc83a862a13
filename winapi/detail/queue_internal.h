// Internal calls between the message queue, timers and input.
#pragma once

#include <cstdint>

#include "winapi/detail/state.h"

namespace winapi::detail {

// Timers (owner thread only). The next due time of any timer of the queue (UINT64_MAX: none).
std::uint64_t NextTimerDue(const ThreadQueue& q, HWND filter);
// A due timer matching the filter as a WM_TIMER message; restarts its period when removing.
bool TakeDueTimer(ThreadQueue& q, HWND filter, std::uint64_t now, bool remove, MSG* out);
bool IsTimerProcOf(const ThreadQueue& q, HWND hwnd, UINT_PTR id, LPARAM proc);

// Hover tracking: posts WM_MOUSEHOVER when the mouse rested long enough; the due time.
void CheckHover(std::uint64_t now);
std::uint64_t NextHoverDue();

// The thread's key state follows the input messages as they are removed from the queue.
void UpdateKeyStateFromMessage(ThreadQueue& q, const MSG& msg);

// Whether a message's window passes a queue filter (null: any; -1: thread messages only;
// otherwise the window or one of its children).
bool MatchesWindowFilter(HWND filter, HWND hwnd);

}  // namespace winapi::detail
