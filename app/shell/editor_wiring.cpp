#include "app/shell/editor_wiring.h"

#include <string>

#include "app/bitmaps/bitmap_window.h"
#include "app/documents/app_commands.h"
#include "app/documents/app_facts.h"
#include "app/documents/autosave.h"
#include "app/shell/eps_services.h"
#include "app/shell/generated_font_services.h"
#include "generate/blend_fonts_dialog.h"
#include "generate/font_dialog_services.h"
#include "generate/mm_dialog.h"
#include "generate/metrics_file_classes.h"
#include "generate/multi_sel_window.h"
#include "generate/multiple_master.h"
#include "generate/print_job.h"
#include "generate/print_sample_dialog.h"
#include "app/documents/clipboard_road.h"
#include "app/documents/document_view.h"
#include "app/documents/document_window.h"
#include "app/documents/documents.h"
#include "app/documents/documents_context.h"
#include "app/documents/edit_commands.h"
#include "app/documents/file_commands.h"
#include "app/documents/main_menu.h"
#include "app/documents/shortcut_text.h"
#include "app/fontio/font_rw.h"
#include "app/fontio/open_dialogs.h"
#include "app/fontio/open_font_host.h"
#include "app/fontio/save_services.h"
#include "app/fontwindow/font_info_dialog.h"
#include "app/licence/eula_warning.h"
#include "app/licence/warning_window.h"
#include "app/fontwindow/font_win.h"
#include "app/fontwindow/glyph_facts.h"
#include "app/fontwindow/glyph_windows.h"
#include "app/fontwindow/layer_window.h"
#include "app/fontwindow/vendor_registry.h"
#include "app/metrics/equivalence_item_texts.h"
#include "app/metrics/equivalence_rules.h"
#include "app/metrics/metrics_menu_commands.h"
#include "app/metrics/set_metrics_dialog.h"
#include "app/metrics/metrics_window.h"
#include "app/metrics/win_table_view.h"
#include "app/outline/blackboard_services.h"
#include "app/outline/hinting_option_steps.h"
#include "app/outline/outline_registration.h"
#include "app/outline/outline_snap.h"
#include "app/outline/outline_window.h"
#include "app/shell/app_commands.h"
#include "app/shell/application.h"
#include "app/shell/bitmap_services.h"
#include "app/shell/character_import.h"
#include "app/shell/open_files.h"
#include "app/shell/preferences_dialog.h"
#include "app/shell/tool_table.h"
#include "app/tools/tool_framework.h"
#include "app/tools/transform_dialog.h"
#include "app/undo/dict_commands.h"
#include "bridge/autohint_service.h"
#include "bridge/document_sender.h"
#include "bridge/library_overlap.h"
#include "model/document/font_autoinfo.h"
#include "model/document/doc_manager.h"
#include "model/document/encodings.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/reencoding.h"
#include "model/document/tag_access.h"
#include "model/edit/edit_copy.h"
#include "model/hints/char_hints.h"
#include "model/tag_numbers.h"
#include "runtime/core/alert.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/autosave.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/services/installed_fonts.h"
#include "ui/framework/work/alerts.h"
#include "ui/framework/work/progress_window.h"
#include "ui/platform/services/sounds.h"

namespace app::shell {
namespace {

// The command number of "&Transform...", which names its undo steps.
constexpr int32_t kTransformCommandNumber = 340;

// Cut, Copy, Clear and Select all of the Edit menu.
constexpr uint16_t kItemCut = 140, kItemCopy = 150, kItemClear = 170, kItemSelectAll = 210;

// Before a modal dialog the Edit menu's text commands are enabled, so that its fields can
// use them, and the bar shows it at once.
void PrepareMenuBarForDialog() {
  const ObjRef menu = MenuBarObject();
  if (menu == kNullObject) return;
  documents::MenuEnableList(menu, documents::kEnableState, {kItemCut, kItemCopy, kItemClear, kItemSelectAll});
  Send(menu, kMsgMMenuUpdate);
}

}  // namespace

void AttachEditorClassMethods() {
  documents::RegisterDocumentCommandClasses();
  documents::InstallDocumentMethods();
  documents::InstallDocumentWindowMethods();
  documents::InstallDocumentViewMethods();
  documents::InstallFileCommandMethods();
  documents::InstallEditCommandMethods();
  documents::InstallMainMenuMethods();
  documents::InstallApplicationDocumentMethods();
  fontio::RegisterFontRWMethods();
  fontwindow::InstallFontWinMethods();
  fontwindow::InstallLayerWindowMethods();
  fontwindow::InstallFontInfoDialog();
  metrics::InstallSetMetricsDialog();
  metrics::InstallMetricsWindowMethods();
  metrics::InstallMetricsMenuCommands();
  RegisterOutlineClasses();
}

void ConnectEditorServices() {
  // Alerts and progress appear in the framework's windows instead of on standard error (a
  // presenter installed before start-up, as a test's, stays).
  if (!HasAlertPresenter()) ui::framework::InstallAlertPresenter();
  ui::platform::InstallWarningSound();
  ui::framework::InstallProgressService();
  ui::framework::SetDialogMenuPreparation(&PrepareMenuBarForDialog);
  MakeOutlineToolInstances();
  // List-table dialog items show their rows in the metrics library's window tables.
  metrics::InstallTableViewMaker();
  // A change of a glyph's metrics or of a kerning pair carries the document's equivalence
  // classes along, in the same undo step.
  metrics::InstallEquivalenceRules();
  metrics::InstallEquivalenceItemTexts();
  // The tool palettes show and pick those tools by their numbers.
  InstallToolTable();
  // Transform asks for its steps, then transforms each selected glyph as one command.
  documents::SetTransformRunner([](ObjRef view, bool whole_glyphs) {
    struct Request {
      tools::TransformSettings settings;
      bool whole_glyphs;
    } request{{}, whole_glyphs};
    if (!tools::RunTransformDialog(&request.settings)) return;
    documents::ViewDoCharCommand(
        view,
        [](ObjRef command, void* data, int32_t) {
          const auto* r = static_cast<const Request*>(data);
          tools::TransformGlyph(command, r->settings, r->whole_glyphs);
        },
        0, &request, kTransformCommandNumber);
  });
  // The font library removes overlaps with the editor's curve engine.
  bridge::InstallLibraryOverlap();
  // Glyph edit commands keep their before-images as edit copies of the character.
  undo::SetCharCloneForEdit(&CharCloneForEdit);
  // The outline view keeps its glyph's blackboard and posts its facts through the manager.
  InstallBlackboardServices();
  // A drag that snaps to a point or a guide is heard: WAVE 1 or 2 of the program's sounds.
  ui::platform::EnableSounds();
  SetSnapSoundPlayer([](int kind) {
    if (ui::platform::SoundsEnabled()) ui::platform::PlayResourceSound(kind);
  });
  // A Multiple Master font opened by the PostScript reader asks which instance to take, and a
  // font with outlines for two kinds of device which set.
  fontio::SetMMInstanceDialog(&fontio::RunMMInstanceDialog);
  fontio::SetGlyphOutlinesDialog(&fontio::ChooseGlyphOutlines);
  // One read through the font library asks which masters or which intermediate design.
  bridge::SetOpenFontHost(&fontio::ProgramOpenFontHost());
  // A glyph a writer reports as too large for its format is marked in the font's window.
  bridge::SetProblemGlyphMarker(&fontwindow::MarkGlyphInFontWindow);
  // The licence warning: over the main frame before a font file is read through the library,
  // and over a glyph's window when a glyph of a font whose licence restricts editing opens.
  fontio::ProgramOpenFontHost().SetLicenceWarning(
      {[](bridge::OpenedFileLicence& licence) { licence::DecideOpenedFileEulaWarning(licence, MainFrameObject()); },
       [] { licence::CloseWarningWindowSynchronized(); }});
  licence::InstallLicenceHooks();
  // Characters are autohinted by the font library (fonts read by the PostScript reader get
  // their hints this way as they open).
  bridge::InstallAutohintService();
  // A font whose hinting options ask for calculated stems or blue zones has them calculated
  // from its glyphs before it is copied into the font library for generation.
  outline::InstallHintingOptionSteps();
  // The files named on the command line, handed over or dropped open as documents.
  SetDocumentOpener([](const std::string& path) { documents::AppOpenFile(path); });
  // EPS: the graphic export's picture generator, the clipboard's EPS, the EPS reader and
  // writer classes.
  InstallEpsServices();
  // Generated TrueType and OpenType files take the licence metadata and the signature, opened
  // OpenType files give their metadata, and the Multiple Master dialog's OK chooses Multiple
  // Master output.
  InstallGeneratedFontServices();
  // Metrics files: the classes that write the program's own, AFM and PFM files and read them.
  generate::InstallMetricsFileMethods();
  generate::InstallMultiSelWindowMethods();
  // Strike work shows the progress window and reads the character selection.
  InstallBitmapServices();
  // Copy and Paste of glyphs go through the framework's clipboards, shared by every window.
  documents::ConnectFrameworkClipboard();
  // A character imported from an installed TrueType font becomes an undoable change of the
  // character, with the source's notices in its font's trail.
  InstallCharacterImportServices();
  // The autosave timer writes the autosave copy of every open font window's document.
  ui::framework::SetAutosaveAllFontWindows([] { documents::AutosaveAll(); });
  // Fonts name their vendor from the vendor registry's codes.
  fontwindow::InstallVendorRegistry();
  // Every document is shown in a font window.
  documents::SetDocumentWindowMaker(&fontwindow::NewFontWin);
  SetFontWindowRefresher(&fontwindow::RefreshFontWindowAfterTrim);
  // A save brings the document's font window up to date: its title and its glyph cells.
  fontio::SetSaveWindowRefresher([](ObjRef document, const fontio::WindowRefresh& how) {
    fontwindow::FontWinOf(document, {.title = how.title, .size = how.size, .invalidate = how.invalidate,
                                     .count_existing = how.count_existing});
  });
  // View > Font names, File names and Both names give every font window the title the new
  // title form makes; Preferences edits the general preferences in its dialog.
  // Element > Blend Fonts and Multiple Master run their dialogs; the dialogs open font files
  // and make new fonts as the File menu does.
  // File > Print... prints proof sheets of the font through the print dialog; Page Setup
  // chooses the paper and orientation the next job takes.
  generate::InstallPrintCommand();
  SetApplicationServices({.preferences_dialog = &PreferencesDialogService,
                          .page_setup = [](ObjRef) { return generate::PrintPageSetup(); },
                          .blend_fonts = &generate::DoBlendFonts,
                          .multiple_master = &generate::DoMultiMaster,
                          .update_font_window_title = [](ObjRef window) { fontwindow::FontWinOf(window, {.title = true}); }});
  // A font window that closes takes its font out of Multiple Master fonts and blends.
  fontwindow::SetFontWindowClosingHook([](ObjRef font) {
    generate::DetachMultiMaster(generate::MultiMasterOfFont(font));
    if (generate::RemoveInterpolationLinks(font)) documents::PostAppFact(facts::Fact::kDictChanged, font);
  });
  generate::SetFontDialogServices(
      {.open_font_file = [](const std::string& path) { return documents::OpenDocumentFile(path); },
       .new_font = []() -> ObjRef {
         const ObjRef document = documents::NewUntitledDocument();
         return document != kNullObject ? TagObject(document, kTagFont) : kNullObject;
       },
       .refresh_font_window = [](ObjRef font) {
         fontwindow::FontWinOf(TagObject(font, kTagDocument), {.size = true, .invalidate = true, .count_existing = true});
       },
       .selected_characters = &fontwindow::FontWindowSelection});
  // Keystroke labels and items: the code's glyph read through the font's encoding in the
  // display slot.
  fontwindow::SetKeystrokeTextService([](ObjRef font, int32_t code) {
    const EncodingSlotScope display(TagObject(font, kTagEncoding), kNoEncodingSlot);
    char text[32] = {};
    documents::FormatShortcutText(FontGetChar(font, code, nullptr, false), code, text, sizeof text);
    return std::string(text);
  });
  // A double click in the font window opens the glyph's outline window.
  fontwindow::SetOutlineWindowOpener([](ObjRef font_window, int32_t code) -> ObjRef {
    const OutlineWindow* opened = OpenOutlineWindow(documents::DocumentOfWindow(font_window), code,
                                                    documents::WindowTitle(font_window), font_window);
    return opened != nullptr ? opened->Object() : kNullObject;
  });
  fontwindow::SetBitmapWindowOpener(&bitmaps::OpenBitmapWindow);
}

void ReleaseEditorServices() {
  fontwindow::SetFontWindowClosingHook(nullptr);
  generate::SetFontDialogServices({});
  ui::framework::SetDialogMenuPreparation(nullptr);
  SetSnapSoundPlayer(nullptr);
  bridge::SetOpenFontHost(nullptr);
  bridge::SetProblemGlyphMarker(nullptr);
  SetAutohintService({});
  bridge::SetHintingOptionSteps({});
  documents::DisconnectFrameworkClipboard();
  ReleaseEpsServices();
  ReleaseGeneratedFontServices();
  ReleaseBitmapServices();
  ui::framework::ResetCharacterImport();
  ui::framework::SetAutosaveAllFontWindows({});
  fontio::SetSaveWindowRefresher({});
  SetApplicationServices({});
  generate::ReleasePrintCommand();
  SetVendorRegistry(nullptr);
  ReleaseToolInstances();
  // The document managers' fact names go with the documents.
  ResetDocManagerState();
}

}  // namespace app::shell
