// The font window's menus as compiled from resources/fontwindow.qres agree with the mode tables
// the window stores and labels with.
#include <gtest/gtest.h>

#include "app/fontwindow/label_modes.h"
#include "winapi/resources.h"

namespace fontwindow {
namespace {

std::vector<winapi::resources::MenuItemTemplate> Menu(const char16_t* name) {
  size_t size = 0;
  const BYTE* data = winapi::resources::FindResourceData(name, MAKEINTRESOURCEW(4), &size);
  if (data == nullptr) return {};
  return winapi::resources::ParseMenuTemplate(data, size).value_or(std::vector<winapi::resources::MenuItemTemplate>{});
}
// The items of the menu's first popup, the list a toolbar link opens.
std::vector<winapi::resources::MenuItemTemplate> LinkMenu(const char16_t* name) {
  const auto menu = Menu(name);
  return menu.size() == 1 ? menu[0].children : std::vector<winapi::resources::MenuItemTemplate>{};
}

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST(FontWindowMenus, ViewByMenuHoldsTheLabelModesBetweenItsSeparators) {
  const auto items = LinkMenu(u"VIEWBYMENU");
  ASSERT_EQ(items.size(), 16u);
  int32_t position = 1;
  for (const auto& item : items) {
    if (position == 5 || position == 9 || position == 13) {
      EXPECT_EQ(item.id, 0) << position;  // a separator: never a mode
    } else {
      EXPECT_EQ(item.id, position);
      EXPECT_EQ(Narrow(item.text), LabelModeText(position));
    }
    ++position;
  }
}

TEST(FontWindowMenus, SelectionInfoMenusHoldTheItemModes) {
  const auto items = LinkMenu(u"SELECTIONINFOMENU");
  const auto plus = LinkMenu(u"SELECTIONINFOPLUSMENU");
  ASSERT_EQ(items.size(), 12u);
  ASSERT_EQ(plus.size(), 10u);
  for (int32_t mode = 1; mode <= 10; ++mode) {
    ASSERT_NE(FindSelectionInfoMode(mode), nullptr);
    EXPECT_EQ(Narrow(items[static_cast<size_t>(mode - 1)].text), FindSelectionInfoMode(mode)->text);
    EXPECT_EQ(plus[static_cast<size_t>(mode - 1)].id, mode);
  }
  EXPECT_EQ(items[11].id, kInfoRemoveItem);
  EXPECT_EQ(Narrow(items[11].text), "Remove item");
  const auto search = Menu(MAKEINTRESOURCEW(110));
  ASSERT_EQ(search.size(), 4u);
  EXPECT_EQ(search[1].id, 40001);
  EXPECT_EQ(Narrow(search[3].text), "By unicode name");
}

}  // namespace
}  // namespace fontwindow
