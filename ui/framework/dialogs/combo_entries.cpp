/*
 * Gives combo-box entries a heap record, stored as the entry's item data, and builds adding,
 * searching, changing and owner drawing on it. An adder parses its text into a record, adds the
 * string to the combo and then attaches the record at the position the combo answers. From then on
 * the entry owns the record, and ComboItemFree releases it when the dialog procedure passes on
 * WM_DELETEITEM. Lookups go through ComboItemRecord, which turns a missing window, entry or record
 * into null. The overloads that take a dialog and a control number find the window and call the
 * same functions.
 */
#include "ui/framework/dialogs/combo_entries.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "bytes/text_conversion.h"
#include "ui/framework/canvas/gdiplus_helpers.h"
#include "ui/framework/dialogs/text_list.h"
#include "winapi/controls/combobox.h"
#include "winapi/dialog.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace ui::framework {

namespace {

constexpr int kEntryHeight = 15;
constexpr char kSeparatorText[] = "%-%";

// The entry's label and icon number from an adder's text.
ComboItemData* ParseEntry(const char* text, std::u16string& shown) {
  auto* record = static_cast<ComboItemData*>(std::calloc(1, sizeof(ComboItemData)));
  if (record == nullptr) return nullptr;
  // A separator keeps a null text and stays not selectable, and `shown` stays empty.
  if (std::strcmp(text, kSeparatorText) == 0) {
    record->separator = 1;
    return record;
  }
  record->selectable = 1;
  std::string label = text;
  const std::size_t bar = label.rfind('|');
  // The last bar starts an icon number only if one to five digits and nothing else follow it. In
  // "Both|301" the bar is at 4 and the length is 8, so 8 - 4 = 4 passes the limit of 6. "Both|"
  // and "A|12x" keep their whole text as the label.
  if (bar != std::string::npos && bar + 1 < label.size() &&
      label.find_first_not_of("0123456789", bar + 1) == std::string::npos && label.size() - bar <= 6) {
    // A resource name of the form "#301" stands for the integer resource 301.
    const std::u16string name = u"#" + bytes::Utf8ToWide(label.substr(bar + 1));
    record->image = LoadResourceImageW(name, u"PNG");
    // The image is loaded a second time because the inversion changes the bitmap itself; the
    // normal icon needs its own copy.
    if (Gdiplus::Bitmap* second = LoadResourceImageW(name, u"PNG")) {
      InvertImageColours(second);
      record->selectedImage = second;
    }
    // Cuts the bar and the number off, so "Both|301" is shown as "Both".
    label.resize(bar);
  }
  record->text = CopyTextBytes(label.data(), label.size());
  shown = bytes::Utf8ToWide(label);
  return record;
}

// Frees the record and everything it owns. The record comes from calloc, and the text is released
// with std::free too, so new texts must be allocated to match.
void FreeRecord(ComboItemData* record) {
  if (record == nullptr) return;
  DeleteGdiplusImage(record->image);
  DeleteGdiplusImage(record->selectedImage);
  std::free(record->text);
  std::free(record);
}

int AddEntry(HWND combo, UINT message, WPARAM index, const char* text) {
  if (combo == nullptr) return CB_ERR;
  if (text == nullptr) return -1;
  std::u16string shown;
  ComboItemData* record = ParseEntry(text, shown);
  if (record == nullptr) return 0;
  // A sorted combo chooses the place for CB_ADDSTRING itself, so the record can be attached only
  // after the answer is known.
  const auto at = static_cast<int>(SendMessageW(combo, message, index, reinterpret_cast<LPARAM>(shown.c_str())));
  // CB_ERR and CB_ERRSPACE are both negative. No entry has taken the record then, so it is freed
  // here.
  if (at < 0) {
    FreeRecord(record);
    return at;
  }
  SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(record));
  return at;
}

// Answers the first match at or after `start` without wrapping round to the beginning. A negative
// start counts as 0, and with 5 entries a start of 5 answers -1. Entries without a record are
// passed over, so `match` always gets a real one.
template <class Match>
int FindFrom(HWND combo, int start, Match&& match) {
  if (combo == nullptr) return -1;
  const int count = ComboCount(combo);
  if (start < 0) start = 0;
  if (start >= count) return -1;
  for (int i = start; i < count; ++i) {
    const ComboItemData* record = ComboItemRecord(combo, i);
    if (record != nullptr && match(*record)) return i;
  }
  return -1;
}

// A null dialog yields a null combo, which the functions called with it answer with their failure
// value.
HWND Control(HWND dialog, int control) { return dialog == nullptr ? nullptr : GetDlgItem(dialog, control); }

}  // namespace

// The pointer still belongs to the entry, so it must not be used after the entry is deleted.
ComboItemData* ComboItemRecord(HWND combo, int index) {
  if (combo == nullptr || index < 0) return nullptr;
  const LRESULT data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  // CB_ERR is the answer for a position without an entry, while 0 means an entry that has no
  // record.
  if (data == 0 || data == CB_ERR) return nullptr;
  return reinterpret_cast<ComboItemData*>(data);
}

bool ComboItemChoosable(HWND combo, int index) {
  const ComboItemData* record = ComboItemRecord(combo, index);
  return record != nullptr && record->separator == 0 && record->selectable != 0;
}

int ComboAddItem(HWND combo, const char* text) { return AddEntry(combo, CB_ADDSTRING, 0, text); }

// An index of -1 appends at the end. Unlike CB_ADDSTRING, CB_INSERTSTRING does not sort the entry
// in.
int ComboInsertItem(HWND combo, int index, const char* text) {
  return AddEntry(combo, CB_INSERTSTRING, static_cast<WPARAM>(index), text);
}

int32_t ComboItemIsSeparator(HWND combo, int index) {
  const ComboItemData* record = ComboItemRecord(combo, index);
  return record == nullptr ? 0 : record->separator;
}

int32_t ComboItemIsSelectable(HWND combo, int index) {
  const ComboItemData* record = ComboItemRecord(combo, index);
  return record == nullptr ? 0 : record->selectable;
}

// An entry without a record gets one here, with no text and value 0. If the position does not
// exist, CB_SETITEMDATA fails and the new record is freed again.
bool ComboItemSetSelectable(HWND combo, int index, int32_t value) {
  if (combo == nullptr) return false;
  ComboItemData* record = ComboItemRecord(combo, index);
  if (record == nullptr) {
    record = static_cast<ComboItemData*>(std::calloc(1, sizeof(ComboItemData)));
    if (record == nullptr) return false;
    record->selectable = value;
    if (SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(record)) == CB_ERR) {
      FreeRecord(record);
      return false;
    }
    return true;
  }
  record->selectable = value;
  return true;
}

// Changes only the record's text, which drawing, searching and comparing read; the string given to
// the combo stays as it was, and the entry is neither moved nor repainted here.
int ComboItemSetText(HWND combo, int index, const char* text) {
  ComboItemData* record = ComboItemRecord(combo, index);
  if (record == nullptr || text == nullptr) return -1;
  // The old text is freed before the new one is copied, so `text` must not point into this record.
  std::free(record->text);
  record->text = CopyTextBytes(text, std::strlen(text));
  return index;
}

int ComboItemSetValue(HWND combo, int index, int32_t value) {
  ComboItemData* record = ComboItemRecord(combo, index);
  if (record == nullptr) return -1;
  record->value = value;
  return index;
}

int ComboItemGetValue(HWND combo, int index, int32_t* value) {
  const ComboItemData* record = ComboItemRecord(combo, index);
  if (record == nullptr) return -1;
  if (value != nullptr) *value = record->value;
  return index;
}

// Answers the full length even when the copy is cut. For "Both" and a size of 3, the buffer gets
// "Bo" and the answer is 4, so an answer of at least `size` tells the caller that the text did not
// fit.
int ComboItemGetText(HWND combo, int index, char* buffer, int size) {
  const ComboItemData* record = ComboItemRecord(combo, index);
  if (record == nullptr || record->text == nullptr) {
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    return 0;
  }
  const std::size_t length = std::strlen(record->text);
  if (buffer != nullptr && size > 0) {
    const std::size_t n = std::min(length, static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, record->text, n);
    buffer[n] = '\0';
  }
  return static_cast<int>(length);
}

std::string ComboItemText(HWND combo, int index) {
  const ComboItemData* record = ComboItemRecord(combo, index);
  return record == nullptr || record->text == nullptr ? std::string() : std::string(record->text);
}

void ComboClear(HWND combo) {
  if (combo == nullptr) return;
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  // The records are not freed here: an owner-drawn combo sends WM_DELETEITEM for its entries, and
  // ComboItemFree does the work. ComboDeleteItem relies on the same path.
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
}

int ComboDeleteItem(HWND combo, int index) {
  return combo == nullptr ? CB_ERR : static_cast<int>(SendMessageW(combo, CB_DELETESTRING, static_cast<WPARAM>(index), 0));
}

int ComboCount(HWND combo) {
  if (combo == nullptr) return 0;
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  return count < 0 ? 0 : static_cast<int>(count);
}

// Selects without looking at the record. An index of -1 clears the selection, and the combo
// answers CB_ERR for that as well.
int ComboSetSelection(HWND combo, int index) {
  return combo == nullptr ? CB_ERR : static_cast<int>(SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0));
}

int ComboGetSelection(HWND combo) {
  return combo == nullptr ? -1 : static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
}

int ComboFindText(HWND combo, int start, const char* text) {
  if (text == nullptr || *text == '\0') return -1;
  return FindFrom(combo, start, [text](const ComboItemData& r) { return r.text != nullptr && strcasecmp(r.text, text) == 0; });
}

// Records start with value 0, so a search for 0 also finds separators and entries whose value was
// never set.
int ComboFindValue(HWND combo, int start, int32_t value) {
  return FindFrom(combo, start, [value](const ComboItemData& r) { return r.value == value; });
}

int ComboFindPrefix(HWND combo, int start, const char* text) {
  // An empty prefix would match every entry that has a text, so it is turned down first.
  if (text == nullptr || *text == '\0') return -1;
  const std::size_t length = std::strlen(text);
  return FindFrom(combo, start,
                  [text, length](const ComboItemData& r) { return r.text != nullptr && strncasecmp(r.text, text, length) == 0; });
}

int32_t ComboItemIsSeparator(HWND dialog, int control, int index) { return ComboItemIsSeparator(Control(dialog, control), index); }
int32_t ComboItemIsSelectable(HWND dialog, int control, int index) { return ComboItemIsSelectable(Control(dialog, control), index); }
bool ComboItemSetSelectable(HWND dialog, int control, int index, int32_t value) {
  return ComboItemSetSelectable(Control(dialog, control), index, value);
}
int ComboItemSetText(HWND dialog, int control, int index, const char* text) {
  return ComboItemSetText(Control(dialog, control), index, text);
}
int ComboItemGetText(HWND dialog, int control, int index, char* buffer, int size) {
  return ComboItemGetText(Control(dialog, control), index, buffer, size);
}
int ComboAddItem(HWND dialog, int control, const char* text) { return ComboAddItem(Control(dialog, control), text); }
int ComboInsertItem(HWND dialog, int control, int index, const char* text) {
  return ComboInsertItem(Control(dialog, control), index, text);
}
int ComboDeleteItem(HWND dialog, int control, int index) { return ComboDeleteItem(Control(dialog, control), index); }
int ComboCount(HWND dialog, int control) { return ComboCount(Control(dialog, control)); }
int ComboGetSelection(HWND dialog, int control) { return ComboGetSelection(Control(dialog, control)); }

// Only the separator flag is checked here; ComboItemChoosable is the test that also looks at
// `selectable`.
int ComboSelectUnlessSeparator(HWND dialog, int control, int index) {
  const HWND combo = Control(dialog, control);
  if (ComboItemIsSeparator(combo, index)) return -1;
  return ComboSetSelection(combo, index);
}

void ComboItemDraw(const DRAWITEMSTRUCT* draw) {
  if (draw == nullptr || draw->hDC == nullptr) return;
  // For an empty combo the item number is all ones, which becomes -1 here and yields no record, so
  // nothing is drawn.
  const ComboItemData* record = ComboItemRecord(draw->hwndItem, static_cast<int>(draw->itemID));
  if (record == nullptr) return;
  HDC dc = draw->hDC;
  const RECT& r = draw->rcItem;
  if (record->separator) {
    HBRUSH brush = GetSysColorBrush(COLOR_WINDOW);
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOW));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // The window-coloured pen and brush wipe the row before the line is drawn across it. For a row
    // from 30 to 45 the line lies at (30 + 45) / 2 = 37.
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    HPEN line = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_INACTIVECAPTIONTEXT));
    SelectObject(dc, line);
    const int middle = (r.top + r.bottom) / 2;
    MoveToEx(dc, r.left + 2, middle, nullptr);
    LineTo(dc, r.right - 2, middle);
    // The old pen goes back first because a pen must not be deleted while it is selected. The
    // brush belongs to the system and is not deleted.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(line);
    DeleteObject(pen);
    return;
  }
  int text = COLOR_WINDOWTEXT, background = COLOR_WINDOW;
  // The disabled state wins over the others. An entry that is not selectable gets grey text on the
  // normal background, even while it is the selected one.
  if (draw->itemState & ODS_DISABLED) {
    text = COLOR_GRAYTEXT;
    background = COLOR_BTNFACE;
  } else if (record->selectable) {
    if (draw->itemState & ODS_SELECTED) {
      text = COLOR_HIGHLIGHTTEXT;
      background = COLOR_HIGHLIGHT;
    }
  } else {
    text = COLOR_GRAYTEXT;
  }
  FillRect(dc, &r, GetSysColorBrush(background));
  if (record->text != nullptr) {
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, GetSysColor(text));
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    // The text starts a quarter of the base unit's width from the left, plus the icon and a gap of
    // 2. With a base width of 8 and a 16-pixel icon this is 2 + 16 + 2 = 20 pixels.
    int indent = LOWORD(GetDialogBaseUnits()) / 4;
    if (record->image != nullptr) indent += static_cast<int>(ImageWidth(record->image)) + 2;
    RECT textRect{r.left + indent, r.top, r.right, r.bottom};
    const UINT flags = DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX | DT_END_ELLIPSIS;
    std::u16string wide;
    if (bytes::Utf8ToWide(record->text, wide)) {
      DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &textRect, flags);
    } else {
      // If the text cannot be converted from UTF-8, its bytes are drawn in the system's ANSI code
      // page instead.
      DrawTextA(dc, record->text, -1, &textRect, flags);
    }
    SelectObject(dc, oldFont);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, OPAQUE);
    (void)oldMode;
  }
  Gdiplus::Bitmap* image = (draw->itemState & ODS_SELECTED) ? record->selectedImage : record->image;
  // The icon has to follow FillRect, which would otherwise paint over it.
  if (image != nullptr) DrawGdiplusImage(dc, image, static_cast<float>(r.left), static_cast<float>(r.top - 1));
  if (record->selectable && (draw->itemState & ODS_FOCUS)) DrawFocusRect(dc, &r);
}

void ComboItemMeasure(MEASUREITEMSTRUCT* measure) {
  if (measure != nullptr) measure->itemHeight = kEntryHeight;
}

// Takes over the last step of a record's life: after this no pointer from ComboItemRecord for the
// entry is valid. Entries without a record are passed over.
void ComboItemFree(const DELETEITEMSTRUCT* deleted) {
  if (deleted == nullptr || deleted->itemData == 0 || static_cast<LONG_PTR>(deleted->itemData) == CB_ERR) return;
  FreeRecord(reinterpret_cast<ComboItemData*>(deleted->itemData));
}

// Orders entries by the record's text without regard to case. An entry without a text, such as a
// separator, compares equal to any other, so its place in a sorted combo is not determined by this
// function.
int ComboItemCompare(const COMPAREITEMSTRUCT* compare) {
  if (compare == nullptr || compare->itemData1 == 0 || compare->itemData2 == 0) return 0;
  const auto* a = reinterpret_cast<const ComboItemData*>(compare->itemData1);
  const auto* b = reinterpret_cast<const ComboItemData*>(compare->itemData2);
  if (a->text == nullptr || b->text == nullptr) return 0;
  return strcasecmp(a->text, b->text);
}

}  // namespace ui::framework
