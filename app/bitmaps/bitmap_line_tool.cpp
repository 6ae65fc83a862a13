#include "app/bitmaps/bitmap_line_tool.h"

#include "app/bitmaps/bit_edit_drag.h"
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
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/rect_ops.h"

namespace bitmaps {
namespace {

struct LineStroke {
  ObjRef character = kNullObject;
  ObjRef base = kNullObject;         // the bits with a floating paste merged in, retained
  ObjRef work = kNullObject;         // base with the line drawn, retained
  ObjRef taken_paste = kNullObject;  // retained while off the character
  GlyphRect limits = kEmptyBounds;
  FixedPoint last{};
  uint32_t last_modifiers = 0;
  int mode = 0;
};

LineStroke& Stroke() {
  static LineStroke stroke;
  return stroke;
}

void PutLinePasteBack(LineStroke& s) {
  if (s.taken_paste == kNullObject) return;
  PutObject(s.character, kTagPasteBits, 0, s.taken_paste);
  Release(s.taken_paste);
  s.taken_paste = kNullObject;
}

void EndStroke(LineStroke& s) {
  PutLinePasteBack(s);
  if (s.base != kNullObject) Release(s.base);
  if (s.work != kNullObject) Release(s.work);
  s = LineStroke{};
}

template <class Body>
void Guarded(Body&& body) {
  WithCleanupOnFailure(std::forward<Body>(body), [] { EndStroke(Stroke()); });
}

ObjRef CloneOf(ObjRef bitmap) { return Retain(static_cast<ObjRef>(Send(bitmap, kMsgClone))); }

// The stroke's ends for the tool's points: the pixels under the start and the current point,
// constrained, then clipped to the limits. False when the segment does not lie inside them.
bool StrokeEnds(ObjRef tool, const GlyphRect& limits, FixedPoint& s, FixedPoint& c) {
  const ToolPoints t = GetToolPoints(tool);
  s = PixelUnder(t.start);
  c = PixelUnder(t.current);
  if (t.modifiers & kToolShift) SnapToAxis(s.x, s.y, c.x, c.y, c);
  if (t.modifiers & kToolAlt) s = {2 * s.x - c.x, 2 * s.y - c.y};
  if (!RectContains(limits, s) || !RectContains(limits, c)) {
    // Rectangle sides in the order the clipper's outcodes expect: its "top" is the low y.
    const Rect r{limits.left, limits.bottom, limits.right, limits.top};
    if (!RectClipLine(r, s, c)) return false;
    s = CornerAt(s);
    c = CornerAt(c);
  }
  return RectContains(limits, s) && RectContains(limits, c);
}

// The key view shows the stroke's working bitmap in place of the character's bits.
void ShowWork(const LineStroke& s) {
  if (s.work == kNullObject) return;
  BitmapViewRedraw(app::facts::PeekAppFact(app::facts::FactName(app::facts::Fact::kKeyView)), s.work, kNullObject);
}

intptr_t LineBegin(uint32_t self, MessageArgs a) {
  LookupMethod(kClassQlmTool, kMsgToolBegin)(self, a);
  LineStroke& s = Stroke();
  EndStroke(s);
  s.character = SelectedBitmapCharacter();
  const ObjRef bits = TagObjectIfKnown(s.character, kTagBits);
  if (bits == kNullObject) return 0;
  Guarded([&] {
    s.limits = StrikeEdgeLimits(TagObject(s.character, kTagFont));
    const FixedPoint p = PixelUnder({a.Int(0), a.Int(1)});
    s.last = p;
    s.last_modifiers = GetToolPoints(self).modifiers;
    s.base = CloneOf(bits);
    if (!RectContains(s.limits, p)) return;
    const ObjRef paste = TagObjectIfKnown(s.character, kTagPasteBits);
    MergePasteIntoCopy(paste, s.base, s.limits, false);
    if (paste != kNullObject) {
      s.taken_paste = Retain(paste);
      RemoveTag(s.character, kTagPasteBits);
    }
    s.work = CloneOf(s.base);
    s.mode = BitmapTestPixel(s.base, p, false, true) ? kModeClear : 0;
    Send(s.work, kMsgBMPixel, &p, s.mode);
  });
  ShowWork(s);
  return 0;
}

intptr_t LineMoved(uint32_t self, MessageArgs a) {
  LookupMethod(kClassQlmTool, kMsgToolMoved)(self, a);
  LineStroke& s = Stroke();
  if (s.base == kNullObject) return 0;
  Guarded([&] {
    const ToolPoints t = GetToolPoints(self);
    const FixedPoint under = PixelUnder(t.current);
    if (under == s.last && t.modifiers == s.last_modifiers) return;
    s.last = under;
    s.last_modifiers = t.modifiers;
    FixedPoint from{}, to{};
    if (!StrokeEnds(self, s.limits, from, to)) return;
    const ObjRef work = CloneOf(s.base);
    if (s.work != kNullObject) Release(s.work);
    s.work = work;
    Send(s.work, kMsgBMLine, &from, &to, s.mode);
  });
  ShowWork(s);
  return 0;
}

intptr_t LineEnd(uint32_t self, MessageArgs a) {
  LineStroke& s = Stroke();
  const ObjRef manager = a.Obj(0);
  const bool took_paste = s.taken_paste != kNullObject;
  PutLinePasteBack(s);
  FixedPoint from{}, to{};
  if (s.work != kNullObject && StrokeEnds(self, s.limits, from, to)) {
    // A paste on the character that the press did not take (pressed outside the strike) is
    // not in the new bits and stays floating.
    WithCleanupOnFailure(
        [&] {
          Send(s.work, kMsgBMLine, &from, &to, s.mode);
          Send(s.work, kMsgBMMinimize);
          PerformDictCommand(manager, kLineCommand, [&](ObjRef command) {
            app::undo::TDCPutObj(command, s.character, kTagBits, 0, s.work);
            app::undo::TDCDictChanged(command, s.character, kTagBits);
            if (took_paste) app::undo::TDCRemove(command, s.character, kTagPasteBits);
          });
        },
        [&] { EndStroke(s); });
  }
  EndStroke(s);
  return 0;
}

intptr_t ShowLinePixelUnderPointer(uint32_t self, MessageArgs a) {
  const FixedPoint p = PixelUnder(GetToolPoints(self).current);
  Send(a.Obj(0), kMsgTIShowPosition, p.x, p.y);
  return 0;
}

}  // namespace

void InstallBitmapLineToolMethods() {
  DefineMethod(kClassBMLineTool, kMsgToolBegin, LineBegin);
  DefineMethod(kClassBMLineTool, kMsgToolMoved, LineMoved);
  DefineMethod(kClassBMLineTool, kMsgToolEnd, LineEnd);
  DefineMethod(kClassBMLineTool, kMsgToolInfoFeedback, ShowLinePixelUnderPointer);
}

}  // namespace bitmaps
