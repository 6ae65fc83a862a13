/*
 * Keeps a table of menu elements in step with the native popup menus they describe. An element
 * covers a run of positions in one popup, so methods that insert or delete items also shift the
 * stored positions of the elements behind them. Changes of value or enabling are first recorded in
 * the table and marked; Update later writes them to the native items as check marks and greying. A
 * user's choice enters through ExecuteMenuChoice, which sets the element's new value, sends its
 * action to the application and then calls its procedure.
 */
#include "ui/framework/menus/menu.h"

#include <algorithm>
#include <cstring>

#include "bytes/text_conversion.h"
#include "bytes/utf.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_object.h"

namespace ui::framework {
namespace {

constexpr uint16_t kMainMenuResource = 1;
// Applied to the UTF-8 text of a new element and again to its wide form; the item limit below
// counts UTF-16 units only.
constexpr std::size_t kElementTextLimit = 255;
constexpr std::size_t kItemTextLimit = 259;
// A leading '-' would make the item read as a separator; it is shown as an en dash.
constexpr char16_t kLeadingDash = u'\u2013';

// Looks up the element whose number is the message's first argument; empty when the table has
// none.
std::optional<int32_t> Find(uint32_t self, MessageArgs args) { return FindElement(self, uint16_t(args.Int(0))); }

// The window layer's form of an item text of at most `limit` characters.
std::u16string ItemText(std::string_view text, std::size_t limit) {
  std::u16string wide = bytes::Utf8ToWide(text);
  if (wide.size() > limit) wide.resize(limit);
  return wide;
}

void InsertStringItem(HMENU handle, UINT position, const std::u16string& text, UINT id, ULONG_PTR data) {
  // The structure takes a pointer to writable text, hence the copy. The menu keeps its own text,
  // so the copy may end with this function.
  std::u16string buffer = text;
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_ID | MIIM_DATA;
  info.fType = MFT_STRING;
  info.wID = id;
  info.dwItemData = data;
  info.dwTypeData = buffer.data();
  info.cch = UINT(buffer.size());
  InsertMenuItemW(handle, position, TRUE, &info);
}

void InsertSeparator(HMENU handle, UINT position) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  // Only the type is set, so a separator carries neither a command id nor item data.
  info.fMask = MIIM_FTYPE;
  info.fType = MFT_SEPARATOR;
  InsertMenuItemW(handle, position, TRUE, &info);
}

std::string TextAt(HMENU handle, UINT position) {
  // The first call only asks for the length. The second needs one more unit for the terminator,
  // and resizing to the count it returns drops that unit again.
  const int length = GetMenuStringW(handle, position, nullptr, 0, MF_BYPOSITION);
  if (length <= 0) return {};
  std::u16string wide(size_t(length) + 1, u'\0');
  wide.resize(size_t(GetMenuStringW(handle, position, wide.data(), length + 1, MF_BYPOSITION)));
  return bytes::WideToUtf8(wide);
}

// The position an element checks, when any.
std::optional<uint16_t> CheckedPosition(const MenuElement& e) {
  // A list starting at position 4 with value 2 checks position 6. A three-state element is checked
  // for value 1 only; 0 and 2 leave it unchecked.
  switch (e.kind) {
    case kElementToggle:
      if (e.value != 0) return e.first;
      break;
    case kElementList:
      return uint16_t(e.first + e.value);
    case kElementThreeState:
      if (e.value == 1) return e.first;
      break;
    default:
      break;
  }
  return std::nullopt;
}

void UpdateSubmenuItems(ObjRef menu, uint8_t number, HMENU handle) {
  // Nothing is written while the menu is modal. The elements keep their changed marks, and
  // SetModal refreshes everything when the depth is back at zero.
  if (ModalDepth(menu) > 0) return;
  const bool all = MenuFlags(menu) & kMenuRefreshAll;
  for (int32_t i = 0; i < ElementCount(menu); ++i) {
    MenuElement e = LoadElement(menu, i);
    // A submenu element is passed over because its count holds the number of its popup, not a run
    // of items.
    if (e.kind == kElementSubmenu || e.menu != number) continue;
    if (!all && !(e.state & kElementChanged)) continue;
    const std::optional<uint16_t> checked = CheckedPosition(e);
    const UINT enable = (e.state & kElementEnabled) ? MF_ENABLED : MF_DISABLED | MF_GRAYED;
    // Enabling is kept per element, so all items of a list are greyed or enabled together, while
    // at most one of them is checked.
    for (UINT position = e.first; position < UINT(e.first) + e.count; ++position) {
      EnableMenuItem(handle, position, MF_BYPOSITION | enable);
      CheckMenuItem(handle, position, MF_BYPOSITION | (checked == position ? MF_CHECKED : MF_UNCHECKED));
    }
    // The element was loaded as a copy, so the cleared mark takes effect only once it is stored.
    e.state &= uint8_t(~kElementChanged);
    StoreElement(menu, i, e);
  }
}

// The new value of an element whose item at `position` was chosen; false for kinds that
// keep no value.
bool ChosenValue(ObjRef menu, MenuElement& e, uint16_t position) {
  switch (e.kind) {
    case kElementToggle:
      e.value = e.value == 0 ? 1 : 0;
      return true;
    case kElementList: {
      // Unsigned 16-bit arithmetic lets one test catch both sides: position 3 in a list starting
      // at 5 gives 65534, which is not below the count.
      const uint16_t offset = uint16_t(position - e.first);
      if (offset < e.count) {
        e.value = offset;
      } else {
        // The position lies outside the list's run, so the value comes from the item's data, where
        // InsertItem put the item's index.
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA;
        if (HMENU handle = MenuHandleOf(menu, e.menu); handle && GetMenuItemInfoW(handle, position, TRUE, &info)) {
          e.value = uint16_t(info.dwItemData);
        }
      }
      return true;
    }
    case kElementThreeState:
      // Both 0 and 2 become 1; only 1 goes back to 0.
      e.value = e.value == 1 ? 0 : 1;
      return true;
    default:
      return false;
  }
}

// True when the element may act: it is enabled, and the item chosen (when it is the
// element's) is not shown greyed.
bool MayAct(ObjRef menu, const MenuElement& e, uint16_t position) {
  if (!(e.state & kElementEnabled)) return false;
  HMENU handle = MenuHandleOf(menu, e.menu);
  // When the item at this position has another id, the position does not point at the element's
  // item, and the element's own enabled state decides alone.
  if (!handle || GetMenuItemID(handle, position) != e.number) return true;
  return !(GetMenuState(handle, position, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED));
}

intptr_t NewMethod(uint32_t cls, MessageArgs) {
  // Goes through the class message instead of calling NewMMenu directly, so that a subclass with
  // its own kMsgNewMMenu method is respected.
  return SendToClass(ClassId(cls), kMsgNewMMenu, int32_t(kMainMenuResource));
}
intptr_t NewMMenuMethod(uint32_t cls, MessageArgs args) { return NewMMenu(ClassId(cls), uint16_t(args.Int(0))); }

intptr_t BecomeActive(uint32_t self, MessageArgs) {
  // Only requests the refresh and the redrawing of the bar; the next Update carries them out.
  SetMenuFlags(self, kMenuUpdateNeeded | kMenuRedrawBar, 0);
  SetMenuBar(self);
  return 0;
}

intptr_t ResignActive(uint32_t, MessageArgs) {
  // The bar is cleared without asking which menu holds it, so the old menu has to resign before
  // the new one becomes active.
  SetMenuBar(kNullObject);
  return 0;
}

intptr_t DeleteAll(uint32_t self, MessageArgs args) {
  SetMenuFlags(self, kMenuUpdateNeeded, 0);
  const std::optional<int32_t> index = Find(self, args);
  if (!index) return 0;
  MenuElement e = LoadElement(self, *index);
  HMENU handle = MenuHandleOf(self, e.menu);
  if (e.kind != kElementList || !handle) return 0;
  // In an empty list the first position may already hold the next element's item; comparing the id
  // keeps that item from being deleted.
  if (GetMenuItemID(handle, e.first) == e.number) {
    // Each deletion moves the following items up, so the next one to go is again at the first
    // position.
    for (uint16_t k = 0; k < e.count; ++k) DeleteMenu(handle, e.first, MF_BYPOSITION);
    // The list's own index is passed along so that its first position stays put while the elements
    // behind it move up.
    MovePositions(self, e.menu, e.first, -int(e.count), *index);
  }
  e.count = 0;
  e.state |= kElementChanged;
  StoreElement(self, *index, e);
  return 0;
}

intptr_t DeleteElement(uint32_t self, MessageArgs args) {
  const std::optional<int32_t> index = Find(self, args);
  if (!index) return 0;
  const MenuElement e = LoadElement(self, *index);
  HMENU handle = MenuHandleOf(self, e.menu);
  if (!handle) return 0;
  // Deleting an item that opens a popup destroys the popup too, which is why the elements inside
  // it are removed from the table below.
  DeleteMenu(handle, e.first, MF_BYPOSITION);
  RemoveElementAt(self, *index);
  if (e.kind == kElementSubmenu) {
    // Runs backwards, so that a removal does not shift entries still to be visited.
    for (int32_t i = ElementCount(self) - 1; i >= 0; --i) {
      if (LoadElement(self, i).menu == e.count) RemoveElementAt(self, i);
    }
  }
  MovePositions(self, e.menu, e.first, -1, -1);
  SetMenuFlags(self, kMenuUpdateNeeded, 0);
  return 0;
}

// Removes one item of a list. For a list starting at 3, item 2 is native position 5, and the
// elements behind it move up by one.
intptr_t DeleteItem(uint32_t self, MessageArgs args) {
  const std::optional<int32_t> index = Find(self, args);
  const int16_t item = int16_t(args.Int(1));
  if (!index) return 0;
  MenuElement e = LoadElement(self, *index);
  if (e.kind != kElementList || item < 0 || item >= e.count) return 0;
  const uint8_t position = uint8_t(e.first + item);
  if (HMENU handle = MenuHandleOf(self, e.menu)) DeleteMenu(handle, position, MF_BYPOSITION);
  e.count = uint16_t(e.count - 1);
  StoreElement(self, *index, e);
  // The value itself is not adjusted, so the next update has to check whichever item now stands at
  // that offset.
  MarkChanged(self, *index);
  MovePositions(self, e.menu, position, -1, *index);
  return 0;
}

intptr_t FindElementNamed(uint32_t self, MessageArgs args) {
  const std::optional<int32_t> index = Find(self, args);
  const char* name = args.Ptr<const char>(1);
  if (!index || !name) return 0;
  const MenuElement holder = LoadElement(self, *index);
  HMENU handle = holder.kind == kElementSubmenu ? holder.Submenu() : nullptr;
  if (!handle) return 0;
  const int items = GetMenuItemCount(handle);
  for (int position = 0; position < items; ++position) {
    // Compares with the text as the menu shows it, so a leading hyphen that InsertElement turned
    // into an en dash does not match a hyphen in the name.
    if (TextAt(handle, UINT(position)) != name) continue;
    for (int32_t i = 0; i < ElementCount(self); ++i) {
      const MenuElement e = LoadElement(self, i);
      // Only an element's first position counts: a name found further down a list gives 0. The
      // first item with the name decides, even if a later one has the same text.
      if (e.menu == holder.count && e.first == uint8_t(position)) return e.number;
    }
    return 0;
  }
  return 0;
}

intptr_t GetItemByElement(uint32_t self, MessageArgs args) {
  const std::optional<int32_t> index = Find(self, args);
  // A result of 0 means either an unknown element or one at the top of its popup.
  return index ? LoadElement(self, *index).first : 0;
}

intptr_t GetElement(uint32_t self, MessageArgs args) {
  const int32_t command = uint16_t(args.Int(0));
  for (int32_t i = 0; i < ElementCount(self); ++i) {
    const MenuElement e = LoadElement(self, i);
    // A submenu's popup item carries no command of its own.
    if (e.kind == kElementSubmenu) continue;
    // An element numbered 100 with five items answers for commands 100 to 104, so 103 gives 100.
    // An empty list answers for none.
    if (e.number <= command && command < e.number + e.count) return e.number;
  }
  return 0;
}

intptr_t GetItemCount(uint32_t self, MessageArgs args) {
  const std::optional<int32_t> index = Find(self, args);
  return index ? LoadElement(self, *index).count : 0;
}

intptr_t GetText(uint32_t self, MessageArgs args) {
  char* buffer = args.Ptr<char>(2);
  if (!buffer) return 0;
  std::string text = MenuItemText(self, uint16_t(args.Int(0)), int16_t(args.Int(1)));
  // The caller's buffer must hold kMenuTextBufferSize bytes; one is kept for the terminator. An
  // unknown element or item yields an empty string.
  bytes::TruncateUtf8(text, kMenuTextBufferSize - 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 0;
}

intptr_t GetValue(uint32_t self, MessageArgs args) {
  const std::optional<int32_t> index = Find(self, args);
  return index ? LoadElement(self, *index).value : 0;
}

// Adds a single item to the popup of a submenu element and enters it in the table. Submenus cannot
// be added this way.
intptr_t InsertElement(uint32_t self, MessageArgs args) {
  const uint16_t parentNumber = uint16_t(args.Int(0));
  const int16_t position = int16_t(args.Int(1));
  const char* text = args.Ptr<const char>(2);
  const uint16_t number = uint16_t(args.Int(3));
  const uint8_t kind = uint8_t(args.Int(4));
  if (kind == kElementSubmenu) {
    Failure(kErrNotEnoughMemory, 0);
    return 0;
  }
  const std::optional<int32_t> parent = FindElement(self, parentNumber);
  const MenuElement holder = parent ? LoadElement(self, *parent) : MenuElement{};
  HMENU target = parent && holder.kind == kElementSubmenu ? holder.Submenu() : nullptr;
  // An unknown parent ends the call quietly, but parent number 0 goes on and records an element
  // without a native item.
  if (!target && parentNumber != 0) return 0;
  std::string label = text ? std::string(text) : std::string();
  bytes::TruncateUtf8(label, kElementTextLimit);
  MenuElement e;
  e.number = number;
  e.kind = kind;
  e.count = kind == kElementList ? 0 : 1;
  e.menu = parent ? uint8_t(holder.count) : 0;
  e.first = uint8_t(position);
  // A lone hyphen stands for a dividing line and starts disabled; it also keeps its hyphen below,
  // where only longer texts get the en dash.
  e.state = label == "-" ? kElementChanged : kElementChanged | kElementEnabled;
  if (target) {
    if (position < 0) {
      Failure(kErrNotEnoughMemory, 0);
      return 0;
    }
    // The item goes after the one at `position`, and never past the end of the menu, so
    // that the element's first position is where its item really is.
    const int placed = std::min<int>(position + 1, GetMenuItemCount(target));
    std::u16string wide = ItemText(label, kElementTextLimit);
    if (label.size() > 1 && label[0] == '-') wide[0] = kLeadingDash;
    InsertStringItem(target, UINT(placed), wide, number, 0);
    e.first = uint8_t(placed);
    // Done before the new element joins the table; otherwise its own position would be shifted as
    // well.
    MovePositions(self, e.menu, e.first, 1, -1);
  }
  AppendElement(self, e);
  SetMenuFlags(self, kMenuUpdateNeeded, 0);
  return 0;
}

// Inserts an item into a list and returns the index it got, or -1 when the element is unknown, is
// not a list or has no popup.
intptr_t InsertItem(uint32_t self, MessageArgs args) {
  const std::optional<int32_t> index = Find(self, args);
  if (!index) return -1;
  MenuElement e = LoadElement(self, *index);
  HMENU handle = MenuHandleOf(self, e.menu);
  if (e.kind != kElementList || !handle) return -1;
  // In a list of four items, -1 becomes 0 and 99 becomes 4, which appends.
  const int16_t item = std::clamp<int16_t>(int16_t(args.Int(1)), 0, int16_t(e.count));
  const char* text = args.Ptr<const char>(2);
  const bool verbatim = args.Bool(3);
  const std::string_view label = text ? text : "";
  const uint8_t position = uint8_t(e.first + item);
  // Two labels are special: "%-%" inserts a separator, and "%fake%" adds no native item although
  // the count and the following positions still grow by one.
  if (label == "%-%") {
    InsertSeparator(handle, position);
  } else if (label != "%fake%") {
    std::u16string wide = ItemText(label, kItemTextLimit);
    if (!verbatim && wide.size() > 1 && wide[1] == u'-') wide[1] = u'?';
    // All items of a list share the element's number as their command id, so the index stored as
    // item data helps ChosenValue tell them apart.
    InsertStringItem(handle, position, wide, e.number, ULONG_PTR(item));
  }
  e.count = uint16_t(e.count + 1);
  StoreElement(self, *index, e);
  MarkChanged(self, *index);
  MovePositions(self, e.menu, position, 1, *index);
  return item;
}

intptr_t NeedsUpdate(uint32_t self, MessageArgs) {
  SetMenuFlags(self, kMenuUpdateNeeded, 0);
  return 0;
}

intptr_t SetAction(uint32_t self, MessageArgs args) {
  if (const std::optional<int32_t> index = Find(self, args)) {
    MenuElement e = LoadElement(self, *index);
    // Zero restores the default: ExecuteMenuChoice then sends kMsgMRespStdMsg.
    e.action = uint32_t(args.Int(1));
    StoreElement(self, *index, e);
  }
  return 0;
}

intptr_t SetProc(uint32_t self, MessageArgs args) {
  const std::optional<int32_t> index = Find(self, args);
  if (!index) return 0;
  MenuElement e = LoadElement(self, *index);
  if (e.kind == kElementSubmenu) return 0;
  e.proc = args.Ptr<std::remove_pointer_t<MenuProc>>(1);
  // Kept as a bare number and handed back to the procedure, so whatever it refers to must stay
  // alive as long as the procedure can be called.
  e.reference = uintptr_t(args.Long(2));
  StoreElement(self, *index, e);
  return 0;
}

intptr_t SetEnable(uint32_t self, MessageArgs args) {
  const std::optional<int32_t> index = Find(self, args);
  if (!index) return 0;
  MenuElement e = LoadElement(self, *index);
  const bool enabled = e.state & kElementEnabled;
  if (enabled == args.Bool(1)) return 0;
  // Flipping the bit is correct only because an equal state has already returned above.
  e.state = uint8_t(e.state ^ kElementEnabled);
  StoreElement(self, *index, e);
  MarkChanged(self, *index);
  return 0;
}

// Modal states nest by counting, so each call with true needs one with false. Only when the depth
// is back at zero does the update write to the items again, and the refresh-all flag, set just for
// that one update, makes it write all of them.
intptr_t SetModal(uint32_t self, MessageArgs args) {
  SetModalDepth(self, int16_t(ModalDepth(self) + (args.Bool(0) ? 1 : -1)));
  SetMenuFlags(self, kMenuRedrawBar | kMenuUpdateNeeded | kMenuRefreshAll, 0);
  Send(self, kMsgMMenuUpdate);
  SetMenuFlags(self, 0, kMenuRefreshAll);
  return 0;
}

intptr_t SetText(uint32_t self, MessageArgs args) {
  const std::optional<int32_t> index = Find(self, args);
  const int16_t item = int16_t(args.Int(1));
  const char* text = args.Ptr<const char>(2);
  if (!index || !text) return 0;
  const MenuElement e = LoadElement(self, *index);
  HMENU handle = MenuHandleOf(self, e.menu);
  if (e.kind == kElementSubmenu || item < 0 || item >= e.count || !handle) return 0;
  std::u16string wide = ItemText(text, kItemTextLimit);
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  // With only the text in the mask, the item keeps its id, data, check mark and greying.
  info.fMask = MIIM_STRING;
  info.dwTypeData = wide.data();
  info.cch = UINT(wide.size());
  SetMenuItemInfoW(handle, UINT(e.first + item), TRUE, &info);
  MarkChanged(self, *index);
  return 0;
}

intptr_t SetValue(uint32_t self, MessageArgs args) {
  const std::optional<int32_t> index = Find(self, args);
  if (!index) return 0;
  MenuElement e = LoadElement(self, *index);
  uint16_t value = uint16_t(args.Int(1));
  switch (e.kind) {
    case kElementToggle:
      value = value != 0 ? 1 : 0;
      break;
    case kElementThreeState:
      if (value > 2) value = 0;
      break;
    case kElementList:
      // Value 7 in a list of four items becomes 3, while kNoListValue passes unchanged.
      if (value >= e.count && value != kNoListValue) value = uint16_t(e.count - 1);
      break;
    default:
      return 0;
  }
  // Compared after the value was brought into range, so setting a toggle from 1 to 5 counts as no
  // change.
  if (value == e.value) return 0;
  e.value = value;
  StoreElement(self, *index, e);
  MarkChanged(self, *index);
  return 0;
}

intptr_t Update(uint32_t self, MessageArgs) {
  if (MenuFlags(self) & kMenuUpdateNeeded) {
    for (int32_t i = 0; i < ElementCount(self); ++i) {
      const MenuElement e = LoadElement(self, i);
      // Submenu elements are the way to the popups: the count gives the popup's number, by which
      // its elements are picked out.
      if (e.kind == kElementSubmenu) UpdateSubmenuItems(self, uint8_t(e.count), e.Submenu());
    }
    SetMenuFlags(self, 0, kMenuUpdateNeeded);
  }
  if (MenuFlags(self) & kMenuRedrawBar) {
    // The request is cleared even when there is no frame window to redraw.
    SetMenuFlags(self, 0, kMenuRedrawBar);
    if (HWND frame = MainFrameWindowHandle()) DrawMenuBar(frame);
  }
  return 0;
}

}  // namespace

ObjRef NewMMenu(ClassId cls, uint16_t resourceId) {
  const ObjRef menu = NewFrameworkObject(cls);
  SetModalDepth(menu, 0);
  HWND frame = MainFrameWindowHandle();
  // Without a main frame window there is no native menu bar, and the table is built with a null
  // handle.
  BuildMenuTable(menu, resourceId, frame ? GetMenu(frame) : nullptr);
  return menu;
}

void ExecuteMenuChoice(ObjRef menu, uint32_t code) {
  if (!menu) return;
  // The upper half of the code is the position, the lower half the command: 0x0003012C is command
  // 300 at position 3.
  const uint16_t position = uint16_t(code >> 16);
  uint16_t number = uint16_t(code);
  uint32_t action = 0;
  MenuProc proc = nullptr;
  uintptr_t reference = 0;
  if (const std::optional<int32_t> index = FindElement(menu, number)) {
    MenuElement e = LoadElement(menu, *index);
    if (!MayAct(menu, e, position)) return;
    if (ChosenValue(menu, e, position)) {
      // Stored before anything is sent, so that the action's receiver and the procedure already
      // read the new value.
      StoreElement(menu, *index, e);
      MarkChanged(menu, *index);
    }
    // Copied out first, because the action may change the table or delete the element before the
    // procedure is called.
    action = e.action;
    proc = e.proc;
    reference = e.reference;
    number = e.number;
  }
  if (const ObjRef app = TheApp()) {
    // A number not in the table is still sent, with the standard message as its action.
    Send(app, kMsg_MAppPerformAction, kNullObject, int32_t(action ? action : kMsgMRespStdMsg), menu, int32_t(number));
  }
  if (proc) proc(number, reference);
}

std::string MenuItemText(ObjRef menu, uint16_t element, int16_t index) {
  const std::optional<int32_t> found = FindElement(menu, element);
  if (!found) return {};
  const MenuElement e = LoadElement(menu, *found);
  HMENU handle = MenuHandleOf(menu, e.menu);
  // A submenu is refused because its count is a popup number and cannot bound the index.
  if (e.kind == kElementSubmenu || index < 0 || index >= e.count || !handle) return {};
  return TextAt(handle, UINT(e.first + index));
}

// The popup may also hold items of other elements, so callers have to keep to the list's own
// positions.
HMENU ListMenuHandle(ObjRef menu, uint16_t element) {
  const std::optional<int32_t> found = menu ? FindElement(menu, element) : std::nullopt;
  if (!found) return nullptr;
  const MenuElement e = LoadElement(menu, *found);
  return e.kind == kElementList ? MenuHandleOf(menu, e.menu) : nullptr;
}

// A method above answers its message only once it is listed here.
void InstallMenuMethods() {
  const ClassId c = kClassMMenu;
  SetFrameworkInstanceSize(c, kMenuSize);
  DefineMethod(c, kMsgNew, NewMethod);
  DefineMethod(c, kMsgNewMMenu, NewMMenuMethod);
  DefineMethod(c, kMsgMMenuBecomeActive, BecomeActive);
  DefineMethod(c, kMsgMMenuDeleteAll, DeleteAll);
  DefineMethod(c, kMsgMMenuDeleteElement, DeleteElement);
  DefineMethod(c, kMsgMMenuDeleteItem, DeleteItem);
  DefineMethod(c, kMsgMMenuFindElementNamed, FindElementNamed);
  DefineMethod(c, kMsgMMenuGetItemByElement, GetItemByElement);
  DefineMethod(c, kMsgMMenuGetElement, GetElement);
  DefineMethod(c, kMsgMMenuGetItemCount, GetItemCount);
  DefineMethod(c, kMsgMMenuGetText, GetText);
  DefineMethod(c, kMsgMMenuGetValue, GetValue);
  DefineMethod(c, kMsgMMenuInsertElement, InsertElement);
  DefineMethod(c, kMsgMMenuInsertItem, InsertItem);
  DefineMethod(c, kMsgMMenuNeedsUpdate, NeedsUpdate);
  DefineMethod(c, kMsgMMenuResignActive, ResignActive);
  DefineMethod(c, kMsgMMenuSetAction, SetAction);
  DefineMethod(c, kMsgMMenuSetProc, SetProc);
  DefineMethod(c, kMsgMMenuSetEnable, SetEnable);
  DefineMethod(c, kMsgMMenuSetModal, SetModal);
  DefineMethod(c, kMsgMMenuSetText, SetText);
  DefineMethod(c, kMsgMMenuSetValue, SetValue);
  DefineMethod(c, kMsgMMenuUpdate, Update);
}

}  // namespace ui::framework
