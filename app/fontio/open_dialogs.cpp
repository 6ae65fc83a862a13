/*
 * Runs three modal dialogs for opening fonts and copies their answers back to the caller only on
 * OK. The two Multiple Master dialogs share one static record: the entry function resets and fills
 * it, the item definitions point into its strings, the item procedures consult it on events, and
 * the reading procedure stores the controls' values in it. The axis rows, with their linked slider
 * and number field, are common to both. Because the record is shared, only one of these two
 * dialogs can be open at a time.
 */
#include "app/fontio/open_dialogs.h"

#include <algorithm>
#include <cstdio>

#include "runtime/core/failure.h"
#include "ui/framework/dialogs/defined_dialog.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/dialog_types.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "winapi/controls/edit.h"

namespace fontio {
namespace fw = ui::framework;
namespace {

constexpr int32_t kInstanceDialog = 168, kMastersDialog = 301, kGlyphOutlinesDialog = 425;
// The master count and the check box kCustom have the same item numbers in both Multiple Master
// dialogs, so shared code can use them for either.
constexpr int16_t kOk = 1, kCancel = 2, kMasterNumber = 3, kMasterCount = 5, kCustom = 9;
constexpr int16_t kMasterList = 30, kSelectAll = 50;
// The range covers kMaxAxes rows of five items each, 10 to 29; a change to either number has to
// keep this in step with the row functions below.
constexpr int16_t kFirstAxisItem = 10, kLastAxisItem = 29;

// Items of axis row i.
constexpr int16_t NameItem(int i) { return int16_t(10 + 5 * i); }
// The slider of row 2 is item 21 and its field is item 22.
constexpr int16_t SliderItem(int i) { return int16_t(11 + 5 * i); }
constexpr int16_t FieldItem(int i) { return int16_t(12 + 5 * i); }
constexpr int16_t MaximumItem(int i) { return int16_t(13 + 5 * i); }
constexpr int16_t MinimumItem(int i) { return int16_t(14 + 5 * i); }

struct AxisRow {
  std::string name;
  int16_t min = 0, max = 1000, value = 500;
};

// What the open dialog shows and what its procedures need; text items keep pointers to these
// strings while the dialog runs.
struct Shown {
  // Tells the shared axis procedure which dialog it is serving.
  int32_t dialog = 0;
  int axisCount = 0;
  std::array<AxisRow, kMaxAxes> axes;
  // Kept here rather than in locals because the text items hold pointers to them.
  std::array<std::string, kMaxAxes> minimumTexts, maximumTexts;
  std::string masterCountText;
  std::vector<std::string> masterNames;
  bool allowAll = true;
  // Read when the default button is hit.
  int32_t master = 1;
  bool custom = false, all = false, intermediate = false;
  std::array<int32_t, kMaxAxes> values{};
  // One state per entry of masterNames, filled only when the masters are picked from the list.
  std::vector<int32_t> checked;
};

// The item and reading procedures are plain functions without a context argument, so they reach
// the dialog's data through this single instance.
Shown& Current() {
  static Shown shown;
  return shown;
}

bool IsAxisItem(int16_t item) { return item >= kFirstAxisItem && item <= kLastAxisItem; }

// The high word of an edit control's command is its notification code; testing for EN_CHANGE
// leaves out others, such as focus changes.
bool Typed() {
  const fw::DialogRecord* r = fw::CurrentDialogRecord();
  return r != nullptr && HIWORD(r->currentCommand) == EN_CHANGE;
}

// The instance dialog checks "Custom font" whenever an axis moves; the masters dialog leaves
// its check boxes alone.
void AxisMoved() {
  if (Current().dialog == kInstanceDialog) fw::SetDialogItemValue(kCustom, 1);
}

void AxisProcedure(int16_t event, int16_t item) {
  if (event != fw::kEventHit) return;
  // Undoes the item numbering: item 21 gives (21 - 10) / 5 = 2, and the comparisons below then
  // tell slider from field.
  const int row = (item - kFirstAxisItem) / 5;
  if (item == SliderItem(row)) {
    fw::SetDialogItemNumber(FieldItem(row), fw::GetSliderValue(item));
    fw::SelectAllItemText(FieldItem(row));
    AxisMoved();
  } else if (item == FieldItem(row) && Typed()) {
    int32_t value = 0;
    // Text that does not read as a number, such as an emptied field, leaves the slider where it
    // is, but still counts as a move of the axis.
    if (fw::ReadDialogItemNumber(item, &value)) fw::SetSliderValue(SliderItem(row), value);
    AxisMoved();
  }
}

void DefineAxisRows(const Shown& s) {
  for (int i = 0; i < s.axisCount; ++i) {
    const AxisRow& a = s.axes[i];
    fw::DefineTextItem(NameItem(i), a.name.c_str());
    // A page step is a twentieth of the range and at least 1: a range of 200 to 900 gives 35, and
    // 0 to 10 gives 1.
    const int16_t page = int16_t(std::max((a.max - a.min) / 20, 1));
    fw::DefineSlider(SliderItem(i), a.value, a.min, a.max, page);
    fw::DefineIntegerField(FieldItem(i), a.value, a.min, a.max);
    fw::DefineTextItem(MaximumItem(i), s.maximumTexts[i].c_str());
    fw::DefineTextItem(MinimumItem(i), s.minimumTexts[i].c_str());
    fw::SetItemsProcedure(AxisProcedure, {SliderItem(i), FieldItem(i)});
  }
}

void HideUnusedRows(const Shown& s) {
  // With two axes this hides items 20 to 29. With four the range starts at 30, past its end, and
  // names no axis item.
  fw::ShowDialogItemRange(false, NameItem(s.axisCount), kLastAxisItem);
}

// --- "MultiMaster Open" ------------------------------------------------------------------------

// The name right-aligned in a field of 20 characters, or of its own length from 19 on.
std::string PaddedName(const std::string& name) {
  const int width = name.size() >= 19 ? int(name.size()) : 20;
  char format[16];
  std::snprintf(format, sizeof format, "%%%ds", width);
  // The extra character is room for the terminating zero that snprintf writes; the resize below
  // drops it again.
  std::string out(size_t(width) + 1, '\0');
  std::snprintf(out.data(), out.size(), format, name.c_str());
  out.resize(size_t(width));
  return out;
}

void InstanceProcedure(int16_t event, int16_t item) {
  if (event == fw::kEventOpened) {
    // The procedure serves two items, so the opening work is tied to one of them to run for that
    // item alone.
    if (item == kMasterNumber) HideUnusedRows(Current());
    return;
  }
  if (event != fw::kEventHit) return;
  if (item == kMasterNumber && Typed()) {
    // Typing a master number withdraws the custom design, the counterpart of AxisMoved checking
    // the box.
    fw::SetDialogItemValue(kCustom, 0);
  } else if (item == kCustom) {
    const bool onAxis = IsAxisItem(fw::FocusedDialogItem());
    if (fw::GetCheckBox(kCustom) != 0) {
      // Focus already in an axis row stays there, so a user editing the third axis is not thrown
      // back to the first.
      if (!onAxis && Current().axisCount > 0) fw::FocusAndSelectItem(FieldItem(0));
    } else if (onAxis) {
      fw::FocusAndSelectItem(kMasterNumber);
    }
  }
}

// Copies the controls into the shared record, from which RunMMInstanceDialog takes them after OK.
// The axis fields are read even when the box is clear, and one unreadable number fails the whole
// reading.
bool ReadInstanceChoice(fw::DialogRecord*) {
  Shown& s = Current();
  if (!fw::ReadDialogItemNumber(kMasterNumber, &s.master)) return false;
  s.custom = fw::GetCheckBox(kCustom) != 0;
  for (int i = 0; i < s.axisCount; ++i) {
    if (!fw::ReadDialogItemNumber(FieldItem(i), &s.values[i])) return false;
  }
  return true;
}

// --- "Open Multiple Master" --------------------------------------------------------------------

std::vector<const char*> NamePointers(const Shown& s) {
  // The pointers stay valid only while masterNames is unchanged; the vector holding them has to
  // outlive the call it is passed to.
  std::vector<const char*> names;
  for (const std::string& n : s.masterNames) names.push_back(n.c_str());
  return names;
}

// Enables the list or the axis rows, as the two check boxes say.
void SettleMastersItems(bool moveFocus) {
  const Shown& s = Current();
  const bool all = fw::GetCheckBox(kSelectAll) != 0;
  const bool intermediate = fw::GetCheckBox(kCustom) != 0;
  if (all) {
    const std::vector<const char*> names = NamePointers(s);
    const std::vector<int32_t> states(names.size(), 1);
    // The list is filled again with every master checked. Clearing the box later only enables the
    // list, so the checks set here are not undone by this function.
    fw::SetCheckListItems(kMasterList, names.data(), states.data(), int(names.size()));
    fw::EnableDialogItem(kMasterList, false);
    fw::EnableDialogItemRange(false, kFirstAxisItem, kLastAxisItem);
    fw::EnableDialogItem(kCustom, false);
    return;
  }
  fw::EnableDialogItem(kCustom, true);
  // Picking masters and giving an intermediate design exclude each other, so exactly one of the
  // list and the axis rows is enabled here.
  fw::EnableDialogItem(kMasterList, !intermediate);
  fw::EnableDialogItemRange(intermediate, kFirstAxisItem, kLastAxisItem);
  if (!moveFocus) return;
  if (intermediate && s.axisCount > 0) {
    fw::FocusAndSelectItem(FieldItem(0));
  } else {
    fw::FocusDialogItem(kMasterList);
  }
}

void MastersProcedure(int16_t event, int16_t item) {
  if (event == fw::kEventOpened) {
    if (item != kCustom) return;
    const Shown& s = Current();
    HideUnusedRows(s);
    // With all four axes in use the next name item would be number 30, which is the master list,
    // so nothing may be collapsed then.
    if (s.axisCount < kMaxAxes) fw::CollapseDialogAt(NameItem(s.axisCount));
    if (!s.allowAll) {
      // The box is cleared before it is disabled, so that SettleMastersItems and the final reading
      // both see it as off.
      fw::SetCheckBox(kSelectAll, 0);
      fw::EnableDialogItem(kSelectAll, false);
    }
    // The initial enabling follows the check boxes as they now stand, without moving the focus
    // while the dialog opens.
    SettleMastersItems(false);
    return;
  }
  if (event == fw::kEventHit && (item == kCustom || item == kSelectAll)) SettleMastersItems(true);
}

bool ReadMastersChoice(fw::DialogRecord*) {
  Shown& s = Current();
  s.all = fw::GetCheckBox(kSelectAll) != 0;
  // Nothing else is read in this case, and ChooseMMMasters likewise returns before using the other
  // answers.
  if (s.all) return true;
  s.intermediate = fw::GetCheckBox(kCustom) != 0;
  if (!s.intermediate) {
    const std::vector<const char*> names = NamePointers(s);
    // GetCheckListStates writes through the pointer, so the vector needs its full size beforehand.
    s.checked.assign(names.size(), 0);
    fw::GetCheckListStates(kMasterList, names.data(), int(names.size()), s.checked.data());
    return true;
  }
  for (int i = 0; i < s.axisCount; ++i) {
    if (!fw::ReadDialogItemNumber(FieldItem(i), &s.values[i])) return false;
  }
  return true;
}

// --- running --------------------------------------------------------------------------------

void ShowCounts(Shown& s, int32_t masterCount) {
  // Has to run after the axes are filled and before the items are defined, as the items point to
  // the strings made here.
  char text[16];
  std::snprintf(text, sizeof text, "%2d", int(masterCount));
  s.masterCountText = text;
  for (int i = 0; i < s.axisCount; ++i) {
    s.minimumTexts[i] = std::to_string(s.axes[i].min);
    s.maximumTexts[i] = std::to_string(s.axes[i].max);
  }
}

// Runs a dialog whose items `define` declares; the dialog is torn down however it ends.
template <class Define>
int16_t RunOpenDialog(int32_t resource, fw::ValidateProc read, Define&& define) {
  return fw::RunDefinedDialog(resource, kOk, kCancel, read, define);
}

}  // namespace

bool RunMMInstanceDialog(const MMInstanceSetup& setup, MMInstanceChoice& choice) {
  Shown& s = Current();
  // Drops the previous run's answers and strings, which would otherwise show through in this one.
  s = Shown{};
  s.dialog = kInstanceDialog;
  s.axisCount = std::clamp(setup.axisCount, 0, kMaxAxes);
  for (int i = 0; i < s.axisCount; ++i) {
    const MMAxis& a = setup.axes[i];
    s.axes[i] = AxisRow{PaddedName(a.name), a.designMin, a.designMax, a.designValue};
  }
  ShowCounts(s, setup.masterCount);
  const int16_t answer = RunOpenDialog(kInstanceDialog, ReadInstanceChoice, [&] {
    fw::DefineTextItem(kMasterCount, s.masterCountText.c_str());
    // The upper bound is at least 1, so a setup without masters still gives the field an ordered
    // range.
    fw::DefineIntegerField(kMasterNumber, 1, 1, std::max(setup.masterCount, 1));
    fw::DefineCheckBox(kCustom, false);
    DefineAxisRows(s);
    fw::SetItemsProcedure(InstanceProcedure, {kMasterNumber, kCustom});
    fw::SetDialogStartFocus(kMasterNumber);
  });
  if (answer != kOk) return false;
  choice.master = s.master;
  choice.custom = s.custom;
  // Only the axes shown are written; design values beyond axisCount keep what the caller put
  // there.
  for (int i = 0; i < s.axisCount; ++i) choice.designValues[i] = s.values[i];
  return true;
}

GlyphOutlines ChooseGlyphOutlines() {
  constexpr int16_t kLow = 6, kHigh = 7;
  // Static so that the reading lambda can reach it without a capture and still convert to a plain
  // function pointer. It keeps its value between calls, hence the separate reset on the next line.
  static bool high = false;
  high = false;
  const int16_t answer = RunOpenDialog(
      kGlyphOutlinesDialog,
      [](fw::DialogRecord*) {
        high = fw::GetCheckBox(kHigh) != 0;
        return true;
      },
      [] { fw::DefineRadioGroup(kLow, kHigh, kLow); });
  if (answer != kOk) return GlyphOutlines::kCancel;
  return high ? GlyphOutlines::kHighResolution : GlyphOutlines::kLowResolution;
}

bool ChooseMMMasters(MMOpenRequest& request, bool allowAll) {
  Shown& s = Current();
  s = Shown{};
  s.dialog = kMastersDialog;
  s.allowAll = allowAll;
  s.axisCount = std::clamp<int>(request.axisCount, 0, kMaxAxes);
  for (int i = 0; i < s.axisCount; ++i) {
    AxisRow& a = s.axes[i];
    a.name = request.axisNames[i].substr(0, 31);
    // Clamping comes before the cast because converting a double outside the range of int16_t is
    // undefined; a fraction is cut off, so 350.7 becomes 350.
    a.min = int16_t(std::clamp(request.designMin[i], -32768.0, 32767.0));
    a.max = int16_t(std::clamp(request.designMax[i], -32768.0, 32767.0));
    // Taking the larger bound keeps std::clamp's limits in order when the maximum lies below the
    // minimum; the value is then the minimum.
    a.value = int16_t(std::clamp<double>(request.designValue[i], a.min, std::max(a.min, a.max)));
  }
  // The list shows no more names than both the count and the name vector allow, while the count
  // text still gives masterCount.
  const size_t masters = std::min<size_t>(request.masterCount, request.masterNames.size());
  s.masterNames.assign(request.masterNames.begin(), request.masterNames.begin() + long(masters));
  ShowCounts(s, request.masterCount);
  const int16_t answer = RunOpenDialog(kMastersDialog, ReadMastersChoice, [&] {
    fw::DefineTextItem(kMasterCount, s.masterCountText.c_str());
    fw::DefineCheckBox(kCustom, false);
    fw::DefineCheckBox(kSelectAll, false);
    fw::DefineCheckList(kMasterList, true);
    const std::vector<const char*> names = NamePointers(s);
    const std::vector<int32_t> states(names.size(), 0);
    fw::SetCheckListItems(kMasterList, names.data(), states.data(), int(names.size()));
    DefineAxisRows(s);
    fw::SetItemsProcedure(MastersProcedure, {kCustom, kSelectAll});
  });
  if (answer != kOk) return false;
  request.allMasters = s.all ? 1 : 0;
  // The intermediate flag, design values and selection in the request keep their former contents
  // here, so a caller has to test allMasters first.
  if (s.all) return true;
  request.intermediateDesign = s.intermediate ? 1 : 0;
  if (s.intermediate) {
    for (int i = 0; i < s.axisCount; ++i) request.designValue[i] = s.values[i];
  } else {
    // Stops at the capacity of the request's selection; entries past the listed masters are not
    // cleared.
    for (size_t m = 0; m < s.checked.size() && m < size_t(kMaxSelectableMasters); ++m) {
      request.masterSelected[m] = s.checked[m] != 0 ? 1 : 0;
    }
  }
  return true;
}

}  // namespace fontio
