/*
 * Runs a measuring drag through one shared record, which the tool's messages write and
 * CurrentBitmapRuler exposes read-only. The press activates it, moves refresh it and redraw the
 * key view, and the release deactivates it. The record holds unconstrained corners;
 * BitmapRulerEnds turns them into the ruler's ends.
 */
#include "app/bitmaps/bitmap_ruler.h"

#include <cmath>
#include <cstdio>

#include "app/bitmaps/bit_edit_drag.h"
#include "app/bitmaps/bitmap_view_object.h"
#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "app/tools/tool_framework.h"
#include "app/tools/view_tools.h"
#include "runtime/core/message_numbers.h"

namespace bitmaps {
namespace {

BitmapRulerDrag& Drag() {
  static BitmapRulerDrag drag;
  return drag;
}

ObjRef KeyBitmapView() {
  return app::facts::PeekAppFact(app::facts::FactName(app::facts::Fact::kKeyView));
}

intptr_t RulerBegin(uint32_t self, MessageArgs a) {
  LookupMethod(kClassQlmTool, kMsgToolBegin)(self, a);
  BitmapRulerDrag& d = Drag();
  d.active = true;
  // Both ends start on the same corner, so the ruler has no length until the pointer reaches
  // another one.
  d.pressed = d.pointer = CornerAt({a.Int(0), a.Int(1)});
  d.modifiers = GetToolPoints(self).modifiers;
  BitmapViewRedraw(KeyBitmapView(), kNullObject, kNullObject);
  return 0;
}

intptr_t RulerMoved(uint32_t self, MessageArgs a) {
  LookupMethod(kClassQlmTool, kMsgToolMoved)(self, a);
  BitmapRulerDrag& d = Drag();
  if (!d.active) return 0;
  const ToolPoints t = GetToolPoints(self);
  const FixedPoint corner = CornerAt(t.current);
  // Movement that stays nearest the same corner costs no redraw. The modifiers are compared too,
  // because they change the ruler's ends even while the pointer rests.
  if (corner == d.pointer && t.modifiers == d.modifiers) return 0;
  d.pointer = corner;
  d.modifiers = t.modifiers;
  BitmapViewRedraw(KeyBitmapView(), kNullObject, kNullObject);
  return 0;
}

intptr_t RulerEnd(uint32_t, MessageArgs) {
  // Cleared before the view is told to update, so a reader of the record then finds no drag; the
  // corners keep their last values.
  Drag().active = false;
  if (const ObjRef view = KeyBitmapView()) Send(view, kMsgZeruViewUpdate);
  return 0;
}

intptr_t RulerInfo(uint32_t self, MessageArgs a) {
  const FixedPoint p = GetToolPoints(self).current;
  Send(a.Obj(0), kMsgTIShowPosition, FixedRoundFixed(p.x), FixedRoundFixed(p.y));
  return 0;
}

}  // namespace

std::string BitmapRulerLabel(Fixed length) {
  char text[32];
  const double d = FixedToDouble(length);
  // The low 16 bits are the fraction: 0x50000 prints as "5", 0x18000 as "1.500".
  std::snprintf(text, sizeof text, (length & 0xFFFF) == 0 ? "%1.0f" : "%1.3f", d);
  return text;
}

// Flipping only the Shift bit passes Alt and the other modifiers through unchanged.
void BitmapRulerEnds(FixedPoint pressed, FixedPoint pointer, uint32_t modifiers, FixedPoint& start, FixedPoint& end) {
  // Without Shift the ruler keeps to the eight directions; the shared ruler constrains with it.
  app::tools::RulerEnds(pressed, pointer, modifiers ^ kToolShift, start, end);
}

const BitmapRulerDrag& CurrentBitmapRuler() { return Drag(); }

void InstallBitmapRulerMethods() {
  DefineMethod(kClassBMRulerTool, kMsgToolBegin, RulerBegin);
  DefineMethod(kClassBMRulerTool, kMsgToolMoved, RulerMoved);
  DefineMethod(kClassBMRulerTool, kMsgToolEnd, RulerEnd);
  DefineMethod(kClassBMRulerTool, kMsgToolInfoFeedback, RulerInfo);
}

}  // namespace bitmaps
