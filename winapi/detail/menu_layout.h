// Where the items of a menu bar and of an open popup menu lie on the screen. One layout serves
// drawing, GetMenuItemRect and the clicks of the menu loop, so what is drawn is what is hit.
#pragma once

#include <string>
#include <vector>

#include "winapi/gdi_types.h"
#include "winapi/user.h"

namespace winapi::detail {

struct MenuItemView {
  UINT type = 0;
  UINT state = 0;
  UINT id = 0;
  HMENU submenu = nullptr;
  ULONG_PTR data = 0;
  HBITMAP bitmap = nullptr;
  std::u16string label;        // the text before a tab, with its '&' mnemonic marks
  std::u16string accelerator;  // the text after the tab, shown right-aligned in popups
  RECT rect{};                 // screen coordinates
};

struct MenuLayout {
  HMENU menu = nullptr;
  std::vector<MenuItemView> items;
  RECT bounds{};        // screen coordinates: the menu row, or a popup's item area
  int acceleratorX = 0;  // popups: where accelerator texts start, from bounds.left
};

// Popup columns and padding, in pixels.
constexpr int kMenuCheckColumn = 18;   // check marks and radio bullets left of the text
constexpr int kMenuArrowColumn = 16;   // submenu arrows right of the accelerator
constexpr int kMenuBarPadding = 6;     // left and right of a bar item's text
constexpr int kMenuAcceleratorGap = 16;

// The items of a menu as the drawing needs them; empty for an unknown handle.
std::vector<MenuItemView> ReadMenuItems(HMENU menu);
// The font menus are drawn in, and its bold form for default items (stock objects of the layer).
HFONT MenuFont(bool bold);
// A predefined menu bitmap (HBMMENU_*) rather than a bitmap handle.
bool IsMenuGlyph(HBITMAP bitmap);

// The window's menu bar along its menu row; items flagged MFT_RIGHTJUSTIFY and those after them
// sit at the row's right end. Owner-drawn items are measured with WM_MEASUREITEM.
MenuLayout LayoutMenuBar(HWND hwnd);
// A popup menu's items one under the other, the popup window's top-left corner at `origin`
// (moved to stay on the screen). Owner-drawn items are measured through `owner`.
MenuLayout LayoutPopup(HWND owner, HMENU menu, POINT origin);
// The window rectangle of the popup that shows a layout: its items inside a raised frame.
RECT PopupWindowRect(const MenuLayout& layout);
int PopupFrameWidth();

}  // namespace winapi::detail
