/*
 * Asks which stored bitmap sizes to render again and sends the request to the strike generator.
 * DoRecalcBitmaps loads the stored choices, runs the dialog and stores the result. ValidateSizes
 * reads the items while the dialog is still up and leaves them in Answer(), from where
 * RecalcBitmapsDialog takes them after teardown and starts RecalcBitmapsRun.
 */
#include "app/outline/recalc_bitmaps_dialog.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/documents/document_view.h"
#include "model/bitmaps/strike_update.h"
#include "model/document/bitmap_sizes.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "ui/framework/app/cursor.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"

namespace app::outline {
namespace fw = ui::framework;
namespace {

constexpr int16_t kRecalculate = 1, kCancel = 2, kSizesLabel = 4;
constexpr int32_t kMostSizes = 127;
constexpr size_t kSizesTextLimit = 255;

struct FlagRow {
  int16_t which;
  uint32_t flags;
};
constexpr FlagRow kWhichFlags[] = {{1, 0}, {2, bitmaps::kStrikeOutOfDate}, {3, bitmaps::kStrikeSelection},
                                   {4, bitmaps::kStrikeNewOnly}};

struct Chosen {
  RecalcChoices choices;
  std::string sizes;
};
// One static record shared by the validator and the dialog function, because the validator's
// signature has no room for a result. It is meaningful only after ValidateSizes has answered true.
Chosen& Answer() {
  static Chosen chosen;
  return chosen;
}

bool ValidateSizes(fw::DialogRecord*) {
  std::string text = fw::ReadDialogItemText(kRecalcSizes);
  if (!ValidateBitmapSizesText(text)) return false;
  if (text.size() > kSizesTextLimit) text.resize(kSizesTextLimit);
  Answer().sizes = text;
  // The group's value is the number of the chosen item, so subtracting 5 makes it count from 1:
  // item 8, the selected glyphs, becomes 3.
  Answer().choices.which = static_cast<int16_t>(fw::GetDialogItemValue(kRecalcAll) - (kRecalcAll - 1));
  Answer().choices.preserve = static_cast<int16_t>(fw::GetDialogItemValue(kPreserveShapes) - (kPreserveShapes - 1));
  return true;
}

RecalcChoices StoredChoices() {
  RecalcChoices c;
  // The preference holds two 16-bit values, `which` at byte 0 and `preserve` at byte 2, the layout
  // StoreChoices writes. Without the block the defaults stand.
  if (const auto* at = static_cast<const uint8_t*>(GetPrefPtr(kPrefRecalcBitmaps))) {
    std::memcpy(&c.which, at, 2);
    std::memcpy(&c.preserve, at + 2, 2);
  }
  // Out-of-range values fall back to 1, as they would otherwise name a radio item outside its
  // group.
  if (c.which < 1 || c.which > 4) c.which = 1;
  if (c.preserve < 1 || c.preserve > 2) c.preserve = 1;
  return c;
}

void StoreChoices(const RecalcChoices& c) {
  if (auto* at = static_cast<uint8_t*>(GetPrefPtr(kPrefRecalcBitmaps))) {
    std::memcpy(at, &c.which, 2);
    std::memcpy(at + 2, &c.preserve, 2);
  }
}

}  // namespace

void RecalcBitmapsDefaults(RecalcChoices& choices) { choices = RecalcChoices{}; }

uint32_t RecalcBitmapsFlags(const RecalcChoices& c) {
  uint32_t flags = 0;
  for (const FlagRow& r : kWhichFlags) {
    // A `which` missing from the table leaves the flags at 0, the same as 1, all glyphs. Choices 3
    // and 2 together give kStrikeSelection with kStrikeFitExtents.
    if (r.which == c.which) flags = r.flags;
  }
  if (c.preserve == 2) flags |= bitmaps::kStrikeFitExtents;
  return flags;
}

void RecalcBitmapsRun(ObjRef font, const RecalcChoices& choices, std::string_view sizes) {
  bitmaps::StrikeUpdateRequest request;
  // Parsing comes before the busy cursor, so this early return has nothing to put back.
  if (!ParseNumberRanges(sizes, &request.sizes, kMostSizes)) return;
  request.flags = RecalcBitmapsFlags(choices);
  fw::SetBusyCursor(true);
  WithCleanupOnFailure([&] { SendToClass(kClassBMFontGenerator, kMsgGenerateFont, font, &request); },
                       [] { fw::SetBusyCursor(false); });
  fw::SetBusyCursor(false);
}

void RecalcBitmapsDialog(ObjRef font, RecalcChoices& choices, bool keep) {
  // Resets the caller's own choices, so without `keep` they hold the defaults even after Cancel.
  if (!keep) RecalcBitmapsDefaults(choices);
  std::string sizes;
  GetBitmapFontSizesText(font, &sizes);
  fw::BeginDialog(kRecalculate, kCancel, 0, 0);
  int16_t answer = kCancel;
  WithCleanupOnFailure(
      [&] {
        fw::DefineStaticItem(kSizesLabel);
        fw::DefineTextItemMaxLen(kRecalcSizes, sizes.c_str(), static_cast<int32_t>(kSizesTextLimit));
        // The reverse of the validator's sum: choice 3 selects item 8.
        fw::DefineRadioGroup(kRecalcAll, kRecalcMissing, static_cast<int16_t>(kRecalcAll - 1 + choices.which));
        fw::DefineRadioGroup(kPreserveShapes, kPreserveSpacing, static_cast<int16_t>(kPreserveShapes - 1 + choices.preserve));
        answer = fw::RunModalDialog(kRecalcBitmapsDialog, ValidateSizes);
      },
      [] { fw::CloseDialog(); });
  fw::TearDownDialog();
  if (answer != kRecalculate) return;
  choices = Answer().choices;
  RecalcBitmapsRun(font, choices, Answer().sizes);
}

void DoRecalcBitmaps(ObjRef) {
  const ObjRef font = app::documents::CurrentFont();
  if (font == kNullObject) return;
  RecalcChoices choices = StoredChoices();
  RecalcBitmapsDialog(font, choices, GetPref(kPrefRememberValues) != 0);
  // Runs after Cancel too, writing back whatever RecalcBitmapsDialog left in `choices`.
  StoreChoices(choices);
}

}  // namespace app::outline
