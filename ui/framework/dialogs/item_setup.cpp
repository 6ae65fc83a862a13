// Filling item controls from entries, token texts and resources; panes and tab pages; sliders
// and spin buttons.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "bytes/text_conversion.h"
#include "ui/framework/canvas/window_placement.h"
#include "ui/framework/dialogs/combo_entries.h"
#include "ui/framework/dialogs/combo_subclasses.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_internal.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/dialogs/item_support.h"
#include "ui/framework/dialogs/number_fields.h"
#include "ui/framework/dialogs/text_list.h"
#include "ui/platform/services/resource_access.h"
#include "ui/platform/services/string_catalog.h"
#include "winapi/controls/listbox.h"
#include "winapi/controls/scrollbar.h"
#include "winapi/controls/tab.h"
#include "winapi/controls/trackbar.h"
#include "winapi/controls/updown.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace ui::framework {

namespace {

// Fills combos, list boxes and headers from a DialogItem record, puts sub-dialogs in place of
// panes and tab pages, and gives trackbars and scroll bars one set of slider functions. Combo rows
// go in through AddEntry; header and list box rows come from LocalizedListLine, whose empty result
// ends the list. Pane and tab setup register their sub-dialogs with AddSubDialog, keep the
// returned indices in the record and save the old window procedure for the subclass to call. Spin
// arrows go from SpinNotify to SpinNumberField, which steps the value parsed from the buddy
// field's text, not the spin's own position.
constexpr std::size_t kEntryLine = 259;
constexpr char kSeparatorEntry[] = "%-%";

// A negative result is the combo's refusal passed through, so callers can count just the rows that
// went in.
int AddEntry(HWND combo, const std::string& text, int32_t value) {
  const int at = ComboAddItem(combo, text.c_str());
  if (at < 0) return at;
  ComboItemSetSelectable(combo, at, 1);
  ComboItemSetValue(combo, at, value);
  return at;
}

// Lines of a token text: they end at LF, CR or CR LF; an empty line ends the list.
int AddTokenLines(HWND combo, const std::string& text) {
  int count = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (line.empty()) break;
    if (line.size() > kEntryLine) line.resize(kEntryLine);
    if (AddEntry(combo, line, 0) >= 0) ++count;
    if (end == std::string::npos) break;
    // CR LF must be skipped as one break. Stepping by 1 would leave the LF to be read as an empty
    // line and end the list after the first entry.
    at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return count;
}

// Trackbars and scroll bars answer different messages, so the slider functions ask for the window
// class before choosing one.
bool IsTrackbar(HWND control) {
  char16_t name[32] = {};
  GetClassNameW(control, name, 32);
  return std::u16string_view(name) == u"msctls_trackbar32";
}

// With 2 decimals, 2.5 is printed as 2.50 and trimmed to 2.5, while 3.00 loses its point too and
// becomes 3. The test for a point protects whole numbers: with 0 decimals, 10 must not be cut to
// 1.
std::string SpinFixedText(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%1.*f", std::clamp(decimals, 0, 10), value);
  std::string out = text;
  if (out.find('.') != std::string::npos) {
    while (!out.empty() && out.back() == '0') out.pop_back();
    if (!out.empty() && out.back() == '.') out.pop_back();
  }
  return out;
}

}  // namespace

// n counts from 1. An empty result means there is no such line, and the fill loops rely on that to
// stop.
std::string LocalizedListLine(const std::string& list, int n) {
  std::string line;
  ui::platform::ListItemText(line, list, static_cast<int16_t>(n));
  if (line.empty()) return line;
  // A line the catalogue does not translate is shown as it is.
  std::u16string localized;
  if (!ui::platform::LookupCatalogText(localized, u"Localizable", bytes::Utf8ToWide(line))) return line;
  return bytes::WideToUtf8(localized);
}

// One source is used, in this order: the entry list if it has nodes, else the token text, else the
// indexed strings of listId. Rows already in the combo are cleared first, so a second call does
// not double them.
int FillComboEntries(DialogItem& record) {
  const HWND combo = DialogItemWindow(record.number);
  if (combo == nullptr) return 0;
  if (ComboCount(combo) > 0) ComboClear(combo);
  int count = 0;
  if (ListCount(record.entries) == 0) {
    if (record.hasTokenText) {
      count = AddTokenLines(combo, record.tokenText);
    } else if (record.listId != 0) {
      std::string line;
      for (int n = 1; ui::platform::GetIndexedString(line, record.listId, n) && !line.empty(); ++n) {
        if (AddEntry(combo, line, 0) >= 0) ++count;
      }
    }
  } else {
    // The list is a ring whose head carries no entry: the walk starts after the head and ends on
    // coming back to it. A node without text becomes a separator row.
    for (TextListNode* node = record.entries->next; node != record.entries; node = node->next) {
      if (AddEntry(combo, node->text == nullptr ? kSeparatorEntry : node->text, node->value) >= 0) ++count;
    }
  }
  if (record.subclass) EditableComboInstall(combo);
  return count;
}

// Adds the parts of record.text, split at bars, after the rows from FillComboEntries, then sets
// the selection. "A||B" adds A and B, since empty parts are skipped.
int FillPopupEntries(DialogItem& record) {
  const HWND combo = DialogItemWindow(record.number);
  int count = FillComboEntries(record);
  if (combo == nullptr) return count;
  std::size_t at = 0;
  while (!record.text.empty() && at <= record.text.size()) {
    const std::size_t bar = record.text.find('|', at);
    const std::string part = record.text.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
    if (!part.empty() && AddEntry(combo, part, 0) >= 0) ++count;
    if (bar == std::string::npos) break;
    at = bar + 1;
  }
  SelectOnInputInstall(combo);
  const int entries = ComboCount(combo);
  // The record's selection counts from 1 and the combo's from 0. With 4 rows, 3 selects index 2, 9
  // is cut to index 3, and 0 or less selects the first row.
  const int select = record.selection <= 0 ? 0 : std::min(record.selection - 1, entries - 1);
  ComboSetSelection(combo, select);
  return count;
}

// Titles are numbered from 1 and columns from 0. The columns are as wide as their measured title
// plus 12 pixels.
void SetupHeaderColumns(DialogItem& record) {
  const HWND header = DialogItemWindow(record.number);
  if (header == nullptr || record.listName.empty()) return;
  HDC dc = GetDC(header);
  StoreDialogItem(record);
  for (int n = 1;; ++n) {
    const std::string title = LocalizedListLine(record.listName, n);
    if (title.empty()) break;
    HeaderInsertColumn(record.number, n - 1, title.c_str(), TextWidthInDC(dc, title.c_str()) + 12);
  }
  ReleaseDC(header, dc);
}

void FillListBoxFromList(DialogItem& record) {
  const HWND list = DialogItemWindow(record.number);
  if (list == nullptr) return;
  for (int n = 1; !record.listName.empty(); ++n) {
    const std::string line = LocalizedListLine(record.listName, n);
    if (line.empty()) break;
    const std::u16string wide = bytes::Utf8ToWide(line);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  }
  // Index 0 stands for the whole list here: unless the list box has variable row heights,
  // LB_SETITEMHEIGHT sets one height for all rows.
  if (record.rowHeight != 0) SendMessageW(list, LB_SETITEMHEIGHT, 0, record.rowHeight);
}

// The sub-dialog takes over the placeholder's parent, rectangle and place in the layout, and the
// placeholder is hidden rather than destroyed.
void SetupPaneItem(DialogItem& record) {
  const std::u16string name = bytes::Utf8ToWide(record.resourceName);
  const HWND sub = CreateSubDialog(record.resource, record.resourceName.empty() ? nullptr : name.c_str());
  if (sub == nullptr) return;
  const HWND placeholder = DialogItemWindow(record.placeholder);
  if (placeholder == nullptr) return;
  record.subDialogIndex = static_cast<int16_t>(AddSubDialog(sub));
  const HWND parent = GetParent(placeholder);
  SetParent(sub, parent);
  if (GetWindowLongPtrW(parent, GWLP_USERDATA) != 0) SetWindowLongPtrW(sub, GWLP_USERDATA, record.number);
  RECT r;
  GetWindowRect(placeholder, &r);
  // GetWindowRect gives screen coordinates, but a child window is positioned in its parent's
  // client coordinates.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  SetWindowPos(sub, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(placeholder, SW_HIDE);
  // PaneSubclassProc finds its record through the window's control ID, so the ID has to be set
  // before the procedure is swapped.
  SetWindowLongPtrW(sub, GWLP_ID, record.number);
  record.oldProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(sub, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PaneSubclassProc)));
}

// On entry record.pages holds dialog resource numbers; on exit it holds sub-dialog indices, so
// this must run once per record. Pages that cannot be created are dropped and the rest close up.
void SetupTabControl(DialogItem& record) {
  const HWND tab = DialogItemWindow(record.number);
  if (tab == nullptr || record.listName.empty()) return;
  SetDialogSuppressCommands(true);
  int created = 0;
  for (int i = 0; i < record.pageCount; ++i) {
    const HWND page = CreateSubDialog(record.pages[i], nullptr);
    if (page == nullptr) continue;
    SetClassLongPtrW(page, GCLP_HBRBACKGROUND, COLOR_BTNFACE + 1);
    SetWindowLongPtrW(page, GWLP_USERDATA, record.number);
    SetWindowPos(page, tab, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Overwriting in place works because created never passes i. If the second of three pages
    // fails, slots 0 and 1 hold pages one and three, with titles 1 and 3, and pageCount becomes 2.
    record.pages[created] = static_cast<int16_t>(AddSubDialog(page));
    TabInsertPage(tab, created, LocalizedListLine(record.listName, i + 1).c_str());
    ++created;
  }
  SetDialogSuppressCommands(false);
  record.pageCount = static_cast<uint8_t>(created);
  // The layout reads pageCount and the converted indices, so both must be final by now.
  TabLayoutPages(tab, record);
  record.oldProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(tab, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TabSubclassProc)));
  // TabSubclassProc works from the stored record, so the store comes after the old procedure, the
  // indices and the count are set.
  StoreDialogItem(record);
}

void SetSliderPage(int16_t item, int32_t page) {
  const HWND control = DialogItemWindow(item);
  if (control == nullptr) return;
  if (IsTrackbar(control)) {
    SendMessageW(control, TBM_SETPAGESIZE, 0, page);
    return;
  }
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_PAGE;
  // nPage is unsigned; a negative page would turn into a huge one, so it is raised to 0.
  info.nPage = static_cast<UINT>(std::max(page, 0));
  SetScrollInfo(control, SB_CTL, &info, TRUE);
}

void SetSliderMin(int16_t item, int32_t min) {
  const HWND control = DialogItemWindow(item);
  if (control == nullptr) return;
  if (IsTrackbar(control)) {
    SendMessageW(control, TBM_SETRANGEMIN, TRUE, min);
    return;
  }
  // SBM_SETRANGE replaces both ends, so the current upper end is read first and handed back
  // unchanged.
  int lo = 0, hi = 0;
  SendMessageW(control, SBM_GETRANGE, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
  SendMessageW(control, SBM_SETRANGE, static_cast<WPARAM>(min), hi);
}

void SetSliderMax(int16_t item, int32_t max) {
  const HWND control = DialogItemWindow(item);
  if (control == nullptr) return;
  if (IsTrackbar(control)) {
    SendMessageW(control, TBM_SETRANGEMAX, TRUE, max);
    return;
  }
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(control, SB_CTL, &info);
  info.nMax = max;
  // The mask is narrowed so that only the range is written; nMin still holds the value just read,
  // and page and position stay as they are.
  info.fMask = SIF_RANGE;
  SetScrollInfo(control, SB_CTL, &info, TRUE);
}

// The two messages take their arguments the other way round: TBM_SETPOS has the redraw flag first
// and the position second, SBM_SETPOS the reverse.
void SetSliderValue(int16_t item, int32_t position) {
  const HWND control = DialogItemWindow(item);
  if (control == nullptr) return;
  if (IsTrackbar(control)) {
    SendMessageW(control, TBM_SETPOS, TRUE, position);
  } else {
    SendMessageW(control, SBM_SETPOS, static_cast<WPARAM>(position), TRUE);
  }
}

int32_t GetSliderMax(int16_t item) {
  const HWND control = DialogItemWindow(item);
  if (control == nullptr) return 0;
  if (IsTrackbar(control)) return static_cast<int32_t>(SendMessageW(control, TBM_GETRANGEMAX, 0, 0));
  int lo = 0, hi = 0;
  SendMessageW(control, SBM_GETRANGE, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
  return hi;
}

int32_t GetSliderValue(int16_t item) {
  const HWND control = DialogItemWindow(item);
  if (control == nullptr) return 0;
  return static_cast<int32_t>(SendMessageW(control, IsTrackbar(control) ? TBM_GETPOS : SBM_GETPOS, 0, 0));
}

// True means the step was handled, with a nonzero answer that tells the up-down control not to
// apply its own change. The hit is reported even when the dialog is not ready yet.
bool SpinNotify(HWND dialog, UINT, WPARAM, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header == nullptr || header->code != UDN_DELTAPOS) return false;
  NotifyItemHit(header->hwndFrom);
  const DialogRecord* r = CurrentDialogRecord();
  if (r == nullptr || !r->ready) return false;
  const LRESULT answer = SpinNumberField(dialog, header);
  if (answer == 0) return false;
  if (result != nullptr) *result = answer;
  return true;
}

// Returns 0 without touching the field if there is no buddy, the buddy is not a known item, its
// text does not parse or its kind is not numeric.
LRESULT SpinNumberField(HWND, const NMHDR* header) {
  if (header == nullptr) return 0;
  const auto* step = reinterpret_cast<const NMUPDOWN*>(header);
  const HWND spin = header->hwndFrom;
  const auto buddy = reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0));
  DialogItem field;
  if (buddy == nullptr || !FindDialogItem(static_cast<int16_t>(GetDlgCtrlID(buddy)), &field)) return 0;
  const std::string text = ReadDialogItemText(field.number);
  std::string shown;
  int32_t position = 0;
  switch (field.kind) {
    case kItemInteger:
    case kItemHex: {
      int32_t value = 0;
      const bool ok = field.kind == kItemInteger ? ParseDecimalLong(text, &value) : ParseHex(text, &value) && !text.empty();
      if (!ok) return 0;
      // The sum is made in 64 bits: 2147483647 plus 1 would overflow 32 bits, but here it is
      // simply clamped to the maximum.
      int64_t next = static_cast<int64_t>(value) + step->iDelta;
      next = std::max<int64_t>(std::min<int64_t>(next, field.maximum), field.minimum);
      position = static_cast<int32_t>(next);
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, field.kind == kItemInteger ? "%ld" : "%lx",
                    field.kind == kItemInteger ? static_cast<long>(position) : static_cast<long>(static_cast<uint32_t>(position)));
      shown = buffer;
      break;
    }
    case kItemFixed: {
      Fixed value = 0;
      if (!ParseFixedText(text, &value)) return 0;
      // Value and limits are in 1/65536 units, while the step counts whole units. 98304 is 1.5;
      // one step up gives 2.5, or 2 if the maximum is 131072. The spin gets the floor, as its
      // position is an integer.
      double next = value / 65536.0 + step->iDelta;
      if (next > field.maximum / 65536.0) next = field.maximum / 65536.0;
      if (next < field.minimum / 65536.0) next = field.minimum / 65536.0;
      position = static_cast<int32_t>(std::floor(next));
      shown = SpinFixedText(next, field.decimals);
      break;
    }
    default: return 0;
  }
  // The text is written after the position because a spin with UDS_SETBUDDYINT puts its own number
  // into the buddy when the position changes.
  SendMessageW(spin, UDM_SETPOS32, 0, position);
  const std::u16string wide = bytes::Utf8ToWide(shown) + field.suffix;
  // Setting the text of an edit control raises change notifications, so commands are suppressed
  // around it.
  SetDialogSuppressCommands(true);
  SetWindowTextW(buddy, wide.c_str());
  SetDialogSuppressCommands(false);
  return 1;
}

}  // namespace ui::framework
