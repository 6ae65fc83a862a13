/*
 * Runs a modal dialog over one font's stem widths and blue zones, keeping its working data in a
 * single static state that the dialog callbacks share. RunHintingParamsDialog resets that state,
 * records what has to be put back and defines the items. ParamsItemProc then reacts to the two
 * automatic check boxes and the zone fields, and a delayed Preview writes the zone fields into the
 * font's zone list and redraws the view. ReadOnOk copies the accepted values into the state while
 * the items still exist, and only after the teardown are they stored in the font.
 */
#include "app/outline/hinting_params_dialog.h"

#include <array>

#include "app/documents/zone_commands.h"
#include "app/outline/font_units_scope.h"
#include "app/outline/standard_stems.h"
#include "generate/alignment_zone_fields.h"
#include "model/document/font_document.h"
#include "model/document/tag_access.h"
#include "model/hints/blue_zones.h"
#include "model/hints/char_hints.h"
#include "model/tag_numbers.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/em_units.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"

namespace app::outline {
namespace fw = ui::framework;
namespace {

constexpr int16_t kHintingParamsOk = 1, kHintingParamsCancel = 2;
constexpr int16_t kStemSpinOffset = 10;
// The bits of the font's hinting options, one for each automatic group: both boxes ticked give 3,
// zones alone give 2.
constexpr int32_t kStemsBit = 0x1, kZonesBit = 0x2;
// A bit of the zone list's own flags word, not of the hinting options above.
constexpr int32_t kEditedByHand = 0x1;
// 1.0 in 16.16 fixed point.
constexpr Fixed kLiveDelay = 1 << 16;


struct ParamsDialog {
  ObjRef font = kNullObject;
  ObjRef view = kNullObject;
  int32_t options_before = 0;
  // Tells a missing options tag from a stored 0, so that backing out can remove the tag instead of
  // leaving a 0 behind.
  bool options_known = false;
  // The user stems as they were at the start; OK stores the typed stems only when they differ from
  // these.
  Stems shown{};
  // The zone list's flags word, read once at the start. Edits change this copy, and each rebuild
  // from the fields puts it back on the list.
  int32_t list_flags = 0;
  // What OK accepted, read before the dialog's items go.
  Stems typed{};
  int32_t options = 0;
  generate::ZoneFieldArrays zones;
};

ParamsDialog& HintingParamsState() {
  static ParamsDialog state;
  return state;
}

ObjRef Zones() {
  return TagObjectIfKnown(HintingParamsState().font, kTagYZones);
}

void ShowParamStems(const Stems& s) {
  for (int i = 0; i < 4; ++i) fw::SetDialogItemValue(static_cast<int16_t>(kFirstStemField + i), s[i]);
}

Stems ShownParamStems() {
  Stems s{};
  for (int i = 0; i < 4; ++i) s[i] = fw::ReadDialogItemUnchecked(static_cast<int16_t>(kFirstStemField + i));
  return s;
}

// Reads the check boxes as they stand now, so it must run while the dialog's items exist.
int32_t ShownOptions() {
  return (fw::GetCheckBox(kStemsAutomatic) ? kStemsBit : 0) | (fw::GetCheckBox(kZonesAutomatic) ? kZonesBit : 0);
}

// Each field goes together with its spin buttons ten items further on: items 10 to 13 with 20 to
// 23.
void EnableStemFields(bool enable) {
  for (int16_t i = 0; i < 4; ++i) {
    fw::EnableDialogItem(static_cast<int16_t>(kFirstStemField + i), enable);
    fw::EnableDialogItem(static_cast<int16_t>(kFirstStemField + kStemSpinOffset + i), enable);
  }
}

// The spin buttons lie 30 items after their fields, so 40 to 63 go with 70 to 93.
void EnableZoneFields(bool enable) {
  fw::EnableDialogItemRange(enable, kFirstZoneField, kLastZoneField);
  fw::EnableDialogItemRange(enable, kFirstZoneField + kZoneSpinOffset, kLastZoneField + kZoneSpinOffset);
}

// The zone fields' range: one em below the baseline to two above it, whatever the zones; a
// pair of zeros (which removes its zone) is always accepted.
void ZoneFieldRange(int32_t* low, int32_t* high) {
  const Fixed u = GetFontUnitsPerEm();
  *low = Whole(FontToInternalUnits(-u));
  *high = Whole(FontToInternalUnits(2 * u));
}

void FillZonesFrom(ObjRef zones) {
  generate::ZoneFieldArrays arrays;
  generate::SplitZones(zones, arrays);
  generate::FillZoneFields(arrays);
  int32_t low = 0, high = 0;
  ZoneFieldRange(&low, &high);
  // The range is set again after the filling, so the fields keep the same em-based limits that
  // DefineItems gave them.
  for (int16_t item = kFirstZoneField; item <= kLastZoneField; ++item) fw::SetDialogItemValues(item, low, high);
}

// The fields' pairs against the list: any difference marks the zones edited by hand.
void NoteZoneEdits() {
  generate::ZoneFieldArrays typed, stored;
  generate::ReadZoneFields(typed);
  generate::SplitZones(Zones(), stored);
  // The counts are compared first, so the loops below index only pairs that both sides have.
  bool same = typed.top_count == stored.top_count && typed.bottom_count == stored.bottom_count;
  for (int i = 0; same && i < typed.top_count; ++i) {
    // Compared in whole units, as the fields show them: a stored 500.25 against a typed 500 is no
    // difference.
    same = Whole(typed.top[i].low) == Whole(stored.top[i].low) && Whole(typed.top[i].high) == Whole(stored.top[i].high);
  }
  for (int i = 0; same && i < typed.bottom_count; ++i) {
    same = Whole(typed.bottom[i].low) == Whole(stored.bottom[i].low) &&
           Whole(typed.bottom[i].high) == Whole(stored.bottom[i].high);
  }
  int32_t& flags = HintingParamsState().list_flags;
  // Only this one bit changes; the other flags read from the list are kept.
  flags = same ? (flags & ~kEditedByHand) : (flags | kEditedByHand);
}

// The zones rebuilt from the fields, the dialog's flags word on them.
void RebuildFromFields() {
  const ObjRef zones = Zones();
  // A font without a zone list gets none from a preview; RunHintingParamsDialog makes it on OK.
  if (zones == kNullObject) return;
  generate::ZoneFieldArrays arrays;
  generate::ReadZoneFields(arrays);
  arrays.list_flags = HintingParamsState().list_flags;
  generate::RebuildZones(zones, arrays);
}

void Preview(fw::DialogRecord*) {
  RebuildFromFields();
  app::documents::RedrawView(HintingParamsState().view);
}

void StartPreviewTimer() {
  fw::SetDialogHookProc(Preview);
  fw::StartDialogTimer(kLiveDelay);
}

// Opening runs the same path as a click for the check boxes, which is how each group gets its
// first values and its enabled state. Stem fields do not have this procedure, so typing in them
// starts no preview.
void ParamsItemProc(int16_t event, int16_t item) {
  if (event != fw::kEventOpened && event != fw::kEventHit) return;
  ParamsDialog& s = HintingParamsState();
  if (item == kStemsAutomatic || item == kZonesAutomatic) {
    // Stored at once, already on opening, which is why every way out except OK has to put the
    // options back.
    PutLong(s.font, kTagHintingOptions, 0, ShownOptions());
    const bool on = fw::GetCheckBox(item) != 0;
    // Typed zones are loaded from the font only on opening; unticking the box later leaves the
    // calculated numbers in the fields as a starting point for editing.
    if (item == kZonesAutomatic && event == fw::kEventOpened && !on) FillZonesFrom(Zones());
    if (item == kStemsAutomatic) {
      if (on) ShowParamStems(StandardStems(s.font));
      EnableStemFields(!on);
    } else {
      if (on) {
        // The alignment data of the glyphs is brought up to date before the zones are built from
        // it.
        FontUpdateGlyphHints(s.font, kUpdateAlignment);
        ObjRef zones = Zones();
        FontBuildBlueZones(s.font, &zones);
        FillZonesFrom(zones);
        s.list_flags &= ~kEditedByHand;
        // The focus moves to OK before the zone fields are disabled below, so it does not stay in
        // one of them.
        fw::FocusDialogItem(kHintingParamsOk);
      }
      EnableZoneFields(!on);
    }
    if (on) StartPreviewTimer();
    return;
  }
  // Only a hit counts as an edit, not the event each field gets on opening.
  if (item >= kFirstZoneField && item <= kLastZoneField && event == fw::kEventHit) {
    NoteZoneEdits();
    StartPreviewTimer();
  }
}

// Every field passes the checked read before anything is copied to the state, so a refused value
// leaves the state as it was. The unchecked stem read further down relies on this.
bool ReadOnOk(fw::DialogRecord*) {
  ParamsDialog& s = HintingParamsState();
  for (int16_t i = 0; i < 4; ++i) {
    int32_t v = 0;
    if (!fw::ReadDialogItemValue(static_cast<int16_t>(kFirstStemField + i), &v)) return false;
  }
  for (int16_t item = kFirstZoneField; item <= kLastZoneField; ++item) {
    int32_t v = 0;
    if (!fw::ReadDialogItemValue(item, &v)) return false;
  }
  s.typed = ShownParamStems();
  s.options = ShownOptions();
  generate::ReadZoneFields(s.zones);
  s.zones.list_flags = s.list_flags;
  return true;
}

void DefineItems() {
  ParamsDialog& s = HintingParamsState();
  int32_t low = 0, high = 0;
  ZoneFieldRange(&low, &high);
  for (int16_t i = 0; i < 4; ++i) {
    const auto item = static_cast<int16_t>(kFirstStemField + i);
    fw::DefineIntegerField(item, s.shown[i], 0, high);
    fw::DefineSpinButtons(static_cast<int16_t>(item + kStemSpinOffset), item);
  }
  for (int16_t item = kFirstZoneField; item <= kLastZoneField; ++item) {
    fw::DefineIntegerField(item, 0, low, high);
    fw::DefineSpinButtons(static_cast<int16_t>(item + kZoneSpinOffset), item);
  }
  fw::DefineCheckBox(kStemsAutomatic, (s.options_before & kStemsBit) != 0);
  fw::DefineCheckBox(kZonesAutomatic, (s.options_before & kZonesBit) != 0);
  std::vector<int> items = {kStemsAutomatic, kZonesAutomatic};
  for (int item = kFirstZoneField; item <= kLastZoneField; ++item) items.push_back(item);
  for (const int item : items) fw::SetItemsProcedure(ParamsItemProc, {item});
}

}  // namespace

bool RunHintingParamsDialog(ObjRef font, ObjRef view) {
  if (font == kNullObject) return false;
  ParamsDialog& s = HintingParamsState();
  s = ParamsDialog{};
  s.font = font;
  s.view = view;
  const ObjRef document = TagObjectIfKnown(font, kTagDocument);
  // Read before the dialog opens, because opening already stores the options in the font.
  const bool was_dirty = document != kNullObject && DocIsDirty(document);
  // Stays in force until the function returns, so the field ranges, the stems and the zones are
  // all handled under the same font units.
  FontUnitsScope units(font);
  s.options_known = TagKnown(font, kTagHintingOptions);
  s.options_before = s.options_known ? TagLong(font, kTagHintingOptions) : 0;
  s.shown = UserStems(font);
  s.list_flags = Zones() != kNullObject ? BlueZonesGetFlags(Zones()) : 0;
  generate::SetZoneFieldPlace({kZoneFieldBase, true});
  fw::BeginDialog(kHintingParamsOk, kHintingParamsCancel, 0, 0);
  int16_t answer = kHintingParamsCancel;
  // Shared by Cancel and the failure path: restores or removes the options tag, then clears the
  // dirty mark if the document was clean before.
  const auto put_back = [&] {
    if (s.options_known) {
      PutLong(font, kTagHintingOptions, 0, s.options_before);
    } else {
      RemoveTag(font, kTagHintingOptions);
    }
    if (document != kNullObject && !was_dirty) DocMakeDirty(document, false);
  };
  WithCleanupOnFailure(
      [&] {
        DefineItems();
        fw::SetDialogHookProc(Preview);
        answer = fw::RunModalDialog(kHintingParamsDialog, ReadOnOk);
      },
      [&] {
        fw::CloseDialog();
        put_back();
      });
  fw::TearDownDialog();
  if (answer != kHintingParamsOk) {
    put_back();
    s = ParamsDialog{};
    return false;
  }
  if (s.typed != s.shown) StoreStems(font, s.typed);
  PutLong(font, kTagHintingOptions, 0, s.options);
  ObjRef zones = Zones();
  // A font without a zone list gets a new one here, stored with kTagHandOver, before the accepted
  // pairs are written into it.
  if (zones == kNullObject) {
    FontBuildBlueZones(font, &zones);
    PutObject(font, kTagYZones, kTagHandOver, zones);
  }
  generate::RebuildZones(zones, s.zones);
  // Must follow the rebuild, since the blue scale is computed from the final zones.
  FontComputeBlueScale(font, zones);
  s = ParamsDialog{};
  return true;
}

}  // namespace app::outline
