/*
 * Lets the user change the glyph number and position of one component, and holds the checks that
 * keep a composite from containing itself. The dialog tries numbers out on the live component:
 * validation leaves an accepted number in it, and the run function reads it back after OK or
 * restores the starting number on Cancel or failure. The cycle test and the nearest-glyph search
 * also set numbers for a moment, but put the old one back before they return. Positions pass
 * through the shared static state in shown units and become a translation in font units.
 */
#include "app/outline/composite_info_dialog.h"

#include <set>

#include "app/documents/edit_commands.h"
#include "app/outline/font_units_scope.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/xform.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/work/alerts.h"

namespace app::outline {
namespace fw = ui::framework;
namespace {

constexpr int16_t kCompositeOk = 1, kCompositeCancel = 2, kXArrows = 14, kYArrows = 15;
constexpr int32_t kLargestGlyph = 0x7FFF;
constexpr Fixed kPositionLimit = 8000 << 16;
constexpr uint16_t kCompositeAlertCloseOnly = 0x20;
constexpr uint32_t kComponentSelected = 1;

void PutNumber(ObjRef component, int32_t number) { Send(component, kMsgPutCharNum, number); }

bool GlyphExists(ObjRef component) { return CharCompChar(component) != kNullObject; }

// Whether any component in the list, or in the glyphs it draws, refers to `own`.
bool ReachesGlyph(ObjRef list, int32_t own, std::set<int32_t>& seen) {
  if (list == kNullObject) return false;
  for (int32_t i = 0; i < MListSize(list); ++i) {
    const ObjRef item = MListAt(list, i);
    if (item == kNullObject) continue;
    if (IsKindOf(item, kClassCharCompPath)) {
      const int32_t number = CharCompNumber(item);
      if (number == own) return true;
      // A glyph already walked, or a number with no glyph, cannot lead anywhere new, so both are
      // passed over; without the set, a cycle among other glyphs would recurse without end.
      if (!seen.insert(number).second || !GlyphExists(item)) continue;
      if (ReachesGlyph(static_cast<ObjRef>(Send(item, kMsgGetPathList)), own, seen)) return true;
    } else if (IsKindOf(item, kClassCompPath)) {
      if (ReachesGlyph(CompPathList(item), own, seen)) return true;
    }
  }
  return false;
}

// The selected component of the path list (the first one when none is selected), or none.
ObjRef SelectedComponent(ObjRef paths) {
  const ObjRef list = CompPathList(paths);
  ObjRef first = kNullObject;
  for (int32_t i = 0; list != kNullObject && i < MListSize(list); ++i) {
    const ObjRef item = MListAt(list, i);
    if (item == kNullObject || !IsKindOf(item, kClassCharCompPath)) continue;
    if (first == kNullObject) first = item;
    if (Send(item, kMsgGetUserPathFlags) & kComponentSelected) return item;
  }
  return first;
}

// The component's offset: its placement applied to the origin.
FixedPoint ComponentOffset(ObjRef component) {
  XformRecord matrix{}, inverse{};
  CharCompMatrix(component, &matrix, &inverse);
  FixedPoint at{};
  XformPoint(matrix, 0, 0, at);
  return at;
}

// The dialog's state while it is open.
struct CompositeDialog {
  ObjRef component = kNullObject;
  int32_t own = -1;
  // The number before the dialog, put back on Cancel and compared on OK to see whether it changed.
  int32_t started = -1;
  FixedPoint position{};  // shown units, read on OK
};

CompositeDialog& CompositeInfoState() {
  static CompositeDialog state;
  return state;
}

bool ValidateComposite(fw::DialogRecord*) {
  CompositeDialog& s = CompositeInfoState();
  int32_t a = 0;
  if (!fw::ReadDialogItemValue(kComponentNumber, &a)) return false;
  if (!fw::ReadDialogItemValue(kComponentX, &s.position.x) || !fw::ReadDialogItemValue(kComponentY, &s.position.y)) {
    return false;
  }
  // This is the component's current number, which a refused earlier attempt may have moved away
  // from the one the dialog started with.
  const int32_t b = CharCompNumber(s.component);
  if (ComponentGlyphInvalid(s.component, s.own, a)) {
    fw::SetDialogItemValue(kComponentNumber, b);
    return false;
  }
  // GlyphExists looks through the component, so the component takes the number now; on success it
  // keeps it for CompositeInfoDialog to read.
  PutNumber(s.component, a);
  if (GlyphExists(s.component)) return true;
  fw::AlertForeground(kCompositeAlertCloseOnly, fw::kValueOutOfBounds, nullptr);
  const int32_t nearest = NearestValidComponentGlyph(s.component, s.own, a);
  // With no candidate (-1) the current number returns. The replacement is shown and set, yet the
  // answer is still false, so this press of OK does not accept it unseen.
  const int32_t shown = nearest >= 0 ? nearest : b;
  fw::SetDialogItemValue(kComponentNumber, shown);
  PutNumber(s.component, shown);
  return false;
}

std::string NameText(ObjRef name) {
  if (name == kNullObject) return {};
  char buffer[256] = {};
  GetNameString(name, buffer);
  return buffer;
}

}  // namespace

bool ComponentGlyphInvalid(ObjRef component, int32_t own, int32_t number) {
  if (number == own) return true;
  const int32_t old = CharCompNumber(component);
  PutNumber(component, number);
  bool invalid = false;
  WithCleanupOnFailure(
      [&] {
        // A number without a glyph does not count as invalid here, so callers that need a real
        // glyph test for it separately.
        if (GlyphExists(component)) {
          std::set<int32_t> seen{number};
          invalid = ReachesGlyph(static_cast<ObjRef>(Send(component, kMsgGetPathList)), own, seen);
        }
      },
      [&] { PutNumber(component, old); });
  PutNumber(component, old);
  return invalid;
}

int32_t NearestValidComponentGlyph(ObjRef component, int32_t own, int32_t number) {
  const int32_t old = CharCompNumber(component);
  const auto usable = [&](int32_t n) {
    PutNumber(component, n);
    const bool exists = GlyphExists(component);
    // The old number must be back before ComponentGlyphInvalid runs, because that function saves
    // and restores whatever it finds in the component.
    PutNumber(component, old);
    return exists && !ComponentGlyphInvalid(component, own, n);
  };
  // From 5 the order is 6, 4, 7, 3; from 0 only the upward side is tried. The search ends with -1
  // once both sides have left the range.
  for (int32_t k = 1;; ++k) {
    const bool up = number + k <= kLargestGlyph, down = number - k >= 0;
    if (!up && !down) return -1;
    if (up && usable(number + k)) return number + k;
    if (down && usable(number - k)) return number - k;
  }
}

bool CompositeInfoDialog(ObjRef view, ObjRef paths, ObjRef font, ObjRef character) {
  const ObjRef component = SelectedComponent(paths);
  if (component == kNullObject) return false;
  FontUnitsScope units(font);
  CompositeDialog& s = CompositeInfoState();
  s = CompositeDialog{component, TagLong(character, kTagCharNum), CharCompNumber(component), {}};
  FixedPoint shown{};
  // Kept in font units for the difference taken after OK, while the fields show the converted
  // copy.
  const FixedPoint offset = ComponentOffset(component);
  PointFontToInternalUnits(offset, shown);
  const int32_t max_chars = font != kNullObject && TagKnown(font, kTagMaxChars) ? TagLong(font, kTagMaxChars) : kLargestGlyph;
  fw::BeginDialog(kCompositeOk, kCompositeCancel, 0, 0);
  int16_t answer = kCompositeCancel;
  WithCleanupOnFailure(
      [&] {
        const char* font_name = font != kNullObject ? TagDictGetCString(font, kTagName) : nullptr;
        fw::DefineTextItem(kCompositeFontName, font_name != nullptr ? font_name : "");
        fw::DefineTextItem(kCompositeGlyphName, NameText(font != kNullObject ? FontGlyphNameOfCode(font, s.own) : kNullObject).c_str());
        fw::DefineIntegerField(kComponentNumber, s.started, 0, max_chars);
        fw::DefineFixedField(kComponentX, shown.x, -kPositionLimit, kPositionLimit, 2);
        fw::DefineFixedField(kComponentY, shown.y, -kPositionLimit, kPositionLimit, 2);
        fw::DefineSpinButtons(kXArrows, kComponentX);
        fw::DefineSpinButtons(kYArrows, kComponentY);
        answer = fw::RunModalDialog(kCompositeInfoDialog, ValidateComposite);
      },
      [&] {
        fw::CloseDialog();
        PutNumber(component, s.started);
      });
  fw::TearDownDialog();
  if (answer != kCompositeOk) {
    // Validation may have left another number in the component even though the dialog was then
    // cancelled.
    PutNumber(component, s.started);
    s = CompositeDialog{};
    return false;
  }
  const int32_t chosen = CharCompNumber(component);
  if (chosen != s.started) app::documents::PasteComponentOfGlyph(view, font, chosen);
  FixedPoint target{};
  PointInternalToFontUnits(s.position, target);
  XformRecord move{};
  // Only the difference is applied: an offset of (100, 50) and a typed target of (120, 40) give a
  // translation of (20, -10).
  XformSetTranslate(move, target.x - offset.x, target.y - offset.y);
  PathTransform(component, move);
  s = CompositeDialog{};
  return true;
}

}  // namespace app::outline
