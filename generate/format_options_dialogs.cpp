#include "generate/format_options_dialogs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "generate/generation_run.h"
#include "generate/output_files.h"
#include "runtime/core/alert.h"
#include "ui/framework/dialogs/defined_dialog.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/file_dialogs/file_prompts.h"

namespace generate {
namespace {

namespace fw = ui::framework;

constexpr int16_t kOk = 1, kCancel = 2;
constexpr int32_t kType1Dialog = 154, kType3Dialog = 155, kFormatDialog = 157;
constexpr int16_t kIncludeHints = 200, kUseFlex = 201;
constexpr int16_t kAbsolute = 250, kCompressed = 251;
constexpr int16_t kFeaturePath = 153, kFeatureBrowse = 154, kSubroutines = 155, kSymbolEncoding = 102;
constexpr uint16_t kOptionsAlertWarning = 0x20;
constexpr char kFeatureFilter[] = "OpenType Layout (*.fea)\0*.fea\0";

bool Checked(int16_t item) { return fw::GetDialogItemValue(item) != 0; }

// The options record and the feature-file path while an option dialog is open.
struct OptionsState {
  ObjRef font = kNullObject;
  GenerateFontsOptions* options = nullptr;
  std::string feature_path;
};

OptionsState& FormatOptions() {
  static OptionsState state;
  return state;
}

// OK with Flex on shows the notice about the Flex code before the dialog closes.
bool ReadType1Options(fw::DialogRecord*) {
  if (Checked(kUseFlex)) {
    fw::EnableDialogItem(kOk, false);
    ShowAlert(kOptionsAlertWarning, {},
              "To legally use Adobe Systems' copyrighted Flex code, your font must neither be "
              "copied from nor derived "
              "from any Adobe Systems font program.",
              "", {});
    fw::EnableDialogItem(kOk, true);
  }
  FormatOptions().options->type1_hints = Checked(kIncludeHints);
  FormatOptions().options->type1_flex = Checked(kUseFlex);
  return true;
}

bool ReadType3Options(fw::DialogRecord*) {
  FormatOptions().options->type3_absolute = Checked(kAbsolute);
  FormatOptions().options->type3_compressed = Checked(kCompressed);
  return true;
}

// The feature file beside the document ("<document>.fea"), when there is one.
std::string ProposedFeatureFile(ObjRef font) {
  const std::string document = DocumentFilePath(font);
  if (document.empty()) return "";
  const std::string proposed = StripFileExtension(document) + ".fea";
  return AcceptableFeatureFile(proposed) ? proposed : "";
}

void ShowFeaturePath() {
  fw::SetDialogItemText(kFeaturePath, FormatOptions().feature_path);
}

void BrowseFeatureFile() {
  OptionsState& s = FormatOptions();
  char path[kMaxFeaturePath + 1] = {};
  const std::string folder = StoredOutputFolder();
  const char* start = s.feature_path.empty() && !folder.empty() ? folder.c_str() : nullptr;
  if (!fw::ChooseFileSimple(path, sizeof path, start, kFeatureFilter)) return;
  if (AcceptableFeatureFile(path)) s.feature_path = path;
  ShowFeaturePath();
}

// The layout radio items and Browse: a feature file is offered (and browsed for) only with
// "Use external file"; OK needs a file for that choice.
void FeatureFileItemProc(int16_t event, int16_t item) {
  OptionsState& s = FormatOptions();
  const bool acted = event == fw::kEventHit;
  if (item == kFeatureBrowse) {
    if (acted) BrowseFeatureFile();
  } else if (fw::GetDialogItemValue(kLayoutAutomatic) == kLayoutFeatureFile) {
    fw::EnableDialogItem(kFeatureBrowse, true);
    if (s.feature_path.empty()) s.feature_path = ProposedFeatureFile(s.font);
    if (s.feature_path.empty() && !acted) {
      fw::SetRadioGroup(kLayoutAutomatic, kLayoutNone);
      fw::EnableDialogItem(kFeatureBrowse, false);
    }
    ShowFeaturePath();
  } else {
    fw::EnableDialogItem(kFeatureBrowse, false);
  }
  const bool none = fw::GetDialogItemValue(kLayoutAutomatic) == kLayoutNone;
  fw::EnableDialogItem(kOk, none || !s.feature_path.empty());
}

bool ReadFormatOptions(fw::DialogRecord*) {
  OptionsState& s = FormatOptions();
  GenerationRun& run = CurrentGenerationRun();
  run.layout = static_cast<int16_t>(fw::GetDialogItemValue(kLayoutAutomatic));
  run.feature_path = s.feature_path;
  run.bridge_feature_path = run.layout == kLayoutFeatureFile ? s.feature_path : "";
  s.options->subroutines = Checked(kSubroutines);
  s.options->symbol_encoding = Checked(kSymbolEncoding);
  return true;
}

void DefineFormatOptions(const GenerateFontsOptions& options) {
  const int16_t layout = CurrentGenerationRun().layout == kLayoutFeatureFile ? kLayoutFeatureFile : kLayoutNone;
  fw::DefineRadioGroup(kLayoutAutomatic, kLayoutNone, layout);
  fw::DefineTextItem(kFeaturePath, FormatOptions().feature_path.c_str());
  fw::DefineButton(kFeatureBrowse);
  fw::DefineCheckBox(kSubroutines, options.subroutines != 0);
  fw::DefineCheckBox(kSymbolEncoding, options.symbol_encoding != 0);
  fw::SetItemsProcedure(FeatureFileItemProc, {kLayoutAutomatic, kFeatureBrowse});
}

}  // namespace

bool AcceptableFeatureFile(const std::string& path) {
  if (path.size() < 4 || path.size() > kMaxFeaturePath || path.compare(path.size() - 4, 4, ".fea") != 0) return false;
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

bool RunFormatOptionsDialog(FormatFamily family, ObjRef font, GenerateFontsOptions& options) {
  OptionsState& s = FormatOptions();
  s = OptionsState{font, &options, CurrentGenerationRun().feature_path};
  int16_t ended = kCancel;
  switch (family) {
    case kFamilyOpenTypePS:
    case kFamilyTrueType:
      ended = fw::RunDefinedDialog(kFormatDialog, kOk, kCancel, ReadFormatOptions, [&] { DefineFormatOptions(options); });
      break;
    case kFamilyType1:
      ended = fw::RunDefinedDialog(kType1Dialog, kOk, kCancel, ReadType1Options, [&] {
        fw::DefineCheckBox(kIncludeHints, options.type1_hints != 0);
        fw::DefineCheckBox(kUseFlex, options.type1_flex != 0);
      });
      break;
    case kFamilyType3:
      ended = fw::RunDefinedDialog(kType3Dialog, kOk, kCancel, ReadType3Options, [&] {
        fw::DefineCheckBox(kAbsolute, options.type3_absolute != 0);
        fw::DefineCheckBox(kCompressed, options.type3_compressed != 0);
      });
      break;
    default: break;
  }
  s = OptionsState{};
  return ended == kOk;
}

}  // namespace generate
