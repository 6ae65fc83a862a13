/*
 * Gives the application object its handling of running, quitting, failures, modal dialogs, tool
 * changes and menu commands, bound to one class by InstallApplicationCommands. Several handlers do
 * their own work around an inherited method, and others call replaceable services kept in one
 * static state. Those services have to be set through SetApplicationServices before their commands
 * run, since Require reports an empty one as pending. ApplyPrefsToMenus carries stored toggles to
 * the menu bar when the program starts running, and CapturePrefsFromMenus brings them back.
 */
#include "app/shell/app_commands.h"

#include <string>
#include <utility>
#include <vector>

#include "app/facts/app_facts.h"
#include "app/facts/blackboard.h"
#include "app/facts/fact_names.h"
#include "app/preferences/preferences.h"
#include "app/shell/palettes.h"
#include "app/shell/splash.h"
#include "geometry/geometry_aliases.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/io/object_stream.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/cursor.h"
#include "ui/framework/app/framework_state.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/work/alert_flags.h"
#include "ui/framework/work/progress_window.h"
#include "winapi/mdi.h"
#include "winapi/user.h"

namespace app::shell {
namespace {

namespace fw = ui::framework;
namespace prefs = app::preferences;
using facts::Fact;
using facts::FactName;

// The flag says whether a low-memory notice may offer to discard undo steps; it starts false and
// is cleared once the user accepts.
struct CommandState {
  bool undo_freeing = false;
  ApplicationServices services;
};

CommandState& Commands() {
  static CommandState state;
  return state;
}

// The View menu items and the toggles they show.
struct MenuToggle {
  uint16_t item;
  int preference;
};
// Applying and capturing both walk this table, so a pair added here travels in both directions:
// item 250 shows preference 18 and is read back into it.
constexpr MenuToggle kViewToggles[] = {{250, 18}, {260, 19}, {330, 20}, {320, 21}, {310, 22}};
constexpr uint16_t kLayersPaletteItem = 620, kToolPaletteItem = 630;

// Alert answers.
constexpr int kAnswerYes = 6, kAnswerNo = 7, kAnswerCancel = 2;

// The lookup starts at kClassMApp itself, not at the parent of the receiver's class, so overrides
// on classes in between are passed over. A missing method answers 0.
intptr_t SendInherited(ObjRef self, MessageId message, MessageArgs args = {}) {
  const Method method = LookupMethod(kClassMApp, message);
  return method != nullptr ? method(self, args) : 0;
}

// The framework windows of a class, in the order they were made.
std::vector<ObjRef> WindowsOfClass(ClassId cls) {
  // Callers get a copy, so closing a window while walking it does not shift the entries still to
  // come.
  std::vector<ObjRef> windows;
  const ObjRef list = fw::FrameworkGlobals().windowList;
  for (int32_t i = 0; list != kNullObject && i < MListSize(list); ++i) {
    const ObjRef window = MListAt(list, i);
    if (window != kNullObject && IsKindOf(window, cls)) windows.push_back(window);
  }
  return windows;
}

// A window that does not answer the message yields the null object, which DocumentDirty treats as
// having no changes.
ObjRef DocumentOf(ObjRef font_window) {
  return RespondsTo(font_window, kMsgFontWinDoc) ? static_cast<ObjRef>(Send(font_window, kMsgFontWinDoc)) : kNullObject;
}

bool DocumentDirty(ObjRef document) {
  return document != kNullObject && RespondsTo(document, kMsgDocIsDirty) && Send(document, kMsgDocIsDirty) != 0;
}


template <class Service, class... Args>
auto Require(const Service& service, const char* name, const char* owner, Args&&... args) {
  // The service is called straight after this line, so an empty one relies on PendingService
  // leaving by a failure.
  if (!service) PendingService(name, owner);
  return service(std::forward<Args>(args)...);
}

// The path engine's interruption check: during a long path operation the progress window
// stays responsive, and the user's Cancel there stops the engine. Without a progress window
// nothing is asked.
bool PathOperationCancelled() {
  if (!fw::ProgressIsOpen()) return false;
  // A Cancel leaves the pump as a failure. The empty handler absorbs it and the false result
  // becomes true here, so the engine is told to stop instead of having the failure pass through
  // it.
  return !TryWithFrame([] { fw::ProgressPump(); }, [](int16_t, int32_t) {});
}

// ---- Overrides of the framework's application messages

intptr_t RunMethod(uint32_t self, MessageArgs args) {
  // The menu marks, the file signature and the hooks are put in place first, because nothing
  // placed after the inherited run would take effect until it returns.
  ApplyPrefsToMenus();
  DocumentObjectFilter().SetSignature("Qlm4");
  SetPathEngineInterruptCheck(&PathOperationCancelled);
  fw::SetDialogHooks(&HidePalettesForModal, &RestorePalettesAfterModal);
  return SendInherited(self, kMsgMAppRun, args);
}

intptr_t QuitMethod(uint32_t self, MessageArgs args) {
  const std::vector<ObjRef> windows = WindowsOfClass(kClassFontWin);
  int dirty = 0;
  for (ObjRef window : windows) dirty += DocumentDirty(DocumentOf(window)) ? 1 : 0;
  // With no changed document, or just one, no question is asked here and the windows go straight
  // to closing.
  if (dirty > 1) {
    const std::string count = std::to_string(dirty);
    const int answer = ShowAlert(0x24, {"Review Changes...", "", "Discard Changes"},
                                 "You have %@ Quillamander documents with unsaved changes. Do you want to review "
                                 "these changes before quitting?",
                                 "If you don't review your documents, all your changes will be lost.", {count});
    // Cancel returns before a window has been closed, so the program carries on as it was.
    if (answer == kAnswerCancel) return 0;
    // Clearing the dirty marks means the closes below find nothing unsaved; after the review
    // answer the marks stay set.
    if (answer == kAnswerNo) {
      for (ObjRef window : windows) {
        const ObjRef document = DocumentOf(window);
        if (document != kNullObject && RespondsTo(document, kMsgDocMakeDirty)) Send(document, kMsgDocMakeDirty, 0);
      }
    }
  }
  // The font windows are closed while the application is still running, and the inherited quit
  // follows.
  for (ObjRef window : windows) Send(window, kMsgMWinClose);
  return SendInherited(self, kMsgMAppQuit, args);
}

intptr_t NotifyMethod(uint32_t self, MessageArgs args) {
  const auto code = static_cast<int16_t>(args.Int(0));
  bool handled = false;
  if (IsPassOnErrorCode(code)) {
    fw::SetBusyCursor(true);
    // The windows are asked to release memory before the alert goes up, whatever the user then
    // answers.
    SendToWindowsOfClass(kClassQKWindow, kMsgFreeMemory);
    if (IsUndoFreeingOffered()) {
      // A two-button alert: the warning icon with the Yes/No set, so that "Dismiss" answers Yes.
      const int answer = ShowAlert(32 | fw::kAlertYesNo, {"Dismiss", "Cancel", ""},
                                   "Not enough memory to perform an operation",
                                   "Quillamander is running very low on memory, so the current operation was canceled. "
                                   "Would you like to throw away undo's to free up memory?",
                                   {});
      if (answer == kAnswerYes) {
        fw::SetBusyCursor(true);
        SendToWindowsOfClass(kClassFontWin, kMsgFreeUndos);
        // The offer is withdrawn once accepted, so a later shortage goes to the inherited notice
        // until the flag is set again.
        SetUndoFreeingOffered(false);
        SendToWindowsOfClass(kClassQKWindow, kMsgFreeMemory);
      }
      // Cancel counts as handled too: the user has already seen the message, and the inherited
      // notice would be a second one.
      handled = true;
    }
  }
  fw::SetBusyCursor(false);
  if (!handled && IsReportableFailure(code)) SendInherited(self, kMsgMAppNotify, args);
  // Without a current font fact the application is told to become active, even when the failure
  // itself was not reported.
  if (facts::PeekAppFact(FactName(Fact::kFont)) == kNullObject) Send(self, kMsgMAppBecomeActive);
  return 0;
}

intptr_t RunModalForMethod(uint32_t self, MessageArgs args) {
  HidePalettesForModal();
  const ObjRef menu = fw::MenuBar();
  if (menu != kNullObject) Send(menu, kMsgMMenuSetModal, 1);
  // Restoring undoes the two steps in reverse order: the menu leaves its modal state before the
  // palettes come back.
  const auto restore = [&] {
    if (menu != kNullObject) Send(menu, kMsgMMenuSetModal, 0);
    RestorePalettesAfterModal();
  };
  intptr_t value = 0;
  // The cleanup runs on failure alone, so the normal path calls restore itself; either way the
  // palettes and menu are restored once.
  WithCleanupOnFailure([&] { value = LookupMethod(kClassZeruApp, kMsgMAppRunModalFor)(self, args); }, restore);
  restore();
  return value;
}

intptr_t UnimplementedMethod(uint32_t, MessageArgs) {
  // Failure leaves the method here; the return below serves the signature.
  Failure(kErrUnimplemented, 0);
  return 0;
}

intptr_t SetToolMethod(uint32_t self, MessageArgs args) {
  const ObjRef board = facts::AAppGetBlackBoard(self);
  const ObjRef key = FactName(Fact::kCurTool);
  const ObjRef tool = args.Obj(0);
  // The old tool is deselected while it is still the current one, and the new one is on the
  // blackboard before it is selected. Passing the current tool again deselects and reselects it.
  if (const ObjRef current = facts::BlackBoardGet(board, key)) Send(current, kMsgToolDeselect);
  facts::BlackBoardPut(board, key, tool);
  // A null tool has already been stored by now, so no tool remains current and there is no cursor
  // to set.
  if (tool == kNullObject) return 0;
  Send(tool, kMsgToolSelect);
  if (RespondsTo(tool, kMsgToolCursor)) {
    if (const auto cursor = static_cast<ObjRef>(Send(tool, kMsgToolCursor))) Send(cursor, kMsgMCursorSet);
  }
  return 0;
}

// ---- Commands

template <UINT kMessage, WPARAM kParameter>
intptr_t ArrangeMethod(uint32_t, MessageArgs) {
  // One template serves tiling, cascading and icon arranging; without an MDI client window the
  // command does nothing.
  if (HWND client = fw::MDIClientWindowHandle()) SendMessageW(client, kMessage, kParameter, 0);
  return 0;
}

intptr_t WindowListMethod(uint32_t, MessageArgs) {
  if (const ObjRef menu = fw::MenuBar()) Send(menu, kMsgMenuWinActivate);
  return 0;
}

template <Fact kFact>
intptr_t ToggleMethod(uint32_t, MessageArgs) {
  ToggleVisibilityFact(kFact);
  return 0;
}

intptr_t AboutMethod(uint32_t, MessageArgs) {
  ShowSplashWindow(true);
  CloseSplashWindow(true);
  return 0;
}

intptr_t BeepMethod(uint32_t, MessageArgs) {
  WarningBeep();
  return 0;
}

intptr_t ViewNamesMethod(uint32_t, MessageArgs) {
  // Three name commands share this handler, and each of them refreshes the title of every open
  // font window in the same way.
  for (ObjRef window : WindowsOfClass(kClassFontWin)) {
    Require(Commands().services.update_font_window_title, "FontWinUpdateTitle",
            "font window (app/fontwindow)", window);
  }
  return 0;
}

intptr_t PreferencesMethod(uint32_t, MessageArgs) {
  Require(Commands().services.preferences_dialog, "DoPreferencesDialog",
          "preferences dialog (app/)", static_cast<ObjRef>(0));
  return 0;
}

intptr_t PageSetupMethod(uint32_t, MessageArgs) {
  const ObjRef font = facts::PeekAppFact(FactName(Fact::kFont));
  if (font == kNullObject) return 0;
  // The change is posted only when the dialog answers true, so a false answer announces nothing.
  if (Require(Commands().services.page_setup, "page set-up dialog",
              "font generation and printing (generate/)", font)) {
    facts::PostAppFact(FactName(Fact::kDictChanged), font);
  }
  return 0;
}

// The blend and Multiple Master dialogs get the fonts of the open font windows, sorted.
template <bool kBlend>
intptr_t FontListDialogMethod(uint32_t, MessageArgs) {
  // The list is retained for the length of the dialog and released once on either path: by the
  // cleanup after a failure, or by the last Release after a normal return.
  const ObjRef list = Retain(NewMList(kClassMList, 0));
  WithCleanupOnFailure(
      [&] {
        for (ObjRef window : WindowsOfClass(kClassFontWin)) {
          // Windows that have no document add nothing to the list.
          if (const ObjRef document = DocumentOf(window)) MListInsLast(list, document);
        }
        if (kBlend) {
          Require(Commands().services.blend_fonts, "DoInterpolate",
                  "font generation and Multiple Master (generate/)", list);
        } else {
          Require(Commands().services.multiple_master, "DoMultiMaster",
                  "font generation and Multiple Master (generate/)", list);
        }
      },
      [&] { Release(list); });
  Release(list);
  return 0;
}

}  // namespace

bool IsPassOnErrorCode(int16_t code) { return code == -108 || code == -1100; }
void SetUndoFreeingOffered(bool offered) {
  Commands().undo_freeing = offered;
}
bool IsUndoFreeingOffered() {
  return Commands().undo_freeing;
}

void SendToWindowsOfClass(ClassId cls, MessageId message) {
  for (ObjRef window : WindowsOfClass(cls)) {
    // Windows that do not know the message are skipped, so a class may be addressed even if some
    // of its members lack the method.
    if (RespondsTo(window, message)) Send(window, message);
  }
}

void SetApplicationServices(ApplicationServices services) {
  Commands().services = std::move(services);
}

void ApplyPrefsToMenus() {
  // The toggles need a menu bar, but the two palette facts below are posted with or without one.
  if (const ObjRef menu = fw::MenuBar()) {
    for (const MenuToggle& t : kViewToggles) Send(menu, kMsgMMenuSetValue, t.item, prefs::GetPref(t.preference) != 0);
  }
  const auto yes_no = [](bool shown) { return FactName(shown ? Fact::kYes : Fact::kNo); };
  facts::PostAppFact(FactName(Fact::kLayerWinVisible), yes_no(prefs::PaletteShown(prefs::Palette::kLayers)));
  facts::PostAppFact(FactName(Fact::kToolWinVisible), yes_no(prefs::PaletteShown(prefs::Palette::kTools)));
}

void CapturePrefsFromMenus() {
  const ObjRef menu = fw::MenuBar();
  // Leaving early keeps the stored preferences; reading on without a menu bar would have no values
  // to put in their place.
  if (menu == kNullObject) return;
  for (const MenuToggle& t : kViewToggles) prefs::SetPref(t.preference, static_cast<int32_t>(Send(menu, kMsgMMenuGetValue, t.item)));
  prefs::SetPaletteShown(prefs::Palette::kLayers, Send(menu, kMsgMMenuGetValue, kLayersPaletteItem) != 0);
  prefs::SetPaletteShown(prefs::Palette::kTools, Send(menu, kMsgMMenuGetValue, kToolPaletteItem) != 0);
}

void InstallApplicationCommands() {
  struct Row {
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kMsgMAppRun, RunMethod},
      {kMsgMAppQuit, QuitMethod},
      {kMsgMAppNotify, NotifyMethod},
      {kMsgMAppRunModalFor, RunModalForMethod},
      {kMsgMAppInterrupt, UnimplementedMethod},
      {kMsgMAppSetCursor, UnimplementedMethod},
      {kMsg_MAppGetCurrentEvent, UnimplementedMethod},
      {kMsg_MAppMouseMoved, UnimplementedMethod},
      {kMsg_MAppSendStdMsg, UnimplementedMethod},
      {kMsgAAppSetTool, SetToolMethod},
      {kMsgDoAbout, AboutMethod},
      {kMsgDoBeep, BeepMethod},
      {kMsgDoNotImplemented, BeepMethod},
      {kMsgDoTileVertically, ArrangeMethod<WM_MDITILE, MDITILE_VERTICAL>},
      {kMsgDoTileHorizontally, ArrangeMethod<WM_MDITILE, MDITILE_HORIZONTAL>},
      {kMsgDoCascade, ArrangeMethod<WM_MDICASCADE, 0>},
      {kMsgDoIconArrange, ArrangeMethod<WM_MDIICONARRANGE, 0>},
      {kMsgDoWindowList, WindowListMethod},
      {kMsgDoToggleToolWin, ToggleMethod<Fact::kToolWinVisible>},
      {kMsgDoToggleLayerWin, ToggleMethod<Fact::kLayerWinVisible>},
      {kMsgDoToggleBrowser, ToggleMethod<Fact::kBrowserVisible>},
      {kMsgDoViewFontNames, ViewNamesMethod},
      {kMsgDoViewFileNames, ViewNamesMethod},
      {kMsgDoViewBothNames, ViewNamesMethod},
      {kMsgDoPreferences, PreferencesMethod},
      {kMsgDoPageSetup, PageSetupMethod},
      {kMsgDoInterpolate, FontListDialogMethod<true>},
      {kMsgDoMultiMaster, FontListDialogMethod<false>},
  };
  // Binding on kClassQKApp leaves the methods of the framework's own classes intact, which
  // SendInherited and RunModalForMethod still look up.
  for (const Row& row : kRows) DefineMethod(kClassQKApp, row.message, row.method);
}

void ResetApplicationCommands() {
  // The services are dropped along with the undo offer, so they have to be set again before their
  // commands can run.
  Commands() = CommandState{};
  ResetPalettes();
}

}  // namespace app::shell
