// The Recommendations page of the font information dialog: a list of eighteen kinds of
// treatment and, beside it, the pane of the chosen kind with its state popup and limits.
#include <string>
#include <vector>

#include "app/fontwindow/font_info_working.h"
#include "app/fontwindow/font_recommendations.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "winapi/controls/listbox.h"
#include "winapi/user.h"

namespace fontwindow::font_info {
namespace fw = ui::framework;

namespace {

// Row n of the list shows pane kFirstPane + n, so 2008 to 2025 follow the list's order. kPaneCount
// must equal the number of entries in Panes(), since the panes are made and shown by count while
// their fields come from the table.
constexpr int16_t kKindList = 700, kPanePlace = 701, kFirstPane = 2008, kPaneCount = 18;
constexpr int16_t kStateList = 501;
constexpr int16_t kFirstRadio = 841, kLastRadio = 843;
// The three radio buttons stand for codes in steps of one from here: 841 is 32, 842 is 33 and 843
// is 34.
constexpr uint16_t kFirstThresholdCode = 32;  // UNKERN_BELOW_67_POINTS

enum class FieldKind { kInteger, kHundredths, kCheck, kText };
struct PaneField {
  int16_t item;
  uint16_t code;
  FieldKind kind;
};
// One entry drives everything for a kind: DefineRecommendationItems fills the controls from it,
// Dependants enables them by it and ReadRecommendations writes them back by it.
struct Pane {
  int kind;
  int16_t popup;
  std::vector<PaneField> fields;  // in the order they are written
  bool threshold_radios = false;
};

using enum FieldKind;
// In the list's order, which is also the order the kinds are written back in.
const std::vector<Pane>& Panes() {
  // A numeric field needs its spin buttons at item + 1, so 711 leaves 712 free. The table is built
  // on the first call and never changes, which keeps the pointers from PaneOfPopup valid.
  static const std::vector<Pane> panes = {
      {1, 710, {{711, 35, kInteger}, {713, 36, kInteger}}},
      {2, 720, {{721, 3, kInteger}}},
      {6, 730, {{731, 8, kCheck}}},
      {7, 740, {{741, 7, kCheck}}},
      {8, 750, {{751, 10, kInteger}, {753, 9, kInteger}}},
      {9, 760, {{761, 11, kInteger}, {763, 12, kInteger}}},
      {10, 770, {{771, 13, kInteger}, {773, 14, kHundredths}, {775, 15, kInteger}}},
      {11, 780, {{787, 16, kInteger}, {785, 17, kInteger}, {783, 18, kInteger}, {781, 19, kInteger},
                 {795, 20, kInteger}, {793, 21, kInteger}, {791, 22, kInteger}, {789, 23, kInteger}}},
      {12, 800, {{801, 24, kCheck}}},
      {13, 810, {{811, 25, kHundredths}}},
      {14, 820, {{821, 26, kInteger}}},
      {15, 830, {{831, 28, kInteger}, {833, 29, kInteger}, {835, 30, kInteger}}},
      {16, 840, {{844, 32, kInteger}, {846, 33, kInteger}, {848, 34, kInteger}}, true},
      {17, 850, {{851, 27, kCheck}}},
      {18, 860, {{861, 2, kCheck}}},
      {3, 870, {{871, 4, kText}}},
      {4, 880, {{881, 6, kText}}},
      {5, 890, {{891, 5, kText}}},
  };
  return panes;
}

// The list's choice, kept until the program ends.
int16_t& LastChoice() {
  static int16_t choice = 0;
  return choice;
}

// Falls back to row 0 when the list has no window or no selected row, because LB_GETCURSEL then
// answers LB_ERR, which is no usable pane index.
int16_t ListSelection() {
  const HWND list = fw::DialogItemWindow(kKindList);
  const LRESULT row = list != nullptr ? SendMessageW(list, LB_GETCURSEL, 0, 0) : LB_ERR;
  return row == LB_ERR ? 0 : static_cast<int16_t>(row);
}

void ShowPane(int16_t row) {
  for (int16_t i = 0; i < kPaneCount; ++i) fw::ShowDialogPane(static_cast<int16_t>(kFirstPane + i), i == row);
}

// Collects the items that follow the state popup. For kind 1 that is 711, 712, 713 and 714; check
// boxes and text fields have no spin buttons and add only themselves.
std::vector<int> Dependants(const Pane& pane) {
  std::vector<int> items;
  if (pane.threshold_radios) {
    for (int16_t r = kFirstRadio; r <= kLastRadio; ++r) items.push_back(r);
  }
  for (const PaneField& f : pane.fields) {
    items.push_back(f.item);
    if (f.kind == kInteger || f.kind == kHundredths) items.push_back(f.item + 1);
  }
  return items;
}

const Pane* PaneOfPopup(int16_t popup) {
  for (const Pane& pane : Panes()) {
    if (pane.popup == popup) return &pane;
  }
  return nullptr;
}

// Serves both the list and the state popups. For a popup the event is not looked at, so whatever
// event arrives sets the enabled state again from the current selection.
void RecommendationsItemChanged(int16_t event, int16_t item) {
  if (item == kKindList) {
    if (event != fw::kEventOpened && event != fw::kEventHit) return;
    const int16_t row = ListSelection();
    // A second hit on the row already on view would only hide and show the same panes again. The
    // opening event skips this test, as a pane must be shown then even though the row equals
    // LastChoice().
    if (event == fw::kEventHit && row == LastChoice() && fw::DialogItemVisible(static_cast<int16_t>(kFirstPane + row))) return;
    ShowPane(row);
    LastChoice() = row;
    return;
  }
  if (const Pane* pane = PaneOfPopup(item)) {
    // Only the third entry of the state popup goes with editable values; any other choice disables
    // the pane's fields, spin buttons and radios.
    const bool on = fw::GetPopupSelection(item) == 3;
    for (int dependant : Dependants(*pane)) fw::EnableDialogItem(static_cast<int16_t>(dependant), on);
  }
}

void DefineField(const epar::Document* document, int kind, const PaneField& f) {
  switch (f.kind) {
    case kInteger: {
      // Values and limits are fixed-point numbers with 16 fraction bits, so the shift leaves the
      // whole part: 786432 shows as 12. A kHundredths field passes the unshifted number on and
      // shows two decimals.
      const RecommendationValue v = GetRecommendationValue(document, kind, f.code);
      fw::DefineIntegerField(f.item, v.value >> 16, v.minimum >> 16, v.maximum >> 16);
      fw::DefineSpinButtons(static_cast<int16_t>(f.item + 1), f.item);
      break;
    }
    case kHundredths: {
      const RecommendationValue v = GetRecommendationValue(document, kind, f.code);
      fw::DefineFixedField(f.item, v.value, v.minimum, v.maximum, 2);
      fw::DefineSpinButtons(static_cast<int16_t>(f.item + 1), f.item);
      break;
    }
    case kCheck:
      fw::DefineCheckBox(f.item, (GetRecommendationValue(document, kind, f.code).value >> 16) != 0);
      break;
    case kText: {
      const std::string text = GetRecommendationText(document, kind, f.code);
      fw::DefineTextItemMaxLen(f.item, text.c_str(), static_cast<int32_t>(kRecommendationTextLimit));
      break;
    }
  }
}

}  // namespace

void DefineRecommendationItems() {
  // This copy only fills the controls and lives until the function returns. The working copy that
  // will be stored is loaded separately in ReadRecommendations.
  const auto document = LoadFontLicenceDocument(Run().font);
  std::vector<int> procedure_items = {kKindList};
  // The panes first: their items' controls exist once the panes are made.
  for (int16_t i = 0; i < kPaneCount; ++i) fw::DefinePane(static_cast<int16_t>(kFirstPane + i), kFirstPane + i, kPanePlace);
  for (const Pane& pane : Panes()) {
    fw::DefinePopupList(pane.popup, kStateList, RecommendationState(document.get(), pane.kind));
    for (const PaneField& f : pane.fields) DefineField(document.get(), pane.kind, f);
    if (pane.threshold_radios) {
      // The chosen threshold is stored as its own value code, as the metadata's range table
      // for the pair-kerning threshold expects.
      const RecommendationValue v = GetRecommendationValue(document.get(), pane.kind, kUnkernBelowCode);
      // A stored 33 gives 33 - 32 = 1 and so radio 842. Without a stored value the first radio is
      // chosen, and the clamp keeps an unexpected code such as 40 on the last one, 843.
      const int32_t code = v.found ? v.value >> 16 : kFirstThresholdCode;
      const int16_t radio = static_cast<int16_t>(kFirstRadio + std::clamp<int32_t>(code - kFirstThresholdCode, 0, 2));
      fw::DefineRadioGroup(kFirstRadio, kLastRadio, radio);
    }
    procedure_items.push_back(pane.popup);
  }
  fw::DefineListBoxFromList(kKindList, 0, "FontInfoRecommendationsList");
  // Row 0 is the starting choice each time the items are defined, whichever row was chosen when
  // the dialog was last used.
  LastChoice() = 0;
  for (int item : procedure_items) fw::SetItemsProcedure(RecommendationsItemChanged, {item});
}

// Reads every pane, not just the visible one, into a freshly loaded document. It has to run while
// the dialog's controls can still be read; nothing reaches the font until ApplyRecommendations.
void ReadRecommendations() {
  Working& w = Run();
  w.recommendations = LoadFontLicenceDocument(w.font);
  epar::Document* document = w.recommendations.get();
  for (const Pane& pane : Panes()) {
    // A false result means the pane's values are not to be written, so its radios and fields are
    // passed over and the loop goes on to the next kind.
    if (!SetRecommendationState(document, pane.kind, fw::GetPopupSelection(pane.popup))) continue;
    if (pane.threshold_radios) {
      const int32_t chosen = fw::GetDialogItemValue(kFirstRadio) - kFirstRadio;
      // Reverses the mapping used when the radios were defined: 843 gives 2, then code 34, stored
      // as 34 << 16 = 2228224.
      SetRecommendationValue(document, pane.kind, kUnkernBelowCode,
                             static_cast<Fixed>((kFirstThresholdCode + std::clamp(chosen, 0, 2)) << 16));
    }
    for (const PaneField& f : pane.fields) {
      switch (f.kind) {
        case kInteger:
        case kHundredths: {
          int32_t value = 0;
          fw::ReadDialogItemValue(f.item, &value);
          // The counterpart of DefineField: a whole number moves back into the upper 16 bits,
          // which hold at most 32767, while a kHundredths value is already in fixed-point form.
          SetRecommendationValue(document, pane.kind, f.code, f.kind == kInteger ? value << 16 : value);
          break;
        }
        case kCheck:
          SetRecommendationValue(document, pane.kind, f.code, (fw::GetCheckBox(f.item) == 1 ? 1 : 0) << 16);
          break;
        case kText:
          SetRecommendationText(document, pane.kind, f.code, FieldText(f.item));
          break;
      }
    }
  }
}

void ApplyRecommendations() {
  Working& w = Run();
  // Without an earlier ReadRecommendations there is no working document, and the font is left as
  // it is.
  if (w.recommendations) StoreFontLicenceDocument(w.font, w.recommendations);
}

}  // namespace fontwindow::font_info
