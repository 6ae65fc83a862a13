// The Marquee: a press inside the selection drags the selected pixels off the bits as a new
// floating paste (Alt leaves them in place as well), a press on the floating paste drags it
// (Alt stamps a copy of it into the bits first), and a press anywhere else inside the strike
// draws a new selection, merging a floating paste into the bits first. Every move is one
// undoable "Move" step; a new selection that merged a paste is one "Marquee" step.
#include "app/bitmaps/marquee_tool.h"

#include "app/bitmaps/bit_edit_drag.h"
#include "app/bitmaps/bit_edit_tools.h"
#include "app/bitmaps/bitmap_gdi.h"
#include "app/bitmaps/bitmap_view_object.h"
#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "app/tools/tool_framework.h"
#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/bitmaps/bitmap_transform.h"
#include "model/document/tag_access.h"
#include "model/paths/fixed_geometry.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict_commands.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace bitmaps {
namespace {

// MarqueeBegin sets the mode once for the whole drag. MarqueeMoved and MarqueeEnd branch on it,
// and kNoDrag makes them leave the character alone.
enum MarqueeMode { kNoDrag = 0, kDragSelection = 1, kDragPaste = 2, kNewSelection = 3 };

// The state of the one drag in progress, filled by MarqueeBegin, updated by MarqueeMoved and
// consumed by MarqueeEnd. Only `working` and `floating` hold references of their own; the other
// objects are borrowed from the character and are not released here.
struct MarqueeDrag {
  ObjRef character = kNullObject;
  ObjRef bits = kNullObject;
  ObjRef paste = kNullObject;      // left on the character
  ObjRef working = kNullObject;    // retained
  ObjRef floating = kNullObject;   // retained: the pixels dragged off the selection
  GlyphRect limits = kEmptyBounds;  // the edge limits with right and top one further
  GlyphRect paste_box = kEmptyBounds;
  GlyphRect float_box = kEmptyBounds;
  // Where a paste drag has got to. `paste_box` keeps the starting place, which is needed to put
  // the paste back.
  GlyphRect moved_box = kEmptyBounds;
  FixedPoint start{}, last{};
  int mode = kNoDrag;
};

MarqueeDrag& Drag() {
  static MarqueeDrag drag;
  return drag;
}

// Drops the two owned references and resets every field, so a second call finds nulls and releases
// nothing twice.
void ReleaseDrag(MarqueeDrag& d) {
  if (d.working != kNullObject) Release(d.working);
  if (d.floating != kNullObject) Release(d.floating);
  d = MarqueeDrag{};
}

// A pixel box names its last column and row, while hit tests and limits use edges: columns 2 to 4
// become edges 2 to 5. An empty box is passed through unwidened, so it stays empty.
GlyphRect OuterEdges(GlyphRect r) {
  return r.IsEmpty() ? r : GlyphRect{r.left, r.bottom, r.right + kWhole, r.top + kWhole};
}
// The reverse of OuterEdges: edges 2 to 5 become columns 2 to 4. It has no test for an empty box,
// so callers check before using it.
GlyphRect InnerEdges(GlyphRect r) { return {r.left, r.bottom, r.right - kWhole, r.top - kWhole}; }
Rect ToRect(const GlyphRect& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

// The caller owns the reference; here it goes into `working`, which ReleaseDrag releases.
ObjRef CloneOf(ObjRef bitmap) { return Retain(static_cast<ObjRef>(Send(bitmap, kMsgClone))); }

// Lifts the selected pixels into a bitmap of their own and cuts them out of a clone of the bits,
// or leaves them there when `copy` is set. The character's own bits are not touched, so an
// abandoned drag has nothing to put back.
void BeginSelectionDrag(MarqueeDrag& d, const GlyphRect& selected, bool copy) {
  d.mode = kDragSelection;
  d.floating = Retain(NewBitmapObject(kClassQKBitmap, &selected));
  BitmapCopyBits(d.bits, d.floating, selected, selected, 0);
  Send(d.floating, kMsgBMMinimize);
  // Measured after the minimise message, so the drag is limited by the box the bitmap has then,
  // not by the selection. It may be empty, which MarqueeMoved checks.
  d.float_box = BitmapBBox(d.floating, false, true);
  d.working = CloneOf(d.bits);
  if (!copy) Send(d.working, kMsgBMFillRect, &selected, kModeClear);
  Send(d.working, kMsgBMMinimize);
  SetSelectedRect(d.working, kEmptyBounds);
}

// Runs the base tool's method, clears whatever an earlier drag left, then picks the mode. The
// order of the tests matters: the selection wins over a paste lying on it, and a new selection
// starts only where neither was hit. A press outside the limits, or a character without bits,
// leaves kNoDrag.
intptr_t MarqueeBegin(uint32_t self, MessageArgs a) {
  LookupMethod(kClassQlmTool, kMsgToolBegin)(self, a);
  MarqueeDrag& d = Drag();
  ReleaseDrag(d);
  d.character = SelectedBitmapCharacter();
  d.bits = TagObjectIfKnown(d.character, kTagBits);
  if (d.bits == kNullObject) return 0;
  WithCleanupOnFailure(
      [&] {
        d.limits = OuterEdges(StrikeEdgeLimits(TagObject(d.character, kTagFont)));
        d.paste = TagObjectIfKnown(d.character, kTagPasteBits);
        const GlyphRect selected = SelectedRect(d.bits);
        if (d.paste != kNullObject) d.paste_box = BitmapBBox(d.paste, false, true);
        // Equal `start` and `last` mean the pointer has not moved to another corner yet;
        // MarqueeEnd relies on this to tell a click from a drag.
        d.start = d.last = CornerAt({a.Int(0), a.Int(1)});
        const bool copy = (GetToolPoints(self).modifiers & kToolAlt) != 0;
        if (!selected.IsEmpty() && RectContains(OuterEdges(selected), d.start)) {
          BeginSelectionDrag(d, selected, copy);
        } else if (d.paste != kNullObject && RectContains(d.paste_box, d.start)) {
          d.mode = kDragPaste;
          d.moved_box = d.paste_box;
          if (copy) {
            d.working = CloneOf(d.bits);
            // Clipped to the strike's limits, so a paste hanging over the edge stamps just its
            // inner part.
            const GlyphRect stamp = RectIntersection(d.paste_box, d.limits);
            if (!stamp.IsEmpty()) BitmapCopyBits(d.paste, d.working, stamp, stamp, 1);
          }
        } else if (RectContains(d.limits, d.start)) {
          d.mode = kNewSelection;
        }
      },
      [&] { ReleaseDrag(d); });
  return 0;
}

// Each step moves the original box by the whole distance from the press, not by the distance since
// the last event. A press at x = 3 with the pointer now at 7 gives dx = 4 whatever came between,
// so stops at the limits do not add up.
intptr_t MarqueeMoved(uint32_t self, MessageArgs a) {
  LookupMethod(kClassQlmTool, kMsgToolMoved)(self, a);
  MarqueeDrag& d = Drag();
  if (d.mode == kNoDrag) return 0;
  const ToolPoints t = GetToolPoints(self);
  FixedPoint c = CornerAt(t.current);
  if (t.modifiers & kToolShift) ConstrainTo45(d.start.x, d.start.y, c.x, c.y, c);
  // Snapped again because the constrained point need not be a pixel corner, and `last` is compared
  // and used as one.
  c = CornerAt(c);
  if (c == d.last) return 0;
  const Fixed dx = c.x - d.start.x, dy = c.y - d.start.y;
  if (d.mode == kDragSelection && !d.float_box.IsEmpty()) {
    const GlyphRect moved = InnerEdges(MoveBoxWithin(OuterEdges(d.float_box), dx, dy, d.limits));
    Send(d.floating, kMsgBMSetBBox, &moved);
  } else if (d.mode == kDragPaste) {
    // This moves the character's own paste, not a copy, so every way out of the drag must first
    // set it back to `paste_box`.
    d.moved_box = MoveBoxWithin(d.paste_box, dx, dy, d.limits);
    Send(d.paste, kMsgBMSetBBox, &d.moved_box);
  }
  // For a new selection this is the only result of a move; MarqueeEnd builds the rectangle from
  // `start` and `last`.
  d.last = c;
  // The key view shows the bits with the lifted selection floating where it was dragged.
  const ObjRef view = app::facts::PeekAppFact(app::facts::FactName(app::facts::Fact::kKeyView));
  if (d.mode == kDragSelection) BitmapViewRedraw(view, d.working, d.floating);
  else BitmapViewRedraw(view, kNullObject, kNullObject);
  return 0;
}

void EndSelectionDrag(MarqueeDrag& d, ObjRef command) {
  app::undo::TDCPutObj(command, d.character, kTagBits, 0, d.working);
  TDCPutRect(command, d.working, kTagSelectedRect, ToRect(kEmptyBounds));
  app::undo::TDCDictChanged(command, d.character, kTagBits);
  app::undo::TDCPutObj(command, d.character, kTagPasteBits, 0, d.floating);
  app::undo::TDCDictChanged(command, d.character, kTagPasteBits);
}

void EndPasteDrag(MarqueeDrag& d, ObjRef command) {
  // There is a working copy here only when Alt stamped the paste into a clone at the press.
  if (d.working != kNullObject) {
    app::undo::TDCPutObj(command, d.character, kTagBits, 0, d.working);
    app::undo::TDCDictChanged(command, d.character, kTagBits);
  }
  // The drag has already moved the live paste. It goes back to its starting box first, so the
  // command finds the old place as the value to undo to.
  Send(d.paste, kMsgBMSetBBox, &d.paste_box);
  TDCPutRect(command, d.paste, kTagBbox, ToRect(d.moved_box));
  app::undo::TDCDictChanged(command, d.character, kTagPasteBits);
}

// The pixels between the press and release corners, none when they share a row or column.
GlyphRect NewSelection(const MarqueeDrag& d) {
  // A press at corner (2, 3) and a release at (5, 7) span three columns and four rows: pixels 2 to
  // 4 across and 3 to 6 up.
  if (d.start.x == d.last.x || d.start.y == d.last.y) return kEmptyBounds;
  const GlyphRect r = RectIntersection(SpannedRect(d.start, d.last), d.limits);
  return r.IsEmpty() ? kEmptyBounds : InnerEdges(r);
}

// With a floating paste the paste is merged into the bits first, in the same command.
void EndNewSelection(MarqueeDrag& d, ObjRef command, const GlyphRect& selection) {
  const GlyphRect stamp = RectIntersection(d.paste_box, d.limits);
  // The selection must be recorded on the bitmap the character ends up with: the clone once the
  // paste is merged, or the old bits when the paste lies wholly outside the limits.
  ObjRef target = d.bits;
  if (!stamp.IsEmpty()) {
    d.working = CloneOf(d.bits);
    BitmapCopyBits(d.paste, d.working, stamp, stamp, 1);
    app::undo::TDCPutObj(command, d.character, kTagBits, 0, d.working);
    target = d.working;
  }
  app::undo::TDCRemove(command, d.character, kTagPasteBits);
  TDCPutRect(command, target, kTagSelectedRect, ToRect(selection));
  app::undo::TDCDictChanged(command, d.character, kTagBits);
}

intptr_t MarqueeEnd(uint32_t, MessageArgs a) {
  MarqueeDrag& d = Drag();
  // A drag that ends on its starting corner changes nothing, and an Alt stamp made at the press is
  // dropped with the working copy. A new selection goes on, since a plain click must still clear
  // the old selection and merge a paste.
  if (d.mode == kNoDrag || (d.last == d.start && d.mode != kNewSelection)) {
    if (d.mode == kDragPaste) Send(d.paste, kMsgBMSetBBox, &d.paste_box);
    ReleaseDrag(d);
    return 0;
  }
  const ObjRef manager = a.Obj(0);
  // Without a paste only the selection changes. It is set directly on the bits with no command, so
  // the change has to be announced here.
  if (d.mode == kNewSelection && d.paste == kNullObject) {
    SetSelectedRect(d.bits, NewSelection(d));
    app::facts::PostAppFact(app::facts::FactName(app::facts::Fact::kDictChanged), d.character);
  } else {
    WithCleanupOnFailure(
        [&] {
          PerformDictCommand(manager, d.mode == kNewSelection ? kMarqueeCommand : kMoveCommand, [&](ObjRef command) {
            if (d.mode == kDragSelection) EndSelectionDrag(d, command);
            if (d.mode == kDragPaste) EndPasteDrag(d, command);
            if (d.mode == kNewSelection) EndNewSelection(d, command, NewSelection(d));
          });
        },
        [&] {
          // Must come before ReleaseDrag, which clears both the paste and its starting box.
          if (d.mode == kDragPaste) Send(d.paste, kMsgBMSetBBox, &d.paste_box);
          ReleaseDrag(d);
        });
  }
  ReleaseDrag(d);
  const ObjRef view = app::facts::PeekAppFact(app::facts::FactName(app::facts::Fact::kKeyView));
  if (view != kNullObject) Send(view, kMsgZeruViewUpdate);
  return 0;
}

// Reports the pointer snapped by CornerAt, as the drag does, so the position shown is the corner a
// press would use.
intptr_t ShowCornerUnderPointer(uint32_t self, MessageArgs a) {
  const FixedPoint p = CornerAt(GetToolPoints(self).current);
  Send(a.Obj(0), kMsgTIShowPosition, p.x, p.y);
  return 0;
}

}  // namespace

// Reads the character's own objects and not the drag state, so it can answer before any press.
bool MarqueeHoverMoves(ObjRef character, FixedPoint point) {
  const ObjRef paste = TagObjectIfKnown(character, kTagPasteBits);
  if (paste != kNullObject) return RectContains(BitmapBBox(paste, true, false), point);
  const ObjRef bits = TagObjectIfKnown(character, kTagBits);
  if (bits == kNullObject) return false;
  const GlyphRect selected = SelectedRect(bits);
  return !selected.IsEmpty() && RectContains(OuterEdges(selected), point);
}

// Begin, Moved and End share the state in Drag() and work only as a set.
void InstallMarqueeToolMethods() {
  DefineMethod(kClassMarqueeTool, kMsgToolBegin, MarqueeBegin);
  DefineMethod(kClassMarqueeTool, kMsgToolMoved, MarqueeMoved);
  DefineMethod(kClassMarqueeTool, kMsgToolEnd, MarqueeEnd);
  DefineMethod(kClassMarqueeTool, kMsgToolInfoFeedback, ShowCornerUnderPointer);
}

}  // namespace bitmaps
