#include "app/outline/hint_info_dialog.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "app/documents/zone_commands.h"
#include "app/tools/button_pictures.h"
#include "model/document/tag_access.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "model/tag_numbers.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/em_units.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"

namespace app::outline {
namespace fw = ui::framework;
namespace {

constexpr int16_t kHintInfoOk = 1, kHintInfoCancel = 2;
constexpr int16_t kTypeList = 120;
constexpr std::array<int16_t, 4> kEdgeFields = {kHintFirstEdge, kHintSecondEdge, kHintThirdEdge, kHintFourthEdge};
constexpr std::array<int16_t, 4> kEdgeArrows = {50, 52, 54, 56};
constexpr std::array<int16_t, 4> kEdgeLabels = {25, 26, 27, 28};
constexpr uint16_t kNextBitmap = 328, kPreviousBitmap = 327;
constexpr int kStepImageWidth = 16;
constexpr int32_t kTidy = 8;
constexpr uint16_t kHintHandEdited = kHintSetFixed, kAutomatic = kHintSetDerived;
constexpr int32_t kOutlineViewClass = 182;

// An output check box: the flag that fixes its choice and the flag that turns it off.
struct OutputBox {
  int16_t item;
  uint16_t lock;
  uint16_t off;
};
constexpr OutputBox kOutputBoxes[] = {{kHintType1Box, 0x08, 0x10}, {kHintTrueTypeBox, 0x20, 0x40}, {kHintBitmapBox, 0, 0x80}};

struct HintDialog {
  ObjRef view = kNullObject;
  ObjRef character = kNullObject;
  bool had_flags = false;  // the glyph's "flags" entry as the dialog found it
  int32_t flags = 0;
  ObjRef set = kNullObject;
  int32_t type = 0;
  ObjRef list = kNullObject;
  int32_t index = -1;
  int32_t count = 0;
  Hint record;
  int16_t focused = kHintFirstEdge;
  bool changed = false;
};

HintDialog& HintInfoState() {
  static HintDialog state;
  return state;
}

bool FourEdges(int32_t type) { return type >= 2; }
int EdgeCount(int32_t type) { return FourEdges(type) ? 4 : 2; }

void Refresh() {
  const ObjRef view = HintInfoState().view;
  if (view != kNullObject && IsKindOf(view, static_cast<ClassId>(kOutlineViewClass))) app::documents::RedrawView(view);
}

void Show() {
  HintDialog& s = HintInfoState();
  s.list = GetHintOfType(s.set, s.type, 0);
  if (s.count != 0) GetNdxHint(s.list, s.index, &s.record);
  const int edges = EdgeCount(s.type);
  for (int i = 0; i < 4; ++i) {
    fw::ShowDialogItem(kEdgeFields[i], i < edges);
    fw::ShowDialogItem(kEdgeLabels[i], i < edges);
  }
  if (s.count == 0) {
    for (const int16_t item : kEdgeFields) {
      fw::SetDialogItemText(item, "");
      fw::EnableDialogItem(item, false);
    }
    for (const OutputBox& b : kOutputBoxes) {
      fw::SetCheckBox(b.item, 0);
      fw::EnableDialogItem(b.item, false);
    }
  } else {
    for (int i = 0; i < edges; ++i) {
      char text[32];
      std::snprintf(text, sizeof text, "%.1f", FixedToDouble(FontToInternalUnits(s.record.v[i])));
      fw::EnableDialogItem(kEdgeFields[i], true);
      fw::SetDialogItemText(kEdgeFields[i], text);
    }
    for (const OutputBox& b : kOutputBoxes) {
      if (b.item == kHintType1Box && FourEdges(s.type)) continue;
      const uint16_t f = s.record.flags;
      fw::SetCheckBox(b.item, (f & (b.lock | b.off)) == 0 ? 1 : 0);
      fw::EnableDialogItem(b.item, (f & b.lock) == 0 || b.lock == 0);
    }
  }
  char counter[32];
  std::snprintf(counter, sizeof counter, "%d/%d", s.index + 1, s.count);
  fw::SetDialogItemText(kHintCounter, counter);
  fw::EnableDialogItem(kHintNext, s.index < s.count - 1);
  fw::EnableDialogItem(kHintBack, s.index < s.count - 1);
  fw::EnableDialogItem(kHintPrevious, s.index > 0);
  fw::EnableDialogItem(kHintForward, s.index > 0);
  fw::EnableDialogItem(kHintRemove, s.count > 0);
  fw::EnableDialogItem(kHintFlip, s.count > 0);
  s.record.flags |= kHintSelected;
  if (s.count != 0) PutNdxHint(s.list, s.index, s.record);
  Refresh();
}

Fixed ShownEdge(int i) { return InternalToFontUnits(fw::ReadDialogItemUnchecked(kEdgeFields[i])); }

// Writes the fields and boxes into the current hint; a difference marks the set edited by hand.
void Commit() {
  HintDialog& s = HintInfoState();
  if (s.count == 0) return;
  bool changed = false;
  for (int i = 0; i < EdgeCount(s.type); ++i) {
    const Fixed e = ShownEdge(i);
    if (e != s.record.v[i]) {
      s.record.v[i] = e;
      changed = true;
    }
  }
  for (const OutputBox& b : kOutputBoxes) {
    if (b.item == kHintType1Box && FourEdges(s.type)) continue;
    if (b.lock != 0 && (s.record.flags & b.lock)) continue;
    const bool on = fw::GetCheckBox(b.item) != 0;
    if (on && (s.record.flags & b.off)) {
      s.record.flags &= static_cast<uint16_t>(~b.off);
      changed = true;
    } else if (!on && !(s.record.flags & b.off)) {
      s.record.flags |= b.off;
      changed = true;
    }
  }
  if (changed) {
    SetCharHintFlags(s.set, kHintHandEdited);
    s.changed = true;
  }
  s.record.flags &= static_cast<uint16_t>(~kHintSelected);
  PutNdxHint(s.list, s.index, s.record);
}

void Tidy() {
  CharCleanupHints(HintInfoState().set, kTidy);
}

void TypeChosen() {
  HintDialog& s = HintInfoState();
  const int32_t type = std::clamp(fw::GetPopupSelection(kHintType) - 1, 0, 3);
  if (type == s.type) return;
  Commit();
  s.type = type;
  s.count = CharHintCount(s.set, type);
  s.index = s.count > 0 ? 0 : -1;
  Show();
}

void StepTo(int32_t delta) {
  Commit();
  HintInfoState().index += delta;
  Show();
}

void Flip() {
  for (int i = 0; i + 1 < EdgeCount(HintInfoState().type); i += 2) {
    const std::string a = fw::ReadDialogItemText(kEdgeFields[i]), b = fw::ReadDialogItemText(kEdgeFields[i + 1]);
    fw::SetDialogItemText(kEdgeFields[i], b);
    fw::SetDialogItemText(kEdgeFields[i + 1], a);
  }
  fw::EnableDialogItem(kHintAutomatically, true);
  Commit();
  Show();
}

void AddOne() {
  HintDialog& s = HintInfoState();
  Commit();
  s.index = std::max(s.index, 0);
  Hint fresh;
  fresh.flags = 0;
  const std::array<uint8_t, 64> blank{};
  ArrayInsertItemAt(s.list, s.index, blank.data());
  PutNdxHint(s.list, s.index, fresh);
  ++s.count;
  Tidy();
  Show();
  s.record.flags = (s.type == 1 || s.type == 3) ? 4 : 2;
}

void RemoveOne() {
  HintDialog& s = HintInfoState();
  if (s.count == 0) return;
  ArrayRemoveItems(s.list, s.index, 1);
  --s.count;
  if (s.index >= s.count) --s.index;
  Tidy();
  Show();
  s.changed = true;
}

void Move(int32_t delta) {
  HintDialog& s = HintInfoState();
  const int32_t other = s.index + delta;
  if (s.count == 0 || other < 0 || other >= s.count) return;
  Commit();
  ArraySwapItemsRaw(s.list, s.index, other);
  s.index = other;
  Tidy();
  Show();
}

// Fresh hints from the outline replace the set's hints, and the dialog goes on with them. They
// are copied into the set the dialog was given, which stays the glyph's entry: a caller that
// swapped in a copy for the dialog's time keeps or drops that copy, fresh hints and all.
void HintAutomatically() {
  HintDialog& s = HintInfoState();
  const int32_t defaults = CharGetHintDefaults(s.character);
  const ObjRef fresh = HintsFromCharacter(kClassCharHint, s.character, defaults);
  if (fresh != kNullObject) {
    Retain(fresh);
    for (int32_t type = 0; type < kHintTypeCount; ++type) {
      const ObjRef list = GetHintOfType(s.set, type, 0);
      ArrayRemoveItems(list, 0, ArrayGetCount(list));
      HintListCopy(GetHintOfType(fresh, type, 0), list);
    }
    SetCharHintDefaults(s.set, GetCharHintDefaults(fresh));
    Release(fresh);
    s.count = CharHintCount(s.set, s.type);
    s.index = s.count == 0 ? -1 : std::clamp(s.index, 0, s.count - 1);
    s.list = GetHintOfType(s.set, s.type, 0);
    if (s.count != 0) GetNdxHint(s.list, s.index, &s.record);
    PutLong(s.character, kTagFlags, kTagCombineOr, 2);
    s.changed = true;
  }
  Show();
  SetCharHintFlags(s.set, kAutomatic);
  fw::FocusDialogItem(kHintInfoOk);
  fw::EnableDialogItem(kHintAutomatically, false);
}

bool FieldDiffers(int16_t field) {
  const HintDialog& s = HintInfoState();
  const auto at = std::find(kEdgeFields.begin(), kEdgeFields.end(), field);
  if (at == kEdgeFields.end() || s.count == 0) return false;
  const int i = static_cast<int>(at - kEdgeFields.begin());
  return i < EdgeCount(s.type) && ShownEdge(i) != s.record.v[i];
}

void FieldFocused(int16_t field) {
  HintDialog& s = HintInfoState();
  if (field == s.focused) return;
  if (FieldDiffers(s.focused)) {
    fw::EnableDialogItem(kHintAutomatically, true);
    Commit();
    Show();
  }
  s.focused = field;
}

void HintItemProc(int16_t event, int16_t item) {
  if (event == fw::kEventOpened) {
    if (item == kHintNext) app::tools::LoadButtonPicture(item, kNextBitmap, kStepImageWidth);
    if (item == kHintPrevious) app::tools::LoadButtonPicture(item, kPreviousBitmap, kStepImageWidth);
    if (item == kHintType) Show();
    if (item == kHintAutomatically)
      fw::EnableDialogItem(item, (GetCharHintFlags(HintInfoState().set) & kHintHandEdited) != 0);
    return;
  }
  if (event == fw::kEventClosing) {
    if (item == kHintNext || item == kHintPrevious) app::tools::FreeButtonPicture(item);
    return;
  }
  if (event != fw::kEventHit) return;
  switch (item) {
    case kHintType: return TypeChosen();
    case kHintPrevious: return StepTo(-1);
    case kHintNext: return StepTo(1);
    case kHintFlip: return Flip();
    case kHintAdd: return AddOne();
    case kHintRemove: return RemoveOne();
    case kHintForward: return Move(-1);
    case kHintBack: return Move(1);
    case kHintAutomatically: return HintAutomatically();
    case kHintType1Box:
    case kHintTrueTypeBox:
    case kHintBitmapBox: fw::EnableDialogItem(kHintAutomatically, true); return;
    default:
      if (std::find(kEdgeFields.begin(), kEdgeFields.end(), item) != kEdgeFields.end()) FieldFocused(item);
  }
}

bool CommitOnOk(fw::DialogRecord*) {
  Commit();
  Tidy();
  return true;
}

void DefineHintInfoItems() {
  const HintDialog& s = HintInfoState();
  const Fixed u = GetFontUnitsPerEm();
  const Fixed low = FontToInternalUnits(-u), high = FontToInternalUnits(2 * u);
  fw::DefinePopupList(kHintType, kTypeList, static_cast<int16_t>(s.type + 1));
  for (size_t i = 0; i < kEdgeFields.size(); ++i) {
    fw::DefineFixedField(kEdgeFields[i], 0, low, high, 1);
    fw::DefineSpinButtons(kEdgeArrows[i], kEdgeFields[i]);
  }
  for (const OutputBox& b : kOutputBoxes) fw::DefineCheckBox(b.item, false);
  for (const int16_t item : {kHintNext, kHintPrevious, kHintFlip, kHintAdd, kHintRemove, kHintForward, kHintBack,
                             kHintAutomatically}) {
    fw::DefineButton(item);
  }
  fw::DefineStaticItem(kHintCounter);
  fw::SetItemsProcedure(HintItemProc,
                        {kHintType, kHintNext, kHintPrevious, kHintFirstEdge, kHintSecondEdge, kHintThirdEdge,
                         kHintFourthEdge, kHintType1Box, kHintTrueTypeBox, kHintBitmapBox, kHintFlip, kHintAdd,
                         kHintRemove, kHintForward, kHintBack, kHintAutomatically});
  app::tools::HearItemsClosing({kHintNext, kHintPrevious});
}

}  // namespace

bool RunHintInfoDialog(ObjRef character, ObjRef view) {
  HintDialog& s = HintInfoState();
  s = HintDialog{};
  s.view = view;
  s.character = character;
  s.set = TagObjectIfKnown(character, kTagHints);
  if (s.set == kNullObject) return false;
  s.had_flags = TagKnown(character, kTagFlags);
  s.flags = s.had_flags ? TagLong(character, kTagFlags) : 0;
  int32_t type = 0, index = 0;
  if (!CharHintFirstSelected(s.set, &type, &index)) {
    type = 0;
    index = 0;
  }
  s.type = type;
  s.count = CharHintCount(s.set, type);
  s.index = s.count == 0 ? -1 : std::clamp(index, 0, s.count - 1);
  fw::BeginDialog(kHintInfoOk, kHintInfoCancel, 0, 0);
  int16_t answer = kHintInfoCancel;
  WithCleanupOnFailure(
      [&] {
        DefineHintInfoItems();
        answer = fw::RunModalDialog(kHintInfoDialog, CommitOnOk);
      },
      [] { fw::CloseDialog(); });
  fw::TearDownDialog();
  const bool changed = answer == kHintInfoOk && s.changed;
  // Hint Automatically marks the glyph's hints current; without OK the glyph keeps its mark as
  // it was, so that a Cancel leaves the document unchanged.
  const bool has_flags = TagKnown(character, kTagFlags);
  const int32_t flags = has_flags ? TagLong(character, kTagFlags) : 0;
  if (!changed && (has_flags != s.had_flags || flags != s.flags)) {
    if (s.had_flags) {
      PutLong(character, kTagFlags, 0, s.flags);
    } else {
      RemoveTag(character, kTagFlags);
    }
  }
  s = HintDialog{};
  return changed;
}

}  // namespace app::outline
