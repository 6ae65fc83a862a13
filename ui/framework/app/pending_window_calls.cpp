/*
 * Answers a scroll-bar position request with the pending-service failure; the 0 merely completes
 * the function.
 */
#include "ui/framework/app/pending_window_calls.h"

#include "runtime/core/pending_service.h"

namespace ui::framework {

int ScrollBarControlPosition(HWND) {
  PendingService("scroll-bar control positions (GetScrollPos)", "the window layer's standard controls (winapi/)");
  return 0;
}

}  // namespace ui::framework
