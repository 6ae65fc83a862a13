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

// A keyboard message of the thread's input queue addressed to the window that has the focus
// as it is read (a system key for the active window when none has it), as Windows addresses
// keys typed ahead: a key that moves the focus (Tab in a dialog) sends the keys queued behind
// it to the new focus. Other messages, and keys while the focus is another thread's, as queued.
// Call with the state's lock held.
MSG RouteKeyToFocus(DWORD thread, const MSG& queued);

// Whether a message's window passes a queue filter (null: any; -1: thread messages only;
// otherwise the window or one of its children).
bool MatchesWindowFilter(HWND filter, HWND hwnd);

}  // namespace winapi::detail
