/*
 * Shows the auto space dialog and runs auto spacing on the font with the confirmed settings.
 * RunAutoSpace gives the dialog a copy of the record, stores the answer when it is confirmed, then
 * prepares a job and runs it inside the font's command stack and the progress window. Within the
 * dialog, DefineItems fills the items, ItemChanged reacts to events and has ApplyRules show and
 * enable what fits, and ReadAnswer collects the result. These callbacks get no context argument,
 * so the font and the record reach ReadAnswer through the static DialogRun, which has to be filled
 * before the dialog starts.
 */
#include "app/metrics/auto_space_dialog.h"

#include <algorithm>

#include "app/documents/app_facts.h"
#include "app/metrics/auto_dialog_items.h"
#include "app/metrics/auto_run_progress.h"
#include "app/metrics/auto_kern_dialog.h"
#include "app/metrics/metrics_table.h"
#include "model/document/font_document.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/core/failure.h"
#include "ui/framework/dialogs/defined_dialog.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/item_kinds.h"

namespace app::metrics {
namespace {

namespace fw = ui::framework;

constexpr int32_t kDialog = 151;
constexpr int16_t kSpace = 1, kCancel = 2, kEasy = 5, kAdvanced = 6, kTabs = 7;
constexpr int16_t kPages[] = {230, 231, 232};
// The record stores the chosen radio items by these very numbers, as it does for the mode with 5
// and 6, so renumbering the items would change what saved settings mean.
constexpr int16_t kFirstAll = 10, kFirstThese = 12, kFirstSelected = 13, kFirstText = 14;
constexpr int16_t kSecondAll = 16, kSecondThese = 18, kSecondSelected = 19, kSecondText = 20;
constexpr SpacingItems kSpacing{21, 22, 23, 24, 25};
constexpr int16_t kNumerals = 28, kAdjustLeft = 29, kNegativeRight = 30, kThreshold = 32, kThresholdSpin = 52;
constexpr int16_t kDirection = 33, kTechnique = 35, kWeight = 38, kWeightSpin = 51;
constexpr int16_t kTechniqueList = 167, kDirectionList = 168, kWeighted = 3;
// Both are 16.16 values: 100 percent, and 32767 as the largest threshold.
constexpr Fixed kHundred = 100 << 16, kThresholdBound = 0x7FFF0000;

struct DialogRun {
  ObjRef font = kNullObject;
  AutoSpaceSettings* record = nullptr;
};

DialogRun& Run() {
  static DialogRun run;
  return run;
}

// A radio group is read through its first item and answers the number of the chosen one, so 5
// means easy and 6 advanced.
bool Easy() { return fw::GetDialogItemNumber(kEasy) == kEasy; }

// Which items the mode, the tab and the choices show and enable.
void ApplyRules() {
  const bool easy = Easy();
  FitTabsToMode(kTabs, easy, 3);
  // Easy mode counts as tab 1, the spacing page, whatever the tab control last showed.
  const int16_t tab = easy ? 1 : fw::GetSelectedTab(kTabs);
  fw::ShowDialogItemRange(tab == 2, 9, 20);
  fw::ShowDialogItemRange(tab == 1, 21, 27);
  fw::ShowDialogItemRange(tab == 3, 28, 36);
  const bool weighted = tab == 3 && fw::GetDialogItemNumber(kTechnique) == kWeighted;
  fw::EnableDialogItemRange(weighted, 37, 39);
  // The spin buttons are item 51, outside the range 37 to 39, and need a call of their own.
  fw::EnableDialogItem(kWeightSpin, weighted);
  fw::EnableDialogItem(kFirstText, tab == 2 && fw::GetDialogItemNumber(kFirstAll) == kFirstThese);
  fw::EnableDialogItem(kSecondText, tab == 2 && fw::GetDialogItemNumber(kSecondAll) == kSecondThese);
}

void ItemChanged(int16_t event, int16_t item) {
  // Of the opened events only the tab control's goes on, so the rules are not applied again for
  // other items as the dialog opens.
  if (event == fw::kEventOpened && item != kTabs) return;
  if (event != fw::kEventOpened && event != fw::kEventHit) return;
  // A click in a text field also picks the radio button it belongs to. This has to come before
  // ApplyRules, which enables the field by that choice.
  if (event == fw::kEventHit && item == kFirstText) fw::SetRadioGroup(kFirstAll, kFirstThese);
  if (event == fw::kEventHit && item == kSecondText) fw::SetRadioGroup(kSecondAll, kSecondThese);
  if (SpacingItemHit(kSpacing, event, item)) return;
  ApplyRules();
  // Comes after ApplyRules, which has just enabled the weight field that now takes the focus.
  if (event == fw::kEventHit && item == kTechnique && fw::GetDialogItemNumber(kTechnique) == kWeighted) {
    fw::FocusAndSelectItem(kWeight);
  }
}

void DefineItems(const AutoSpaceSettings& s) {
  fw::DefineRadioGroup(kEasy, kAdvanced, s.mode == 6 ? kAdvanced : kEasy);
  fw::DefineTabControl(kTabs, std::clamp<int16_t>(s.tab, 1, 3), "AutoSpaceTabControl", kPages, 3);
  // Clamping keeps a stored number outside the group from leaving it without a valid choice: 27
  // would show as 13.
  fw::DefineRadioGroup(kFirstAll, kFirstSelected, std::clamp<int16_t>(s.first_list, kFirstAll, kFirstSelected));
  fw::DefineRadioGroup(kSecondAll, kSecondSelected, std::clamp<int16_t>(s.second_list, kSecondAll, kSecondSelected));
  // One character less than the array holds, which leaves room for the ending zero.
  fw::DefineTextItemMaxLen(kFirstText, s.first_text, sizeof s.first_text - 1);
  fw::DefineTextItemMaxLen(kSecondText, s.second_text, sizeof s.second_text - 1);
  fw::LinkItemsToGroup(kFirstText, {kFirstThese});
  fw::LinkItemsToGroup(kSecondText, {kSecondThese});
  DefineSpacingItems(kSpacing, s.spacing);
  fw::DefineCheckBox(kNumerals, s.numerals != 0);
  fw::DefineCheckBox(kAdjustLeft, s.adjust_left != 0);
  fw::DefineCheckBox(kNegativeRight, s.allow_negative_right != 0);
  fw::DefineFixedField(kThreshold, s.threshold, 0, kThresholdBound, 2);
  fw::DefineSpinButtons(kThresholdSpin, kThreshold);
  fw::DefineValueLabel(31);
  fw::LinkItemsToGroup(31, {kThreshold});
  fw::DefinePopupList(kDirection, kDirectionList, std::clamp<int16_t>(s.direction, 1, 3));
  fw::DefinePopupList(kTechnique, kTechniqueList, std::clamp<int16_t>(s.technique, 1, 3));
  fw::DefineFixedField(kWeight, s.weight_percent, 0, kHundred, 2);
  fw::SetDialogItemSuffix(kWeight, u"%");
  fw::DefineSpinButtons(kWeightSpin, kWeight);
  fw::DefineValueLabel(37);
  fw::LinkItemsToGroup(37, {kWeight});
  // The threshold, weight, direction and check boxes are not listed: no rule here depends on them,
  // and ReadAnswer picks them up at the end.
  fw::SetItemsProcedure(ItemChanged, {kEasy, kAdvanced, kTabs, kTechnique, kSpacing.closer, kSpacing.normal,
                                      kSpacing.farther, kSpacing.slider, kSpacing.field, kFirstAll, kFirstAll + 1,
                                      kFirstThese, kFirstSelected, kFirstText, kSecondAll, kSecondAll + 1,
                                      kSecondThese, kSecondSelected, kSecondText});
}

bool ReadAnswer(fw::DialogRecord*) {
  DialogRun& run = Run();
  // Works on a copy that replaces the record in one step at the end, so an unreadable weight or
  // threshold leaves the record untouched.
  AutoSpaceSettings s = *run.record;
  const auto read = [](int16_t item) { return static_cast<int16_t>(fw::GetDialogItemNumber(item)); };
  int32_t weight = 0, threshold = 0;
  if (!fw::ReadDialogItemValue(kWeight, &weight) || !fw::ReadDialogItemValue(kThreshold, &threshold)) return false;
  s.weight_percent = weight;
  s.threshold = threshold;
  s.mode = read(kEasy);
  s.tab = Easy() ? 1 : fw::GetSelectedTab(kTabs);
  s.first_list = read(kFirstAll);
  s.second_list = read(kSecondAll);
  s.technique = read(kTechnique);
  s.direction = read(kDirection);
  s.spacing = read(kSpacing.field);
  s.numerals = read(kNumerals) != 0;
  s.adjust_left = read(kAdjustLeft) != 0;
  s.allow_negative_right = read(kNegativeRight) != 0;
  fw::GetDialogItemTextValidated(kFirstText, s.first_text, sizeof s.first_text);
  fw::GetDialogItemTextValidated(kSecondText, s.second_text, sizeof s.second_text);
  // Has to follow the reading of the texts, since it works on the stored text in place.
  NormaliseGlyphListText(s.first_text, sizeof s.first_text, run.font);
  NormaliseGlyphListText(s.second_text, sizeof s.second_text, run.font);
  *run.record = s;
  return true;
}

}  // namespace

bool ReadAutoSpaceDialog(AutoSpaceSettings& record, ObjRef font) {
  DialogRun& run = Run();
  run = {font, &record};
  const int16_t ended = fw::RunDefinedDialog(kDialog, kSpace, kCancel, ReadAnswer, [&] { DefineItems(record); });
  run = {};
  return ended == kSpace;
}

bool RunAutoSpace(ObjRef font, AutoSpaceSettings& record, bool initialised) {
  if (font == kNullObject) {
    WarningBeep();
    return false;
  }
  // Held until the function returns, so that the dialog and the run both fall within it.
  const EmUnitScope scales = FontEmScope(font);
  // The pairs file auto kern remembers is forgotten by a run of auto space, however it ends.
  struct Forget {
    // Cancelling the dialog forgets the file as well; only the return for a missing font comes too
    // early for that.
    ~Forget() { ForgetKernPairsFile(); }
  } forget;
  // The record changes only when the dialog is confirmed.
  AutoSpaceSettings shown = initialised ? record : AutoSpaceSettings{};
  if (!ReadAutoSpaceDialog(shown, font)) return false;
  // Stored before the run starts, so the confirmed settings remain even if the run fails or is
  // cancelled.
  record = shown;
  AutoKernJob job;
  AutoKernJobInit(job, font);
  // Set after AutoKernJobInit, which would otherwise reset it. The selection is looked up when a
  // list asks for it, not here.
  job.selection = [] { return documents::PeekAppFact(documents::Fact::kCharSelection); };
  const ObjRef document = TagObjectIfKnown(font, kTagDocument);
  const ObjRef manager = document != kNullObject ? QlmDocDM(document) : kNullObject;
  // The command stack goes outermost, so it is still in place when the progress window closes.
  // With a null manager the run simply goes ahead without it.
  return WithFontCommandStack(manager, [&] {
    return WithRunProgress(job, kAutoSpacingText, [&] { return AutoSpaceFont(font, manager, record, job); });
  });
}

}  // namespace app::metrics
