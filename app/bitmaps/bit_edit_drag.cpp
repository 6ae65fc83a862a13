/*
 * Holds the shared rectangle arithmetic, the merging and clearing of a floating paste, and the
 * life of a drag. BeginBitDrag clones the character's bits into the drag record, merges a floating
 * paste into the clone and takes it off the character. A tool then edits the clone, and EndBitDrag
 * or AbandonBitDrag has to follow, to put the paste back and release the clone. Undoable changes
 * go through PerformDictCommand, which builds a command and has the manager perform it.
 */
#include "app/bitmaps/bit_edit_drag.h"

#include <algorithm>

#include "app/bitmaps/bit_edit_tools.h"
#include "app/bitmaps/bitmap_gdi.h"
#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/bitmaps/bitmap_transform.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict_commands.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace bitmaps {

GlyphRect StrikeEdgeLimits(ObjRef strike) {
  const int32_t em = TagLong(strike, kTagEm);
  // The sides name the last pixel inside, hence the - 1 on the right and top: em 10, ascent 8 and
  // descent 2 give columns -80 to 79 and rows -2 to 7.
  return GlyphRect{-8 * em * kWhole, -TagLong(strike, kTagMaxDescent) * kWhole, (8 * em - 1) * kWhole,
                   (TagLong(strike, kTagMaxAscent) - 1) * kWhole};
}

FixedPoint PixelUnder(FixedPoint p) {
  return {FixedRoundFixed(p.x - kWhole / 2), FixedRoundFixed(p.y - kWhole / 2)};
}
FixedPoint CornerAt(FixedPoint p) { return {FixedRoundFixed(p.x), FixedRoundFixed(p.y)}; }

bool RectContains(const GlyphRect& r, FixedPoint p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.bottom && p.y <= r.top;
}

GlyphRect RectIntersection(const GlyphRect& a, const GlyphRect& b) {
  const GlyphRect r{std::max(a.left, b.left), std::max(a.bottom, b.bottom), std::min(a.right, b.right),
                    std::min(a.top, b.top)};
  return r.IsEmpty() ? kEmptyBounds : r;
}

GlyphRect RectUnion(const GlyphRect& a, const GlyphRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.left, b.left), std::min(a.bottom, b.bottom), std::max(a.right, b.right),
          std::max(a.top, b.top)};
}

GlyphRect SpannedRect(FixedPoint a, FixedPoint b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

GlyphRect MoveBoxWithin(const GlyphRect& box, Fixed dx, Fixed dy, const GlyphRect& limits) {
  GlyphRect r{box.left + dx, box.bottom + dy, box.right + dx, box.top + dy};
  Fixed sx = 0, sy = 0;
  // Only a box that has left the limits altogether is pushed back; one that overlaps or touches
  // them keeps its full move. A box from 0 to 10 moved by 100 against a right limit of 80 has its
  // left at 100, so sx is -20 and it ends at 80 to 90.
  if (r.left > limits.right) sx = limits.right - r.left;
  if (r.right < limits.left) sx = limits.left - r.right;
  if (r.bottom > limits.top) sy = limits.top - r.bottom;
  if (r.top < limits.bottom) sy = limits.bottom - r.top;
  return {r.left + sx, r.bottom + sy, r.right + sx, r.top + sy};
}

GlyphRect MergePasteIntoCopy(ObjRef paste, ObjRef target, GlyphRect limit, bool select_all) {
  GlyphRect out = kEmptyBounds;
  if (paste != kNullObject) {
    out = BitmapBBox(paste, false, true);
    // One rectangle serves as source and destination, so the paste keeps its position. The answer
    // in out remains the uncut box.
    limit = RectIntersection(limit, out);
    if (!limit.IsEmpty()) BitmapCopyBits(paste, target, limit, limit, 1);
  } else {
    out = SelectedRect(target);
  }
  // This comes last because out needs the former selection, and select_all needs the box as it is
  // after the merge.
  SetSelectedRect(target, select_all ? BitmapBBox(target, false, true) : kEmptyBounds);
  return out;
}

namespace {

Rect ToRect(const GlyphRect& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

}  // namespace

void PerformDictCommand(ObjRef manager, int16_t number, const std::function<void(ObjRef command)>& record) {
  ObjRef command = kNullObject;
  WithCleanupOnFailure(
      [&] {
        command = app::undo::NewCommand(kClassTDictCmd, manager, number);
        record(command);
        app::undo::DMPerformCommand(manager, command);
      },
      [&] {
        if (command != kNullObject) SendFree(command);
      });
}

void RecordNewBits(ObjRef command, ObjRef character, ObjRef bits) {
  app::undo::TDCPutObj(command, character, kTagBits, 0, bits);
  app::undo::TDCDictChanged(command, character, kTagBits);
  // The removal is recorded only if the character holds a paste at this moment, which is why
  // EndBitDrag puts a taken one back before it gets here.
  if (TagKnown(character, kTagPasteBits)) app::undo::TDCRemove(command, character, kTagPasteBits);
}

GlyphRect CommitPasteAndSelect(ObjRef character, ObjRef manager, bool select_all, ObjRef target,
                               const GlyphRect* limit) {
  const GlyphRect limits = limit != nullptr ? *limit : StrikeEdgeLimits(TagObject(character, kTagFont));
  const ObjRef bits = TagObjectIfKnown(character, kTagBits);
  const ObjRef paste = TagObjectIfKnown(character, kTagPasteBits);
  if (target != kNullObject) return MergePasteIntoCopy(paste, target, limits, select_all);
  if (bits == kNullObject) return kEmptyBounds;
  if (paste == kNullObject) {
    const GlyphRect out = SelectedRect(bits);
    SetSelectedRect(bits, select_all ? BitmapBBox(bits, false, true) : kEmptyBounds);
    app::facts::PostAppFact(app::facts::FactName(app::facts::Fact::kDictChanged), character);
    return out;
  }
  const GlyphRect out = RectIntersection(BitmapBBox(paste, false, true), limits);
  const ObjRef copy = Retain(static_cast<ObjRef>(Send(bits, kMsgClone)));
  WithCleanupOnFailure(
      [&] {
        // A paste lying wholly outside the limits adds no pixels, yet the command below still
        // removes it.
        if (!out.IsEmpty()) BitmapCopyBits(paste, copy, out, out, 1);
        PerformDictCommand(manager, kMarqueeCommand, [&](ObjRef command) {
          app::undo::TDCPutObj(command, character, kTagBits, 0, copy);
          app::undo::TDCRemove(command, character, kTagPasteBits);
          Send(copy, kMsgBMMinimize);
          TDCPutRect(command, copy, kTagSelectedRect,
                     ToRect(select_all ? BitmapBBox(copy, false, true) : kEmptyBounds));
          app::undo::TDCDictChanged(command, character, kTagBits);
        });
      },
      [&] { Release(copy); });
  Release(copy);
  return out;
}

void ClearBitmapSelection(ObjRef character, ObjRef manager, int16_t number) {
  // A floating paste is cleared alone: the bits and their selection are not touched in that case.
  if (TagKnown(character, kTagPasteBits)) {
    PerformDictCommand(manager, number, [&](ObjRef command) {
      app::undo::TDCRemove(command, character, kTagPasteBits);
      app::undo::TDCDictChanged(command, character, kTagPasteBits);
    });
    return;
  }
  const ObjRef bits = TagObjectIfKnown(character, kTagBits);
  if (bits == kNullObject) return;
  const GlyphRect selected = SelectedRect(bits);
  if (selected.IsEmpty()) return;
  const ObjRef copy = Retain(static_cast<ObjRef>(Send(bits, kMsgClone)));
  WithCleanupOnFailure(
      [&] {
        // The pixels are cleared in a clone, so the object the character held before still has
        // them for undo.
        Send(copy, kMsgBMFillRect, &selected, kModeClear);
        Send(copy, kMsgBMMinimize);
        PerformDictCommand(manager, number, [&](ObjRef command) {
          TDCPutRect(command, copy, kTagSelectedRect, ToRect(kEmptyBounds));
          app::undo::TDCPutObj(command, character, kTagBits, 0, copy);
          app::undo::TDCDictChanged(command, character, kTagBits);
        });
      },
      [&] { Release(copy); });
  Release(copy);
}

BitDrag& CurrentBitDrag() {
  static BitDrag drag;
  return drag;
}

ObjRef SelectedBitmapCharacter() {
  return app::facts::PeekAppFact(app::facts::FactName(app::facts::Fact::kBMCharSelection));
}

bool BeginBitDrag(BitDrag& drag) {
  // Old references in the record are overwritten without a release, so an earlier drag has to be
  // ended or abandoned first.
  drag = BitDrag{};
  drag.character = SelectedBitmapCharacter();
  drag.bits = TagObjectIfKnown(drag.character, kTagBits);
  if (drag.bits == kNullObject) return false;
  drag.limits = StrikeEdgeLimits(TagObject(drag.character, kTagFont));
  drag.working = Retain(static_cast<ObjRef>(Send(drag.bits, kMsgClone)));
  WithCleanupOnFailure(
      [&] {
        const ObjRef paste = TagObjectIfKnown(drag.character, kTagPasteBits);
        MergePasteIntoCopy(paste, drag.working, drag.limits, false);
        if (paste != kNullObject) {
          // Retained before the tag is removed, since the character may hold the only reference.
          drag.taken_paste = Retain(paste);
          RemoveTag(drag.character, kTagPasteBits);
        }
      },
      [&] { AbandonBitDrag(drag); });
  // Set only once the whole start has succeeded; EndBitDrag ignores a record that is not active.
  // AbandonBitDrag does not test it, so it can also undo a start that failed halfway.
  drag.active = true;
  return true;
}

namespace {

void PutPasteBack(BitDrag& drag) {
  if (drag.taken_paste == kNullObject) return;
  PutObject(drag.character, kTagPasteBits, 0, drag.taken_paste);
  Release(drag.taken_paste);
  drag.taken_paste = kNullObject;
}

void ReleaseWorking(BitDrag& drag) {
  if (drag.working != kNullObject) Release(drag.working);
  drag.working = kNullObject;
  drag.active = false;
}

}  // namespace

void AbandonBitDrag(BitDrag& drag) {
  PutPasteBack(drag);
  ReleaseWorking(drag);
}

void EndBitDrag(BitDrag& drag, ObjRef manager, int16_t number) {
  if (!drag.active) return;
  // The paste returns before the command is built, so that the command itself removes it and undo
  // can bring it back.
  PutPasteBack(drag);
  if (!drag.changed) {
    ReleaseWorking(drag);
    return;
  }
  WithCleanupOnFailure(
      [&] {
        Send(drag.working, kMsgBMMinimize);
        PerformDictCommand(manager, number,
                           [&](ObjRef command) { RecordNewBits(command, drag.character, drag.working); });
      },
      [&] { ReleaseWorking(drag); });
  ReleaseWorking(drag);
}

}  // namespace bitmaps
