// Defining dialog items: the record of each kind and the define operations of the dialogs.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/collections/dict.h"
#include "ui/framework/canvas/gdiplus_helpers.h"
#include "ui/framework/dialogs/dates.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/dialogs/list_table.h"
#include "ui/framework/dialogs/text_list.h"
#include "ui/framework/notifications/notification_center.h"
#include "winapi/gdi.h"

namespace ui::framework {

namespace {

// Turns the description of an item into a DialogItem record and hands it to StoreDialogItem. The
// public define functions pack their arguments into four intptr_t slots, DefineDialogItem builds
// the record, and FillKind unpacks the slots according to the kind. The slot order in a define
// function and in its FillKind case therefore has to change together. Brushes, images,
// dictionaries, row copies and observers made on the way are left in the record. An item number
// that is already known ends the path before any of this happens.
constexpr int32_t kCheckListGrowth = 7;

// A list table's observer is subscribed to each of these names. ListTableNotify ignores which name
// arrived, so they all lead to the same hit on the item.
const char* const kListTableNotifications[] = {
    "NotificationItemAdded",        "NotificationItemRemoved",         "NotificationItemSelected",
    "NotificationItemDeselected",   "NotificationSelectionChanged",    "NotificationNumberOfRowsChanged",
    "NotificationItemDataChanged",
};

std::string TextOrEmpty(const char* text) { return text == nullptr ? std::string() : std::string(text); }

// The longest text kept is kItemTextCapacity - 1 bytes, so a text of exactly the capacity already
// loses its last byte; null becomes an empty text.
std::string ItemText(const char* text) {
  std::string copy = TextOrEmpty(text);
  if (copy.size() >= kItemTextCapacity) copy.resize(kItemTextCapacity - 1);
  return copy;
}

// The value printed with `decimals` decimals and read back, as 16.16.
Fixed RoundToDecimals(Fixed value, int32_t decimals) {
  char text[64];
  // Printing and reading back does the rounding: 87381 is about 1.33333, prints as "1.33" with 2
  // decimals and comes back as 1.33 * 65536 = 87162.88, stored as 87163. With at most 20 decimals
  // the text stays well inside the 64 bytes.
  std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 20), value / 65536.0);
  const double back = std::strtod(text, nullptr) * 65536.0;
  // Rounding up can leave the 32-bit range: 0x7FFFFFFF with 0 decimals prints as 32768, which
  // times 65536 is 2147483648. The result is held at the limits instead of being cast out of
  // range.
  if (back >= 2147483647.0) return 0x7FFFFFFF;
  if (back <= -2147483648.0) return static_cast<Fixed>(0x80000000u);
  return static_cast<Fixed>(std::lround(back));
}

// The item number is the context given to the observer when the item was defined. The record is
// looked up again on each notification, and the sender is compared with its table, so
// notifications of the same name from other tables are dropped.
void ListTableNotify(const char*, void* sender, int32_t item) {
  DialogItem record;
  if (!FindDialogItem(static_cast<int16_t>(item), &record) || record.table == nullptr || sender != record.table) return;
  DialogItemHit(static_cast<int16_t>(item));
}

// Shared by combos and popups. The hasTokenText flag is kept apart from the copied text because a
// null token text and an empty one would otherwise look the same in the record.
void FillCombo(DialogItem& r, intptr_t p1, intptr_t p2, intptr_t p3, const char* text) {
  r.selection = static_cast<int16_t>(p1);
  r.listId = static_cast<int16_t>(p2);
  r.hasTokenText = p3 != 0;
  r.tokenText = TextOrEmpty(reinterpret_cast<const char*>(p3));
  r.entries = ListNew(nullptr);
  r.text = ItemText(text);
}

// Runs only for items with kItemHoldsValue. What a slot means is fixed by the kind alone, so a
// pointer passed where a case expects a number, or the reverse, is not noticed. Fields that a case
// does not name keep the defaults of DialogItem.
void FillKind(DialogItem& r, intptr_t p1, intptr_t p2, intptr_t p3, intptr_t p4, const char* text) {
  switch (r.kind) {
    case kItemPair:
      r.first = static_cast<int16_t>(p1);
      r.second = static_cast<int16_t>(p2);
      r.third = static_cast<int32_t>(p3);
      r.fourth = static_cast<int32_t>(p4);
      r.pairText = text;
      r.state = 0;
      break;
    case kItemSpin:
      r.first = static_cast<int16_t>(p1);
      r.notifyHandler = SpinNotify;
      break;
    case kItemCheckBox: r.value = static_cast<int32_t>(p1); break;
    case kItemCombo:
      FillCombo(r, p1, p2, p3, text);
      r.subKind = kComboText;
      r.subclass = p4 != 0;
      break;
    case kItemFixed:
      // The start value is rounded to what the item's decimals can show, while the two bounds are
      // stored exactly as given.
      r.value = RoundToDecimals(static_cast<Fixed>(p1), static_cast<int32_t>(p4));
      r.minimum = static_cast<int32_t>(p2);
      r.maximum = static_cast<int32_t>(p3);
      r.decimals = static_cast<int32_t>(p4);
      break;
    case kItemHeader:
      // Each header item creates two GDI brushes whose handles are kept only in the record, so
      // they need DeleteObject when the item's data is released.
      r.fillBrush = CreateSolidBrush(static_cast<COLORREF>(p1));
      r.frameBrush = CreateSolidBrush(static_cast<COLORREF>(p2));
      r.listName = TextOrEmpty(reinterpret_cast<const char*>(p3));
      r.third = static_cast<int32_t>(p4);
      break;
    case kItemHex:
    case kItemInteger:
      r.value = static_cast<int32_t>(p1);
      r.minimum = static_cast<int32_t>(p2);
      r.maximum = static_cast<int32_t>(p3);
      break;
    case kItemPicture: {
      r.resource = static_cast<int32_t>(p1);
      // Windows accepts an integer resource id in the form "#128". The text is plain ASCII, so
      // copying it char by char gives correct UTF-16.
      const std::string name = "#" + std::to_string(r.resource);
      r.image = LoadResourceImageW(std::u16string(name.begin(), name.end()), u"PNG");
      break;
    }
    case kItemListBox:
      r.first = static_cast<int16_t>(p1);
      r.listName = TextOrEmpty(reinterpret_cast<const char*>(p2));
      break;
    case kItemPane:
      // The comparison is unsigned, so an address with its top bit set still counts as a name and
      // not as a small negative number.
      if (static_cast<uintptr_t>(p1) <= 0xFFFF) {
        r.resource = static_cast<int32_t>(p1);
      } else {
        r.resourceName = TextOrEmpty(reinterpret_cast<const char*>(p1));
      }
      r.placeholder = static_cast<int16_t>(p2);
      break;
    case kItemPopup: FillCombo(r, p1, p2, p3, text); break;
    case kItemRadioGroup:
      // The checked button goes into first, and the range of buttons into second and third16;
      // SetRadioGroup, GetItemMinimum and GetItemMaximum rely on this layout.
      r.first = static_cast<int16_t>(p1);
      r.second = static_cast<int16_t>(p2);
      r.third16 = static_cast<int16_t>(p3);
      break;
    case kItemPlainPopup: r.selection = static_cast<int16_t>(p1); break;
    case kItemSlider:
      r.value = static_cast<int32_t>(p1);
      r.minimum = static_cast<int32_t>(p2);
      r.maximum = static_cast<int32_t>(p3);
      r.page = static_cast<int32_t>(p4);
      break;
    case kItemSelectionPopup:
      r.first = static_cast<int16_t>(p1);
      r.second = static_cast<int16_t>(p2);
      break;
    case kItemText:
      r.hasText = p1 != 0;
      r.itemText = TextOrEmpty(reinterpret_cast<const char*>(p1));
      r.maxLength = static_cast<int32_t>(p2);
      break;
    case kItemTab: {
      r.first = static_cast<int16_t>(p1);
      r.listName = TextOrEmpty(reinterpret_cast<const char*>(p2));
      // The count is limited before it is narrowed to a byte, since a plain cast would turn 256
      // into 0. The limit also keeps the copy loop inside the pages array, and a null id array
      // gives no pages.
      r.pageCount = static_cast<uint8_t>(std::clamp<intptr_t>(p4, 0, kMaxTabPages));
      const auto* pages = reinterpret_cast<const int16_t*>(p3);
      if (pages == nullptr) r.pageCount = 0;
      for (int i = 0; i < r.pageCount; ++i) r.pages[i] = pages[i];
      break;
    }
    case kItemDialogText:
      // The value goes into the record of the current dialog and not into the item; without a
      // current dialog it is dropped.
      if (DialogRecord* d = CurrentDialogRecord()) d->kind22Value = static_cast<int16_t>(p1);
      break;
    case kItemCheckList:
      // Retain gives the record its own reference to the new dictionary, which SetCheckListItems
      // later refills in place.
      if (r.states == kNullObject) r.states = Retain(NewDict(kClassOLDict, kCheckListGrowth));
      r.multiple = p1 != 0 ? 1 : 0;
      break;
    case kItemDate:
      r.dateHigh = static_cast<uint32_t>(p1);
      r.dateLow = static_cast<uint32_t>(p2);
      r.notifyHandler = DateNotify;
      break;
    case kItemListTable: {
      // The row numbers are copied, so the caller's array may go away after the call. A negative
      // count, a zero count or a null array gives a table with 0 rows and no allocation. The copy
      // comes from new[] and needs delete[].
      r.rowCount = static_cast<int32_t>(std::max<intptr_t>(p1, 0));
      const auto* rows = reinterpret_cast<const int32_t*>(p2);
      if (r.rowCount > 0 && rows != nullptr) {
        r.rows = new int32_t[static_cast<std::size_t>(r.rowCount)];
        std::copy(rows, rows + r.rowCount, r.rows);
      } else {
        r.rowCount = 0;
      }
      r.dataSource = static_cast<int32_t>(p3);
      // Row -1 stands for no selection, as in the result of ListTableSelection.
      r.selectedRow = -1;
      r.notifyHandler = WinTableViewNotifyFilter;
      r.observer = new Observer(ListTableNotify, r.number);
      for (const char* name : kListTableNotifications) AddObserver(r.observer, name);
      break;
    }
    default: break;
  }
}

// The button-face colour darkened by 5 % per channel, and a grey from the shadow's red.
COLORREF Darkened(COLORREF c) {
  // The cast drops the fraction: 255 * 0.95 is 242.25 and becomes 242.
  const auto scale = [](int v) { return static_cast<BYTE>(v * 0.95); };
  return RGB(scale(GetRValue(c)), scale(GetGValue(c)), scale(GetBValue(c)));
}

}  // namespace

// Returns true on both paths, so the result does not tell a new item from one that was already
// there.
bool DefineDialogItem(int16_t item, int32_t kind, uint16_t flags, intptr_t p1, intptr_t p2, intptr_t p3, intptr_t p4,
                      const char* text, ItemProc procedure) {
  // This test has to stay ahead of FillKind, which would otherwise create brushes, images or
  // observers for a record that is never stored.
  if (FindDialogItem(item, nullptr)) return true;
  DialogItem r;
  r.number = item;
  r.kind = kind;
  // Without a procedure the two flags that depend on one are cleared, so the record never
  // announces a procedure it does not have.
  r.flags = procedure == nullptr ? static_cast<uint16_t>(flags & ~(kItemOpenEvent | kItemProcedureSet)) : flags;
  r.procedure = procedure;
  if (flags & kItemHoldsValue) FillKind(r, p1, p2, p3, p4, text);
  StoreDialogItem(r);
  return true;
}

namespace {
// Passes a null procedure, so items defined through here never keep kItemOpenEvent or
// kItemProcedureSet.
bool Define(int16_t item, int32_t kind, intptr_t p1 = 0, intptr_t p2 = 0, intptr_t p3 = 0, intptr_t p4 = 0,
            const char* text = nullptr, uint16_t flags = kItemHoldsValue) {
  return DefineDialogItem(item, kind, flags, p1, p2, p3, p4, text, nullptr);
}
intptr_t Ptr(const void* p) { return reinterpret_cast<intptr_t>(p); }
// Replaces the default flags of Define, so it has to include kItemHoldsValue itself; without that
// bit the value and its bounds would not reach the record.
constexpr uint16_t kNumberFlags = kItemHoldsValue | kItemClamped | kItemLiveFilter;
}  // namespace

void DefineSpinButtons(int16_t item, int16_t numberItem) { Define(item, kItemSpin, numberItem); }
void DefineCheckBox(int16_t item, bool checked) { Define(item, kItemCheckBox, checked ? 1 : 0); }
void DefineComboFromObject(int16_t item, const char* tokenText, int16_t selection, const char* text) {
  Define(item, kItemCombo, selection, 0, Ptr(tokenText), 0, text);
}
// Differs from DefineComboFromObject only in the fourth slot, which sets the record's subclass
// flag.
void DefineComboFromObjectAlt(int16_t item, const char* tokenText, int16_t selection, const char* text) {
  Define(item, kItemCombo, selection, 0, Ptr(tokenText), 1, text);
}
void DefineFixedField(int16_t item, Fixed value, Fixed min, Fixed max, int32_t decimals) {
  Define(item, kItemFixed, value, min, max, decimals, nullptr, kNumberFlags);
}
void DefineFixedField2(int16_t item, Fixed value, Fixed min, Fixed max) { DefineFixedField(item, value, min, max, 2); }
void DefineHeaderItem(int16_t item, const char* titlesListName, int32_t third) {
  const COLORREF fill = Darkened(GetSysColor(COLOR_BTNFACE));
  // The red part is used for all three channels, so the frame stays a neutral grey even when the
  // system's shadow colour is tinted.
  const auto grey = static_cast<BYTE>(GetRValue(GetSysColor(COLOR_BTNSHADOW)) * 0.95);
  Define(item, kItemHeader, static_cast<intptr_t>(fill), static_cast<intptr_t>(RGB(grey, grey, grey)), Ptr(titlesListName),
         third);
}
void DefineHexField(int16_t item, int32_t value, int32_t min, int32_t max) {
  Define(item, kItemHex, value, min, max, 0, nullptr, kNumberFlags);
}
void DefinePictureItem(int16_t item, int32_t resourceId) { Define(item, kItemPicture, resourceId); }
void DefineIntegerField(int16_t item, int32_t value, int32_t min, int32_t max) {
  Define(item, kItemInteger, value, min, max, 0, nullptr, kNumberFlags);
}
void DefineListBoxFromList(int16_t item, int16_t selectedRow, const char* listName) {
  Define(item, kItemListBox, selectedRow, Ptr(listName));
}
void DefinePane(int16_t item, intptr_t resource, int16_t placeholderItem) {
  Define(item, kItemPane, resource, placeholderItem);
}
void DefineButton(int16_t item) { Define(item, kItemButton); }
void DefineStaticItem(int16_t item) { Define(item, kItemStatic); }
void DefinePopupFromObject(int16_t item, const char* tokenText, int16_t selection, const char* text) {
  Define(item, kItemPopup, selection, 0, Ptr(tokenText), 0, text);
}
void DefinePopupObject(int16_t item, const char* tokenText, int16_t selection) {
  DefinePopupFromObject(item, tokenText, selection, nullptr);
}
// Passes no token text, so hasTokenText is false and the list id names the source of the entries;
// DefinePopupFromObject does the opposite with list id 0.
void DefinePopupFromList(int16_t item, int16_t listId, int16_t selection, const char* text) {
  Define(item, kItemPopup, selection, listId, 0, 0, text);
}
void DefinePopupList(int16_t item, int16_t listId, int16_t selection) {
  DefinePopupFromList(item, listId, selection, nullptr);
}
// The group is stored under the number of its first button; SetRadioGroup counts from that number
// to find the last one.
void DefineRadioGroup(int16_t first, int16_t last, int16_t checked) {
  Define(first, kItemRadioGroup, checked, first, last);
}
void DefineSlider(int16_t item, int16_t position, int16_t min, int16_t max, int16_t page) {
  Define(item, kItemSlider, position, min, max, page);
}
void DefineTextItem(int16_t item, const char* text) { Define(item, kItemText, Ptr(text), 0); }
void DefineTextItemMaxLen(int16_t item, const char* text, int32_t maxLength) {
  Define(item, kItemText, Ptr(text), maxLength);
}
void DefineTabControl(int16_t item, int16_t selectedPage, const char* titlesListName, const int16_t* pageIds,
                      int32_t count) {
  Define(item, kItemTab, selectedPage, Ptr(titlesListName), Ptr(pageIds), count);
}
void DefineValueLabel(int16_t item) { Define(item, kItemValueLabel); }
void DefineCheckList(int16_t item, bool multiple) { Define(item, kItemCheckList, multiple ? 1 : 0); }
void DefineDateItem(int16_t item, uint32_t dateHigh, uint32_t dateLow) {
  Define(item, kItemDate, static_cast<intptr_t>(dateHigh), static_cast<intptr_t>(dateLow));
}
void DefineLinkItem(int16_t item) { Define(item, kItemLink); }
void DefineListTable(int16_t item, int32_t rowCount, const int32_t* rows, int32_t dataSource) {
  Define(item, kItemListTable, rowCount, Ptr(rows), dataSource);
}

}  // namespace ui::framework
