#include "app/tools/perspective_tool.h"

#include <algorithm>
#include <cmath>

#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "app/tools/drag_feedback.h"
#include "app/tools/drawing_helpers.h"
#include "app/tools/edited_characters.h"
#include "app/tools/perspective_setup.h"
#include "app/tools/tool_framework.h"
#include "app/tools/transform_feedback.h"
#include "app/tools/transform_dialog.h"
#include "app/undo/commands.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/edit/edit_command.h"
#include "model/edit/element_refs.h"
#include "model/edit/selection_info.h"
#include "model/paths/fixed_geometry.h"
#include "model/paths/path_bounds.h"
#include "model/tag_numbers.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/matrix4.h"
#include "runtime/numeric/rect_ops.h"
#include "ui/framework/canvas/drawing_helpers.h"

namespace app::tools {
namespace {

// The record after the ControlTool's 48 bytes: the whole-glyph flag, the centre point, the
// perspective distance, the centre mode, the transform of the current drag and the area the
// last feedback covered.
constexpr int32_t kWholeGlyphOffset = 48;
constexpr int32_t kCentreOffset = 52;
constexpr int32_t kDistanceOffset = 60;
constexpr int32_t kModeOffset = 64;
constexpr int32_t kMatrixOffset = 68;
constexpr int32_t kBoundsOffset = kMatrixOffset + static_cast<int32_t>(sizeof(Matrix4Record));
constexpr int32_t kRecordSize = kBoundsOffset + static_cast<int32_t>(sizeof(Rect));

// Code flags of the edit: the selection, or the whole outline.
constexpr uint32_t kEditSelection = 0x02000000;
// A drag whose feedback reaches beyond this many ems from the origin is refused.
constexpr int32_t kEditAreaEms = 10;
// The axis line's direction when the pointer is back on the start point.
constexpr Fixed kAxisDefaultDx = 100 << 16;

// The tool record's fields kept in its handle: the drag matrix and the feedback bounds (kept
// for the record; the edit area is judged on the transformed glyphs).
Matrix4Record LoadMatrix(ObjRef tool) { return LoadInstance<Matrix4Record>(tool, kMatrixOffset); }
void StoreMatrix(ObjRef tool, const Matrix4Record& m) { StoreInstance(tool, kMatrixOffset, m); }
void StoreBounds(ObjRef tool, const Rect& bounds) { StoreInstance(tool, kBoundsOffset, bounds); }

// Appends `step` to the transform built so far (points go through `acc`, then `step`).
void Then(Matrix4Record& acc, Matrix4Record step) {
  Matrix4Concat(acc, step);
  acc = step;
}

void Translate(Matrix4Record& acc, double x, double y) {
  Matrix4Record t;
  const double v[3] = {x, y, 0};
  Matrix4SetTranslate(t, v);
  Then(acc, t);
}

// The Shift constraint and the transform of the current drag.
void Recompute(ObjRef tool) {
  ToolPoints p = GetToolPoints(tool);
  if (p.modifiers & kToolShift) {
    FixedPoint c{};
    ConstrainTo45(p.start.x, p.start.y, p.current.x, p.current.y, c);
    SetToolPoints(tool, p.start, p.previous, c);
  }
  Send(tool, kMsgToolCalcMatrix);
}

intptr_t BeginMethod(uint32_t self, MessageArgs a) {
  EnsureToolRecordSize(self, kRecordSize);
  PerspectiveParams params;
  PerspectiveParamsCopy(&params, ReadPerspectivePreference());
  LookupMethod(kClassControlTool, kMsgToolBegin)(self, a);
  FixedPoint centre{a.Int(0), a.Int(1)};
  bool whole = false;
  if (const ObjRef character = FirstEditedCharacter()) {
    whole = NothingSelected(character);
    centre = TransformCentre(params.kind, character, whole);
  }
  StoreInstanceI32(self, kWholeGlyphOffset, whole ? 1 : 0);
  StoreInstanceI32(self, kCentreOffset, centre.x);
  StoreInstanceI32(self, kCentreOffset + 4, centre.y);
  StoreInstanceI32(self, kDistanceOffset, params.distance);
  StoreInstanceI32(self, kModeOffset, params.kind);
  StoreBounds(self, kEmptyRect);
  Recompute(self);
  return 0;
}

intptr_t MovedMethod(uint32_t self, MessageArgs a) {
  LookupMethod(kClassControlTool, kMsgToolMoved)(self, a);
  Recompute(self);
  return 0;
}

intptr_t NoMatrixMethod(uint32_t self, MessageArgs) {
  Matrix4Record identity;
  Matrix4SetIdentity(identity);
  StoreMatrix(self, identity);
  return 0;
}

intptr_t CalcMatrixMethod(uint32_t self, MessageArgs) {
  const ToolPoints p = GetToolPoints(self);
  const PerspectiveToolState s = GetPerspectiveToolState(self);
  Matrix4Record m;
  PerspectiveDragMatrix(p.start, p.current, s.centre, s.distance, m);
  StoreMatrix(self, m);
  return 0;
}

// The transform becomes one command over every character being edited: the selections, or
// the whole glyphs when the first one had nothing selected.
intptr_t EndMethod(uint32_t self, MessageArgs a) {
  const ObjRef manager = a.Obj(0);
  TransformRecord t{};
  t.m4 = LoadMatrix(self);
  if (TransformIsPlanarIdentity(t.xf)) return 0;
  const ObjRef characters = EditedCharacters();
  if (characters == kNullObject || MListSize(characters) == 0) Failure(kErrNone, 0);
  const bool whole = LoadInstanceI32(self, kWholeGlyphOffset) != 0;
  // The area is judged on where the transform puts the glyphs (points it cannot place
  // included), not on the last feedback, which also holds the axis line and may lag behind.
  {
    RaiseOnRangeErrors raising;
    RefuseBeyondEditArea(t.xf, whole ? ElementKind(kTagPath) : kElementSelection,
                         whole ? kCodeWholeOutline : kEditSelection, kEditAreaEms);
  }
  ObjRef command = kNullObject;
  WithCleanupOnFailure(
      [&] {
        for (int32_t i = 0; i < MListSize(characters); ++i) {
          const ObjRef c = MListAt(characters, i);
          if (c == kNullObject) continue;
          EditRequest request;
          request.character = c;
          request.kind = whole ? ElementKind(kTagPath) : kElementSelection;
          request.code = whole ? kCodeWholeOutline : kEditSelection;
          request.transform = &t.xf;
          request.target = manager;
          request.command = command;
          request.number = kTransformCommandNumber;
          const ObjRef made = CharEditPoints(request);
          if (command == kNullObject) command = made;
        }
        if (command != kNullObject) app::undo::DMPerformCommand(manager, command);
      },
      [&] {
        if (command != kNullObject) SendFree(command);
      });
  return 0;
}

// The characters being edited drawn through the drag's transform, each with the range
// errors of the mapping contained; then the centre mark. The area is kept for ToolEnd.
Rect DrawTransformedCharacters(ObjRef self, bool border, Rect area) {
  TransformRecord t{};
  t.m4 = LoadMatrix(self);
  const bool whole = LoadInstanceI32(self, kWholeGlyphOffset) != 0;
  area = DrawEditedCharactersTransformed(t.xf, whole ? ElementKind(kTagPath) : kElementSelection,
                                         whole ? kCodeWholeOutline : kEditSelection, border, true,
                                         GetToolPoints(self).start, area);
  StoreBounds(self, area);
  return area;
}

intptr_t GrafFeedbackMethod(uint32_t self, MessageArgs a) {
  const Rect area = DrawTransformedCharacters(self, a.Int(1) != 0, kEmptyRect);
  if (Rect* out = a.Ptr<Rect>(2)) *out = area;
  return 0;
}

// The axis of the tilt: a line from the start point along the drag that crosses the whole
// visible area, then the transformed characters; the area includes the line's end.
intptr_t RotateGrafFeedbackMethod(uint32_t self, MessageArgs a) {
  const bool border = a.Int(1) != 0;
  const ToolPoints p = GetToolPoints(self);
  FixedPoint direction{p.current.x - p.start.x, p.current.y - p.start.y};
  if (direction.x == 0 && direction.y == 0) direction = {kAxisDefaultDx, 0};
  const FixedPoint end = DrawAxisLine(p.start, direction, border);
  Rect area = kEmptyRect;
  RectExtendByPoint(area, end.x, end.y);
  area = DrawTransformedCharacters(self, border, area);
  if (Rect* out = a.Ptr<Rect>(2)) *out = area;
  return 0;
}

// The bar shows the start and the pointer and the two drag distances that are the tilt's
// angles (before their conversion to degrees); at the end of a drag, only the position.
intptr_t RotateInfoFeedbackMethod(uint32_t self, MessageArgs a) {
  const ObjRef info = a.Obj(0), key = a.Obj(1);
  const ToolPoints p = GetToolPoints(self);
  const FixedPoint s = p.start, c = p.current;
  if (key != kNullObject && (key == app::facts::FactName(app::facts::Fact::kTrackUp) ||
                             key == app::facts::FactName(app::facts::Fact::kTrackEnd))) {
    Send(info, kMsgTIShowPosition, c.x, c.y);
  } else {
    Send(info, kMsgTIShowDoubleAngle, s.x, s.y, c.x, c.y, c.y - s.y, s.x - c.x);
  }
  return 0;
}

// With Alt the perspective settings, else the transform dialog preset for a 3D rotation.
intptr_t EditParmsMethod(uint32_t self, MessageArgs) {
  if (!(CurrentModifiers() & kToolAlt)) {
    TransformDialogPreset(self, CurrentModifiers());
    return 0;
  }
  PerspectiveParams params;
  if (!PerspectiveSetupEdit(&params)) return 0;
  StoreInstanceI32(self, kDistanceOffset, params.distance);
  StoreInstanceI32(self, kModeOffset, params.kind);
  return 0;
}

}  // namespace

void PerspectiveDragMatrix(FixedPoint start, FixedPoint current, FixedPoint centre, Fixed distance,
                           Matrix4Record& out) {
  const double sx = FixedToDouble(start.x);
  const double sy = FixedToDouble(start.y);
  const double px = FixedToDouble(centre.x);
  const double py = FixedToDouble(centre.y);
  const double ax = FixedToDouble(FontToInternalUnits(current.y - start.y));
  const double ay = FixedToDouble(FontToInternalUnits(start.x - current.x));
  Matrix4SetIdentity(out);
  Translate(out, -sx, -sy);
  Matrix4Record r;
  Matrix4SetRotateY(r, ay);
  Then(out, r);
  Matrix4SetRotateX(r, ax);
  Then(out, r);
  Translate(out, sx, sy);
  Translate(out, -px, -py);
  Matrix4SetPerspective(r, FixedToDouble(distance));
  Then(out, r);
  Translate(out, px, py);
}

FixedPoint TransformCentre(int16_t mode, ObjRef character, bool whole_glyph) {
  switch (mode) {
    case kPerspectiveBasepoint: {
      FixedPoint p{0, 0};
      if (character != kNullObject) TagDictGetPoint(character, kTagBasePoint, p);
      return p;
    }
    case kPerspectiveSelectionCentre: {
      Rect r = kEmptyRect;
      if (character != kNullObject && !whole_glyph) {
        SelectionInfo info;
        SelectionGetInfo(character, &info, kCountEverything);
        r = info.all;
      } else if (character != kNullObject) {
        if (const ObjRef path = TagObjectIfKnown(character, kTagPath)) PathGetBBox(path, r);
        SelectionInfo info;
        SelectionGetInfo(character, &info, kCountBitmaps | kCountAllZones);
        Rect both{};
        RectUnion(r, info.bitmaps, both);
        r = both;
      }
      return {r.left / 2 + r.right / 2, r.top / 2 + r.bottom / 2};
    }
    case kPerspectiveGlyphOrigin:
      return {0, 0};
    default:
      return LastClickPoint();
  }
}

PerspectiveToolState GetPerspectiveToolState(ObjRef tool) {
  PerspectiveToolState s;
  if (HandleSize(tool) < kRecordSize) return s;
  s.whole_glyph = LoadInstanceI32(tool, kWholeGlyphOffset) != 0;
  s.centre = {LoadInstanceI32(tool, kCentreOffset), LoadInstanceI32(tool, kCentreOffset + 4)};
  s.distance = LoadInstanceI32(tool, kDistanceOffset);
  s.mode = static_cast<int16_t>(LoadInstanceI32(tool, kModeOffset));
  return s;
}

void InstallPerspectiveToolMethods() {
  // Rotate3DTool takes its base's methods and makes the matrix of its own.
  for (const ClassId c : {kClassXform3DTool, kClassRotate3DTool}) {
    DefineMethod(c, kMsgToolBegin, BeginMethod);
    DefineMethod(c, kMsgToolMoved, MovedMethod);
    DefineMethod(c, kMsgToolEnd, EndMethod);
    DefineMethod(c, kMsgToolCalcMatrix, c == kClassRotate3DTool ? CalcMatrixMethod : NoMatrixMethod);
    DefineMethod(c, kMsgToolEditParms, EditParmsMethod);
    DefineMethod(c, kMsgToolGrafFeedback, c == kClassRotate3DTool ? RotateGrafFeedbackMethod : GrafFeedbackMethod);
  }
  DefineMethod(kClassRotate3DTool, kMsgToolInfoFeedback, RotateInfoFeedbackMethod);
}

}  // namespace app::tools
