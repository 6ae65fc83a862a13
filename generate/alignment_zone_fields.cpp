#include "generate/alignment_zone_fields.h"

#include <vector>

#include "model/document/font_document.h"
#include "model/document/tag_access.h"
#include "model/hints/blue_zones.h"
#include "model/hints/char_hints.h"
#include "model/tag_numbers.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/em_units.h"
#include "ui/framework/dialogs/defined_dialog.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/item_kinds.h"

namespace generate {
namespace {

namespace fw = ui::framework;

constexpr int32_t kDialog = 156;
constexpr int16_t kOk = 1, kCancel = 2;
constexpr Fixed kZoneGap = 3 * kFixedOne;
constexpr uint16_t kRebuildForZones = 4;
constexpr int32_t kEditedByHand = 1;
constexpr Fixed kPreviewDelay = kFixedOne / 2;

struct ZoneFieldState {
  ZoneFieldPlace place;
  ObjRef font = kNullObject;
  ObjRef view = kNullObject;
  ObjRef zones = kNullObject;
  int32_t noted_flags = 0;
};

ZoneFieldState& ZoneFields() {
  static ZoneFieldState state;
  return state;
}

int16_t Item(int16_t relative) {
  return static_cast<int16_t>(ZoneFields().place.base + relative);
}
int32_t Whole(Fixed v) { return (v + (v < 0 ? -kFixedOne / 2 : kFixedOne / 2)) / kFixedOne; }
Fixed ToField(Fixed font_units) { return FontToInternalUnits(font_units); }

ZoneField FieldOf(ObjRef zones, int32_t index) {
  const BlueZoneRecord z = BlueZoneAt(zones, index);
  ZoneField f{ToField(z.low), ToField(z.high), 0, 0};
  ZoneFieldBounds(zones, index, &f.min, &f.max);
  return f;
}

ZoneField EmptyField() {
  const Fixed em = GetInternalUnitsPerEm();
  return ZoneField{0, 0, -em, 2 * em};
}

int32_t FieldValue(int16_t item) {
  int32_t value = 0;
  if (ZoneFields().place.typed) {
    if (!fw::ReadDialogItemValue(item, &value)) value = 0;
    return value;
  }
  return fw::GetDialogItemValue(item);
}

void WritePair(int16_t low_item, const ZoneField& f) {
  for (int16_t item : {low_item, static_cast<int16_t>(low_item + 1)}) {
    fw::SetDialogItemValues(item, Whole(f.min), Whole(f.max));
    fw::SetDialogItemNumber(item, Whole(item == low_item ? f.low : f.high));
  }
}

bool SameZones(const ZoneFieldArrays& a, const ZoneFieldArrays& b) {
  if (a.top_count != b.top_count || a.bottom_count != b.bottom_count) return false;
  for (int i = 0; i < a.top_count; ++i) {
    if (Whole(a.top[i].low) != Whole(b.top[i].low) || Whole(a.top[i].high) != Whole(b.top[i].high)) return false;
  }
  for (int i = 0; i < a.bottom_count; ++i) {
    if (Whole(a.bottom[i].low) != Whole(b.bottom[i].low) || Whole(a.bottom[i].high) != Whole(b.bottom[i].high)) {
      return false;
    }
  }
  return true;
}

void SetEditedByHand(bool edited) {
  ZoneFieldState& s = ZoneFields();
  s.noted_flags = edited ? (s.noted_flags | kEditedByHand) : (s.noted_flags & ~kEditedByHand);
  BlueZonesSetFlags(s.zones, s.noted_flags);
  fw::EnableDialogItem(Item(kRecalculateItem), edited);
}

void Recalculate() {
  ZoneFieldState& s = ZoneFields();
  FontUpdateGlyphHints(s.font, kRebuildForZones);
  FontBuildBlueZones(s.font, &s.zones);
  ZoneFieldArrays arrays;
  SplitZones(s.zones, arrays);
  FillZoneFields(arrays);
  fw::FocusAndSelectItem(kOk);
  SetEditedByHand(false);
}

void ZoneFieldItemProc(int16_t event, int16_t item) {
  ZoneFieldState& s = ZoneFields();
  if (event == fw::kEventOpened) {
    fw::EnableDialogItem(Item(kRecalculateItem), (BlueZonesGetFlags(s.zones) & kEditedByHand) != 0);
    return;
  }
  if (event != fw::kEventHit) return;
  if (item == Item(kRecalculateItem)) return Recalculate();
  ZoneFieldArrays listed, typed;
  SplitZones(s.zones, listed);
  ReadZoneFields(typed);
  SetEditedByHand(!SameZones(listed, typed));
  fw::StartDialogTimer(kPreviewDelay);
}

// The live preview: the zones as typed, drawn at once.
void PreviewZones(fw::DialogRecord*) {
  ZoneFieldState& s = ZoneFields();
  ApplyZoneFields(s.zones);
  if (s.view != kNullObject && RespondsTo(s.view, kMsgMViewInvalidate)) Send(s.view, kMsgMViewInvalidate);
}

bool ApplyOnOk(fw::DialogRecord*) {
  ApplyZoneFields(ZoneFields().zones);
  return true;
}

}  // namespace

void SetZoneFieldPlace(ZoneFieldPlace place) {
  ZoneFields().place = place;
}

void ZoneFieldBounds(ObjRef zones, int32_t index, Fixed* min, Fixed* max) {
  const Fixed em = GetInternalUnitsPerEm();
  const int32_t count = zones != kNullObject ? ArrayGetCount(zones) : 0;
  *min = index > 0 && index - 1 < count ? ToField(BlueZoneAt(zones, index - 1).high) + kZoneGap : -em;
  *max = index + 1 < count ? ToField(BlueZoneAt(zones, index + 1).low) - kZoneGap : 2 * em;
}

void SplitZones(ObjRef zones, ZoneFieldArrays& arrays) {
  arrays = ZoneFieldArrays{};
  arrays.top.fill(EmptyField());
  arrays.bottom.fill(EmptyField());
  const int32_t count = zones != kNullObject ? ArrayGetCount(zones) : 0;
  arrays.top_count = 1;
  for (int32_t i = 0; i < count; ++i) {
    if (BlueZoneAt(zones, i).kind == kZoneBaseline) {
      arrays.top[0] = FieldOf(zones, i);
      break;
    }
  }
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t kind = BlueZoneAt(zones, i).kind;
    if (kind == kZoneTop && arrays.top_count < kTopZonePairs) arrays.top[arrays.top_count++] = FieldOf(zones, i);
    if (kind == kZoneBottom && arrays.bottom_count < kBottomZonePairs) {
      arrays.bottom[arrays.bottom_count++] = FieldOf(zones, i);
    }
  }
  arrays.list_flags = zones != kNullObject ? BlueZonesGetFlags(zones) : 0;
  ZoneFields().noted_flags = arrays.list_flags;
}

void FillZoneFields(const ZoneFieldArrays& arrays) {
  for (int i = 0; i < kTopZonePairs; ++i) WritePair(Item(TopLowItem(i)), i < arrays.top_count ? arrays.top[i] : EmptyField());
  for (int i = 0; i < kBottomZonePairs; ++i) {
    WritePair(Item(BottomLowItem(i)), i < arrays.bottom_count ? arrays.bottom[i] : EmptyField());
  }
}

void ReadZoneFields(ZoneFieldArrays& arrays) {
  arrays.top_count = arrays.bottom_count = 0;
  for (int i = 0; i < kTopZonePairs; ++i) {
    const int16_t low = Item(TopLowItem(i));
    if (!fw::DialogItemExists(low) || !fw::DialogItemExists(static_cast<int16_t>(low + 1))) continue;
    const int32_t l = FieldValue(low), h = FieldValue(static_cast<int16_t>(low + 1));
    if (i > 0 && l == 0 && h == 0) continue;
    arrays.top[arrays.top_count++] = ZoneField{l * kFixedOne, h * kFixedOne, 0, 0};
  }
  if (arrays.top_count == 1 && arrays.top[0].low == 0 && arrays.top[0].high == 0) arrays.top_count = 0;
  for (int i = 0; i < kBottomZonePairs; ++i) {
    const int16_t low = Item(BottomLowItem(i));
    if (!fw::DialogItemExists(low) || !fw::DialogItemExists(static_cast<int16_t>(low + 1))) continue;
    const int32_t l = FieldValue(low), h = FieldValue(static_cast<int16_t>(low + 1));
    if (l == 0 && h == 0) continue;
    arrays.bottom[arrays.bottom_count++] = ZoneField{l * kFixedOne, h * kFixedOne, 0, 0};
  }
  arrays.list_flags = ZoneFields().noted_flags;
}

void RebuildZones(ObjRef zones, const ZoneFieldArrays& arrays) {
  AtomSetSize(zones, 0);
  for (int i = 0; i < arrays.top_count; ++i) {
    BlueZoneRecord z{i == 0 ? kZoneBaseline : kZoneTop, InternalToFontUnits(arrays.top[i].low),
                     InternalToFontUnits(arrays.top[i].high)};
    BlueZonesInsert(zones, z);
  }
  for (int i = 0; i < arrays.bottom_count; ++i) {
    BlueZoneRecord z{kZoneBottom, InternalToFontUnits(arrays.bottom[i].low), InternalToFontUnits(arrays.bottom[i].high)};
    BlueZonesInsert(zones, z);
  }
  BlueZonesSetFlags(zones, arrays.list_flags);
}

void ApplyZoneFields(ObjRef zones) {
  ZoneFieldArrays arrays;
  ReadZoneFields(arrays);
  RebuildZones(zones, arrays);
}

void DefineZoneFields(ObjRef zones) {
  ZoneFields().zones = zones;
  SetZoneFieldPlace({0, true});
  ZoneFieldArrays arrays;
  SplitZones(zones, arrays);
  std::vector<int> items = {kRecalculateItem};
  const auto define = [&](int16_t low, const ZoneField& f) {
    for (int16_t item : {low, static_cast<int16_t>(low + 1)}) {
      // Not clamped: 0, 0 clears a pair wherever its neighbours are; the range is the arrows'.
      fw::DefineDialogItem(item, fw::kItemInteger, fw::kItemHoldsValue | fw::kItemLiveFilter,
                           Whole(item == low ? f.low : f.high), Whole(f.min), Whole(f.max), 0, nullptr, nullptr);
      fw::DefineSpinButtons(static_cast<int16_t>(item + kSpinOffset), item);
      items.push_back(item);
    }
  };
  for (int i = 0; i < kTopZonePairs; ++i) define(TopLowItem(i), i < arrays.top_count ? arrays.top[i] : EmptyField());
  for (int i = 0; i < kBottomZonePairs; ++i) {
    define(BottomLowItem(i), i < arrays.bottom_count ? arrays.bottom[i] : EmptyField());
  }
  fw::DefineButton(kRecalculateItem);
  for (int item : items) fw::SetItemsProcedure(ZoneFieldItemProc, {item});
  fw::SetDialogHookProc(PreviewZones);
}

bool RunAlignmentZonesDialog(ObjRef font, ObjRef view) {
  ZoneFieldState& s = ZoneFields();
  const ObjRef document = TagObjectIfKnown(font, kTagDocument);
  const bool was_dirty = document != kNullObject && DocIsDirty(document);
  const Fixed saved_font = GetFontUnitsPerEm(), saved_internal = GetInternalUnitsPerEm();
  SetInternalUnitsScale(TagReal(font, kTagUserEm));
  SetFontUnitsScale(TagReal(font, kTagEm));
  ObjRef zones = TagObjectIfKnown(font, kTagYZones);
  if (zones == kNullObject) {
    zones = ObjectNew(kClassBlueZone);
    PutObject(font, kTagYZones, kTagHandOver, zones);
  }
  // The preview changes the list while the dialog is open: Cancel puts the zones back.
  std::vector<BlueZoneRecord> before;
  for (int32_t i = 0; i < ArrayGetCount(zones); ++i) before.push_back(BlueZoneAt(zones, i));
  const int32_t flags_before = BlueZonesGetFlags(zones);
  s.font = font;
  s.view = view;
  int16_t ended = kCancel;
  const auto restore_scale = [&] {
    SetFontUnitsScale(saved_font);
    SetInternalUnitsScale(saved_internal);
    ZoneFields() = ZoneFieldState{};
  };
  WithCleanupOnFailure(
      [&] {
        ended = fw::RunDefinedDialog(kDialog, kOk, kCancel, ApplyOnOk, [&] { DefineZoneFields(zones); });
        if (ended == kOk) FontComputeBlueScale(font, zones);
      },
      restore_scale);
  if (ended != kOk) {
    AtomSetSize(zones, static_cast<int32_t>(before.size()));
    for (size_t i = 0; i < before.size(); ++i) BlueZonePut(zones, static_cast<int32_t>(i), before[i]);
    BlueZonesSetFlags(zones, flags_before);
    if (document != kNullObject && !was_dirty) DocMakeDirty(document, false);
  }
  restore_scale();
  return ended == kOk;
}

}  // namespace generate
