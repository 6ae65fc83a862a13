// The menu object (`MMenu`): the program's model of the menu bar. Beside the window layer's
// menus it keeps a table of elements (commands, toggles, radio lists, three-state items,
// submenus) whose state the program owns; changes are written to the window layer's menus
// lazily by `MMenuUpdate`, and a chosen item comes back through `ExecuteMenuChoice`, which
// turns it into an action message along the responder chain.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/object.h"
#include "ui/framework/menus/menu_table.h"

namespace ui::framework {

// The longest item text the menu hands out or sets, terminator included.
inline constexpr std::size_t kMenuTextBufferSize = 260;

// A new menu object of class `cls` over the main frame window's menu, its elements taken
// from the "MML3" resource `resourceId`.
ObjRef NewMMenu(ClassId cls, uint16_t resourceId);

// Handles a chosen item: `code` is (position << 16) | element number. An item whose element
// is disabled, or which its menu shows greyed, is not acted on.
void ExecuteMenuChoice(ObjRef menu, uint32_t code);

// The UTF-8 text of item `index` of an element (accelerator part included); empty for a
// submenu, an index outside the element or a missing menu.
std::string MenuItemText(ObjRef menu, uint16_t element, int16_t index);

// The list menu handle of an element: the handle of the menu that holds a list element's
// items; null for other kinds and unknown elements (the frame compares an opening popup
// with it to learn when the recent-files list is to be rebuilt).
HMENU ListMenuHandle(ObjRef menu, uint16_t element);

void InstallMenuMethods();

}  // namespace ui::framework
