/*
 * Cuts the outline of a character along a line dragged with the mouse. The press stores an anchor,
 * and each move recomputes the tool's start and current points from it, so feedback and release
 * both use the constrained line. On release the cut is made on a clone of the path, and a command
 * then puts the result in the character. If nothing was cut, no command is made.
 */
#include "app/tools/knife_tool.h"

#include "app/facts/fact_names.h"
#include "app/tools/drawing_helpers.h"
#include "app/tools/edited_characters.h"
#include "app/tools/point_marks.h"
#include "app/tools/tool_framework.h"
#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "model/document/tag_access.h"
#include "model/edit/path_rejoin.h"
#include "model/edit/selection_queries.h"
#include "model/paths/comp_path.h"
#include "model/paths/fixed_geometry.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_types.h"
#include "model/tag_numbers.h"
#include "model/truetype/comp_path_cut.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/rect_ops.h"

namespace app::tools {
namespace {

// The anchor, after the ControlTool's 48 bytes.
constexpr int32_t kAnchorOffset = 48;
// The anchor's two 16.16 coordinates take the 8 added bytes, 56 in all.
constexpr int32_t kKnifeRecordSize = kAnchorOffset + 8;
constexpr int kEndMarker = 7;
// The feedback's area is grown by this many device pixels.
constexpr Fixed kFeedbackMargin = 2 << 16;

intptr_t KnifeBeginMethod(uint32_t self, MessageArgs a) {
  // The record must have its full size before the anchor is stored past the ControlTool's part.
  EnsureToolRecordSize(self, kKnifeRecordSize);
  LookupMethod(kClassControlTool, kMsgToolBegin)(self, a);
  // The anchor is kept apart from the tool's start point because constraining overwrites the
  // latter.
  StoreInstance(self, kAnchorOffset, FixedPoint{a.Int(0), a.Int(1)});
  return 0;
}

intptr_t ConstrainMethod(uint32_t self, MessageArgs) {
  const ToolPoints p = GetToolPoints(self);
  FixedPoint start{}, end{};
  // Working from the anchor every time keeps one move's constraint from building on the last. The
  // end point replaces the current point, while the previous point passes through unchanged.
  KnifeLine(LoadInstance<FixedPoint>(self, kAnchorOffset), p.current, (p.modifiers & kToolShift) != 0, start, end);
  SetToolPoints(self, start, p.previous, end);
  return 0;
}

intptr_t KnifeMovedMethod(uint32_t self, MessageArgs a) {
  // The inherited method goes first, so that the constraint works on the points of this move and
  // has the last word on them.
  LookupMethod(kClassControlTool, kMsgToolMoved)(self, a);
  Send(self, kMsgKnifeConstrain);
  return 0;
}

intptr_t KnifeFeedbackMethod(uint32_t self, MessageArgs a) {
  const bool border = a.Int(1) != 0;
  const ToolPoints p = GetToolPoints(self);
  DrawDragFrame(p.start, p.current, border);
  DrawPointMarker(kEndMarker, p.start.x, p.start.y, border);
  DrawPointMarker(kEndMarker, p.current.x, p.current.y, border);
  Rect r = OrderedRect(p.start, p.current);
  // The margin is fixed in pixels, so it is converted to user units at the present scale. If it
  // comes to 0.5 units, a drag from (10, 50) to (40, 20) reports 9.5, 19.5, 40.5, 50.5.
  const FixedPoint m = PixelsToUser(kFeedbackMargin);
  r = {r.left - m.x, r.top - m.y, r.right + m.x, r.bottom + m.y};
  if (Rect* out = a.Ptr<Rect>(2)) *out = r;
  return 0;
}

// The view keeps drawing the points while the knife is dragged.
intptr_t DrawsNoHandles(uint32_t, MessageArgs) { return 0; }

intptr_t InfoFeedbackMethod(uint32_t self, MessageArgs a) {
  using app::facts::Fact;
  using app::facts::FactName;
  const ObjRef info = a.Obj(0), key = a.Obj(1);
  const ToolPoints p = GetToolPoints(self);
  // When tracking is over only the position is shown. Otherwise, and also without a key, distance
  // and angle from the start point are shown too.
  if (key != kNullObject && (key == FactName(Fact::kTrackUp) || key == FactName(Fact::kTrackEnd))) {
    Send(info, kMsgTIShowPosition, p.current.x, p.current.y);
  } else {
    Send(info, kMsgTIShowPositionDistAngle, p.current.x, p.current.y, p.start.x, p.start.y);
  }
  return 0;
}

// Only the first character being edited is cut; with none the tool cancels.
intptr_t KnifeEndMethod(uint32_t self, MessageArgs a) {
  const ObjRef manager = a.Obj(0);
  const ToolPoints p = GetToolPoints(self);
  const ObjRef character = FirstEditedCharacter();
  if (character == kNullObject) Failure(kErrNone, 0);
  const ObjRef cut =
      KnifeCutPath(character, p.start, p.current, ToolHitTolerancePoint(), (p.modifiers & kToolAlt) != 0);
  // Nothing was cut or the character has no path, so the document stays as it is and no command is
  // issued.
  if (cut == kNullObject) return 0;
  // Declared outside the guarded block so that the failure handler can tell whether there is a
  // command to free.
  ObjRef command = kNullObject;
  WithCleanupOnFailure(
      [&] {
        command = app::undo::NewCommand(kClassTDictCmd, manager, kKnifeCommandNumber);
        app::undo::TDCPutObj(command, character, kTagPath, 0, cut);
        app::undo::TDCDictChanged(command, character, kTagPath);
        app::undo::DMPerformCommand(manager, command);
      },
      [&] {
        Release(cut);
        if (command != kNullObject) SendFree(command);
      });
  // The reference from KnifeCutPath belongs to this method and is given up on success here and on
  // failure in the handler above.
  Release(cut);
  return 0;
}

// The free ends of the cut pieces become corner points: the clean-up would otherwise align a
// smooth end's handle with the dangling one the cut left on its other side and bend the
// curve away from where it was.
bool CornerEnds(ObjRef path, void*) {
  const int32_t n = PathCountTriples(path);
  // A closed contour has no free ends, and an empty one would make the last index -1.
  if (PathIsClosed(path) || n == 0) return false;
  // In a contour of one point both passes treat the same point, and the second changes nothing
  // more.
  for (const int32_t i : {int32_t{0}, n - 1}) {
    PathTriple t{};
    PathGetTriple(path, i, t);
    // Only the type bits are replaced; the point's other flags survive.
    t.on.flags = static_cast<uint16_t>((t.on.flags & ~kPointTypeBits) | kPointCorner);
    PathSetTriple(path, i, t);
  }
  return false;
}

void CornerOpenEnds(ObjRef outline) { CompPathForEachContour(outline, CornerEnds, nullptr); }

}  // namespace

// Both ends are results, so callers should use the returned start instead of the anchor they
// passed in.
void KnifeLine(FixedPoint anchor, FixedPoint pointer, bool constrain, FixedPoint& start, FixedPoint& end) {
  ConstrainDrag(anchor.x, anchor.y, pointer.x, pointer.y, false, constrain, false, false, start, end);
}

ObjRef KnifeCutPath(ObjRef character, FixedPoint start, FixedPoint end, FixedPoint tolerance, bool rejoin) {
  const ObjRef path = TagObjectIfKnown(character, kTagPath);
  if (path == kNullObject) return kNullObject;
  // All the cutting is done on this clone, so a failure or a miss leaves the character's own path
  // untouched. The caller receives a reference it must release, or none.
  ObjRef copy = Retain(static_cast<ObjRef>(Send(path, kMsgClone)));
  const ObjRef knife = Retain(ObjectNew(kClassCubicPath));
  bool cut = false;
  WithCleanupOnFailure(
      [&] {
        if (start.x == end.x && start.y == end.y) {
          // A click: a short line across the segment under the pointer, through the point on it.
          FixedPoint at = start;
          int32_t index = -1;
          PathSegmentHit(copy, at, &index, nullptr, tolerance.x, 0);
          // Half the tolerance on either side gives a diagonal cut: with a tolerance of (4, 4) and
          // the point at (100, 50), it runs from (98, 48) to (102, 52).
          start = {at.x - (tolerance.x >> 1), at.y - (tolerance.y >> 1)};
          end = {at.x + (tolerance.x >> 1), at.y + (tolerance.y >> 1)};
        }
        PathMoveto(knife, start.x, start.y);
        PathLineto(knife, end.x, end.y);
        CharCleanupPaths(knife, kNullObject);
        cut = CompPathCut(copy, knife, tolerance.x);
        if (cut && rejoin) {
          // The old copy is released only once the joined path is held. If joining fails, copy
          // still names the clone, and the handler releases it once.
          const ObjRef joined = Retain(CompPathRejoin(copy, true));
          Release(copy);
          copy = joined;
        }
        if (cut) {
          PathDeselectAll(copy);
          // This has to come before the clean-up below, which would otherwise still see smooth
          // ends and align their handles.
          CornerOpenEnds(copy);
          CharCleanupPaths(copy, kNullObject);
        }
      },
      [&] {
        Release(knife);
        Release(copy);
      });
  Release(knife);
  // The knife is finished with either way, but the copy goes to the caller only if it was cut.
  if (cut) return copy;
  Release(copy);
  return kNullObject;
}

void InstallKnifeToolMethods() {
  DefineMethod(kClassKnifeTool, kMsgToolBegin, KnifeBeginMethod);
  DefineMethod(kClassKnifeTool, kMsgToolMoved, KnifeMovedMethod);
  // KnifeMovedMethod reaches the constraint only by sending this message, so without this entry
  // the line would not be constrained.
  DefineMethod(kClassKnifeTool, kMsgKnifeConstrain, ConstrainMethod);
  DefineMethod(kClassKnifeTool, kMsgToolEnd, KnifeEndMethod);
  DefineMethod(kClassKnifeTool, kMsgToolGrafFeedback, KnifeFeedbackMethod);
  DefineMethod(kClassKnifeTool, kMsgToolInfoFeedback, InfoFeedbackMethod);
  DefineMethod(kClassKnifeTool, kMsgToolDrawsHandles, DrawsNoHandles);
}

}  // namespace app::tools
