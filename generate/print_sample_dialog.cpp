/*
 * Lets the user pick a kind of proof sheet with its options, then starts the print job. The
 * caller's settings seed both the dialog items and a static working copy; Print reads the items
 * into that copy, and it goes back to the caller once the dialog is torn down. The two remembered
 * files are static too, since the browse buttons, the file panes and the job share them. Settings
 * that came from the preferences are written back after the job returns.
 */
#include "generate/print_sample_dialog.h"

#include <cstring>
#include <span>
#include <string>

#include "app/documents/print_command.h"
#include "generate/print_job.h"
#include "generate/print_sample_text.h"
#include "runtime/core/failure.h"
#include "runtime/core/preferences.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/file_dialogs/file_prompts.h"
#include "ui/framework/work/alerts.h"
#include "winapi/print.h"

namespace generate {
namespace fw = ui::framework;
namespace {

constexpr int16_t kPrintButton = 1, kCancel = 2, kPaneArea = 3, kKindPopup = 4;
constexpr int16_t kKindList = 75;
constexpr int16_t kFirstPane = 220;  // the pane of kind k is 219 + k
// Radio items double as stored values: the settings keep the number of the chosen item, so
// text_kind 10 is kSpecificText and key_glyphs 29 is kSelectedGlyphsKeys. The print job compares
// against the same numbers, so renumbering an item here changes what saved settings mean and what
// the job prints.
constexpr int16_t kAllGlyphsText = 6, kSelectedGlyphsText = 8, kSpecificText = 10, kText = 11, kTextSizeLabel = 12,
                  kTextSize = 13, kTextSizeSpin = 14;
constexpr int16_t kSampleFilePath = 17, kSampleFileBrowse = 18, kFileSize = 20, kFileSizeSpin = 21;
constexpr int16_t kPostScriptPath = 24, kPostScriptBrowse = 25;
constexpr int16_t kAllGlyphsKeys = 28, kSelectedGlyphsKeys = 29, kDecimal = 31, kHexadecimal = 33,
                  kShowUndefined = 35;
constexpr int16_t kCurrentFontKerning = 38, kSystemFontKerning = 39;
constexpr int16_t kFullPage = 42, kPointsAndCoordinates = 48;
constexpr int32_t kSizeMin = 1, kSizeMax = 1000;

struct RememberedFiles {
  FileRef sample_text;
  FileRef postscript;
};
RememberedFiles& Files() {
  static RememberedFiles files;
  return files;
}

// The working copy is static because ReadPrintChoice gets a dialog record and no settings.
// RunPrintSampleDialog must fill it before the dialog runs.
PrintSettings& Chosen() {
  static PrintSettings chosen;
  return chosen;
}

std::string PathOf(const FileRef& file) { return file ? MFileGetPathname(*file) : std::string(); }

int16_t ShownKind() { return fw::GetPopupSelection(kKindPopup); }

// Print needs a file for the file kinds.
void UpdatePrintButton() {
  const int16_t kind = ShownKind();
  bool ready = true;
  if (kind == kPrintSampleFile) ready = !fw::ReadDialogItemText(kSampleFilePath).empty();
  if (kind == kPrintPSFile) ready = !fw::ReadDialogItemText(kPostScriptPath).empty();
  fw::EnableDialogItem(kPrintButton, ready);
}

// All six panes are hidden before one is shown, so kind 3 leaves just pane 222 visible; a kind
// outside 1 to 6 leaves none. The path has to be in its item before UpdatePrintButton, which
// judges readiness by that item's text.
void ShowKindPane() {
  const int16_t kind = ShownKind();
  fw::PaneRangeShow(false, kFirstPane, kFirstPane + 5);
  if (kind >= 1 && kind <= 6) fw::ShowDialogPane(static_cast<int16_t>(kFirstPane - 1 + kind), true);
  if (kind == kPrintSampleFile) fw::SetDialogItemText(kSampleFilePath, PathOf(Files().sample_text));
  if (kind == kPrintPSFile) fw::SetDialogItemText(kPostScriptPath, PathOf(Files().postscript));
  UpdatePrintButton();
  fw::SelectFocusedItemText();
}

void Browse(bool postscript) {
  FileRef file = postscript ? fw::PromptOpenPostScriptFile() : fw::PromptOpenTextFile();
  if (!file) return;
  // Take the path first: the reference is moved away below.
  const std::string path = PathOf(file);
  if (postscript) {
    RememberPostScriptFile(std::move(file));
  } else {
    RememberSampleTextFile(std::move(file));
  }
  fw::SetDialogItemText(postscript ? kPostScriptPath : kSampleFilePath, path);
  fw::EnableDialogItem(kPrintButton, !path.empty());
}

// The opened event takes the same route as a hit, so the panes and the text field start in the
// state the settings call for. Moving the focus and opening a file prompt are kept for real hits.
void PrintSampleItemProc(int16_t event, int16_t item) {
  if (item == kKindPopup && (event == fw::kEventOpened || event == fw::kEventHit)) return ShowKindPane();
  if (event != fw::kEventHit && event != fw::kEventOpened) return;
  switch (item) {
    case kAllGlyphsText:
    case kSelectedGlyphsText:
    case kSpecificText: {
      const bool specific = fw::GetDialogItemValue(kAllGlyphsText) == kSpecificText;
      fw::EnableDialogItem(kText, specific);
      if (event == fw::kEventHit && item == kSpecificText && fw::FocusedDialogItem() != kText) {
        fw::SelectAllItemText(kText);
      }
      return;
    }
    case kText:
      // A hit in the text field picks the specific-text button for the user, so the typed text is
      // what gets printed.
      if (event == fw::kEventHit && fw::GetDialogItemValue(kAllGlyphsText) != kSpecificText) {
        fw::SetRadioGroup(kAllGlyphsText, kSpecificText);
        fw::EnableDialogItem(kText, true);
      }
      return;
    case kSampleFileBrowse:
      if (event == fw::kEventHit) Browse(false);
      return;
    case kPostScriptBrowse:
      if (event == fw::kEventHit) Browse(true);
      return;
    default: return;
  }
}

uint16_t Word(int16_t item) { return static_cast<uint16_t>(fw::GetDialogItemValue(item)); }

// A size as typed; a bad one keeps the dialog open when its pane is shown and is left as it
// was otherwise.
bool ReadSize(int16_t item, uint16_t& size) {
  int32_t value = 0;
  if (fw::ReadDialogItemValue(item, &value) && value >= kSizeMin && value <= kSizeMax) {
    size = static_cast<uint16_t>(value);
    return true;
  }
  return !fw::DialogItemVisible(item);
}

bool ReadPrintChoice(fw::DialogRecord*) {
  PrintSettings& s = Chosen();
  // Sizes come first because they alone can refuse the answer; returning false here leaves the
  // kind and the choices after it unread.
  if (!ReadSize(kTextSize, s.text_size) || !ReadSize(kFileSize, s.file_size)) return false;
  s.kind = static_cast<uint16_t>(ShownKind());
  s.text_kind = Word(kAllGlyphsText);
  s.kern_font = Word(kCurrentFontKerning);
  s.key_glyphs = Word(kAllGlyphsKeys);
  s.key_format = Word(kDecimal);
  s.show_undefined = fw::GetCheckBox(kShowUndefined) != 0 ? 1 : 0;
  s.glyph_mode = Word(kFullPage);
  s.text = fw::ReadDialogItemText(kText);
  return true;
}

// Out-of-range values go to the fallback and not to the nearest end: a stored size of 0 or 1001
// becomes 36. Settings can come from a preferences block, so they are checked before an item is
// defined with them.
uint16_t Within(uint16_t value, uint16_t first, uint16_t last, uint16_t fallback) {
  return value >= first && value <= last ? value : fallback;
}

void DefinePrintSampleItems(const PrintSettings& s) {
  for (int16_t pane = kFirstPane; pane <= kFirstPane + 5; ++pane) fw::DefinePane(pane, pane, kPaneArea);
  fw::DefinePopupList(kKindPopup, kKindList, static_cast<int16_t>(Within(s.kind, 1, 6, kPrintSampleText)));
  fw::DefineRadioGroup(kAllGlyphsText, kSpecificText,
                       static_cast<int16_t>(Within(s.text_kind, kAllGlyphsText, kSpecificText, kAllGlyphsText)));
  fw::DefineTextItemMaxLen(kText, s.text.c_str(), static_cast<int32_t>(kPrintTextCapacity - 1));
  fw::DefineIntegerField(kTextSize, Within(s.text_size, kSizeMin, kSizeMax, 36), kSizeMin, kSizeMax);
  fw::DefineSpinButtons(kTextSizeSpin, kTextSize);
  fw::LinkItemsToGroup(kTextSizeLabel, {kTextSize});
  fw::DefineValueLabel(kSampleFilePath);
  fw::DefineButton(kSampleFileBrowse);
  fw::DefineIntegerField(kFileSize, Within(s.file_size, kSizeMin, kSizeMax, 36), kSizeMin, kSizeMax);
  fw::DefineSpinButtons(kFileSizeSpin, kFileSize);
  fw::DefineValueLabel(kPostScriptPath);
  fw::DefineButton(kPostScriptBrowse);
  fw::DefineRadioGroup(kAllGlyphsKeys, kSelectedGlyphsKeys,
                       static_cast<int16_t>(Within(s.key_glyphs, kAllGlyphsKeys, kSelectedGlyphsKeys, kAllGlyphsKeys)));
  fw::DefineRadioGroup(kDecimal, kHexadecimal, static_cast<int16_t>(Within(s.key_format, kDecimal, kHexadecimal, kDecimal)));
  fw::DefineCheckBox(kShowUndefined, s.show_undefined != 0);
  fw::DefineRadioGroup(kCurrentFontKerning, kSystemFontKerning,
                       static_cast<int16_t>(Within(s.kern_font, kCurrentFontKerning, kSystemFontKerning, kCurrentFontKerning)));
  fw::DefineRadioGroup(kFullPage, kPointsAndCoordinates,
                       static_cast<int16_t>(Within(s.glyph_mode, kFullPage, kPointsAndCoordinates, kFullPage)));
  fw::SetItemsProcedure(PrintSampleItemProc, {kKindPopup, kText, kAllGlyphsText, kSelectedGlyphsText, kSpecificText,
                                              kSampleFileBrowse, kPostScriptBrowse});
}

// A view onto the preference block, not a copy: writes through it change the block. The block must
// not be null and must hold kPrintSettingsSize bytes.
std::span<uint8_t, kPrintSettingsSize> SettingsRecord(void* block) {
  return std::span<uint8_t, kPrintSettingsSize>(static_cast<uint8_t*>(block), kPrintSettingsSize);
}

}  // namespace

const FileRef& RememberedSampleTextFile() { return Files().sample_text; }
const FileRef& RememberedPostScriptFile() { return Files().postscript; }
void RememberSampleTextFile(FileRef file) { Files().sample_text = std::move(file); }
void RememberPostScriptFile(FileRef file) { Files().postscript = std::move(file); }

bool RunPrintSampleDialog(PrintSettings& settings) {
  // Seeding matters beyond the start: a bad size in a hidden pane is accepted without being
  // stored, and the value copied here is then what the caller gets back.
  Chosen() = settings;
  fw::BeginDialog(kPrintButton, kCancel, 0, 0);
  int16_t answer = kCancel;
  WithCleanupOnFailure(
      [&] {
        DefinePrintSampleItems(settings);
        answer = fw::RunModalDialog(kPrintSampleDialog, ReadPrintChoice);
      },
      [] { fw::CloseDialog(); });
  fw::TearDownDialog();
  if (answer != kPrintButton) return false;
  settings = Chosen();
  return true;
}

// A cancelled dialog returns normally and shows nothing, while a cancel during the job arrives as
// a failure with kErrNone and becomes the alert. Other codes are raised again for the caller.
// Settings changed by the dialog stay changed after a cancelled job.
void PrintSample(ObjRef font, PrintSettings& settings, bool keep_settings, ObjRef selection) {
  if (!keep_settings) settings = PrintSettings{};
  TryWithFrame(
      [&] {
        if (!RunPrintSampleDialog(settings)) return;
        // The text as the parser read it is what the next dialog shows.
        if (settings.kind == kPrintSampleText && settings.text_kind == kSpecificText) {
          const SampleText prepared = PrepareSampleText(font, settings.text);
          if (!prepared.notices) settings.text = prepared.display;
        }
        PrintSampleJob(font, settings, {selection, Files().postscript, Files().sample_text});
      },
      [](int16_t code, int32_t extra) {
        if (code != kErrNone) Failure(code, extra);
        fw::AlertKey(0, u"Printing was canceled.");
      });
}

// Without a preference block the run starts from defaults and nothing is saved. With one, the
// write also follows a cancelled dialog; if remembering is off, PrintSample has by then reset the
// settings, so a cancel stores the defaults.
void PrintFontSample(ObjRef font, ObjRef selection) {
  void* block = GetPrefPtr(kPrintSettingsPreference);
  PrintSettings settings = block != nullptr ? ReadPrintSettings(SettingsRecord(block)) : PrintSettings{};
  PrintSample(font, settings, block != nullptr && GetPref(kPrefRememberValues) != 0, selection);
  if (block != nullptr) WritePrintSettings(settings, SettingsRecord(block));
}

}  // namespace generate

namespace generate {

void InstallPrintCommand() {
  app::documents::SetPrintRunner(&PrintFontSample);
  SetPrintChooser(&RunPrintFileDialog);
}

void ReleasePrintCommand() {
  app::documents::SetPrintRunner({});
  SetPrintChooser(nullptr);
}

}  // namespace generate
