// The editor's menu bar (`QKMenu`): the menu object built from menu resource 1, each command
// number bound to the message that performs it, the enabling rules for the cases without and
// with a document window, the Undo and Redo item texts, the palette check marks and the
// numbering of the Window menu's window list, kept up to date from facts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "runtime/core/object.h"

namespace app::documents {

// The menu resource (and element table) of the menu bar.
inline constexpr uint16_t kMainMenuResource = 1;

// Menu item numbers the documents and views use by name.
inline constexpr uint16_t kItemClose = 30;
inline constexpr uint16_t kItemSave = 40;
inline constexpr uint16_t kItemSaveAll = 41;
inline constexpr uint16_t kItemRevert = 60;
inline constexpr uint16_t kItemUndo = 120;
inline constexpr uint16_t kItemRedo = 130;
inline constexpr uint16_t kItemClearKerning = 585;
inline constexpr uint16_t kItemWindowList = 640;
inline constexpr uint16_t kItemExportBDF = 775;
inline constexpr uint16_t kItemClearRecent = 990;
inline constexpr uint16_t kItemRecentFiles = 991;

// The state that enables items in MenuEnableList; any other state disables them.
inline constexpr int32_t kEnableState = 0xFFFF;

// Makes the menu bar (class-level New of `QKMenu`): binds every command number, checks the
// palette and snapping items, registers for the facts it follows and disables what needs a
// document. A failure frees what was made and is raised again.
ObjRef NewMainMenu();

void MenuEnableList(ObjRef menu, int32_t state, std::initializer_list<uint16_t> items);
// The states with no document window: only New, Open, Open recent, Preferences, Print setup,
// Blend fonts, Multiple master, Exit and About stay enabled.
void MenuSetCommandStates(ObjRef menu);
// Enables the commands every document window offers; answers the number of document windows
// (0 when the "WindowList" fact is absent).
int32_t MenuEnableDocumentCommands(ObjRef menu);
// Names the Undo (120) or Redo (130) item after the command (null: nothing to undo or redo).
void MenuSetUndoRedo(ObjRef menu, ObjRef command, uint16_t item);
// Appends the lines of a LIST resource to a list element (the magnification levels).
void MenuInsertListResource(ObjRef menu, uint16_t element, std::string_view list);

// The fact receiver of the menu bar (message `MenuReceiver`).
void MenuReceiveFact(ObjRef menu, ObjRef name, ObjRef value);
// The position of a document window in the Window menu's list (-1 when not listed); windows
// are numbered in the order of their titles, as of the last menu update.
int32_t WindowListPosition(ObjRef menu, ObjRef window);

// Attaches `QKMenu`'s methods.
void InstallMainMenuMethods();
// Forgets the window numbering (tests, end of the program).
void ResetMainMenuState();

}  // namespace app::documents
