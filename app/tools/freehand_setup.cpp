/*
 * Runs the freehand setup dialog and writes the preference record only when it ends with OK.
 * FreehandEditParms loads a static working copy, defines the items from it and runs the dialog.
 * While it is open, FreehandItemProc keeps enabled items, pictures and ranges in step with the
 * boxes and the least width. ReadSettings then brings the items back into the working copy, which
 * is stored after the dialog is torn down.
 */
#include "app/tools/freehand_setup.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "app/tools/button_pictures.h"
#include "app/tools/free_draw_settings.h"
#include "runtime/core/failure.h"
#include "runtime/core/preferences.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"

namespace app::tools {
namespace fw = ui::framework;
namespace {

constexpr int16_t kOk = 1, kCancel = 2;
constexpr int16_t kLastCap = 19, kLastJoin = 23;
constexpr size_t kSwitchesOffset = 16;
constexpr Fixed kOne = 1 << 16, kWidthMax = 999 << 16, kSpan = 1000 << 16, kAngleMax = 360 << 16;

// Ties a number field to its spin buttons and to its place in the settings.
struct FieldRow {
  int16_t item, arrows;
  size_t value;  // index into the settings' values
};
// The limits table in FreehandEditParms is indexed by row, so its rows must keep this order.
constexpr FieldRow kFields[] = {{kFreehandPenAngle, 32, 0}, {kFreehandPenWidth, 28, 1}, {kFreehandMinimum, 10, 2},
                                {kFreehandMaximum, 14, 3}};

// Static because ReadSettings is handed only the dialog record and has no other way to reach the
// settings being edited.
FreeDrawSettings& Working() {
  static FreeDrawSettings settings;
  return settings;
}

// The greatest width's range follows the least: from one unit above it to 1000 above it.
void FollowMinimum() {
  // The field may hold an unfinished or out-of-range entry while the user types, so it is clamped
  // first. A least width of 20 gives the greatest a range of 21 to 1020.
  const Fixed minimum = std::clamp(fw::ReadDialogItemUnchecked(kFreehandMinimum), kOne, kWidthMax);
  fw::SetFixedItemRange(kFreehandMaximum, minimum + kOne, minimum + kSpan);
}

void FreehandItemProc(int16_t event, int16_t item) {
  if (event == fw::kEventClosing) {
    // One closing event, that of the first cap item, frees the cap and join pictures together.
    if (item == kFreehandFirstCap) FreeCapJoinPictures(kFreehandFirstCap, kFreehandFirstJoin);
    return;
  }
  // Opening is treated like a click, so the items start out matching their check boxes.
  if (event != fw::kEventOpened && event != fw::kEventHit) return;
  if (item == kFreehandPressure) {
    const bool on = fw::GetCheckBox(kFreehandPressure) != 0;
    // Items 8 to 23 cover both width fields with their arrows, and the cap and join buttons.
    fw::EnableDialogItemRange(on, 8, kLastJoin);
    ShowCapJoinPictures(kFreehandFirstCap, kFreehandFirstJoin, on);
  } else if (item == kFreehandCalligraphic) {
    // Items 26 to 32 cover the calligraphic width and angle with their arrows.
    fw::EnableDialogItemRange(fw::GetCheckBox(kFreehandCalligraphic) != 0, 26, 32);
  } else if (item == kFreehandMinimum) {
    FollowMinimum();
  }
}

bool ReadSettings(fw::DialogRecord*) {
  FreeDrawSettings& s = Working();
  for (const FieldRow& f : kFields) {
    // A field that cannot be read stops here. Earlier fields have then already changed the working
    // copy, but the preference is still untouched.
    if (!fw::ReadDialogItemValue(f.item, &s.values[f.value])) return false;
  }
  // The order is fixed by the stored record: tight, pressure, calligraphic, dotted, cap, join. The
  // last two are counted from 1, so cap item 18 is stored as 18 - 16 = 2.
  s.switches = {static_cast<int16_t>(fw::GetCheckBox(kFreehandTight)), static_cast<int16_t>(fw::GetCheckBox(kFreehandPressure)),
                static_cast<int16_t>(fw::GetCheckBox(kFreehandCalligraphic)), static_cast<int16_t>(fw::GetCheckBox(kFreehandDotted)),
                static_cast<int16_t>(fw::GetDialogItemValue(kFreehandFirstCap) - (kFreehandFirstCap - 1)),
                static_cast<int16_t>(fw::GetDialogItemValue(kFreehandFirstJoin) - (kFreehandFirstJoin - 1))};
  return true;
}

}  // namespace

bool FreehandEditParms() {
  uint8_t* record = static_cast<uint8_t*>(GetPrefPtr(kFreeDrawPreference));
  if (record == nullptr) return false;
  FreeDrawSettings& s = Working();
  // When values are not to be remembered, the dialog opens with the defaults whatever the record
  // holds.
  s = GetPref(kPrefRememberValues) != 0 ? ReadFreeDrawSettings(std::span<const uint8_t>(record, kFreeDrawSettingsSize))
                                         : FreeDrawSettings{};
  fw::BeginDialog(kOk, kCancel, 0, 0);
  int16_t answer = kCancel;
  WithCleanupOnFailure(
      [&] {
        fw::DefineCheckBox(kFreehandTight, s.switches[0] != 0);
        fw::DefineCheckBox(kFreehandPressure, s.switches[1] != 0);
        fw::DefineCheckBox(kFreehandCalligraphic, s.switches[2] != 0);
        fw::DefineCheckBox(kFreehandDotted, s.switches[3] != 0);
        // Clamped before use, so the range of the greatest width is sound even if the stored least
        // width is not.
        const Fixed minimum = std::clamp(s.values[2], kOne, kWidthMax);
        const Fixed limits[4][2] = {{-kAngleMax, kAngleMax}, {kOne, kWidthMax}, {kOne, kWidthMax},
                                    {minimum + kOne, minimum + kSpan}};
        for (size_t i = 0; i < 4; ++i) {
          fw::DefineFixedField(kFields[i].item, s.values[kFields[i].value], limits[i][0], limits[i][1], 2);
          fw::DefineSpinButtons(kFields[i].arrows, kFields[i].item);
        }
        fw::SetDialogItemSuffix(kFreehandPenAngle, u"\u00B0");
        // The reverse of the step in ReadSettings: cap 2 selects item 16 + 2 = 18. A stored number
        // outside 1 to 3 is clamped, so one button of the group is chosen.
        fw::DefineRadioGroup(kFreehandFirstCap, kLastCap, static_cast<int16_t>(kFreehandFirstCap - 1 + std::clamp<int16_t>(s.switches[4], 1, 3)));
        fw::DefineRadioGroup(kFreehandFirstJoin, kLastJoin, static_cast<int16_t>(kFreehandFirstJoin - 1 + std::clamp<int16_t>(s.switches[5], 1, 3)));
        fw::SetItemsProcedure(FreehandItemProc, {kFreehandPressure, kFreehandCalligraphic, kFreehandFirstCap,
                                                 kFreehandFirstJoin, kFreehandMinimum});
        // Asks for the closing event on which FreehandItemProc frees the pictures.
        HearItemsClosing({kFreehandFirstCap});
        answer = fw::RunModalDialog(kFreehandSetupDialog, ReadSettings);
      },
      [] { fw::CloseDialog(); });
  fw::TearDownDialog();
  // Anything but OK leaves before the record is written.
  if (answer != kOk) return false;
  // Values first, switches from byte 16: the layout ReadFreeDrawSettings expects.
  std::memcpy(record, s.values.data(), sizeof s.values);
  std::memcpy(record + kSwitchesOffset, s.switches.data(), sizeof s.switches);
  return true;
}

}  // namespace app::tools
