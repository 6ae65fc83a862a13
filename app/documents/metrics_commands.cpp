#include "app/documents/metrics_commands.h"

#include <algorithm>

#include "app/documents/app_facts.h"
#include "app/documents/document_view.h"
#include "model/document/font_document.h"
#include "model/edit/edit_command.h"
#include "model/edit/element_refs.h"
#include "model/edit/selection_info.h"
#include "model/paths/comp_path.h"
#include "model/document/kerning.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/atom.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/value_objects.h"
#include "runtime/numeric/xform.h"

namespace app::documents {
namespace {

constexpr int32_t kCommandSetWidth = 575;
constexpr int32_t kCommandEqualize = 580;
constexpr int32_t kCommandBasepoint = 520;
constexpr int16_t kErrAscentDescentRange = 13010;

Fixed Half(Fixed v) { return v >> 1; }  // arithmetic shift, as the centres are defined

// A glyph whose outline holds at least one path (a composite's list, or a path's points).
bool HasOutline(ObjRef glyph) {
  const ObjRef path = TagKnown(glyph, kTagPath) ? TagObject(glyph, kTagPath) : kNullObject;
  if (path == kNullObject) return false;
  if (IsKindOf(path, kClassCompPath)) return MListSize(CompPathList(path)) > 0;
  return IsKindOf(path, kClassArray) && ArrayGetCount(path) > 0;
}

// Records and performs one dictionary command on a glyph.
void PerformGlyphCommand(ObjRef manager, ObjRef glyph, int32_t number, auto&& record) {
  const ObjRef command = ObjRef(SendToClass(kClassTDictCmd, kMsgNewCommand, manager, number));
  WithCleanupOnFailure([&] { record(command); }, [&] { Send(command, kMsgFree); });
  PerformCharCommand(manager, command, glyph);
}

void ForEachGlyph(ObjRef glyphs, auto&& body) {
  if (glyphs == kNullObject) return;
  for (int32_t i = 0; i < MListSize(glyphs); ++i) {
    if (const ObjRef glyph = MListAt(glyphs, i)) body(glyph);
  }
}

}  // namespace

Fixed LargestAllowedWidth(int32_t em) { return em <= 4000 ? (8 * em - 1) * 65536 : 32000 * 65536; }

Fixed NewWidth(Fixed width, WidthMode mode, Fixed value, Fixed largest) {
  int64_t result = value;
  if (mode == WidthMode::kChangeBy) result = int64_t(width) + value;
  if (mode == WidthMode::kPercentage) result = int64_t(width) + FixedMulDiv(value, width, 100 * 65536);
  return Fixed(std::clamp<int64_t>(result, 0, largest));
}

Fixed EqualizeShift(const Rect& bounds, Fixed width) {
  return Half(width) - (Half(bounds.left) + Half(bounds.right));
}

Fixed EqualizedWidth(const Rect& bounds) { return std::max<Fixed>(0, bounds.left + bounds.right); }

FixedPoint SelectionCentre(const Rect& bounds) {
  return {Half(bounds.left) + Half(bounds.right), Half(bounds.top) + Half(bounds.bottom)};
}

bool AscentDescentAccepted(Fixed ascent, Fixed descent) {
  constexpr int64_t kLeast = 12 * 65536 + 32768, kMost = 1000 * 65536;
  const int64_t sum = int64_t(ascent) + descent;
  return sum > kLeast && sum < kMost && ascent < kMost && descent < kMost;
}

void SetFontAscentDescent(ObjRef font, Fixed ascent, Fixed descent, bool fail) {
  if (!AscentDescentAccepted(ascent, descent)) {
    if (fail) Failure(kErrAscentDescentRange, 0);
    return;
  }
  if (ascent >= 0) PutReal(font, kTagAscent, 0, ascent);
  PutReal(font, kTagDescent, 0, descent);
  PostAppFact(Fact::kEmChanged, font);
}

int32_t ApplyWidthChange(ObjRef manager, ObjRef glyphs, WidthMode mode, Fixed value) {
  if (glyphs == kNullObject || MListSize(glyphs) == 0) return 0;
  const ObjRef font = TagObject(MListAt(glyphs, 0), kTagFont);
  const Fixed largest = LargestAllowedWidth(font != kNullObject ? TagLong(font, kTagEm) : 1000);
  int32_t changed = 0;
  ForEachGlyph(glyphs, [&](ObjRef glyph) {
    const bool bitmap = IsKindOf(glyph, kClassBitmapCharacter);
    const Fixed width = bitmap ? TagLong(glyph, kTagWidth) * 65536 : TagReal(glyph, kTagWidth);
    const Fixed updated = NewWidth(width, mode, value, largest);
    if (updated == width) return;
    PerformGlyphCommand(manager, glyph, kCommandSetWidth, [&](ObjRef command) {
      if (bitmap) {
        Send(command, kMsgTDCPutLong, glyph, int32_t(kTagWidth), 0, int32_t((int64_t(updated) + 0x8000) >> 16));
      } else {
        Send(command, kMsgTDCPutMReal, glyph, int32_t(kTagWidth), 0, updated);
      }
      Send(command, kMsgTDCDictChanged, glyph, int32_t(kTagWidth));
    });
    ++changed;
  });
  return changed;
}

int32_t EqualizeSidebearings(ObjRef manager, ObjRef glyphs, bool moveWidth, bool wholeGlyphs) {
  int32_t changed = 0;
  ForEachGlyph(glyphs, [&](ObjRef glyph) {
    if (!HasOutline(glyph)) return;
    const Fixed width = TagReal(glyph, kTagWidth);
    Rect bounds{};
    int32_t kind = ElementKind(kTagWidth);
    uint32_t code = 0;
    Fixed dx = 0;
    if (moveWidth) {
      // The advance moves so that the right sidebearing equals the left one.
      CharGetBBox(glyph, &bounds);
      if (EqualizedWidth(bounds) == width) return;
      dx = bounds.left + bounds.right - width;
    } else {
      // The outline (or, in a glyph with a selection, what is selected) moves.
      SelectionInfo info;
      const bool whole = wholeGlyphs || SelectionGetInfo(glyph, &info, kCountEverything) == 0;
      if (whole) CharGetBBox(glyph, &bounds);
      dx = EqualizeShift(whole ? bounds : info.all, width);
      if (dx == 0) return;
      kind = whole ? ElementKind(kTagPath) : kElementSelection;
      code = whole ? kCodeWholeOutline : 0;
    }
    XformRecord move{};
    XformSetTranslate(move, dx, 0);
    EditRequest request;
    request.character = glyph;
    request.kind = kind;
    request.code = code;
    request.transform = &move;
    request.join_tolerance = 0;
    request.target = manager;
    request.number = kCommandEqualize;
    PerformCharCommand(manager, CharEditPoints(request), glyph);
    ++changed;
  });
  return changed;
}

bool SelectedPointsCentre(ObjRef glyphs, FixedPoint* centre) {
  if (glyphs == kNullObject || MListSize(glyphs) != 1) return false;
  SelectionInfo info;
  if (SelectionGetInfo(MListAt(glyphs, 0), &info, kCountPoints) == 0) return false;
  *centre = SelectionCentre(info.points);
  return true;
}

int32_t SetBasepoints(ObjRef manager, ObjRef glyphs, FixedPoint point, bool onlyMoved) {
  int32_t changed = 0;
  ForEachGlyph(glyphs, [&](ObjRef glyph) {
    FixedPoint current{};
    const bool known = TagDictGetPoint(glyph, kTagBasePoint, current);
    if (onlyMoved && (!known || (current.x == 0 && current.y == 0))) return;
    PerformGlyphCommand(manager, glyph, kCommandBasepoint, [&](ObjRef command) {
      Send(command, kMsgTDCPutObj, glyph, int32_t(kTagBasePoint), int32_t(kTagHandOver), NewZoviPoint(point));
      Send(command, kMsgTDCDictChanged, glyph, int32_t(kTagBasePoint));
    });
    ++changed;
  });
  return changed;
}

bool ClearKerning(ObjRef font) {
  if (font == kNullObject) return false;
  PlayWarningSound();
  if (!AnsweredFirstButton(ShowAlert(0x24, {"OK", "Cancel", {}},
                                     "Do you really wish to remove all kerning pairs in this font?",
                                     "This will remove all the kerning pairs in this font. Click Remove to remove the "
                                     "kerning pairs, or click Cancel to leave the font unchanged.",
                                     {}))) {
    return false;
  }
  PutObject(font, kTagKernPairs, kTagHandOver, NewKerning());
  const ObjRef vertical = NewKerning();
  PutObject(font, kTagVertKernPairs, kTagHandOver, vertical);
  PostAppFact(Fact::kDictChanged, vertical);
  if (const ObjRef document = TagObject(font, kTagDocument)) DocMakeDirty(document, true);
  return true;
}

}  // namespace app::documents
