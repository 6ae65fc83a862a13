// Where dialogs open: the position the user left each one at (remembered in the
// preferences' table of 60 window positions, by the dialog's resource number) or centred
// over its parent. Also the scroll-bar stepping, one-line text measuring and the list-view
// change flags that the dialog manager's items use.
#pragma once

#include <cstdint>

#include "winapi/win_types.h"

namespace ui::framework {

inline constexpr int kRememberedPositions = 60;
inline constexpr int kPrefWindowPositions = 2;     // the table of remembered positions
inline constexpr int kPrefRestorePositions = 11;   // non-zero: dialogs reopen where they were

void RememberWindowPosition(HWND window, int16_t key);
void PlaceWindow(HWND window, int16_t key);
// Moves the window's top-left corner there only when more than 10 pixels of it would stay
// on the desktop both across and down.
void MoveWindowIfVisible(HWND window, int x, int y);
BOOL CentreWindowOver(HWND window, HWND other);

// Scroll-bar state and codes as the scroll-bar control keeps them.
struct ScrollState {
  int min, max, page, pos, trackPos;
};
inline constexpr int kScrollLineUp = 0, kScrollLineDown = 1, kScrollPageUp = 2, kScrollPageDown = 3,
                     kScrollThumbPosition = 4, kScrollThumbTrack = 5, kScrollTop = 6, kScrollBottom = 7,
                     kScrollEnd = 8;
// The position a scroll code asks for (the control clamps it).
int ScrollPositionForCode(const ScrollState& state, int code);
BOOL ScrollBarStep(HWND control, int16_t code);

// The width of a text as one line in the device context; 0 for a null text.
int TextWidthInDC(HDC dc, const char* text);

// The change flags a list dialog item keeps beside its list-view control, set by its
// notifications and read and cleared by the item.
struct ListItemChanges {
  uint8_t removed, added, deselected, selected, selectionChanged;
};
inline constexpr uint32_t kListItemSelected = 0x0002;  // the item state "selected"
enum class ListNotification { kDeleteItem, kInsertItem, kItemChanged, kOther };
// Applies one notification; `itemUnderCursor` tells whether an item lies under the mouse
// (asked only when an item lost its selection).
void ApplyListNotification(ListItemChanges& changes, ListNotification code, uint32_t newState,
                           uint32_t oldState, bool itemUnderCursor);
// The message filter of a list dialog item: a WM_NOTIFY from a list view whose window data
// (GWLP_USERDATA) holds its `ListItemChanges` sets the flags its notification stands for;
// when an item lost its selection, the item under the cursor is asked of the list view. Every
// other message, and a control without the record, changes nothing. Always answers 0.
LRESULT ListItemNotify(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

}  // namespace ui::framework
