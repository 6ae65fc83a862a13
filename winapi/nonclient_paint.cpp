// What DefWindowProc draws for WM_NCPAINT: the border, the caption with its title and buttons,
// and the menu bar of a window, in window coordinates, outside the client area.
#include <algorithm>

#include "winapi/backend/backend.h"
#include "winapi/controls/scrollbar_drawing.h"
#include "winapi/detail/frame_glyphs.h"
#include "winapi/detail/gdi_objects.h"
#include "winapi/detail/menu_drawing.h"
#include "winapi/detail/window_internal.h"
#include "winapi/gdi.h"
#include "winapi/menu.h"

namespace winapi::detail {

namespace {

// Lays out and draws a window's frame, and tells which part of the caption a point falls on.
// Everything is measured from the window's own top left corner. Drawing and hit testing take the
// bar, buttons and icon from the same layout functions, so what is clicked matches what is seen.
// DrawNonClient paints from the back forwards: face colour, border, caption, menu bar, scroll bars
// and sunken client edge, then presents the top-level window.
struct CaptionButton {
  RECT rect;
  FrameGlyph glyph;
  bool enabled;
  LRESULT hit;  // what the hit test answers over it
};

// The border's width: the sizing frame, the dialog frame or a thin line.
int BorderWidth(const Window& w) {
  // The widest frame wins, so the order of the tests matters. WS_CAPTION contains WS_DLGFRAME, so
  // a captioned window without a sizing frame gets 3, not 1.
  if (w.style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if ((w.style & WS_DLGFRAME) || (w.exStyle & WS_EX_DLGMODALFRAME)) return GetSystemMetrics(SM_CXDLGFRAME);
  if (w.style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

// A thin line, or a raised edge around a frame of the face colour.
void DrawBorder(HDC dc, const Window& w, const RECT& whole, int border) {
  if (border == 0) return;
  RECT edge = whole;
  // The thin line is for windows that have neither of the frames BorderWidth tests for before
  // WS_BORDER.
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
  // Leaves 2 pixels free above and below: a bar 18 high gets buttons 14 high and 16 wide.
  const int height = caption.bottom - caption.top - 4;
  const int width = height + 2;
  int right = caption.right - 2;
  // Places a button against the running right edge, then moves that edge left past the button and
  // its gap.
  auto add = [&](FrameGlyph glyph, bool enabled, LRESULT hit, int gap) {
    buttons.push_back(
        CaptionButton{RECT{right - width, caption.top + 2, right, caption.top + 2 + height}, glyph, enabled, hit});
    right -= width + gap;
  };
  // Either style brings both buttons; the one whose own style is missing is marked as not enabled
  // and drawn grey.
  const bool sizeBoxes = (w.style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0 && !(w.exStyle & WS_EX_TOOLWINDOW);
  // With 16-pixel buttons and a bar ending at 200, close takes 182..198, the next 164..180 and the
  // last 148..164.
  add(FrameGlyph::Close, true, HTCLOSE, 2);
  if (sizeBoxes) {
    add(w.show == ShowState::Maximized ? FrameGlyph::Restore : FrameGlyph::Maximize, (w.style & WS_MAXIMIZEBOX) != 0,
        HTMAXBUTTON, 0);
    add(w.show == ShowState::Minimized ? FrameGlyph::Restore : FrameGlyph::Minimize, (w.style & WS_MINIMIZEBOX) != 0,
        HTMINBUTTON, 0);
  }
  return buttons;
}

// The caption's coloured bar in window coordinates (empty without a caption).
RECT CaptionBar(const Window& w) {
  // WS_CAPTION is two bits, so both must be compared; a plain non-zero test would also accept a
  // window with only WS_BORDER.
  if ((w.style & WS_CAPTION) != WS_CAPTION) return RECT{0, 0, 0, 0};
  const int border = BorderWidth(w);
  const int height = GetSystemMetrics((w.exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
  const RECT whole{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
  // The bar is one pixel less than the metric: border 4 and height 19 give rows 4 to 21, with
  // bottom at 22.
  return RECT{border, border, whole.right - border, border + height - 1};
}

// The system-menu icon at the caption's left.
RECT IconBox(const Window& w, const RECT& bar) {
  // Without an icon the box has no width but keeps its left edge, so the title can still start
  // from its right side and no point hits it.
  if (!(w.style & WS_SYSMENU) || (w.exStyle & WS_EX_TOOLWINDOW)) return RECT{bar.left, bar.top, bar.left, bar.bottom};
  const int side = bar.bottom - bar.top;
  return RECT{bar.left + 2, bar.top, bar.left + 2 + side, bar.bottom};
}

// The title gets what is left between the icon box and the buttons, so both are laid out before
// the text is drawn.
void DrawCaption(HDC dc, const Window& w, const RECT& bar) {
  const bool active = w.frameActive;
  FillSysColor(dc, bar, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  const auto buttons = CaptionButtons(w, bar);
  const RECT icon = IconBox(w, bar);
  if (icon.right > icon.left) DrawFrameGlyph(dc, icon, FrameGlyph::Window, GetSysColor(COLOR_WINDOWTEXT));
  RECT text = bar;
  text.left = icon.right + 2;
  // Buttons are added from right to left, so the last one is the leftmost.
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

// The point must be in window coordinates. HTNOWHERE means only that it is not on the caption, or
// that there is no such window.
LRESULT CaptionHitTest(HWND hwnd, POINT at) {
  auto w = FindWindowObject(hwnd);
  if (!w) return HTNOWHERE;
  const RECT bar = CaptionBar(*w);
  if (!PtInRect(&bar, at)) return HTNOWHERE;
  // Buttons are tested before the icon, so they win where a narrow window makes them overlap.
  for (const CaptionButton& b : CaptionButtons(*w, bar)) {
    if (PtInRect(&b.rect, at)) return b.hit;
  }
  const RECT icon = IconBox(*w, bar);
  if (PtInRect(&icon, at)) return HTSYSMENU;
  return HTCAPTION;
}

void DrawNonClient(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  if (!w || hwnd == GetDesktopWindow()) return;
  HDC dc = MakeFrameDC(hwnd);
  RECT screen;
  GetWindowRect(hwnd, &screen);
  // Only the size comes from the screen rectangle; its position is needed again for the menu bar.
  const RECT whole{0, 0, screen.right - screen.left, screen.bottom - screen.top};
  const int border = BorderWidth(*w);
  FillSysColor(dc, whole, COLOR_BTNFACE);  // the client area is clipped away
  DrawBorder(dc, *w, whole, border);
  if ((w->style & WS_CAPTION) == WS_CAPTION) DrawCaption(dc, *w, CaptionBar(*w));
  if (!(w->style & WS_CHILD) && GetMenu(hwnd) != nullptr) {
    // The offset takes screen positions to window coordinates: a window at (100, 50) passes (-100,
    // -50).
    DrawMenuBarItems(dc, hwnd, LayoutMenuBar(hwnd), POINT{-screen.left, -screen.top});
  }
  // The frame holds a thickness for each side, so right and bottom are subtracted from the
  // window's size.
  const RECT client{w->frame.left, w->frame.top, whole.right - w->frame.right, whole.bottom - w->frame.bottom};
  DrawWindowScrollBars(hwnd, dc, client);
  if (w->exStyle & WS_EX_CLIENTEDGE) {
    RECT edge = client;
    // The client rectangle leaves out the scroll bars, but the sunken edge must enclose them too.
    // A client ending at 180 with a vertical bar grows to 196, then to 198 with the 2-pixel edge.
    if (w->style & WS_VSCROLL) edge.right += GetSystemMetrics(SM_CXVSCROLL);
    if (w->style & WS_HSCROLL) edge.bottom += GetSystemMetrics(SM_CYHSCROLL);
    InflateRect(&edge, 2, 2);
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
  }
  FreeDC(dc);
  // Presented through the top-level window, because child windows draw into its pixels.
  winapi::backend::Current().Present(TopLevelOf(hwnd));
}

}  // namespace winapi::detail
