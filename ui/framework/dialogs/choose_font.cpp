/*
 * Runs a modal dialog that lets the user pick among the font names collected in a ChooseFontState.
 * A caller resets the state, adds names and then runs the dialog; the dialog procedure fills the
 * list, follows clicks and, on OK, writes the flags back into the same state. While the dialog is
 * open, `openState` points at the caller's state, so only one dialog can run at a time. Each row
 * carries the position at which its name was added, which ties the sorted list back to the
 * caller's order.
 */
#include "ui/framework/dialogs/choose_font.h"

#include <algorithm>

#include "bytes/utf.h"
#include "ui/framework/app/application.h"
#include "ui/framework/dialogs/item_support.h"
#include "ui/framework/work/progress_window.h"
#include "winapi/controls.h"
#include "winapi/controls/header.h"
#include "winapi/controls/listview.h"
#include "winapi/dialog.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

// A list view keeps its check box as a state image: image 1 is the empty box (0x1000) and image 2
// the checked one (0x2000).
constexpr UINT kChecked = INDEXTOSTATEIMAGEMASK(2), kUnchecked = INDEXTOSTATEIMAGEMASK(1);
constexpr size_t kNameLimit = 259;

// The dialog open at the moment (one at a time) and the row clicked last.
ChooseFontState* openState = nullptr;
int lastClicked = 0;

HWND List(HWND dialog) { return GetDlgItem(dialog, kChooseFontList); }
int RowCount(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

// Only the bits in `mask` change. Row -1 addresses all rows at once, which "Select All" and the
// initial checking use.
void SetRowState(HWND list, int row, UINT state, UINT mask) {
  LVITEMW item{};
  item.state = state;
  item.stateMask = mask;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}
bool RowChecked(HWND list, int row) {
  return (SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) ==
         kChecked;
}
// The selection mark is set along with the selected state because Open takes the dialog's answer
// from the mark.
void SelectAndFocus(HWND list, int row) {
  SetRowState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SendMessageW(list, LVM_SETSELECTIONMARK, 0, row);
}
// The position of a row's name among the names as added (kept in the row's parameter).
int NameIndexOf(HWND list, int row) {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  return SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) ? static_cast<int>(item.lParam) : -1;
}
bool ListHasCheckBoxes(HWND list) {
  return (SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_CHECKBOXES) != 0;
}

void InitFontDialog(HWND dialog, ChooseFontState& state) {
  openState = &state;
  lastClicked = 0;
  HWND list = List(dialog);
  EnsureListColumn(list);
  for (size_t i = 0; i < state.names.size(); ++i) {
    // Only the text shown in the row is cut; the full name stays in the state, and Open compares
    // the full names.
    std::u16string text = bytes::Utf8ToUtf16(state.names[i].substr(0, kNameLimit));
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = static_cast<int>(i);
    item.pszText = text.data();
    // A sorted list may put the row somewhere other than `iItem`, so the position in `names`
    // travels with the row.
    item.lParam = static_cast<LPARAM>(i);
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  // This gives the dialog a selection mark from the start, so OK works without a click. Row 0 is
  // the first in the list's order, not necessarily the first name added.
  SelectAndFocus(list, 0);
  if (!state.title.empty()) SetWindowTextW(dialog, reinterpret_cast<LPCWSTR>(bytes::Utf8ToUtf16(state.title).c_str()));
  RECT client;
  GetClientRect(list, &client);
  SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, client.right);
  if (state.checkBoxes) {
    HWND selectAll = GetDlgItem(dialog, kChooseFontSelectAll);
    ShowWindow(selectAll, SW_SHOW);
    CheckDlgButton(dialog, kChooseFontSelectAll, state.multiple ? BST_CHECKED : BST_UNCHECKED);
    // The style has to come before the check marks below, because turning it on gives the rows
    // their empty boxes.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    if (state.multiple) {
      SetRowState(list, -1, kChecked, LVIS_STATEIMAGEMASK);
    } else {
      // In single mode the button stays visible but cannot be used, as it would check several
      // rows.
      EnableWindow(selectAll, FALSE);
    }
  }
  SetFocus(list);
}

void Clicked(HWND dialog, const NMITEMACTIVATE& click) {
  HWND list = List(dialog);
  const int row = click.iItem;
  // A click below or beside the rows would leave nothing selected, so the row clicked last is
  // selected again.
  if (row < 0) {
    SelectAndFocus(list, lastClicked);
    return;
  }
  RECT icon{};
  // LVM_GETITEMRECT reads the wanted part of the row from `left` before it overwrites the
  // rectangle.
  icon.left = LVIR_ICON;
  SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&icon));
  // Without an icon the rectangle has no width, so the area that counts as the box is made up from
  // the row's left edge. An icon rectangle with left = right = 22 becomes 0 to 19; if right is 0,
  // the width of a small icon is used.
  if (icon.right <= icon.left) {
    icon.right = icon.right == 0 ? GetSystemMetrics(SM_CXSMICON) : icon.right - 3;
    icon.left = 0;
  }
  const bool inside = click.ptAction.x >= icon.left && click.ptAction.x < icon.right &&
                      click.ptAction.y >= icon.top && click.ptAction.y < icon.bottom;
  // Single mode clears the other rows first, so at most one box stays checked. Clicking the
  // checked row again can leave none.
  if (openState != nullptr && !openState->multiple) {
    for (int i = 0; i < RowCount(list); ++i) {
      if (i != row) SetRowState(list, i, kUnchecked, LVIS_STATEIMAGEMASK);
    }
  }
  if (inside) {
    SelectAndFocus(list, row);  // the list turns the box over itself
  } else {
    SetRowState(list, row, RowChecked(list, row) ? kUnchecked : kChecked, LVIS_STATEIMAGEMASK);
  }
  // The list turns the box over only after this notification, so a row clicked on its box is
  // counted as the opposite of what it shows now. With rows 0 and 1 of three checked, a click on
  // the box of row 2 reads it as unchecked, counts it as checked and so checks "Select All".
  bool all = true;
  for (int i = 0; i < RowCount(list) && all; ++i) {
    const bool checked = RowChecked(list, i);
    all = (i == row && inside) ? !checked : checked;
  }
  CheckDlgButton(dialog, kChooseFontSelectAll, all ? BST_CHECKED : BST_UNCHECKED);
  lastClicked = row;
}

// Flags and answer are separate results: in check mode the flags follow the boxes, while the
// answer is the row with the selection mark, whether its box is checked or not.
void Open(HWND dialog) {
  HWND list = List(dialog);
  const int mark = static_cast<int>(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0));
  if (mark >= 0 && openState != nullptr) {
    ChooseFontState& state = *openState;
    // Flags from an earlier run of the same state are cleared first.
    std::fill(state.flags.begin(), state.flags.end(), uint16_t{0});
    auto flagName = [&](int row) {
      const int index = NameIndexOf(list, row);
      if (index < 0) return;
      // Every name equal to the row's text is chosen (two fonts may share a name).
      for (size_t j = 0; j < state.names.size() && j < state.flags.size(); ++j) {
        if (state.names[j] == state.names[static_cast<size_t>(index)]) state.flags[j] = 1;
      }
    };
    const bool boxes = ListHasCheckBoxes(list);
    if (state.checkBoxes) {
      for (int i = 0; i < RowCount(list); ++i) {
        const bool chosen = boxes ? RowChecked(list, i)
                                  : (SendMessageW(list, LVM_GETITEMSTATE, i, LVIS_SELECTED) & LVIS_SELECTED) != 0;
        if (chosen) flagName(i);
      }
    } else {
      flagName(mark);
    }
  }
  // The callers index their own lists, in the order the names were added: the row's
  // position there is the answer, not its place in the sorted list.
  EndDialog(dialog, mark < 0 ? -1 : NameIndexOf(list, mark));
}

}  // namespace

void NewChooseFontState(ChooseFontState& state, const std::string& file) {
  // The assignment also drops names, flags, title and options, so a caller sets these after this
  // call.
  state = ChooseFontState{};
  state.file = file;
}

void AddChooseFontEntry(ChooseFontState* state, const char* name, uint32_t value) {
  if (state == nullptr || name == nullptr) return;
  // Both lists grow together, which keeps `values[i]` belonging to `names[i]`.
  state->names.emplace_back(name);
  state->values.push_back(value);
}

int32_t RunChooseFontDialog(ChooseFontState& state) {
  const size_t count = state.names.size();
  if (count == 0) return -1;
  // A single name is answered before the flags are made, so a new state still has empty `flags`
  // here, and the caller must go by the return value.
  if (count == 1) return 0;
  if (state.flags.size() != count) state.flags.assign(count, 0);
  const bool progressWasOpen = ProgressIsOpen();
  if (progressWasOpen) ProgressHide();
  const INT_PTR result = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kChooseFontDialog), MainFrameWindowHandle(),
                                         &ChooseFontProc, reinterpret_cast<LPARAM>(&state));
  if (progressWasOpen) ProgressShowAgain();
  // The state belongs to the caller and may be gone after this call, so the pointer is not kept.
  openState = nullptr;
  // The low 16 bits are taken as a signed number: -1 stays -1, and positions up to 32767 come back
  // unchanged.
  return static_cast<int16_t>(result);
}

void FreeChooseFontState(ChooseFontState& state) { state = ChooseFontState{}; }

INT_PTR CALLBACK ChooseFontProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitFontDialog(dialog, *reinterpret_cast<ChooseFontState*>(lParam));
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header == nullptr || header->idFrom != kChooseFontList) return FALSE;
      if (header->code == NM_CLICK || header->code == NM_DBLCLK || header->code == NM_RCLICK ||
          header->code == NM_RDBLCLK) {
        Clicked(dialog, *reinterpret_cast<const NMITEMACTIVATE*>(lParam));
      }
      // FALSE leaves the click to the list's own handling, which turns the box over as Clicked
      // expects.
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: Open(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, -1); return TRUE;
        case kChooseFontSelectAll:
          if (HIWORD(wParam) == BN_CLICKED) {
            HWND list = List(dialog);
            const bool all = IsDlgButtonChecked(dialog, kChooseFontSelectAll) == BST_CHECKED;
            // Setting every row here keeps the list in step with the button; Clicked does the
            // reverse, setting the button from the rows.
            SetRowState(list, -1, all ? kChecked : kUnchecked, LVIS_STATEIMAGEMASK);
            if (!all) SetFocus(list);
          }
          return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: EndDialog(dialog, -1); return TRUE;
    default: return FALSE;
  }
}

}  // namespace ui::framework
