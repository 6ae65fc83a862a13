#include "app/tools/xform_tools.h"

#include "app/facts/fact_names.h"
#include "app/tools/edited_characters.h"
#include "app/tools/tool_framework.h"
#include "app/tools/transform_feedback.h"
#include "app/undo/commands.h"
#include "model/edit/edit_command.h"
#include "model/edit/element_refs.h"
#include "model/paths/fixed_geometry.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/matrix4.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"

namespace app::tools {
namespace {

// The record after the ControlTool's 48 bytes: the whole-glyph flag, the matrix of the
// current drag and the area the last feedback covered.
constexpr int32_t kWholeGlyphOffset = 48;
constexpr int32_t kMatrixOffset = 52;
constexpr int32_t kBoundsOffset = kMatrixOffset + static_cast<int32_t>(sizeof(XformRecord));
constexpr int32_t kRecordSize = kBoundsOffset + static_cast<int32_t>(sizeof(Rect));

// Code flags of the edit and of its feedback: the selection, or the whole outline.
constexpr uint32_t kEditSelection = 0x02000000;
constexpr uint32_t kFeedbackWholeOutline = 0x0A000000;
// A transform that carries the outline beyond this many ems from the origin is refused.
constexpr int32_t kEditAreaEms = 10;
// The undo name: the menu command "&Transform...".
constexpr int16_t kXformCommandNumber = 340;
// The scale drag: (d × 8 + 250) / 250, so 31.25 units double the size.
constexpr Fixed kScaleDragUnit = 250 << 16;
constexpr int32_t kScaleDragGain = 8;
// The shear drag: d / 42, so 42 units give a factor of 1.
constexpr Fixed kShearDragUnit = 42 << 16;
// The reflection's axis when the pointer is back on the start point.
constexpr Fixed kVerticalAngle = 90 << 16;
constexpr Fixed kAxisDefault = 100 << 16;

XformRecord LoadMatrix(ObjRef tool) { return LoadInstance<XformRecord>(tool, kMatrixOffset); }
void StoreMatrix(ObjRef tool, const XformRecord& m) { StoreInstance(tool, kMatrixOffset, m); }
void StoreBounds(ObjRef tool, const Rect& r) { StoreInstance(tool, kBoundsOffset, r); }
bool WholeGlyph(ObjRef tool) { return LoadInstanceI32(tool, kWholeGlyphOffset) != 0; }

// Points go through `acc`, then `step`.
void Then(XformRecord& acc, XformRecord step) {
  XformConcat(acc, step);
  acc = step;
}

// `op` about the point p: T(−p), op, T(p).
XformRecord About(FixedPoint p, const XformRecord& op) {
  XformRecord m{}, t{};
  XformSetTranslate(m, -p.x, -p.y);
  Then(m, op);
  XformSetTranslate(t, p.x, p.y);
  Then(m, t);
  return m;
}

XformRecord Reflection(Fixed angle) {
  XformRecord m{}, step{};
  XformSetRotate(m, -angle);
  XformSetScale(step, kFixedOne, -kFixedOne);
  Then(m, step);
  XformSetRotate(step, angle);
  Then(m, step);
  return m;
}

// Shift snaps the pointer to 45-degree steps about the centre; the reflect tool snaps unless
// Shift is held.
void Constrain(ObjRef tool) {
  const ToolPoints p = GetToolPoints(tool);
  const bool shift = (p.modifiers & kToolShift) != 0;
  if (shift == (ClassOf(tool) == kClassReflectTool)) return;
  FixedPoint c{};
  ConstrainTo45(p.start.x, p.start.y, p.current.x, p.current.y, c);
  SetToolPoints(tool, p.start, p.previous, c);
}

intptr_t BeginMethod(uint32_t self, MessageArgs a) {
  EnsureToolRecordSize(self, kRecordSize);
  const ObjRef first = FirstEditedCharacter();
  StoreInstanceI32(self, kWholeGlyphOffset, first != kNullObject && NothingSelected(first) ? 1 : 0);
  StoreBounds(self, kEmptyRect);
  LookupMethod(kClassControlTool, kMsgToolBegin)(self, a);
  Constrain(self);
  Send(self, kMsgToolCalcMatrix);
  return 0;
}

intptr_t MovedMethod(uint32_t self, MessageArgs a) {
  LookupMethod(kClassControlTool, kMsgToolMoved)(self, a);
  Constrain(self);
  Send(self, kMsgToolCalcMatrix);
  return 0;
}

intptr_t NoMatrixMethod(uint32_t self, MessageArgs) {
  StoreMatrix(self, IdentityXform);
  return 0;
}

intptr_t CalcMatrixMethod(uint32_t self, MessageArgs) {
  const ToolPoints p = GetToolPoints(self);
  XformRecord m{};
  XformDragMatrix(ClassOf(self), p.start, p.current, m);
  StoreMatrix(self, m);
  return 0;
}

int32_t EditKind(bool whole) { return whole ? ElementKind(kTagPath) : kElementSelection; }

// The transform becomes one command over every character being edited: the selections, or
// the whole glyphs when the first one had nothing selected.
intptr_t EndMethod(uint32_t self, MessageArgs a) {
  const ObjRef manager = a.Obj(0);
  const XformRecord m = LoadMatrix(self);
  if (m.flags & kXformIdentity) return 0;
  const ObjRef characters = EditedCharacters();
  if (characters == kNullObject || MListSize(characters) == 0) Failure(kErrNone, 0);
  const bool whole = WholeGlyph(self);
  // The area is judged on where the matrix puts the glyphs, not on the last feedback drawn.
  RefuseBeyondEditArea(m, EditKind(whole), whole ? kCodeWholeOutline : kEditSelection, kEditAreaEms);
  ObjRef command = kNullObject;
  WithCleanupOnFailure(
      [&] {
        for (int32_t i = 0; i < MListSize(characters); ++i) {
          const ObjRef c = MListAt(characters, i);
          if (c == kNullObject) continue;
          EditRequest request;
          request.character = c;
          request.kind = EditKind(whole);
          request.code = whole ? kCodeWholeOutline : kEditSelection;
          request.transform = &m;
          request.target = manager;
          request.command = command;
          request.number = kXformCommandNumber;
          const ObjRef made = CharEditPoints(request);
          if (command == kNullObject) command = made;
        }
        if (command != kNullObject) app::undo::DMPerformCommand(manager, command);
      },
      [&] {
        if (command != kNullObject) SendFree(command);
      });
  ApplyToRememberedTransform(manager, m);
  return 0;
}

Rect DrawSelection(ObjRef self, bool border, Rect area) {
  const bool whole = WholeGlyph(self);
  area = DrawEditedCharactersTransformed(LoadMatrix(self), EditKind(whole), whole ? kFeedbackWholeOutline : kEditSelection,
                                         border, false, GetToolPoints(self).start, area);
  StoreBounds(self, area);
  return area;
}

intptr_t GrafFeedbackMethod(uint32_t self, MessageArgs a) {
  const Rect area = DrawSelection(self, a.Int(1) != 0, kEmptyRect);
  if (Rect* out = a.Ptr<Rect>(2)) *out = area;
  return 0;
}

// The rotate tool's axis runs from the centre along the drag; the reflect tool's mirror line
// runs through the centre both ways. Either crosses the whole visible area.
intptr_t AxisGrafFeedbackMethod(uint32_t self, MessageArgs a) {
  const bool border = a.Int(1) != 0;
  const ToolPoints p = GetToolPoints(self);
  const bool mirror = ClassOf(self) == kClassReflectTool;
  FixedPoint d{p.current.x - p.start.x, p.current.y - p.start.y};
  if (d.x == 0 && d.y == 0) d = mirror ? FixedPoint{0, kAxisDefault} : FixedPoint{kAxisDefault, 0};
  Rect area = kEmptyRect;
  const FixedPoint end = DrawAxisLine(p.start, d, border);
  RectExtendByPoint(area, end.x, end.y);
  if (mirror) {
    const FixedPoint back = DrawAxisLine(p.start, {-d.x, -d.y}, border);
    RectExtendByPoint(area, back.x, back.y);
  }
  area = DrawSelection(self, border, area);
  if (Rect* out = a.Ptr<Rect>(2)) *out = area;
  return 0;
}

bool EndOfTrack(ObjRef key) {
  using app::facts::Fact;
  using app::facts::FactName;
  return key != kNullObject && (key == FactName(Fact::kTrackUp) || key == FactName(Fact::kTrackEnd));
}

intptr_t InfoFeedbackMethod(uint32_t self, MessageArgs a) {
  const ObjRef info = a.Obj(0), key = a.Obj(1);
  const ToolPoints p = GetToolPoints(self);
  const FixedPoint s = p.start, c = p.current;
  if (EndOfTrack(key)) {
    Send(info, kMsgTIShowPosition, c.x, c.y);
    return 0;
  }
  switch (ClassOf(self)) {
    case kClassRotateTool:
    case kClassReflectTool:
      Send(info, kMsgTIShowCenterAngle, s.x, s.y, c.x, c.y, XformDragAngle(ClassOf(self), s, c));
      break;
    case kClassScaleTool: {
      const FixedPoint f = ScaleDragFactors(s, c);
      Send(info, kMsgTIShowCenterScale, s.x, s.y, c.x, c.y, f.x * 100, f.y * 100, int32_t(1));
      break;
    }
    case kClassShearTool: {
      const FixedPoint f = ShearDragFactors(s, c);
      Send(info, kMsgTIShowCenterScale, s.x, s.y, c.x, c.y, f.x, f.y, int32_t(1));
      break;
    }
    default:
      return LookupMethod(kClassQlmTool, kMsgToolInfoFeedback)(self, a);
  }
  return 0;
}

}  // namespace

Fixed XformDragAngle(ClassId tool, FixedPoint start, FixedPoint current) {
  const Fixed dx = current.x - start.x, dy = current.y - start.y;
  if (tool == kClassReflectTool && dx == 0 && dy == 0) return kVerticalAngle;
  return FixedAtan2Deg(dx, dy);
}

FixedPoint ScaleDragFactors(FixedPoint start, FixedPoint current) {
  const auto factor = [](Fixed d) { return FixedDivide(d * kScaleDragGain + kScaleDragUnit, kScaleDragUnit); };
  return {factor(current.x - start.x), factor(current.y - start.y)};
}

FixedPoint ShearDragFactors(FixedPoint start, FixedPoint current) {
  return {FixedDivide(current.x - start.x, kShearDragUnit), FixedDivide(current.y - start.y, kShearDragUnit)};
}

void XformDragMatrix(ClassId tool, FixedPoint start, FixedPoint current, XformRecord& out) {
  XformRecord op = IdentityXform;
  switch (tool) {
    case kClassRotateTool:
      XformSetRotate(op, XformDragAngle(tool, start, current));
      break;
    case kClassReflectTool:
      op = Reflection(XformDragAngle(tool, start, current));
      break;
    case kClassScaleTool: {
      const FixedPoint f = ScaleDragFactors(start, current);
      XformSetScale(op, f.x, f.y);
      break;
    }
    case kClassShearTool: {
      const FixedPoint f = ShearDragFactors(start, current);
      XformSetSkew(op, f.x, f.y);
      break;
    }
    default:
      out = IdentityXform;
      return;
  }
  out = About(start, op);
}

XformToolState GetXformToolState(ObjRef tool) {
  XformToolState s;
  s.matrix = IdentityXform;
  if (HandleSize(tool) < kRecordSize) return s;
  s.whole_glyph = WholeGlyph(tool);
  s.matrix = LoadMatrix(tool);
  return s;
}

void InstallXformToolMethods() {
  // ToolEditParms is the transform dialog preset, attached to XformTool with the dialog.
  for (const ClassId c : {kClassXformTool, kClassRotateTool, kClassReflectTool, kClassScaleTool, kClassShearTool}) {
    DefineMethod(c, kMsgToolBegin, BeginMethod);
    DefineMethod(c, kMsgToolMoved, MovedMethod);
    DefineMethod(c, kMsgToolEnd, EndMethod);
    DefineMethod(c, kMsgToolCalcMatrix, c == kClassXformTool ? NoMatrixMethod : CalcMatrixMethod);
    const bool axis = c == kClassRotateTool || c == kClassReflectTool;
    DefineMethod(c, kMsgToolGrafFeedback, axis ? AxisGrafFeedbackMethod : GrafFeedbackMethod);
    if (c != kClassXformTool) DefineMethod(c, kMsgToolInfoFeedback, InfoFeedbackMethod);
  }
}

}  // namespace app::tools
