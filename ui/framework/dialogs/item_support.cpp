// Owner drawing, headers, check lists, tab pages, sub-dialogs and accessors of the current
// dialog record.
#include "ui/framework/dialogs/item_support.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "bytes/text_conversion.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mstring.h"
#include "ui/framework/canvas/geometry_helpers.h"
#include "ui/framework/canvas/gdiplus_helpers.h"
#include "ui/framework/controls/control_helpers.h"
#include "ui/framework/dialogs/combo_entries.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/list_table.h"
#include "ui/framework/dialogs/text_list.h"
#include "winapi/controls/button.h"
#include "winapi/controls/listbox.h"
#include "winapi/controls/listview.h"
#include "winapi/controls/tab.h"
#include "winapi/dialog.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace ui::framework {

namespace {

// Routes owner-draw and custom-draw requests to the right painter, runs check lists, tab pages and
// panes, and reads or changes the current dialog's record. Most functions take an item number,
// fetch its DialogItem through FindCurrent and do nothing, or return a neutral value, when there
// is no current dialog or no such item. Changes to a fetched record last only after
// StoreDialogItem. Sub-dialogs are held in one list on the dialog record, and items refer to them
// by index: AddSubDialog hands out the index and SubDialogAt turns it back into a window.
constexpr DictKind kStatesKind{true, false};
constexpr int kTextIndent = 12;
constexpr std::size_t kSubDialogGrowth = 4;
constexpr int kTitleCapacity = 260;

bool FindCurrent(int16_t item, DialogItem& record) { return CurrentDialogRecord() != nullptr && FindDialogItem(item, &record); }

// List view state images count from 1: image 1 is the empty box and image 2 the ticked one.
// INDEXTOSTATEIMAGEMASK shifts the number into bits 12 to 15, giving 0x1000 or 0x2000.
UINT CheckState(bool checked) { return INDEXTOSTATEIMAGEMASK(checked ? 2 : 1); }

void SetEntryCheck(HWND list, int index, bool checked) {
  LVITEMW item{};
  // The mask limits the change to the state image, so selection and focus of the row are kept.
  item.stateMask = LVIS_STATEIMAGEMASK;
  item.state = CheckState(checked);
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

bool EntryChecked(HWND list, int index) {
  return (SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(index), LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) ==
         INDEXTOSTATEIMAGEMASK(2);
}

int EntryCount(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

struct CheckListFill {
  HWND list;
};

// Callback for the walk over the states dictionary: the key is a string object that names the row,
// the value its check. A failed insertion skips the check but still returns 1.
intptr_t AddCheckListEntry(uint32_t key, uint32_t value, void* argument, ObjRef) {
  const HWND list = static_cast<CheckListFill*>(argument)->list;
  char name[kTitleCapacity] = {};
  MStrGet(static_cast<ObjRef>(key), name, sizeof name);
  std::u16string wide = bytes::Utf8ToWide(name);
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  // Rows go in at the top, so an unsorted list shows them in the reverse of the order in which
  // they were visited.
  item.iItem = 0;
  item.pszText = wide.data();
  // The key is kept on the row so that CheckListRead can find the dictionary entry again, whatever
  // the row's position.
  item.lParam = static_cast<LPARAM>(key);
  const auto at = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  if (at >= 0) SetEntryCheck(list, at, value != 0);
  return 1;
}

}  // namespace

// A draw callback on the dialog takes the place of PictureItemDraw for static items and serves the
// remaining control types. List boxes and combos do not reach it.
void DialogItemDraw(const DRAWITEMSTRUCT* draw) {
  if (draw == nullptr) return;
  const DialogRecord* r = CurrentDialogRecord();
  switch (draw->CtlType) {
    case ODT_LISTBOX: ListBoxItemDraw(draw); break;
    case ODT_COMBOBOX: ComboItemDraw(draw); break;
    case ODT_STATIC:
      if (r != nullptr && r->draw != nullptr) {
        r->draw(draw);
      } else {
        PictureItemDraw(draw);
      }
      break;
    default:
      if (r != nullptr && r->draw != nullptr) r->draw(draw);
      break;
  }
}

// For a list box, a stored row height of 0 leaves the height that came in with the request.
void DialogItemMeasure(MEASUREITEMSTRUCT* measure) {
  if (measure == nullptr) return;
  if (measure->CtlType == ODT_COMBOBOX) {
    ComboItemMeasure(measure);
    return;
  }
  DialogItem record;
  if (measure->CtlType == ODT_LISTBOX && FindCurrent(static_cast<int16_t>(measure->CtlID), record) && record.rowHeight != 0) {
    measure->itemHeight = static_cast<UINT>(record.rowHeight);
  }
}

// Entry data is freed for combo and popup kinds only; deletions from other controls are ignored.
void DialogItemDelete(const DELETEITEMSTRUCT* deleted) {
  if (deleted == nullptr) return;
  DialogItem record;
  if (!FindCurrent(static_cast<int16_t>(deleted->CtlID), record)) return;
  if (record.kind == kItemCombo || record.kind == kItemPopup) ComboItemFree(deleted);
}

// 0 means equal, which is also the answer for an unknown item or another kind.
int DialogItemCompare(const COMPAREITEMSTRUCT* compare) {
  if (compare == nullptr) return 0;
  DialogItem record;
  if (!FindCurrent(static_cast<int16_t>(compare->CtlID), record)) return 0;
  return record.kind == kItemCombo || record.kind == kItemPopup ? ComboItemCompare(compare) : 0;
}

// -1 tells the caller that the item is unknown; 0 asks the control for its default drawing.
LRESULT DialogItemCustomDraw(int16_t item, NMCUSTOMDRAW* draw) {
  DialogItem record;
  if (!FindCurrent(item, record)) return -1;
  if (record.kind == kItemHeader) return HeaderCustomDraw(record, draw);
  if (record.kind == kItemListTable && record.table != nullptr && draw != nullptr) {
    return record.table->CustomDraw(draw->hdr.hwndFrom, draw);
  }
  return 0;
}

// A click on a row's label toggles its check, while a click on the box itself is left to the list
// view's own checkbox handling and just selects the row here. Every path returns 1.
LRESULT CheckListNotify(const NMHDR* header) {
  if (header == nullptr) return 1;
  if (header->code != NM_CLICK && header->code != NM_DBLCLK && header->code != NM_RCLICK && header->code != NM_RDBLCLK) {
    return 1;
  }
  const HWND list = header->hwndFrom;
  // The click's place: the list view's hit test at the pointer.
  LVHITTESTINFO hit{};
  GetCursorPos(&hit.pt);
  ScreenToClient(list, &hit.pt);
  SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  if (hit.iItem < 0) return 1;
  // User data 0, set by CheckListInit, means one check at a time. With row 0 checked, a click on
  // the label of row 2 clears row 0 and then ticks row 2.
  if (GetWindowLongPtrW(list, GWLP_USERDATA) == 0) {
    for (int i = 0, n = EntryCount(list); i < n; ++i) {
      if (i != hit.iItem) SetEntryCheck(list, i, false);
    }
  }
  if (hit.flags & LVHT_ONITEMSTATEICON) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(hit.iItem), reinterpret_cast<LPARAM>(&item));
  } else {
    SetEntryCheck(list, hit.iItem, !EntryChecked(list, hit.iItem));
  }
  return 1;
}

// Makes the timer a one-shot: it is killed after the callback, and also when there is no record or
// no callback to run.
void CALLBACK DialogTimerProc(HWND window, UINT, UINT_PTR id, DWORD) {
  DialogRecord* r = CurrentDialogRecord();
  if (r != nullptr && r->timer != nullptr) r->timer(r);
  KillTimer(window, id);
}

// The record is found through the control ID that SetupPaneItem gave the sub-dialog. Without a
// record or old procedure, the message goes to the default dialog procedure, as the window is a
// dialog.
LRESULT CALLBACK PaneSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogItem record;
  const bool known = FindCurrent(static_cast<int16_t>(GetDlgCtrlID(window)), record) && record.kind == kItemPane;
  if (message == WM_ENABLE) {
    // Disabling a parent blocks input to its children but does not make them look disabled, so the
    // new state is passed to the direct children.
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      EnableWindow(child, static_cast<BOOL>(wParam));
    }
  }
  if (!known || record.oldProc == nullptr) return DefDlgProcW(window, message, wParam, lParam);
  return CallWindowProcW(record.oldProc, window, message, wParam, lParam);
}

LRESULT CALLBACK TabSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogItem record;
  const bool known = FindCurrent(static_cast<int16_t>(GetDlgCtrlID(window)), record) && record.kind == kItemTab;
  // The pages are windows of their own, not children of the tab control, so they must be shown and
  // hidden along with it. record.first counts from 1 and ShowTabPage from 0.
  if (known && message == WM_SHOWWINDOW) ShowTabPage(record.number, record.first - 1, wParam != 0);
  if (!known || record.oldProc == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return CallWindowProcW(record.oldProc, window, message, wParam, lParam);
}

// Focus-only requests are ignored; the focus rectangle is drawn together with the selection
// instead. A selected row in a disabled list gets the button face colour with grey text.
void ListBoxItemDraw(const DRAWITEMSTRUCT* draw) {
  if (draw == nullptr || draw->hDC == nullptr) return;
  if (draw->itemAction != ODA_DRAWENTIRE && draw->itemAction != ODA_SELECT) return;
  HDC dc = draw->hDC;
  RECT r = draw->rcItem;
  const bool disabled = (draw->itemState & ODS_DISABLED) != 0;
  int text = disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT;
  int background = COLOR_WINDOW;
  if (draw->itemState & ODS_SELECTED) {
    background = disabled ? COLOR_BTNFACE : COLOR_HIGHLIGHT;
    text = disabled ? COLOR_GRAYTEXT : COLOR_HIGHLIGHTTEXT;
  }
  FillRect(dc, &r, GetSysColorBrush(background));
  if (draw->itemState & ODS_SELECTED) DrawFocusRect(dc, &r);
  // An empty list box asks for item -1 to show focus; there is a background to paint but no text
  // to fetch.
  if (static_cast<int>(draw->itemID) < 0) return;
  const LRESULT length = SendMessageW(draw->hwndItem, LB_GETTEXTLEN, draw->itemID, 0);
  if (length < 0) return;
  std::u16string label(static_cast<std::size_t>(length) + 1, u'\0');
  SendMessageW(draw->hwndItem, LB_GETTEXT, draw->itemID, reinterpret_cast<LPARAM>(label.data()));
  // LB_GETTEXTLEN may report more than the real length, so the label is cut at its terminator
  // before drawing.
  label.resize(std::char_traits<char16_t>::length(label.c_str()));
  SetBkColor(dc, GetSysColor(background));
  SetTextColor(dc, GetSysColor(text));
  r.left += kTextIndent;
  DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &r, DT_SINGLELINE | DT_VCENTER);
}

// Selection and focus requests are skipped. The client area is filled first so that nothing old
// shows around or through the image.
void PictureItemDraw(const DRAWITEMSTRUCT* draw) {
  if (draw == nullptr || draw->hDC == nullptr || draw->itemAction != ODA_DRAWENTIRE) return;
  DialogItem record;
  if (!FindCurrent(static_cast<int16_t>(draw->CtlID), record) || record.image == nullptr) return;
  RECT r;
  GetClientRect(draw->hwndItem, &r);
  FillRect(draw->hDC, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawGdiplusImage(draw->hDC, record.image, 0, 0);
}

LRESULT HeaderCustomDraw(const DialogItem& record, NMCUSTOMDRAW* draw) {
  if (draw == nullptr) return 0;
  // The header is told to draw nothing itself and to call back after painting; the whole drawing
  // is then done in that second stage.
  if (draw->dwDrawStage == CDDS_PREPAINT) return CDRF_SKIPDEFAULT | CDRF_NOTIFYPOSTPAINT;
  if (draw->dwDrawStage != CDDS_POSTPAINT) return 0;
  const HWND header = draw->hdr.hwndFrom;
  RECT all;
  GetClientRect(header, &all);
  FillRect(draw->hdc, &all, GetSysColorBrush(COLOR_BTNFACE));
  const auto count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  for (int column = 0; column < count; ++column) {
    HeaderColumnDraw(header, draw->hdc, column, record.fillBrush, record.frameBrush, record.third);
  }
  return 0;
}

// Alignment 0 is left, 1 is right and other values are centred. A null fill or frame brush leaves
// that part out.
void HeaderColumnDraw(HWND header, HDC dc, int column, HBRUSH fill, HBRUSH frame, int32_t alignment) {
  char text[kTitleCapacity] = {};
  HDITEMA item{};
  item.mask = HDI_WIDTH | HDI_TEXT;
  item.pszText = text;
  item.cchTextMax = kTitleCapacity;
  if (!SendMessageW(header, HDM_GETITEMA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item))) return;
  RECT r{};
  SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
  if (fill != nullptr) FillRect(dc, &r, fill);
  // Moving the left edge back one pixel lets neighbouring frames share a line. If column 0 spans 0
  // to 100, its frame's right edge is at x 99; column 1 then starts at 99 instead of 100.
  if (column > 0) r.left -= 1;
  if (frame != nullptr) FrameRect(dc, &r, frame);
  UINT format = DT_SINGLELINE | DT_VCENTER;
  RECT textRect = r;
  if (alignment == 0) {
    textRect.left += kTextIndent;
    format |= DT_LEFT;
  } else if (alignment == 1) {
    textRect.right -= kTextIndent;
    format |= DT_RIGHT;
  } else {
    format |= DT_CENTER;
  }
  const int mode = SetBkMode(dc, TRANSPARENT);
  const std::u16string wide = bytes::Utf8ToWide(text);
  DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &textRect, format);
  SetBkMode(dc, mode);
}

void ListBoxSetSelection(int16_t item, int index) {
  if (HWND control = DialogItemWindow(item)) SendMessageW(control, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// A missing control gives LB_ERR, the same answer as a list without a selection.
int GetListBoxSelection(int16_t item) {
  const HWND control = DialogItemWindow(item);
  return control == nullptr ? LB_ERR : static_cast<int>(SendMessageW(control, LB_GETCURSEL, 0, 0));
}

// Only the record changes. The height takes effect when DialogItemMeasure or FillListBoxFromList
// next reads it.
void SetListBoxItemHeight(int16_t item, int16_t height) {
  DialogItem record;
  if (!FindCurrent(item, record)) return;
  record.rowHeight = height;
  StoreDialogItem(record);
}

// The old list is freed before ListNew reads the new one, so the argument must not be the item's
// own list as returned by DialogItemEntryList. A filled combo keeps its rows until it is filled
// again.
void SetDialogItemEntryList(int16_t item, const TextListNode* list) {
  DialogItem record;
  if (!FindCurrent(item, record)) return;
  ListFree(record.entries);
  record.entries = ListNew(list);
  StoreDialogItem(record);
}

// Returns the record's own list, which stays owned by the record. The pointer goes stale once
// SetDialogItemEntryList replaces the list.
TextListNode* DialogItemEntryList(int16_t item) {
  DialogItem record;
  return FindCurrent(item, record) ? record.entries : nullptr;
}

void HeaderSetColumnWidth(int16_t item, int column, int width) {
  const HWND header = DialogItemWindow(item);
  if (header == nullptr) return;
  HDITEMA column_item{};
  column_item.mask = HDI_WIDTH;
  column_item.cxy = width;
  SendMessageW(header, HDM_SETITEMA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&column_item));
}

void HeaderInsertColumn(int16_t item, int position, const char* text, int width) {
  const HWND header = DialogItemWindow(item);
  if (header == nullptr) return;
  char buffer[kTitleCapacity] = {};
  // The buffer starts zeroed and at most 259 bytes are copied, so a longer title is cut but still
  // terminated.
  if (text != nullptr) std::strncpy(buffer, text, kTitleCapacity - 1);
  HDITEMA column{};
  column.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT;
  column.cxy = width;
  column.pszText = buffer;
  column.cchTextMax = kTitleCapacity;
  column.fmt = HDF_LEFT;
  SendMessageW(header, HDM_INSERTITEMA, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(&column));
}

// A list view in report view shows no rows without a column. Asking for the width of column 0
// fails if there is none, and one as wide as the client area is then added.
void EnsureListColumn(HWND list) {
  LVCOLUMNW existing{};
  existing.mask = LVCF_WIDTH;
  if (!SendMessageW(list, LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&existing))) {
    RECT client;
    GetClientRect(list, &client);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = client.right;
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  }
}

// The checkbox style and the column are set up before the rows go in, because AddCheckListEntry
// sets check images on them. Without a states dictionary the list is left unfilled.
void CheckListInit(int16_t item) {
  DialogItem record;
  const HWND list = DialogItemWindow(item);
  if (list == nullptr || !FindCurrent(item, record)) return;
  const DWORD styles = LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES;
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, styles, styles);
  // CheckListNotify and CheckListSetCheck read this value back to tell whether several rows may be
  // checked at once.
  SetWindowLongPtrW(list, GWLP_USERDATA, record.multiple);
  EnsureListColumn(list);
  if (record.states == kNullObject) return;
  CheckListFill fill{list};
  FlatDictForAll(record.states, kStatesKind, AddCheckListEntry, &fill, false, record.states);
}

// With multiple checks, index -1 applies the check to all rows. With single checks the other rows
// are cleared first, and -1 clears the lot whatever checked says.
void CheckListSetCheck(int16_t item, int index, bool checked) {
  DialogItem record;
  const HWND list = DialogItemWindow(item);
  if (list == nullptr || !FindCurrent(item, record)) return;
  const int count = EntryCount(list);
  if (GetWindowLongPtrW(list, GWLP_USERDATA) != 0) {
    for (int i = 0; i < count; ++i) {
      if (index == -1 || i == index) SetEntryCheck(list, i, checked);
    }
    return;
  }
  for (int i = 0; i < count; ++i) {
    if (i != index) SetEntryCheck(list, i, false);
  }
  // LVM_SETITEMSTATE takes index -1 as every row, so without this test a single-check list could
  // end up fully ticked.
  if (index != -1) SetEntryCheck(list, index, checked);
}

// Writes the ticks back into the states dictionary as 1 or 0, matching rows by the key stored on
// them. Keys the dictionary does not know are skipped, so no entry is added.
void CheckListRead(int16_t item) {
  DialogItem record;
  const HWND list = DialogItemWindow(item);
  if (list == nullptr || !FindCurrent(item, record) || record.states == kNullObject) return;
  for (int i = 0, n = EntryCount(list); i < n; ++i) {
    LVITEMW entry{};
    entry.mask = LVIF_PARAM;
    entry.iItem = i;
    if (!SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&entry))) continue;
    const auto key = static_cast<uint32_t>(entry.lParam);
    if (FlatDictKnown(record.states, kStatesKind, key)) {
      FlatDictPut(record.states, kStatesKind, key, EntryChecked(list, i) ? 1 : 0);
    }
  }
}

// page counts from 0. The item's pages are all hidden before the chosen one is shown, so two are
// not visible together. With show false they stay hidden and shownPage is cleared.
void ShowTabPage(int16_t item, int page, bool show) {
  DialogRecord* r = CurrentDialogRecord();
  DialogItem record;
  if (r == nullptr || r->subDialogs.empty() || !FindCurrent(item, record)) return;
  if (page < 0 || page >= record.pageCount) return;
  for (int i = 0; i < record.pageCount; ++i) {
    if (HWND window = SubDialogAt(record.pages[i])) ShowWindow(window, SW_HIDE);
  }
  const HWND chosen = SubDialogAt(record.pages[page]);
  if (chosen != nullptr) ShowWindow(chosen, show ? SW_SHOW : SW_HIDE);
  r->shownPage = show ? chosen : nullptr;
}

// The first page decides the size: the tab control is sized to fit around it, then the pages are
// moved into its display area with their own sizes kept.
void TabLayoutPages(HWND tab, const DialogItem& record) {
  if (tab == nullptr || record.pageCount == 0) return;
  const HWND first = SubDialogAt(record.pages[0]);
  const HWND parent = GetParent(tab);
  if (first == nullptr || parent == nullptr) return;
  RECT tabRect, page;
  GetWindowRect(tab, &tabRect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&tabRect), 2);
  GetWindowRect(first, &page);
  RECT wanted{0, 0, page.right - page.left, page.bottom - page.top};
  // TRUE turns a wanted display area into the window size that encloses it, tabs and borders
  // included. Only the size is used, since the position comes from tabRect.
  SendMessageW(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&wanted));
  SetWindowPos(tab, nullptr, tabRect.left, tabRect.top, wanted.right - wanted.left, wanted.bottom - wanted.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  GetWindowRect(tab, &tabRect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&tabRect), 2);
  // FALSE goes the other way, from the tab's new window rectangle to the area inside it, whose top
  // left corner is where the pages go.
  SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&tabRect));
  for (int i = 0; i < record.pageCount; ++i) {
    if (HWND window = SubDialogAt(record.pages[i])) {
      SetWindowPos(window, nullptr, tabRect.left, tabRect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

void TabInsertPage(HWND tab, int index, const char* title) {
  if (tab == nullptr) return;
  std::u16string wide = bytes::Utf8ToWide(title == nullptr ? "" : title).substr(0, kTitleCapacity);
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = wide.data();
  SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

HWND PaneWindow(int16_t item) {
  DialogItem record;
  if (!FindCurrent(item, record) || record.kind != kItemPane) return nullptr;
  return SubDialogAt(record.subDialogIndex);
}

// Gives the buttons from first to last consecutive bitmaps, or just removes their images if
// firstBitmap is 0. It returns last + 1, so calls for adjoining ranges can be chained.
int16_t SetButtonImages(int16_t first, int16_t last, uint16_t firstBitmap) {
  constexpr int kImageWidth = 23;
  uint16_t bitmap = firstBitmap;
  // The bitmap number advances for a missing button too. Items 10 to 12 with bitmap 200 use 200,
  // 201 and 202, and 12 keeps 202 even if 11 does not exist.
  for (int item = first; item <= last; ++item, bitmap = bitmap != 0 ? uint16_t(bitmap + 1) : 0) {
    HWND button = DialogItemWindow(int16_t(item));
    if (button == nullptr) continue;
    if (HIMAGELIST old = GetButtonImageList(button)) {
      SetButtonImageList(button, nullptr, BUTTON_IMAGELIST_ALIGN_CENTER);  // no dangling handle kept
      ImageList_Destroy(old);
    }
    if (bitmap != 0) {
      LoadButtonImageList(button, bitmap, kImageWidth, 1, BUTTON_IMAGELIST_ALIGN_CENTER);
      InvalidateRect(button, nullptr, TRUE);
    }
  }
  return int16_t(last + 1);
}

uint16_t DialogCommandId() {
  const DialogRecord* r = CurrentDialogRecord();
  return r == nullptr ? 0 : LOWORD(r->currentCommand);
}

// 0 is the answer without a current dialog, but it is also the code of a plain button click, so it
// does not tell the two apart.
uint16_t DialogCommandCode() {
  const DialogRecord* r = CurrentDialogRecord();
  return r == nullptr ? 0 : HIWORD(r->currentCommand);
}

// Just the handle is stored; a table set earlier is not destroyed here.
void SetDialogAccelerators(HACCEL table) {
  if (DialogRecord* r = CurrentDialogRecord()) r->accelerators = table;
}

// Width and height are those of the client area. AdjustWindowRectEx adds the borders and caption
// for the dialog's styles, with no room for a menu bar.
void ResizeDialogClient(int width, int height) {
  const HWND dialog = CurrentDialogWindow();
  if (dialog == nullptr) return;
  RECT r{0, 0, width, height};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)));
  SetWindowPos(dialog, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
}

// A name takes precedence and number is then ignored. Without a name, number must lie in 1 to
// 65535, the range a resource ID can have.
HWND CreateSubDialog(int32_t number, const char16_t* name) {
  const HWND dialog = CurrentDialogWindow();
  if (dialog == nullptr) return nullptr;
  const LPCWSTR resource = name != nullptr ? name : MAKEINTRESOURCEW(static_cast<WORD>(number));
  if (name == nullptr && (number <= 0 || number > 0xFFFF)) return nullptr;
  return CreateDialogParamW(nullptr, resource, dialog, DialogProc, 0);
}

// Returns the window's index, or -1 without a current dialog. Windows are appended, so earlier
// indices stay valid as the list grows.
int AddSubDialog(HWND window) {
  DialogRecord* r = CurrentDialogRecord();
  if (r == nullptr) return -1;
  if (r->subDialogs.size() == r->subDialogs.capacity()) r->subDialogs.reserve(r->subDialogs.size() + kSubDialogGrowth);
  r->subDialogs.push_back(window);
  return static_cast<int>(r->subDialogs.size() - 1);
}

// Indices out of range give null, including the -1 from a failed AddSubDialog, so callers can pass
// on a stored index and test the window.
HWND SubDialogAt(int16_t index) {
  const DialogRecord* r = CurrentDialogRecord();
  if (r == nullptr || index < 0 || static_cast<std::size_t>(index) >= r->subDialogs.size()) return nullptr;
  return r->subDialogs[static_cast<std::size_t>(index)];
}

}  // namespace ui::framework
