// Popup menu windows: made when the menu loop opens a popup, destroyed when it closes.
#include "winapi/detail/menu_popup.h"

#include "winapi/detail/menu_drawing.h"
#include "winapi/detail/window_internal.h"
#include "winapi/gdi.h"

namespace {

// Shows a laid-out popup in a topmost window that never takes activation. The class must be
// registered before a MenuPopup is constructed. The window finds its object through GWLP_USERDATA
// and paints from its layout and selection, so the object must stay at one address while the
// window lives.
constexpr char16_t kMenuClass[] = u"#32768";

LRESULT CALLBACK MenuPopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      const auto* popup = reinterpret_cast<const winapi::detail::MenuPopup*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
      // Null until the constructor has stored the object, and again once the destructor has
      // cleared it.
      if (popup != nullptr) {
        POINT client{0, 0};
        // With the client area at (200, 100), an item at (200, 118) is drawn at (0, 18).
        ClientToScreen(hwnd, &client);
        winapi::detail::DrawPopupItems(dc, popup->owner(), popup->layout(), popup->selected(),
                                       POINT{-client.x, -client.y});
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

namespace winapi::detail {

void RegisterMenuPopupClass() {
  WNDCLASSW wc{};
  wc.style = CS_SAVEBITS;
  wc.lpfnWndProc = MenuPopupProc;
  wc.lpszClassName = kMenuClass;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_MENU + 1));
  RegisterClassW(&wc);
}

MenuPopup::MenuPopup(HWND owner, MenuLayout layout) : owner_(owner), layout_(std::move(layout)) {
  const RECT r = PopupWindowRect(layout_);
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kMenuClass, nullptr, WS_POPUP | WS_DLGFRAME, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, owner, nullptr, nullptr, nullptr);
  if (window_ == nullptr) return;
  // Stored before the window is shown, so that the first paint, forced by UpdateWindow, finds the
  // layout.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  UpdateWindow(window_);
}

MenuPopup::~MenuPopup() {
  if (window_ != nullptr && IsWindow(window_)) {
    // Messages sent during destruction must not reach an object that is going away.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

void MenuPopup::Select(int index) {
  // The menu loop calls this after each message it handles, so an unchanged selection must not
  // repaint.
  if (index == selected_) return;
  selected_ = index;
  if (window_ == nullptr) return;
  InvalidateRect(window_, nullptr, FALSE);
  UpdateWindow(window_);
}

}  // namespace winapi::detail
