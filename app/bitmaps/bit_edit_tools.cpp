/*
 * Carries out the drags of the Pencil, the Eraser and the Transpose tool on a bitmap character. A
 * begin handler starts the shared BitDrag, the moved handler changes its working copy and shows it
 * in the key view, and the end handler records the outcome as one command. The character keeps its
 * old bits until then, so a failed or fruitless drag only has to drop the copy and return a taken
 * paste. Begin and moved handlers run kClassQlmTool's method first and read GetToolPoints
 * afterwards.
 */
#include "app/bitmaps/bit_edit_tools.h"

#include "app/bitmaps/bit_edit_drag.h"
#include "app/bitmaps/bitmap_gdi.h"
#include "app/bitmaps/bitmap_line_tool.h"
#include "app/bitmaps/bitmap_ruler.h"
#include "app/bitmaps/bitmap_view_object.h"
#include "app/bitmaps/marquee_tool.h"
#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "app/tools/drawing_helpers.h"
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

constexpr Fixed kScaleOfOnePixelBrush = 16 * kWhole;
constexpr Fixed kBrushPixels = 16 * kWhole;

ObjRef KeyView() { return app::facts::PeekAppFact(app::facts::FactName(app::facts::Fact::kKeyView)); }

void UpdateKeyView() {
  const ObjRef view = KeyView();
  if (view != kNullObject) Send(view, kMsgZeruViewUpdate);
}

// The key view's scale; while a tool runs the view is focused, so without one the graphics
// matrix tells the same.
Fixed ViewScale() {
  const ObjRef view = KeyView();
  if (view != kNullObject) {
    FixedPoint current{};
    Send(view, kMsgZeruViewGetScale, nullptr, &current, nullptr, nullptr);
    return current.x;
  }
  const FixedPoint unit = PixelsToUser(kWhole);
  return unit.x > 0 ? FixedDivide(kWhole, unit.x) : kWhole;
}

// The point-constraint routine: with `constrain` the end moves onto the horizontal or
// vertical through the start; with `centre` the start becomes 2·start − end.
void ConstrainPoints(FixedPoint& start, FixedPoint& end, bool constrain, bool centre) {
  // The end is snapped before the start is mirrored, so both lie on the same axis: start (5, 5)
  // with an end snapped to (8, 5) gives the new start (2, 5).
  if (constrain) {
    FixedPoint snapped{};
    SnapToAxis(start.x, start.y, end.x, end.y, snapped);
    end = snapped;
  }
  if (centre) start = {2 * start.x - end.x, 2 * start.y - end.y};
}

// Calls the method of kClassQlmTool directly; sending the message to self would lead back into the
// handler that called this.
void RunTool(MessageArgs a, uint32_t self, MessageId message) { LookupMethod(kClassQlmTool, message)(self, a); }

// Any failure during a drag releases the working copy, puts a taken paste back and travels on.
// The key view then shows the working copy in place of the character's bits.
template <class Body>
void GuardDrag(Body&& body) {
  WithCleanupOnFailure(std::forward<Body>(body), [] { AbandonBitDrag(CurrentBitDrag()); });
  const BitDrag& d = CurrentBitDrag();
  if (d.active) BitmapViewRedraw(KeyView(), d.working, kNullObject);
}

intptr_t ShowPixelUnderPointer(uint32_t self, MessageArgs a) {
  const FixedPoint p = PixelUnder(GetToolPoints(self).current);
  Send(a.Obj(0), kMsgTIShowPosition, p.x, p.y);
  return 0;
}

// ---- Pencil ----

intptr_t PencilBegin(uint32_t self, MessageArgs a) {
  RunTool(a, self, kMsgToolBegin);
  BitDrag& d = CurrentBitDrag();
  if (!BeginBitDrag(d)) return 0;
  GuardDrag([&] {
    const FixedPoint p = PixelUnder({a.Int(0), a.Int(1)});
    d.last = p;
    d.last_modifiers = GetToolPoints(self).modifiers;
    // A merged paste is a change in itself, so even a press outside the limits gets recorded.
    d.changed = d.taken_paste != kNullObject;
    if (!RectContains(d.limits, p)) return;
    // The first pixel decides for the whole drag: on ink the pencil clears, on a blank pixel it
    // draws with mode 0. A drag that starts outside the limits keeps the 0 that BeginBitDrag set.
    d.mode = BitmapTestPixel(d.working, p, false, true) ? kModeClear : 0;
    Send(d.working, kMsgBMPixel, &p, d.mode);
    d.changed = true;
  });
  return 0;
}

intptr_t PencilMoved(uint32_t self, MessageArgs a) {
  RunTool(a, self, kMsgToolMoved);
  BitDrag& d = CurrentBitDrag();
  if (!d.active) return 0;
  GuardDrag([&] {
    const ToolPoints t = GetToolPoints(self);
    // With Shift each line starts at the press point again, and lines drawn earlier in the drag
    // remain in the copy. Without it the line continues from the last pixel.
    FixedPoint s = (t.modifiers & kToolShift) ? PixelUnder(t.start) : d.last;
    FixedPoint c = PixelUnder(t.current);
    ConstrainPoints(s, c, (t.modifiers & kToolShift) != 0, (t.modifiers & kToolAlt) != 0);
    // The modifiers are compared too, because pressing Shift or Alt asks for another line while
    // the pointer stands still.
    if (c == d.last && t.modifiers == d.last_modifiers) return;
    // Stored before the limits test: a line with one end outside is left out whole, and the next
    // one starts from this point instead of bridging the gap.
    d.last = c;
    d.last_modifiers = t.modifiers;
    if (!RectContains(d.limits, s) || !RectContains(d.limits, c)) return;
    Send(d.working, kMsgBMLine, &s, &c, d.mode);
    d.changed = true;
  });
  return 0;
}

intptr_t PencilEnd(uint32_t, MessageArgs a) {
  EndBitDrag(CurrentBitDrag(), a.Obj(0), kPencilCommand);
  return 0;
}

// ---- Eraser ----

// The square of the brush with its lower-left corner at the point, whole pixels.
GlyphRect BrushSquare(FixedPoint corner, FixedPoint brush) {
  // The sides are inclusive, hence the - kWhole: a corner at 3 with a brush of 2 covers columns 3
  // and 4.
  return {corner.x, corner.y, FixedRoundFixed(corner.x + brush.x - kWhole),
          FixedRoundFixed(corner.y + brush.y - kWhole)};
}

bool Overlaps(const GlyphRect& a, const GlyphRect& b) { return !RectIntersection(a, b).IsEmpty(); }

intptr_t EraserBegin(uint32_t self, MessageArgs a) {
  RunTool(a, self, kMsgToolBegin);
  BitDrag& d = CurrentBitDrag();
  if (!BeginBitDrag(d)) return 0;
  GuardDrag([&] {
    d.last = CornerAt({a.Int(0), a.Int(1)});
    const GlyphRect square = BrushSquare(d.last, EraserBrush(ViewScale()));
    if (!Overlaps(square, d.limits)) return;
    Send(d.working, kMsgBMFillRect, &square, kModeClear);
    d.changed = true;
  });
  return 0;
}

intptr_t EraserMoved(uint32_t self, MessageArgs a) {
  RunTool(a, self, kMsgToolMoved);
  BitDrag& d = CurrentBitDrag();
  if (!d.active) return 0;
  GuardDrag([&] {
    const ToolPoints t = GetToolPoints(self);
    FixedPoint c = CornerAt(t.current);
    if (c == d.last) return;
    FixedPoint s = (t.modifiers & (kToolShift | kToolAlt)) ? CornerAt(t.start) : d.last;
    ConstrainPoints(s, c, (t.modifiers & kToolShift) != 0, (t.modifiers & kToolAlt) != 0);
    const FixedPoint brush = EraserBrush(ViewScale());
    // Each end's square need only reach partly into the limits, but both must do so; otherwise the
    // stroke is skipped and last still moves on.
    if (Overlaps(BrushSquare(c, brush), d.limits) && Overlaps(BrushSquare(s, brush), d.limits)) {
      BitmapWidthLine(d.working, brush.x, s.x, s.y, c.x, c.y, kModeClear);
      d.changed = true;
    }
    d.last = c;
  });
  return 0;
}

intptr_t EraserEnd(uint32_t, MessageArgs a) {
  EndBitDrag(CurrentBitDrag(), a.Obj(0), kEraserCommand);
  return 0;
}

// A double click on the Eraser's button erases the whole character in one step.
intptr_t EraserEditParms(uint32_t, MessageArgs a) {
  const ObjRef character = SelectedBitmapCharacter();
  const ObjRef bits = TagObjectIfKnown(character, kTagBits);
  // Without ink in the bits there is nothing to erase, so no empty step enters the undo list. A
  // floating paste alone does not count as ink here.
  if (bits == kNullObject || BitmapBBox(bits, false, true).IsEmpty()) return 0;
  const ObjRef manager = a.Obj(0);
  const ObjRef empty = Retain(NewBitmapObject(kClassQKBitmap, nullptr));
  WithCleanupOnFailure(
      [&] {
        PerformDictCommand(manager, kEraserCommand,
                           [&](ObjRef command) { RecordNewBits(command, character, empty); });
      },
      [&] { Release(empty); });
  Release(empty);
  UpdateKeyView();
  return 0;
}

// ---- Transpose ----

Rect GlyphToRect(const GlyphRect& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

// Inclusive sides name the last pixel, while the outer edges lie one further right and up: pixels
// 0 to 9 become 0 to 10. InnerEdges reverses this after the move.
GlyphRect OuterEdges(GlyphRect r) { return {r.left, r.bottom, r.right + kWhole, r.top + kWhole}; }
GlyphRect InnerEdges(GlyphRect r) { return {r.left, r.bottom, r.right - kWhole, r.top - kWhole}; }

intptr_t TransposeBegin(uint32_t self, MessageArgs a) {
  RunTool(a, self, kMsgToolBegin);
  BitDrag& d = CurrentBitDrag();
  if (!BeginBitDrag(d)) return 0;
  // Measured after BeginBitDrag has merged the paste, so the paste moves with the rest.
  d.box = BitmapBBox(d.working, false, true);
  d.drawn = d.box;
  d.last = PixelUnder({a.Int(0), a.Int(1)});
  BitmapViewRedraw(KeyView(), d.working, kNullObject);
  return 0;
}

intptr_t TransposeMoved(uint32_t self, MessageArgs a) {
  RunTool(a, self, kMsgToolMoved);
  BitDrag& d = CurrentBitDrag();
  if (!d.active || d.box.IsEmpty()) return 0;
  GuardDrag([&] {
    const ToolPoints t = GetToolPoints(self);
    FixedPoint s = PixelUnder(t.start), c = PixelUnder(t.current);
    ConstrainPoints(s, c, (t.modifiers & kToolShift) != 0, false);
    if (c == d.last) return;
    // The move is worked out from the box at the start and the pointer's whole way, so no error
    // adds up from step to step, and a box stopped at the limits follows again when the pointer
    // returns.
    const GlyphRect moved = MoveBoxWithin(OuterEdges(d.box), c.x - s.x, c.y - s.y, OuterEdges(d.limits));
    const GlyphRect bounds = InnerEdges(moved);
    Send(d.working, kMsgBMSetBBox, &bounds);
    d.drawn = bounds;
    d.last = c;
  });
  return 0;
}

intptr_t TransposeEnd(uint32_t self, MessageArgs a) {
  BitDrag& d = CurrentBitDrag();
  if (!d.active) return 0;
  if (d.box.IsEmpty()) {
    AbandonBitDrag(d);
    return 0;
  }
  const ObjRef manager = a.Obj(0);
  const ToolPoints t = GetToolPoints(self);
  const bool moved = PixelUnder(t.current) != PixelUnder(t.start);
  const bool had_paste = d.taken_paste != kNullObject;
  if (!moved && !had_paste) {
    AbandonBitDrag(d);
    return 0;
  }
  // The taken paste goes back onto the character; the working copy stays with this end.
  const ObjRef working = Retain(d.working);
  const ObjRef character = d.character, previous = d.bits;
  const GlyphRect limits = d.limits;
  // Puts the paste back so that the TagKnown test below finds it and undo can restore it. The copy
  // survives through the reference taken above.
  AbandonBitDrag(d);
  WithCleanupOnFailure(
      [&] {
        GlyphRect box = BitmapBBox(working, false, true);
        bool new_bits = had_paste;
        // A box that sticks out is cut to the limits. Its outer pixels are lost, which a moved box
        // alone cannot express, so the character needs new bits.
        if (RectIntersection(box, limits) != box) {
          box = RectIntersection(box, limits);
          Send(working, kMsgBMResize, &box);
          Send(working, kMsgBMMinimize);
          new_bits = true;
        }
        PerformDictCommand(manager, kMoveCommand, [&](ObjRef command) {
          // A plain move keeps the bits object and records just its new box and its cleared
          // selection. The working copy goes in only after a cut or a merged paste.
          if (new_bits) app::undo::TDCPutObj(command, character, kTagBits, 0, working);
          TDCPutRect(command, previous, kTagBbox, GlyphToRect(box));
          TDCPutRect(command, previous, kTagSelectedRect, GlyphToRect(kEmptyBounds));
          app::undo::TDCDictChanged(command, character, kTagBits);
          if (TagKnown(character, kTagPasteBits)) app::undo::TDCRemove(command, character, kTagPasteBits);
        });
      },
      [&] { Release(working); });
  Release(working);
  UpdateKeyView();
  return 0;
}

}  // namespace

FixedPoint EraserBrush(Fixed view_scale) {
  // At scale 4 the 16 device pixels come to 4 bitmap pixels. Above 16 the quotient falls below one
  // and could round to 0, as 16 / 40 = 0.4 does, so the brush is held at one pixel.
  if (view_scale > kScaleOfOnePixelBrush) return {kWhole, kWhole};
  const FixedPoint size = PixelsToUser(kBrushPixels);
  return {FixedRoundFixed(size.x), FixedRoundFixed(size.y)};
}

void InstallBitEditToolMethods() {
  struct Row {
    ClassId cls;
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kClassPencilTool, kMsgToolBegin, PencilBegin},
      {kClassPencilTool, kMsgToolMoved, PencilMoved},
      {kClassPencilTool, kMsgToolEnd, PencilEnd},
      {kClassPencilTool, kMsgToolInfoFeedback, ShowPixelUnderPointer},
      {kClassEraserTool, kMsgToolBegin, EraserBegin},
      {kClassEraserTool, kMsgToolMoved, EraserMoved},
      {kClassEraserTool, kMsgToolEnd, EraserEnd},
      {kClassEraserTool, kMsgToolEditParms, EraserEditParms},
      {kClassEraserTool, kMsgToolInfoFeedback, ShowPixelUnderPointer},
      {kClassTransposeTool, kMsgToolBegin, TransposeBegin},
      {kClassTransposeTool, kMsgToolMoved, TransposeMoved},
      {kClassTransposeTool, kMsgToolEnd, TransposeEnd},
      {kClassTransposeTool, kMsgToolInfoFeedback, ShowPixelUnderPointer},
  };
  for (const Row& r : kRows) DefineMethod(r.cls, r.message, r.method);
  InstallMarqueeToolMethods();
  InstallBitmapLineToolMethods();
  InstallBitmapRulerMethods();
}

}  // namespace bitmaps
