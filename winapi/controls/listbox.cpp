// The LISTBOX window procedure: the LB_* messages on the item store, item geometry and
// scrolling, owner-draw measuring and deleting, focus and notifications. Input and painting
// are in listbox_input.cpp and listbox_paint.cpp.
#include <algorithm>
#include <cstring>

#include "winapi/controls.h"
#include "winapi/controls/control_support.h"
#include "winapi/controls/combobox_internal.h"
#include "winapi/controls/listbox_internal.h"
#include "winapi/detail/text.h"
#include "winapi/gdi.h"
#include "winapi/owner_draw.h"
#include "winapi/user.h"

namespace winapi::detail {

namespace {

// The window whose parent gets owner-draw messages, and how the records name it.
struct OwnerInfo {
  HWND control;
  HWND parent;
  UINT type;
  UINT id;
};

// A combo box's list speaks for the combo box: the messages go to the combo's parent and carry the
// combo's type, id and handle, so the owner never has to know about the inner list window.
OwnerInfo Owner(const ListBox& lb) {
  const HWND control = lb.combo != nullptr ? lb.combo : lb.self;
  return OwnerInfo{control, GetParent(control), lb.combo != nullptr ? ODT_COMBOBOX : ODT_LISTBOX,
                   static_cast<UINT>(GetDlgCtrlID(control))};
}

// Measures in a borrowed window DC, putting the old font back before the DC is released. The
// result is at least 1 because FitIntegralHeight divides by the item height.
int FontHeight(HWND hwnd) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, ControlFont(hwnd));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return std::max<int>(tm.tmHeight, 1);
}

// Asks the owner for an item's height (itemID -1 asks for a combo box's selection field).
int MeasureItem(const ListBox& lb, int index, ULONG_PTR data, int fallback) {
  const OwnerInfo o = Owner(lb);
  // The fallback height is filled in beforehand, so an owner that leaves the record alone, or a
  // missing parent, yields that height. The clamp then keeps a zero answer from making rows with
  // no height.
  MEASUREITEMSTRUCT m{o.type, o.id, static_cast<UINT>(index), 0, static_cast<UINT>(fallback), data};
  RECT client{};
  GetClientRect(lb.self, &client);
  m.itemWidth = static_cast<UINT>(client.right);
  if (o.parent != nullptr) SendMessageW(o.parent, WM_MEASUREITEM, o.id, reinterpret_cast<LPARAM>(&m));
  return std::clamp<int>(static_cast<int>(m.itemHeight), 1, 32767);
}

// Must be called while the item is still in the store, because it reads the item's data from
// there. Items whose data is 0 are dropped without a message, as there is nothing for the owner to
// free.
void SendDeleteItem(const ListBox& lb, int index) {
  const ULONG_PTR data = lb.items.At(index).data;
  if (data == 0) return;
  const OwnerInfo o = Owner(lb);
  DELETEITEMSTRUCT d{o.type, o.id, static_cast<UINT>(index), o.control, data};
  if (o.parent != nullptr) SendMessageW(o.parent, WM_DELETEITEM, o.id, reinterpret_cast<LPARAM>(&d));
}

// Where a new item goes in a sorted list: by text, or by asking the owner (WM_COMPAREITEM)
// when the items have no text.
int SortedIndex(const ListBox& lb, const ListItem& item) {
  if (HasStrings(ListStyle(lb))) {
    return lb.items.SortedPosition([&](int i) { return CompareTextNoCase(item.text, lb.items.At(i).text); });
  }
  const OwnerInfo o = Owner(lb);
  return lb.items.SortedPosition([&](int i) {
    // The new item has no index yet, so it goes in as item 1 with id -1, and the existing item as
    // item 2. A negative answer therefore means the new one sorts first, as SortedPosition
    // expects.
    COMPAREITEMSTRUCT c{o.type, o.id, o.control, static_cast<UINT>(-1), item.data, static_cast<UINT>(i),
                        lb.items.At(i).data, 0};
    // Without an owner to ask, the new item always counts as later, which puts it at the end.
    if (o.parent == nullptr) return 1;
    return static_cast<int>(SendMessageW(o.parent, WM_COMPAREITEM, o.id, reinterpret_cast<LPARAM>(&c)));
  });
}

// What lParam means depends on the style: a text to copy for lists with strings, otherwise the
// item data itself. Items with strings start with data 0 until LB_SETITEMDATA sets it. `sorted`
// replaces the given index with the sorted position; LB_INSERTSTRING passes false and so keeps its
// position even in a sorted list.
LRESULT AddItem(ListBox& lb, int index, LPARAM lParam, bool sorted) {
  const DWORD style = ListStyle(lb);
  ListItem item;
  if (HasStrings(style)) {
    const auto* text = reinterpret_cast<const char16_t*>(lParam);
    if (text != nullptr) item.text.assign(text, Utf16Length(text));
  } else {
    item.data = static_cast<ULONG_PTR>(lParam);
  }
  if (sorted) index = SortedIndex(lb, item);
  if (index < -1 || index > lb.items.Count()) return LB_ERR;
  const int at = lb.items.Insert(index, std::move(item));
  // Measured after the insertion because the owner is told the item's final index. ItemsChanged
  // must follow, since the scroll range depends on this height.
  if (style & LBS_OWNERDRAWVARIABLE) lb.items.At(at).height = MeasureItem(lb, at, lb.items.At(at).data, lb.itemHeight);
  ItemsChanged(lb);
  return at;
}

LRESULT DeleteItem(ListBox& lb, int index) {
  if (!lb.items.Valid(index)) return LB_ERR;
  // The owner hears of the item before it is removed, while the index and data still match the
  // store.
  SendDeleteItem(lb, index);
  lb.items.Remove(index);
  ItemsChanged(lb);
  return lb.items.Count();
}

void DeleteAll(ListBox& lb) {
  // All the owner messages go out before the store is emptied, so each index sent is still the
  // item's own.
  for (int i = 0; i < lb.items.Count(); ++i) SendDeleteItem(lb, i);
  lb.items.Clear();
  ItemsChanged(lb);
}

// The message carries no buffer size, so the caller must provide room for the length from
// LB_GETTEXTLEN plus a terminator. Lists without strings copy the raw item data instead and return
// its size in bytes.
LRESULT CopyText(const ListBox& lb, int index, LPARAM buffer) {
  if (!lb.items.Valid(index) || buffer == 0) return LB_ERR;
  const ListItem& item = lb.items.At(index);
  if (!HasStrings(ListStyle(lb))) {
    std::memcpy(reinterpret_cast<void*>(buffer), &item.data, sizeof item.data);
    return sizeof item.data;
  }
  auto* out = reinterpret_cast<char16_t*>(buffer);
  std::copy(item.text.begin(), item.text.end(), out);
  out[item.text.size()] = 0;
  return static_cast<LRESULT>(item.text.size());
}

LRESULT Find(const ListBox& lb, WPARAM after, LPARAM what, bool exact) {
  // Going through the signed INT_PTR keeps a WPARAM of -1 as -1, which starts the search at the
  // first item.
  const int start = static_cast<int>(static_cast<INT_PTR>(after));
  if (!HasStrings(ListStyle(lb))) {
    const int found = lb.items.FindData(start, static_cast<ULONG_PTR>(what));
    return found < 0 ? LB_ERR : found;
  }
  const auto* text = reinterpret_cast<const char16_t*>(what);
  const int found = lb.items.FindText(start, std::u16string_view(text, Utf16Length(text)), exact);
  return found < 0 ? LB_ERR : found;
}

// The selection change of LB_SETCURSEL, without notification.
LRESULT SetListCurSel(ListBox& lb, int index) {
  if (MultiSelect(ListStyle(lb))) return LB_ERR;
  const int old = lb.items.FirstSelected();
  // An index of -1 is the way to clear the selection, yet it returns LB_ERR like any invalid
  // index. The caret and anchor stay where they were.
  if (index < 0 || !lb.items.Valid(index)) {
    lb.items.SelectOnly(-1);
    RedrawItem(lb, old);
    return LB_ERR;
  }
  lb.items.SelectOnly(index);
  const int oldCaret = lb.items.caret;
  lb.items.caret = lb.items.anchor = index;
  // The old selection, the old caret and the new item may be three different rows, and each
  // changes its look. RedrawItem ignores a negative index, so a list with no earlier selection
  // needs no check here.
  RedrawItem(lb, old);
  RedrawItem(lb, oldCaret);
  RedrawItem(lb, index);
  EnsureVisible(lb, index);
  return index;
}

// Index -1 applies to all items and leaves the caret alone; a single index also moves the caret
// and anchor to that item.
LRESULT SetSel(ListBox& lb, bool select, int index) {
  if (!MultiSelect(ListStyle(lb))) return LB_ERR;
  if (index == -1) {
    lb.items.SetRange(0, lb.items.Count() - 1, select);
  } else {
    if (!lb.items.Valid(index)) return LB_ERR;
    lb.items.At(index).selected = select;
    lb.items.caret = lb.items.anchor = index;
  }
  RedrawAll(lb);
  return LB_OKAY;
}

LRESULT SelectRange(ListBox& lb, int first, int last, bool select) {
  if (!MultiSelect(ListStyle(lb))) return LB_ERR;
  lb.items.SetRange(first, last, select);
  RedrawAll(lb);
  return LB_OKAY;
}

LRESULT GetItemRect(const ListBox& lb, int index, LPARAM out) {
  // Index 0 is accepted for an empty list too; ItemRect then gives the place the first item would
  // take.
  if (out == 0 || (!lb.items.Valid(index) && !(index == 0 && lb.items.Count() == 0))) return LB_ERR;
  *reinterpret_cast<RECT*>(out) = ItemRect(lb, index);
  return LB_OKAY;
}

LRESULT SetListItemHeight(ListBox& lb, int index, int height) {
  if (height <= 0 || height > 255) return LB_ERR;
  // With variable heights only the given item changes; otherwise `index` is ignored and the one
  // shared height changes for all rows.
  if (ListStyle(lb) & LBS_OWNERDRAWVARIABLE) {
    if (!lb.items.Valid(index)) return LB_ERR;
    lb.items.At(index).height = height;
  } else {
    lb.itemHeight = height;
  }
  ItemsChanged(lb);
  return LB_OKAY;
}

// Fits a stand-alone list to whole items unless the style says otherwise.
void FitIntegralHeight(const ListBox& lb) {
  const DWORD style = ListStyle(lb);
  if (lb.combo != nullptr || (style & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE))) return;
  RECT client{};
  GetClientRect(lb.self, &client);
  // The part of the client area left over below the last whole row. A client height of 100 with
  // rows of 16 leaves 4, so the window shrinks by 4 and shows six full rows. A list lower than one
  // row is left alone, as it would shrink to nothing.
  const int extra = client.bottom % lb.itemHeight;
  if (extra == 0 || client.bottom < lb.itemHeight) return;
  RECT window{};
  GetWindowRect(lb.self, &window);
  SetWindowPos(lb.self, nullptr, 0, 0, window.right - window.left, window.bottom - window.top - extra,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // The state is created before the default handling, so messages sent from then on find it; any
    // that arrive earlier get a null ListBox and go to the default procedure.
    auto* lb = new ListBox;
    lb->self = hwnd;
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    // Only a list with the LBS_COMBOBOX style reads the creation parameter as its combo box; for a
    // plain list the parameter may be anything.
    if (static_cast<DWORD>(cs->style) & LBS_COMBOBOX) lb->combo = static_cast<HWND>(cs->lpCreateParams);
    // Whether the list may scroll is kept from the creation style, because SetScrollInfo can hide
    // the bar later and UpdateScrollBar must still be able to bring it back.
    lb->scrollBar = (static_cast<DWORD>(cs->style) & WS_VSCROLL) != 0;
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(lb));
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  ListBox* lb = ListBoxOf(hwnd);
  if (lb == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  ListBox& l = *lb;
  const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
  switch (message) {
    case WM_CREATE:
      l.itemHeight = FontHeight(hwnd);
      // Fixed owner-drawn lists ask once for a height that serves every row, with the font height
      // as the fallback. It has to be known before FitIntegralHeight uses it.
      if (ListStyle(l) & LBS_OWNERDRAWFIXED) l.itemHeight = MeasureItem(l, 0, 0, l.itemHeight);
      FitIntegralHeight(l);
      return 0;
    case WM_DESTROY:
      // Done here and not at WM_NCDESTROY, so that the owner gets its WM_DELETEITEM messages while
      // the list window and its state still exist.
      DeleteAll(l);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, 0, 0);
      delete lb;
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      SetControlFont(hwnd, reinterpret_cast<HFONT>(wParam), static_cast<BOOL>(LOWORD(lParam)));
      // Owner-drawn lists keep the height their owner chose; the others follow the new font.
      if (!OwnerDrawn(ListStyle(l))) l.itemHeight = FontHeight(hwnd);
      ItemsChanged(l);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(ControlFont(hwnd));
    case WM_SETFOCUS:
      l.focused = true;
      // A caret of -1 redraws row 0, the same row that LB_GETCARETINDEX reports for it.
      RedrawItem(l, std::max(l.items.caret, 0));
      NotifyList(l, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      l.focused = false;
      RedrawItem(l, std::max(l.items.caret, 0));
      NotifyList(l, LBN_KILLFOCUS);
      return 0;
    case WM_ENABLE: RedrawAll(l); return 0;
    // A new client height changes how far the list can scroll, so the top item and the scroll bar
    // are worked out again.
    case WM_SIZE: ItemsChanged(l); return 0;
    case WM_VSCROLL: ListScroll(l, LOWORD(wParam)); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      PaintList(l, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_MOUSEACTIVATE:
      // Keeps a click in the list from activating its window, so activation stays where it was
      // while the list is open.
      if (l.combo != nullptr) return MA_NOACTIVATE;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      ListMouseDown(l, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), wParam, message == WM_LBUTTONDBLCLK);
      return 0;
    case WM_MOUSEMOVE: ListMouseMove(l, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), wParam); return 0;
    case WM_LBUTTONUP: ListMouseUp(l, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_CAPTURECHANGED:
      // Whoever takes the capture ends the current drag. For a combo box's list, the loss also
      // closes the list, unless it was its own scroll bar that held the mouse.
      l.tracking = false;
      // The scroll bar of an open list gives the mouse back when its press is over.
      if (l.scrollingWhileOpen && lParam == 0 && IsWindowVisible(hwnd)) {
        l.scrollingWhileOpen = false;
        SetCapture(hwnd);
        return 0;
      }
      l.scrollingWhileOpen = false;
      if (l.combo != nullptr) ComboCloseUp(l.combo, false);
      return 0;
    case WM_MOUSEWHEEL: ListWheel(l, GET_WHEEL_DELTA_WPARAM(wParam)); return 0;
    case WM_KEYDOWN: ListKeyDown(l, static_cast<int>(wParam)); return 0;
    case WM_CHAR: ListChar(l, static_cast<char16_t>(wParam)); return 0;

    case LB_ADDSTRING: return AddItem(l, -1, lParam, (ListStyle(l) & LBS_SORT) != 0);
    case LB_INSERTSTRING: return AddItem(l, index, lParam, false);
    case LB_DELETESTRING: return DeleteItem(l, index);
    case LB_RESETCONTENT: DeleteAll(l); return LB_OKAY;
    case LB_INITSTORAGE: return static_cast<LRESULT>(l.items.Count()) + static_cast<LRESULT>(wParam);
    case LB_GETCOUNT: return l.items.Count();
    case LB_GETCURSEL: {
      // In multiple-selection lists the current item is the caret, whether or not it is selected;
      // in single-selection lists it is the selected one.
      const int current = MultiSelect(ListStyle(l)) ? l.items.caret : l.items.FirstSelected();
      return current < 0 ? LB_ERR : current;
    }
    case LB_SETCURSEL:
      return SetListCurSel(l, index);
    case LB_GETSEL:
      if (!l.items.Valid(index)) return LB_ERR;
      return l.items.At(index).selected ? 1 : 0;
    case LB_SETSEL: return SetSel(l, wParam != 0, static_cast<int>(lParam));
    case LB_GETSELCOUNT: return MultiSelect(ListStyle(l)) ? l.items.SelectedCount() : LB_ERR;
    case LB_GETSELITEMS: {
      if (!MultiSelect(ListStyle(l)) || lParam == 0) return LB_ERR;
      const std::vector<int> selected = l.items.SelectedItems();
      // Never writes more entries than the caller's array holds, which is given in wParam; the
      // return value is the number written.
      const std::size_t n = std::min<std::size_t>(selected.size(), wParam);
      auto* out = reinterpret_cast<INT*>(lParam);
      std::copy_n(selected.begin(), n, out);
      return static_cast<LRESULT>(n);
    }
    // Both ends travel in the 16-bit halves of lParam, so this form reaches items up to 65535;
    // LB_SELITEMRANGEEX takes full integers.
    case LB_SELITEMRANGE: return SelectRange(l, LOWORD(lParam), HIWORD(lParam), wParam != 0);
    case LB_SELITEMRANGEEX: {
      const int last = static_cast<int>(lParam);
      // The order of the ends carries the choice: 2 to 5 selects items 2 through 5, while 5 to 2
      // clears the same items.
      return index <= last ? SelectRange(l, index, last, true) : SelectRange(l, last, index, false);
    }
    case LB_GETTEXT: return CopyText(l, index, lParam);
    case LB_GETTEXTLEN:
      if (!l.items.Valid(index)) return LB_ERR;
      return HasStrings(ListStyle(l)) ? static_cast<LRESULT>(l.items.At(index).text.size())
                                      : static_cast<LRESULT>(sizeof(ULONG_PTR));
    case LB_FINDSTRING: return Find(l, wParam, lParam, false);
    case LB_FINDSTRINGEXACT: return Find(l, wParam, lParam, true);
    case LB_SELECTSTRING: {
      if (MultiSelect(ListStyle(l))) return LB_ERR;
      const LRESULT found = Find(l, wParam, lParam, false);
      // The selection goes through the window's own message, so a subclass procedure sees it as it
      // would a direct LB_SETCURSEL.
      return found == LB_ERR ? LB_ERR : SendMessageW(hwnd, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
    }
    case LB_GETITEMDATA:
      if (!l.items.Valid(index)) return LB_ERR;
      return static_cast<LRESULT>(l.items.At(index).data);
    case LB_SETITEMDATA:
      if (!l.items.Valid(index)) return LB_ERR;
      l.items.At(index).data = static_cast<ULONG_PTR>(lParam);
      return LB_OKAY;
    case LB_GETTOPINDEX: return l.items.top;
    case LB_SETTOPINDEX:
      if (!l.items.Valid(index) && !(index == 0 && l.items.Count() == 0)) return LB_ERR;
      SetTop(l, index);
      return LB_OKAY;
    case LB_GETITEMHEIGHT:
      if ((ListStyle(l) & LBS_OWNERDRAWVARIABLE) && !l.items.Valid(index)) return LB_ERR;
      return ItemHeight(l, index);
    case LB_SETITEMHEIGHT:
      return SetListItemHeight(l, index, LOWORD(lParam));
    case LB_GETITEMRECT: return GetItemRect(l, index, lParam);
    case LB_ITEMFROMPOINT: {
      bool outside = false;
      int found = ItemAtY(l, GET_Y_LPARAM(lParam), &outside);
      RECT client{};
      GetClientRect(hwnd, &client);
      const int x = GET_X_LPARAM(lParam);
      if (x < 0 || x >= client.right) outside = true;
      // A point below the last item reports that last item, or 0 for an empty list. The high word
      // still marks it as outside, because ItemAtY has set the flag.
      if (found < 0) found = std::max(l.items.Count() - 1, 0);
      return MAKELONG(static_cast<WORD>(found), outside ? 1 : 0);
    }
    // With items but no caret yet, the answer is 0; LB_ERR is left for the empty list.
    case LB_GETCARETINDEX: return l.items.caret < 0 ? (l.items.Count() > 0 ? 0 : LB_ERR) : l.items.caret;
    case LB_SETCARETINDEX: {
      if (!l.items.Valid(index)) return LB_ERR;
      const int old = l.items.caret;
      l.items.caret = index;
      RedrawItem(l, old);
      RedrawItem(l, index);
      EnsureVisible(l, index);
      return LB_OKAY;
    }
    case LB_GETANCHORINDEX: return l.items.anchor;
    case LB_SETANCHORINDEX:
      if (!l.items.Valid(index)) return LB_ERR;
      l.items.anchor = index;
      return LB_OKAY;
    default: break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

ListBox* ListBoxOf(HWND hwnd) { return reinterpret_cast<ListBox*>(GetWindowLongPtrW(hwnd, 0)); }

DWORD ListStyle(const ListBox& lb) { return static_cast<DWORD>(GetWindowLongW(lb.self, GWL_STYLE)); }
bool OwnerDrawn(DWORD style) { return (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
bool HasStrings(DWORD style) { return !OwnerDrawn(style) || (style & LBS_HASSTRINGS) != 0; }
bool MultiSelect(DWORD style) { return (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

int ItemHeight(const ListBox& lb, int index) {
  if ((ListStyle(lb) & LBS_OWNERDRAWVARIABLE) && lb.items.Valid(index)) return lb.items.At(index).height;
  return lb.itemHeight;
}

// Coordinates are relative to the client area with the top item at y 0, so rows above it come out
// negative. Variable heights are summed from the top item to `index`, and only one of the two
// loops runs. With rows of 16 and top 3, item 5 starts at 32 and item 1 at -32.
RECT ItemRect(const ListBox& lb, int index) {
  RECT client{};
  GetClientRect(lb.self, &client);
  int y = 0;
  if (ListStyle(lb) & LBS_OWNERDRAWVARIABLE) {
    for (int i = lb.items.top; i < index; ++i) y += ItemHeight(lb, i);
    for (int i = index; i < lb.items.top; ++i) y -= ItemHeight(lb, i);
  } else {
    y = (index - lb.items.top) * lb.itemHeight;
  }
  return RECT{0, y, client.right, y + ItemHeight(lb, index)};
}

int ItemAtY(const ListBox& lb, int y, bool* outside) {
  RECT client{};
  GetClientRect(lb.self, &client);
  *outside = y < 0 || y >= client.bottom;
  const int n = lb.items.Count();
  // Above the client area the answer is the item just before the top one, or item 0 when the list
  // is already at its start.
  if (y < 0) return n == 0 ? -1 : std::max(lb.items.top - 1, 0);
  int top = 0;
  for (int i = lb.items.top; i < n; ++i) {
    const int h = ItemHeight(lb, i);
    if (y < top + h) return i;
    top += h;
  }
  *outside = true;
  return -1;
}

int VisibleCount(const ListBox& lb) {
  RECT client{};
  GetClientRect(lb.self, &client);
  int count = 0;
  int y = 0;
  for (int i = lb.items.top; i < lb.items.Count(); ++i) {
    y += ItemHeight(lb, i);
    if (y > client.bottom) break;
    ++count;
  }
  // When no item fits whole, the one partly shown still counts, so that paging moves.
  return std::max(count, 1);
}

// The greatest top index that still fills the view, found by adding heights from the last item
// upwards. Ten rows of 16 in a client height of 100: six rows take 96 and a seventh would need
// 112, so the result is 4. When even the last item does not fit whole, that item is the answer; an
// empty list gives 0.
int LastTop(const ListBox& lb) {
  RECT client{};
  GetClientRect(lb.self, &client);
  int lastTop = lb.items.Count();
  for (int y = 0; lastTop > 0;) {
    y += ItemHeight(lb, lastTop - 1);
    if (y > client.bottom) break;
    --lastTop;
  }
  return std::min(lastTop, std::max(lb.items.Count() - 1, 0));
}

void SetTop(ListBox& lb, int top) {
  // Every change of the top index by scrolling passes this clamp, so callers may hand in values
  // beyond either end.
  top = std::clamp(top, 0, LastTop(lb));
  if (top == lb.items.top) return;
  lb.items.top = top;
  UpdateScrollBar(lb);
  RedrawAll(lb);
}

void UpdateScrollBar(ListBox& lb) {
  if (!lb.scrollBar || lb.updatingScrollBar) return;
  // A page is what the list shows scrolled to its end, so that a list whose items all fit has
  // nothing to scroll and its bar goes (or is disabled, with LBS_DISABLENOSCROLL).
  const int count = lb.items.Count();
  // The position can reach the range's maximum minus page plus 1, which equals LastTop: ten items
  // with LastTop 4 give range 0 to 9 and page 6, and 9 - 6 + 1 is 4.
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(count - 1, 0),
                  static_cast<UINT>(count - LastTop(lb)), lb.items.top, 0};
  if (ListStyle(lb) & LBS_DISABLENOSCROLL) info.fMask |= SIF_DISABLENOSCROLL;
  // Showing or hiding the bar resizes the client area, and the resulting WM_SIZE leads back here
  // through ItemsChanged. The flag stops that inner call from recursing.
  lb.updatingScrollBar = true;
  SetScrollInfo(lb.self, SB_VERT, &info, TRUE);
  lb.updatingScrollBar = false;
}

// To be called after any change to the items, their heights or the client size. SetTop pulls the
// top index back into range, but returns early when it is unchanged, so the bar and the drawing
// are refreshed here in any case.
void ItemsChanged(ListBox& lb) {
  SetTop(lb, lb.items.top);
  UpdateScrollBar(lb);
  RedrawAll(lb);
}

void EnsureVisible(ListBox& lb, int index) {
  if (!lb.items.Valid(index)) return;
  if (index < lb.items.top) {
    SetTop(lb, index);
    return;
  }
  RECT client{};
  GetClientRect(lb.self, &client);
  // Tries later tops until the item's bottom is in view, then sets the one found.
  const int old = lb.items.top;
  // The top index is moved for real during the search because ItemRect measures from it. With rows
  // of 16, a client height of 100 and item 7 wanted from top 0, its bottom goes 128, 112, 96, and
  // the search stops at top 2.
  int top = old;
  while (top < index && ItemRect(lb, index).bottom > client.bottom) lb.items.top = ++top;
  // Puts the old value back first; otherwise SetTop would see no change and skip the scroll bar
  // and the redraw.
  lb.items.top = old;
  SetTop(lb, top);
}

void RedrawItem(const ListBox& lb, int index) {
  if (index < 0) return;
  const RECT r = ItemRect(lb, index);
  InvalidateRect(lb.self, &r, TRUE);
}

void RedrawAll(const ListBox& lb) { InvalidateRect(lb.self, nullptr, TRUE); }

void NotifyList(const ListBox& lb, WORD code) {
  // A combo box gets every code from its list, whatever the LBS_NOTIFY style says, since it has to
  // follow the list's state itself.
  if (lb.combo != nullptr) {
    const WORD id = static_cast<WORD>(GetDlgCtrlID(lb.self));
    SendMessageW(lb.combo, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(lb.self));
    return;
  }
  // A stand-alone list sends selection changes, double clicks and cancels only with LBS_NOTIFY;
  // other codes, such as those for focus, go to the parent regardless.
  const bool asked = code != LBN_SELCHANGE && code != LBN_DBLCLK && code != LBN_SELCANCEL;
  if (asked || (ListStyle(lb) & LBS_NOTIFY)) NotifyParent(lb.self, code);
}

void SelectSingle(ListBox& lb, int index) {
  if (lb.items.Valid(index)) SendMessageW(lb.self, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void RegisterListBoxClass() { RegisterControlClass(u"ListBox", ListBoxProc); }

// A combo box's list: the same procedure, told apart by its LBS_COMBOBOX style.
void RegisterComboListClass() { RegisterControlClass(u"ComboLBox", ListBoxProc); }

}  // namespace winapi::detail
