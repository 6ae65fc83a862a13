// Operations that apply to some item kinds only: numbers, radio groups, popups, tabs, check
// lists, dates and list tables.
#include <algorithm>
#include <cstring>
#include <string>

#include "bytes/utf.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mstring.h"
#include "ui/framework/dialogs/combo_entries.h"
#include "ui/framework/dialogs/dates.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_internal.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/dialogs/item_support.h"
#include "ui/framework/dialogs/list_table.h"
#include "ui/framework/dialogs/number_fields.h"
#include "ui/framework/dialogs/text_list.h"
#include "winapi/controls/combobox.h"
#include "winapi/controls/tab.h"
#include "winapi/dialog.h"
#include "winapi/user.h"

namespace ui::framework {

namespace {

// Reads and changes items that are already defined, for the kinds that have data of their own. A
// setter works on a local copy of the record obtained through Find, so a changed field takes
// effect only once StoreDialogItem has run. Operations on a live control fetch its window with
// DialogItemWindow and use it beside the record. Popup entries and tab pages are numbered from 1
// here while the Windows messages count from 0, hence the recurring - 1 and + 1; 0 means none.
// Unknown items are ignored or answered with a neutral value such as 0, false or -1.
constexpr DictKind kItemStatesKind{true, false};
// The bound 32627.0 in 16.16, given with either sign for items that have no fixed-point range of
// their own.
constexpr Fixed kDefaultNumberBound = 32627 << 16;
constexpr int kCheckListName = 259;
constexpr std::size_t kEntryTextBytes = 259;  // entry texts go into buffers of 260 bytes

bool Find(int16_t item, DialogItem& record) { return FindDialogItem(item, &record); }

// A combo counts as fixed-point only through its sub-kind, so the answer can change after
// SetComboSubKind.
bool IsFixedItem(const DialogItem& r) { return r.kind == kItemFixed || (r.kind == kItemCombo && r.subKind == kComboFixed); }

}  // namespace

void SetDialogItemNumber(int16_t item, int32_t value) {
  DialogItem record;
  if (!Find(item, record)) return;
  SetDialogItemRecordValue(record, value);
  WriteDialogItemControl(record);
  // Stored last because WriteDialogItemControl receives the record by reference; changes it makes
  // there would be lost if the store came first.
  StoreDialogItem(record);
}

void SetDialogItemValue(int16_t item, int32_t value) {
  DialogItem record;
  if (!Find(item, record)) return;
  // A number combo gets the number straight into its value field here, whereas SetDialogItemNumber
  // sends it through SetDialogItemRecordValue like any other kind.
  if (record.kind == kItemCombo && IsNumberItem(record)) {
    record.value = value;
  } else {
    SetDialogItemRecordValue(record, value);
  }
  WriteDialogItemControl(record);
  StoreDialogItem(record);
}

// Changes the stored bounds only; the current value and the control's text stay as they are until
// something else writes them.
void SetDialogItemValues(int16_t item, int32_t min, int32_t max) {
  DialogItem record;
  if (!Find(item, record)) return;
  record.minimum = min;
  record.maximum = max;
  StoreDialogItem(record);
}

void SetFixedItemRange(int16_t item, Fixed min, Fixed max) {
  DialogItem record;
  if (!Find(item, record) || !IsFixedItem(record)) return;
  // Both bounds stay one step inside the 32-bit limits: a minimum of -2147483648 becomes
  // -2147483647 and a maximum of 2147483647 becomes 2147483646.
  record.minimum = std::clamp<Fixed>(min, -2147483647, 2147483646);
  record.maximum = std::clamp<Fixed>(max, -2147483647, 2147483646);
  StoreDialogItem(record);
}

// For a radio group this is the first button of the range, and GetItemMaximum gives the last. A
// result of 0 may be a real bound or mean that the kind has none.
int32_t GetItemMinimum(int16_t item) {
  DialogItem record;
  if (!Find(item, record)) return 0;
  if (record.kind == kItemRadioGroup) return record.second;
  if (IsNumberItem(record) || record.kind == kItemSlider) return record.minimum;
  return 0;
}

int32_t GetItemMaximum(int16_t item) {
  DialogItem record;
  if (!Find(item, record)) return 0;
  if (record.kind == kItemRadioGroup) return record.third16;
  if (IsNumberItem(record) || record.kind == kItemSlider) return record.maximum;
  return 0;
}

// The bounds of integer and hex items are plain numbers and not 16.16, so those items get the
// default bound instead of their own.
Fixed GetNumberItemMin(int16_t item) {
  DialogItem record;
  return Find(item, record) && IsFixedItem(record) ? record.minimum : -kDefaultNumberBound;
}

Fixed GetNumberItemMax(int16_t item) {
  DialogItem record;
  return Find(item, record) && IsFixedItem(record) ? record.maximum : kDefaultNumberBound;
}

// The type of the result depends on the kind: a dictionary reference, a table, image or entry list
// pointer, or a plain number for other kinds. The pointers are those held in the record, not
// copies, so they are valid only as long as the item's data is.
intptr_t DialogItemObject(int16_t item) {
  DialogItem record;
  if (!Find(item, record)) return 0;
  switch (record.kind) {
    case kItemCheckList: return static_cast<intptr_t>(record.states);
    case kItemListTable: return reinterpret_cast<intptr_t>(record.table);
    case kItemPicture: return reinterpret_cast<intptr_t>(record.image);
    case kItemCombo:
    case kItemPopup: return reinterpret_cast<intptr_t>(record.entries);
    default: return DialogItemRecordValue(record);
  }
}

int16_t DialogItemValue16(int16_t item) {
  DialogItem record;
  // Keeps the low 16 bits only: 0x00012345 gives 0x2345.
  return Find(item, record) ? static_cast<int16_t>(DialogItemObject(item) & 0xFFFF) : 0;
}

void SetDialogItemSuffix(int16_t item, const char16_t* suffix) {
  DialogItem record;
  if (!Find(item, record)) return;
  // Hex combos go through SetComboNumberFormat with their own current values, which also raises a
  // negative minimum to 0. Other number items have just the suffix replaced.
  if (record.kind == kItemCombo && record.subKind == kComboHex) {
    SetComboNumberFormat(item, record.value, record.minimum, record.maximum, record.decimals, suffix);
    return;
  }
  if (!IsNumberItem(record)) return;
  record.suffix = suffix == nullptr ? std::u16string() : std::u16string(suffix);
  StoreDialogItem(record);
}

// The sub-kind has to be set first with SetComboSubKind, because the minimum and the decimals are
// adjusted to it here. Only the record changes; the control is not rewritten.
void SetComboNumberFormat(int16_t item, int32_t value, int32_t min, int32_t max, int32_t decimals,
                          const char16_t* suffix) {
  DialogItem record;
  if (!Find(item, record)) return;
  record.value = value;
  // Hex numbers have no negative range, so a minimum of -5 is stored as 0.
  record.minimum = record.subKind == kComboHex ? std::max(min, 0) : min;
  record.maximum = max;
  record.decimals = record.subKind == kComboFixed ? decimals : 0;
  record.suffix = suffix == nullptr ? std::u16string() : std::u16string(suffix);
  StoreDialogItem(record);
}

void SetComboSubKind(int16_t item, int32_t subKind) {
  DialogItem record;
  if (!Find(item, record)) return;
  // An unknown sub-kind leaves the record as it was.
  if (subKind != kComboFixed && subKind != kComboHex && subKind != kComboInteger && subKind != kComboText) return;
  record.subKind = subKind;
  StoreDialogItem(record);
}

// True means that the item is an integer item, not that its text was a number: atoi gives 12 for
// "12 pt" and 0 for "abc". The stored value is not changed.
bool ReadIntegerFieldText(int16_t item, int32_t* value) {
  DialogItem record;
  if (!Find(item, record) || record.kind != kItemInteger) return false;
  if (value != nullptr) *value = std::atoi(ReadDialogItemText(item).c_str());
  return true;
}

void CopyNumberItem(int16_t fromItem, int16_t toItem, bool selectText) {
  SetDialogItemNumber(toItem, GetDialogItemNumber(fromItem));
  if (selectText && DialogItemKind(toItem) == kItemInteger) SelectAllItemText(toItem);
}

void SetRadioGroup(int16_t item, int16_t button) {
  DialogItem record;
  if (!Find(item, record) || record.kind != kItemRadioGroup) return;
  // The last button is found by distance from the item's own number: item 20 with a range of 20 to
  // 23 gives 20 + 3 = 23.
  const int16_t last = static_cast<int16_t>(record.number + (record.third16 - record.second));
  if (const HWND control = DialogItemWindow(record.number)) {
    // CheckRadioButton looks the buttons up by id among the children of the dialog, hence the
    // parent window. It clears the others in the range. Without a window the choice is still
    // stored below.
    CheckRadioButton(GetParent(control), record.number, last, button);
  }
  record.first = button;
  StoreDialogItem(record);
}

void SetSelectionPopupValue(int16_t item, int16_t value) {
  DialogItem record;
  if (!Find(item, record) || record.first == value) return;
  record.first = value;
  StoreDialogItem(record);
}

void SetPopupSelection(int16_t item, int16_t entry) {
  DialogItem record;
  if (!Find(item, record)) return;
  if (record.selection != entry) {
    record.selection = entry;
    StoreDialogItem(record);
  }
  // Sent even when the record already holds this entry, so a control that has drifted is brought
  // back in line. Entry 0 sends -1, which clears the combo's selection.
  if (const HWND control = DialogItemWindow(item)) SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(entry - 1), 0);
}

// Asks the control and not the record. With nothing selected the control answers CB_ERR, -1, which
// becomes 0.
int16_t GetPopupSelection(int16_t item) {
  const HWND control = DialogItemWindow(item);
  return control == nullptr ? 0 : static_cast<int16_t>(SendMessageW(control, CB_GETCURSEL, 0, 0) + 1);
}

int GetPopupCount(int16_t item) { return DialogItemExists(item) ? ComboCount(DialogItemWindow(item)) : 0; }

int GetPopupEntryText(int16_t item, int16_t entry, char* buffer) {
  DialogItem record;
  if (!Find(item, record)) return 0;
  // A stored selection of 3 reads index 2.
  const int index = (entry == -1 ? record.selection : entry) - 1;
  std::string text = ComboItemText(DialogItemWindow(item), index);
  // The length without a buffer is that of the uncut text: a text of 300 bytes gives 300 here,
  // while the copy below holds at most 259 bytes and returns the shortened length.
  if (buffer == nullptr) return static_cast<int>(text.size());
  bytes::TruncateUtf8(text, kEntryTextBytes);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<int>(text.size());
}

void SelectPopupEntryAndText(int16_t item, const char* text, int16_t entry) {
  SetPopupSelection(item, entry);
  // Without a text of its own, the item shows the text of the chosen entry.
  SetDialogItemText(item, text != nullptr ? std::string(text) : ComboItemText(DialogItemWindow(item), entry - 1));
}

void InsertPopupEntry(int16_t item, const char* text, int position, int32_t value) {
  DialogItem record;
  const HWND control = DialogItemWindow(item);
  if (!Find(item, record) || control == nullptr) return;
  const int at = position < 0 ? ComboAddItem(control, text) : ComboInsertItem(control, position, text);
  if (at < 0) return;
  // The new entry is made selectable first, and a separator is then switched back, so that it
  // cannot be chosen.
  ComboItemSetSelectable(control, at, 1);
  if (ComboItemIsSeparator(control, at)) ComboItemSetSelectable(control, at, 0);
  ComboItemSetValue(control, at, value);
  if (position < record.selection) SetPopupSelection(item, static_cast<int16_t>(record.selection + 1));
}

void AppendPopupEntry(int16_t item, const char* text, int position) { InsertPopupEntry(item, text, position, 0); }

void DeletePopupEntry(int16_t item, int16_t entry) {
  DialogItem record;
  const HWND control = DialogItemWindow(item);
  if (!Find(item, record) || control == nullptr) return;
  ComboDeleteItem(control, entry - 1);
  int16_t selection = record.selection;
  // Keeps the same entry selected after the rest move up: with entry 4 selected, deleting entry 2
  // gives 3. Deleting the selected entry itself gives 0, which clears the selection.
  if (selection == entry) {
    selection = 0;
  } else if (selection > entry) {
    --selection;
  }
  SetPopupSelection(item, selection);
}

void EnablePopupEntry(int16_t item, int16_t entry, bool enable) {
  ComboItemSetSelectable(DialogItemWindow(item), entry - 1, enable ? 1 : 0);
}

int32_t GetPopupEntryValue(int16_t item, int16_t entry) {
  // Stays 0 when the lookup writes nothing, so 0 does not prove that the entry exists.
  int32_t value = 0;
  ComboItemGetValue(DialogItemWindow(item), entry - 1, &value);
  return value;
}

int16_t FindPopupEntryByValue(int16_t item, int32_t value) {
  // The search starts at index 0, and the + 1 turns the index into an entry number: index 4 is
  // entry 5.
  return static_cast<int16_t>(ComboFindValue(DialogItemWindow(item), 0, value) + 1);
}

int SetComboTokenText(int16_t item, const char* tokenText) {
  DialogItem record;
  if (!Find(item, record)) return 0;
  record.hasTokenText = tokenText != nullptr;
  record.tokenText = tokenText == nullptr ? std::string() : std::string(tokenText);
  record.selection = 1;
  // Stored before filling so that a lookup made meanwhile finds the new text and selection, and
  // again afterwards because FillComboEntries may change the record it receives by reference.
  StoreDialogItem(record);
  const int count = FillComboEntries(record);
  StoreDialogItem(record);
  return count;
}

void SelectDialogTab(int16_t item, int16_t page) {
  const HWND control = DialogItemWindow(item);
  if (control == nullptr) return;
  SendMessageW(control, TCM_SETCURSEL, static_cast<WPARAM>(page - 1), 0);
  // TCM_SETCURSEL does not send the tab's change notification, so the page has to be switched here
  // as well.
  ShowTabPage(item, page - 1, true);
}

int TabPageCount(int16_t item) {
  const HWND control = DialogItemWindow(item);
  return control == nullptr ? 0 : static_cast<int>(SendMessageW(control, TCM_GETITEMCOUNT, 0, 0));
}

int16_t GetSelectedTab(int16_t item) {
  const HWND control = DialogItemWindow(item);
  return control == nullptr ? 0 : static_cast<int16_t>(SendMessageW(control, TCM_GETCURSEL, 0, 0) + 1);
}

void SetTabPageCount(int16_t item, int count) {
  DialogItem record;
  const HWND control = DialogItemWindow(item);
  if (!Find(item, record) || control == nullptr) return;
  int pages = TabPageCount(item);
  // Surplus tabs go from the end, so the remaining indexes stay valid: going from 5 to 3 deletes
  // index 4 and then 3.
  if (count < pages) {
    while (pages > count) SendMessageW(control, TCM_DELETEITEM, static_cast<WPARAM>(--pages), 0);
    return;
  }
  // An equal or larger count rebuilds all tabs from the title list, limited to the pages the item
  // was defined with: with 4 defined pages, a count of 6 gives 4 tabs. Title lines count from 1.
  const int rebuild = std::min(count, static_cast<int>(record.pageCount));
  SendMessageW(control, TCM_DELETEALLITEMS, 0, 0);
  for (int i = 0; i < rebuild; ++i) {
    TabInsertPage(control, i, LocalizedListLine(record.listName, i + 1).c_str());
  }
}

void SetCheckListItems(int16_t item, const char* const* names, const int32_t* states, int count) {
  DialogItem record;
  if (!Find(item, record) || record.kind != kItemCheckList || record.states == kNullObject) return;
  // The dictionary is changed in place through the reference the record holds, so no
  // StoreDialogItem is needed. The old entries go first, and null names therefore leave the list
  // empty; null states give each name 0.
  FlatDictRemoveAll(record.states, kItemStatesKind);
  for (int i = 0; i < count && names != nullptr; ++i) {
    std::string name = names[i] == nullptr ? std::string() : std::string(names[i]);
    if (name.size() > kCheckListName) name.resize(kCheckListName);
    const ObjRef key = NewMString(kClassMString, name);
    FlatDictPut(record.states, kItemStatesKind, static_cast<uint32_t>(key),
                static_cast<uint32_t>(states == nullptr ? 0 : states[i]));
  }
}

// With names, each state goes to the positions whose name matches exactly; without names, states
// follow the dictionary's order up to count. Positions without a match are left untouched, so the
// caller should preset them. The result is the number of entries in the dictionary, not of states
// written, and null states make it a pure count.
int GetCheckListStates(int16_t item, const char* const* names, int count, int32_t* states) {
  DialogItem record;
  if (!Find(item, record) || record.kind != kItemCheckList || record.states == kNullObject) return 0;
  const int32_t entries = DictGetCount(record.states);
  for (int32_t i = 0; i < entries; ++i) {
    uint32_t key = 0, value = 0;
    DictElement(record.states, i, &key, &value);
    if (states == nullptr) continue;
    if (names == nullptr) {
      if (i < count) states[i] = static_cast<int32_t>(value);
      continue;
    }
    const char* text = MStrGetPtr(static_cast<ObjRef>(key));
    for (int n = 0; n < count; ++n) {
      if (names[n] != nullptr && text != nullptr && std::strcmp(names[n], text) == 0) states[n] = static_cast<int32_t>(value);
    }
  }
  return entries;
}

// Hands the date to the control only; the halves in the record are not changed here.
void SetDateItem(int16_t item, uint32_t dateHigh, uint32_t dateLow) {
  const DatePair pair{dateHigh, dateLow};
  DateItemSet(DialogItemWindow(item), &pair);
}

// Gives the halves as last stored, without asking the control; ReadDateItem refreshes them first.
bool GetDateItemValue(int16_t item, uint32_t* dateHigh, uint32_t* dateLow) {
  DialogItem record;
  if (!Find(item, record) || record.kind != kItemDate) return false;
  if (dateHigh != nullptr) *dateHigh = record.dateHigh;
  if (dateLow != nullptr) *dateLow = record.dateLow;
  return true;
}

bool ReadDateItem(int16_t item, uint32_t* dateHigh, uint32_t* dateLow) {
  DialogItem record;
  if (!Find(item, record) || record.kind != kItemDate) return false;
  ReadDialogItemControl(record);
  // Has to come before GetDateItemValue, which looks the record up again and would otherwise
  // return the old date.
  StoreDialogItem(record);
  return GetDateItemValue(item, dateHigh, dateLow);
}

void SetListTableSource(int16_t item, int32_t source) {
  DialogItem record;
  if (!Find(item, record) || record.kind != kItemListTable) return;
  record.dataSource = source;
  // The source is stored before the view is told, so that code reached from the two calls below
  // already finds the new one in the record.
  StoreDialogItem(record);
  TableViewSetSource(record.table, source);
  TableViewRowsChanged(record.table);
}

// The -1 for an unknown item or another kind equals the value for no selection.
int32_t ListTableSelection(int16_t item) {
  DialogItem record;
  return Find(item, record) && record.kind == kItemListTable ? TableViewSelectedRow(record.table) : -1;
}

void SelectListTableRow(int16_t item, int32_t row) {
  DialogItem record;
  if (Find(item, record) && record.kind == kItemListTable) TableViewSelectRow(record.table, row);
}

}  // namespace ui::framework
