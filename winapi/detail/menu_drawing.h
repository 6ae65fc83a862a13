// Drawing menus: the items of a menu bar in a window's frame, and the items of an open popup.
#pragma once

#include "winapi/detail/menu_layout.h"

namespace winapi::detail {

// `shift` turns the layout's screen coordinates into the context's. The bar item with
// MFS_HILITE is the one selected while the menu loop runs. Owner-drawn items are drawn by
// `owner` through WM_DRAWITEM.
void DrawMenuBarItems(HDC dc, HWND owner, const MenuLayout& bar, POINT shift);
void DrawPopupItems(HDC dc, HWND owner, const MenuLayout& popup, int selected, POINT shift);

}  // namespace winapi::detail
