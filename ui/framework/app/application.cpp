#include "ui/framework/app/application.h"

#include <cstdlib>

#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/app/framework_state.h"
#include "ui/framework/app/modal_run.h"
#include "ui/framework/menus/menu.h"
#include "winapi/user.h"

namespace ui::framework {

// Defined in event_loop.cpp and command_line.cpp.
intptr_t AppEventLoop(uint32_t self, MessageArgs args);
intptr_t AppDispatchEvent(uint32_t self, MessageArgs args);
intptr_t AppPerformAction(uint32_t self, MessageArgs args);
intptr_t AppSetCmdLine(uint32_t self, MessageArgs args);
intptr_t AppExecuteCmdLine(uint32_t self, MessageArgs args);

namespace {

FrameworkState& AppGlobals() {
  return FrameworkGlobals();
}

void SetFlags(ObjRef app, uint32_t set, uint32_t clear) {
  StoreU32Field(app, kAppFlagsOffset, (AppFlags(app) & ~clear) | set);
}

// Messages the framework declares but does not offer: they fail as running out of memory.
intptr_t Unimplemented(uint32_t, MessageArgs) {
  Failure(kErrNotEnoughMemory, 0);
  return 0;
}
intptr_t ReturnZero(uint32_t, MessageArgs) { return 0; }

// Shows or hides every window that hides while the program is in the background.
void ShowHidingWindows(int command) {
  const ObjRef list = AppGlobals().windowList;
  if (!list) return;
  for (int32_t i = 0; i < MListSize(list); ++i) {
    const ObjRef window = MListAt(list, i);
    if (window && Send(window, kMsgMWinGetHideOnDeactivate)) ShowWindow(WindowHandleOf(window), command);
  }
}

intptr_t BecomeActive(uint32_t self, MessageArgs) {
  SetFlags(self, kAppActive, 0);
  ShowHidingWindows(SW_SHOW);
  if (AppGlobals().keyWindow) Send(AppGlobals().keyWindow, kMsgMWinBecomeKey);
  if (AppGlobals().mainWindow) Send(AppGlobals().mainWindow, kMsgMWinBecomeMain);
  return 0;
}

intptr_t ResignActive(uint32_t self, MessageArgs) {
  SetFlags(self, 0, kAppActive);
  ShowHidingWindows(SW_HIDE);
  if (AppGlobals().keyWindow) Send(AppGlobals().keyWindow, kMsgMWinResignKey);
  return 0;
}

// The path fill's shared point list is freed here once the fills exist.
intptr_t ExitCleanup(uint32_t, MessageArgs) { return 0; }

intptr_t GetModifiers(uint32_t, MessageArgs) {
  uint16_t state = 0;
  const auto down = [](int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; };
  if (down(VK_SHIFT)) state |= kModShift;
  if (down(VK_MENU)) state |= kModAlt;
  if (down(VK_SPACE)) state |= kModSpace;
  if (down(VK_CONTROL)) state |= kModControl;
  if (GetKeyState(VK_CAPITAL) & 1) state |= kModCapsLock;
  return state;
}

intptr_t Idle(uint32_t self, MessageArgs) {
  const ObjRef key = AppGlobals().keyWindow;
  if (!key) return 0;
  Send(key, kMsgMRespIdle);
  const ObjRef first = ObjRef(Send(key, kMsgMWinGetFirstResponder));
  if (!first) return 0;
  const uint16_t modifiers = uint16_t(Send(self, kMsgMAppGetModifiers));
  if (modifiers != AppGlobals().lastModifiers) {
    AppGlobals().lastModifiers = modifiers;
    Send(first, kMsgMRespModifiersChanged, int16_t(modifiers));
  }
  Send(first, kMsgMRespIdle);
  return 0;
}

intptr_t GetModalWindow(uint32_t, MessageArgs) {
  return AppGlobals().modalWindow;
}

intptr_t IsActive(uint32_t self, MessageArgs) { return (AppFlags(self) & kAppActive) != 0; }
intptr_t MarkForUpdate(uint32_t self, MessageArgs) {
  SetFlags(self, kAppMarkedForUpdate, 0);
  return 0;
}
intptr_t NeedsUpdate(uint32_t self, MessageArgs) { return (AppFlags(self) & kAppAutoUpdate) != 0; }
intptr_t Notify(uint32_t, MessageArgs args) {
  ReportFailure(int16_t(args.Int(0)), args.Int(1));
  return 0;
}

intptr_t Run(uint32_t self, MessageArgs) {
  Send(self, kMsgMAppBecomeActive);
  Send(self, kMsg_MAppExecuteCmdLine);
  Send(self, kMsgMAppEventLoop);
  return Send(self, kMsgMAppExitCleanup);
}

intptr_t SetAutoUpdate(uint32_t self, MessageArgs args) {
  if (args.Bool(0)) SetFlags(self, kAppAutoUpdate, 0);
  else SetFlags(self, 0, kAppAutoUpdate);
  return 0;
}

intptr_t SetMenu(uint32_t, MessageArgs args) {
  const ObjRef menu = args.Obj(0);
  if (menu == AppGlobals().menuBar) return 0;
  if (AppGlobals().menuBar) Send(AppGlobals().menuBar, kMsgMMenuResignActive);
  // A menu that becomes active makes itself the menu bar (SetMenuBar).
  if (menu) Send(menu, kMsgMMenuBecomeActive);
  return 0;
}

intptr_t Update(uint32_t self, MessageArgs) {
  TryWithFrame(
      [&] {
        const ObjRef list = AppGlobals().windowList;
        for (int32_t i = 0; list && i < MListSize(list); ++i) {
          const ObjRef window = MListAt(list, i);
          if (window && Send(window, kMsgMWinIsVisible)) Send(window, kMsgMWinUpdate);
        }
        if (AppGlobals().menuBar) Send(AppGlobals().menuBar, kMsgMMenuUpdate);
      },
      [](int16_t, int32_t) {});
  SetFlags(self, 0, kAppMarkedForUpdate);
  return 0;
}

intptr_t AddWindow(uint32_t, MessageArgs args) {
  if (AppGlobals().windowList) MListInsLast(AppGlobals().windowList, args.Obj(0));
  return 0;
}
intptr_t RemoveWindow(uint32_t, MessageArgs args) {
  if (AppGlobals().windowList) MListDelItem(AppGlobals().windowList, args.Obj(0));
  return 0;
}
intptr_t CursorChanged(uint32_t self, MessageArgs) {
  SetFlags(self, kAppCursorChanged, 0);
  return 0;
}

// The key and the main window: the one leaving is told, then the one arriving, but only
// while the program is active.
void ChangeWindow(ObjRef self, ObjRef& slot, ObjRef window, MessageId resign, MessageId become) {
  if (window == slot) return;
  if (!(AppFlags(self) & kAppActive)) {
    slot = window;
    return;
  }
  if (slot) Send(slot, resign);
  slot = window;
  if (window) Send(window, become);
}
intptr_t SetKeyWindow(uint32_t self, MessageArgs args) {
  ChangeWindow(self, AppGlobals().keyWindow, args.Obj(0), kMsgMWinResignKey, kMsgMWinBecomeKey);
  return 0;
}
intptr_t SetMainWindow(uint32_t self, MessageArgs args) {
  ChangeWindow(self, AppGlobals().mainWindow, args.Obj(0), kMsgMWinResignMain, kMsgMWinBecomeMain);
  return 0;
}

intptr_t Quit(uint32_t self, MessageArgs) {
  AdjustRunLevel(self, -1);
  if (HWND frame = MainFrameWindowHandle()) DestroyWindow(frame);
  return 0;
}

}  // namespace

ObjRef TheApp() {
  return AppGlobals().app;
}
void SetTheApp(ObjRef app) {
  AppGlobals().app = app;
}

ObjRef MenuBar() {
  return AppGlobals().menuBar;
}
void SetMenuBar(ObjRef menu) {
  AppGlobals().menuBar = menu;
}

uint32_t AppFlags(ObjRef app) { return LoadU32Field(app, kAppFlagsOffset); }

int16_t AdjustRunLevel(ObjRef app, int16_t delta) {
  const int16_t level = int16_t(int16_t(LoadU16Field(app, kAppRunLevelOffset)) + delta);
  StoreU16Field(app, kAppRunLevelOffset, uint16_t(level));
  return level;
}

void SetMainFrameObject(ObjRef frame) {
  AppGlobals().mainFrame = frame;
}
ObjRef GetMainWindow() {
  return AppGlobals().mainWindow;
}

HWND WindowHandleOf(ObjRef window) {
  return window ? reinterpret_cast<HWND>(Send(window, kMsg_MWinGetWindowHandle)) : nullptr;
}

HWND MainFrameWindowHandle() {
  return WindowHandleOf(AppGlobals().mainFrame);
}

HWND MDIClientWindowHandle() {
  HWND frame = MainFrameWindowHandle();
  return frame ? FindWindowExW(frame, nullptr, u"MDICLIENT", nullptr) : nullptr;
}

void SetMainFrameTitle(std::string_view title) {
  if (AppGlobals().mainFrame)
    Send(AppGlobals().mainFrame, kMsgMWinSetTitle, std::string(title).c_str());
  UpdateIfAutomatic();
}

void UpdateIfAutomatic() {
  const ObjRef app = TheApp();
  if (app && Send(app, kMsgMAppNeedsUpdate)) Send(app, kMsgMAppUpdate);
}

void RunIdle(ObjRef app) {
  UpdateIfAutomatic();
  Send(app, kMsgMAppIdle);
}

void ExitProgram() { std::exit(0); }

void SetMenuExecuteService(std::function<void(ObjRef, uint32_t)> execute) {
  AppGlobals().services.menuExecute = std::move(execute);
}

void MenuExecute(ObjRef menu, uint32_t code) {
  if (!AppGlobals().services.menuExecute) {
    ExecuteMenuChoice(menu, code);
    return;
  }
  AppGlobals().services.menuExecute(menu, code);
}

void SetApplicationFactService(std::function<void(std::string_view)> post) {
  AppGlobals().services.postFact = std::move(post);
}

void PostApplicationFact(std::string_view name) {
  if (AppGlobals().services.postFact) AppGlobals().services.postFact(name);
}

void InstallApplicationMethods() {
  const ClassId c = kClassMApp;
  DefineMethod(c, kMsgMRespKeyDown, ReturnZero);  // keys that reach the application are dropped
  DefineMethod(c, kMsgMAppBecomeActive, BecomeActive);
  DefineMethod(c, kMsgMAppEventLoop, AppEventLoop);
  DefineMethod(c, kMsgMAppExitCleanup, ExitCleanup);
  DefineMethod(c, kMsgMAppGetModalWindow, GetModalWindow);
  DefineMethod(c, kMsgMAppGetModifiers, GetModifiers);
  DefineMethod(c, kMsgMAppIdle, Idle);
  DefineMethod(c, kMsgMAppInterrupt, Unimplemented);
  DefineMethod(c, kMsgMAppIsActive, IsActive);
  DefineMethod(c, kMsgMAppMarkForUpdate, MarkForUpdate);
  DefineMethod(c, kMsgMAppNeedsUpdate, NeedsUpdate);
  DefineMethod(c, kMsgMAppNotify, Notify);
  DefineMethod(c, kMsgMAppResignActive, ResignActive);
  DefineMethod(c, kMsgMAppRun, Run);
  DefineMethod(c, kMsgMAppSetAutoUpdate, SetAutoUpdate);
  DefineMethod(c, kMsgMAppSetCursor, Unimplemented);
  DefineMethod(c, kMsgMAppSetMenu, SetMenu);
  DefineMethod(c, kMsgMAppUpdate, Update);
  DefineMethod(c, kMsg_MAppAddWindow, AddWindow);
  DefineMethod(c, kMsg_MAppCursorChanged, CursorChanged);
  DefineMethod(c, kMsg_MAppDispatchEvent, AppDispatchEvent);
  DefineMethod(c, kMsg_MAppGetCurrentEvent, Unimplemented);
  DefineMethod(c, kMsg_MAppMouseMoved, Unimplemented);
  DefineMethod(c, kMsg_MAppPerformAction, AppPerformAction);
  DefineMethod(c, kMsg_MAppRemoveWindow, RemoveWindow);
  DefineMethod(c, kMsg_MAppSendStdMsg, Unimplemented);
  DefineMethod(c, kMsg_MAppSetKeyWindow, SetKeyWindow);
  DefineMethod(c, kMsg_MAppSetMainWindow, SetMainWindow);
  DefineMethod(c, kMsg_MAppSetCmdLine, AppSetCmdLine);
  DefineMethod(c, kMsg_MAppExecuteCmdLine, AppExecuteCmdLine);
  DefineMethod(c, kMsgMAppQuit, Quit);
  DefineMethod(c, kMsgMAppDefaultCursor, ReturnZero);
  DefineMethod(c, kMsgMAppExportClipboard, ReturnZero);
  DefineMethod(c, kMsgMAppImportClipboard, ReturnZero);
  DefineMethod(c, kMsgMAppOpenFile, ReturnZero);
  DefineMethod(c, kMsgMAppPrintFile, ReturnZero);
  InstallModalRunMethods();
}

}  // namespace ui::framework
