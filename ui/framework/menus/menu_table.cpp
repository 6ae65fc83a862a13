#include "ui/framework/menus/menu_table.h"

#include <cstring>

#include "bytes/reader.h"
#include "runtime/core/failure.h"
#include "ui/framework/app/framework_object.h"
#include "winapi/resources.h"

namespace ui::framework {
namespace {

// Field offsets inside one element record.
constexpr int32_t kProcField = 0;
constexpr int32_t kReferenceField = 8;
constexpr int32_t kActionField = 16;
constexpr int32_t kNumberField = 20;
constexpr int32_t kCountField = 22;
constexpr int32_t kValueField = 24;
constexpr int32_t kStateField = 26;
constexpr int32_t kKindField = 27;
constexpr int32_t kMenuField = 28;
constexpr int32_t kFirstField = 29;

constexpr int32_t kMaxElements = 0x7FFF;
constexpr std::size_t kResourceRecordSize = 8;

uint8_t* ElementData(ObjRef menu, int32_t index) {
  return HandleData(menu) + kMenuSize + index * kMenuElementSize;
}

template <class T>
T LoadAt(const uint8_t* p, int32_t offset) {
  T v;
  std::memcpy(&v, p + offset, sizeof v);
  return v;
}
template <class T>
void StoreAt(uint8_t* p, int32_t offset, T v) {
  std::memcpy(p + offset, &v, sizeof v);
}

void SetElementCountField(ObjRef menu, int16_t count) { StoreU16Field(menu, kMenuCountOffset, uint16_t(count)); }

void ResizeTable(ObjRef menu, int32_t count) {
  SetHandleSize(menu, kMenuSize + count * kMenuElementSize);
}

}  // namespace

HMENU MenuBarHandle(ObjRef menu) {
  return reinterpret_cast<HMENU>(LoadAt<uintptr_t>(HandleData(menu), kMenuBarOffset));
}
static void SetMenuBarHandle(ObjRef menu, HMENU bar) {
  StoreAt(HandleData(menu), kMenuBarOffset, reinterpret_cast<uintptr_t>(bar));
}

uint32_t MenuFlags(ObjRef menu) { return LoadU32Field(menu, kMenuFlagsOffset); }
void SetMenuFlags(ObjRef menu, uint32_t set, uint32_t clear) {
  StoreU32Field(menu, kMenuFlagsOffset, (MenuFlags(menu) & ~clear) | set);
}
int16_t ElementCount(ObjRef menu) { return int16_t(LoadU16Field(menu, kMenuCountOffset)); }
int16_t ModalDepth(ObjRef menu) { return int16_t(LoadU16Field(menu, kMenuDepthOffset)); }
void SetModalDepth(ObjRef menu, int16_t depth) { StoreU16Field(menu, kMenuDepthOffset, uint16_t(depth)); }

MenuElement LoadElement(ObjRef menu, int32_t index) {
  const uint8_t* p = ElementData(menu, index);
  MenuElement e;
  e.proc = reinterpret_cast<MenuProc>(LoadAt<uintptr_t>(p, kProcField));
  e.reference = LoadAt<uintptr_t>(p, kReferenceField);
  e.action = LoadAt<uint32_t>(p, kActionField);
  e.number = LoadAt<uint16_t>(p, kNumberField);
  e.count = LoadAt<uint16_t>(p, kCountField);
  e.value = LoadAt<uint16_t>(p, kValueField);
  e.state = p[kStateField];
  e.kind = p[kKindField];
  e.menu = p[kMenuField];
  e.first = p[kFirstField];
  return e;
}

void StoreElement(ObjRef menu, int32_t index, const MenuElement& e) {
  uint8_t* p = ElementData(menu, index);
  StoreAt(p, kProcField, reinterpret_cast<uintptr_t>(e.proc));
  StoreAt(p, kReferenceField, e.reference);
  StoreAt(p, kActionField, e.action);
  StoreAt(p, kNumberField, e.number);
  StoreAt(p, kCountField, e.count);
  StoreAt(p, kValueField, e.value);
  p[kStateField] = e.state;
  p[kKindField] = e.kind;
  p[kMenuField] = e.menu;
  p[kFirstField] = e.first;
  p[kFirstField + 1] = 0;
  p[kFirstField + 2] = 0;
}

void AppendElement(ObjRef menu, const MenuElement& element) {
  const int32_t count = ElementCount(menu);
  if (count >= kMaxElements) return;
  ResizeTable(menu, count + 1);
  StoreElement(menu, count, element);
  SetElementCountField(menu, int16_t(count + 1));
}

void RemoveElementAt(ObjRef menu, int32_t index) {
  const int32_t count = ElementCount(menu);
  if (index < 0 || index >= count) return;
  std::memmove(ElementData(menu, index), ElementData(menu, index + 1),
               size_t(count - index - 1) * kMenuElementSize);
  ResizeTable(menu, count - 1);
  SetElementCountField(menu, int16_t(count - 1));
}

std::optional<int32_t> FindElement(ObjRef menu, uint16_t number) {
  for (int32_t i = 0; i < ElementCount(menu); ++i) {
    if (LoadElement(menu, i).number == number) return i;
  }
  return std::nullopt;
}

HMENU MenuHandleOf(ObjRef menu, uint8_t menuNumber) {
  if (menuNumber == 0) return nullptr;
  for (int32_t i = 0; i < ElementCount(menu); ++i) {
    const MenuElement e = LoadElement(menu, i);
    if (e.kind == kElementSubmenu && e.count == menuNumber) return e.Submenu();
  }
  return nullptr;
}

void MovePositions(ObjRef menu, uint8_t menuNumber, uint8_t from, int delta, int32_t except) {
  for (int32_t i = 0; i < ElementCount(menu); ++i) {
    if (i == except) continue;
    MenuElement e = LoadElement(menu, i);
    if (e.menu != menuNumber || e.first < from) continue;
    e.first = uint8_t(e.first + delta);
    StoreElement(menu, i, e);
  }
}

void MarkChanged(ObjRef menu, int32_t index) {
  MenuElement e = LoadElement(menu, index);
  e.state |= kElementChanged;
  StoreElement(menu, index, e);
  SetMenuFlags(menu, kMenuUpdateNeeded, 0);
}

void BuildMenuTable(ObjRef menu, uint16_t resourceId, HMENU bar) {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(resourceId), u"MML3");
  if (!found) return;
  HGLOBAL loaded = LoadResource(nullptr, found);
  const auto* data = static_cast<const uint8_t*>(LockResource(loaded));
  if (!data) {
    Failure(kErrNotEnoughMemory, 0);
    return;
  }
  const std::size_t size = SizeofResource(nullptr, found);

  SetMenuBarHandle(menu, bar);
  if (bar) {
    MENUINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIM_STYLE;
    GetMenuInfo(bar, &info);
    info.dwStyle |= MNS_NOTIFYBYPOS;
    // Every popup of the bar reports its choices by position too: a list element's value is
    // the chosen item's place in its popup, which a plain command (the identifier alone)
    // cannot tell.
    info.fMask |= MIM_APPLYTOSUBMENUS;
    SetMenuInfo(bar, &info);
  }

  bytes::Reader reader(data, size - size % kResourceRecordSize);
  uint8_t position = 0;
  HMENU current = bar;
  std::optional<uint16_t> lastMenu;
  while (reader.remaining() >= kResourceRecordSize) {
    const uint16_t number = reader.U16();
    const uint16_t kind = reader.U16();
    const uint16_t menuNumber = reader.U16();
    const uint16_t count = reader.U16();
    if (menuNumber != 0 && menuNumber != lastMenu) {
      lastMenu = menuNumber;
      position = 0;
      current = MenuHandleOf(menu, uint8_t(menuNumber));
    }
    if (kind != kElementSeparator) {
      MenuElement e;
      e.number = number;
      e.kind = uint8_t(kind);
      e.menu = uint8_t(menuNumber);
      e.first = position;
      e.count = count;
      e.state = kElementChanged | kElementEnabled;
      if (kind == kElementSubmenu && current) e.reference = reinterpret_cast<uintptr_t>(GetSubMenu(current, position));
      AppendElement(menu, e);
    }
    position = uint8_t(position + (kind == kElementSubmenu ? 1 : count));
  }
  SetMenuFlags(menu, kMenuUpdateNeeded, 0);
  FreeResource(loaded);
}

}  // namespace ui::framework
