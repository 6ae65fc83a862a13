// The state of a combo box window and the calls its files share. A combo box keeps its items
// in a list box of its own (the "ComboLBox" class): a popup shown below the field while the
// list is dropped down, or a child below the edit field of a simple combo box. Drop-down and
// simple combo boxes type into an EDIT child; a drop-down list shows the selection itself.
#pragma once

#include <string>

#include "winapi/gdi_types.h"
#include "winapi/user.h"
#include "winapi/win_types.h"

namespace winapi::detail {

constexpr int kComboListId = 1000;
constexpr int kComboEditId = 1001;

struct ComboBox {
  HWND self = nullptr;
  HWND list = nullptr;
  HWND edit = nullptr;  // null for a drop-down list
  int fieldItemHeight = 0;  // height of the item shown in the selection field
  int droppedHeight = 0;    // field and open list together, as the window was sized
  int droppedWidth = 0;     // the open list's width when wider than the combo box
  bool dropped = false;
  bool extendedUI = false;
  bool focused = false;
  int selectionAtDrop = -1;  // restored when the open list is cancelled
  int reported = -1;         // the selection the parent last heard of
  WNDPROC editProc = nullptr;  // the edit field's own procedure, under the combo box's
  bool settingText = false;    // the combo box itself is changing the edit's text
};

ComboBox* ComboBoxOf(HWND hwnd);
DWORD ComboKind(HWND combo);  // CBS_SIMPLE, CBS_DROPDOWN or CBS_DROPDOWNLIST

// The parts of the combo box's client area: the selection field (inside the border) and the
// drop-down button (empty for a simple combo box).
int FieldHeight(const ComboBox& cb);
RECT FieldRect(const ComboBox& cb);
RECT ButtonRect(const ComboBox& cb);

// Places the edit field and a simple combo box's list.
void LayoutParts(const ComboBox& cb);
// Paints the border, the selection field (of a drop-down list) and the button.
void PaintCombo(ComboBox& cb, HDC dc);

// The text of an item (empty for items without text).
std::u16string ComboItemText(const ComboBox& cb, int index);

// The combo box (or its edit field) gained or lost the focus; `next` is the window that takes it.
void ComboFocusGained(ComboBox& cb);
void ComboFocusLost(ComboBox& cb, HWND next);

// The edit field (combobox_edit.cpp): made and put under the combo box's procedure
// (cb.edit stays null when it cannot be made); shown a text
// chosen in the list; its typed text matched to an item when the list closes; its
// notifications turned into the combo box's; CB_LIMITTEXT, CB_GETEDITSEL and CB_SETEDITSEL.
void CreateComboEdit(ComboBox& cb, const CREATESTRUCTW& cs);
void SetEditText(ComboBox& cb, const std::u16string& text);
void MatchEditText(ComboBox& cb);
// The open list shows the item named by the edit field's text, or else the first that starts
// with it.
void ShowTypedInList(const ComboBox& cb);
void EditNotification(ComboBox& cb, WORD code);
LRESULT EditLimitText(const ComboBox& cb, WPARAM limit);
LRESULT EditGetSel(const ComboBox& cb, WPARAM start, LPARAM end);
LRESULT EditSetSel(const ComboBox& cb, LPARAM range);

// Closes the drop-down list: `accept` keeps the list's selection (a click on an item, Enter),
// otherwise the selection made before the list opened comes back.
void ComboCloseUp(HWND combo, bool accept);

}  // namespace winapi::detail
