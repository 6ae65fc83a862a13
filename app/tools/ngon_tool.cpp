/*
 * Draws a polygon or star by stretching and turning one unit shape. Begin builds the unit path
 * from the stored settings and keeps it in the tool's record; Moved turns the drag into a radius
 * and a rotation; Feedback walks the path through the resulting transform to show the outline; End
 * applies that transform to the path itself and passes it on. The fields lie past the inherited
 * ones, so Begin must have enlarged the record before the other methods use them.
 */
#include "app/tools/ngon_tool.h"

#include <algorithm>
#include <cstring>

#include "app/tools/drawing_helpers.h"
#include "app/tools/path_insertion.h"
#include "app/tools/ngon_setup.h"
#include "app/tools/tool_framework.h"
#include "model/document/tag_access.h"
#include "model/paths/path_bounds.h"
#include "model/paths/path_messages.h"
#include "model/paths/path_walk.h"
#include "model/paths/point_types.h"
#include "model/tag_numbers.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"

namespace app::tools {
namespace {

// The tool's fields after the ControlTool's 48 bytes.
constexpr int32_t kUnitPathOffset = 48;
constexpr int32_t kUnitBoundsOffset = 52;
constexpr int32_t kSnapStepOffset = 68;
constexpr int32_t kRotationOffset = 72;
constexpr int32_t kRadiusOffset = 76;
constexpr int32_t kNGonRecordSize = 80;
constexpr int16_t kAddShapeNumber = 1003;
constexpr Fixed kFullTurn = 360 << 16, kHalfTurn = 180 << 16, kOne = 1 << 16;

ObjRef UnitPath(ObjRef tool) { return static_cast<ObjRef>(LoadInstanceI32(tool, kUnitPathOffset)); }
void SetUnitPath(ObjRef tool, ObjRef path) { StoreInstanceI32(tool, kUnitPathOffset, static_cast<int32_t>(path)); }

// Lets go of the unit path the tool holds, if any.
void DropUnitPath(ObjRef tool) {
  const ObjRef path = UnitPath(tool);
  // Cleared before the release, so the tool never holds a reference it has given up.
  SetUnitPath(tool, kNullObject);
  if (path != kNullObject) Release(path);
}

void ToolTransform(ObjRef tool, XformRecord& t) {
  const ToolPoints p = GetToolPoints(tool);
  NGonTransform(p.start.x, p.start.y, LoadInstanceI32(tool, kRadiusOffset), LoadInstanceI32(tool, kRotationOffset), t);
}

intptr_t BeginMethod(uint32_t self, MessageArgs a) {
  EnsureToolRecordSize(self, kNGonRecordSize);
  LookupMethod(kClassControlTool, kMsgToolBegin)(self, a);
  // Lets go of a path left by an earlier drag that did not reach End.
  DropUnitPath(self);
  const NGonSettings s = StoredNGonSettings();
  const ObjRef path = Retain(NGonUnitPath(s));
  SetUnitPath(self, path);
  Rect bounds{};
  PathGetBBox(path, bounds);
  StoreInstance(self, kUnitBoundsOffset, bounds);
  const int32_t vertices = s.star ? 2 * s.count : s.count;
  const Fixed step = kFullTurn / vertices;
  // Both cases come to 90 / count degrees, since a star has twice the vertices: 8 points step by
  // 22.5 and snap to 11.25, a hexagon steps by 60 and snaps to 15.
  StoreInstanceI32(self, kSnapStepOffset, s.star ? step >> 1 : step >> 2);
  StoreInstanceI32(self, kRotationOffset, 0);
  StoreInstanceI32(self, kRadiusOffset, 0);
  return 0;
}

intptr_t MovedMethod(uint32_t self, MessageArgs a) {
  LookupMethod(kClassControlTool, kMsgToolMoved)(self, a);
  const ToolPoints p = GetToolPoints(self);
  const Fixed dx = p.current.x - p.start.x, dy = p.current.y - p.start.y;
  StoreInstanceI32(self, kRadiusOffset, FixedLength(dx, dy));
  const Fixed snap = LoadInstanceI32(self, kSnapStepOffset);
  Fixed angle = FixedAtan2Deg(dx, dy);
  // Rounds to the nearest multiple of the snap: with 11.25, a drag at 50 degrees gives 4.44, then
  // 4, then 45. The zero test guards the division.
  if ((p.modifiers & kToolShift) && snap != 0) angle = FixedMultiply(snap, FixedRoundFixed(FixedDivide(angle, snap)));
  // A quarter of the grid step times the count is a quarter turn: the first vertex, at the
  // top of the unit shape, turns into the drag's direction.
  StoreInstanceI32(self, kRotationOffset, angle - snap * StoredNGonSettings().count);
  return 0;
}

struct EdgeDrawing {
  bool highlight;
};

void EdgeMoveto(Fixed x, Fixed y, PathWalkContext& c) { c.current = c.subpath_start = {x, y}; }
void EdgeLineto(Fixed x, Fixed y, PathWalkContext& c) {
  DrawDragFrame(c.current, {x, y}, static_cast<EdgeDrawing*>(c.user)->highlight);
  c.current = {x, y};
}
void EdgeClose(PathWalkContext& c) {
  // The unit path does not repeat its first vertex, so its last side is drawn here.
  if (!(c.current == c.subpath_start)) DrawDragFrame(c.current, c.subpath_start, static_cast<EdgeDrawing*>(c.user)->highlight);
  c.current = c.subpath_start;
}

intptr_t FeedbackMethod(uint32_t self, MessageArgs a) {
  const ObjRef path = UnitPath(self);
  XformRecord t{};
  ToolTransform(self, t);
  EdgeDrawing drawing{a.Int(1) != 0};
  {
    GraphicsStateScope scope;
    if (path != kNullObject) {
      PathWalkContext c;
      PathWalkInit(path, c, &t);
      c.moveto = EdgeMoveto;
      c.lineto = EdgeLineto;
      c.closepath = EdgeClose;
      c.user = &drawing;
      PathForAll(path, c);
    }
  }
  // The box measured once in Begin goes through the same transform, so the path need not be
  // measured on each redraw.
  Rect bounds = LoadInstance<Rect>(self, kUnitBoundsOffset), out{};
  TransformRectByRecord(&t, bounds, out);
  if (Rect* r = a.Ptr<Rect>(2)) *r = out;
  return 0;
}

// A click makes nothing and lets the unit path go; a drag hands it to the glyph.
intptr_t EndMethod(uint32_t self, MessageArgs a) {
  const ObjRef manager = a.Obj(0);
  const ToolPoints p = GetToolPoints(self);
  if (p.start == p.current || UnitPath(self) == kNullObject) {
    DropUnitPath(self);
    return 0;
  }
  const ObjRef path = UnitPath(self);
  // From here the path is no longer the tool's: a failure in the transform releases it below,
  // otherwise AddPathAsCommand receives it.
  SetUnitPath(self, kNullObject);
  WithCleanupOnFailure(
      [&] {
        XformRecord t{};
        ToolTransform(self, t);
        PathTransform(path, t);
      },
      [&] { Release(path); });
  AddPathAsCommand(manager, path, kAddShapeNumber);
  return 0;
}

intptr_t EditParmsMethod(uint32_t, MessageArgs) { return NGonEditParms() ? 1 : 0; }

intptr_t FreeMethod(uint32_t self, MessageArgs a) {
  // A tool that never began a drag may have a record too short for the path field. The inherited
  // method comes last because the record is still needed here.
  if (HandleSize(self) >= kNGonRecordSize) DropUnitPath(self);
  return LookupMethod(kClassControlTool, kMsgFree)(self, a);
}

}  // namespace

void NGonDefaults(uint8_t* record) {
  NGonSettings s;
  // Clears bytes 1 and 5 as well, which the packing does not write, so that equal settings give
  // equal records.
  std::memset(record, 0, kMultigonRecordSize);
  NGonSettingsSync(record, s, true);
}

void NGonSettingsSync(uint8_t* record, NGonSettings& s, bool store) {
  if (store) {
    record[0] = s.star ? 0 : 1;
    // The 32-bit ratio sits at offset 6, so memcpy is used to avoid a misaligned access. Loading
    // checks no ranges; the callers clamp the count and StarInnerRatio a manual ratio.
    std::memcpy(record + 2, &s.count, 2);
    record[4] = s.automatic ? 1 : 0;
    std::memcpy(record + 6, &s.inner_ratio, 4);
    return;
  }
  s.star = record[0] == 0;
  std::memcpy(&s.count, record + 2, 2);
  s.automatic = record[4] != 0;
  std::memcpy(&s.inner_ratio, record + 6, 4);
}

NGonSettings StoredNGonSettings() {
  NGonSettings s;
  uint8_t* record = nullptr;
  // A failure while fetching the preference is swallowed, which leaves the record null and the
  // struct's defaults in force.
  TryWithFrame([&] { record = static_cast<uint8_t*>(GetPrefPtr(kPrefMultigon)); }, [](int16_t, int32_t) {});
  if (record != nullptr) NGonSettingsSync(record, s, false);
  s.count = std::clamp<int16_t>(s.count, 3, 100);
  return s;
}

Fixed StarInnerRatio(bool automatic, Fixed ratio, int32_t count) {
  if (!automatic) return std::clamp(ratio, 0, kOne);
  // The automatic depth puts the inner corners where lines joining every second outer point cross:
  // 5 points give about 0.382, 8 about 0.765. The same formula would give 0 for 4 points and a
  // negative radius for 3, hence the minimum.
  const int32_t n = std::max(count, 5);
  const Fixed d = kFullTurn / n;
  const Fixed e = (kHalfTurn - d) >> 1;
  return FixedSinDeg(e) - FixedMultiply(FixedTanDeg(d / 2), FixedCosDeg(e));
}

void NGonTransform(Fixed cx, Fixed cy, Fixed radius, Fixed rotation, XformRecord& out) {
  // Each XformConcat adds a step that acts before those already present, so the calls stand in
  // reverse order. With radius 100, no rotation and centre (300, 200), the unit vertex (0, 1) ends
  // at (300, 300).
  XformSetTranslate(out, cx, cy);
  XformRecord scale{}, rotate{};
  XformSetScale(scale, radius, radius);
  XformConcat(scale, out);
  XformSetRotate(rotate, rotation);
  XformConcat(rotate, out);
}

ObjRef NGonUnitPath(const NGonSettings& s) {
  const ObjRef path = ObjectNew(kClassCubicPath);
  WithCleanupOnFailure(
      [&] {
        PathSetClosed(path, 1);
        int32_t count = std::clamp<int32_t>(s.count, 3, 100);
        const Fixed inner = s.star ? StarInnerRatio(s.automatic, s.inner_ratio, count) : kOne;
        if (s.star) count *= 2;
        const Fixed step = kFullTurn / count;
        Fixed angle = 0;
        for (int32_t i = 0; i < count; ++i, angle += step) {
          // Odd vertices of a star lie on the inner radius: with the default settings the second
          // vertex is at 22.5 degrees and 0.35, about (0.134, 0.323).
          const Fixed r = s.star && (i & 1) ? inner : kOne;
          const Fixed x = FixedMultiply(r, FixedSinDeg(angle)), y = FixedMultiply(r, FixedCosDeg(angle));
          if (i == 0) {
            PathMoveto(path, x, y);
          } else {
            PathLineto(path, x, y);
          }
        }
        CharCleanupPaths(path, kNullObject);
      },
      [&] { SendFree(path); });
  return path;
}

void InstallNGonToolMethods() {
  DefineMethod(kClassNGonTool, kMsgToolBegin, BeginMethod);
  DefineMethod(kClassNGonTool, kMsgToolMoved, MovedMethod);
  DefineMethod(kClassNGonTool, kMsgToolGrafFeedback, FeedbackMethod);
  DefineMethod(kClassNGonTool, kMsgToolEnd, EndMethod);
  DefineMethod(kClassNGonTool, kMsgFree, FreeMethod);
  DefineMethod(kClassNGonTool, kMsgToolEditParms, EditParmsMethod);
}

}  // namespace app::tools
