// Controls of the current dialog's items: lookup, focus, showing, moving, texts and values.
#include "ui/framework/dialogs/dialog_controls.h"

#include <algorithm>
#include <cstring>

#include "bytes/text_conversion.h"
#include "geometry/edit/text_helpers.h"
#include "runtime/collections/mstring.h"
#include "ui/framework/dialogs/dialog_internal.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/dialogs/item_support.h"
#include "ui/framework/dialogs/number_fields.h"
#include "winapi/controls/button.h"
#include "winapi/controls/combobox.h"
#include "winapi/controls/edit.h"
#include "winapi/controls/listbox.h"
#include "winapi/resources.h"
#include "winapi/user.h"

namespace ui::framework {

namespace {

constexpr int kShortTextUnits = 259;

int CopyOut(const std::string& text, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return static_cast<int>(text.size());
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

// The field whose text a number item shows: the edit, or the edit part of a combo.
HWND NumberField(const DialogItem& record) {
  const HWND control = DialogItemWindow(record.number);
  if (control == nullptr || record.kind != kItemCombo) return control;
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  if (GetComboBoxInfo(control, &info) && info.hwndItem != nullptr && info.hwndItem != control) return info.hwndItem;
  return control;
}

std::string ListBoxRowText(HWND control, int row) {
  if (row < 0) return {};
  const LRESULT length = SendMessageW(control, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
  if (length < 0) return {};
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  SendMessageW(control, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return bytes::WideToUtf8(text);
}

std::string ComboEntryText(HWND control, int index) {
  if (index < 0) return {};
  const LRESULT length = SendMessageW(control, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  SendMessageW(control, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return bytes::WideToUtf8(text);
}

void SetNumberText(const DialogItem& record, const std::string& text) {
  const std::u16string wide = bytes::Utf8ToWide(text).substr(0, 260);
  const std::u16string suffix = record.suffix.substr(0, 260);
  const int32_t sub = record.kind == kItemCombo ? record.subKind : record.kind;
  const NumberFilterKind kind = sub == kItemFixed ? NumberFilterKind::kDecimal
                                : sub == kItemHex ? NumberFilterKind::kHex
                                                  : NumberFilterKind::kInteger;
  const FilteredNumber shown = FilterNumberText(kind, wide, 0, suffix, record.minimum < 0, record.decimals);
  const HWND field = NumberField(record);
  if (field == nullptr) return;
  SetDialogSuppressCommands(true);
  SetWindowTextW(field, shown.text.c_str());
  SetDialogSuppressCommands(false);
}

}  // namespace

std::u16string WideWindowText(HWND window) {
  if (window == nullptr) return {};
  const auto length = static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
  if (length <= 0) return {};
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  text.resize(static_cast<std::size_t>(std::max(0, GetWindowTextW(window, text.data(), length + 1))));
  return text;
}

HWND FindControlWindow(int16_t id) {
  const DialogRecord* r = CurrentDialogRecord();
  if (r == nullptr || r->window == nullptr) return nullptr;
  if (HWND control = GetDlgItem(r->window, id)) return control;
  if (r->subDialogs.empty()) return nullptr;
  if (r->shownPage != nullptr) {
    if (HWND control = GetDlgItem(r->shownPage, id)) return control;
  }
  for (HWND sub : r->subDialogs) {
    if (sub == nullptr) continue;
    if (HWND control = GetDlgItem(sub, id)) return control;
  }
  return nullptr;
}

HWND DialogItemWindow(int16_t item) { return FindControlWindow(item); }

HWND DialogItemParent(int16_t item) {
  const HWND control = DialogItemWindow(item);
  return control == nullptr ? nullptr : GetParent(control);
}

HWND CurrentDialogWindow() {
  const DialogRecord* r = CurrentDialogRecord();
  return r == nullptr ? nullptr : r->window;
}

void BringDialogToTop() {
  if (HWND window = CurrentDialogWindow()) BringWindowToTop(window);
}

int16_t FocusedDialogItem() {
  const HWND dialog = CurrentDialogWindow();
  const HWND focus = GetFocus();
  if (dialog == nullptr || focus == nullptr || GetParent(focus) != dialog) return 0;
  return static_cast<int16_t>(GetDlgCtrlID(focus));
}

void FocusDialogItem(int16_t item) {
  if (HWND control = DialogItemWindow(item)) SetFocus(control);
}

void SelectItemTextRange(int16_t item, int from, int to) {
  if (HWND control = DialogItemWindow(item)) SendMessageW(control, EM_SETSEL, static_cast<WPARAM>(from), to);
}

void SelectAllItemText(int16_t item) { SelectItemTextRange(item, 0, -1); }

void SelectFocusedItemText() {
  if (const int16_t item = FocusedDialogItem()) SelectAllItemText(item);
}

void FocusAndSelectItem(int16_t item) {
  DialogItem record;
  if (!FindDialogItem(item, &record)) return;
  if (record.kind == kItemFixed || record.kind == kItemHex || record.kind == kItemInteger || record.kind == kItemText) {
    FocusDialogItem(item);
    SelectAllItemText(item);
  }
  DialogItemHit(item);
}

void ShowDialogItem(int16_t item, bool show) {
  if (HWND control = DialogItemWindow(item)) ShowWindow(control, show ? SW_SHOW : SW_HIDE);
}

void ShowDialogItemRange(bool show, int16_t first, int16_t last) {
  for (int item = first; item <= last; ++item) ShowDialogItem(static_cast<int16_t>(item), show);
}

bool DialogItemVisible(int16_t item) {
  const HWND control = DialogItemWindow(item);
  return control != nullptr && IsWindowVisible(control);
}

void ShowDialogPane(int16_t pane, bool show) {
  if (HWND window = PaneWindow(pane)) ShowWindow(window, show ? SW_SHOW : SW_HIDE);
}

void PaneRangeShow(bool show, int16_t first, int16_t last) {
  for (int item = first; item <= last; ++item) ShowDialogPane(static_cast<int16_t>(item), show);
}

void EnableDialogItem(int16_t item, bool enable) {
  if (HWND control = DialogItemWindow(item)) {
    EnableWindow(control, enable);
  } else if (HWND pane = PaneWindow(item)) {
    EnableWindow(pane, enable);
  }
}

void EnableDialogItemRange(bool enable, int16_t first, int16_t last) {
  for (int item = first; item <= last; ++item) EnableDialogItem(static_cast<int16_t>(item), enable);
}

void RedrawDialogItem(int16_t item) {
  if (HWND control = DialogItemWindow(item)) {
    InvalidateRect(control, nullptr, TRUE);
    UpdateWindow(control);
  }
}

void GetDialogItemRect(int16_t item, RECT* rect) {
  const HWND control = DialogItemWindow(item);
  const HWND dialog = CurrentDialogWindow();
  if (rect == nullptr || control == nullptr || dialog == nullptr) return;
  GetWindowRect(control, rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(rect), 2);
}

void GetDialogItemFixedRect(int16_t item, DialogFixedRect* rect) {
  if (rect == nullptr || DialogItemWindow(item) == nullptr) return;
  RECT r{};
  GetDialogItemRect(item, &r);
  *rect = {IntToFixedClamped(r.left), IntToFixedClamped(r.top), IntToFixedClamped(r.right), IntToFixedClamped(r.bottom)};
}

void MoveDialogItemBy(int16_t item, int dx, int dy) {
  const HWND control = DialogItemWindow(item);
  if (control == nullptr) return;
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  SetWindowPos(control, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void GrowDialogBy(int dx, int dy) {
  const HWND dialog = CurrentDialogWindow();
  if (dialog == nullptr || (dx == 0 && dy == 0)) return;
  RECT r;
  GetWindowRect(dialog, &r);
  SetWindowPos(dialog, nullptr, 0, 0, r.right - r.left + dx, r.bottom - r.top + dy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CollapseDialogAt(int16_t item) {
  const HWND dialog = CurrentDialogWindow();
  const HWND at = DialogItemWindow(item);
  if (dialog == nullptr || at == nullptr) return;
  RECT target, ok{}, cancel{};
  GetDialogItemRect(item, &target);
  const HWND okWindow = GetDlgItem(dialog, 1);
  const HWND cancelWindow = GetDlgItem(dialog, 2);
  if (okWindow == nullptr && cancelWindow == nullptr) return;
  auto rectOf = [dialog](HWND control, RECT& r) {
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  };
  if (okWindow != nullptr) rectOf(okWindow, ok);
  if (cancelWindow != nullptr) rectOf(cancelWindow, cancel);
  const int distance = (okWindow != nullptr ? ok.top : cancel.top) - target.top;
  if (okWindow != nullptr) SetWindowPos(okWindow, nullptr, ok.left, ok.top - distance, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  if (cancelWindow != nullptr) {
    SetWindowPos(cancelWindow, nullptr, cancel.left, cancel.top - distance, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  RECT client;
  GetClientRect(dialog, &client);
  ResizeDialogClient(client.right, client.bottom - distance);
}

void SetButtonIcon(int16_t item, const char16_t* iconName) {
  const HWND control = DialogItemWindow(item);
  DialogItem record;
  if (control == nullptr || !FindDialogItem(item, &record)) return;
  HANDLE icon = LoadImageW(nullptr, iconName, IMAGE_ICON, 0, 0, 0);
  record.value = static_cast<int32_t>(reinterpret_cast<intptr_t>(icon));
  StoreDialogItem(record);
  SendMessageW(control, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
}

void SetCheckBoxTriState(int16_t item, bool on) {
  if (HWND control = DialogItemWindow(item)) SendMessageW(control, BM_SETSTYLE, on ? BS_AUTO3STATE : BS_AUTOCHECKBOX, TRUE);
}

void SetCheckBox(int16_t item, int32_t state) {
  if (HWND control = DialogItemWindow(item)) SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(state), 0);
}

int32_t GetCheckBox(int16_t item) {
  const HWND control = DialogItemWindow(item);
  return control == nullptr ? 0 : static_cast<int32_t>(SendMessageW(control, BM_GETCHECK, 0, 0));
}

void SetDialogItemText(int16_t item, const std::string& text) {
  DialogItem record;
  FindDialogItem(item, &record);
  if (IsNumberItem(record)) {
    SetNumberText(record, text);
    return;
  }
  if (record.kind == kItemHeader || record.kind == kItemTab) return;
  if (record.kind == kItemText) SetDialogSuppressCommands(true);
  const HWND control = DialogItemWindow(item);
  if (control != nullptr) {
    std::string shown = text;
    if (GetWindowLongW(control, GWL_STYLE) & ES_MULTILINE) ReplaceAll(text, "\n", "\r\n", shown);
    SetWindowTextUTF8(control, shown);
  }
  SetDialogSuppressCommands(false);
}

std::string ReadDialogItemText(int16_t item) {
  DialogItem record;
  FindDialogItem(item, &record);
  const HWND control = DialogItemWindow(item);
  if (control == nullptr) return {};
  std::string text;
  if (record.kind == kItemListBox) {
    text = ListBoxRowText(control, static_cast<int>(SendMessageW(control, LB_GETCURSEL, 0, 0)));
  } else if (record.kind == kItemPopup) {
    text = ComboEntryText(control, record.selection - 1);
  } else {
    text = GetWindowTextUTF8(control);
  }
  if (IsNumberItem(record) && !record.suffix.empty()) {
    const std::string suffix = bytes::WideToUtf8(record.suffix);
    const std::size_t at = text.find(suffix);
    if (at != std::string::npos) text.resize(at);
  }
  return text;
}

int ReadDialogItemText(int16_t item, char* buffer, int size) {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  return CopyOut(ReadDialogItemText(item), buffer, size);
}

void GetDialogItemTextShort(int16_t item, char* buffer) {
  ReadDialogItemText(item, buffer, kShortTextUnits + 1);
}

int DialogItemTextLength(int16_t item) { return static_cast<int>(ReadDialogItemText(item).size()); }

std::string GetDialogItemRecordText(int16_t item) {
  DialogItem record;
  if (!FindDialogItem(item, &record)) return {};
  if (record.kind == kItemText) return record.hasText ? record.itemText : std::string();
  return record.text;
}

int GetDialogItemText(int16_t item, char* buffer, int size) {
  const std::string text = GetDialogItemRecordText(item);
  if (buffer == nullptr) return static_cast<int>(text.size());
  return CopyOut(text, buffer, size);
}

void GetDialogItemTextObject(int16_t item, ObjRef string) {
  if (string != kNullObject) MStrSet(string, ReadDialogItemText(item));
}

void GetDialogItemRecordTextObject(int16_t item, ObjRef string) {
  if (string != kNullObject) MStrSet(string, GetDialogItemRecordText(item));
}

void SetWindowTextUTF8(HWND window, const std::string& text) {
  if (window == nullptr) return;
  std::u16string wide;
  if (!bytes::Utf8ToWide(text, wide)) {
    const auto latin = bytes::WindowsLatin1ToUtf8(text);
    wide = bytes::Utf8ToWide(latin.value_or(std::string()));
  }
  SetWindowTextW(window, wide.c_str());
}

std::string GetWindowTextUTF8(HWND window, int size) {
  std::string text = bytes::WideToUtf8(WideWindowText(window));
  if (size > 0 && text.size() >= static_cast<std::size_t>(size)) bytes::TruncateUtf8(text, static_cast<std::size_t>(size - 1));
  return text;
}

int32_t GetDialogItemValue(int16_t item) {
  DialogItem record;
  return FindDialogItem(item, &record) ? DialogItemRecordValue(record) : 0;
}

namespace {

bool ReadInto(int16_t item, int32_t* value, int32_t (*pick)(const DialogItem&)) {
  DialogItem record;
  if (!FindDialogItem(item, &record)) {
    if (value != nullptr) *value = 0;
    return true;
  }
  const DialogMessage message = ReadDialogItemControl(record);
  StoreDialogItem(record);
  if (value != nullptr) *value = pick(record);
  return message == nullptr;
}

int32_t ReadUnchecked(int16_t item) {
  DialogItem record;
  if (!FindDialogItem(item, &record)) return 0;
  const uint16_t flags = record.flags;
  record.flags &= static_cast<uint16_t>(~kItemClamped);
  ReadDialogItemControl(record);
  record.flags = flags;
  StoreDialogItem(record);
  return DialogItemRecordValue(record);
}

}  // namespace

bool ReadDialogItemNumber(int16_t item, int32_t* value) { return ReadInto(item, value, DialogItemRecordValue); }
bool ReadDialogItemValue(int16_t item, int32_t* value) { return ReadInto(item, value, DialogItemNumberValue); }

int32_t GetDialogItemNumber(int16_t item) {
  int32_t value = 0;
  ReadDialogItemNumber(item, &value);
  return value;
}

int32_t GetDialogItemValueRead(int16_t item) {
  int32_t value = 0;
  ReadDialogItemValue(item, &value);
  return value;
}

int32_t ReadDialogItemUnchecked(int16_t item) { return ReadUnchecked(item); }
int32_t ReadDialogItemUncheckedRecord(int16_t item) { return ReadUnchecked(item); }

void GetDialogItemTextValidated(int16_t item, char* buffer, int size) {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  DialogItem record;
  if (!FindDialogItem(item, &record)) return;
  ReadDialogItemControl(record);
  StoreDialogItem(record);
  CopyOut(record.kind == kItemText ? record.itemText : record.text, buffer, size);
}

}  // namespace ui::framework
