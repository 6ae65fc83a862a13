// What each item kind does when the dialog opens, when its control is read or written, when it
// is hit and when the dialog is torn down; and the value each kind reports.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "bytes/text_conversion.h"
#include "runtime/core/object.h"
#include "ui/framework/canvas/gdiplus_helpers.h"
#include "ui/framework/controls/link_control.h"
#include "ui/framework/dialogs/dates.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_internal.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/dialogs/item_support.h"
#include "ui/framework/dialogs/list_table.h"
#include "ui/framework/dialogs/number_fields.h"
#include "ui/framework/dialogs/text_list.h"
#include "ui/framework/notifications/notification_center.h"
#include "winapi/controls/button.h"
#include "winapi/controls/combobox.h"
#include "winapi/controls/edit.h"
#include "winapi/controls/updown.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace ui::framework {

namespace {

constexpr int kShortText = 259;
// Edit controls send this in the high word of the command, before the changed text is drawn, so a
// filter can correct the text without the rejected character showing.
constexpr WORD kEditUpdate = 0x400;

// Counts the characters of the decimal form: -120 gives 4 and 0 gives 1, as the loop runs at least
// once. The 64-bit parameter lets the lowest 32-bit bound be negated without overflow.
int DecimalDigits(int64_t v) {
  int digits = v < 0 ? 1 : 0;  // the sign counts
  uint64_t magnitude = v < 0 ? static_cast<uint64_t>(-v) : static_cast<uint64_t>(v);
  do {
    ++digits;
    magnitude /= 10;
  } while (magnitude != 0);
  return digits;
}

// One digit for each four bits, and at least one: 0 gives 1, 0xFF gives 2, 0x100 gives 3.
int HexDigits(uint32_t v) {
  int digits = 0;
  do {
    ++digits;
    v >>= 4;
  } while (v != 0);
  return digits;
}

// EM_LIMITTEXT restricts what the user enters; text set by the program may still be longer.
void LimitText(HWND control, int limit) { SendMessageW(control, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0); }

// The low 16 bits are the fraction, and halves round away from zero: 0x18000 is 1.5 and gives 2.
int64_t RoundedFixed(Fixed v) { return std::lround(v / 65536.0); }

// A combo keeps its number format in subKind, other items in kind. The kCombo constants equal the
// matching kItem values, so one switch over the result serves both.
int32_t NumberSubKind(const DialogItem& r) { return r.kind == kItemCombo ? r.subKind : r.kind; }

void InitSpin(const DialogItem& record, HWND spin) {
  DialogItem number;
  if (!FindDialogItem(record.first, &number)) return;
  if (number.kind == kItemInteger) {
    SendMessageW(spin, UDM_SETRANGE32, static_cast<WPARAM>(number.minimum), number.maximum);
    SendMessageW(spin, UDM_SETPOS32, 0, number.value);
  } else if (number.kind == kItemFixed) {
    SendMessageW(spin, UDM_SETRANGE32, static_cast<WPARAM>(number.minimum >> 16), number.maximum >> 16);
    SendMessageW(spin, UDM_SETPOS32, 0, number.value >> 16);
  }
}

void InitLink(DialogItem& record, HWND control) {
  // Must be read before WM_SETFONT below, after which the control would answer with the new font.
  record.previousFont = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  LOGFONTW font{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  font.lfUnderline = TRUE;
  // The record owns this font until FreeDialogItemData deletes it.
  record.linkFont = CreateFontIndirectW(&font);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(record.linkFont), TRUE);
  SendMessageW(control, LCM_SETCOLOR, 0x7F0000, 0);
  SendMessageW(control, LCM_SETHOTCOLOR, 0xFF0000, 0);
  SendMessageW(control, LCM_SETPRESSEDCOLOR, 0x7F7F7F, 0);
  // Besides its effect on hits, the flag makes InitDialogItemControl go on to
  // WriteDialogItemControl, which stores the record and with it the two font handles.
  record.flags |= kItemHoldsValue;
}

void WriteNumber(const DialogItem& record) {
  switch (NumberSubKind(record)) {
    case kItemFixed: FormatFixed(record.number, record.value); break;
    case kItemHex:
      // A hex value outside its bounds is handed on as -1: with bounds 0 to 255, 300 becomes -1
      // while 255 goes through unchanged.
      FormatHex(record.number, record.value < record.minimum || record.value > record.maximum ? -1 : record.value);
      break;
    case kItemInteger: FormatLong(record.number, record.value); break;
    default: SetDialogItemText(record.number, record.text); break;
  }
}

// Parses a number item's text (suffix removed) into its value.
DialogMessage ReadNumber(DialogItem& record) {
  const std::string text = ReadDialogItemText(record.number);
  bool ok = true;
  switch (NumberSubKind(record)) {
    case kItemFixed: ok = ParseFixedText(text, &record.value); break;
    case kItemHex: ok = ParseHex(text, &record.value); break;
    case kItemInteger: ok = ParseDecimalLong(text, &record.value); break;
    // Text combos and popups end here: they have no number, so the value becomes 0 and the read
    // cannot fail.
    default: record.value = 0; break;
  }
  return ok ? nullptr : kValueIsBad;
}

// CB_GETCURSEL counts from 0 and gives -1 when nothing is selected, so adding 1 yields the
// record's convention of 1-based entries with 0 for none.
int16_t ComboSelectionPlusOne(HWND control) {
  return static_cast<int16_t>(SendMessageW(control, CB_GETCURSEL, 0, 0) + 1);
}

// Runs the item's filter over the text and, if it was rewritten, puts it back with the caret at
// the same distance from the end. For "12a34" with the caret after the "a", 2 characters follow;
// if the filter drops the "a", the caret goes to 4 - 2 = 2, between "12" and "34".
bool TextFilterHit(const DialogItem& record, HWND control) {
  std::u16string text = WideWindowText(control).substr(0, kShortText);
  DWORD start = 0;
  SendMessageW(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  // The text was cut to kShortText units, so the selection may start beyond its end; the caret
  // handed to the filter must lie within the text.
  const int caret = static_cast<int>(std::min<std::size_t>(start, text.size()));
  const int after = static_cast<int>(text.size()) - caret;
  if (record.textFilter(text, caret)) {
    // Setting the text can make the control notify again during the call, which would lead back
    // here. Suppression covers just this one call and has to be lifted right after it, or later
    // commands would be affected.
    SetDialogSuppressCommands(true);
    SetWindowTextW(control, text.c_str());
    SetDialogSuppressCommands(false);
    // A filter may leave less text than had followed the caret; the position then stops at 0
    // instead of going negative.
    const int at = std::max(0, static_cast<int>(text.size()) - after);
    SendMessageW(control, EM_SETSEL, static_cast<WPARAM>(at), at);
  }
  return true;
}

}  // namespace

// A combo counts only when its sub-kind is a number format, so a text combo answers false.
bool IsNumberItem(const DialogItem& r) {
  if (r.kind == kItemFixed || r.kind == kItemHex || r.kind == kItemInteger) return true;
  return r.kind == kItemCombo && (r.subKind == kComboFixed || r.subKind == kComboHex || r.subKind == kComboInteger);
}

// Prepares a control in three steps: setup by kind, then the value if the item holds one, then
// disabling. The record may come back changed, since the write step replaces it with the stored
// copy. The answer is true even when there is no control to prepare.
bool InitDialogItemControl(DialogItem& record) {
  const HWND control = DialogItemWindow(record.number);
  // A pane goes on without a control, as SetupPaneItem works from the record.
  if (control == nullptr && record.kind != kItemPane) return true;
  const int suffix = static_cast<int>(record.suffix.size());
  switch (record.kind) {
    case kItemSpin: InitSpin(record, control); break;
    case kItemCombo:
      FillComboEntries(record);
      SetWindowTextUTF8(control, record.text);
      break;
    case kItemFixed:
      if (record.flags & kItemLiveFilter) {
        // The longer bound decides, plus the decimals with their separator and the suffix. Bounds
        // -10 and 250 with 2 decimals and a 3-character suffix allow 3 + 3 + 3 = 9 characters.
        const int digits = std::max(DecimalDigits(RoundedFixed(record.minimum)), DecimalDigits(RoundedFixed(record.maximum)));
        LimitText(control, digits + (record.decimals > 0 ? record.decimals + 1 : 0) + suffix);
      }
      break;
    case kItemHeader: SetupHeaderColumns(record); break;
    case kItemHex:
      if (record.flags & kItemLiveFilter) LimitText(control, HexDigits(static_cast<uint32_t>(record.maximum)) + suffix);
      break;
    case kItemInteger:
      if (record.flags & kItemLiveFilter) {
        // Both bounds are measured because the sign can make the lower one longer: -100 to 50
        // needs 4 characters, not 2.
        LimitText(control, std::max(DecimalDigits(record.minimum), DecimalDigits(record.maximum)) + suffix);
      }
      break;
    case kItemListBox: FillListBoxFromList(record); break;
    case kItemPane: SetupPaneItem(record); break;
    case kItemPopup: FillPopupEntries(record); break;
    case kItemSlider:
      // The setters receive only the item number, so the stored record has to be current before
      // they run. The bounds go in ahead of the value that must lie between them.
      StoreDialogItem(record);
      SetSliderMin(record.number, record.minimum);
      SetSliderMax(record.number, record.maximum);
      SetSliderValue(record.number, record.value);
      SetSliderPage(record.number, record.page);
      break;
    case kItemText: LimitText(control, record.maxLength); break;
    case kItemTab: SetupTabControl(record); break;
    case kItemValueLabel:
      ReadDialogItemControl(record);
      // Makes the write step below run for this kind too; it has no case there, so the effect is
      // that the record is stored.
      record.flags |= kItemHoldsValue;
      break;
    case kItemCheckList: CheckListInit(record.number); break;
    case kItemDate: DateItemInit(control); break;
    case kItemLink: InitLink(record, control); break;
    case kItemListTable:
      record.table = NewWinTableView(control, record.rowCount, record.rows, record.dataSource);
      // Stored at once because an item without kItemHoldsValue skips the write step, and the
      // view's pointer would then be lost with this copy and never reach TableViewDelete.
      StoreDialogItem(record);
      break;
    default: break;
  }
  if (record.flags & kItemHoldsValue) WriteDialogItemControl(record);
  if (record.flags & kItemDisabled) EnableDialogItem(record.number, false);
  return true;
}

// Brings the control in line with the record. The record is stored first because most setters are
// given only the item number; a kind without a case is just stored.
void WriteDialogItemControl(DialogItem& record) {
  StoreDialogItem(record);
  switch (record.kind) {
    case kItemCheckBox: SetCheckBox(record.number, record.value); break;
    case kItemCombo:
      // Selecting an entry can replace the text in the combo's edit field, so the number or text
      // is written last and is what the field ends up showing.
      SetPopupSelection(record.number, record.selection);
      WriteNumber(record);
      break;
    case kItemFixed:
    case kItemHex:
    case kItemInteger: WriteNumber(record); break;
    case kItemListBox: ListBoxSetSelection(record.number, record.first); break;
    case kItemPopup:
    case kItemPlainPopup: SetPopupSelection(record.number, record.selection); break;
    case kItemRadioGroup: SetRadioGroup(record.number, record.first); break;
    case kItemSlider: SetSliderValue(record.number, record.value); break;
    case kItemText:
      // Without hasText the control keeps the text it has; an empty text with hasText set clears
      // it.
      if (record.hasText) SetDialogItemText(record.number, record.itemText);
      break;
    case kItemTab: SelectDialogTab(record.number, record.first); break;
    case kItemListTable: TableViewSelectRow(record.table, record.selectedRow); break;
    default: break;
  }
  // The helpers above store their own changes; take them back into the caller's copy.
  DialogItem updated;
  if (FindDialogItem(record.number, &updated)) record = updated;
}

// Fills the caller's record from the control and answers null or the message for a bad or
// out-of-bounds number. The generic path does not store the record, so a caller who wants to keep
// the values must do so. A radio group passes without a window but has no case here: its `first`
// is kept up to date by hits.
DialogMessage ReadDialogItemControl(DialogItem& record) {
  const HWND control = DialogItemWindow(record.number);
  if (control == nullptr && record.kind != kItemRadioGroup) return nullptr;
  DialogMessage message = nullptr;
  switch (record.kind) {
    case kItemCheckBox: record.value = static_cast<int32_t>(SendMessageW(control, BM_GETCHECK, 0, 0)); break;
    case kItemCombo:
    case kItemPopup:
      record.text = GetWindowTextUTF8(control, kShortText + 1);
      record.selection = ComboSelectionPlusOne(control);
      message = ReadNumber(record);
      break;
    case kItemFixed:
    case kItemHex:
    case kItemInteger: message = ReadNumber(record); break;
    case kItemListBox: record.first = static_cast<int16_t>(GetListBoxSelection(record.number)); break;
    case kItemSlider: record.value = GetSliderValue(record.number); break;
    case kItemSelectionPopup: record.first = ComboSelectionPlusOne(control); break;
    case kItemText:
      record.hasText = true;
      record.itemText = GetWindowTextUTF8(control);
      break;
    case kItemTab: record.first = GetSelectedTab(record.number); break;
    case kItemCheckList: CheckListRead(record.number); break;
    case kItemDate: {
      DatePair pair{};
      // When no date can be read, the record keeps its earlier pair.
      if (DateItemGet(record.number, &pair)) {
        record.dateHigh = pair.high;
        record.dateLow = pair.low;
      }
      break;
    }
    case kItemListTable: record.selectedRow = ListTableSelection(record.number); break;
    default: break;
  }
  // Bounds are checked only after a successful parse, so a bad text keeps its own message and its
  // value is not clamped.
  if (message == nullptr) message = ClampDialogItemValue(record);
  return message;
}

// Applies to plain number items with kItemClamped, not to number combos. With bounds 1 to 10, a 15
// becomes 10 and the message is returned; the field still shows 15 until the record is written
// back.
DialogMessage ClampDialogItemValue(DialogItem& record) {
  if (record.kind != kItemFixed && record.kind != kItemHex && record.kind != kItemInteger) return nullptr;
  if (!(record.flags & kItemClamped)) return nullptr;
  if (record.value < record.minimum) {
    record.value = record.minimum;
    return kValueOutOfBounds;
  }
  if (record.value > record.maximum) {
    record.value = record.maximum;
    return kValueOutOfBounds;
  }
  return nullptr;
}

// Handles a command for the item by kind, using the notification code in the high word of the
// dialog's current command. False means that the kind does not react or that nothing changed.
// `item` is the control that was hit, which for a radio group is one of its buttons and not the
// group's own number.
bool DialogItemKindHit(DialogItem& record, int16_t item) {
  const DialogRecord* dialog = CurrentDialogRecord();
  const WORD code = dialog == nullptr ? 0 : HIWORD(dialog->currentCommand);
  const HWND control = DialogItemWindow(item);
  switch (record.kind) {
    case kItemCombo:
      if (code == CBN_EDITUPDATE) {
        // Number combos are filtered on every edit, without the kItemLiveFilter flag that plain
        // number items need.
        if (IsNumberItem(record)) ReformatNumberItem(record);
        return true;
      }
      if (code == CBN_SELCHANGE) {
        const int16_t selection = ComboSelectionPlusOne(control);
        // 0 means that no entry is selected, and then the text stays as it is.
        if (selection != 0) {
          SelectPopupEntryAndText(record.number, nullptr, selection);
          SelectAllItemText(record.number);
        }
        return true;
      }
      return false;
    case kItemFixed:
    case kItemHex:
    case kItemInteger:
      if (code == kEditUpdate && (record.flags & kItemLiveFilter)) ReformatNumberItem(record);
      return true;
    case kItemHeader:
    case kItemPicture:
    case kItemPane:
    case kItemDialogText: return false;
    case kItemPopup:
    case kItemPlainPopup: {
      const int16_t selection = ComboSelectionPlusOne(control);
      // Picking the entry that is already selected is not a change. The control shows the new
      // choice by itself, so otherwise only the record needs updating.
      if (selection == record.selection) return false;
      record.selection = selection;
      StoreDialogItem(record);
      return true;
    }
    case kItemRadioGroup:
      // `first` holds the number of the checked button. With 4 checked, a hit on 4 is ignored and
      // a hit on 5 passes 5 to SetRadioGroup.
      if (item == record.first) return false;
      SetRadioGroup(record.number, item);
      return true;
    case kItemSelectionPopup: SetSelectionPopupValue(record.number, ComboSelectionPlusOne(control)); return true;
    case kItemText:
      if (code == kEditUpdate && record.textFilter != nullptr && control != nullptr) TextFilterHit(record, control);
      return true;
    case kItemTab: {
      int32_t page = 0;
      ReadDialogItemNumber(record.number, &page);
      SelectDialogTab(record.number, static_cast<int16_t>(page));
      return true;
    }
    default: return true;
  }
}

// Applies the filter for the item's number format to its edit field. The lower bound tells the
// decimal and integer filters whether negative numbers can occur.
void ReformatNumberItem(const DialogItem& record) {
  HWND field = DialogItemWindow(record.number);
  if (field == nullptr) return;
  if (record.kind == kItemCombo) {
    COMBOBOXINFO info{};
    // GetComboBoxInfo fails unless cbSize is set first. The text of a combo sits in a child edit
    // control, so the filter has to work on that window instead of the combo.
    info.cbSize = sizeof info;
    if (GetComboBoxInfo(field, &info) && info.hwndItem != nullptr) field = info.hwndItem;
  }
  switch (NumberSubKind(record)) {
    case kItemFixed: DecimalFieldFilter(field, record.suffix, record.minimum < 0, record.decimals); break;
    case kItemHex: HexFieldFilter(field, record.suffix); break;
    case kItemInteger: IntegerFieldFilter(field, record.suffix, record.minimum < 0); break;
    default: break;
  }
}

// Releases what the record owns and clears each pointer, so a second call on the same record frees
// nothing twice. Copies of a DialogItem share these pointers, so any copy made earlier must not be
// used for them afterwards.
bool FreeDialogItemData(DialogItem& record) {
  switch (record.kind) {
    case kItemCombo:
    case kItemPopup:
      ListFree(record.entries);
      record.entries = nullptr;
      record.tokenText.clear();
      record.hasTokenText = false;
      record.text.clear();
      record.suffix.clear();
      break;
    case kItemFixed:
    case kItemHex:
    case kItemInteger: record.suffix.clear(); break;
    case kItemHeader:
      DeleteObject(record.fillBrush);
      DeleteObject(record.frameBrush);
      record.fillBrush = record.frameBrush = nullptr;
      break;
    case kItemPicture:
      DeleteGdiplusImage(record.image);
      record.image = nullptr;
      break;
    case kItemText: record.itemText.clear(); break;
    case kItemCheckList:
      // Gives back the reference the record retained; the null object left behind keeps it from
      // being released again.
      Release(record.states);
      record.states = kNullObject;
      break;
    case kItemLink:
      // Only the underlined font is deleted, as previousFont was merely borrowed from the control.
      if (record.linkFont != nullptr) DeleteObject(record.linkFont);
      record.linkFont = nullptr;
      break;
    case kItemListTable:
      // The observer has to leave the notification center before it is deleted, or the center
      // would keep a pointer to freed memory.
      if (record.observer != nullptr) NotificationCenterInstance().RemoveObserverFromAll(record.observer);
      delete record.observer;
      record.observer = nullptr;
      TableViewDelete(record.table);
      record.table = nullptr;
      // The rows go after the view, which was created with this pointer.
      delete[] record.rows;
      record.rows = nullptr;
      break;
    default: break;
  }
  return true;
}

// The procedure is called only if the item both asks for the event by flag and has a procedure;
// the answer is true in either case.
bool NotifyItemOpened(DialogItem& record) {
  if ((record.flags & kItemOpenEvent) && record.procedure != nullptr) record.procedure(kEventOpened, record.number);
  return true;
}

// A procedure may still want its item's data at this point, so the call belongs before
// FreeDialogItemData.
bool NotifyItemClosing(DialogItem& record) {
  if ((record.flags & kItemCloseEvent) && record.procedure != nullptr) record.procedure(kEventClosing, record.number);
  return true;
}

// Reads the record, not the control. A combo reports its 1-based entry even if it holds a number,
// and kinds without a case give 0.
int32_t DialogItemRecordValue(const DialogItem& r) {
  switch (r.kind) {
    case kItemPair:
    case kItemRadioGroup:
    case kItemSelectionPopup:
    case kItemTab: return r.first;
    case kItemCheckBox:
    case kItemFixed:
    case kItemHex:
    case kItemInteger:
    case kItemSlider: return r.value;
    case kItemCombo:
    case kItemPopup:
    case kItemPlainPopup: return r.selection;
    default: return 0;
  }
}

// Changes only the record; WriteDialogItemControl is what brings the value to the screen. A check
// box takes any nonzero value as 1, and selections, buttons and pages are narrowed to 16 bits.
void SetDialogItemRecordValue(DialogItem& r, int32_t value) {
  switch (r.kind) {
    case kItemCheckBox: r.value = value != 0 ? 1 : 0; break;
    case kItemCombo:
    case kItemPopup:
    case kItemPlainPopup: r.selection = static_cast<int16_t>(value); break;
    case kItemFixed:
    case kItemHex:
    case kItemInteger:
    case kItemSlider: r.value = value; break;
    case kItemListBox:
    case kItemRadioGroup:
    case kItemSelectionPopup:
    case kItemTab: r.first = static_cast<int16_t>(value); break;
    default: break;
  }
}

// A number combo gives its number instead of its entry: with 250 as its value and the third entry
// selected this is 250, where DialogItemRecordValue gives 3.
int32_t DialogItemNumberValue(const DialogItem& r) { return IsNumberItem(r) && r.kind == kItemCombo ? r.value : DialogItemRecordValue(r); }

}  // namespace ui::framework
