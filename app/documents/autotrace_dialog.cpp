#include "app/documents/autotrace_dialog.h"

#include "ui/framework/dialogs/defined_dialog.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/dialog_types.h"
#include "ui/framework/dialogs/item_kinds.h"

namespace fw = ui::framework;

namespace {

constexpr int16_t kTrace = 1, kCancel = 2;
constexpr int16_t kEasyRadio = 4, kAdvancedRadio = 5;
constexpr int16_t kCurveFitSlider = 6, kCurveFitField = 7;
constexpr int16_t kPresetList = 12;
constexpr int16_t kLevelSliders[5] = {16, 19, 22, 25, 28};
constexpr int16_t kFlatBox = 30, kExtremaBox = 31;
constexpr int16_t kEasyText = 35, kCleanUpLabel = 36, kSeparator = 39;
constexpr int16_t kPresetNames = 194;

int16_t FieldOf(int16_t slider) { return static_cast<int16_t>(slider + 1); }

// The full layout recorded when the dialog opens, and the mode it shows now.
struct DialogLayout {
  int easyShrink = 0;  // how much shorter the Easy layout is
  bool easy = false;
  AutotraceOptions answer;
};

DialogLayout& Layout() {
  static DialogLayout layout;
  return layout;
}

void ShowMode(bool easy) {
  DialogLayout& l = Layout();
  fw::ShowDialogItemRange(!easy, kPresetList, kExtremaBox);
  fw::ShowDialogItem(kCleanUpLabel, !easy);
  fw::ShowDialogItemRange(easy, kCurveFitSlider, 11);
  fw::ShowDialogItem(kEasyText, easy);
  if (easy == l.easy) return;
  const int dy = easy ? -l.easyShrink : l.easyShrink;
  fw::GrowDialogBy(0, dy);
  for (int16_t item : {kTrace, kCancel, kSeparator}) fw::MoveDialogItemBy(item, 0, dy);
  l.easy = easy;
}

void StoreCustom() {
  AutotraceOptions& c = AutotraceCustom().options;
  for (int i = 0; i < 5; ++i) c.levels[i] = static_cast<int16_t>(fw::GetDialogItemValue(kLevelSliders[i]));
  c.flatAsStraight = fw::GetDialogItemValue(kFlatBox) != 0;
  c.findExtrema = fw::GetDialogItemValue(kExtremaBox) != 0;
}

void ShowPreset(int16_t preset) {
  const AutotraceOptions& c = AutotraceCustom().options;
  const AutotracePreset p = BuiltInPreset(preset).value_or(AutotracePreset{c.levels, c.flatAsStraight, c.findExtrema});
  for (int i = 0; i < 5; ++i) {
    fw::SetDialogItemValue(kLevelSliders[i], p.levels[i]);
    fw::SetDialogItemValue(FieldOf(kLevelSliders[i]), p.levels[i]);
  }
  fw::SetDialogItemValue(kFlatBox, p.flatAsStraight);
  fw::SetDialogItemValue(kExtremaBox, p.findExtrema);
}

void MakeCustom() {
  fw::SetPopupSelection(kPresetList, kPresetCustom);
  StoreCustom();
}

void OpenLayout(bool easy);

void ItemChanged(int16_t event, int16_t item) {
  if (event == fw::kEventOpened) {
    if (item == kEasyRadio) OpenLayout(fw::GetDialogItemValue(kEasyRadio) != kAdvancedRadio);
    return;
  }
  if (event != fw::kEventHit) return;
  if (item == kEasyRadio || item == kAdvancedRadio) {
    ShowMode(item == kEasyRadio);
  } else if (item == kCurveFitSlider) {
    fw::SetDialogItemValue(kCurveFitField, fw::GetDialogItemValue(kCurveFitSlider));
  } else if (item == kCurveFitField) {
    fw::SetDialogItemValue(kCurveFitSlider, fw::GetDialogItemValue(kCurveFitField));
  } else if (item == kPresetList) {
    ShowPreset(fw::GetPopupSelection(kPresetList));
  } else if (item == kFlatBox || item == kExtremaBox) {
    MakeCustom();
  } else {
    for (int16_t slider : kLevelSliders) {
      if (item == slider) {
        fw::SetDialogItemValue(FieldOf(slider), fw::GetDialogItemValue(slider));
        MakeCustom();
      } else if (item == FieldOf(slider) && fw::GetDialogItemValue(item) != fw::GetDialogItemValue(slider)) {
        fw::SetDialogItemValue(slider, fw::GetDialogItemValue(item));
        MakeCustom();
      }
    }
  }
}

bool ReadAnswer(fw::DialogRecord*) {
  AutotraceOptions& o = Layout().answer;
  o.mode = fw::GetDialogItemValue(kEasyRadio) == kAdvancedRadio ? kAutotraceAdvanced : kAutotraceEasy;
  o.curveFit = static_cast<int16_t>(fw::GetDialogItemValue(kCurveFitSlider));
  o.preset = fw::GetPopupSelection(kPresetList);
  const AutotraceOptions& c = AutotraceCustom().options;
  o.levels = c.levels;
  o.flatAsStraight = c.flatAsStraight;
  o.findExtrema = c.findExtrema;
  return true;
}

// Records the full layout, then shows the mode the options ask for.
void OpenLayout(bool easy) {
  RECT text{}, lastBox{};
  fw::GetDialogItemRect(kEasyText, &text);
  fw::GetDialogItemRect(kExtremaBox, &lastBox);
  // The Easy layout ends below the text as far as the full one ends below the last switch.
  Layout().easyShrink = lastBox.bottom - text.bottom;
  Layout().easy = false;
  ShowMode(easy);
}

}  // namespace

bool AutotraceDialog(AutotraceOptions* options, bool keep) {
  if (!keep) *options = AutotraceOptions{};
  const AutotraceOptions o = *options;
  Layout() = DialogLayout{};
  const int16_t answer = fw::RunDefinedDialog(kAutotraceDialog, kTrace, kCancel, ReadAnswer, [&] {
    fw::DefineButton(kTrace);
    fw::DefineRadioGroup(kEasyRadio, kAdvancedRadio, o.mode == kAutotraceAdvanced ? kAdvancedRadio : kEasyRadio);
    fw::DefineSlider(kCurveFitSlider, o.curveFit, 1, 10, 1);
    fw::DefineIntegerField(kCurveFitField, o.curveFit, 1, 10);
    fw::DefinePopupList(kPresetList, kPresetNames, o.preset);
    const AutotraceOptions& c = AutotraceCustom().options;
    const AutotracePreset shown =
        BuiltInPreset(o.preset).value_or(AutotracePreset{c.levels, c.flatAsStraight, c.findExtrema});
    for (int i = 0; i < 5; ++i) {
      fw::DefineSlider(kLevelSliders[i], shown.levels[i], 1, 10, 1);
      fw::DefineIntegerField(FieldOf(kLevelSliders[i]), shown.levels[i], 1, 10);
    }
    fw::DefineCheckBox(kFlatBox, shown.flatAsStraight != 0);
    fw::DefineCheckBox(kExtremaBox, shown.findExtrema != 0);
    fw::SetItemsProcedure(ItemChanged, {kEasyRadio, kAdvancedRadio, kCurveFitSlider, kCurveFitField, kPresetList,
                                        16, 17, 19, 20, 22, 23, 25, 26, 28, 29, kFlatBox, kExtremaBox});
  });
  if (answer != kTrace) return false;
  *options = Layout().answer;
  return true;
}
