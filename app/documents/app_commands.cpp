/*
 * Carries out the application's document commands: new, open, recent files, save all and close
 * all. Small message methods adapt each command to the message form and pass the work on to the
 * App functions, which other code can call directly. The open commands share one path that reports
 * a failure and then leaves by a silent one. Save and close walk the open windows, and the recent
 * list is kept in step with its menu and the stored preference.
 */
#include "app/documents/app_commands.h"

#include "app/documents/autosave.h"
#include "app/documents/document_prompts.h"
#include "app/documents/document_window.h"
#include "app/documents/documents.h"
#include "app/documents/recent_files.h"
#include "model/document/font_document.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/mfile.h"
#include "runtime/io/stream_objects.h"
#include "ui/framework/app/application.h"

namespace app::documents {
namespace {

// Opens the file; a failure is reported here, naming the file (a busy or already open one
// only when `reportBusy`), and leaves as a silent abort.
void OpenReportingFailure(const std::string& path, bool reportBusy) {
  // A busy file with `reportBusy` false shows no message, but the handler still raises kErrNone.
  // The caller therefore never carries on as if the file had opened.
  TryWithFrame([&] { OpenDocumentFile(path); },
               [&](int16_t code, int32_t extra) {
                 if (IsReportableFailure(code) && (reportBusy || code != kErrFileBusy)) ReportFileFailure(code, extra, path);
                 Failure(kErrNone, 0);
               });
}

intptr_t NewDocMethod(uint32_t, MessageArgs) { return AppNewDocument(); }
// The comma runs the void command and then answers 0, as the message form needs a value.
intptr_t OpenFontMethod(uint32_t, MessageArgs) { return AppOpenFont(), 0; }
intptr_t OpenRecentMethod(uint32_t, MessageArgs) { return AppOpenRecent(ui::framework::MenuBar()), 0; }
intptr_t ClearRecentMethod(uint32_t, MessageArgs) { return AppClearRecent(ui::framework::MenuBar()), 0; }
intptr_t SaveAllMethod(uint32_t, MessageArgs) { return AppSaveAll(), 0; }
intptr_t CloseAllMethod(uint32_t, MessageArgs) { return AppCloseAll(), 0; }
intptr_t AppendRecentMethod(uint32_t, MessageArgs a) {
  if (a.Obj(0) != kNullObject) TheRecentFiles().Append(MFileGetPathname(*FileOfObject(a.Obj(0))));
  return 0;
}

}  // namespace

ObjRef AppNewDocument() { return NewUntitledDocument(); }

// The only opener that also reports a busy file; the prompt and the recent menu pass false.
void AppOpenFile(const std::string& path) { OpenReportingFailure(path, true); }

void AppOpenFont() {
  // An empty path means there is nothing to open, and the command ends quietly.
  const std::string path = PromptFontFilePath();
  if (!path.empty()) OpenReportingFailure(path, false);
}

void AppOpenRecent(ObjRef menu) {
  // Without a menu there is no choice to read, so the path stays empty and nothing is opened.
  const std::string path = menu != kNullObject ? ChosenRecentFile(menu) : std::string();
  if (!path.empty()) OpenReportingFailure(path, false);
}

void AppClearRecent(ObjRef menu) {
  TheRecentFiles().Clear();
  // Follows the clearing, so the menu is rebuilt from the emptied list.
  UpdateRecentFilesMenu(menu);
}

void AppSaveAll() {
  EachWindow(
      kClassQKWindow,
      [](ObjRef window, void*) {
        const ObjRef document = DocumentOfWindow(window);
        // Only a window that is its own parent counts, so a document is not saved again through
        // its child windows. Documents without changes are skipped.
        if (document != kNullObject && WinGetParent(window) == window && DocIsDirty(document)) SaveDocument(document);
      },
      nullptr);
}

void AppCloseAll() {
  EachWindow(
      kClassQKWindow,
      [](ObjRef window, void*) {
        // Child windows are passed over; the close message goes to top-level windows only.
        if (WinGetParent(window) == window) Send(window, kMsgMWinClose);
      },
      nullptr);
}

void AppAutosaveAll() { AutosaveAll(); }

void RecentFilesFromPreference(const char* slots, std::size_t bytes) {
  // The division rounds down, so bytes left over after the last whole slot are not read.
  TheRecentFiles().ReadSlots(slots, bytes / kRecentSlotBytes);
}

void RecentFilesToPreference(char* slots, std::size_t bytes) {
  // Only whole slots are counted, so a buffer smaller than one slot gives a count of 0.
  TheRecentFiles().WriteSlots(slots, bytes / kRecentSlotBytes);
}

void InstallApplicationDocumentMethods() {
  const ClassId c = kClassQKApp;
  DefineMethod(c, kMsgDoNewDoc, NewDocMethod);
  DefineMethod(c, kMsgDoOpenFont, OpenFontMethod);
  DefineMethod(c, kMsgDoOpenRecent, OpenRecentMethod);
  DefineMethod(c, kMsgDoClearRecent, ClearRecentMethod);
  DefineMethod(c, kMsgDoSaveAll, SaveAllMethod);
  DefineMethod(c, kMsgDoCloseAll, CloseAllMethod);
  DefineMethod(c, kMsgAppendRecent, AppendRecentMethod);
}

}  // namespace app::documents
