#include "app/documents/main_menu.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/documents/app_facts.h"
#include "app/documents/command_texts.h"
#include "app/documents/document_window.h"
#include "app/documents/menu_command_road.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/menus/menu.h"
#include "ui/framework/menus/menu_table.h"
#include "ui/platform/services/string_catalog.h"
#include "winapi/user.h"

namespace app::documents {
namespace {

struct Binding {
  uint16_t number;
  MessageId message;
};

constexpr Binding kBindings[] = {
#define MENU_BINDING(number, message) {number, kMsg##message},
#include "app/documents/menu_bindings.def"
#undef MENU_BINDING
};

// Items that start checked: show points and the three snaps.
constexpr uint16_t kCheckedAtStart[] = {260, 330, 310, 320};
constexpr Fact kFollowedFacts[] = {Fact::kToolWinVisible, Fact::kLayerWinVisible, Fact::kBrowserVisible,
                                   Fact::kWindowList,     Fact::kMainWindow,      Fact::kMDIChildMinimized};

constexpr uint16_t kItemArrangeIcons = 950;
constexpr uint16_t kItemLayersPalette = 620;
constexpr uint16_t kItemToolPalette = 630;

struct MenuState {
  std::vector<ObjRef> windows;  // the window list's order, not retained
  bool rebuild = false;
};

MenuState& State() {
  static MenuState state;
  return state;
}

bool IsYes(ObjRef value) {
  return value != kNullObject && value == FactName(Fact::kYes);
}

bool WindowMinimized(ObjRef window) {
  return Send(window, kMsg_MWinGetWindowHandle) != 0 &&
         IsIconic(reinterpret_cast<HWND>(Send(window, kMsg_MWinGetWindowHandle)));
}


void BindCommands(ObjRef menu) {
  for (const Binding& b : kBindings) Send(menu, kMsgMMenuSetAction, int32_t(b.number), int32_t(b.message));
  for (uint16_t item : kCheckedAtStart) Send(menu, kMsgMMenuSetValue, int32_t(item), 1);
  for (Fact fact : kFollowedFacts) AppRequestAdd(fact, menu, kMsgMenuReceiver);
  MenuSetCommandStates(menu);
}

// Numbers the windows of the "WindowList" fact in the order of their titles and shows each
// title in the window list.
void RebuildWindowList(ObjRef menu) {
  const ObjRef list = PeekAppFact(Fact::kWindowList);
  auto& windows = State().windows;
  windows.clear();
  if (list == kNullObject) return;
  for (int32_t i = 0; i < MListSize(list); ++i) {
    if (const ObjRef w = MListAt(list, i)) windows.push_back(w);
  }
  std::stable_sort(windows.begin(), windows.end(), [](ObjRef a, ObjRef b) { return CompareObjects(a, b) < 0; });
  for (size_t n = 0; n < windows.size(); ++n) {
    const std::string title = WindowTitle(windows[n]);
    if (title.empty()) continue;
    const std::string text = title + " ";
    Send(menu, kMsgMMenuSetText, int32_t(kItemWindowList), int32_t(n), text.c_str());
  }
  EnableAppFacts(true);
  if (const int32_t main = WindowListPosition(menu, PeekAppFact(Fact::kMainWindow)); main >= 0) {
    Send(menu, kMsgMMenuSetValue, int32_t(kItemWindowList), main);
  }
}

intptr_t NewMethod(uint32_t, MessageArgs) { return NewMainMenu(); }

intptr_t ReceiverMethod(uint32_t self, MessageArgs args) {
  MenuReceiveFact(self, ObjRef(args.Int(0)), ObjRef(args.Int(1)));
  return 0;
}

intptr_t SetUndoRedoMethod(uint32_t self, MessageArgs args) {
  MenuSetUndoRedo(self, ObjRef(args.Int(0)), uint16_t(args.Int(1)));
  return 0;
}

intptr_t WinActivateMethod(uint32_t self, MessageArgs) {
  const auto position = size_t(Send(self, kMsgMMenuGetValue, int32_t(kItemWindowList)));
  if (position < State().windows.size()) Send(State().windows[position], kMsgMWinOrderFront);
  return 0;
}

intptr_t InsStrMenuMethod(uint32_t self, MessageArgs args) {
  const char* list = args.Ptr<const char>(1);
  if (list) MenuInsertListResource(self, uint16_t(args.Int(0)), list);
  return 0;
}

intptr_t UpdateMethod(uint32_t self, MessageArgs args) {
  if (State().rebuild) {
    State().rebuild = false;
    RebuildWindowList(self);
  }
  return LookupMethod(kClassMMenu, kMsgMMenuUpdate)(self, args);
}

}  // namespace

ObjRef NewMainMenu() {
  const ObjRef menu = ObjRef(SendToClass(kClassQKMenu, kMsgNewMMenu, int32_t(kMainMenuResource)));
  WithCleanupOnFailure([&] { BindCommands(menu); }, [&] { ObjectFree(menu); });
  State().windows.clear();
  InstallMenuCommandRoad();
  return menu;
}

void MenuEnableList(ObjRef menu, int32_t state, std::initializer_list<uint16_t> items) {
  const bool enable = state == kEnableState || state == -1;
  for (uint16_t item : items) Send(menu, kMsgMMenuSetEnable, int32_t(item), enable);
}

void MenuSetCommandStates(ObjRef menu) {
  MenuSetUndoRedo(menu, kNullObject, kItemUndo);
  MenuSetUndoRedo(menu, kNullObject, kItemRedo);
  constexpr int32_t kDisable = 1;
  MenuEnableList(menu, kDisable, {30, 40, 41, 50, 60, 100, 650, 670, 660, 680, 685, 770, 775, 780, 781, 782, 785, 80});
  MenuEnableList(menu, kDisable, {120, 130, 140, 150, 160, 170, 190, 200, 180, 210, 215, 220, 230});
  MenuEnableList(menu, kDisable, {690, 700, 250, 260, 274, 290, 271, 295, 272, 300, 270, 280, 310, 320, 330});
  MenuEnableList(menu, kDisable, {340, 350, 360, 370, 790, 800, 810, 820, 380, 420, 410, 390, 400, 405, 430, 440, 450});
  MenuEnableList(menu, kDisable, {470, 520, 522, 500, 490, 460, 465, 480, 510});
  MenuEnableList(menu, kDisable, {530, 540, 550, 560, 570, 575, 584, 585, 576, 580});
  MenuEnableList(menu, kDisable, {590, 600, 610, 630, 620, 940, 945, 946, 950, 640});
  MenuEnableList(menu, kDisable, {830, 840, 850, 860, 880, 890, 900, 910, 915, 920});
  MenuEnableList(menu, kEnableState, {760, 10, 20, 990, 991, 70, 452, 454, 110});
  TryWithFrame([] { PostAppFact(Fact::kKeyViewType, FactName(Fact::kNoView)); }, [](int16_t, int32_t) {});
}

int32_t MenuEnableDocumentCommands(ObjRef menu) {
  const ObjRef list = PeekAppFact(Fact::kWindowList);
  const int32_t count = list != kNullObject ? MListSize(list) : 0;
  if (count > 0) {
    MenuEnableList(menu, kEnableState, {760, 10, 20, 70, 30, 90, 100, 650, 670, 685, 50, 775, 780, 781, 782, 785, 80});
    MenuEnableList(menu, kEnableState, {210, 215, 270, 280, 350, 370, 405, 640, 570, 575, 530, 540, 550, 560, 584,
                                        452, 454, 910, 915, 110, 940, 945, 946});
  }
  return count;
}

void MenuSetUndoRedo(ObjRef menu, ObjRef command, uint16_t item) {
  const uint16_t target = item == kItemUndo ? kItemUndo : kItemRedo;
  int32_t number = 0;
  if (command != kNullObject) number = int32_t(Send(command, kMsgCmdGetNumber));
  const std::string text = UndoRedoText(target, command != kNullObject ? &number : nullptr);
  Send(menu, kMsgMMenuSetText, int32_t(target), 0, text.c_str());
}

void MenuInsertListResource(ObjRef menu, uint16_t element, std::string_view list) {
  for (int16_t n = 1;; ++n) {
    std::string line;
    ui::platform::ListItemText(line, list, n);
    if (line.empty()) break;
    Send(menu, kMsgMMenuInsertItem, int32_t(element), int32_t(n - 1), line.c_str(), 1);
  }
}

void MenuReceiveFact(ObjRef menu, ObjRef name, ObjRef value) {
  if (name == FactName(Fact::kToolWinVisible)) {
    Send(menu, kMsgMMenuSetValue, int32_t(kItemToolPalette), int32_t(IsYes(value)));
  } else if (name == FactName(Fact::kLayerWinVisible)) {
    Send(menu, kMsgMMenuSetValue, int32_t(kItemLayersPalette), int32_t(IsYes(value)));
  } else if (name == FactName(Fact::kMainWindow)) {
    if (const int32_t position = WindowListPosition(menu, value); position >= 0) {
      Send(menu, kMsgMMenuSetValue, int32_t(kItemWindowList), position);
    }
  } else if (name == FactName(Fact::kWindowList)) {
    if (MenuEnableDocumentCommands(menu) == 0) MenuSetCommandStates(menu);
    State().windows.clear();
    State().rebuild = true;
    Send(menu, kMsgMMenuNeedsUpdate);
  } else if (name == FactName(Fact::kMDIChildMinimized)) {
    const auto& windows = State().windows;
    const auto minimised = std::count_if(windows.begin(), windows.end(), WindowMinimized);
    MenuEnableList(menu, minimised != 0 ? kEnableState : 1, {kItemArrangeIcons});
    MenuEnableList(menu, size_t(minimised) == windows.size() ? 1 : kEnableState, {940, 945, 946});
  }
}

int32_t WindowListPosition(ObjRef, ObjRef window) {
  const auto& windows = State().windows;
  const auto found = std::find(windows.begin(), windows.end(), window);
  return window != kNullObject && found != windows.end() ? int32_t(found - windows.begin()) : -1;
}

void InstallMainMenuMethods() {
  const ClassId c = kClassQKMenu;
  DefineMethod(c, kMsgNew, NewMethod);
  DefineMethod(c, kMsgMenuReceiver, ReceiverMethod);
  DefineMethod(c, kMsgMenuSetUndoRedo, SetUndoRedoMethod);
  DefineMethod(c, kMsgMenuWinActivate, WinActivateMethod);
  DefineMethod(c, kMsgQKMenuInsStrMenu, InsStrMenuMethod);
  DefineMethod(c, kMsgMMenuUpdate, UpdateMethod);
}

void ResetMainMenuState() { State() = MenuState{}; }

}  // namespace app::documents
