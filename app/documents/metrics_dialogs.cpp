#include "app/documents/metrics_dialogs.h"

#include <algorithm>
#include <cstring>

#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "ui/framework/dialogs/defined_dialog.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/dialog_types.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "winapi/controls/edit.h"

namespace app::documents {
namespace fw = ui::framework;
namespace {

constexpr int16_t kMetricsOk = 1, kMetricsCancel = 2;
constexpr int32_t kDecimals = 2;

// Set Width, dialog 141: radio button 3 + k, field 6 + k, unit label 9 + k and spin buttons
// 12 + k belong to mode 3 + k.
constexpr int16_t kSetWidthDialog = 141;
constexpr int16_t kFirstRadio = 3, kLastRadio = 5, kFirstField = 6, kFirstLabel = 9, kFirstSpin = 12;
constexpr int16_t kWidthField = 6, kAmountField = 7, kPercentField = 8;
constexpr Fixed kHundred = 100 * kFixedOne, kNoWidthLimit = 9000 * kFixedOne;

// Set Basepoint, dialog 134.
constexpr int16_t kBasepointDialog = 134;
constexpr int16_t kXField = 3, kYField = 4, kXSpin = 5, kYSpin = 6;
constexpr Fixed kBasepointLimit = 1000 * kFixedOne;

// The answers the read step takes before the dialog is torn down.
struct Answers {
  int32_t mode = kSetWidthSetTo;
  Fixed width = 0, amount = 0, percentage = 0;
  FixedPoint point{};
};
Answers& Answer() {
  static Answers answers;
  return answers;
}

// A field that receives the focus chooses its mode.
void WidthFieldChanged(int16_t event, int16_t item) {
  const fw::DialogRecord* r = fw::CurrentDialogRecord();
  if (event != fw::kEventHit || r == nullptr || HIWORD(r->currentCommand) != EN_SETFOCUS) return;
  fw::SetDialogItemValue(kFirstRadio, kFirstRadio + (item - kFirstField));
}

bool ReadSetWidthAnswer(fw::DialogRecord*) {
  Answers& a = Answer();
  if (!fw::ReadDialogItemValue(kWidthField, &a.width) || !fw::ReadDialogItemValue(kAmountField, &a.amount) ||
      !fw::ReadDialogItemValue(kPercentField, &a.percentage)) {
    return false;
  }
  a.mode = fw::GetDialogItemValue(kFirstRadio);
  return true;
}

bool ReadBasepointAnswer(fw::DialogRecord*) {
  Answers& a = Answer();
  return fw::ReadDialogItemValue(kXField, &a.point.x) && fw::ReadDialogItemValue(kYField, &a.point.y);
}

// A field in units per em for a value and range in stored units.
void DefineUnitsField(int16_t item, Fixed value, Fixed min, Fixed max) {
  fw::DefineFixedField(item, FontToInternalUnits(value), FontToInternalUnits(min), FontToInternalUnits(max),
                       kDecimals);
}

// The record's three 32-bit fields: mode, amount, percentage.
constexpr size_t kAmountOffset = 4, kPercentageOffset = 8, kRecordSize = 12;

void MetricsExchange(uint8_t* bytes, SetWidthOptions& o, bool store) {
  int32_t fields[3] = {o.mode, o.amount, o.percentage};
  if (store) {
    std::memcpy(bytes, fields, kRecordSize);
    return;
  }
  std::memcpy(fields, bytes, kRecordSize);
  o.mode = fields[0];
  o.amount = fields[kAmountOffset / 4];
  o.percentage = fields[kPercentageOffset / 4];
}

uint8_t* MetricsRecord() {
  return static_cast<uint8_t*>(GetPrefPtr(kPrefSetWidth));
}

}  // namespace

SetWidthOptions ReadSetWidthPreference() {
  SetWidthOptions o;
  if (uint8_t* b = MetricsRecord()) MetricsExchange(b, o, false);
  return o;
}

void WriteSetWidthPreference(const SetWidthOptions& options) {
  SetWidthOptions o = options;
  if (uint8_t* b = MetricsRecord()) MetricsExchange(b, o, true);
}

void SetWidthDefaults(std::span<uint8_t> block) {
  SetWidthOptions o;
  if (block.size() >= kRecordSize) MetricsExchange(block.data(), o, true);
}

Fixed SmallestAmount(const SetWidthBounds& b) { return -b.smallest; }
Fixed LargestAmount(const SetWidthBounds& b) { return b.allowed - b.largest; }
Fixed LargestPercentage(const SetWidthBounds& b) {
  return b.largest == 0 ? kNoWidthLimit : FixedMulDivClamped(b.allowed - b.largest, kHundred, b.largest);
}

bool RunSetWidthDialog(Fixed* value, int32_t* mode, const SetWidthBounds& bounds, SetWidthOptions* options,
                       bool remember) {
  if (!remember) *options = SetWidthOptions{};
  SetWidthOptions& o = *options;
  // A record never written (all zero) holds no mode: it opens on Set to.
  if (o.mode < kSetWidthSetTo || o.mode > kSetWidthPercentage) o.mode = kSetWidthSetTo;
  o.amount = std::clamp(o.amount, SmallestAmount(bounds), LargestAmount(bounds));
  o.percentage = std::clamp(o.percentage, -kHundred, LargestPercentage(bounds));
  const int16_t answer =
      fw::RunDefinedDialog(kSetWidthDialog, kMetricsOk, kMetricsCancel, ReadSetWidthAnswer, [&] {
        fw::DefineRadioGroup(kFirstRadio, kLastRadio, static_cast<int16_t>(o.mode));
        DefineUnitsField(kWidthField, std::min(bounds.first, bounds.allowed), 0, bounds.allowed);
        DefineUnitsField(kAmountField, o.amount, SmallestAmount(bounds), LargestAmount(bounds));
        fw::DefineFixedField(kPercentField, o.percentage, -kHundred, LargestPercentage(bounds), kDecimals);
        fw::SetDialogItemSuffix(kPercentField, u"%");
        for (int16_t k = 0; k < 3; ++k) {
          const int16_t radio = kFirstRadio + k, field = kFirstField + k, label = kFirstLabel + k;
          fw::DefineValueLabel(label);
          fw::DefineSpinButtons(kFirstSpin + k, field);
          fw::LinkItemsToGroup(field, {radio});
          fw::LinkItemsToGroup(label, {field, radio});
        }
        fw::LinkItemsToGroup(kFirstRadio, {kWidthField, kAmountField, kPercentField});
        fw::SetItemsProcedure(WidthFieldChanged, {kWidthField, kAmountField, kPercentField});
        fw::SetDialogStartFocus(static_cast<int16_t>(kFirstField + (o.mode - kSetWidthSetTo)));
      });
  if (answer != kMetricsOk) return false;
  const Answers& a = Answer();
  o.mode = a.mode;
  o.amount = InternalToFontUnits(a.amount);
  o.percentage = a.percentage;
  *mode = a.mode - kSetWidthSetTo;
  if (a.mode == kSetWidthSetTo) {
    *value = InternalToFontUnits(a.width);
  } else {
    *value = a.mode == kSetWidthChangeBy ? o.amount : o.percentage;
  }
  return true;
}

bool RunSetBasepointDialog(FixedPoint* point) {
  const int16_t answer =
      fw::RunDefinedDialog(kBasepointDialog, kMetricsOk, kMetricsCancel, ReadBasepointAnswer, [&] {
        DefineUnitsField(kXField, point->x, -kBasepointLimit, kBasepointLimit);
        DefineUnitsField(kYField, point->y, -kBasepointLimit, kBasepointLimit);
        fw::DefineSpinButtons(kXSpin, kXField);
        fw::DefineSpinButtons(kYSpin, kYField);
        fw::SetDialogStartFocus(kXField);
      });
  if (answer != kMetricsOk) return false;
  PointInternalToFontUnits(Answer().point, *point);
  return true;
}

}  // namespace app::documents
