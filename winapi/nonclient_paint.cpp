// What DefWindowProc draws for WM_NCPAINT: the border, the caption with its title and buttons,
// and the menu bar of a window, in window coordinates, outside the client area.
#include <algorithm>

#include "winapi/backend/backend.h"
#include "winapi/detail/frame_glyphs.h"
#include "winapi/detail/gdi_objects.h"
#include "winapi/detail/menu_drawing.h"
#include "winapi/detail/window_internal.h"
#include "winapi/gdi.h"
#include "winapi/menu.h"

namespace winapi::detail {

namespace {

struct CaptionButton {
  RECT rect;
  FrameGlyph glyph;
  bool enabled;
};

// The border's width: the sizing frame, the dialog frame or a thin line.
int BorderWidth(const Window& w) {
  if (w.style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if ((w.style & WS_DLGFRAME) || (w.exStyle & WS_EX_DLGMODALFRAME)) return GetSystemMetrics(SM_CXDLGFRAME);
  if (w.style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

// A thin line, or a raised edge around a frame of the face colour.
void DrawBorder(HDC dc, const Window& w, const RECT& whole, int border) {
  if (border == 0) return;
  RECT edge = whole;
  if (!(w.style & (WS_THICKFRAME | WS_DLGFRAME)) && !(w.exStyle & WS_EX_DLGMODALFRAME)) {
    FrameRect(dc, &edge, GetSysColorBrush(COLOR_WINDOWFRAME));
    return;
  }
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
}

// The caption's buttons from the right: close, then maximise or restore and minimise.
std::vector<CaptionButton> CaptionButtons(const Window& w, const RECT& caption) {
  std::vector<CaptionButton> buttons;
  if (!(w.style & WS_SYSMENU)) return buttons;
  const int height = caption.bottom - caption.top - 4;
  const int width = height + 2;
  int right = caption.right - 2;
  auto add = [&](FrameGlyph glyph, bool enabled, int gap) {
    buttons.push_back(CaptionButton{RECT{right - width, caption.top + 2, right, caption.top + 2 + height}, glyph, enabled});
    right -= width + gap;
  };
  const bool sizeBoxes = (w.style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0 && !(w.exStyle & WS_EX_TOOLWINDOW);
  add(FrameGlyph::Close, true, 2);
  if (sizeBoxes) {
    add(w.show == ShowState::Maximized ? FrameGlyph::Restore : FrameGlyph::Maximize, (w.style & WS_MAXIMIZEBOX) != 0, 0);
    add(w.show == ShowState::Minimized ? FrameGlyph::Restore : FrameGlyph::Minimize, (w.style & WS_MINIMIZEBOX) != 0,
        0);
  }
  return buttons;
}

void DrawCaption(HDC dc, const Window& w, const RECT& caption) {
  const bool active = w.frameActive;
  RECT bar = caption;
  bar.bottom -= 1;  // a line of the frame colour under the caption
  FillSysColor(dc, bar, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  const auto buttons = CaptionButtons(w, bar);
  RECT text = bar;
  text.left += 2;
  if ((w.style & WS_SYSMENU) && !(w.exStyle & WS_EX_TOOLWINDOW)) {
    const int side = bar.bottom - bar.top;
    DrawFrameGlyph(dc, RECT{text.left, bar.top, text.left + side, bar.bottom}, FrameGlyph::Window,
                   GetSysColor(COLOR_WINDOWTEXT));
    text.left += side + 2;
  }
  if (!buttons.empty()) text.right = buttons.back().rect.left - 2;
  SelectObject(dc, MenuFont(true));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  DrawTextW(dc, w.text.c_str(), static_cast<int>(w.text.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  for (const CaptionButton& b : buttons) {
    DrawRaisedButton(dc, b.rect);
    DrawFrameGlyph(dc, b.rect, b.glyph, GetSysColor(b.enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  }
}

}  // namespace

void DrawNonClient(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  if (!w || hwnd == GetDesktopWindow()) return;
  HDC dc = MakeFrameDC(hwnd);
  RECT screen;
  GetWindowRect(hwnd, &screen);
  const RECT whole{0, 0, screen.right - screen.left, screen.bottom - screen.top};
  const int border = BorderWidth(*w);
  FillSysColor(dc, whole, COLOR_BTNFACE);  // the client area is clipped away
  DrawBorder(dc, *w, whole, border);
  RECT inner = whole;
  InflateRect(&inner, -border, -border);
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    const int height = GetSystemMetrics((w->exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    DrawCaption(dc, *w, RECT{inner.left, inner.top, inner.right, inner.top + height});
  }
  if (!(w->style & WS_CHILD) && GetMenu(hwnd) != nullptr) {
    DrawMenuBarItems(dc, hwnd, LayoutMenuBar(hwnd), POINT{-screen.left, -screen.top});
  }
  if (w->exStyle & WS_EX_CLIENTEDGE) {
    RECT client{w->frame.left, w->frame.top, whole.right - w->frame.right, whole.bottom - w->frame.bottom};
    if (w->style & WS_VSCROLL) client.right += GetSystemMetrics(SM_CXVSCROLL);
    if (w->style & WS_HSCROLL) client.bottom += GetSystemMetrics(SM_CYHSCROLL);
    InflateRect(&client, 2, 2);
    DrawEdge(dc, &client, EDGE_SUNKEN, BF_RECT);
  }
  FreeDC(dc);
  winapi::backend::Current().Present(TopLevelOf(hwnd));
}

}  // namespace winapi::detail
