// Menus: building, finding items by position and by command, states, item information,
// resources, and the menu bar of a window.
#include <gtest/gtest.h>

#include <string>

#include "tests/winapi/winapi_test_support.h"
#include "winapi/menu.h"

namespace winapi_test {
namespace {

class Menus : public WinapiTest {};

TEST_F(Menus, ItemsByPositionAndByCommandAcrossSubmenus) {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  HMENU recent = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(file, MF_STRING, 100, u"&Open\tCtrl+O"));
  ASSERT_TRUE(AppendMenuW(file, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenuW(recent, MF_STRING, 200, u"one.qfnt"));
  ASSERT_TRUE(AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), u"Recent"));
  ASSERT_TRUE(AppendMenuW(file, MF_STRING | MF_GRAYED, 101, u"&Close"));
  ASSERT_TRUE(AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File"));
  EXPECT_EQ(GetMenuItemCount(file), 4);
  EXPECT_EQ(GetMenuItemID(file, 0), 100u);
  EXPECT_EQ(GetMenuItemID(file, 2), static_cast<UINT>(-1)) << "a popup has no command";
  EXPECT_EQ(GetSubMenu(file, 2), recent);
  EXPECT_EQ(GetSubMenu(bar, 0), file);
  // By command the search goes into submenus.
  EXPECT_EQ(GetMenuState(bar, 200, MF_BYCOMMAND), MF_STRING);
  EXPECT_EQ(GetMenuState(bar, 101, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), MF_SEPARATOR);
  EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION), (1u << 8) | MF_POPUP) << "popups count their items";
  EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), static_cast<UINT>(-1));
  char16_t text[32];
  EXPECT_EQ(GetMenuStringW(bar, 100, text, 32, MF_BYCOMMAND), 12);
  EXPECT_EQ(std::u16string(text), u"&Open\tCtrl+O");
  EXPECT_EQ(GetMenuStringW(file, 3, text, 4, MF_BYPOSITION), 3);
  EXPECT_EQ(std::u16string(text), u"&Cl");
  // Checks, radio checks and graying answer the previous state.
  EXPECT_EQ(CheckMenuItem(bar, 100, MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(CheckMenuItem(bar, 100, MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(EnableMenuItem(file, 3, MF_BYPOSITION | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(file, 101, MF_BYCOMMAND), MF_STRING);
  EXPECT_EQ(EnableMenuItem(file, 555, MF_BYCOMMAND | MF_GRAYED), -1);
  // Insert before an item; modify it; remove keeps a submenu alive, delete destroys it.
  ASSERT_TRUE(InsertMenuW(file, 101, MF_BYCOMMAND | MF_STRING, 102, u"Save"));
  EXPECT_EQ(GetMenuItemID(file, 3), 102u);
  ASSERT_TRUE(ModifyMenuW(file, 102, MF_BYCOMMAND | MF_STRING | MF_CHECKED, 103, u"Save As"));
  EXPECT_EQ(GetMenuState(file, 103, MF_BYCOMMAND), MF_CHECKED);
  ASSERT_TRUE(RemoveMenu(file, 2, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(recent));
  ASSERT_TRUE(InsertMenuW(file, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(recent), u"Recent"));
  ASSERT_TRUE(DeleteMenu(file, 0, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(recent));
  // A menu cannot hold itself.
  EXPECT_FALSE(AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"Loop"));
  ASSERT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(file)) << "destroying a menu destroys its submenus";
}

TEST_F(Menus, RadioGroupsItemInformationAndNotificationByPosition) {
  HMENU view = CreatePopupMenu();
  for (UINT id = 40000; id <= 40003; ++id) AppendMenuW(view, MF_STRING, id, u"Size");
  ASSERT_TRUE(CheckMenuRadioItem(view, 40000, 40003, 40002, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuState(view, 40002, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  ASSERT_TRUE(CheckMenuRadioItem(view, 0, 3, 1, MF_BYPOSITION));
  EXPECT_EQ(GetMenuState(view, 40002, MF_BYCOMMAND) & MF_CHECKED, 0u);
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_STATE;
  ASSERT_TRUE(GetMenuItemInfoW(view, 1, TRUE, &info));
  EXPECT_EQ(info.fType & MFT_RADIOCHECK, MFT_RADIOCHECK);
  EXPECT_EQ(info.fState, MFS_CHECKED);
  // Owner-drawn items keep their item data; text goes in and out with its length.
  MENUITEMINFOA add{};
  add.cbSize = sizeof add;
  add.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA | MIIM_STRING;
  add.fType = MFT_STRING;
  add.wID = 41000;
  add.dwItemData = 0xABCDEF;
  char name[] = "Caf\xC3\xA9";
  add.dwTypeData = name;
  ASSERT_TRUE(InsertMenuItemA(view, 0, TRUE, &add));
  char16_t buffer[16];
  MENUITEMINFOW read{};
  read.cbSize = sizeof read;
  read.fMask = MIIM_ID | MIIM_DATA | MIIM_STRING;
  read.dwTypeData = buffer;
  read.cch = 16;
  ASSERT_TRUE(GetMenuItemInfoW(view, 41000, FALSE, &read));
  EXPECT_EQ(read.wID, 41000u);
  EXPECT_EQ(read.dwItemData, 0xABCDEFu);
  EXPECT_EQ(std::u16string(buffer), u"Caf\u00e9");
  EXPECT_EQ(read.cch, 4u);
  read.dwTypeData = nullptr;
  ASSERT_TRUE(GetMenuItemInfoW(view, 0, TRUE, &read));
  EXPECT_EQ(read.cch, 4u) << "without a buffer the length comes back";
  MENUITEMINFOW owner{};
  owner.cbSize = sizeof owner;
  owner.fMask = MIIM_FTYPE | MIIM_DATA;
  owner.fType = MFT_OWNERDRAW;
  owner.dwItemData = 77;
  ASSERT_TRUE(SetMenuItemInfoW(view, 41000, FALSE, &owner));
  EXPECT_EQ(GetMenuState(view, 41000, MF_BYCOMMAND) & MF_OWNERDRAW, MF_OWNERDRAW);
  // With MIIM_TYPE a bitmap item carries its bitmap handle where text would be.
  MENUITEMINFOW bitmap{};
  bitmap.cbSize = sizeof bitmap;
  bitmap.fMask = MIIM_TYPE;
  bitmap.fType = MFT_BITMAP;
  bitmap.dwTypeData = reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(7));
  ASSERT_TRUE(SetMenuItemInfoW(view, 40003, FALSE, &bitmap));
  EXPECT_EQ(GetMenuState(view, 40003, MF_BYCOMMAND) & MF_BITMAP, MF_BITMAP);
  MENUINFO mi{};
  mi.cbSize = sizeof mi;
  mi.fMask = MIM_STYLE | MIM_MENUDATA;
  mi.dwStyle = MNS_NOTIFYBYPOS;
  mi.dwMenuData = 5;
  ASSERT_TRUE(SetMenuInfo(view, &mi));
  MENUINFO back{};
  back.cbSize = sizeof back;
  back.fMask = MIM_STYLE | MIM_MENUDATA;
  ASSERT_TRUE(GetMenuInfo(view, &back));
  EXPECT_EQ(back.dwStyle, MNS_NOTIFYBYPOS);
  EXPECT_EQ(back.dwMenuData, 5u);
  DestroyMenu(view);
}

TEST_F(Menus, FromResourcesAndOnAWindowFrame) {
  HMENU loaded = LoadMenuW(nullptr, MAKEINTRESOURCEW(110));
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(GetMenuItemCount(loaded), 4);
  EXPECT_EQ(GetMenuItemID(loaded, 0), 40000u);
  EXPECT_EQ(GetMenuState(loaded, 40001, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(GetMenuState(loaded, 2, MF_BYPOSITION), MF_SEPARATOR);
  HMENU more = GetSubMenu(loaded, 3);
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(GetMenuState(loaded, 40003, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(LoadMenuW(nullptr, MAKEINTRESOURCEW(111)), nullptr);
  // A menu bar takes a row of the frame.
  HWND frame = Make("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300);
  RECT before, after;
  GetClientRect(frame, &before);
  ASSERT_TRUE(SetMenu(frame, loaded));
  EXPECT_EQ(GetMenu(frame), loaded);
  GetClientRect(frame, &after);
  EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
  ASSERT_TRUE(SetMenu(frame, nullptr));
  GetClientRect(frame, &after);
  EXPECT_EQ(after.bottom, before.bottom);
  HWND child = Make("child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame, 7);
  EXPECT_FALSE(SetMenu(child, loaded));
  // A destroyed window takes its menu and its system menu with it.
  SetMenu(frame, loaded);
  HMENU system = GetSystemMenu(frame, FALSE);
  DestroyWindow(frame);
  EXPECT_FALSE(IsMenu(loaded));
  EXPECT_FALSE(IsMenu(system));
}

TEST_F(Menus, DestroyedWindowsFreeAMenuOnlyOnce) {
  // Two windows share a menu: the first one destroyed takes it; the second finds it gone and
  // frees nothing else, not even a menu made since in the freed slot.
  HMENU shared = CreateMenu();
  AppendMenuW(shared, MF_STRING, 1, u"&One");
  HWND a = Make("a", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
  HWND b = Make("b", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
  ASSERT_TRUE(SetMenu(a, shared));
  ASSERT_TRUE(SetMenu(b, shared));
  DestroyWindow(a);
  EXPECT_FALSE(IsMenu(shared));
  HMENU fresh = CreateMenu();
  DestroyWindow(b);
  EXPECT_TRUE(IsMenu(fresh));
  // A menu the program destroyed itself while its window lived is not freed again either.
  HMENU own = CreateMenu();
  HWND c = Make("c", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
  ASSERT_TRUE(SetMenu(c, own));
  DestroyMenu(own);
  HMENU later = CreatePopupMenu();
  DestroyWindow(c);
  EXPECT_TRUE(IsMenu(later));
  DestroyMenu(fresh);
  DestroyMenu(later);
}

}  // namespace
}  // namespace winapi_test
