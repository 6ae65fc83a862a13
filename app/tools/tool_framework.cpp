/*
 * Holds the behaviour the drawing tools share: the base methods of Tool, QlmTool and ControlTool,
 * access to the drag record, the modifier keys, the hit tolerance and the registry of tool
 * instances. A press sets the start, previous and current points to one place, each move shifts
 * current into previous, and ControlTool then slows the current point while Control is held.
 * Derived tools call these methods first and read the result through GetToolPoints.
 * InstallToolMethods has to run before MakeToolInstances, which already sends messages to the new
 * tools.
 */
#include "app/tools/tool_framework.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/tools/perspective_tool.h"
#include "app/tools/knife_tool.h"
#include "app/tools/freehand_tool.h"
#include "app/tools/ngon_tool.h"
#include "app/tools/shape_tools.h"
#include "app/tools/view_tools.h"
#include "app/tools/xform_tools.h"
#include "app/tools/point_tools.h"
#include "app/tools/select_tool.h"
#include "app/tools/tools_context.h"
#include "app/tools/transform_dialog.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "ui/framework/app/application.h"

namespace {

// Record offsets after the class word.
constexpr int32_t kCursorOffset = 4;
constexpr int32_t kStartOffset = 8;
constexpr int32_t kPreviousOffset = 16;
constexpr int32_t kCurrentOffset = 24;
constexpr int32_t kModifiersOffset = 32;
// Where a slowed drag is measured from. It is separate from the shape tools' own anchor at byte
// 48, so the two can be in use during one drag.
constexpr int32_t kAnchorOffset = 36;
constexpr int32_t kFlagsOffset = 44;
// Three 8-byte points from byte 8, the modifiers at 32, the anchor at 36 and the flags at 44 fill
// 48 bytes; derived tools add their fields from there.
constexpr int32_t kToolRecordSize = 48;

constexpr Fixed kCappedTolerance = 0x18000;  // 1.5 pixels

FixedPoint LoadPoint(ObjRef t, int32_t offset) { return {LoadInstanceI32(t, offset), LoadInstanceI32(t, offset + 4)}; }
void StorePoint(ObjRef t, int32_t offset, FixedPoint p) {
  StoreInstanceI32(t, offset, p.x);
  StoreInstanceI32(t, offset + 4, p.y);
}

// One tool made by MakeToolInstances, found by its class and whether it is the second of that
// class. The registry owns a reference to the tool until ReleaseToolInstances gives it back.
struct Instance {
  ClassId cls;
  bool second;
  ObjRef tool;
  uint16_t point_kinds;
};

struct ToolRegistry {
  std::vector<Instance> instances;
  // When empty, CurrentModifiers asks the application instead.
  std::function<uint32_t()> modifiers;
  ObjRef magnify_empty = kNullObject;  // the cursor of a magnifier at its limit
};
ToolRegistry& Registry() {
  static ToolRegistry registry;
  return registry;
}

// Setting the three points alike gives the drag no length until the first move, which is how
// ShapeEndMethod recognises a click.
void BaseBegin(ObjRef tool, FixedPoint p, bool remember_click) {
  if (remember_click) ToolsState().last_click = p;
  const uint32_t modifiers = CurrentModifiers();
  StorePoint(tool, kStartOffset, p);
  StorePoint(tool, kPreviousOffset, p);
  StorePoint(tool, kCurrentOffset, p);
  StoreInstanceI32(tool, kModifiersOffset, static_cast<int32_t>(modifiers));
}

void BaseMoved(ObjRef tool, FixedPoint p) {
  const uint32_t modifiers = CurrentModifiers();
  // Has to come before the new point is stored. The value copied is the current point as the last
  // move left it, after any slowing or constraint, and not the raw pointer position.
  StorePoint(tool, kPreviousOffset, LoadPoint(tool, kCurrentOffset));
  StorePoint(tool, kCurrentOffset, p);
  StoreInstanceI32(tool, kModifiersOffset, static_cast<int32_t>(modifiers));
}

intptr_t NewToolMethod(uint32_t cls, MessageArgs a) { return NewTool(static_cast<ClassId>(cls), a.Obj(0)); }
intptr_t FreeMethod(uint32_t self, MessageArgs) {
  // Gives back the reference NewTool took, while the record can still be read.
  Release(static_cast<ObjRef>(LoadInstanceI32(self, kCursorOffset)));
  ObjectFree(self);
  return 0;
}
intptr_t ToolBeginMethod(uint32_t self, MessageArgs a) {
  BaseBegin(self, {a.Int(0), a.Int(1)}, true);
  return 0;
}
intptr_t CursorMethod(uint32_t self, MessageArgs) { return LoadInstanceI32(self, kCursorOffset); }
intptr_t ToolMovedMethod(uint32_t self, MessageArgs a) {
  BaseMoved(self, {a.Int(0), a.Int(1)});
  return 0;
}
// Puts the three points on the given one as a press does, but leaves the last click point alone.
intptr_t UpMethod(uint32_t self, MessageArgs a) {
  BaseBegin(self, {a.Int(0), a.Int(1)}, false);
  return 0;
}
intptr_t GetPositionMethod(uint32_t self, MessageArgs a) {
  if (auto* out = a.Ptr<FixedPoint>(0)) *out = LoadPoint(self, kCurrentOffset);
  return 0;
}
intptr_t NothingMethod(uint32_t, MessageArgs) { return 0; }
intptr_t TrueMethod(uint32_t, MessageArgs) { return 1; }
intptr_t DrawsHandlesMethod(uint32_t, MessageArgs) { return GetPref(kPrefShowPointsWhileDragging) == 0; }
intptr_t ToolGrafFeedbackMethod(uint32_t, MessageArgs a) {
  // An inside-out rectangle, 32767 on the left and top and -32767 on the right and bottom, so
  // joining it to real bounds by minimum and maximum leaves those unchanged.
  if (auto* out = a.Ptr<Rect>(2)) *out = Rect{0x7FFF0000, 0x7FFF0000, int32_t(0x80010000), int32_t(0x80010000)};
  return 0;
}
intptr_t ToolInfoFeedbackMethod(uint32_t self, MessageArgs a) {
  const FixedPoint p = LoadPoint(self, kCurrentOffset);
  Send(a.Obj(0), kMsgTIShowPosition, p.x, p.y);
  return 0;
}

intptr_t ControlBeginMethod(uint32_t self, MessageArgs a) {
  BaseBegin(self, {a.Int(0), a.Int(1)}, true);
  uint32_t flags = ToolGetFlags(self);
  // With Control down at the press the drag counts as slowed from the start, so the first move
  // measures from the pressed point instead of setting a new anchor.
  if (CurrentModifiers() & kToolControl) flags |= kToolFineDrag;
  StorePoint(self, kAnchorOffset, {a.Int(0), a.Int(1)});
  ToolSetFlags(self, flags | kToolJustBegun);
  return 0;
}

// Half a pixel of pointer movement in user units, rounded to whole units, away from the
// anchor with the sign of the movement.
Fixed FineStep(Fixed moved, Fixed mapped) {
  // The mapped distance gives only the size and the user-space distance the sign, because the
  // transform may mirror an axis. A move to the left that covers 12 pixels gives -12, then -6,
  // which is converted to path units.
  Fixed m = std::abs(mapped);
  if (moved < 0) m = -m;
  const Fixed half = m / 2;  // toward zero
  return InternalToFontUnits(FixedRoundFixed(half));
}

// Control can be pressed or released in the middle of a drag. While it is down, the raw pointer
// position stored by BaseMoved is replaced by a point nearer the anchor; once it is up, the
// current point is the pointer's again.
intptr_t ControlMovedMethod(uint32_t self, MessageArgs a) {
  BaseMoved(self, {a.Int(0), a.Int(1)});
  const bool control = CurrentModifiers() & kToolControl;
  uint32_t flags = ToolGetFlags(self);
  if (!control) flags &= ~kToolFineDrag;
  if (control) {
    // On the first move with Control the anchor is this very point, so the distance is zero and
    // the shape does not jump.
    if (!(flags & kToolFineDrag)) StorePoint(self, kAnchorOffset, {a.Int(0), a.Int(1)});
    flags |= kToolFineDrag;
  }
  // Cleared on each move, so the flag is seen only between the press and the first move.
  flags &= ~kToolJustBegun;
  ToolSetFlags(self, flags);
  if (control) {
    const FixedPoint anchor = LoadPoint(self, kAnchorOffset);
    const FixedPoint current = LoadPoint(self, kCurrentOffset);
    const FixedPoint d{current.x - anchor.x, current.y - anchor.y};
    FixedPoint mapped{};
    // Measured from the fixed anchor to the raw pointer at each move, so the rounding in FineStep
    // does not add up along the drag.
    graphics::GTransformDistance(d.x, d.y, mapped);
    StorePoint(self, kCurrentOffset, {anchor.x + FineStep(d.x, mapped.x), anchor.y + FineStep(d.y, mapped.y)});
  }
  return 0;
}
// The cast to unsigned keeps a set top bit from being sign-extended into a wider return value.
intptr_t GetFlagsMethod(uint32_t self, MessageArgs) { return static_cast<uint32_t>(LoadInstanceI32(self, kFlagsOffset)); }
intptr_t SetFlagsMethod(uint32_t self, MessageArgs a) {
  StoreInstanceI32(self, kFlagsOffset, a.Int(0));
  return 0;
}

}  // namespace

ToolsContext& ToolsState() {
  static ToolsContext context;
  return context;
}

// Afterwards the tools have to be made anew and the modifiers come from the application again; the
// installed methods stay.
void ResetToolsContext() {
  ReleaseToolInstances();
  Registry().modifiers = nullptr;
  ToolsState() = ToolsContext{};
}

void InstallToolMethods() {
  DefineMethod(kClassTool, kMsgNewTool, NewToolMethod);
  DefineMethod(kClassTool, kMsgFree, FreeMethod);
  DefineMethod(kClassTool, kMsgToolBegin, ToolBeginMethod);
  DefineMethod(kClassTool, kMsgToolCursor, CursorMethod);
  DefineMethod(kClassTool, kMsgToolMoved, ToolMovedMethod);
  DefineMethod(kClassTool, kMsgToolUp, UpMethod);
  DefineMethod(kClassTool, kMsgToolGetPosition, GetPositionMethod);
  // From here on, the methods that do nothing answer 0, so a tool class attaches only the messages
  // it cares about.
  DefineMethod(kClassTool, kMsgToolEnd, NothingMethod);

  DefineMethod(kClassQlmTool, kMsgToolDeselect, NothingMethod);
  DefineMethod(kClassQlmTool, kMsgToolDrawsHandles, DrawsHandlesMethod);
  DefineMethod(kClassQlmTool, kMsgToolGrafFeedback, ToolGrafFeedbackMethod);
  DefineMethod(kClassQlmTool, kMsgToolInfoFeedback, ToolInfoFeedbackMethod);
  DefineMethod(kClassQlmTool, kMsgToolSelect, NothingMethod);
  DefineMethod(kClassQlmTool, kMsgToolWantsAutoscroll, TrueMethod);
  DefineMethod(kClassQlmTool, kMsgToolWantsErase, TrueMethod);
  DefineMethod(kClassQlmTool, kMsgToolGetDisplayID, NothingMethod);
  DefineMethod(kClassQlmTool, kMsgToolDoesntWantBuffers, NothingMethod);
  DefineMethod(kClassQlmTool, kMsgToolEditParms, NothingMethod);
  DefineMethod(kClassQlmTool, kMsgToolKeyDown, NothingMethod);
  DefineMethod(kClassQlmTool, kMsgToolToggleParms, NothingMethod);

  DefineMethod(kClassControlTool, kMsgToolBegin, ControlBeginMethod);
  DefineMethod(kClassControlTool, kMsgToolMoved, ControlMovedMethod);
  DefineMethod(kClassControlTool, kMsgToolGetFlags, GetFlagsMethod);
  DefineMethod(kClassControlTool, kMsgToolSetFlags, SetFlagsMethod);
  InstallSelectToolMethods();
  InstallPointToolMethods();
  app::tools::InstallPerspectiveToolMethods();
  app::tools::InstallXformToolMethods();
  app::tools::InstallViewToolMethods();
  app::tools::InstallKnifeToolMethods();
  app::tools::InstallShapeToolMethods();
  app::tools::InstallNGonToolMethods();
  app::tools::InstallFreehandToolMethods();
  app::tools::InstallTransformPresetMethods();
}

// The new tool is returned without a reference for the caller, so whoever keeps it has to retain
// it, as MakeToolInstances does.
ObjRef NewTool(ClassId cls, ObjRef cursor) {
  const ObjRef tool = ObjectNew(cls);
  int32_t size = kToolRecordSize;
  if (cls == kClassSelectTool) size = kSelectToolRecordSize;
  // Climbs the parent classes, so a class derived from PathPointTool also gets the larger record.
  // The loop ends as soon as a size other than the plain 48 has been chosen.
  for (ClassId c = cls; c != kNoClass && size == kToolRecordSize; c = ParentClass(c)) {
    if (c == kClassPathPointTool) size = kPointToolRecordSize;
  }
  SetHandleSize(tool, size);
  // Clearing starts after the class word, which has to survive. The data address is fetched after
  // the resize.
  std::memset(HandleData(tool) + kCursorOffset, 0, size - kCursorOffset);
  StoreInstanceI32(tool, kCursorOffset, static_cast<int32_t>(Retain(cursor)));
  return tool;
}

// Only ever grows a record: going from 48 to 60 bytes clears bytes 48 to 59 and keeps the rest.
// Later calls with the same size change nothing, so it can run at each press.
void EnsureToolRecordSize(ObjRef tool, int32_t size) {
  const int32_t old = HandleSize(tool);
  if (old >= size) return;
  SetHandleSize(tool, size);
  std::memset(HandleData(tool) + old, 0, static_cast<size_t>(size - old));
}

// Returns a copy; changes reach the tool only through SetToolPoints, which leaves the modifiers as
// they are.
ToolPoints GetToolPoints(ObjRef tool) {
  return {LoadPoint(tool, kStartOffset), LoadPoint(tool, kPreviousOffset), LoadPoint(tool, kCurrentOffset),
          static_cast<uint32_t>(LoadInstanceI32(tool, kModifiersOffset))};
}
void SetToolPoints(ObjRef tool, FixedPoint start, FixedPoint previous, FixedPoint current) {
  StorePoint(tool, kStartOffset, start);
  StorePoint(tool, kPreviousOffset, previous);
  StorePoint(tool, kCurrentOffset, current);
}
FixedPoint ToolFineAnchor(ObjRef tool) { return LoadPoint(tool, kAnchorOffset); }
uint32_t ToolGetFlags(ObjRef tool) { return static_cast<uint32_t>(Send(tool, kMsgToolGetFlags)); }
void ToolSetFlags(ObjRef tool, uint32_t flags) { Send(tool, kMsgToolSetFlags, flags); }
ObjRef ToolCursor(ObjRef tool) { return static_cast<ObjRef>(Send(tool, kMsgToolCursor)); }

void ToolSetCursor(ObjRef tool) {
  if (tool == kNullObject) return;
  const ObjRef cursor = ToolCursor(tool);
  // A cursor that does not handle the message is passed over, and the one on screen stays.
  if (cursor != kNullObject && RespondsTo(cursor, kMsgMCursorSet)) Send(cursor, kMsgMCursorSet);
}

FixedPoint LastClickPoint() { return ToolsState().last_click; }

void SetToolModifierSource(std::function<uint32_t()> source) { Registry().modifiers = std::move(source); }

// An installed source wins over the application; with neither, no key counts as held.
uint32_t CurrentModifiers() {
  if (Registry().modifiers) return Registry().modifiers();
  const ObjRef app = ui::framework::TheApp();
  return app != kNullObject ? static_cast<uint32_t>(Send(app, kMsgMAppGetModifiers)) : 0u;
}

Fixed ToolHitTolerance(bool cap) {
  Fixed t = static_cast<Fixed>(GetPref(kPrefSnapDistance)) << 16;
  // The cap applies only while snapping to points is off: a distance of 4 pixels is then cut to
  // 1.5, while 1 pixel stays as it is.
  if (cap && t > kCappedTolerance && GetPref(kPrefSnapToPoints) == 0) t = kCappedTolerance;
  FixedPoint d{};
  graphics::GITransformDistance(t, t, d);
  // The inverse transform turns pixels into user units, and a mirrored axis would make the result
  // negative. Only the horizontal part is returned; ToolHitTolerancePoint gives both axes, without
  // the cap.
  return std::abs(d.x);
}

FixedPoint ToolHitTolerancePoint() {
  const Fixed t = static_cast<Fixed>(GetPref(kPrefSnapDistance)) << 16;
  FixedPoint d{};
  graphics::GITransformDistance(t, t, d);
  return {std::abs(d.x), std::abs(d.y)};
}

void MakeToolInstances(const std::function<ObjRef(const char* name)>& find_cursor) {
  // Drops the earlier set first, so a repeated call does not leave two tools for one class and
  // position.
  ReleaseToolInstances();
  auto make = [&](ClassId cls, const char* cursor, bool second, uint16_t kinds, uint32_t flags) {
    const ObjRef tool = Retain(NewTool(cls, find_cursor(cursor)));
    // Only ControlTool has the flags methods attached here, so other classes are not sent the
    // message.
    if (IsKindOf(tool, kClassControlTool)) ToolSetFlags(tool, flags);
    Registry().instances.push_back({cls, second, tool, kinds});
  };
// Each line of the definition list makes a first tool, and a second one only if it names another
// cursor. The second shares the point kinds but starts with its flags at 0.
#define TOOL(cls, cursor, second_cursor, kinds, flags)                              \
  make(cls, cursor, false, kinds, flags);                                           \
  if (const char* other = second_cursor) make(cls, other, true, kinds, 0);
#include "app/tools/tool_instances.def"
#undef TOOL
  // The magnifiers load the empty-lens cursor beside their own.
  Registry().magnify_empty = find_cursor("MagnifyEmpty");
}

ObjRef MagnifyEmptyCursor() { return Registry().magnify_empty; }

// The caller gets the registry's tool without a reference of its own, or the null object when no
// such tool was made.
ObjRef ToolInstance(ClassId cls, bool second) {
  for (const Instance& i : Registry().instances) {
    if (i.cls == cls && i.second == second) return i.tool;
  }
  return kNullObject;
}

int32_t ToolInstanceCount() { return static_cast<int32_t>(Registry().instances.size()); }

// The first match is enough, since both tools of one definition line carry the same kinds.
uint16_t ToolPointKinds(ClassId cls) {
  for (const Instance& i : Registry().instances) {
    if (i.cls == cls) return i.point_kinds;
  }
  return 0;
}

// Does no harm on an empty registry. The magnifier's cursor is only forgotten, because the
// registry took no reference to it.
void ReleaseToolInstances() {
  for (const Instance& i : Registry().instances) Release(i.tool);
  Registry().instances.clear();
  Registry().magnify_empty = kNullObject;
}
