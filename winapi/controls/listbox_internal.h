// The state of a list box window and the calls its message files share. A list box either
// stands alone (its parent gets notifications and owner-draw messages) or is the list of a
// combo box (style LBS_COMBOBOX): then it tells the combo box what happens, and owner-draw
// messages name the combo box.
#pragma once

#include <string>

#include "winapi/controls/list_items.h"
#include "winapi/gdi_types.h"
#include "winapi/win_types.h"

namespace winapi::detail {

struct ListBox {
  HWND self = nullptr;
  HWND combo = nullptr;  // the owning combo box, for a combo box's list
  ListItems items;
  int itemHeight = 0;   // of every item in a fixed-height list
  bool focused = false;
  bool tracking = false;       // the left button went down in the list and is still held
  int selectionAtPress = -1;   // what LBN_SELCHANGE compares with when tracking ends
  bool changedWhileTracking = false;
  std::u16string typed;  // type-ahead text and when it was last extended
  DWORD typedAt = 0;
  int wheelRest = 0;  // wheel movement not yet turned into lines
  bool scrollBar = false;  // made with WS_VSCROLL: the bar comes and goes as the items need it
  bool updatingScrollBar = false;
  bool scrollingWhileOpen = false;  // an open drop-down list lent the mouse to its scroll bar
};

ListBox* ListBoxOf(HWND hwnd);

DWORD ListStyle(const ListBox& lb);
bool OwnerDrawn(DWORD style);
bool HasStrings(DWORD style);
bool MultiSelect(DWORD style);

// Geometry: the height of an item, the item rectangle in client pixels (items above the top
// have negative tops), the item under a client y (-1 below the last), how many items fit
// from the top.
int ItemHeight(const ListBox& lb, int index);
RECT ItemRect(const ListBox& lb, int index);
int ItemAtY(const ListBox& lb, int y, bool* outside);
int VisibleCount(const ListBox& lb);
// The largest top index: the one that shows the last item at the bottom.
int LastTop(const ListBox& lb);
void SetTop(ListBox& lb, int top);
void EnsureVisible(ListBox& lb, int index);
// Sets the vertical scroll bar to the items, the top index and the list's height.
void UpdateScrollBar(ListBox& lb);
// After items, heights or the size changed: the top index kept in range, the bar, a repaint.
void ItemsChanged(ListBox& lb);

// Repaints one item, or all of them.
void RedrawItem(const ListBox& lb, int index);
void RedrawAll(const ListBox& lb);

// Tells the parent (or the owning combo box) of a change; LBN_SELCHANGE, LBN_DBLCLK and
// LBN_SELCANCEL only when the style asks for notifications.
void NotifyList(const ListBox& lb, WORD code);

// Selects one item in a single-selection list through LB_SETCURSEL, so that a subclass of
// the list sees every change and may refuse it; the caret and anchor follow.
void SelectSingle(ListBox& lb, int index);

// Input (listbox_input.cpp).
void ListMouseDown(ListBox& lb, int x, int y, WPARAM keys, bool doubleClick);
void ListMouseMove(ListBox& lb, int x, int y, WPARAM keys);
void ListMouseUp(ListBox& lb, int x, int y);
void ListKeyDown(ListBox& lb, int key);
void ListChar(ListBox& lb, char16_t c);
void ListWheel(ListBox& lb, int delta);
// WM_VSCROLL from the list's scroll bar.
void ListScroll(ListBox& lb, WORD code);

// Painting (listbox_paint.cpp).
void PaintList(ListBox& lb, HDC dc);

}  // namespace winapi::detail
