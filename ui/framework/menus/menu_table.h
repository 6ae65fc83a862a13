// The element table of a menu object (`MMenu`): the fixed part of the instance and the
// element records that follow it, read and written field by field, and the table-wide
// operations the menu's messages share (finding elements, the menu handle of a menu number,
// moving positions, building the table from an "MML3" resource).
//
//   MMenu   2  menu bar handle (8-byte slot)  10  state flags (u32)
//          14  element count (i16)  16  modal depth (i16)               size 18
//   element records of 32 bytes from 18: procedure (8), reference (8), action (u32),
//          element number (u16), count (u16), value (u16), state (u8), kind (u8),
//          menu number (u8), first position (u8), 2 unused
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/core/object.h"
#include "winapi/menu.h"

namespace ui::framework {

// Called after an element's action message was sent: (element number, reference value).
using MenuProc = void (*)(uint16_t element, uintptr_t reference);

inline constexpr int32_t kMenuBarOffset = 2;
inline constexpr int32_t kMenuFlagsOffset = 10;
inline constexpr int32_t kMenuCountOffset = 14;
inline constexpr int32_t kMenuDepthOffset = 16;
inline constexpr int32_t kMenuSize = 18;
inline constexpr int32_t kMenuElementSize = 32;

// State flags of the menu.
inline constexpr uint32_t kMenuRedrawBar = 0x80000000u;
inline constexpr uint32_t kMenuUpdateNeeded = 0x40000000u;
inline constexpr uint32_t kMenuRefreshAll = 0x20000000u;

// Element state bits.
inline constexpr uint8_t kElementChanged = 0x01;
inline constexpr uint8_t kElementEnabled = 0x02;

enum MenuElementKind : uint8_t {
  kElementSeparator = 0,
  kElementCommand = 1,
  kElementToggle = 2,
  kElementList = 3,
  kElementThreeState = 4,
  kElementSubmenu = 5,
};

inline constexpr uint16_t kNoListValue = 0xFFFF;

struct MenuElement {
  MenuProc proc = nullptr;
  uintptr_t reference = 0;  // a submenu element keeps its submenu's HMENU here
  uint32_t action = 0;
  uint16_t number = 0;
  uint16_t count = 0;  // a submenu element: the number of the submenu it introduces
  uint16_t value = 0;
  uint8_t state = 0;
  uint8_t kind = 0;
  uint8_t menu = 0;
  uint8_t first = 0;

  HMENU Submenu() const { return reinterpret_cast<HMENU>(reference); }
};

HMENU MenuBarHandle(ObjRef menu);
uint32_t MenuFlags(ObjRef menu);
void SetMenuFlags(ObjRef menu, uint32_t set, uint32_t clear);
int16_t ElementCount(ObjRef menu);
int16_t ModalDepth(ObjRef menu);
void SetModalDepth(ObjRef menu, int16_t depth);

MenuElement LoadElement(ObjRef menu, int32_t index);
void StoreElement(ObjRef menu, int32_t index, const MenuElement& element);
void AppendElement(ObjRef menu, const MenuElement& element);
void RemoveElementAt(ObjRef menu, int32_t index);

// The index of the first element with that element number, in table order.
std::optional<int32_t> FindElement(ObjRef menu, uint16_t number);
// The handle of menu `menuNumber`: the submenu of the first submenu element that introduces
// it; null for the bar (0) and for a number no element introduces.
HMENU MenuHandleOf(ObjRef menu, uint8_t menuNumber);

// Moves the first position of every element of menu `menuNumber` at or after `from`, other
// than the element at `except`, by `delta` (positions wrap modulo 256).
void MovePositions(ObjRef menu, uint8_t menuNumber, uint8_t from, int delta, int32_t except);

// Marks the element changed and the menu as needing an update.
void MarkChanged(ObjRef menu, int32_t index);

// Fills a new menu's table from the "MML3" resource of that id over the bar `bar`: nothing
// when the resource is missing; failure -108 when its data cannot be had.
void BuildMenuTable(ObjRef menu, uint16_t resourceId, HMENU bar);

}  // namespace ui::framework
