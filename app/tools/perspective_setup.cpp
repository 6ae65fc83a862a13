/*
 * Keeps the perspective parameters in a preference record and lets the user edit them in a modal
 * dialog. The edit reads the record, shows the distance in internal units, and on OK converts it
 * back to font units, writes the record and copies it to the tool. The dialog callback hands its
 * values back through one static Choice, which has meaning only after a run that ended with OK.
 */
#include "app/tools/perspective_setup.h"

#include <cstring>

#include "runtime/core/failure.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"

namespace app::tools {
namespace fw = ui::framework;
namespace {

constexpr int16_t kOk = 1, kPerspectiveCancel = 2, kKindItem = 3, kDistanceItem = 4,
                  kDistanceLabel = 5;
constexpr int16_t kDistanceArrows = 6, kUnitLabel = 7;
constexpr size_t kKindOffset = 4;

// What the dialog answered on OK.
struct Choice {
  Fixed distance = 0;
  int16_t kind = 0;
};

Choice& Chosen() {
  static Choice choice;
  return choice;
}

bool ReadChoice(fw::DialogRecord*) {
  int32_t distance = 0;
  // Nothing is stored when the distance cannot be read, so the static never mixes a new kind with
  // an old distance.
  if (!fw::ReadDialogItemValue(kDistanceItem, &distance)) return false;
  Chosen().distance = distance;
  Chosen().kind = static_cast<int16_t>(fw::GetDialogItemValue(kKindItem));
  return true;
}

}  // namespace

PerspectiveParams ReadPerspectivePreference() {
  PerspectiveParams p;
  const auto* bytes = static_cast<const uint8_t*>(GetPrefPtr(kPrefPerspective));
  // Without a stored record the struct's own defaults are answered: 125 units and the last click.
  if (bytes == nullptr) return p;
  // Copied field by field at fixed offsets, so the stored layout does not depend on the struct's
  // padding.
  std::memcpy(&p.distance, bytes, sizeof p.distance);
  std::memcpy(&p.kind, bytes + kKindOffset, sizeof p.kind);
  return p;
}

void WritePerspectivePreference(const PerspectiveParams& params) {
  auto* bytes = static_cast<uint8_t*>(GetPrefPtr(kPrefPerspective));
  if (bytes == nullptr) return;
  std::memcpy(bytes, &params.distance, sizeof params.distance);
  std::memcpy(bytes + kKindOffset, &params.kind, sizeof params.kind);
}

void PerspectiveParamsCopy(PerspectiveParams* tool, const PerspectiveParams& record) {
  tool->distance = record.distance;
  tool->kind = record.kind;
}

bool PerspectiveSetupEdit(PerspectiveParams* tool) {
  PerspectiveParams record = ReadPerspectivePreference();
  // With remembering off the defaults are also written back at once, so even a cancelled dialog
  // leaves the stored values reset.
  if (GetPref(kPrefRememberValues) == 0) {
    record = PerspectiveParams{};
    WritePerspectivePreference(record);
  }
  const Fixed em = GetInternalUnitsPerEm();
  fw::BeginDialog(kOk, kPerspectiveCancel, 0, 0);
  // Starts as Cancel, so only a dialog that really answers OK changes anything below.
  int16_t answer = kPerspectiveCancel;
  WithCleanupOnFailure(
      [&] {
        fw::DefinePopupList(kKindItem, kPerspectiveKindList, record.kind);
        // The field works in internal units and accepts an eighth of an em to four ems: with an em
        // of 1000 units, 125 to 4000.
        fw::DefineFixedField(kDistanceItem, FontToInternalUnits(record.distance), em / 8, em * 4, 2);
        fw::DefineSpinButtons(kDistanceArrows, kDistanceItem);
        fw::DefineValueLabel(kUnitLabel);
        fw::DefineValueLabel(kDistanceLabel);
        answer = fw::RunModalDialog(kPerspectiveSetupDialog, ReadChoice);
      },
      [] { fw::CloseDialog(); });
  fw::TearDownDialog();
  // The dialog is torn down before this test, for OK and Cancel alike; on Cancel the tool's
  // parameters stay untouched.
  if (answer != kOk) return false;
  record.kind = Chosen().kind;
  record.distance = InternalToFontUnits(Chosen().distance);
  WritePerspectivePreference(record);
  PerspectiveParamsCopy(tool, record);
  return true;
}

}  // namespace app::tools
