/*
 * Runs the auto kern dialog and then the kerning itself. RunAutoKern shows a copy of the settings;
 * ReadAutoKernDialog parks font and record in Run() so that the ReadAnswer callback can reach
 * them, DefineItems fills the items, and ItemChanged with ApplyRules keeps visibility and enabling
 * in step with the choices. Only a confirmed dialog changes the caller's record, after which
 * AutoKernFont runs inside the command stack and progress wrappers. The pairs file lives outside
 * the record and is remembered between runs.
 */
#include "app/metrics/auto_kern_dialog.h"

#include <algorithm>

#include "app/documents/app_facts.h"
#include "app/metrics/auto_dialog_items.h"
#include "app/metrics/auto_run_progress.h"
#include "app/metrics/metrics_table.h"
#include "model/document/font_document.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/core/failure.h"
#include "ui/framework/dialogs/defined_dialog.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/file_dialogs/file_prompts.h"

namespace app::metrics {
namespace {

namespace fw = ui::framework;

constexpr int32_t kDialog = 150;
// A radio group is addressed by its first item and answers with the number of the chosen one. The
// settings store these numbers as they are (mode is 5 or 6), so renumbering an item changes the
// meaning of existing settings.
constexpr int16_t kKern = 1, kCancel = 2, kEasy = 5, kAdvanced = 6, kTabs = 7;
constexpr int16_t kPages[] = {196, 195, 197, 198};
constexpr int16_t kAsMany = 9, kNoMore = 10, kLimit = 11, kLimitLabel = 12, kLimitSpin = 63;
constexpr SpacingItems kSpacing{15, 16, 17, 18, 19};
constexpr int16_t kFromFile = 22, kFromLists = 23, kBrowse = 24, kFilePath = 60;
constexpr int16_t kFirstAll = 26, kFirstThese = 28, kFirstSelected = 29, kFirstText = 30;
constexpr int16_t kSecondAll = 32, kSecondThese = 34, kSecondSelected = 35, kSecondText = 36;
constexpr int16_t kHidden = 42, kDirection = 43, kFirstPairs = 45, kSpeed = 47, kTechnique = 49;
constexpr int16_t kWeight = 52, kWeightSpin = 61;
constexpr int16_t kChangeExisting = 54, kNumerals = 55, kNoLowerUpper = 56, kThreshold = 58, kThresholdSpin = 62;
constexpr int16_t kEasyChangeExisting = 59;
constexpr int16_t kFirstPairsList = 165, kSpeedList = 166, kTechniqueList = 167, kDirectionList = 168, kWeighted = 3;
// Fixed values carry 16 fraction bits: 100 << 16 is 100.0, and the threshold's bound is 32767.0.
constexpr Fixed kHundred = 100 << 16, kThresholdBound = 0x7FFF0000;

// Valid only while ReadAutoKernDialog runs; the record is borrowed from its caller.
struct DialogRun {
  ObjRef font = kNullObject;
  AutoKernSettings* record = nullptr;
};

DialogRun& Run() {
  static DialogRun run;
  return run;
}

// Not part of the settings: a file chosen with Browse stays chosen even if the dialog is then
// cancelled, until ForgetKernPairsFile clears it.
FileRef& PairsFile() {
  static FileRef file;
  return file;
}

bool Easy() { return fw::GetDialogItemNumber(kEasy) == kEasy; }

void ShowPairsFile() { fw::SetDialogItemText(kFilePath, PairsFile() ? MFileGetPathname(*PairsFile()) : ""); }

void ChooseKernPairsFile() {
  FileRef file = fw::PromptOpenMetricsFile();
  fw::BringDialogToTop();
  // Cancelling the prompt keeps the file chosen before.
  if (!file) return;
  PairsFile() = std::move(file);
  ShowPairsFile();
}

// Which items the mode, the tab and the choices show and enable.
void ApplyRules(int16_t event, int16_t item) {
  const bool easy = Easy();
  FitTabsToMode(kTabs, easy, 4);
  fw::ShowDialogItem(kEasyChangeExisting, easy);
  // Easy mode counts as tab 1, whose items are then the ones shown.
  const int16_t tab = easy ? 1 : fw::GetSelectedTab(kTabs);
  fw::ShowDialogItemRange(tab == 2, 22, 41);
  fw::ShowDialogItemRange(tab == 1, 9, 21);
  fw::ShowDialogItemRange(tab == 3, 43, 50);
  fw::ShowDialogItemRange(tab == 4, 54, 58);
  fw::ShowDialogItem(kHidden, false);
  const bool weighted = tab == 3 && fw::GetDialogItemNumber(kTechnique) == kWeighted;
  fw::EnableDialogItemRange(weighted, 51, 53);
  fw::EnableDialogItem(kWeightSpin, weighted);
  const bool glyphs = tab == 2;
  const bool from_file = fw::GetDialogItemNumber(kFromFile) == kFromFile;
  fw::EnableDialogItemRange(glyphs, kFromFile, kFromLists);
  fw::EnableDialogItem(kBrowse, glyphs && from_file);
  fw::EnableDialogItem(kFilePath, glyphs && from_file);
  // These ranges leave out the text fields 30 and 36, which also need their list set to "These"
  // and are handled just below.
  fw::EnableDialogItemRange(glyphs && !from_file, 25, 29);
  fw::EnableDialogItemRange(glyphs && !from_file, 31, 35);
  fw::EnableDialogItem(kFirstText, glyphs && !from_file && fw::GetDialogItemNumber(kFirstAll) == kFirstThese);
  fw::EnableDialogItem(kSecondText, glyphs && !from_file && fw::GetDialogItemNumber(kSecondAll) == kSecondThese);
  const bool limited = tab == 1 && fw::GetDialogItemNumber(kAsMany) == kNoMore;
  fw::EnableDialogItem(kLimit, limited);
  fw::EnableDialogItem(kLimitLabel, limited);
  fw::EnableDialogItem(kLimitSpin, limited);
  // The two "Change existing kerning pairs" boxes are one choice: the one shown leads.
  if (event == fw::kEventHit && (item == kEasyChangeExisting || item == kChangeExisting || item == kEasy ||
                                 item == kAdvanced)) {
    // The visible box is copied to the other one, so a switch of mode shows the same choice and
    // ReadAnswer may read whichever is visible.
    if (easy) {
      fw::SetCheckBox(kChangeExisting, fw::GetCheckBox(kEasyChangeExisting));
    } else {
      fw::SetCheckBox(kEasyChangeExisting, fw::GetCheckBox(kChangeExisting));
    }
  }
}

void ItemChanged(int16_t event, int16_t item) {
  // Of the opening events only the one for the tab control counts, so the first setup happens once
  // and not for each item.
  if (event == fw::kEventOpened && item != kTabs) return;
  if (event != fw::kEventOpened && event != fw::kEventHit) return;
  if (event == fw::kEventOpened) ShowPairsFile();
  if (event == fw::kEventHit && item == kBrowse) {
    ChooseKernPairsFile();
    return;
  }
  // Clicking into a glyph text picks the matching "These" choice. This comes before ApplyRules,
  // which reads that choice to enable the field.
  if (event == fw::kEventHit && item == kFirstText) fw::SetRadioGroup(kFirstAll, kFirstThese);
  if (event == fw::kEventHit && item == kSecondText) fw::SetRadioGroup(kSecondAll, kSecondThese);
  // No rule depends on the spacing items, so their events end here.
  if (SpacingItemHit(kSpacing, event, item)) return;
  ApplyRules(event, item);
  if (event == fw::kEventHit && item == kTechnique && fw::GetDialogItemNumber(kTechnique) == kWeighted) {
    // Done after ApplyRules, which has just enabled the weight field.
    fw::FocusAndSelectItem(kWeight);
  }
}

// Brings each stored choice into the range its item accepts, so a record with odd values still
// opens: a mode other than 6 shows as easy, and a tab of 9 becomes 4.
void DefineItems(const AutoKernSettings& s) {
  fw::DefineRadioGroup(kEasy, kAdvanced, s.mode == 6 ? kAdvanced : kEasy);
  fw::DefineTabControl(kTabs, std::clamp<int16_t>(s.tab, 1, 4), "AutoKernTabControl", kPages, 4);
  fw::DefineRadioGroup(kAsMany, kNoMore, s.limit_choice == kAsMany ? kAsMany : kNoMore);
  fw::DefineIntegerField(kLimit, std::clamp(s.pair_limit, 0, 100000), 0, 100000);
  fw::DefineSpinButtons(kLimitSpin, kLimit);
  fw::DefineValueLabel(kLimitLabel);
  DefineSpacingItems(kSpacing, s.spacing);
  fw::DefineRadioGroup(kFromFile, kFromLists, s.source == kFromFile ? kFromFile : kFromLists);
  fw::DefineButton(kBrowse);
  fw::DefineStaticItem(kFilePath);
  fw::DefineRadioGroup(kFirstAll, kFirstSelected, std::clamp<int16_t>(s.first_list, kFirstAll, kFirstSelected));
  fw::DefineRadioGroup(kSecondAll, kSecondSelected, std::clamp<int16_t>(s.second_list, kSecondAll, kSecondSelected));
  // One byte of the field is kept for the terminating zero.
  fw::DefineTextItemMaxLen(kFirstText, s.first_text, sizeof s.first_text - 1);
  fw::DefineTextItemMaxLen(kSecondText, s.second_text, sizeof s.second_text - 1);
  fw::LinkItemsToGroup(kFirstText, {kFirstThese});
  fw::LinkItemsToGroup(kSecondText, {kSecondThese});
  fw::DefinePopupList(kDirection, kDirectionList, std::clamp<int16_t>(s.direction, 1, 3));
  // A choice past the list (the default) shows its last entry.
  fw::DefinePopupList(kFirstPairs, kFirstPairsList, std::clamp<int16_t>(s.first_pairs, 1, 4));
  fw::DefinePopupList(kSpeed, kSpeedList, std::clamp<int16_t>(s.speed, 1, 2));
  fw::DefinePopupList(kTechnique, kTechniqueList, std::clamp<int16_t>(s.technique, 1, 3));
  fw::DefineFixedField(kWeight, s.weight_percent, 0, kHundred, 2);
  fw::SetDialogItemSuffix(kWeight, u"%");
  fw::DefineSpinButtons(kWeightSpin, kWeight);
  fw::DefineValueLabel(51);
  fw::LinkItemsToGroup(51, {kWeight});
  // The box asks the opposite of what is stored: it is ticked when keep_existing is 0. Both boxes
  // start out equal.
  fw::DefineCheckBox(kChangeExisting, s.keep_existing == 0);
  fw::DefineCheckBox(kEasyChangeExisting, s.keep_existing == 0);
  fw::DefineCheckBox(kNumerals, s.numerals != 0);
  fw::DefineCheckBox(kNoLowerUpper, s.no_lower_upper != 0);
  fw::DefineFixedField(kThreshold, s.threshold, 0, kThresholdBound, 2);
  fw::DefineSpinButtons(kThresholdSpin, kThreshold);
  fw::DefineValueLabel(57);
  fw::LinkItemsToGroup(57, {kThreshold});
  // Lists the items that ItemChanged handles or whose value ApplyRules reads. Speed, direction and
  // first pairs are absent because no rule looks at them; an item that gains a rule belongs here.
  fw::SetItemsProcedure(ItemChanged,
                        {kEasy, kAdvanced, kTabs, kAsMany, kNoMore, kSpacing.closer, kSpacing.normal, kSpacing.farther,
                         kSpacing.slider, kSpacing.field, kFromFile, kFromLists, kBrowse, kFirstAll, kFirstAll + 1,
                         kFirstThese, kFirstSelected, kFirstText, kSecondAll, kSecondAll + 1, kSecondThese,
                         kSecondSelected, kSecondText, kTechnique, kChangeExisting, kEasyChangeExisting});
}

// Fills a copy and stores it only at the end, so a number that cannot be read returns false with
// the record untouched.
bool ReadAnswer(fw::DialogRecord*) {
  DialogRun& run = Run();
  AutoKernSettings s = *run.record;
  const auto read = [](int16_t item) { return static_cast<int16_t>(fw::GetDialogItemNumber(item)); };
  int32_t weight = 0, threshold = 0, limit = 0;
  if (!fw::ReadDialogItemValue(kWeight, &weight) || !fw::ReadDialogItemValue(kThreshold, &threshold) ||
      !fw::ReadDialogItemValue(kLimit, &limit)) {
    return false;
  }
  s.weight_percent = weight;
  s.threshold = threshold;
  s.pair_limit = limit;
  s.mode = read(kEasy);
  // Confirming in easy mode stores tab 1 whatever tab was open in advanced mode before.
  s.tab = Easy() ? 1 : fw::GetSelectedTab(kTabs);
  s.first_list = read(kFirstAll);
  s.second_list = read(kSecondAll);
  s.technique = read(kTechnique);
  s.direction = read(kDirection);
  s.spacing = read(kSpacing.field);
  s.numerals = read(kNumerals) != 0;
  s.limit_choice = read(kAsMany);
  s.source = read(kFromFile);
  // The popup shows the default past its list as its last entry; an unchanged choice keeps it.
  const int16_t first_pairs = read(kFirstPairs);
  // A stored 9 is shown as 4; reading 4 back equals the clamped 9, so 9 stays. Choosing 2 differs
  // and is stored.
  if (first_pairs != std::clamp<int16_t>(s.first_pairs, 1, 4)) s.first_pairs = first_pairs;
  s.speed = read(kSpeed);
  // Reads the box of the current mode and turns it round again: unticked means keep the existing
  // pairs.
  s.keep_existing = read(Easy() ? kEasyChangeExisting : kChangeExisting) == 0;
  s.no_lower_upper = read(kNoLowerUpper) != 0;
  fw::GetDialogItemTextValidated(kFirstText, s.first_text, sizeof s.first_text);
  fw::GetDialogItemTextValidated(kSecondText, s.second_text, sizeof s.second_text);
  // Drops glyphs the font lacks, so the stored texts depend on the font the dialog was opened for.
  NormaliseGlyphListText(s.first_text, sizeof s.first_text, run.font);
  NormaliseGlyphListText(s.second_text, sizeof s.second_text, run.font);
  *run.record = s;
  return true;
}

}  // namespace

const FileRef& RememberedKernPairsFile() { return PairsFile(); }
void ForgetKernPairsFile() { PairsFile().reset(); }

// The record must stay alive until this returns, since ReadAnswer writes through the pointer kept
// in Run(). Clearing it afterwards leaves no pointer to a record that may be gone.
bool ReadAutoKernDialog(AutoKernSettings& record, ObjRef font) {
  DialogRun& run = Run();
  run = {font, &record};
  const int16_t ended = fw::RunDefinedDialog(kDialog, kKern, kCancel, ReadAnswer, [&] {
    DefineItems(record);
  });
  run = {};
  // Any ending other than the Kern button counts as a cancel.
  return ended == kKern;
}

bool RunAutoKern(ObjRef font, AutoKernSettings& record, bool initialised) {
  if (font == kNullObject) {
    WarningBeep();
    return false;
  }
  // Held to the end of the function, so the dialog and the kerning run both happen inside it.
  const EmUnitScope scales = FontEmScope(font);
  // The record changes only when the dialog is confirmed.
  AutoKernSettings shown = initialised ? record : AutoKernSettings{};
  if (!ReadAutoKernDialog(shown, font)) return false;
  // Stored before the run starts, so the confirmed settings stay even if the kerning does not
  // succeed.
  record = shown;
  AutoKernJob job;
  AutoKernJobInit(job, font);
  // The selection is looked up when the job asks for it, not when the job is set up.
  job.selection = [] { return documents::PeekAppFact(documents::Fact::kCharSelection); };
  const ObjRef document = TagObjectIfKnown(font, kTagDocument);
  // A font without a known document has no manager, and null is passed on in its place.
  const ObjRef manager = document != kNullObject ? QlmDocDM(document) : kNullObject;
  return WithFontCommandStack(manager, [&] {
    return WithRunProgress(job, kAutoKerningText, [&] {
      // The path is passed whichever source is chosen and is empty when no file is remembered; the
      // source itself travels in the record.
      return AutoKernFont(font, manager, record, job, PairsFile() ? MFileGetPathname(*PairsFile()) : std::string());
    });
  });
}

}  // namespace app::metrics
