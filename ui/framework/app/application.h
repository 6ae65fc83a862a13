// The application object (`MApp`): the one object that owns the user-interface state not
// tied to a window (key and main window, menu bar, window list, modifiers last reported,
// automatic update), runs the event loop on the main thread, turns menu and accelerator
// commands into action messages along the responder chain, and catches every failure raised
// while a message is handled so that the loop goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "runtime/core/object.h"
#include "winapi/win_types.h"

namespace ui::framework {

// Flags of the application object.
inline constexpr uint32_t kAppActive = 0x1;
inline constexpr uint32_t kAppAutoUpdate = 0x2;
inline constexpr uint32_t kAppMarkedForUpdate = 0x4;
inline constexpr uint32_t kAppCursorChanged = 0x8;

// Modifier state of MAppGetModifiers.
inline constexpr uint16_t kModShift = 0x01;
inline constexpr uint16_t kModAlt = 0x02;
inline constexpr uint16_t kModSpace = 0x08;
inline constexpr uint16_t kModControl = 0x10;
inline constexpr uint16_t kModCapsLock = 0x20;

// Command identifiers from this one up are the MDI window list's.
inline constexpr uint16_t kFirstWindowListId = 1500;

// The record handed to `_MAppDispatchEvent`: a window message as the window procedure got it.
struct AppEvent {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// The one application object (null before the shell makes it).
ObjRef TheApp();
// Makes `app` the application object (the shell's class-level New does this).
void SetTheApp(ObjRef app);

// The active menu bar: a menu that becomes active stores itself here, one that resigns clears
// it.
ObjRef MenuBar();
void SetMenuBar(ObjRef menu);

uint32_t AppFlags(ObjRef app);
int16_t AdjustRunLevel(ObjRef app, int16_t delta);

// The main frame window object that the shell makes right after the application, and its
// window handles (null without one).
void SetMainFrameObject(ObjRef frame);
// The application's main window: the document window in front (null without one).
ObjRef GetMainWindow();
HWND MainFrameWindowHandle();
HWND MDIClientWindowHandle();
void SetMainFrameTitle(std::string_view title);

// The window handle of a framework window (null for null).
HWND WindowHandleOf(ObjRef window);

void UpdateIfAutomatic();
void RunIdle(ObjRef app);
// One GetMessageW; the message goes to the MDI system keys, then to the accelerators, else
// it is translated and dispatched. Returns GetMessageW's result (0 for WM_QUIT).
BOOL PumpOneMessage(HWND frame, HWND client, HACCEL accelerators);

// The part of dispatching WM_MENUCOMMAND after the item's identifier was read back from its
// menu: identifiers of the window list go back to the window as WM_COMMAND, a submenu (-1)
// is ignored, other items are executed, the user's Cancel silently. True when the command
// ran and the windows are to be updated.
bool DispatchMenuItem(const AppEvent& event, UINT id);

// Ends the process at once with exit code 0 (when the framework cannot start).
[[noreturn]] void ExitProgram();

// A chosen menu item goes to the menu object (`ExecuteMenuChoice`) unless a test puts its
// own executor in place.
void SetMenuExecuteService(std::function<void(ObjRef menu, uint32_t code)> execute);
void MenuExecute(ObjRef menu, uint32_t code);

// Services of parts built later; see docs/pending-services.md.

// Posts the application fact of that name with a null value; nothing happens until the
// shell installs its blackboard (nobody can be waiting for the fact before then).
void SetApplicationFactService(std::function<void(std::string_view name)> post);
void PostApplicationFact(std::string_view name);

void InstallApplicationMethods();

}  // namespace ui::framework
