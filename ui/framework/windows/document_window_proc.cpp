/*
 * Turns Win32 messages for an MDI child window into sends to the window object that WindowObjectOf
 * finds. MDIChildProc is the entry: it answers sizing, painting, activation, keys and closing
 * itself, and hands pointer and wheel input to MDIChildMouseInput. Wheel turns that scroll, and
 * the Page Up and Page Down keys, are sent back to the same window as scroll messages, so they end
 * in ForwardScroll as the scroll bars do. Sizes and positions reach the object as 16.16 fixed
 * point, with whole pixels in the upper 16 bits.
 */
#include "ui/framework/windows/document_window_proc.h"

#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_state.h"
#include "ui/framework/app/responder.h"
#include "ui/framework/canvas/window_placement.h"
#include "ui/framework/windows/held_frame_paint.h"
#include "ui/framework/windows/window.h"
#include "ui/framework/windows/window_tool_tip.h"
#include "winapi/controls/scrollbar.h"
#include "winapi/controls/tooltip.h"
#include "winapi/gdi.h"
#include "winapi/mdi.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

// Keeps editing keys apart from the characters WM_CHAR sends through the same message: Delete is
// virtual key 0x2E, which is also the code of '.', so it goes out as 0x102E.
constexpr int32_t kEditingKeyBase = 0x1000;

// Mouse coordinates are signed 16-bit halves: under capture, a point left of the client area can
// arrive as 0xFFFB, which must read as -5 and not 65531.
int16_t LowSigned(LPARAM v) { return int16_t(v & 0xFFFF); }
int16_t HighSigned(LPARAM v) { return int16_t((v >> 16) & 0xFFFF); }

void InvalidateAll(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

// Tells the shell that a document window was closed, minimised, maximised or restored.
void PostChildMinimizedFact() { PostApplicationFact("MDIChildMinimized"); }

void MouseClick(HWND hwnd, ObjRef window, UINT message, WPARAM wParam, LPARAM lParam, int16_t clicks) {
  const FixedPoint p = PixelToWindowPoint(hwnd, LowSigned(lParam), HighSigned(lParam));
  MouseEvent event{p.x, p.y, TheApp() ? uint32_t(Send(TheApp(), kMsgMAppGetModifiers)) : 0u, clicks,
                   uint8_t((wParam & MK_SHIFT) ? 1 : 0)};
  // Capture keeps moves and the button release coming here when the pointer leaves the window
  // during a drag.
  if (message == WM_LBUTTONDOWN) SetCapture(hwnd);
  SendMessageW(hwnd, WM_USER + 1, wParam, lParam);
  Send(window, kMsg_MWinMouseDown, &event);
  InvalidateAll(hwnd);
}

// Tries the view hit under the point first, then the application's default cursor. The RespondsTo
// checks let a content view without hit testing, or a view without a cursor, fall through to that
// default.
void ShowCursorOfViewAt(ObjRef window, FixedPoint p) {
  const ObjRef content = ObjRef(Send(window, kMsgMWinGetContentView));
  ObjRef view = kNullObject;
  if (content && RespondsTo(content, kMsgMViewHitTest)) view = ObjRef(Send(content, kMsgMViewHitTest, p.x, p.y));
  ObjRef cursor = view && RespondsTo(view, kMsg_MViewGetCursor) ? ObjRef(Send(view, kMsg_MViewGetCursor)) : kNullObject;
  if (!cursor && TheApp()) cursor = ObjRef(Send(TheApp(), kMsgMAppDefaultCursor));
  if (cursor) Send(cursor, kMsgMCursorSet);
}

// The picture already stands in the canvas's memory DC, so painting only copies it. BeginPaint and
// EndPaint run even without a canvas because they validate the update region; otherwise Windows
// would keep sending WM_PAINT.
void Paint(HWND hwnd, ObjRef window) {
  PAINTSTRUCT paint{};
  HDC screen = BeginPaint(hwnd, &paint);
  const ObjRef canvas = window ? ObjRef(Send(window, kMsgMWinGetCanvas)) : kNullObject;
  if (canvas && RespondsTo(canvas, kMsg_MCanvasGetDC)) {
    RECT client{};
    GetClientRect(hwnd, &client);
    HDC memory = reinterpret_cast<HDC>(Send(canvas, kMsg_MCanvasGetDC));
    BitBlt(screen, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  }
  EndPaint(hwnd, &paint);
}

// While a modal window is up, activating a different window changes neither the key nor the main
// window. Otherwise the window becomes key, and also main if it says it can.
void ChildActivated(ObjRef window) {
  const ObjRef app = TheApp();
  if (!app) return;
  const ObjRef modal = ModalWindow();
  if (!modal || modal == window) Send(app, kMsg_MAppSetKeyWindow, window);
  if (Send(window, kMsgMWinCanBecomeMain) && (!modal || modal == window)) Send(app, kMsg_MAppSetMainWindow, window);
}

}  // namespace

int32_t EditingKeyValue(WPARAM virtualKey) {
  switch (virtualKey) {
    case VK_BACK: case VK_TAB: case VK_RETURN: case VK_END: case VK_HOME:
    case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: case VK_DELETE:
      return kEditingKeyBase + int32_t(virtualKey);
    default:
      return 0;
  }
}

void ForwardScroll(ObjRef window, int bar, WPARAM wParam, LPARAM lParam) {
  const int code = LOWORD(wParam);
  const ObjRef scrollView = ObjRef(Send(window, kMsg_MWinGetScrollView));
  if (!scrollView) return;
  // The window's own bars (no control in lParam, as the wheel sends) have no control
  // position to read: 0, as asking a null control answers.
  HWND control = reinterpret_cast<HWND>(lParam);
  int position = 0;
  // Only the thumb codes carry a position in the high word of wParam: a thumb message with 50
  // there passes on 50.
  if (code == kScrollThumbPosition || code == kScrollThumbTrack) position = int(HIWORD(wParam));
  else if (control) position = GetScrollPos(control, SB_CTL);
  Send(scrollView, kMsgScrollViewHit, bar, code, position);
}

LRESULT MDIChildMouseInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const ObjRef window = WindowObjectOf(hwnd);
  if (!window) return DefMDIChildProcW(hwnd, message, wParam, lParam);
  const FixedPoint p = PixelToWindowPoint(hwnd, LowSigned(lParam), HighSigned(lParam));
  const int16_t delta = HighSigned(LPARAM(wParam));
  switch (message) {
    case WM_LBUTTONDOWN:
      MouseClick(hwnd, window, message, wParam, lParam, 1);
      break;
    case WM_LBUTTONDBLCLK:
      MouseClick(hwnd, window, message, wParam, lParam, 2);
      break;
    case WM_MOUSEMOVE: {
      // A tracking request is spent once its hover or leave message is posted, so each move asks
      // anew.
      TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, hwnd, 0};
      TrackMouseEvent(&track);
      ShowCursorOfViewAt(window, p);
      Send(window, kMsg_MWinMouseMoved, kMouseMoved, p.x, p.y);
      break;
    }
    case WM_MOUSEHOVER:
      Send(window, kMsg_MWinMouseMoved, kMouseEntered, p.x, p.y);
      break;
    case WM_MOUSELEAVE:
      Send(window, kMsg_MWinMouseMoved, kMouseLeft, p.x, p.y);
      break;
    case WM_MOUSEWHEEL: {
      const WPARAM keys = LOWORD(wParam);
      // The key word is compared whole: Shift alone turns the wheel sideways, Control alone
      // scrolls nothing, and other combinations scroll vertically. Clearing just the Shift bit
      // leaves the wheel distance in the high word intact.
      if (keys == MK_SHIFT) {
        SendMessageW(hwnd, WM_MOUSEHWHEEL, wParam & ~MK_SHIFT, lParam);
      } else if (keys != MK_CONTROL) {
        const WPARAM step = delta > 0 ? kScrollLineUp : kScrollLineDown;
        SendMessageW(hwnd, WM_VSCROLL, MAKEWPARAM(step, uint16_t(delta / 120)), 0);
      }
      break;
    }
    case WM_MOUSEHWHEEL: {
      const WPARAM step = delta > 0 ? kScrollLineUp : kScrollLineDown;
      SendMessageW(hwnd, WM_HSCROLL, MAKEWPARAM(step, uint16_t(delta / 120)), 0);
      break;
    }
    default:
      return DefMDIChildProcW(hwnd, message, wParam, lParam);
  }
  return 0;
}

LRESULT CALLBACK MDIChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const ObjRef window = WindowObjectOf(hwnd);
  switch (message) {
    case WM_SIZE: {
      const int width = LOWORD(lParam), height = HIWORD(lParam);
      // A width of 640 pixels goes out as 640 * 65536 = 41943040. A size of 0 by 0 is not passed
      // on.
      if (window && (width != 0 || height != 0)) Send(window, kMsgMWinSetSize, width * 65536, height * 65536);
      return DefMDIChildProcW(hwnd, message, wParam, lParam);
    }
    case WM_PAINT:
      Paint(hwnd, window);
      return 0;
    case WM_CLOSE:
      TryWithFrame(
          [&] {
            if (!window) return;
            // The mouse-left notice goes first, while the window is still open. A failure in
            // either send skips the fact posted after them.
            Send(window, kMsg_MWinMouseMoved, kMouseLeft, 0, 0);
            Send(window, kMsgMWinClose);
            PostChildMinimizedFact();
          },
          [](int16_t, int32_t) {});  // the window stays when closing failed
      return 0;
    case WM_ERASEBKGND:
      return 0;  // the canvas covers the whole client area
    case WM_NCPAINT:
      if (FramePaintHeld(hwnd)) return 0;
      return DefMDIChildProcW(hwnd, message, wParam, lParam);
    case WM_SHOWWINDOW:
      if (wParam && window) Send(window, kMsgMWinDisplay, 0, int16_t(0));
      return DefMDIChildProcW(hwnd, message, wParam, lParam);
    case WM_CHILDACTIVATE:
      if (window) ChildActivated(window);
      return DefMDIChildProcW(hwnd, message, wParam, lParam);
    case WM_MDIACTIVATE: {
      // The client also activates a window when the one in front of it closed or was chosen
      // from the window list: it becomes the key window again, as when it is clicked.
      const LRESULT result = DefMDIChildProcW(hwnd, message, wParam, lParam);
      // lParam names the child being activated, so the one losing activation, which gets this
      // message too, does nothing. The key-window test avoids a repeat when WM_CHILDACTIVATE has
      // already done the work.
      if (window && reinterpret_cast<HWND>(lParam) == hwnd && FrameworkGlobals().keyWindow != window) {
        ChildActivated(window);
      }
      return result;
    }
    case WM_GETMINMAXINFO:
      if (window) {
        FixedPoint minimum{}, maximum{};
        Send(window, kMsgMWinGetResizeLimits, &minimum, &maximum);
        MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = POINT{minimum.x >> 16, minimum.y >> 16};
        info->ptMaxTrackSize = POINT{maximum.x >> 16, maximum.y >> 16};
      }
      return DefMDIChildProcW(hwnd, message, wParam, lParam);
    case WM_KEYDOWN:
      if (const int32_t key = EditingKeyValue(wParam); key && window) {
        Send(window, kMsg_MWinKeyDown, key, 0);
      } else if (wParam == VK_PRIOR || wParam == VK_NEXT) {
        // lParam 0 marks the window's own bar. The scroll case redraws at once, so this path
        // returns before the invalidation below.
        SendMessageW(hwnd, WM_VSCROLL, wParam == VK_PRIOR ? kScrollPageUp : kScrollPageDown, 0);
        return 0;
      }
      InvalidateAll(hwnd);
      return 0;
    case WM_CHAR:
      // Enter and Tab arrive once, as editing keys from WM_KEYDOWN.
      if (wParam != '\r' && wParam != '\t' && window) {
        Send(window, kMsg_MWinKeyDown, int32_t(wParam), 0);
        InvalidateAll(hwnd);
      }
      return 0;
    case WM_SYSCOMMAND: {
      const LRESULT result = DefMDIChildProcW(hwnd, message, wParam, lParam);
      // Windows uses the low four bits of the command itself: 0xF032 must be masked to 0xF030 to
      // match SC_MAXIMIZE.
      const WPARAM command = wParam & 0xFFF0;
      if (command == SC_MINIMIZE || command == SC_MAXIMIZE || command == SC_RESTORE) PostChildMinimizedFact();
      return result;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (window) ForwardScroll(window, message == WM_HSCROLL ? 0 : 1, wParam, lParam);
      // RDW_UPDATENOW paints before the message returns, so the contents keep up with a dragged
      // thumb instead of waiting for the queue to empty.
      RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      return 0;
    case WM_NOTIFY: {
      auto* request = reinterpret_cast<NMTTDISPINFOW*>(lParam);
      // Notifications begin with an NMHDR, so hdr.code can be read before the type is known; the
      // fields after it count only for TTN_GETDISPINFOW.
      if (window && request && request->hdr.code == TTN_GETDISPINFOW) ShowToolTipText(window, request);
      return 0;
    }
    // Moves and single clicks are the tool tip's too.
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      if (window) RelayToToolTip(reinterpret_cast<HWND>(Send(window, kMsg_MWinGetToolTip)), hwnd, message, wParam, lParam);
      MDIChildMouseInput(hwnd, message, wParam, lParam);
      return 0;
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_MOUSEHOVER:
    case WM_MOUSELEAVE:
      MDIChildMouseInput(hwnd, message, wParam, lParam);
      return 0;
    case WM_MOVING:
      if (window) {
        const RECT* proposed = reinterpret_cast<const RECT*>(lParam);
        Send(window, kMsgMWinMoveTo, proposed->left * 65536, proposed->top * 65536);
      }
      return 0;
    default:
      return DefMDIChildProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace ui::framework
