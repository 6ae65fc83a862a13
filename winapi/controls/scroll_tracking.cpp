// Mouse tracking of a pressed scroll bar.
#include "winapi/controls/scroll_tracking.h"

#include "winapi/controls/scroll_state.h"
#include "winapi/user.h"

namespace winapi::detail {

namespace {

// The repeat timer of a held arrow or page area: a first pause, then a steady beat.
constexpr UINT_PTR kRepeatTimer = 0x5C0110;
constexpr UINT kFirstDelay = 200;
constexpr UINT kRepeatDelay = 50;

struct Tracking {
  HWND hwnd = nullptr;  // null: nothing is tracked
  int bar = SB_CTL;
  ScrollPart part = ScrollPart::None;
  int grab = 0;  // distance from the thumb's start to the mouse, along the bar
  POINT last{};
};

Tracking& Current() {
  static Tracking t;
  return t;
}

WORD CodeOf(ScrollPart part) {
  switch (part) {
    case ScrollPart::LineUp: return SB_LINEUP;
    case ScrollPart::LineDown: return SB_LINEDOWN;
    case ScrollPart::PageUp: return SB_PAGEUP;
    case ScrollPart::PageDown: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
  }
}

int Along(const ScrollLayout& l, POINT p) { return l.vertical ? p.y : p.x; }

bool ArrowDisabled(const ScrollState& s, ScrollPart part) {
  if (part == ScrollPart::LineUp) return (s.arrowsDisabled & ESB_DISABLE_LTUP) != 0;
  if (part == ScrollPart::LineDown) return (s.arrowsDisabled & ESB_DISABLE_RTDN) != 0;
  return false;
}

void SetPressed(const Tracking& t, ScrollState& s, ScrollPart pressed) {
  if (s.pressed == pressed) return;
  s.pressed = pressed;
  RedrawScrollBar(t.hwnd, t.bar);
}

void Finish(bool notify) {
  const Tracking t = Current();
  Current() = Tracking{};
  KillTimer(t.hwnd, kRepeatTimer);
  if (GetCapture() == t.hwnd) ReleaseCapture();
  ScrollState* s = FindScrollState(t.hwnd, t.bar, false);
  if (s == nullptr) return;
  const bool dragged = s->dragging;
  const int trackPos = s->trackPos;
  s->dragging = false;
  s->pressed = ScrollPart::None;
  RedrawScrollBar(t.hwnd, t.bar);
  if (!notify) return;
  if (dragged) SendScrollCode(t.hwnd, t.bar, SB_THUMBPOSITION, trackPos);
  if (IsWindow(t.hwnd)) SendScrollCode(t.hwnd, t.bar, SB_ENDSCROLL, 0);
}

void DragThumb(ScrollState& s, POINT point) {
  const Tracking& t = Current();
  const ScrollLayout l = LayOutBar(t.hwnd, t.bar, s);
  const int pos = ScrollPosForThumb(l, s.values, Along(l, point) - t.grab);
  if (pos == s.trackPos) return;
  s.trackPos = pos;
  RedrawScrollBar(t.hwnd, t.bar);
  SendScrollCode(t.hwnd, t.bar, SB_THUMBTRACK, pos);
}

// An arrow or page area repeats while the mouse stays on it; a page area stops once the thumb
// has come to the mouse.
void Repeat(ScrollState& s) {
  const Tracking& t = Current();
  if (ScrollPartAt(LayOutBar(t.hwnd, t.bar, s), t.last) != t.part) return;
  SendScrollCode(t.hwnd, t.bar, CodeOf(t.part), 0);
}

}  // namespace

void BeginScrollTracking(HWND hwnd, int bar, POINT point) {
  // A tracking whose window went away or lost the capture is over.
  const HWND tracked = Current().hwnd;
  if (tracked != nullptr && IsWindow(tracked) && GetCapture() == tracked) return;
  if (tracked != nullptr) ForgetScrollTracking(tracked);
  ScrollState* s = FindScrollState(hwnd, bar, true);
  if (s == nullptr) return;
  const ScrollLayout l = LayOutBar(hwnd, bar, *s);
  const ScrollPart part = ScrollPartAt(l, point);
  if (part == ScrollPart::None || ArrowDisabled(*s, part) || s->arrowsDisabled == ESB_DISABLE_BOTH) return;
  if (bar == SB_CTL && !IsWindowEnabled(hwnd)) return;
  Current() = Tracking{hwnd, bar, part, Along(l, point) - l.thumbStart, point};
  SetCapture(hwnd);
  s->pressed = part;
  if (part == ScrollPart::Thumb) {
    s->dragging = true;
    s->trackPos = s->values.pos;
    RedrawScrollBar(hwnd, bar);
    return;
  }
  RedrawScrollBar(hwnd, bar);
  SetTimer(hwnd, kRepeatTimer, kFirstDelay, nullptr);
  SendScrollCode(hwnd, bar, CodeOf(part), 0);
}

bool ScrollTrackingTakes(const MSG& msg) {
  Tracking& t = Current();
  if (t.hwnd == nullptr || msg.hwnd != t.hwnd) return false;
  // Input queued before the press took the capture may still come as non-client input; it is
  // taken as its client-area twin.
  const bool nonClient = msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK;
  const UINT message = nonClient ? msg.message - WM_NCMOUSEMOVE + WM_MOUSEMOVE : msg.message;
  const bool mouse = message >= WM_MOUSEFIRST && message <= WM_MBUTTONDBLCLK;
  const bool timer = message == WM_TIMER && msg.wParam == kRepeatTimer;
  if (!mouse && !timer) return false;
  ScrollState* s = FindScrollState(t.hwnd, t.bar, false);
  if (s == nullptr || GetCapture() != t.hwnd) {
    Finish(s != nullptr);  // the capture went elsewhere: the press is over
    return mouse || timer;
  }
  POINT point{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
  if (nonClient) ScreenToClient(t.hwnd, &point);
  switch (message) {
    case WM_MOUSEMOVE:
      t.last = point;
      if (t.part == ScrollPart::Thumb) {
        DragThumb(*s, point);
      } else {
        const bool over = ScrollPartAt(LayOutBar(t.hwnd, t.bar, *s), point) == t.part;
        SetPressed(t, *s, over ? t.part : ScrollPart::None);
      }
      return true;
    case WM_LBUTTONUP:
      Finish(true);
      return true;
    case WM_TIMER:
      if (t.part != ScrollPart::Thumb) {
        SetTimer(t.hwnd, kRepeatTimer, kRepeatDelay, nullptr);
        Repeat(*s);
      }
      return true;
    default:
      return true;  // other buttons wait until the press is over
  }
}

void ForgetScrollTracking(HWND hwnd) {
  if (Current().hwnd != hwnd) return;
  KillTimer(hwnd, kRepeatTimer);
  Current() = Tracking{};
}

}  // namespace winapi::detail
