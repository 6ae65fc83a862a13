// The tab control: items with a label and a value, laid out in one row along the top, the
// selected tab drawn raised and joined to the framed display area below.
#include "winapi/controls/tab.h"

#include <algorithm>
#include <string>
#include <vector>

#include "winapi/controls/control_drawing.h"
#include "winapi/controls/control_support.h"
#include "winapi/detail/text.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace {

using namespace winapi::detail;

// Keeps a list of labelled tabs, paints them above a framed display area and turns clicks and keys
// into selection changes. TabProc creates a Tab at WM_NCCREATE, keeps it in the window's first
// slot and deletes it at WM_NCDESTROY. Tab rectangles are not stored: TabRects measures them anew
// for painting, hit testing and TCM_GETITEMRECT, so these agree after any change of text, font or
// size. User changes go through Choose, which asks and informs the parent, while the TCM messages
// change the Tab directly without notifying it.
constexpr int kTabPad = 6;     // either side of a label
constexpr int kRaise = 2;      // the selected tab stands this much higher and wider
constexpr int kFrame = 2;      // the display area's border
// Matches kRaise, so that a selected first tab, which grows by 2 on each side, starts at x 0 and
// is not cut off.
constexpr int kLeftMargin = 2;

struct Item {
  std::u16string text;
  int image = -1;
  DWORD state = 0;
  LPARAM param = 0;
};

// The indexes point into items, or are -1 when no tab is selected. Whatever changes selected sets
// focused to the same value. A zero in fixedSize means that dimension is measured from the font or
// the label.
struct Tab {
  std::vector<Item> items;
  int selected = -1;
  int focused = -1;
  SIZE fixedSize{0, 0};
  bool hasFocus = false;
};

Tab* TabOf(HWND hwnd) {
  return reinterpret_cast<Tab*>(GetWindowLongPtrW(hwnd, 0));
}

int TabRowHeight(HWND hwnd, const Tab& t) {
  if (t.fixedSize.cy > 0) return t.fixedSize.cy;
  // Room for the label and for the raised tab: a font 16 high gives a row of 23.
  return ControlFontHeight(hwnd) + 2 * kRaise + 3;
}

// Each tab's rectangle (unselected: the selected one is drawn kRaise larger).
std::vector<RECT> TabRects(HWND hwnd, const Tab& t) {
  std::vector<RECT> rects;
  const int height = TabRowHeight(hwnd, t);
  HDC dc = GetDC(hwnd);
  // Labels are drawn in this font, so measuring with the DC's default one would give widths that
  // don't fit them.
  HGDIOBJ old = SelectObject(dc, ControlFont(hwnd));
  // The style alone is not enough; until a width has been set, tabs still follow their labels.
  const bool fixed = (GetWindowLongW(hwnd, GWL_STYLE) & TCS_FIXEDWIDTH) && t.fixedSize.cx > 0;
  int x = kLeftMargin;
  for (const Item& item : t.items) {
    SIZE size{};
    GetTextExtentPoint32W(dc, item.text.c_str(), static_cast<int>(item.text.size()), &size);
    // Labels 30 and 40 wide give tabs from x 2 to 44 and from 44 to 96.
    const int width = fixed ? t.fixedSize.cx : size.cx + 2 * kTabPad;
    rects.push_back(RECT{x, kRaise, x + width, height});
    x += width;
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return rects;
}

int TabHitTest(HWND hwnd, const Tab& t, POINT at) {
  const auto rects = TabRects(hwnd, t);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    RECT r = rects[i];
    // Tests the selected tab at its drawn size. Where it overlaps a neighbour the lower index
    // wins: if tab 1 spans 44 to 96 and is selected, x 43 still belongs to tab 0, but x 97 belongs
    // to tab 1.
    if (static_cast<int>(i) == t.selected) InflateRect(&r, kRaise, kRaise);
    if (PtInRect(&r, at)) return static_cast<int>(i);
  }
  return -1;
}

// A change the user makes: the parent may refuse it; it hears of it once made.
void Choose(HWND hwnd, Tab& t, int index) {
  // Callers may pass an index that is out of range, such as one step past either end or -1 from
  // End on an empty control; nothing happens then, nor when the tab is already selected.
  if (index < 0 || index >= static_cast<int>(t.items.size()) || index == t.selected) return;
  NMHDR nm{};
  // Sent while the old selection still stands, so a parent asking for it here gets the tab being
  // left. A nonzero answer cancels the change.
  if (NotifyParentWith(hwnd, TCN_SELCHANGING, &nm) != 0) return;
  t.selected = t.focused = index;
  InvalidateRect(hwnd, nullptr, TRUE);
  NotifyParentWith(hwnd, TCN_SELCHANGE, &nm);
}

void DrawTab(HDC dc, RECT r, const Item& item, bool selected, bool enabled) {
  if (selected) InflateRect(&r, kRaise, kRaise);
  // The extra pixel joins the tab to the display area. With a row of 23, the raised tab ends at 23
  // + 2 + 1 = 26, and its fill hides the two-pixel border line at y 23 and 24.
  r.bottom += selected ? 1 : 0;
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ old = SelectObject(dc, light);
  MoveToEx(dc, r.left, r.bottom - 1, nullptr);
  LineTo(dc, r.left, r.top + 2);
  LineTo(dc, r.left + 2, r.top);
  LineTo(dc, r.right - 2, r.top);
  SelectObject(dc, dark);
  MoveToEx(dc, r.right - 2, r.top + 1, nullptr);
  LineTo(dc, r.right - 1, r.top + 2);
  LineTo(dc, r.right - 1, r.bottom);
  SelectObject(dc, old);
  DeleteObject(light);
  DeleteObject(dark);
  RECT label = r;
  label.top += selected ? 0 : 1;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  DrawControlText(dc, item.text, label, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled);
}

void PaintTabs(HWND hwnd, const Tab& t) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, PrepareControlColors(hwnd, dc, WM_CTLCOLORSTATIC));
  const int row = TabRowHeight(hwnd, t);
  RECT display{0, row, client.right, client.bottom};
  FillRect(dc, &display, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &display, EDGE_RAISED, BF_RECT);
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(hwnd));
  const auto rects = TabRects(hwnd, t);
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    // Unselected tabs go first, so that the enlarged selected one, drawn after the loop, covers
    // the edges of its neighbours.
    if (static_cast<int>(i) != t.selected) DrawTab(dc, rects[i], t.items[i], false, enabled);
  }
  if (t.selected >= 0 && t.selected < static_cast<int>(rects.size())) {
    DrawTab(dc, rects[t.selected], t.items[t.selected], true, enabled);
    if (t.hasFocus) {
      RECT focus = rects[t.selected];
      InflateRect(&focus, -3, -3);
      DrawFocusRect(dc, &focus);
    }
  }
  SelectObject(dc, oldFont);
  EndPaint(hwnd, &ps);
}

void ReadTabItem(Item& item, const TCITEMW& in) {
  // Fields outside the mask keep their value, so one routine serves both a new item, which starts
  // from the defaults, and a partial update.
  if ((in.mask & TCIF_TEXT) && in.pszText != nullptr) item.text = in.pszText;
  if (in.mask & TCIF_IMAGE) item.image = in.iImage;
  if (in.mask & TCIF_PARAM) item.param = in.lParam;
  // Replaces just the bits in the state mask: state 3 with mask 2 and new state 0 becomes 1.
  if (in.mask & TCIF_STATE) item.state = (item.state & ~in.dwStateMask) | (in.dwState & in.dwStateMask);
}

void WriteItem(const Item& item, TCITEMW& out) {
  if ((out.mask & TCIF_TEXT) && out.pszText != nullptr && out.cchTextMax > 0) {
    CopyToBuffer(item.text, out.pszText, static_cast<std::size_t>(out.cchTextMax));
  }
  if (out.mask & TCIF_IMAGE) out.iImage = item.image;
  if (out.mask & TCIF_PARAM) out.lParam = item.param;
  if (out.mask & TCIF_STATE) out.dwState = item.state & out.dwStateMask;
}

// WPARAM is unsigned, so an index of -1 arrives as a huge number and fails this one comparison.
bool ValidIndex(const Tab& t, WPARAM index) { return index < t.items.size(); }

LRESULT CALLBACK TabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Tab* t = TabOf(hwnd);
  if (t == nullptr && message != WM_NCCREATE) return DefWindowProcW(hwnd, message, wParam, lParam);
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new Tab));
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, 0, 0);
      delete t;
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_NCHITTEST: {
      // Only the tabs take the mouse: the display area passes it to the pages that lie
      // over it, though they come after the tab control among its siblings.
      POINT local = at;
      // For this message the position is in screen coordinates, unlike the client ones of the
      // button messages.
      ScreenToClient(hwnd, &local);
      return TabHitTest(hwnd, *t, local) < 0 ? HTTRANSPARENT : HTCLIENT;
    }
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
      PaintTabs(hwnd, *t);
      return 0;
    case WM_SETFONT: SetControlFont(hwnd, reinterpret_cast<HFONT>(wParam), LOWORD(lParam)); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(ControlFont(hwnd));
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      t->hasFocus = message == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN: {
      const int index = TabHitTest(hwnd, *t, at);
      if (index < 0) return 0;
      // Focus moves before the selection, so the previous holder can react to losing it before the
      // parent hears of a tab change.
      if (!(GetWindowLongW(hwnd, GWL_STYLE) & TCS_FOCUSNEVER)) SetFocus(hwnd);
      Choose(hwnd, *t, index);
      return 0;
    }
    case WM_KEYDOWN: {
      NMTCKEYDOWN nm{};
      nm.wVKey = static_cast<WORD>(wParam);
      nm.flags = static_cast<UINT>(HIWORD(lParam));
      // The parent sees the key first and its answer is ignored. The selection is read afterwards,
      // so a change the parent makes in its handler is the starting point for the arrow keys.
      NotifyParentWith(hwnd, TCN_KEYDOWN, &nm.hdr);
      if (wParam == VK_LEFT) Choose(hwnd, *t, t->selected - 1);
      else if (wParam == VK_RIGHT) Choose(hwnd, *t, t->selected + 1);
      else if (wParam == VK_HOME) Choose(hwnd, *t, 0);
      else if (wParam == VK_END) Choose(hwnd, *t, static_cast<int>(t->items.size()) - 1);
      return 0;
    }
    case TCM_GETITEMCOUNT: return static_cast<LRESULT>(t->items.size());
    case TCM_INSERTITEMW: {
      if (lParam == 0) return -1;
      // An index past the end appends: 99 with three items becomes 3.
      const std::size_t index = std::min<std::size_t>(wParam, t->items.size());
      Item item;
      ReadTabItem(item, *reinterpret_cast<const TCITEMW*>(lParam));
      t->items.insert(t->items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
      // With no selection, tab 0 becomes selected wherever the item went in. Otherwise an
      // insertion at or before the selected tab moves the index along with its item: selected 2
      // becomes 3 after inserting at 1.
      if (t->selected < 0) t->selected = t->focused = 0;
      else if (static_cast<int>(index) <= t->selected) ++t->selected, t->focused = t->selected;
      InvalidateRect(hwnd, nullptr, TRUE);
      return static_cast<LRESULT>(index);
    }
    case TCM_SETITEMW:
      if (!ValidIndex(*t, wParam) || lParam == 0) return FALSE;
      ReadTabItem(t->items[wParam], *reinterpret_cast<const TCITEMW*>(lParam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TCM_GETITEMW:
      if (!ValidIndex(*t, wParam) || lParam == 0) return FALSE;
      WriteItem(t->items[wParam], *reinterpret_cast<TCITEMW*>(lParam));
      return TRUE;
    case TCM_DELETEITEM: {
      if (!ValidIndex(*t, wParam)) return FALSE;
      const int index = static_cast<int>(wParam);
      t->items.erase(t->items.begin() + index);
      // Deleting the selected tab leaves none selected, and no neighbour takes over. Deleting an
      // earlier one shifts the index so that the same item stays selected: 2 becomes 1.
      if (index == t->selected) t->selected = -1;
      else if (index < t->selected) --t->selected;
      t->focused = t->selected;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TCM_DELETEALLITEMS:
      t->items.clear();
      t->selected = t->focused = -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TCM_GETITEMRECT: {
      // The rectangle is the unraised one, even for the selected tab.
      if (!ValidIndex(*t, wParam) || lParam == 0) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = TabRects(hwnd, *t)[wParam];
      return TRUE;
    }
    case TCM_GETCURSEL: return t->selected;
    case TCM_GETCURFOCUS: return t->focused;
    case TCM_SETCURSEL:
    case TCM_SETCURFOCUS: {
      const int previous = t->selected;
      if (!ValidIndex(*t, wParam)) return -1;
      // Unlike Choose, this sends the parent no notifications, so a program that switches tabs
      // must swap its pages itself.
      t->selected = t->focused = static_cast<int>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return previous;
    }
    case TCM_HITTEST: {
      if (lParam == 0) return -1;
      auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
      const int index = TabHitTest(hwnd, *t, info->pt);
      info->flags = index < 0 ? TCHT_NOWHERE : TCHT_ONITEM;
      return index;
    }
    case TCM_SETITEMSIZE: {
      const LRESULT previous = MAKELONG(static_cast<WORD>(t->fixedSize.cx), static_cast<WORD>(t->fixedSize.cy));
      // Going through SHORT keeps the sign, so 0xFFFF becomes -1; zero or negative values count as
      // unset and bring back measured sizes.
      t->fixedSize = {static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
      InvalidateRect(hwnd, nullptr, TRUE);
      return previous;
    }
    case TCM_ADJUSTRECT: {
      if (lParam == 0) return 0;
      auto* r = reinterpret_cast<RECT*>(lParam);
      // A nonzero wParam turns a display rectangle into the window rectangle around it, and zero
      // does the reverse. With a row of 23, a window of 0,0,200,150 gives a display area of
      // 2,25,198,148, and that converts back exactly.
      const int row = TabRowHeight(hwnd, *t);
      // The display area is the window below the tab row, inside its border.
      if (wParam) {
        r->left -= kFrame;
        r->right += kFrame;
        r->top -= row + kFrame;
        r->bottom += kFrame;
      } else {
        r->left += kFrame;
        r->right -= kFrame;
        r->top += row + kFrame;
        r->bottom -= kFrame;
      }
      return 0;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

namespace winapi::detail {

void RegisterTabClass() { RegisterControlClass(u"SysTabControl32", TabProc); }

}  // namespace winapi::detail
