// Activation, focus and capture. One application owns the desktop here, so the foreground
// window is the active window, and the application is active while one of its windows is.
#include <algorithm>

#include "winapi/backend/backend.h"
#include "winapi/detail/state.h"
#include "winapi/detail/window_internal.h"

using namespace winapi::detail;

namespace {

// The handles are copied first because a window procedure may create or destroy windows and so
// change the desktop's list during the loop. For the same reason each handle is tested again
// before its message.
void SendActivateApp(BOOL active) {
  std::vector<HWND> tops;
  auto desk = FindWindowObject(GetDesktopWindow());
  for (HWND t : desk->children) tops.push_back(t);
  for (HWND t : tops) {
    if (IsWindow(t)) Send(t, WM_ACTIVATEAPP, static_cast<WPARAM>(active), 0);
  }
}

// The front of the parent's child list is the top. A topmost window goes to the very front,
// another one behind the leading run of topmost windows: with T1, T2, A, B, raising B gives T1,
// T2, B, A.
void MoveToTop(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  if (!w) return;
  auto p = FindWindowObject(w->parent);
  if (!p) return;
  auto& kids = p->children;
  kids.erase(std::remove(kids.begin(), kids.end(), hwnd), kids.end());
  auto it = kids.begin();
  if (!(w->exStyle & WS_EX_TOPMOST)) {
    while (it != kids.end()) {
      auto k = FindWindowObject(*it);
      if (!k || !(k->exStyle & WS_EX_TOPMOST)) break;
      ++it;
    }
  }
  kids.insert(it, hwnd);
  RaiseOwnedAbove(hwnd);
}

// Besides hidden, disabled and dying windows, this rules out the leaving window and those it owns.
bool CanActivate(const Window& w, HWND leaving) {
  return w.handle != leaving && (w.style & WS_VISIBLE) && !(w.style & WS_DISABLED) && w.owner != leaving &&
         !w.destroying;
}

}  // namespace

namespace winapi::detail {

void ActivateWindow(HWND hwnd, WORD how) {
  auto& in = GetState().input;
  // This also ends the mutual recursion with SetFocus, which calls here only while another
  // top-level window is active.
  if (in.active == hwnd) return;
  const HWND old = in.active;
  if (old != nullptr && IsWindow(old)) {
    Send(old, WM_NCACTIVATE, FALSE, 0);
    Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, static_cast<WORD>(IsIconic(old))), reinterpret_cast<LPARAM>(hwnd));
  }
  // Recorded before the messages below, so that a procedure that asks for the active window gets
  // the new one.
  in.active = hwnd;
  // The application message goes out only on a change between no active window and some; a switch
  // from one window to another sends neither form.
  if (old == nullptr && hwnd != nullptr) SendActivateApp(TRUE);
  if (old != nullptr && hwnd == nullptr) SendActivateApp(FALSE);
  if (hwnd == nullptr) {
    SetFocus(nullptr);
    return;
  }
  // The messages sent so far may have destroyed the window.
  if (!IsWindow(hwnd)) return;
  MoveToTop(hwnd);
  winapi::backend::Current().TopLevelActivated(hwnd);
  Send(hwnd, WM_NCACTIVATE, TRUE, 0);
  Send(hwnd, WM_ACTIVATE, MAKEWPARAM(how, static_cast<WORD>(IsIconic(hwnd))), reinterpret_cast<LPARAM>(old));
  // The focus follows the activation when the window procedure did not place it inside.
  if (in.active == hwnd && IsWindow(hwnd) && (in.focus == nullptr || TopLevelOf(in.focus) != hwnd)) SetFocus(hwnd);
}

// The owner is preferred, so closing a dialog returns to the window it belongs to. Failing that,
// the desktop's children are tried from the top down, tool windows excepted. With no candidate,
// activation is cleared, and the focus with it.
void ActivateOtherWindow(HWND leaving) {
  auto lw = FindWindowObject(leaving);
  if (lw && lw->owner != nullptr) {
    auto ow = FindWindowObject(lw->owner);
    if (ow && CanActivate(*ow, leaving)) {
      ActivateWindow(ow->handle, WA_ACTIVE);
      return;
    }
  }
  auto desk = FindWindowObject(GetDesktopWindow());
  for (HWND t : desk->children) {
    auto w = FindWindowObject(t);
    if (w && CanActivate(*w, leaving) && !(w->exStyle & WS_EX_TOOLWINDOW)) {
      ActivateWindow(t, WA_ACTIVE);
      return;
    }
  }
  ActivateWindow(nullptr, WA_INACTIVE);
}

// Clears each reference to the window without sending a message, so no window procedure runs from
// here. The back end hears of the capture only if this window held it.
void ForgetWindowInInput(HWND hwnd) {
  auto& in = GetState().input;
  if (in.active == hwnd) in.active = nullptr;
  if (in.focus == hwnd) in.focus = nullptr;
  if (in.capture == hwnd) {
    in.capture = nullptr;
    winapi::backend::Current().CaptureChanged(false);
  }
  if (in.mouseWindow == hwnd) in.mouseWindow = nullptr;
  if (in.tracking.hwnd == hwnd) in.tracking = MouseTracking{};
  if (in.lastClickWindow == hwnd) in.lastClickWindow = nullptr;
}

void ResetInputState() {
  auto& in = GetState().input;
  // The pointer's position outlives the reset; all other input state returns to its defaults.
  const POINT pos = in.cursorPos;
  in = DesktopInput{};
  in.cursorPos = pos;
}

}  // namespace winapi::detail

HWND GetActiveWindow() {
  const HWND active = GetState().input.active;
  auto w = FindWindowObject(active);
  return (w && w->thread == GetCurrentThreadId()) ? active : nullptr;
}

HWND SetActiveWindow(HWND hwnd) {
  const HWND old = GetState().input.active;
  if (hwnd != nullptr) {
    auto w = OwnWindow(hwnd);
    if (!w) return nullptr;
    // A child stands for its top-level window, as only those are activated here.
    hwnd = TopLevelOf(hwnd);
  }
  ActivateWindow(hwnd, WA_ACTIVE);
  return old;
}

HWND GetForegroundWindow() { return GetState().input.active; }

BOOL SetForegroundWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  SetActiveWindow(hwnd);
  return TRUE;
}

HWND GetFocus() {
  const HWND focus = GetState().input.focus;
  auto w = FindWindowObject(focus);
  return (w && w->thread == GetCurrentThreadId()) ? focus : nullptr;
}

// Activation comes first, because the focus must lie inside the active top-level window. Clearing
// the focus leaves the activation alone.
HWND SetFocus(HWND hwnd) {
  auto& in = GetState().input;
  const HWND old = in.focus;
  if (hwnd == nullptr) {
    in.focus = nullptr;
    if (old != nullptr && IsWindow(old)) Send(old, WM_KILLFOCUS, 0, 0);
    return old;
  }
  auto w = OwnWindow(hwnd);
  if (!w) return nullptr;
  const HWND top = TopLevelOf(hwnd);
  if (in.active != top) {
    ActivateWindow(top, WA_ACTIVE);
    // Procedures called during activation may have activated another window or destroyed this one;
    // the request is then dropped.
    if (in.active != top || !IsWindow(hwnd)) return nullptr;
  }
  // Read again, since ActivateWindow may have moved the focus itself. Focusing a child of B while
  // A is active can first focus B, and then B, not the old window in A, is the one that loses it.
  const HWND current = in.focus;
  if (current == hwnd) return current;
  in.focus = hwnd;
  if (current != nullptr && IsWindow(current)) Send(current, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // If the loser's procedure moved the focus elsewhere, this window is not told that it has it.
  if (in.focus == hwnd && IsWindow(hwnd)) Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(current), 0);
  return current;
}

HWND SetCapture(HWND hwnd) {
  auto& in = GetState().input;
  const HWND old = in.capture;
  if (!IsWindow(hwnd)) return old;
  in.capture = hwnd;
  // Capturing again with the same window sends no message, though the back end is still told.
  if (old != nullptr && old != hwnd && IsWindow(old)) Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  winapi::backend::Current().CaptureChanged(true);
  return old;
}

HWND GetCapture() { return GetState().input.capture; }

BOOL ReleaseCapture() {
  auto& in = GetState().input;
  const HWND old = in.capture;
  // Cleared before the message, so the old holder's procedure already finds no capture.
  in.capture = nullptr;
  winapi::backend::Current().CaptureChanged(false);
  if (old != nullptr && IsWindow(old)) Send(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}
