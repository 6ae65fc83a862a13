#include "model/document/change_weight.h"

#include "model/document/characters.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/numeric/em_units.h"

namespace {

// Options of the stroke change.
constexpr int32_t kWeightAlways = 2;
constexpr int32_t kWeightKeepHeight = 0x10;
constexpr int32_t kWeightKeepWidth = 8;
constexpr int32_t kWeightWholeCharacter = 0x1000;

WeightPathOperations& Operations() {
  static WeightPathOperations operations;
  return operations;
}

}  // namespace

ChangeWeightOptions* ChangeWeightDefaults(ChangeWeightOptions* options) {
  *options = ChangeWeightOptions{};
  return options;
}

bool ChangeWeightDialog(ObjRef, ChangeWeightOptions* options, bool keep_previous) {
  if (!keep_previous) ChangeWeightDefaults(options);
  PendingService("dialog 136 \"Change Weight\"", "dialogs (ui/platform)");
  return false;
}

void ChangeWeightOfChar(ObjRef character, const ChangeWeightStep& step) {
  const WeightPathOperations& ops = Operations();
  if (ops.change_weight == nullptr || ops.correct_direction == nullptr || ops.selected_points == nullptr) {
    PendingService("CharChangeWeight, CharCorrectPathDirection, SelectionGetInfo", "path operations (geometry/)");
    return;
  }
  const ObjRef font = CharFont(character);
  EmUnitScope scales(font != kNullObject ? TagReal(font, kTagEm) : GetFontUnitsPerEm(),
                     font != kNullObject ? TagReal(font, kTagUserEm) : GetInternalUnitsPerEm());
  if (step.options.correct_direction != 0) ops.correct_direction(character);
  int32_t options = kWeightAlways;
  if (step.options.preserve_vertical != 0) options |= kWeightKeepHeight;
  if (step.options.preserve_horizontal != 0) options |= kWeightKeepWidth;
  if (step.selection_only == 0 || ops.selected_points(character) == 0) options |= kWeightWholeCharacter;
  const Fixed offset = InternalToFontUnits(static_cast<Fixed>(-(int64_t{step.options.weight}) >> 1));
  if (ops.change_weight(character, offset, InternalToFontUnits(2 * kFixedOne), options)) {
    PutObject(character, kTagPath, 0, TagObject(character, kTagPath));
    Send(character, kMsgTagDictChanged, kTagPath);
  }
}

void SetWeightPathOperations(const WeightPathOperations& operations) { Operations() = operations; }
