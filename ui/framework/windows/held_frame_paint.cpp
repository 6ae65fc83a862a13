/*
 * Shares three globals between the show, the window procedure's question and the final paint:
 * which window is held, whether the show is running, and whether a paint is owed.
 */
#include "ui/framework/windows/held_frame_paint.h"

#include "ui/framework/app/framework_state.h"
#include "winapi/user.h"

namespace ui::framework {

void ShowWithFramePaintHeld(HWND hwnd) {
  FrameworkState& g = FrameworkGlobals();
  g.heldFrame = hwnd;
  g.heldFrameWaits = false;
  g.holdingFrame = true;
  // A failure raised while the window shows ends the holding all the same.
  struct Release {
    ~Release() { FrameworkGlobals().holdingFrame = false; }
  } release;
  ShowWindow(hwnd, SW_SHOW);
}

bool FramePaintHeld(HWND hwnd) {
  FrameworkState& g = FrameworkGlobals();
  if (hwnd == nullptr || g.heldFrame != hwnd) return false;
  // Asking changes the debt: during the show it records a refused paint, and afterwards it clears
  // it.
  g.heldFrameWaits = g.holdingFrame;
  return g.holdingFrame;
}

void PaintHeldFrame(HWND hwnd) {
  FrameworkState& g = FrameworkGlobals();
  if (hwnd == nullptr || g.heldFrame != hwnd) return;
  const bool waits = g.heldFrameWaits;
  g.heldFrame = nullptr;
  g.heldFrameWaits = false;
  if (waits && IsWindowVisible(hwnd)) SendMessageW(hwnd, WM_NCPAINT, 1, 0);
}

}  // namespace ui::framework
