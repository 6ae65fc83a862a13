#include "ui/framework/menus/menu.h"

#include <string>
#include <vector>

#include "framework_fakes.h"
#include "framework_test_env.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "winapi/headless.h"
#include "winapi/menu.h"
#include "winapi/resources.h"
#include "winapi/user.h"

namespace ui::framework::testing {
namespace {

constexpr uint16_t kTestMenu = 900;
constexpr uint16_t kRecentSubmenu = 600;

std::vector<std::pair<uint16_t, uintptr_t>> procCalls;
void RecordProc(uint16_t element, uintptr_t reference) { procCalls.emplace_back(element, reference); }

// The menu of these tests over a frame whose bar is MENU 900, with an application whose key
// window's first responder answers the test action.
class Menus : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallMenuMethods();
    procCalls.clear();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"MenuTestFrame";
    RegisterClassExW(&wc);
    bar = LoadMenuW(nullptr, MAKEINTRESOURCEW(kTestMenu));
    frame = CreateWindowExW(0, u"MenuTestFrame", u"Frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, bar,
                            nullptr, nullptr);
    SetMainFrameObject(NewFakeWindow(frame));
    app = Keep(ObjRef(SendToClass(kClassZeruApp, kMsgNew)));
    SetTheApp(app);
    ImplementTestAction(true);
    view = Keep(ObjRef(SendToClass(kClassMView, kMsgNew)));
    Send(app, kMsg_MAppSetKeyWindow, NewFakeWindow(frame, view));
    menu = Keep(ObjRef(SendToClass(kClassMMenu, kMsgNewMMenu, int32_t(kTestMenu))));
  }
  void TearDown() override {
    ImplementTestAction(false);
    FrameworkTest::TearDown();
  }

  HMENU Popup(int position) const { return GetSubMenu(bar, position); }
  HMENU View() const { return Popup(1); }
  HMENU Recent() const { return GetSubMenu(Popup(0), 3); }
  int Value(uint16_t element) const { return int(Send(menu, kMsgMMenuGetValue, element)); }
  int Count(uint16_t element) const { return int(Send(menu, kMsgMMenuGetItemCount, element)); }
  int First(uint16_t element) const { return int(Send(menu, kMsgMMenuGetItemByElement, element)); }
  UINT State(HMENU handle, UINT position) const { return GetMenuState(handle, position, MF_BYPOSITION); }
  void Choose(uint16_t element, uint16_t position) { MenuExecute(menu, (uint32_t(position) << 16) | element); }
  std::vector<std::string> Texts(HMENU handle) const {
    std::vector<std::string> texts;
    for (int i = 0; i < GetMenuItemCount(handle); ++i) {
      char16_t buffer[64] = {};
      GetMenuStringW(handle, UINT(i), buffer, 64, MF_BYPOSITION);
      std::string text;
      for (char16_t c : std::u16string(buffer)) text += c < 0x80 ? char(c) : '#';
      texts.push_back(text);
    }
    return texts;
  }

  HMENU bar = nullptr;
  HWND frame = nullptr;
  ObjRef app = kNullObject;
  ObjRef view = kNullObject;
  ObjRef menu = kNullObject;
};

TEST_F(Menus, TableIsBuiltFromTheResourceInItemOrder) {
  struct Case {
    uint16_t element;
    int first;
    int count;
  };
  for (const Case& c : std::vector<Case>{
           {10, 0, 1}, {11, 1, 1}, {12, 4, 1}, {250, 0, 1}, {260, 1, 1}, {510, 3, 3}, {991, 0, 0}, {995, 0, 1},
           {kRecentSubmenu, 3, 37}, {777, 0, 0}}) {
    EXPECT_EQ(First(c.element), c.first) << c.element;
    EXPECT_EQ(Count(c.element), c.count) << c.element;
  }
  MENUINFO info{};
  info.cbSize = sizeof info;
  info.fMask = MIM_STYLE;
  GetMenuInfo(bar, &info);
  EXPECT_TRUE(info.dwStyle & MNS_NOTIFYBYPOS);
  // Command numbers map to the element whose range holds them; popups carry none.
  for (auto [command, element] : std::vector<std::pair<int, int>>{{510, 510}, {512, 510}, {513, 0}, {11, 11}, {5, 0}}) {
    EXPECT_EQ(Send(menu, kMsgMMenuGetElement, command), element) << command;
  }
  EXPECT_EQ(ListMenuHandle(menu, 991), Recent());
  EXPECT_EQ(ListMenuHandle(menu, 510), View());
  EXPECT_EQ(ListMenuHandle(menu, 250), nullptr);
  EXPECT_EQ(ListMenuHandle(menu, 4242), nullptr);
  // A menu without an element resource is empty.
  const ObjRef empty = Keep(ObjRef(SendToClass(kClassMMenu, kMsgNewMMenu, 4711)));
  EXPECT_EQ(Send(empty, kMsgMMenuGetItemCount, 250), 0);
}

TEST_F(Menus, ChoicesChangeValuesAndSendTheActionAlongTheChain) {
  Send(menu, kMsgMMenuSetAction, 250, int32_t(kTestAction));
  Send(menu, kMsgMMenuSetAction, 260, int32_t(kTestAction));
  Send(menu, kMsgMMenuSetAction, 510, int32_t(kTestAction));
  Send(menu, kMsgMMenuSetProc, 510, RecordProc, 77);
  Send(menu, kMsgMMenuSetValue, 260, 2);
  struct Case {
    uint16_t element;
    uint16_t position;
    int value;
  };
  const std::vector<Case> cases = {
      {250, 0, 1}, {250, 0, 0},  // a toggle chosen twice is back where it was
      {260, 1, 1}, {260, 1, 0},  // mixed turns on, on turns off
      {510, 3 + 2, 2},           // the third item of the list
      {510, 3, 0},
  };
  for (const Case& c : cases) {
    PerformedActions().clear();
    Send(menu, kMsgMMenuUpdate);
    Choose(c.element, c.position);
    EXPECT_EQ(Value(c.element), c.value) << c.element;
    ASSERT_EQ(PerformedActions().size(), 1u);
    EXPECT_EQ(PerformedActions()[0].receiver, view);
    EXPECT_EQ(PerformedActions()[0].argument, int32_t(menu));
    EXPECT_EQ(PerformedActions()[0].shortArgument, c.element);
  }
  EXPECT_EQ(procCalls, (std::vector<std::pair<uint16_t, uintptr_t>>{{510, 77}, {510, 77}}));
  // An accelerator's code chooses the item from the element's first position.
  ExecuteMenuChoice(menu, (uint32_t(First(510) + 2) << 16) | 510);
  EXPECT_EQ(Value(510), 2);
}

// The frame's window procedure hands the menus' commands to the application, as the main
// frame does.
LRESULT CALLBACK CommandsToTheApp(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if ((message == WM_COMMAND || message == WM_MENUCOMMAND) && TheApp()) {
    const AppEvent event{hwnd, message, wParam, lParam};
    Send(TheApp(), kMsg_MAppDispatchEvent, &event);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// An item chosen with the keys inside a popup of the bar reaches the element with its own
// position: the list takes that item's value, and the toggle before it is judged by its own
// item, not by the popup's first one.
TEST_F(Menus, ItemsChosenByKeyboardInAPopupCarryTheirPosition) {
  SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CommandsToTheApp));
  ShowWindow(frame, SW_SHOW);
  SetFocus(frame);
  Send(app, kMsgMAppSetMenu, menu);
  Send(menu, kMsgMMenuSetAction, 510, int32_t(kTestAction));
  Send(menu, kMsgMMenuSetAction, 260, int32_t(kTestAction));
  winapi::headless::RunUntilIdle();
  struct Case {
    int downs;  // presses of the down key after the View popup opened on its first item
    uint16_t element;
    int value;
  };
  // View holds Grid, Guides, a separator, then the list Corner, Smooth, Tangent.
  const Case cases[] = {{4, 510, 2}, {3, 510, 1}, {2, 510, 0}, {1, 260, 1}};
  for (const Case& c : cases) {
    PerformedActions().clear();
    Send(menu, kMsgMMenuSetValue, 510, 0xFFFF);
    winapi::headless::PressKey(VK_MENU);
    winapi::headless::PressKey(VK_RIGHT);
    winapi::headless::PressKey(VK_DOWN);
    for (int i = 0; i < c.downs; ++i) winapi::headless::PressKey(VK_DOWN);
    winapi::headless::PressKey(VK_RETURN);
    winapi::headless::RunUntilIdle();
    EXPECT_EQ(Value(c.element), c.value) << c.downs;
    EXPECT_EQ(PerformedActions().size(), 1u) << c.downs;
  }
}

TEST_F(Menus, DisabledOrGreyedItemsAreNotActedOn) {
  Send(menu, kMsgMMenuSetAction, 250, int32_t(kTestAction));
  Send(menu, kMsgMMenuSetAction, 11, int32_t(kTestAction));
  Send(menu, kMsgMMenuSetEnable, 250, false);
  Choose(250, 0);
  EXPECT_EQ(Value(250), 0);
  EXPECT_TRUE(PerformedActions().empty());
  // An item the window layer shows greyed is refused as well.
  EnableMenuItem(Popup(0), 1, MF_BYPOSITION | MF_GRAYED);
  Choose(11, 1);
  EXPECT_TRUE(PerformedActions().empty());
  Send(menu, kMsgMMenuSetEnable, 250, true);
  Choose(250, 0);
  EXPECT_EQ(Value(250), 1);
  EXPECT_EQ(PerformedActions().size(), 1u);
}

TEST_F(Menus, SetValueKeepsEachKindInRange) {
  struct Case {
    uint16_t element;
    int set;
    int stored;
  };
  for (const Case& c : std::vector<Case>{{250, 5, 1},
                                         {250, 0, 0},
                                         {260, 2, 2},
                                         {260, 3, 0},
                                         {510, 7, 2},
                                         {510, 1, 1},
                                         {510, 0xFFFF, 0xFFFF},
                                         {991, 0, 0xFFFF},  // count 0: count - 1 in 16 bits
                                         {10, 4, 0}}) {
    Send(menu, kMsgMMenuSetValue, c.element, c.set);
    EXPECT_EQ(Value(c.element), c.stored) << c.element << " " << c.set;
  }
}

TEST_F(Menus, UpdatesWriteStateLazilyAndWaitForModalRuns) {
  Send(menu, kMsgMMenuSetValue, 510, 1);
  Send(menu, kMsgMMenuSetValue, 250, 1);
  EXPECT_FALSE(State(View(), 4) & MF_CHECKED);  // nothing is written before the update
  Send(menu, kMsgMMenuUpdate);
  EXPECT_TRUE(State(View(), 0) & MF_CHECKED);
  EXPECT_FALSE(State(View(), 3) & MF_CHECKED);
  EXPECT_TRUE(State(View(), 4) & MF_CHECKED);
  Send(menu, kMsgMMenuSetValue, 510, 0xFFFF);
  Send(menu, kMsgMMenuUpdate);
  for (UINT position : {3u, 4u, 5u}) EXPECT_FALSE(State(View(), position) & MF_CHECKED) << position;

  Send(menu, kMsgMMenuSetModal, true);
  Send(menu, kMsgMMenuSetEnable, 250, false);
  Send(menu, kMsgMMenuUpdate);
  EXPECT_FALSE(State(View(), 0) & MF_GRAYED);
  Send(menu, kMsgMMenuSetModal, false);
  EXPECT_TRUE(State(View(), 0) & MF_GRAYED);
}

TEST_F(Menus, ListItemsAreInsertedAndDeletedAndTheMenuFollows) {
  struct Insert {
    int index;
    const char* text;
    int used;
  };
  for (const Insert& c :
       std::vector<Insert>{{-5, "a.otf", 0}, {99, "b.otf", 1}, {2, "%-%", 2}, {0, "x-y", 0}, {0, "-z", 0}}) {
    EXPECT_EQ(Send(menu, kMsgMMenuInsertItem, 991, c.index, c.text, c.text[0] == '-'), c.used) << c.text;
  }
  EXPECT_EQ(Count(991), 5);
  EXPECT_EQ(First(995), 5);
  EXPECT_EQ(Texts(Recent()), (std::vector<std::string>{"-z", "x?y", "a.otf", "b.otf", "", "Clear"}));
  EXPECT_EQ(MenuItemText(menu, 991, 3), "b.otf");
  EXPECT_EQ(Send(menu, kMsgMMenuFindElementNamed, kRecentSubmenu, "Clear"), 995);
  EXPECT_EQ(Send(menu, kMsgMMenuFindElementNamed, kRecentSubmenu, "-z"), 991);
  EXPECT_EQ(Send(menu, kMsgMMenuFindElementNamed, kRecentSubmenu, "zzz"), 0);
  EXPECT_EQ(Send(menu, kMsgMMenuFindElementNamed, kRecentSubmenu, "x?y"), 0);  // no element starts there
  EXPECT_EQ(Send(menu, kMsgMMenuInsertItem, 250, 0, "no list", 0), -1);

  Send(menu, kMsgMMenuDeleteItem, 991, 1);
  EXPECT_EQ(Count(991), 4);
  EXPECT_EQ(First(995), 4);
  EXPECT_EQ(Texts(Recent()), (std::vector<std::string>{"-z", "a.otf", "b.otf", "", "Clear"}));
  Send(menu, kMsgMMenuDeleteAll, 991);
  EXPECT_EQ(Count(991), 0);
  EXPECT_EQ(First(995), 0);
  EXPECT_EQ(Texts(Recent()), (std::vector<std::string>{"Clear"}));
  // A fake item takes a slot but no place in the menu; without its identifier at the first
  // position nothing is deleted, but the count goes.
  Send(menu, kMsgMMenuInsertItem, 991, 0, "%fake%", 0);
  EXPECT_EQ(Count(991), 1);
  Send(menu, kMsgMMenuDeleteAll, 991);
  EXPECT_EQ(Count(991), 0);
  EXPECT_EQ(Texts(Recent()), (std::vector<std::string>{"Clear"}));
}

TEST_F(Menus, ElementsAreInsertedAndDeleted) {
  Send(menu, kMsgMMenuInsertElement, kRecentSubmenu, 0, "-Dash", 2000, 1);
  Send(menu, kMsgMMenuInsertElement, kRecentSubmenu, 9, "-", 2001, 1);
  EXPECT_EQ(First(2000), 1);
  EXPECT_EQ(First(2001), 2);
  const std::vector<std::string> texts = Texts(Recent());
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[1], "#Dash");  // a leading '-' is shown as a dash, not as a separator
  Send(menu, kMsgMMenuUpdate);
  EXPECT_FALSE(State(Recent(), 1) & MF_GRAYED);
  EXPECT_TRUE(State(Recent(), 2) & MF_GRAYED);
  for (auto [position, kind] : std::vector<std::pair<int, int>>{{0, 5}, {-1, 1}}) {
    int16_t code = 0;
    TryWithFrame([&] { Send(menu, kMsgMMenuInsertElement, kRecentSubmenu, position, "x", 2002, kind); },
                 [&](int16_t c, int32_t) { code = c; });
    EXPECT_EQ(code, kErrNotEnoughMemory) << kind;
  }
  // Under a parent that does not exist nothing is added.
  Send(menu, kMsgMMenuInsertElement, 4242, 0, "lost", 2003, 1);
  EXPECT_EQ(Send(menu, kMsgMMenuGetElement, 2003), 0);

  Send(menu, kMsgMMenuDeleteElement, 2000);
  EXPECT_EQ(Count(2000), 0);
  EXPECT_EQ(First(2001), 1);
  Send(menu, kMsgMMenuDeleteElement, kRecentSubmenu);
  EXPECT_EQ(First(12), 3);
  EXPECT_EQ(Count(995), 0);
  EXPECT_EQ(GetMenuItemCount(Popup(0)), 4);
}

TEST_F(Menus, BecomingActiveSetsTheMenuBarAndResigningClearsIt) {
  Send(menu, kMsgMMenuBecomeActive);
  EXPECT_EQ(MenuBar(), menu);
  const ObjRef other = Keep(ObjRef(SendToClass(kClassMMenu, kMsgNewMMenu, 4711)));
  Send(other, kMsgMMenuResignActive);
  EXPECT_EQ(MenuBar(), kNullObject);
}

}  // namespace
}  // namespace ui::framework::testing
