// Painting a list box: the parent's colours (WM_CTLCOLORLISTBOX), items in the highlight
// colours when selected, grey when the list is disabled, and the focus rectangle on the caret
// item. Owner-drawn lists hand each item to the owner with WM_DRAWITEM.
#include <algorithm>

#include "winapi/controls.h"
#include "winapi/controls/control_support.h"
#include "winapi/controls/listbox_internal.h"
#include "winapi/gdi.h"
#include "winapi/owner_draw.h"
#include "winapi/user.h"

namespace winapi::detail {

namespace {

constexpr int kListTextIndent = 2;

// The background brush, with text and background colours set on the context. A combo box's
// list asks the combo box, which asks its own parent.
HBRUSH ListColors(const ListBox& lb, HDC dc) {
  if (lb.combo == nullptr) return PrepareControlColors(lb.self, dc, WM_CTLCOLORLISTBOX);
  LRESULT brush = SendMessageW(lb.combo, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc),
                               reinterpret_cast<LPARAM>(lb.self));
  if (brush == 0) brush = DefWindowProcW(lb.self, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), 0);
  return reinterpret_cast<HBRUSH>(brush);
}

void OwnerDrawItem(const ListBox& lb, HDC dc, int index, const RECT& rect, bool enabled, bool focus) {
  const HWND control = lb.combo != nullptr ? lb.combo : lb.self;
  HWND parent = GetParent(control);
  if (parent == nullptr) return;
  DRAWITEMSTRUCT d{};
  d.CtlType = lb.combo != nullptr ? ODT_COMBOBOX : ODT_LISTBOX;
  d.CtlID = static_cast<UINT>(GetDlgCtrlID(control));
  d.itemID = static_cast<UINT>(index);
  d.itemAction = index < 0 ? ODA_FOCUS : ODA_DRAWENTIRE;
  if (lb.items.Valid(index) && lb.items.At(index).selected) d.itemState |= ODS_SELECTED;
  if (focus) d.itemState |= ODS_FOCUS;
  if (!enabled) d.itemState |= ODS_DISABLED;
  d.hwndItem = control;
  d.hDC = dc;
  d.rcItem = rect;
  d.itemData = lb.items.Valid(index) ? lb.items.At(index).data : 0;
  const int saved = SaveDC(dc);
  SendMessageW(parent, WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
  RestoreDC(dc, saved);
}

void DrawTextItem(const ListBox& lb, HDC dc, int index, RECT rect, bool enabled, COLORREF text) {
  const ListItem& item = lb.items.At(index);
  if (item.selected) {
    FillRect(dc, &rect, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    SetTextColor(dc, enabled ? text : GetSysColor(COLOR_GRAYTEXT));
  }
  rect.left += kListTextIndent;
  DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &rect,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

}  // namespace

void PaintList(ListBox& lb, HDC dc) {
  RECT client{};
  GetClientRect(lb.self, &client);
  HBRUSH background = ListColors(lb, dc);
  const COLORREF text = GetTextColor(dc);
  FillRect(dc, &client, background);
  const bool enabled = IsWindowEnabled(lb.combo != nullptr ? lb.combo : lb.self) != FALSE;
  const bool ownerDrawn = OwnerDrawn(ListStyle(lb));
  // The focus rectangle is the stand-alone list's; in a combo box the field shows the focus.
  const bool showFocus = lb.focused && lb.combo == nullptr;
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(lb.combo != nullptr ? lb.combo : lb.self));
  SetBkMode(dc, TRANSPARENT);
  for (int i = lb.items.top; i < lb.items.Count(); ++i) {
    const RECT r = ItemRect(lb, i);
    if (r.top >= client.bottom) break;
    // Before any item was chosen, the focus shows on the first one.
    const bool focus = showFocus && i == std::max(lb.items.caret, 0);
    if (ownerDrawn) {
      OwnerDrawItem(lb, dc, i, r, enabled, focus);
      continue;
    }
    DrawTextItem(lb, dc, i, r, enabled, text);
    if (focus) DrawFocusRect(dc, &r);
  }
  // An empty list that has the focus shows where the first item would go.
  if (showFocus && lb.items.Count() == 0) {
    const RECT r{0, 0, client.right, std::min<LONG>(lb.itemHeight, client.bottom)};
    if (ownerDrawn) {
      OwnerDrawItem(lb, dc, -1, r, enabled, true);
    } else {
      DrawFocusRect(dc, &r);
    }
  }
  SelectObject(dc, oldFont);
}

}  // namespace winapi::detail
