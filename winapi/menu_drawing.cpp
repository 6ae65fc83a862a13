// Menu items in the classic look: menu-coloured rows, the selected item in the highlight
// colour, grayed text embossed, check marks and radio bullets left of the text, accelerators
// right-aligned in their own column, submenu arrows at the right, default items in bold.
#include "winapi/detail/menu_drawing.h"

#include "winapi/detail/frame_glyphs.h"
#include "winapi/detail/rect.h"
#include "winapi/gdi.h"
#include "winapi/mdi.h"
#include "winapi/menu.h"
#include "winapi/owner_draw.h"

namespace winapi::detail {

namespace {

// Paints an already laid-out menu into a DC, either the bar's row or a popup's column. Both entry
// points take a MenuLayout with rectangles in screen coordinates and a shift into the DC's
// coordinates. They fill the whole background first, then go item by item: owner-drawn items go to
// the owner window as WM_DRAWITEM, the rest through the label, bitmap and glyph helpers. The bar
// takes its highlight from each item's MFS_HILITE state, a popup from the index passed in. Nothing
// is measured afresh except bitmap widths, so the columns must match those the layout reserved.
bool Grayed(const MenuItemView& item) { return (item.state & MFS_GRAYED) != 0; }

RECT Shifted(RECT r, POINT shift) {
  ShiftRect(r, shift.x, shift.y);
  return r;
}

// MFS_GRAYED is both bits, 1 and 2, so an item grayed that way reports ODS_GRAYED and ODS_DISABLED
// together. The struct lives on the stack, which works because SendMessageW returns only after the
// owner has handled it.
void SendDrawItem(HWND owner, HDC dc, HMENU menu, const MenuItemView& item, const RECT& rect, bool selected) {
  UINT state = 0;
  if (selected) state |= ODS_SELECTED;
  if (item.state & MF_GRAYED) state |= ODS_GRAYED;
  if (item.state & MF_DISABLED) state |= ODS_DISABLED;
  if (item.state & MFS_CHECKED) state |= ODS_CHECKED;
  if (item.state & MFS_DEFAULT) state |= ODS_DEFAULT;
  DRAWITEMSTRUCT dis{ODT_MENU, 0, item.id, ODA_DRAWENTIRE, state, reinterpret_cast<HWND>(menu), dc, rect, item.data};
  // Fonts, colours or clipping the owner leaves in the DC would otherwise carry over to the items
  // drawn next.
  const int saved = SaveDC(dc);
  SendMessageW(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
  RestoreDC(dc, saved);
}

// Text with its '&' mark underlined; grayed text is embossed unless it sits on the highlight.
void DrawLabel(HDC dc, const std::u16string& text, RECT rect, UINT format, bool grayed, bool selected, bool bold) {
  if (text.empty()) return;
  SelectObject(dc, MenuFont(bold));
  SetBkMode(dc, TRANSPARENT);
  format |= DT_SINGLELINE | DT_VCENTER;
  const int length = static_cast<int>(text.size());
  // The light copy, one pixel right and down, must come first so that the gray text lands on top
  // of it and leaves just an edge showing.
  if (grayed && !selected) {
    RECT light = rect;
    ShiftRect(light, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawTextW(dc, text.c_str(), length, &light, format);
  }
  SetTextColor(dc, GetSysColor(grayed ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  DrawTextW(dc, text.c_str(), length, &rect, format);
}

// A bitmap handle drawn at the left of a rectangle, centred vertically.
void DrawBitmapAt(HDC dc, HBITMAP bitmap, const RECT& rect) {
  BITMAP bm{};
  if (GetObjectW(bitmap, sizeof bm, &bm) == 0) return;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, bitmap);
  // A 16-pixel bitmap in a row from 100 to 118 starts at 100 + (18 - 16) / 2 = 101. The bitmap
  // keeps its own size and is not scaled to the rectangle.
  const int y = rect.top + (rect.bottom - rect.top - bm.bmHeight) / 2;
  BitBlt(dc, rect.left, y, bm.bmWidth, bm.bmHeight, source, 0, 0, SRCCOPY);
  // The caller's bitmap has to leave the memory DC before the DC is deleted; it is not owned here.
  SelectObject(source, old);
  DeleteDC(source);
}

// The predefined bar pictures: the maximised document's system-menu icon and its buttons.
void DrawMenuGlyph(HDC dc, HBITMAP glyph, RECT rect) {
  InflateRect(&rect, -1, -2);
  if (glyph == HBMMENU_SYSTEM) {
    DrawFrameGlyph(dc, rect, FrameGlyph::Window, GetSysColor(COLOR_MENUTEXT));
    return;
  }
  DrawRaisedButton(dc, rect);
  // Any predefined value other than the close and minimize pictures ends up as Restore here.
  const FrameGlyph kind = glyph == HBMMENU_MBAR_CLOSE      ? FrameGlyph::Close
                          : glyph == HBMMENU_MBAR_MINIMIZE ? FrameGlyph::Minimize
                                                           : FrameGlyph::Restore;
  DrawFrameGlyph(dc, rect, kind, GetSysColor(COLOR_BTNTEXT));
}

}  // namespace

// The shift turns screen coordinates into those of the DC passed in. Separators show as plain bar
// colour.
void DrawMenuBarItems(HDC dc, HWND owner, const MenuLayout& bar, POINT shift) {
  FillSysColor(dc, Shifted(bar.bounds, shift), COLOR_MENU);
  for (const MenuItemView& item : bar.items) {
    const RECT r = Shifted(item.rect, shift);
    const bool hot = (item.state & MFS_HILITE) != 0;
    if (item.type & MFT_OWNERDRAW) {
      SendDrawItem(owner, dc, bar.menu, item, r, hot);
      continue;
    }
    if (item.type & MFT_SEPARATOR) continue;
    // Predefined pictures are numbers, not handles, so they must branch off before GetObjectW is
    // reached. They show neither a label nor the highlight.
    if (item.bitmap != nullptr && IsMenuGlyph(item.bitmap)) {
      DrawMenuGlyph(dc, item.bitmap, r);
      continue;
    }
    FillSysColor(dc, r, hot ? COLOR_HIGHLIGHT : COLOR_MENU);
    RECT text = r;
    if (item.bitmap != nullptr) {
      DrawBitmapAt(dc, item.bitmap, RECT{r.left + kMenuBarPadding, r.top, r.right, r.bottom});
      BITMAP bm{};
      if (GetObjectW(item.bitmap, sizeof bm, &bm) != 0) text.left += bm.bmWidth;
    }
    DrawLabel(dc, item.label, text, DT_CENTER, Grayed(item), hot, false);
  }
}

// The selected index counts separators too, and -1 matches no row.
void DrawPopupItems(HDC dc, HWND owner, const MenuLayout& popup, int selected, POINT shift) {
  FillSysColor(dc, Shifted(popup.bounds, shift), COLOR_MENU);
  for (std::size_t i = 0; i < popup.items.size(); ++i) {
    const MenuItemView& item = popup.items[i];
    const RECT r = Shifted(item.rect, shift);
    const bool isSelected = static_cast<int>(i) == selected;
    if (item.type & MFT_SEPARATOR) {
      // For a row from 40 to 49 the middle is 44, so the etched line takes the two pixels from 43
      // to 45.
      RECT line{r.left + 1, (r.top + r.bottom) / 2 - 1, r.right - 1, (r.top + r.bottom) / 2 + 1};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
      continue;
    }
    if (item.type & MFT_OWNERDRAW) {
      SendDrawItem(owner, dc, popup.menu, item, r, isSelected);
      continue;
    }
    FillSysColor(dc, r, isSelected ? COLOR_HIGHLIGHT : COLOR_MENU);
    // Graying wins over selection, so the check mark and arrow of a selected grayed item stay gray
    // on the highlight.
    const COLORREF ink = GetSysColor(Grayed(item) ? COLOR_GRAYTEXT : isSelected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    if (item.state & MFS_CHECKED) {
      const RECT box{r.left, r.top, r.left + kMenuCheckColumn, r.bottom};
      DrawFrameGlyph(dc, box, (item.type & MFT_RADIOCHECK) ? FrameGlyph::Bullet : FrameGlyph::Check, ink);
    }
    RECT text{r.left + kMenuCheckColumn, r.top, r.right - kMenuArrowColumn, r.bottom};
    if (item.bitmap != nullptr && !IsMenuGlyph(item.bitmap)) {
      DrawBitmapAt(dc, item.bitmap, text);
      BITMAP bm{};
      if (GetObjectW(item.bitmap, sizeof bm, &bm) != 0) text.left += bm.bmWidth;
    }
    const bool bold = (item.state & MFS_DEFAULT) != 0;
    DrawLabel(dc, item.label, text, DT_LEFT, Grayed(item), isSelected, bold);
    // acceleratorX counts from the row's left edge and is the same for all rows, which keeps the
    // accelerators in one column. DT_NOPREFIX draws an '&' in them as it is.
    const RECT accelerator{r.left + popup.acceleratorX, r.top, r.right - kMenuArrowColumn, r.bottom};
    DrawLabel(dc, item.accelerator, accelerator, DT_RIGHT | DT_NOPREFIX, Grayed(item), isSelected, bold);
    if (item.submenu != nullptr) {
      const RECT box{r.right - kMenuArrowColumn, r.top, r.right, r.bottom};
      DrawFrameGlyph(dc, box, FrameGlyph::Arrow, ink);
    }
  }
}

}  // namespace winapi::detail
