// The trackbar: a range, a position, line and page steps, a channel with a thumb and ticks.
#include "winapi/controls/trackbar.h"

#include <algorithm>
#include <utility>

#include "winapi/controls/control_support.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace {

using namespace winapi::detail;

// LayOut centres the thumb with half of this, and dragging uses the same half to get from the
// thumb's start back to its centre.
constexpr int kThumbLength = 11;  // along the channel
constexpr int kChannelInset = 8;  // from the ends, so the thumb fits at either end
constexpr int kTickLength = 3;

// One per window, allocated at WM_NCCREATE and freed at WM_NCDESTROY; the pointer is kept in the
// window's extra bytes at offset 0.
struct Trackbar {
  int min = 0, max = 100, pos = 0;
  int line = 1, page = 20;
  int tickFrequency = 1;
  bool focused = false;
  bool dragging = false;
  int grabOffset = 0;  // from the thumb's start to where it was grabbed
  HWND buddies[2] = {nullptr, nullptr};  // left/above, right/below
};

// Null before WM_NCCREATE and after WM_NCDESTROY.
Trackbar* TrackbarOf(HWND hwnd) {
  return reinterpret_cast<Trackbar*>(GetWindowLongPtrW(hwnd, 0));
}
bool IsVertical(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & TBS_VERT) != 0; }

// The channel along the long axis and the thumb across it, in client coordinates.
struct Layout {
  RECT channel;
  RECT thumb;
};

// Works everything out as if the trackbar were horizontal and swaps the axes at the end for a
// vertical one. Nothing is cached, so painting, hit tests and the rectangle messages agree with
// the present size and position.
Layout LayOut(HWND hwnd, const Trackbar& t) {
  RECT client;
  GetClientRect(hwnd, &client);
  const bool vertical = IsVertical(hwnd);
  const int length = vertical ? client.bottom : client.right;
  const int across = vertical ? client.right : client.bottom;
  // In a window too short for both insets the channel shrinks to nothing instead of turning inside
  // out.
  const int start = kChannelInset, end = std::max(start, length - kChannelInset);
  const int middle = across / 2;
  const int span = t.max - t.min;
  // In a client area 216 long the channel runs from 8 to 208; position 25 of 0 to 100 puts the
  // centre at 58 and the thumb from 53 to 64. The product is taken in 64 bits so a large range
  // does not overflow, and an empty range puts the thumb at the start.
  const int centre = span <= 0 ? start : start + static_cast<int>(static_cast<long long>(end - start) * (t.pos - t.min) / span);
  Layout l;
  const RECT channelAlong{start, middle - 2, end, middle + 2};
  const RECT thumbAlong{centre - kThumbLength / 2, middle - 9, centre - kThumbLength / 2 + kThumbLength, middle + 9};
  auto orient = [vertical](const RECT& r) { return vertical ? RECT{r.top, r.left, r.bottom, r.right} : r; };
  l.channel = orient(channelAlong);
  l.thumb = orient(thumbAlong);
  return l;
}

// The position a point on the long axis stands for.
int PositionAt(HWND hwnd, const Trackbar& t, int along) {
  RECT client;
  GetClientRect(hwnd, &client);
  const int length = IsVertical(hwnd) ? client.bottom : client.right;
  // The end is kept at least one past the start because the length is a divisor below.
  const int start = kChannelInset, end = std::max(start + 1, length - kChannelInset);
  const long long span = t.max - t.min;
  // The inverse of LayOut, with half the length added to round to the nearest position. On the
  // channel from 8 to 208 with a range of 0 to 100, point 59 gives (5100 + 100) / 200 = 26.
  const long long value = t.min + (static_cast<long long>(along - start) * span + (end - start) / 2) / (end - start);
  // A drag may go past either end of the channel; it then stays at the limit.
  return static_cast<int>(std::clamp<long long>(value, t.min, t.max));
}

// Reports to the parent as a scroll message with the trackbar's handle in lParam. The position is
// cut to 16 bits there, so for larger ranges the parent has to ask with TBM_GETPOS.
void Notify(HWND hwnd, WORD code, int pos) {
  HWND parent = GetParent(hwnd);
  if (parent == nullptr) return;
  SendMessageW(parent, IsVertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
               reinterpret_cast<LPARAM>(hwnd));
}

void SetTrackbarPos(HWND hwnd, Trackbar& t, int pos, bool redraw) {
  // The inner max keeps the bounds in order when the maximum lies below the minimum, which
  // std::clamp requires; the position is then the minimum. The parent is not told here, so callers
  // that act for the user call Notify themselves.
  pos = std::clamp(pos, t.min, std::max(t.min, t.max));
  if (pos == t.pos) return;
  t.pos = pos;
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

// A step of the keyboard or a page click: the position moves, then the parent hears the code.
void StepTrackbar(HWND hwnd, Trackbar& t, WORD code) {
  // The steps may overshoot, as SetTrackbarPos brings them back: from 95 a page of 20 gives 115,
  // which becomes 100 in a range up to 100.
  int pos = t.pos;
  switch (code) {
    case TB_LINEUP: pos -= t.line; break;
    case TB_LINEDOWN: pos += t.line; break;
    case TB_PAGEUP: pos -= t.page; break;
    case TB_PAGEDOWN: pos += t.page; break;
    case TB_TOP: pos = t.min; break;
    case TB_BOTTOM: pos = t.max; break;
    default: break;
  }
  SetTrackbarPos(hwnd, t, pos, true);
  // Sent even if the position could not move, and with the limited value rather than the requested
  // one.
  Notify(hwnd, code, t.pos);
}

// Answers -1 for other keys, since 0 is itself a code, TB_LINEUP. Left and up both lower the
// position, whichever way the trackbar lies.
int KeyCode(WPARAM key) {
  switch (key) {
    case VK_LEFT: case VK_UP: return TB_LINEUP;
    case VK_RIGHT: case VK_DOWN: return TB_LINEDOWN;
    case VK_PRIOR: return TB_PAGEUP;
    case VK_NEXT: return TB_PAGEDOWN;
    case VK_HOME: return TB_TOP;
    case VK_END: return TB_BOTTOM;
    default: return -1;
  }
}

void DrawTicks(HDC dc, HWND hwnd, const Trackbar& t, const Layout& l) {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  // Leaving on an empty range also keeps the division in `tick` from dividing by zero.
  if ((style & TBS_NOTICKS) || t.max <= t.min) return;
  const bool vertical = IsVertical(hwnd);
  // "Before" is above or left of the thumb, "after" below or right. TBS_BOTH gives both sides,
  // TBS_TOP only the first, and neither style only the second.
  const bool before = (style & TBS_TOP) || (style & TBS_BOTH), after = !(style & TBS_TOP) || (style & TBS_BOTH);
  const int start = vertical ? l.channel.top : l.channel.left;
  const int end = vertical ? l.channel.bottom : l.channel.right;
  const int thumbStart = vertical ? l.thumb.left : l.thumb.top, thumbEnd = vertical ? l.thumb.right : l.thumb.bottom;
  HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
  const int frequency = std::max(1, t.tickFrequency);
  auto tick = [&](int value) {
    // The same proportion as in LayOut, so a tick lines up with the thumb's centre at that
    // position.
    const int at = start + static_cast<int>(static_cast<long long>(end - start) * (value - t.min) / (t.max - t.min));
    for (int side = 0; side < 2; ++side) {
      if ((side == 0 && !before) || (side == 1 && !after)) continue;
      // Leaves a gap of two pixels between the ticks and the thumb on either side.
      const int from = side == 0 ? thumbStart - 2 - kTickLength : thumbEnd + 2;
      if (vertical) {
        MoveToEx(dc, from, at, nullptr);
        LineTo(dc, from + kTickLength, at);
      } else {
        MoveToEx(dc, at, from, nullptr);
        LineTo(dc, at, from + kTickLength);
      }
    }
  };
  // Ticks at each frequency step when asked for, and always at both ends.
  if (style & TBS_AUTOTICKS) {
    const long long count = (static_cast<long long>(t.max) - t.min) / frequency;
    // More steps than pixels would merge into a solid bar, so they are left out: on a channel of
    // 200, a range of 1000 with frequency 1 draws only the end ticks, with frequency 10 all of
    // them.
    if (count <= end - start) {
      // Counts in 64 bits, so the last addition cannot overflow when the maximum is near the limit
      // of int.
      for (long long v = t.min; v <= t.max; v += frequency) tick(static_cast<int>(v));
    }
  }
  tick(t.min);
  tick(t.max);
  SelectObject(dc, old);
}

void PaintTrackbar(HWND hwnd, const Trackbar& t) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  // Covers the whole client area, because WM_ERASEBKGND is answered without erasing.
  FillRect(dc, &client, PrepareControlColors(hwnd, dc, WM_CTLCOLORSTATIC));
  Layout l = LayOut(hwnd, t);
  RECT channel = l.channel;
  DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT);
  DrawTicks(dc, hwnd, t, l);
  if (!(GetWindowLongW(hwnd, GWL_STYLE) & TBS_NOTHUMB)) {
    RECT thumb = l.thumb;
    FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
  }
  if (t.focused) {
    RECT focus = client;
    DrawFocusRect(dc, &focus);
  }
  EndPaint(hwnd, &ps);
}

// A buddy sits next to the trackbar, centred on it across its long axis.
void PlaceBuddy(HWND hwnd, HWND buddy, bool before) {
  if (buddy == nullptr) return;
  HWND parent = GetParent(hwnd);
  RECT mine, theirs;
  GetWindowRect(hwnd, &mine);
  GetWindowRect(buddy, &theirs);
  // Converts both corners from screen to parent coordinates, which is what SetWindowPos expects
  // for a child window.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&mine), 2);
  const int w = theirs.right - theirs.left, h = theirs.bottom - theirs.top;
  int x, y;
  if (IsVertical(hwnd)) {
    x = (mine.left + mine.right - w) / 2;
    y = before ? mine.top - h : mine.bottom;
  } else {
    // Beside a trackbar from 100 to 300, a buddy 40 wide goes to 60 or to 300.
    x = before ? mine.left - w : mine.right;
    y = (mine.top + mine.bottom - h) / 2;
  }
  SetWindowPos(buddy, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK TrackbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Trackbar* t = TrackbarOf(hwnd);
  // Messages can arrive before WM_NCCREATE or after WM_NCDESTROY, when there is no state; past
  // this line only WM_NCCREATE may find `t` null.
  if (t == nullptr && message != WM_NCCREATE) return DefWindowProcW(hwnd, message, wParam, lParam);
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new Trackbar));
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_NCDESTROY:
      // Cleared before the delete, so a later message finds null and not a freed pointer.
      SetWindowLongPtrW(hwnd, 0, 0);
      delete t;
      return 0;
    // Keeps a dialog from using the arrow keys to move the focus, so they arrive as WM_KEYDOWN.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
      PaintTrackbar(hwnd, *t);
      return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      t->focused = message == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      const Layout l = LayOut(hwnd, *t);
      const bool vertical = IsVertical(hwnd);
      const int along = vertical ? at.y : at.x;
      const int thumbStart = vertical ? l.thumb.top : l.thumb.left;
      // On the thumb a drag begins and the parent hears nothing until the position changes;
      // elsewhere the click is one complete page step towards the mouse.
      if (PtInRect(&l.thumb, at)) {
        t->dragging = true;
        t->grabOffset = along - thumbStart;
        SetCapture(hwnd);
        return 0;
      }
      StepTrackbar(hwnd, *t, along < thumbStart ? TB_PAGEUP : TB_PAGEDOWN);
      Notify(hwnd, TB_ENDTRACK, t->pos);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (!t->dragging) return 0;
      // Removes the grab offset and adds half the thumb to get its centre, so the thumb does not
      // jump when grabbed off centre. A thumb at 53 grabbed at 57 has offset 4; with the mouse at
      // 77 its centre is 78, position 35 on a channel from 8 to 208 with a range of 100.
      const int along = (IsVertical(hwnd) ? at.y : at.x) - t->grabOffset + kThumbLength / 2;
      const int pos = PositionAt(hwnd, *t, along);
      // Many mouse moves fall on the same position; the parent hears only of real changes.
      if (pos != t->pos) {
        SetTrackbarPos(hwnd, *t, pos, true);
        Notify(hwnd, TB_THUMBTRACK, t->pos);
      }
      return 0;
    }
    case WM_LBUTTONUP:
      if (!t->dragging) return 0;
      // Cleared before ReleaseCapture, which itself brings a WM_CAPTURECHANGED.
      t->dragging = false;
      ReleaseCapture();
      Notify(hwnd, TB_THUMBPOSITION, t->pos);
      Notify(hwnd, TB_ENDTRACK, t->pos);
      return 0;
    // When another window takes the capture the drag ends where it is, without a closing
    // notification.
    case WM_CAPTURECHANGED: t->dragging = false; return 0;
    case WM_KEYDOWN: {
      const int code = KeyCode(wParam);
      if (code < 0) return DefWindowProcW(hwnd, message, wParam, lParam);
      StepTrackbar(hwnd, *t, static_cast<WORD>(code));
      return 0;
    }
    case WM_KEYUP:
      if (KeyCode(wParam) < 0) return DefWindowProcW(hwnd, message, wParam, lParam);
      // A held key repeats WM_KEYDOWN and so steps many times; its release ends the whole series.
      Notify(hwnd, TB_ENDTRACK, t->pos);
      return 0;
    case TBM_GETPOS: return t->pos;
    case TBM_GETRANGEMIN: return t->min;
    case TBM_GETRANGEMAX: return t->max;
    case TBM_SETPOS:
      SetTrackbarPos(hwnd, *t, static_cast<int>(lParam), wParam != 0);
      return 0;
    case TBM_SETRANGE:
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
      if (message == TBM_SETRANGE) {
        // Both limits are signed 16-bit halves of lParam; wider ranges need TBM_SETRANGEMIN and
        // TBM_SETRANGEMAX.
        t->min = static_cast<SHORT>(LOWORD(lParam));
        t->max = static_cast<SHORT>(HIWORD(lParam));
      } else if (message == TBM_SETRANGEMIN) {
        t->min = static_cast<int>(lParam);
      } else {
        t->max = static_cast<int>(lParam);
      }
      // A position outside the new range moves to the nearest limit, and the parent is not
      // notified.
      t->pos = std::clamp(t->pos, t->min, std::max(t->min, t->max));
      if (wParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_SETTICFREQ: t->tickFrequency = std::max(1, static_cast<int>(wParam)); InvalidateRect(hwnd, nullptr, TRUE); return 0;
    // Answers the previous size, as TBM_SETLINESIZE does for the line step.
    case TBM_SETPAGESIZE: return std::exchange(t->page, static_cast<int>(lParam));
    case TBM_GETPAGESIZE: return t->page;
    case TBM_SETLINESIZE: return std::exchange(t->line, static_cast<int>(lParam));
    case TBM_GETLINESIZE: return t->line;
    case TBM_GETTHUMBRECT:
    case TBM_GETCHANNELRECT:
      if (lParam != 0) {
        const Layout l = LayOut(hwnd, *t);
        *reinterpret_cast<RECT*>(lParam) = message == TBM_GETTHUMBRECT ? l.thumb : l.channel;
      }
      return 0;
    case TBM_SETBUDDY: {
      // A reference into the state, so the exchange below stores the new buddy and yields the old
      // one as the answer. Non-zero wParam means the left or upper side; a null handle clears the
      // slot.
      HWND& slot = t->buddies[wParam ? 0 : 1];
      HWND previous = std::exchange(slot, reinterpret_cast<HWND>(lParam));
      PlaceBuddy(hwnd, slot, wParam != 0);
      return reinterpret_cast<LRESULT>(previous);
    }
    case TBM_GETBUDDY: return reinterpret_cast<LRESULT>(t->buddies[wParam ? 0 : 1]);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

namespace winapi::detail {

// Has to run before a window of this class is created.
void RegisterTrackbarClass() { RegisterControlClass(u"msctls_trackbar32", TrackbarProc); }

}  // namespace winapi::detail
