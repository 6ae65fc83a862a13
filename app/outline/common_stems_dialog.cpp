/*
 * Runs the modal dialog that edits a font's four standard stem widths and settles what its outcome
 * does to the font and to one glyph's hint set. A single static state carries the computed stems,
 * the typed stems and the user flag between the run function and its two callbacks, which are not
 * handed it as an argument. The item callback keeps the flag current, the OK callback records the
 * typed values, and the run function then stores or removes the font's user stems. An answer other
 * than OK rebuilds the hint set instead, given a view.
 */
#include "app/outline/common_stems_dialog.h"

#include <vector>

#include "app/documents/zone_commands.h"
#include "app/outline/font_units_scope.h"
#include "app/outline/standard_stems.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "model/paths/path_bounds.h"
#include "model/tag_numbers.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/em_units.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"

namespace app::outline {
namespace fw = ui::framework;
namespace {

constexpr int16_t kOk = 1, kStemsCancel = 2, kSpinOffset = 9;
// Bits of the options word: the first covers hint types 0 and 1, the second types 2 and 3.
constexpr int32_t kKeepStems = 0x1, kKeepFourEdge = 0x2;
constexpr uint16_t kHandEdited = kHintSetFixed;

struct StemsDialog {
  Stems computed{};
  bool user = false;
  Stems typed{};
};

StemsDialog& State() {
  static StemsDialog state;
  return state;
}

Stems ShownStems() {
  Stems s{};
  for (int16_t i = 0; i < 4; ++i) s[i] = fw::ReadDialogItemUnchecked(static_cast<int16_t>(kFirstCommonStem + i));
  return s;
}

void ShowStems(const Stems& s) {
  for (int16_t i = 0; i < 4; ++i) fw::SetDialogItemValue(static_cast<int16_t>(kFirstCommonStem + i), s[i]);
}

void StemsItemProc(int16_t event, int16_t item) {
  if (event != fw::kEventHit) return;
  StemsDialog& s = State();
  if (item == kRecalculateStems) {
    s.user = false;
    ShowStems(s.computed);
  } else {
    // Typing the computed values back by hand clears the flag too, because the comparison looks at
    // all four stems and not at which field was touched.
    s.user = ShownStems() != s.computed;
  }
}

bool ReadStems(fw::DialogRecord*) {
  for (int16_t i = 0; i < 4; ++i) {
    int32_t v = 0;
    if (!fw::ReadDialogItemValue(static_cast<int16_t>(kFirstCommonStem + i), &v)) return false;
  }
  State().typed = ShownStems();
  return true;
}

// The list's hints placed again one by one, from the last, in the order the options ask for.
void Reorder(ObjRef list, ObjRef character, int32_t options) {
  const int32_t n = ArrayGetCount(list);
  std::vector<Hint> hints(n);
  for (int32_t i = 0; i < n; ++i) GetNdxHint(list, i, &hints[i]);
  // AddHint settles where each hint goes, so a new list of the same class is filled and its order
  // copied back into the original object, which the set goes on holding.
  const ObjRef fresh = Retain(ObjectNew(ClassOf(list)));
  for (int32_t i = n - 1; i >= 0; --i) AddHint(fresh, character, options, hints[i]);
  for (int32_t i = 0; i < ArrayGetCount(fresh) && i < n; ++i) {
    Hint h;
    GetNdxHint(fresh, i, &h);
    PutNdxHint(list, i, h);
  }
  Release(fresh);
}

// Cancel: the glyph's hints as the options make them, from the copy taken at the start when
// they were edited by hand, else made afresh.
void RestoreHints(ObjRef set, ObjRef saved, ObjRef character, int32_t options) {
  if (GetCharHintFlags(set) & kHandEdited) {
    for (int32_t type = 0; type < 4; ++type) {
      // With options 0x22109 bit 0x1 is set and 0x2 is clear, so types 0 and 1 get their saved
      // hints back while types 2 and 3 stay empty.
      const bool keep = (options & (type < 2 ? kKeepStems : kKeepFourEdge)) != 0;
      const ObjRef list = GetHintOfType(set, type, 0);
      ArrayRemoveItems(list, 0, ArrayGetCount(list));
      if (keep && saved != kNullObject) HintListCopy(GetHintOfType(saved, type, 0), list);
    }
    // A glyph without an outline leaves the box all zero, and the ordering below still runs with
    // it.
    Rect box{};
    if (const ObjRef outline = TagObjectIfKnown(character, kTagPath)) PathGetBBox(outline, box);
    for (const int32_t type : {1, 0}) {
      bool nearer_last = false;
      const Fixed reference = StemOrderReference(box, options, type, &nearer_last);
      HintsOrderByNearness(GetHintOfType(set, type, 0), reference, nearer_last);
    }
    for (const int32_t type : {1, 3, 0, 2}) Reorder(GetHintOfType(set, type, 0), character, options);
    return;
  }
  const ObjRef fresh = HintsFromCharacter(kClassCharHint, character, options);
  // When no hints can be made the set keeps the ones it has, since its lists are emptied only
  // after this test.
  if (fresh == kNullObject) return;
  Retain(fresh);
  for (int32_t type = 0; type < 4; ++type) {
    const ObjRef list = GetHintOfType(set, type, 0);
    ArrayRemoveItems(list, 0, ArrayGetCount(list));
    HintListCopy(GetHintOfType(fresh, type, 0), list);
  }
  Release(fresh);
}

}  // namespace

bool RunCommonStemsDialog(ObjRef view, ObjRef set, ObjRef character, ObjRef font, int32_t* options_out) {
  FontUnitsScope units(font);
  const ObjRef saved = set != kNullObject ? Retain(CharHintClone(set)) : kNullObject;
  // A non-zero word from the caller wins, then the hint set's own non-zero defaults, then the
  // built-in default; zero counts as not given.
  int32_t options = options_out != nullptr && *options_out != 0 ? *options_out
                    : set != kNullObject && GetCharHintDefaults(set) != 0 ? GetCharHintDefaults(set)
                                                                          : kDefaultHintOptions;
  StemsDialog& s = State();
  // The state outlives each run, so it is cleared before anything left by the last dialog could be
  // read.
  s = StemsDialog{};
  int16_t answer = kStemsCancel;
  WithCleanupOnFailure(
      [&] {
        s.computed = StandardStems(font);
        s.user = TagKnown(font, kTagUserStemSnapH);
        const Stems shown = s.user ? UserStems(font) : s.computed;
        const int32_t high = Whole(FontToInternalUnits(2 * GetFontUnitsPerEm()));
        fw::BeginDialog(kOk, kStemsCancel, 0, 0);
        WithCleanupOnFailure(
            [&] {
              for (int16_t i = 0; i < 4; ++i) {
                const auto item = static_cast<int16_t>(kFirstCommonStem + i);
                fw::DefineIntegerField(item, shown[i], 0, high);
                // The spin buttons sit nine items after their fields: 17 to 20 pair with 26 to 29.
                fw::DefineSpinButtons(static_cast<int16_t>(item + kSpinOffset), item);
              }
              fw::DefineButton(kRecalculateStems);
              fw::SetItemsProcedure(StemsItemProc, {kFirstCommonStem, kFirstCommonStem + 1, kFirstCommonStem + 2,
                                                    kFirstCommonStem + 3, kRecalculateStems});
              answer = fw::RunModalDialog(kCommonStemsDialog, ReadStems);
            },
            [] { fw::CloseDialog(); });
        fw::TearDownDialog();
        if (answer == kOk) {
          options = kCommonStemsOptions;
          if (options_out != nullptr) {
            *options_out = options;
          } else if (set != kNullObject) {
            SetCharHintDefaults(set, options);
          }
          if (s.user) {
            StoreStems(font, s.typed);
          } else {
            // Values equal to the computed ones are not stored, so the font goes on following its
            // glyphs' hints.
            RemoveUserStems(font);
          }
        } else if (view != kNullObject && set != kNullObject) {
          RestoreHints(set, saved, character, options);
          app::documents::RedrawView(view);
        }
      },
      [&] {
        if (saved != kNullObject) Release(saved);
      });
  if (saved != kNullObject) Release(saved);
  return answer == kOk;
}

}  // namespace app::outline
