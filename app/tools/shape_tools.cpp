/*
 * Turns one drag into a basic shape through the messages a tool receives. Begin runs ControlTool's
 * own Begin and keeps the pressed point as an anchor; each move runs ControlTool's Moved and then
 * rewrites the start and current points from that anchor; the feedback methods draw from those
 * points, and the end method asks the class for its path and adds it to the glyph. The drag lives
 * in the tool's record, the corner radii in ToolsState, and the lasting choices in two preferences
 * that the setup dialogs share.
 */
#include "app/tools/shape_tools.h"

#include <cstring>

#include "app/facts/fact_names.h"
#include "app/tools/drawing_helpers.h"
#include "app/tools/path_insertion.h"
#include "app/tools/shape_paths.h"
#include "app/tools/shape_setup.h"
#include "app/tools/tool_framework.h"
#include "app/tools/tools_context.h"
#include "model/document/tag_access.h"
#include "model/paths/fixed_geometry.h"
#include "model/paths/point_types.h"
#include "model/tag_numbers.h"
#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/path_painting.h"
#include "postscript/graphics/shapes.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"

namespace app::tools {
namespace {

// The anchor and the arc tool's type of the drag, after the ControlTool's 48 bytes.
constexpr int32_t kAnchorOffset = 48;
constexpr int32_t kArcTypeOffset = 56;
// The anchor fills bytes 48 to 55 and the arc type 56 to 59, which makes 60. ShapeBeginMethod
// gives this size to the tools without an arc type as well.
constexpr int32_t kShapeRecordSize = kArcTypeOffset + 4;
constexpr int kCenterMarker = 7;
constexpr Fixed kOnePixel = 1 << 16, kTwoPixels = 2 << 16;
constexpr Fixed kHighlightGrey = 0x8000, kArcGrey = 0x4000;

// Display ids of the arc types 0..7.
constexpr int32_t kArcTypeDisplayIDs[8] = {141, 145, 142, 146, 143, 143, 144, 144};

struct ArcRadio {
  int16_t item;
  uint32_t type;
};
// Types 5 and 7 have no row: ArcRadioItemFromType folds them onto 4 and 6 before it searches here.
constexpr ArcRadio kArcRadios[] = {{1005, 0}, {1006, 2}, {1007, 1}, {1008, 3}, {1009, 4}, {1010, 6}};

// Without a preference store the pointer is null and the answer 0; StorePrefWord then drops the
// value silently. The memcpy asks nothing of the pointer's alignment.
int32_t LoadPrefWord(int number) {
  const void* at = GetPrefPtr(number);
  int32_t v = 0;
  if (at != nullptr) std::memcpy(&v, at, sizeof v);
  return v;
}
void StorePrefWord(int number, int32_t value) {
  if (void* at = GetPrefPtr(number)) std::memcpy(at, &value, sizeof value);
}

FixedPoint Anchor(ObjRef tool) { return LoadInstance<FixedPoint>(tool, kAnchorOffset); }

// ----- ShapeTool ------------------------------------------------------------------------

intptr_t ShapeBeginMethod(uint32_t self, MessageArgs a) {
  // NewTool makes a 48-byte record, so it has to grow before the anchor is written at byte 48.
  EnsureToolRecordSize(self, kShapeRecordSize);
  // The inherited method is looked up by class and called directly, because sending the message
  // again would come back to this method.
  LookupMethod(kClassControlTool, kMsgToolBegin)(self, a);
  // Kept apart from the start point, which ShapeConstrainMethod may move when drawing from the
  // centre.
  StoreInstance(self, kAnchorOffset, FixedPoint{a.Int(0), a.Int(1)});
  return 0;
}

// Shift squares (or snaps to 45 degrees); Alt draws from the centre unless the instance is
// the arc tool's, whose Alt flips the arc.
intptr_t ShapeConstrainMethod(uint32_t self, MessageArgs a) {
  const bool square = a.Int(0) != 0;
  // The current point and the modifiers are those the preceding Moved stored. The start is worked
  // out afresh from the fixed anchor at each move, so a constraint does not build up over the drag
  // and ends when its key is let go. The previous point is passed through as it is.
  const ToolPoints p = GetToolPoints(self);
  const FixedPoint anchor = Anchor(self);
  const bool centre = (p.modifiers & kToolAlt) && !(ToolGetFlags(self) & kToolArcFlag);
  FixedPoint start{}, end{};
  ConstrainDrag(anchor.x, anchor.y, p.current.x, p.current.y, square, (p.modifiers & kToolShift) != 0, centre, false,
                start, end);
  SetToolPoints(self, start, p.previous, end);
  return 0;
}

intptr_t MovedSquareMethod(uint32_t self, MessageArgs a) {
  // Has to run before the constrain message, which reads the point and modifiers stored here and
  // then replaces the start and current points.
  LookupMethod(kClassControlTool, kMsgToolMoved)(self, a);
  Send(self, kMsgShapeConstrain, 1);
  return 0;
}
intptr_t MovedFreeMethod(uint32_t self, MessageArgs a) {
  LookupMethod(kClassControlTool, kMsgToolMoved)(self, a);
  Send(self, kMsgShapeConstrain, 0);
  return 0;
}

// A click makes nothing; otherwise the shape is appended to a copy of the first edited
// character's outline, every point deselected, and the copy stored by one command.
intptr_t ShapeEndMethod(uint32_t self, MessageArgs a) {
  const ObjRef manager = a.Obj(0);
  const ToolPoints p = GetToolPoints(self);
  // Both coordinates have to match, so a purely horizontal drag still makes a shape, while a drag
  // brought back exactly onto its start makes none.
  if (p.start == p.current) return 0;
  const ObjRef path = Retain(static_cast<ObjRef>(Send(self, kMsgShapePath)));
  // The reference taken above is given back here only if the clean-up fails; otherwise the path
  // goes on to AddPathAsCommand.
  WithCleanupOnFailure([&] { CharCleanupPaths(path, kNullObject); }, [&] { Release(path); });
  AddPathAsCommand(manager, path, kAddShapeCommandNumber);
  return 0;
}

// Compares the key itself with the two fact names; a null key counts as a drag still under way.
bool TrackFinished(ObjRef key) {
  using app::facts::Fact;
  using app::facts::FactName;
  return key != kNullObject && (key == FactName(Fact::kTrackUp) || key == FactName(Fact::kTrackEnd));
}

intptr_t ShapeInfoMethod(uint32_t self, MessageArgs a) {
  // Once the drag has finished, QlmTool's method takes over and shows the position alone, without
  // a size.
  if (TrackFinished(a.Obj(1))) return LookupMethod(kClassQlmTool, kMsgToolInfoFeedback)(self, a);
  const ToolPoints p = GetToolPoints(self);
  // The size keeps its sign: a drag from (100, 50) to (40, 90) reports -60 by 40.
  Send(a.Obj(0), kMsgTIShowPositionSize, p.current.x, p.current.y, WrapSub(p.current.x, p.start.x),
       WrapSub(p.current.y, p.start.y));
  return 0;
}

intptr_t LineInfoMethod(uint32_t self, MessageArgs a) {
  if (TrackFinished(a.Obj(1))) return LookupMethod(kClassQlmTool, kMsgToolInfoFeedback)(self, a);
  const ToolPoints p = GetToolPoints(self);
  Send(a.Obj(0), kMsgTIShowPositionDistAngle, p.current.x, p.current.y, p.start.x, p.start.y);
  return 0;
}

// The margin is given in pixels and converted at drawing time, separately for each axis, so it
// keeps its width on screen at any zoom.
Rect Grown(Rect r, Fixed pixels) {
  const FixedPoint m = PixelsToUser(pixels);
  return {r.left - m.x, r.top - m.y, r.right + m.x, r.bottom + m.y};
}

FixedPoint Middle(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

void ReportBounds(MessageArgs a, const Rect& r) {
  if (Rect* out = a.Ptr<Rect>(2)) *out = r;
}

// ----- the classes' paths and rubber bands ----------------------------------------------

intptr_t LinePathMethod(uint32_t self, MessageArgs) {
  const ToolPoints p = GetToolPoints(self);
  return static_cast<intptr_t>(LineShapePath(p.start, p.current));
}

intptr_t LineFeedbackMethod(uint32_t self, MessageArgs a) {
  const bool highlight = a.Int(1) != 0;
  const ToolPoints p = GetToolPoints(self);
  Rect bounds = Grown(OrderedRect(p.start, p.current), kOnePixel);
  DrawDragFrame(p.start, p.current, highlight);
  const bool alt = (p.modifiers & kToolAlt) != 0;
  if (alt) {
    // The bounds have already grown by the same margin on opposite sides, which cancels in the
    // sum, so this is still the middle of the line.
    const FixedPoint m = Middle(bounds);
    DrawPointMarker(kCenterMarker, m.x, m.y, highlight);
  }
  // The highlight and the marker reach further out than the plain line, so the reported margin
  // becomes 1 + 2 = 3 pixels.
  if (highlight || alt) bounds = Grown(bounds, kTwoPixels);
  ReportBounds(a, bounds);
  return 0;
}

// The path and the rubber band both take the radius from here, so the corners drawn during the
// drag match those of the finished shape.
Fixed WorkingRadiusInPathUnits() { return InternalToFontUnits(ToolsState().rcrect_radius); }

intptr_t RCRectPathMethod(uint32_t self, MessageArgs) {
  const ToolPoints p = GetToolPoints(self);
  return static_cast<intptr_t>(RoundRectShapePath(p.start, p.current, WorkingRadiusInPathUnits()));
}

intptr_t OvalPathMethod(uint32_t self, MessageArgs) {
  const ToolPoints p = GetToolPoints(self);
  return static_cast<intptr_t>(OvalShapePath(p.start, p.current));
}

// The rectangle and the ellipse: their outline in black (grey when highlighted) with the
// thinnest line, and the centre marked.
template <void (*Stroke)(const Rect&)>
intptr_t BoxFeedbackMethod(uint32_t self, MessageArgs a) {
  // The stroke function is a template argument, so each shape gets its own plain function that
  // DefineMethod can take.
  const bool highlight = a.Int(1) != 0;
  const ToolPoints p = GetToolPoints(self);
  const Rect bounds = OrderedRect(p.start, p.current);
  ReportBounds(a, bounds);
  {
    // The inner block ends the scope before the marker is drawn, so the grey and the line width
    // set here stay with the outline.
    GraphicsStateScope scope;
    graphics::GSetGray(highlight ? kHighlightGrey : 0);
    graphics::GSetLineWidth(0);
    Stroke(bounds);
  }
  const FixedPoint m = Middle(bounds);
  DrawPointMarker(kCenterMarker, m.x, m.y, false);
  return 0;
}

void StrokeWorkingRoundRect(const Rect& r) { graphics::GStrokeRoundRect(r, WorkingRadiusInPathUnits()); }
void StrokeOval(const Rect& r) { graphics::GStrokeOval(r); }

intptr_t RCRectBeginMethod(uint32_t self, MessageArgs a) {
  ShapeBeginMethod(self, a);
  // Loads the radius at each press, so a drag uses the stored value and not one left over from a
  // cancelled dialog.
  RCRectRadiusSync(false);
  return 0;
}

// ----- ArcTool --------------------------------------------------------------------------

uint32_t DragArcKind(ObjRef tool) {
  const ToolPoints p = GetToolPoints(tool);
  return ArcKindForDrag(static_cast<uint32_t>(LoadInstanceI32(tool, kArcTypeOffset)), p.modifiers);
}

intptr_t ArcBeginMethod(uint32_t self, MessageArgs a) {
  // The record has to grow before the type is written at byte 56; the same call inside
  // ShapeBeginMethod then finds nothing to do.
  EnsureToolRecordSize(self, kShapeRecordSize);
  StoreInstanceI32(self, kArcTypeOffset, static_cast<int32_t>(StoredArcType()));
  return ShapeBeginMethod(self, a);
}

intptr_t ArcPathMethod(uint32_t self, MessageArgs) {
  const ToolPoints p = GetToolPoints(self);
  return static_cast<intptr_t>(ArcShapePath(p.start, p.current, DragArcKind(self)));
}

intptr_t ArcFeedbackMethod(uint32_t self, MessageArgs a) {
  const bool highlight = a.Int(1) != 0;
  const ToolPoints p = GetToolPoints(self);
  ReportBounds(a, OrderedRect(p.start, p.current));
  // Lives to the end of the method, because ArcGraphicsPath builds its path in the current
  // graphics state and GStroke needs that path together with the width and grey set here.
  GraphicsStateScope scope;
  graphics::GSetLineWidth(0);
  graphics::GSetStrokeParam(0);
  graphics::GSetGray(highlight ? kHighlightGrey : kArcGrey);
  ArcGraphicsPath(p.start, p.current, DragArcKind(self));
  graphics::GStroke();
  return 0;
}

// Changes only the preference; the tool's record takes up the new type at the next ArcBeginMethod.
intptr_t ArcToggleMethod(uint32_t, MessageArgs) {
  const uint32_t type = NextArcType(StoredArcType());
  StoreArcType(type);
  return type;
}

intptr_t RCRectEditMethod(uint32_t, MessageArgs) { return RCRectEditParms() ? 1 : 0; }
intptr_t ArcEditMethod(uint32_t self, MessageArgs) { return ArcEditParms(self) ? 1 : 0; }

intptr_t ArcDisplayIDMethod(uint32_t, MessageArgs) { return ArcTypeDisplayID(StoredArcType()); }

}  // namespace

// The mask keeps the index inside the table whatever the preference holds.
int32_t ArcTypeDisplayID(uint32_t type) { return kArcTypeDisplayIDs[type & 7]; }

uint32_t NextArcType(uint32_t type) {
  const uint32_t t = type & 7;
  // Steps past types that share the current id: 4 skips 5, as both show 143, and gives 6; 6 skips
  // 7 and wraps round to 0.
  for (uint32_t step = 1; step < 8; ++step) {
    const uint32_t next = (t + step) & 7;
    if (ArcTypeDisplayID(next) != ArcTypeDisplayID(t)) return next;
  }
  // Reached only if the eight types shared a single id.
  return t;
}

int16_t ArcRadioItemFromType(uint32_t type) {
  // The open bit is dropped from a concave type: 5 becomes 4 and selects item 1009, 7 becomes 6
  // and selects 1010. Bits above the low three are ignored.
  const uint32_t shown = (type & kArcConcave) ? (type & ~kArcOpen & 7) : (type & 7);
  for (const ArcRadio& r : kArcRadios) {
    if (r.type == shown) return r.item;
  }
  return kArcRadios[0].item;
}

uint32_t ArcTypeFromRadioItem(int16_t item) {
  for (const ArcRadio& r : kArcRadios) {
    if (r.item == item) return r.type;
  }
  // An item outside the table counts as the plain convex arc.
  return 0;
}

uint32_t StoredArcType() { return static_cast<uint32_t>(LoadPrefWord(kPrefArcType)); }
void StoreArcType(uint32_t type) { StorePrefWord(kPrefArcType, static_cast<int32_t>(type)); }
Fixed StoredCornerRadius() { return LoadPrefWord(kPrefCornerRadius); }
void StoreCornerRadius(Fixed radius) { StorePrefWord(kPrefCornerRadius, radius); }

// Storing writes the working radius only, so a value that is still just the dialog's has to go
// through SetRCRectRadii first.
void RCRectRadiusSync(bool store) {
  ToolsContext& s = ToolsState();
  if (store) {
    StoreCornerRadius(s.rcrect_radius);
  } else {
    s.rcrect_radius = s.rcrect_dialog_radius = StoredCornerRadius();
  }
}
Fixed RCRectWorkingRadius() { return ToolsState().rcrect_radius; }
Fixed RCRectDialogRadius() { return ToolsState().rcrect_dialog_radius; }
void SetRCRectRadii(Fixed working, Fixed dialog) {
  ToolsState().rcrect_radius = working;
  ToolsState().rcrect_dialog_radius = dialog;
}

void InstallShapeToolMethods() {
  // LineTool and OvalTool attach no Begin or End below and rely on these; the rectangle and arc
  // Begin methods call ShapeBeginMethod themselves.
  DefineMethod(kClassShapeTool, kMsgToolBegin, ShapeBeginMethod);
  DefineMethod(kClassShapeTool, kMsgShapeConstrain, ShapeConstrainMethod);
  DefineMethod(kClassShapeTool, kMsgToolEnd, ShapeEndMethod);
  DefineMethod(kClassShapeTool, kMsgToolInfoFeedback, ShapeInfoMethod);

  DefineMethod(kClassLineTool, kMsgToolMoved, MovedFreeMethod);
  DefineMethod(kClassLineTool, kMsgShapePath, LinePathMethod);
  DefineMethod(kClassLineTool, kMsgToolGrafFeedback, LineFeedbackMethod);
  DefineMethod(kClassLineTool, kMsgToolInfoFeedback, LineInfoMethod);

  DefineMethod(kClassRCRectTool, kMsgToolBegin, RCRectBeginMethod);
  DefineMethod(kClassRCRectTool, kMsgToolMoved, MovedSquareMethod);
  DefineMethod(kClassRCRectTool, kMsgShapePath, RCRectPathMethod);
  DefineMethod(kClassRCRectTool, kMsgToolGrafFeedback, BoxFeedbackMethod<StrokeWorkingRoundRect>);
  DefineMethod(kClassRCRectTool, kMsgToolEditParms, RCRectEditMethod);

  DefineMethod(kClassOvalTool, kMsgToolMoved, MovedSquareMethod);
  DefineMethod(kClassOvalTool, kMsgShapePath, OvalPathMethod);
  DefineMethod(kClassOvalTool, kMsgToolGrafFeedback, BoxFeedbackMethod<StrokeOval>);

  DefineMethod(kClassArcTool, kMsgToolBegin, ArcBeginMethod);
  DefineMethod(kClassArcTool, kMsgToolMoved, MovedFreeMethod);
  DefineMethod(kClassArcTool, kMsgShapePath, ArcPathMethod);
  DefineMethod(kClassArcTool, kMsgToolGrafFeedback, ArcFeedbackMethod);
  DefineMethod(kClassArcTool, kMsgToolToggleParms, ArcToggleMethod);
  DefineMethod(kClassArcTool, kMsgToolEditParms, ArcEditMethod);
  DefineMethod(kClassArcTool, kMsgToolGetDisplayID, ArcDisplayIDMethod);
}

}  // namespace app::tools
