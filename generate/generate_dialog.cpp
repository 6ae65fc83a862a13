#include "generate/generate_dialog.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "generate/format_options_dialogs.h"
#include "generate/generation_run.h"
#include "model/document/bitmap_sizes.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/core/alert.h"
#include "ui/framework/dialogs/defined_dialog.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/file_dialogs/file_prompts.h"
#include "winapi/user.h"

namespace generate {
namespace {

namespace fw = ui::framework;

constexpr int32_t kDialog = 145;
constexpr int16_t kEasyPage = 414, kAdvancedPage = 415;
constexpr int16_t kGenerate = 1, kCancelButton = 2, kEasy = 3, kAdvanced = 4;
constexpr int16_t kEasyPane = 60, kAdvancedPane = 62;
constexpr int16_t kEasyPlatform = 5, kEasyFormat = 6, kEasyFolder = 9, kEasyBrowse = 10, kEasyOverwrite = 11;
constexpr int16_t kAdvancedPlatform = 12, kAdvancedFormat = 13, kFormatOptions = 16, kGlyphNames = 18;
constexpr int16_t kAdvancedFolder = 28, kAdvancedBrowse = 29, kAdvancedOverwrite = 30;
constexpr int16_t kCreatePfm = 31, kCreateAfm = 32, kCreateInf = 33;
constexpr int16_t kPlatformList = 450, kGlyphNamesList = 454;

constexpr uint16_t kTagMultiMaster = 45;
constexpr uint16_t kAlertWarning = 0x20;

// What the dialog works on while it is open.
struct DialogState {
  ObjRef font = kNullObject;
  GenerateFontsOptions* record = nullptr;
  GenerateFontsOptions* copy = nullptr;
  bool advanced_shown = true;  // the resource is laid out for the Advanced page
};

DialogState& State() {
  static DialogState state;
  return state;
}

int16_t Value(int16_t item) { return static_cast<int16_t>(fw::GetDialogItemValue(item)); }
bool AdvancedMode() { return Value(kEasy) == kAdvanced; }

// Fills a format popup with the platform's list and selects `entry`.
void FillFormatPopup(int16_t item, int16_t platform, int16_t entry) {
  fw::DialogItem record;
  if (!fw::FindDialogItem(item, &record)) return;
  record.listId = FormatListOfPlatform(platform);
  record.selection = entry;
  fw::StoreDialogItem(record);
  fw::FillComboEntries(record);
  fw::StoreDialogItem(record);
  fw::SetDialogItemValue(item, entry);
}

void CopyPair(int16_t platform_from, int16_t format_from, int16_t platform_to, int16_t format_to) {
  const int16_t platform = Value(platform_from);
  fw::SetDialogItemValue(platform_to, platform);
  FillFormatPopup(format_to, platform, Value(format_from));
}

void CopyText(int16_t from, int16_t to) {
  char text[1024] = {};
  fw::GetDialogItemTextValidated(from, text, sizeof text);
  fw::SetDialogItemText(to, text);
}

int PaneHeight(int16_t pane) {
  RECT r{};
  GetWindowRect(fw::DialogItemWindow(pane), &r);
  return r.bottom - r.top;
}

// The dialog grows (or shrinks) by the difference of the two pages; its buttons follow.
void ResizeForPage(bool advanced) {
  DialogState& s = State();
  if (s.advanced_shown == advanced) return;
  s.advanced_shown = advanced;
  const int dy = (PaneHeight(kAdvancedPane) - PaneHeight(kEasyPane)) * (advanced ? 1 : -1);
  const HWND dialog = fw::CurrentDialogWindow();
  RECT r{};
  GetWindowRect(dialog, &r);
  SetWindowPos(dialog, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + dy, SWP_NOMOVE | SWP_NOZORDER);
  fw::MoveDialogItemBy(kGenerate, 0, dy);
  fw::MoveDialogItemBy(kCancelButton, 0, dy);
}

// Easy and Advanced: the shown page's controls take the other page's values.
void SwitchGenerateDialogMode() {
  const bool advanced = AdvancedMode();
  if (advanced) {
    CopyPair(kEasyPlatform, kEasyFormat, kAdvancedPlatform, kAdvancedFormat);
    CopyText(kEasyFolder, kAdvancedFolder);
    fw::SetDialogItemValue(kAdvancedOverwrite, Value(kEasyOverwrite));
  } else {
    CopyPair(kAdvancedPlatform, kAdvancedFormat, kEasyPlatform, kEasyFormat);
    CopyText(kAdvancedFolder, kEasyFolder);
    fw::SetDialogItemValue(kEasyOverwrite, Value(kAdvancedOverwrite));
  }
  ResizeForPage(advanced);
  fw::ShowDialogItem(kAdvancedPane, advanced);
  fw::ShowDialogItem(kEasyPane, !advanced);
}

// A platform chosen by the user refills the format popup beside it; the items that depend on
// the format follow the current pair.
void UpdateFormatPopup(int16_t item, bool acted) {
  const bool advanced = AdvancedMode();
  const int16_t platform_item = advanced ? kAdvancedPlatform : kEasyPlatform;
  const int16_t format_item = advanced ? kAdvancedFormat : kEasyFormat;
  if (acted && item == platform_item) FillFormatPopup(format_item, Value(platform_item), 1);
  const int16_t platform = Value(platform_item);
  const FormatFamily family = FormatFamilyOf(platform, Value(format_item));
  const bool postscript = family == kFamilyType1 || family == kFamilyType3 || family == kFamilyMultipleMaster;
  fw::EnableDialogItem(kFormatOptions, family != kFamilyMultipleMaster);
  fw::EnableDialogItem(kCreateAfm, postscript);
  fw::EnableDialogItem(kCreatePfm, postscript && platform == kPlatformWindowsEntry);
  fw::EnableDialogItem(kCreateInf, postscript && platform == kPlatformWindowsEntry);
}

// The output folder: the last one kept (made when missing, else the current folder) until
// the user chooses another with Browse.
void BrowseOutputFolder(bool acted) {
  GenerationRun& run = CurrentGenerationRun();
  if (run.output_folder.empty()) {
    std::string path = StoredOutputFolder();
    std::error_code error;
    if (path.empty() || (!std::filesystem::is_directory(path, error) && !std::filesystem::create_directories(path, error))) {
      path = std::filesystem::current_path(error).string();
    }
    run.output_folder = path;
  }
  if (acted) {
    const DirRef chosen = fw::PromptOutputFolder(fw::CurrentDialogWindow(), run.output_folder.c_str());
    if (chosen != nullptr && !chosen->Path().empty()) {
      run.output_folder = chosen->Path();
      StoreOutputFolder(run.output_folder);
    }
  }
  fw::SetDialogItemText(kEasyFolder, run.output_folder);
  fw::SetDialogItemText(kAdvancedFolder, run.output_folder);
}

void ShowFormatOptions() {
  fw::EnableDialogItem(kGenerate, false);
  RunFormatOptionsDialog(FormatFamilyOf(Value(kAdvancedPlatform), Value(kAdvancedFormat)), State().font,
                         *State().record);
}

void GenerateDialogItemProc(int16_t event, int16_t item) {
  const bool acted = event == fw::kEventHit;
  switch (item) {
    case kEasy:
    case kAdvanced: SwitchGenerateDialogMode(); break;
    case kEasyPlatform:
    case kEasyFormat:
    case kAdvancedPlatform:
    case kAdvancedFormat: UpdateFormatPopup(item, acted); break;
    case kEasyBrowse:
    case kAdvancedBrowse: BrowseOutputFolder(acted); break;
    case kFormatOptions:
      if (acted) ShowFormatOptions();
      break;
    default: break;
  }
  fw::EnableDialogItem(kGenerate, !CurrentGenerationRun().output_folder.empty());
}

bool HasMultipleMasterSettings(ObjRef font) {
  const ObjRef document = TagObjectIfKnown(font, kTagDocument);
  return document != kNullObject && TagObjectIfKnown(document, kTagMultiMaster) != kNullObject;
}

// Windows Multiple Master needs the document's Multiple Master settings.
bool ValidateGenerateDialog() {
  const bool advanced = AdvancedMode();
  const int16_t platform_item = advanced ? kAdvancedPlatform : kEasyPlatform;
  const int16_t format_item = advanced ? kAdvancedFormat : kEasyFormat;
  if (FormatFamilyOf(Value(platform_item), Value(format_item)) != kFamilyMultipleMaster) return true;
  if (HasMultipleMasterSettings(State().font)) return true;
  FillFormatPopup(format_item, Value(platform_item), DefaultFormatOfPlatform(Value(platform_item)));
  ShowAlert(kAlertWarning, {}, "Cannot generate Multiple Master font",
            "You need to specify the Multiple Master font settings before you can generate it. Choose \"Multiple "
            "Master\" from the \"Element\" menu, specify the Multiple Master font generation settings, and then try "
            "again.",
            {});
  fw::FocusAndSelectItem(format_item);
  return false;
}

// The side-file choices of the Easy page follow from the platform and format.
void SetEasySideFiles(GenerateFontsOptions& copy) {
  copy.inf = 0;
  copy.afm = copy.platform == kPlatformUnixEntry ? 1 : 0;
  copy.pfm = copy.platform == kPlatformWindowsEntry && copy.format != 1 && copy.format != 2 ? 1 : 0;
}

bool ReadGenerateDialog(fw::DialogRecord*) {
  if (!ValidateGenerateDialog()) return false;
  DialogState& s = State();
  GenerateFontsOptions& record = *s.record;
  CurrentGenerationRun().glyph_names = Value(kGlyphNames);
  record.afm = Value(kCreateAfm) != 0;
  record.pfm = Value(kCreatePfm) != 0;
  record.inf = Value(kCreateInf) != 0;
  if (AdvancedMode()) {
    record.mode = kModeAdvanced;
    record.platform = Value(kAdvancedPlatform);
    record.format = Value(kAdvancedFormat);
    record.overwrite = Value(kAdvancedOverwrite) != 0;
    *s.copy = record;
    return true;
  }
  GenerateFontsOptions copy;
  ResetGenerateFontsOptions(copy);
  copy.platform = record.platform = Value(kEasyPlatform);
  copy.format = record.format = Value(kEasyFormat);
  copy.overwrite = record.overwrite = Value(kEasyOverwrite) != 0;
  copy.mode = record.mode = kModeEasy;
  SetEasySideFiles(copy);
  CurrentGenerationRun().bitmap_sizes.clear();
  *s.copy = copy;
  return true;
}

// The layout choice and feature file come from the font; a stored feature-file path is
// offered only when it names a readable ".fea" file.
void TakeFontSettings(ObjRef font) {
  GenerationRun& run = CurrentGenerationRun();
  run.glyph_names = TagKnown(font, kTagGlyphNamesGenerationMode)
                        ? static_cast<int16_t>(TagLong(font, kTagGlyphNamesGenerationMode))
                        : kGlyphNamesUnset;
  run.layout = TagKnown(font, kTagGenerateLayoutFeature) && TagLong(font, kTagGenerateLayoutFeature) != 0
                   ? kLayoutFeatureFile
                   : kLayoutNone;
  const char* stored = TagKnown(font, kTagFontExtarnalAFDKOfeaFile) ? TagDictGetCString(font, kTagFontExtarnalAFDKOfeaFile) : nullptr;
  run.feature_path = stored != nullptr && AcceptableFeatureFile(stored) ? stored : "";
  if (run.feature_path.size() > kMaxFeaturePath) run.feature_path.clear();
  run.bridge_feature_path = run.layout == kLayoutFeatureFile ? run.feature_path : "";
  GetBitmapFontSizesText(font, &run.bitmap_sizes);
}

void DefineGenerateDialog(const GenerateFontsOptions& record, ObjRef font) {
  TakeFontSettings(font);
  const int16_t platform = record.platform >= 1 && record.platform <= 3 ? record.platform : kPlatformCrossEntry;
  const int16_t format = record.format >= 1 && record.format <= FormatCountOfPlatform(platform)
                             ? record.format
                             : DefaultFormatOfPlatform(platform);
  fw::DefineButton(kGenerate);
  fw::DefineRadioGroup(kEasy, kAdvanced, record.mode == kModeAdvanced ? kAdvanced : kEasy);
  fw::DefinePane(kEasyPane, kEasyPage, kEasyPane);
  fw::DefinePane(kAdvancedPane, kAdvancedPage, kAdvancedPane);
  for (int16_t item : {kEasyPlatform, kAdvancedPlatform}) fw::DefinePopupList(item, kPlatformList, platform);
  for (int16_t item : {kEasyFormat, kAdvancedFormat}) fw::DefinePopupList(item, FormatListOfPlatform(platform), format);
  fw::DefineTextItem(kEasyFolder, "");
  fw::DefineButton(kEasyBrowse);
  fw::DefineCheckBox(kEasyOverwrite, record.overwrite != 0);
  fw::DefinePopupList(kGlyphNames, kGlyphNamesList, CurrentGenerationRun().glyph_names);
  fw::DefineButton(kFormatOptions);
  fw::DefineButton(kAdvancedBrowse);
  fw::DefineTextItem(kAdvancedFolder, "");
  fw::DefineCheckBox(kAdvancedOverwrite, record.overwrite != 0);
  fw::DefineCheckBox(kCreateAfm, record.afm != 0);
  fw::DefineCheckBox(kCreatePfm, record.pfm != 0);
  fw::DefineCheckBox(kCreateInf, record.inf != 0);
  fw::SetItemsProcedure(GenerateDialogItemProc,
                        {kEasyPlatform, kEasyFormat, kEasyBrowse, kEasyOverwrite, kAdvancedPlatform, kAdvancedFormat,
                         kFormatOptions, kAdvancedBrowse, kAdvancedOverwrite, kEasy});
}

}  // namespace

bool RunGenerateDialog(ObjRef font, GenerateFontsOptions& record, GenerateFontsOptions* copy) {
  DialogState& s = State();
  s = DialogState{font, &record, copy};
  const int16_t ended = fw::RunDefinedDialog(kDialog, kGenerate, kCancelButton, ReadGenerateDialog,
                                             [&] { DefineGenerateDialog(record, font); });
  s = DialogState{};
  return ended == kGenerate;
}

}  // namespace generate
