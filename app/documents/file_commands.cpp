/*
 * Connects the File menu and metrics messages of the document view to the functions that do the
 * work. The handlers find the current font, document or selection and pass it on; saving, setting
 * widths and setting basepoints have some logic of their own here. The save path prompt, the width
 * prompt and the transform runner are replaceable and share one static state. Commands listed in
 * waiting_commands.def get generated handlers that end in a pending-service failure.
 * InstallFileCommandMethods registers all of this and also calls the installers of the related
 * command modules, so it is the one call that sets up the whole group.
 */
#include "app/documents/file_commands.h"
#include "app/documents/direction_command.h"
#include "app/documents/autotrace_command.h"
#include "app/documents/path_commands.h"
#include "app/documents/grid_commands.h"

#include <algorithm>

#include "app/documents/app_facts.h"
#include "app/documents/command_selection.h"
#include "app/documents/document_prompts.h"
#include "app/documents/document_view.h"
#include "app/documents/generate_command.h"
#include "app/documents/print_command.h"
#include "app/documents/glyph_import.h"
#include "app/documents/element_info.h"
#include "app/documents/info_commands.h"
#include "app/documents/zone_commands.h"
#include "app/documents/documents.h"
#include "app/documents/metrics_commands.h"
#include "app/documents/metrics_dialogs.h"
#include "app/documents/set_metrics.h"
#include "app/documents/licence_file_commands.h"
#include "app/documents/metrics_file_commands.h"
#include "app/documents/window_commands.h"
#include "app/fontio/bdf_export.h"
#include "app/fontio/dkf_export.h"
#include "app/fontio/export_prompt.h"
#include "app/fontio/feature_export.h"
#include "app/fontio/font_rw.h"
#include "app/fontio/save_services.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/core/preferences.h"
#include "ui/framework/app/application.h"

namespace app::documents {
namespace {

// An empty savePath or setWidth means the built-in dialog is used. An empty transform has no
// fallback: the command raises a pending-service failure.
struct FileCommandState {
  SavePathPrompt savePath;
  SetWidthPrompt setWidth;
  TransformRunner transform;
};

FileCommandState& FileCommandsState() {
  static FileCommandState state;
  return state;
}

// The document of the current font; without one (a document window that posts no font of its
// own), the document of the main window.
ObjRef CurrentDocument() {
  // The font is asked first because it names its document directly; the main window is only the
  // second choice. Null when neither leads to a document, so callers must test the answer.
  const ObjRef font = CurrentFont();
  if (font != kNullObject) return TagObject(font, kTagDocument);
  const ObjRef main = PeekAppFact(Fact::kMainWindow);
  return main != kNullObject ? DocumentOfWindow(main) : kNullObject;
}

// Answers false when there is no application object or it does not report modifiers. CenterMethod
// hands the answer to EqualizeSidebearings.
bool FileMenuModifierHeld() {
  const ObjRef app = ui::framework::TheApp();
  return app != kNullObject && RespondsTo(app, kMsgMAppGetModifiers) && (Send(app, kMsgMAppGetModifiers) & 0x02);
}

// Saves the document's font through the database writer; the user's Cancel (code 0) is
// swallowed. Answers whether it was saved.
bool SaveSwallowingCancel(ObjRef document, bool saveAs) {
  return TryWithFrame([&] { fontio::FontWriteDB(TagObject(document, kTagFont), saveAs); },
                      [](int16_t code, int32_t extra) {
                        // Any code other than kErrNone is raised again with its extra value, so
                        // real write failures still reach the caller's handler instead of being
                        // taken for a Cancel.
                        if (code != kErrNone) Failure(code, extra);
                      });
}

// The font window after a save: its size checked against the glyphs there are, its cells
// drawn afresh.
void RefreshAfterSave(ObjRef document) {
  fontio::RefreshDocumentWindow(document, {.size = true, .invalidate = true, .count_existing = true});
}

// The field order must match the initialiser built by WAITING_COMMAND below, since the rows are
// filled by position.
struct Waiting {
  ClassId cls;
  MessageId message;
  bool needsFont;
  const char* service;
  const char* provider;
};

constexpr Waiting kWaiting[] = {
#define WAITING_COMMAND(cls, message, font, service, provider) {kClass##cls, kMsg##message, font, service, provider},
#include "app/documents/waiting_commands.def"
#undef WAITING_COMMAND
    {},  // the end of the list, which may otherwise be empty
};

// A handler is told the object and the arguments but not its table row, so the row number is
// compiled in and each row gets its own instance.
template <size_t I>
intptr_t WaitingMethod(uint32_t, MessageArgs) {
  const Waiting& w = kWaiting[I];
  // A command that needs a font does nothing without one; the failure is raised only when the
  // command could otherwise have been carried out.
  if (w.needsFont && CurrentFont() == kNullObject) return 0;
  PendingService(w.service, w.provider);
  return 0;
}

// The fold expands to one DefineMethod call per index, run in table order.
template <size_t... I>
void DefineWaiting(std::index_sequence<I...>) {
  (DefineMethod(kWaiting[I].cls, kWaiting[I].message, WaitingMethod<I>), ...);
}

// Collects the figures the dialog shows, asks for a mode and a value, then applies them to the
// whole selection. Example: widths 500, 600 and 250 give first 500, smallest 250 and largest 600.
// Returns quietly without a font or with an empty selection.
void DoSetWidth(ObjRef view) {
  const ObjRef selection = CurrentSelection(), font = CurrentFont();
  if (selection == kNullObject || MListSize(selection) == 0 || font == kNullObject) return;
  const ObjRef first = MListAt(selection, 0);
  Fixed smallest = TagReal(first, kTagWidth), largest = smallest;
  for (int32_t i = 0; i < MListSize(selection); ++i) {
    const Fixed w = TagReal(MListAt(selection, i), kTagWidth);
    smallest = std::min(smallest, w);
    largest = std::max(largest, w);
  }
  // The width limit depends on the em of the font the first glyph belongs to; the current font
  // serves only when the glyph names none.
  const ObjRef firstFont = TagObject(first, kTagFont);
  const Fixed allowed = LargestAllowedWidth(TagLong(firstFont != kNullObject ? firstFont : font, kTagEm));
  int32_t mode = 0;
  Fixed value = 0;
  const Fixed firstWidth = TagReal(first, kTagWidth);
  if (FileCommandsState().setWidth) {
    // An installed prompt gets the first width already capped: with a first width of 3000 and a
    // limit of 2000 it is offered 2000. The built-in dialog below gets the uncapped width and the
    // limit side by side.
    if (!FileCommandsState().setWidth(&mode, &value, std::min(firstWidth, allowed), smallest,
                                      largest, allowed))
      return;
  } else {
    SetWidthOptions options = ReadSetWidthPreference();
    if (!RunSetWidthDialog(&value, &mode, {firstWidth, smallest, largest, allowed}, &options,
                           GetPref(kPrefRememberValues) != 0)) {
      return;
    }
    // Reached only after the dialog was accepted, so a cancelled dialog leaves the stored options
    // as they were.
    WriteSetWidthPreference(options);
  }
  ApplyWidthChange(DVGetDocMan(view), selection, WidthMode(mode), value);
}

intptr_t ExportOpenTypeLayoutMethod(uint32_t, MessageArgs) { return fontio::ExportOpenTypeLayout(CurrentFont()), 0; }
intptr_t ExportBDFMethod(uint32_t, MessageArgs) { return fontio::ExportBDF(CurrentFont()), 0; }
intptr_t ExportZentrakFontMethod(uint32_t, MessageArgs) {
  const ObjRef font = CurrentFont();
  return fontio::ExportZentrakFont(font, fontio::ExportDefaultName(font, ".dkf")), 0;
}

// Export ▸ EPS: the export dialog over the current font; its picture generator writes the
// page. The dialog opens with the values last used when the user asks dialogs to keep them.
intptr_t ExportGraphicMethod(uint32_t, MessageArgs) {
  const ObjRef font = CurrentFont();
  if (font == kNullObject) return 0;
  // Static, so the values of one export are still there for the next; the preference passed below
  // tells the dialog whether to open with them.
  static ui::framework::GraphicExportOptions options;
  ui::framework::PromptExportGraphic(options, GetPref(kPrefRememberValues) != 0, font);
  return 0;
}

intptr_t SaveMethod(uint32_t self, MessageArgs) { return DoSave(self), 0; }
intptr_t SaveAsMethod(uint32_t self, MessageArgs) { return DoSaveAs(self), 0; }
intptr_t RevertMethod(uint32_t self, MessageArgs) { return DoRevert(self), 0; }
intptr_t SetWidthMethod(uint32_t self, MessageArgs) { return DoSetWidth(self), 0; }
intptr_t CenterMethod(uint32_t self, MessageArgs) {
  CommandSelection record;
  // A false answer means there is nothing to work on, and the record must not be used then.
  if (!CommandSelectionSetup(self, &record)) return 0;
  return EqualizeSidebearings(DVGetDocMan(self), record.selection, FileMenuModifierHeld(),
                              record.whole_glyphs),
         0;
}
intptr_t ResetBasepointMethod(uint32_t self, MessageArgs) {
  return SetBasepoints(DVGetDocMan(self), CurrentSelection(), FixedPoint{0, 0}, true), 0;
}
// In a view of one glyph's outline with points selected, the basepoint goes to the centre of
// their box without a dialog; otherwise the dialog asks for it, proposing the first glyph's.
intptr_t SetBasepointMethod(uint32_t self, MessageArgs) {
  CommandSelection record;
  if (!CommandSelectionSetup(self, &record)) return 0;
  // All three conditions are needed: with several glyphs, whole glyphs or no selected point there
  // is no single box of points to take a centre from, and the dialog is used.
  if (record.count == 1 && !record.whole_glyphs && record.info.points_selected > 0) {
    SetBasepoints(DVGetDocMan(self), record.selection, SelectionCentre(record.info.points), false);
    return 0;
  }
  // Starts at zero before the first glyph's entry is read, so the dialog is not handed an
  // uninitialised point.
  FixedPoint point{};
  TagDictGetPoint(MListAt(record.selection, 0), kTagBasePoint, point);
  if (!RunSetBasepointDialog(&point)) return 0;
  SetBasepoints(DVGetDocMan(self), record.selection, point, false);
  return 0;
}
intptr_t TransformMethod(uint32_t self, MessageArgs) {
  CommandSelection record;
  if (!CommandSelectionSetup(self, &record)) return 0;
  // The selection is checked first, so without one the command does nothing even if no runner is
  // installed. The runner must be tested before the call, because calling an empty std::function
  // throws.
  if (!FileCommandsState().transform)
    PendingService("transform dialog (TransformDialog)", "the application shell (app/shell)");
  FileCommandsState().transform(self, record.whole_glyphs);
  return 0;
}
intptr_t ClearKerningMethod(uint32_t, MessageArgs) { return ClearKerning(CurrentFont()), 0; }

}  // namespace

// The first two numbers cross over: choice 1 gives mode 2 and choice 2 gives mode 1, while 3 is
// the two combined. Choice 4 gives 16, or 3 for a PFM file, and an unlisted choice also falls to
// 3.
int32_t ImportMetricsMode(int32_t choice, bool pfmFile) {
  switch (choice) {
    case 1:
      return 2;
    case 2:
      return 1;
    case 4:
      return pfmFile ? 3 : 16;
    default:
      return 3;
  }
}

void SetSavePathPrompt(SavePathPrompt prompt) {
  FileCommandsState().savePath = std::move(prompt);
}
void SetTransformRunner(TransformRunner runner) {
  FileCommandsState().transform = std::move(runner);
}

// Looks up the prompt at each call, so installing another one takes effect at once.
std::string AskSavePath(ObjRef document) {
  return FileCommandsState().savePath ? FileCommandsState().savePath(document)
                                      : PromptDocumentSavePath(document);
}
void SetSetWidthPrompt(SetWidthPrompt prompt) {
  FileCommandsState().setWidth = std::move(prompt);
}

// Works on the current document rather than on the view it is given. A Cancel ends here without a
// refresh, and any other failure leaves through SaveSwallowingCancel.
void DoSave(ObjRef) {
  const ObjRef document = CurrentDocument();
  if (document == kNullObject || !SaveSwallowingCancel(document, false)) return;
  RefreshAfterSave(document);
}

void DoSaveAs(ObjRef) {
  const ObjRef document = CurrentDocument();
  if (document == kNullObject) return;
  SaveSwallowingCancel(document, true);
  RefreshAfterSave(document);
}

void DoRevert(ObjRef) {
  const ObjRef document = CurrentDocument();
  // Reverting works through the window, so a document without one is left alone.
  if (const ObjRef window = document != kNullObject ? WindowOfDocument(document) : kNullObject) {
    RevertDocumentWindow(window);
  }
}

void InstallFileCommandMethods() {
  InstallDocumentPrompts();
  // The last row is the empty terminator and must not be registered, hence the minus one. With
  // three commands the table has four rows and the indices are 0 to 2; with none the sequence is
  // empty and nothing is defined.
  DefineWaiting(std::make_index_sequence<std::size(kWaiting) - 1>());
  const ClassId c = kClassQKView;
  DefineMethod(c, kMsgDoSave, SaveMethod);
  DefineMethod(c, kMsgDoExportOpenTypeLayout, ExportOpenTypeLayoutMethod);
  DefineMethod(c, kMsgDoExportZentrakFont, ExportZentrakFontMethod);
  DefineMethod(c, kMsgDoExportBDF, ExportBDFMethod);
  DefineMethod(c, kMsgDoExportGraphic, ExportGraphicMethod);
  DefineMethod(c, kMsgDoSaveAs, SaveAsMethod);
  DefineMethod(c, kMsgDoRevert, RevertMethod);
  DefineMethod(c, kMsgDoSetWidth, SetWidthMethod);
  DefineMethod(c, kMsgDoCenterChar, CenterMethod);
  DefineMethod(c, kMsgDoSetBasepoint, SetBasepointMethod);
  DefineMethod(c, kMsgDoResetBasepoint, ResetBasepointMethod);
  DefineMethod(c, kMsgDoClearKerning, ClearKerningMethod);
  DefineMethod(c, kMsgDoTransform, TransformMethod);
  InstallGridCommandMethods();
  InstallDirectionCommandMethods();
  InstallPathCommandMethods();
  InstallAutotraceMethods();
  InstallGlyphImportMethods();
  InstallMetricsFileCommandMethods();
  InstallLicenceFileCommandMethods();
  InstallWindowCommandMethods();
  InstallInfoCommandMethods();
  InstallElementInfoMethods();
  InstallZoneCommandMethods();
  InstallSetMetricsCommand();
  InstallGenerateFontsMethod();
  InstallPrintMethod();
}

// Assigning a fresh state drops all three installed functions, which brings back the built-in save
// and width dialogs and leaves Transform without a runner until the next SetTransformRunner.
void ResetFileCommands() {
  FileCommandsState() = FileCommandState{};
  ResetPathCommands();
  ResetSetMetrics();
  ResetGenerateFontsCommand();
  ResetPrintCommand();
}

}  // namespace app::documents
