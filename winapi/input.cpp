// Mouse and keyboard input: from raw events to queued input messages, key state, and the
// mouse tracking of TrackMouseEvent.
#include <algorithm>
#include <cstdlib>

#include "winapi/backend/backend.h"
#include "winapi/backend/input_router.h"
#include "winapi/detail/queue_internal.h"
#include "winapi/detail/state.h"
#include "winapi/detail/window_internal.h"
#include "winapi/gdi_types.h"

using namespace winapi::detail;

namespace {

constexpr UINT kDoubleClickTime = 500;
constexpr DWORD kDefaultHoverTime = 400;
constexpr int kHoverDistance = 4;

bool AsyncDown(int vk) { return (GetState().input.asyncKeys[vk & 0xFF] & 0x80) != 0; }

WPARAM MouseKeyFlags() {
  WPARAM flags = 0;
  if (AsyncDown(VK_LBUTTON)) flags |= MK_LBUTTON;
  if (AsyncDown(VK_RBUTTON)) flags |= MK_RBUTTON;
  if (AsyncDown(VK_MBUTTON)) flags |= MK_MBUTTON;
  if (AsyncDown(VK_SHIFT)) flags |= MK_SHIFT;
  if (AsyncDown(VK_CONTROL)) flags |= MK_CONTROL;
  return flags;
}

// Posts a message, stamped with the time and the cursor, to the queue of the window's thread
// through `post` (called with the lock held); nothing when the window or its queue is gone.
void PostToWindowQueue(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                       void (*post)(ThreadQueue&, const MSG&)) {
  auto w = FindWindowObject(hwnd);
  if (!w) return;
  auto& s = GetState();
  std::lock_guard lock(s.mutex);
  ThreadQueue* q = QueueOfThread(w->thread);
  if (q == nullptr) return;
  post(*q, MSG{hwnd, message, wParam, lParam, GetTickCount(), s.input.cursorPos});
}

void PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  PostToWindowQueue(hwnd, message, wParam, lParam, PostInputLocked);
}

void PostPlain(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  PostToWindowQueue(hwnd, message, wParam, lParam, PostLocked);
}

LPARAM PointParam(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

// Leave reports and hover restarts as the mouse moves over `target` with hit code `hit`.
void UpdateTracking(HWND target, LRESULT hit) {
  auto& in = GetState().input;
  auto& t = in.tracking;
  if (t.hwnd == nullptr) return;
  const bool wantsNonClient = (t.flags & TME_NONCLIENT) != 0;
  const bool over = target == t.hwnd && (wantsNonClient ? hit != HTCLIENT : hit == HTCLIENT);
  if (!over) {
    if (t.flags & TME_LEAVE) PostPlain(t.hwnd, wantsNonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
    t = MouseTracking{};
    return;
  }
  if ((t.flags & TME_HOVER) && (std::abs(in.cursorPos.x - t.hoverPoint.x) > kHoverDistance / 2 ||
                                std::abs(in.cursorPos.y - t.hoverPoint.y) > kHoverDistance / 2)) {
    t.hoverStart = winapi::backend::Current().NowMs();
    t.hoverPoint = in.cursorPos;
  }
}

UINT ButtonMessage(winapi::input::Button b, bool down, bool client) {
  using winapi::input::Button;
  const UINT base = b == Button::Left ? (client ? WM_LBUTTONDOWN : WM_NCLBUTTONDOWN)
                    : b == Button::Right ? (client ? WM_RBUTTONDOWN : WM_NCRBUTTONDOWN)
                                         : (client ? WM_MBUTTONDOWN : WM_NCMBUTTONDOWN);
  return down ? base : base + 1;
}

int ButtonKey(winapi::input::Button b) {
  using winapi::input::Button;
  return b == Button::Left ? VK_LBUTTON : b == Button::Right ? VK_RBUTTON : VK_MBUTTON;
}

// The window that gets a mouse event at the cursor, with its hit code.
HWND MouseTarget(LRESULT* hit) {
  auto& in = GetState().input;
  if (in.capture != nullptr && IsWindow(in.capture)) {
    *hit = HTCLIENT;
    return in.capture;
  }
  HWND target = MouseWindowAtPoint(in.cursorPos, hit);
  // A disabled window (a window under a modal one) gets no mouse input.
  if (target != nullptr && !IsWindowEnabled(target)) return nullptr;
  return target;
}

void SetCursorFor(HWND target, LRESULT hit, UINT message) {
  if (GetState().input.capture != nullptr) return;
  Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
       MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
}

void SetKeyBit(BYTE* keys, int vk, bool down) {
  BYTE& k = keys[vk & 0xFF];
  if (down && !(k & 0x80)) k ^= 0x01;  // the toggle flips on each press
  k = static_cast<BYTE>(down ? (k | 0x80) : (k & ~0x80));
}

// Generic and sided modifier keys move together.
void SetKeyWithSides(BYTE* keys, int vk, bool down) {
  SetKeyBit(keys, vk, down);
  switch (vk) {
    case VK_SHIFT: SetKeyBit(keys, VK_LSHIFT, down); break;
    case VK_CONTROL: SetKeyBit(keys, VK_LCONTROL, down); break;
    case VK_MENU: SetKeyBit(keys, VK_LMENU, down); break;
    case VK_LSHIFT: case VK_RSHIFT: SetKeyBit(keys, VK_SHIFT, down); break;
    case VK_LCONTROL: case VK_RCONTROL: SetKeyBit(keys, VK_CONTROL, down); break;
    case VK_LMENU: case VK_RMENU: SetKeyBit(keys, VK_MENU, down); break;
    default: break;
  }
}

bool IsAltKey(WPARAM virtualKey) { return virtualKey == VK_MENU || virtualKey == VK_LMENU || virtualKey == VK_RMENU; }

bool IsButtonPress(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_NCLBUTTONDOWN: case WM_NCLBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: case WM_NCRBUTTONDOWN: case WM_NCRBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: case WM_NCMBUTTONDOWN: case WM_NCMBUTTONDBLCLK:
      return true;
    default:
      return false;
  }
}

}  // namespace

namespace winapi::detail {

void UpdateKeyStateFromMessage(ThreadQueue& q, const MSG& m) {
  // A mouse button or another key pressed while Alt is held (an Alt-modified click or drag, a
  // chord such as Ctrl+Alt+K) makes Alt's release no longer a press of its own: it leaves the
  // menu bar closed. The press counts when it is taken from the queue, also when a drag's loop
  // or an accelerator swallows it before any window procedure sees it.
  const bool otherKeyPress = (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) && !IsAltKey(m.wParam);
  if (IsButtonPress(m.message) || otherKeyPress) GetState().input.altAlone = false;
  switch (m.message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: SetKeyWithSides(q.keyState, static_cast<int>(m.wParam), true); break;
    case WM_KEYUP: case WM_SYSKEYUP: SetKeyWithSides(q.keyState, static_cast<int>(m.wParam), false); break;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_NCLBUTTONDOWN: case WM_NCLBUTTONDBLCLK:
      SetKeyBit(q.keyState, VK_LBUTTON, true); break;
    case WM_LBUTTONUP: case WM_NCLBUTTONUP: SetKeyBit(q.keyState, VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: case WM_NCRBUTTONDOWN: case WM_NCRBUTTONDBLCLK:
      SetKeyBit(q.keyState, VK_RBUTTON, true); break;
    case WM_RBUTTONUP: case WM_NCRBUTTONUP: SetKeyBit(q.keyState, VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: case WM_NCMBUTTONDOWN: case WM_NCMBUTTONDBLCLK:
      SetKeyBit(q.keyState, VK_MBUTTON, true); break;
    case WM_MBUTTONUP: case WM_NCMBUTTONUP: SetKeyBit(q.keyState, VK_MBUTTON, false); break;
    default: break;
  }
}

MSG RouteKeyToFocus(DWORD thread, const MSG& queued) {
  if (queued.message != WM_KEYDOWN && queued.message != WM_KEYUP &&
      queued.message != WM_SYSKEYDOWN && queued.message != WM_SYSKEYUP) {
    return queued;
  }
  const auto& in = GetState().input;
  const auto ofThread = [thread](HWND h) {
    const Window* w = h != nullptr ? PeekWindowLocked(h) : nullptr;
    return w != nullptr && w->thread == thread;
  };
  MSG routed = queued;
  if (ofThread(in.focus)) {
    routed.hwnd = in.focus;
  } else if (ofThread(in.active)) {
    // With no focus the active window hears every key as a system key.
    routed.hwnd = in.active;
    if (routed.message == WM_KEYDOWN) routed.message = WM_SYSKEYDOWN;
    if (routed.message == WM_KEYUP) routed.message = WM_SYSKEYUP;
  }
  return routed;
}

void CheckHover(std::uint64_t now) {
  auto& in = GetState().input;
  auto& t = in.tracking;
  if (t.hwnd == nullptr || !(t.flags & TME_HOVER) || now < t.hoverStart + t.hoverTime) return;
  t.flags &= ~TME_HOVER;
  auto w = FindWindowObject(t.hwnd);
  if (!w) return;
  if (t.flags & TME_NONCLIENT) {
    PostPlain(t.hwnd, WM_NCMOUSEHOVER, static_cast<WPARAM>(in.mouseHit), PointParam(in.cursorPos));
  } else {
    POINT local = in.cursorPos;
    ScreenToClient(t.hwnd, &local);
    PostPlain(t.hwnd, WM_MOUSEHOVER, MouseKeyFlags(), PointParam(local));
  }
  if (!(t.flags & TME_LEAVE)) t = MouseTracking{};
}

std::uint64_t NextHoverDue() {
  const auto& t = GetState().input.tracking;
  if (t.hwnd == nullptr || !(t.flags & TME_HOVER)) return winapi::backend::kNoDeadline;
  return t.hoverStart + t.hoverTime;
}

}  // namespace winapi::detail

namespace winapi::input {

void MouseMoveTo(POINT screen) {
  auto& in = GetState().input;
  {
    std::lock_guard lock(GetState().mutex);  // other threads stamp posted messages with it
    in.cursorPos = screen;
  }
  LRESULT hit = HTNOWHERE;
  const HWND target = MouseTarget(&hit);
  in.mouseWindow = target;
  in.mouseHit = hit;
  UpdateTracking(target, hit);
  if (target == nullptr) return;
  SetCursorFor(target, hit, WM_MOUSEMOVE);
  if (hit == HTCLIENT) {
    POINT local = screen;
    ScreenToClient(target, &local);
    PostInput(target, WM_MOUSEMOVE, MouseKeyFlags(), PointParam(local));
  } else {
    PostInput(target, WM_NCMOUSEMOVE, static_cast<WPARAM>(hit), PointParam(screen));
  }
}

void MouseButton(Button button, bool down) {
  auto& in = GetState().input;
  SetKeyBit(in.asyncKeys, ButtonKey(button), down);
  LRESULT hit = HTNOWHERE;
  const HWND target = MouseTarget(&hit);
  if (target == nullptr) return;
  const bool client = hit == HTCLIENT;
  UINT message = ButtonMessage(button, down, client);
  if (down) {
    // A second press close in time and place on the same window is a double click, for
    // windows whose class asks for them (always in the non-client area).
    auto w = FindWindowObject(target);
    const std::uint64_t now = winapi::backend::Current().NowMs();
    const bool wantsDouble = !client || (w && (w->cls->style & CS_DBLCLKS));
    const bool doubleClick =
        wantsDouble && in.lastClickMessage == message && in.lastClickWindow == target &&
        now - in.lastClickTime <= kDoubleClickTime &&
        std::abs(in.cursorPos.x - in.lastClickPos.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
        std::abs(in.cursorPos.y - in.lastClickPos.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    // A press in a child's client area is told to its parents first.
    if (client && !doubleClick) {
      NotifyParents(target, message, in.cursorPos);
      if (!IsWindow(target)) return;
    }
    const HWND top = TopLevelOf(target);
    if (top != nullptr && top != in.active && in.capture == nullptr) {
      const LRESULT answer = Send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                  MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
      if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) ActivateWindow(top, WA_CLICKACTIVE);
      if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT) return;
      if (!IsWindow(target)) return;
    }
    SetCursorFor(target, hit, message);
    if (doubleClick) {
      message += 2;  // ...DOWN to ...DBLCLK
      in.lastClickMessage = 0;
    } else {
      in.lastClickMessage = message;
      in.lastClickWindow = target;
      in.lastClickTime = now;
      in.lastClickPos = in.cursorPos;
    }
  }
  if (client) {
    POINT local = in.cursorPos;
    ScreenToClient(target, &local);
    PostInput(target, message, MouseKeyFlags(), PointParam(local));
  } else {
    PostInput(target, message, static_cast<WPARAM>(hit), PointParam(in.cursorPos));
  }
}

void MouseWheel(int delta, bool horizontal) {
  auto& in = GetState().input;
  HWND target = in.focus != nullptr ? in.focus : in.active;
  if (target == nullptr || !IsWindow(target)) return;
  PostInput(target, horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL,
            MAKEWPARAM(static_cast<WORD>(MouseKeyFlags()), static_cast<WORD>(static_cast<SHORT>(delta))),
            PointParam(in.cursorPos));
}

void Key(int virtualKey, bool down) {
  auto& in = GetState().input;
  const bool wasDown = AsyncDown(virtualKey);
  SetKeyWithSides(in.asyncKeys, virtualKey, down);
  HWND target = in.focus;
  if (target == nullptr || !IsWindow(target)) target = in.active;
  if (target == nullptr || !IsWindow(target)) return;
  const bool alt = AsyncDown(VK_MENU);
  const bool ctrl = AsyncDown(VK_CONTROL);
  // Whether the key is a system key for want of a focus is decided when it is read
  // (RouteKeyToFocus); here only by the keys themselves.
  const bool system = virtualKey == VK_F10 || (alt && !ctrl) || (virtualKey == VK_MENU);
  const UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  LPARAM lParam = 1;
  if (alt) lParam |= 1L << 29;
  if (wasDown) lParam |= 1L << 30;
  if (!down) lParam |= static_cast<LPARAM>(1UL << 31);
  PostInput(target, message, static_cast<WPARAM>(virtualKey), lParam);
}

void KeyboardLayoutChanged() {
  const HWND target = GetState().input.active;
  if (target == nullptr || !IsWindow(target)) return;
  // The layer types with one layout, US English (input locale 0x04090409, ANSI characters).
  constexpr LPARAM kUsEnglishLayout = 0x04090409;
  Send(target, WM_INPUTLANGCHANGE, ANSI_CHARSET, kUsEnglishLayout);
}

}  // namespace winapi::input

SHORT GetKeyState(int virtualKey) {
  const BYTE k = CurrentQueue().keyState[virtualKey & 0xFF];
  return static_cast<SHORT>(((k & 0x80) ? 0xFF80 : 0) | (k & 0x01));
}

SHORT GetAsyncKeyState(int virtualKey) {
  return static_cast<SHORT>(AsyncDown(virtualKey) ? 0x8000 : 0);
}

BOOL GetCursorPos(POINT* point) {
  if (point == nullptr) return FALSE;
  *point = GetState().input.cursorPos;
  return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
  auto& in = GetState().input;
  const HCURSOR old = in.cursor;
  if (old != cursor) {
    in.cursor = cursor;
    winapi::backend::Current().CursorChanged(cursor);
  }
  return old;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
  if (track == nullptr || track->cbSize != sizeof(TRACKMOUSEEVENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& in = GetState().input;
  auto& t = in.tracking;
  if (track->dwFlags & TME_QUERY) {
    track->dwFlags = t.hwnd != nullptr ? t.flags : 0;
    track->hwndTrack = t.hwnd;
    track->dwHoverTime = t.hoverTime;
    return TRUE;
  }
  if (!IsWindow(track->hwndTrack)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const DWORD kinds = track->dwFlags & (TME_HOVER | TME_LEAVE);
  if (track->dwFlags & TME_CANCEL) {
    if (t.hwnd == track->hwndTrack) {
      t.flags &= ~kinds;
      if (!(t.flags & (TME_HOVER | TME_LEAVE))) t = MouseTracking{};
    }
    return TRUE;
  }
  const bool nonClient = (track->dwFlags & TME_NONCLIENT) != 0;
  const bool over = in.mouseWindow == track->hwndTrack && (nonClient ? in.mouseHit != HTCLIENT : in.mouseHit == HTCLIENT);
  if (!over) {
    // Asking to track a window the mouse is not over reports the leave at once.
    if (kinds & TME_LEAVE) PostPlain(track->hwndTrack, nonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
    return TRUE;
  }
  if (t.hwnd != track->hwndTrack || ((t.flags & TME_NONCLIENT) != 0) != nonClient) t = MouseTracking{};
  t.hwnd = track->hwndTrack;
  t.flags |= kinds | (nonClient ? TME_NONCLIENT : 0);
  if (kinds & TME_HOVER) {
    t.hoverTime = track->dwHoverTime == HOVER_DEFAULT ? kDefaultHoverTime : track->dwHoverTime;
    t.hoverStart = winapi::backend::Current().NowMs();
    t.hoverPoint = in.cursorPos;
  }
  return TRUE;
}
