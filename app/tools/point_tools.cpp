/*
 * Runs a drag that adds a point to a glyph on an edit copy and commits it on release. Begin finds
 * the first selected character that accepts the point, keeps the copy in the tool's record and
 * sets the drag's start. Moves only constrain the pointer, except in PenTool, which changes the
 * copy as it goes. Feedback draws the copy shifted by the drag, and End hands the copy and that
 * shift to an edit command. The copy is retained from Begin until Forget, which End, Free and the
 * next Begin all call.
 */
#include "app/tools/point_tools.h"

#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "app/tools/drag_feedback.h"
#include "app/tools/point_adding.h"
#include "app/tools/tool_framework.h"
#include "model/document/doc_manager.h"
#include "model/edit/edit_command.h"
#include "model/edit/element_query.h"
#include "model/edit/element_transform.h"
#include "model/edit/point_commands.h"
#include "model/paths/fixed_geometry.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"

namespace {

// The fields are four bytes wide. The reference takes 48 and 52, and the code at 68 ends at 72,
// which is kPointToolRecordSize, so a new field needs a larger record.
constexpr int32_t kPointReferenceOffset = 48;
constexpr int32_t kCharacterOffset = 56;
constexpr int32_t kCopyOffset = 60;
constexpr int32_t kKindOffset = 64;
constexpr int32_t kCodeOffset = 68;
// Bits of the point kind word read here.
constexpr uint32_t kWordCurve = 0x02;
constexpr uint32_t kWordReferenceIsPoint = 0x10;
constexpr uint32_t kWordAutomatic = 0x40;

// Writes the values as they are, without retaining or releasing. The caller must own the copy it
// stores and must have released the one it replaces.
void Store(ObjRef tool, const PointToolState& s) {
  StoreInstanceI32(tool, kPointReferenceOffset, s.reference.x);
  StoreInstanceI32(tool, kPointReferenceOffset + 4, s.reference.y);
  StoreInstanceI32(tool, kCharacterOffset, static_cast<int32_t>(s.character));
  StoreInstanceI32(tool, kCopyOffset, static_cast<int32_t>(s.copy));
  StoreInstanceI32(tool, kKindOffset, s.kind);
  StoreInstanceI32(tool, kCodeOffset, static_cast<int32_t>(s.code));
}

// Drops the edit copy the tool holds.
void Forget(ObjRef tool) {
  PointToolState s = GetPointToolState(tool);
  Release(s.copy);
  // Storing an empty state makes the copy null, so a second Forget cannot release the same object
  // again.
  Store(tool, PointToolState{});
}

// Unpacks the code into its low 16 bits, part and flags; ElementCodeOf packs the reference again
// after a change.
ElementRef RefOf(const PointToolState& s) {
  return {s.kind, static_cast<uint16_t>(s.code & 0xFFFF), CodePart(s.code), CodeFlags(s.code)};
}

XformRecord PointTranslation(const ToolPoints& p) {
  XformRecord t{};
  XformSetTranslate(t, p.current.x - p.start.x, p.current.y - p.start.y);
  return t;
}

// Snaps the pointer around the stored reference point and not around the drag's start. The
// reference is read from the tool's record, so a new one must be stored before this is called.
void Constrain(ObjRef self) {
  if (!(CurrentModifiers() & kToolShift)) return;
  const PointToolState s = GetPointToolState(self);
  ToolPoints p = GetToolPoints(self);
  ConstrainTo45(s.reference.x, s.reference.y, p.current.x, p.current.y, p.current);
  SetToolPoints(self, p.start, p.previous, p.current);
}

// The point's type becomes the word's on the copy; the reference names the point again.
void SetPointType(PointToolState& s, uint32_t word) {
  ElementRef ref = RefOf(s);
  CharSendToPaths(s.copy, ref, word);
  s.kind = ref.kind;
  s.code = ElementCodeOf(ref);
}

intptr_t PointBeginMethod(uint32_t self, MessageArgs a) {
  LookupMethod(kClassControlTool, kMsgToolBegin)(self, a);
  // Drops any copy left over from an earlier drag before a new one is made. It also leaves the
  // record empty if no character accepts the point.
  Forget(self);
  const FixedPoint at{a.Int(0), a.Int(1)};
  uint32_t word = ToolPointKinds(ClassOf(self));
  const bool alt = (CurrentModifiers() & kToolAlt) != 0;
  PointToolState s;
  s.reference = at;
  bool on_segment = false;
  const ObjRef characters = app::facts::PeekAppFact(app::facts::FactName(app::facts::Fact::kCharSelection));
  // The loop stops at the first character that yields a copy, so one click adds to a single
  // character even when several are selected.
  for (int32_t i = 0; characters != kNullObject && i < MListSize(characters) && s.copy == kNullObject; ++i) {
    const ObjRef c = MListAt(characters, i);
    if (c == kNullObject) continue;
    ElementRef ref;
    const ObjRef copy = CharAddPointEdit(c, at, word, alt, true, ref, &on_segment);
    if (copy == kNullObject) continue;
    // The copy is retained because the record keeps it for the whole drag. The character is stored
    // without being retained.
    s = {at, c, Retain(copy), ref.kind, ElementCodeOf(ref)};
  }
  if (s.copy == kNullObject) return 0;  // nothing to add to: no change
  // A curve point put into a segment takes the segment's own handles.
  if (on_segment && (word & kWordCurve)) word &= ~kWordAutomatic;
  SetPointType(s, word);
  ElementGeometry g;
  if (CharPointQuery(s.copy, s.kind, s.code, g)) {
    s.reference = (word & kWordReferenceIsPoint) ? g.point : g.neighbour;
    // All three points start at the anchor, so the translation is zero until the pointer moves and
    // a plain click leaves the new point in place.
    SetToolPoints(self, g.anchor, g.anchor, g.anchor);
  }
  Store(self, s);
  // This comes after Store because Constrain loads the reference from the record; earlier it would
  // still see the empty state.
  Constrain(self);
  return 0;
}

intptr_t PointMovedMethod(uint32_t self, MessageArgs a) {
  LookupMethod(kClassControlTool, kMsgToolMoved)(self, a);
  Constrain(self);
  return 0;
}

// PenTool pulls out the new point's handles: every move turns it into a curve point (a
// corner with Alt) and drags its outgoing handle by the pointer's movement since the last.
intptr_t PenMovedMethod(uint32_t self, MessageArgs a) {
  PointMovedMethod(self, a);
  PointToolState s = GetPointToolState(self);
  if (s.copy == kNullObject) return 0;
  // The type is set on every move, so pressing or releasing Alt during the drag takes effect at
  // the next move.
  SetPointType(s, (CurrentModifiers() & kToolAlt) ? kPenCornerDragWord : kPenDragWord);
  const ToolPoints p = GetToolPoints(self);
  ElementGeometry g;
  s.reference = CharPointQuery(s.copy, s.kind, s.code, g) ? g.point : p.current;
  CharTransformElements(s.copy, s.kind, s.code, PointTranslation(p));
  // Resetting the start to the current position makes the next translation cover only the next
  // step. If the pointer goes from 0 to 10 and then to 15, the handle moves by 10 and then 5; with
  // a fixed start it would move by 10 and then 15. It also leaves no shift for the release to
  // apply a second time.
  SetToolPoints(self, p.current, p.previous, p.current);
  Store(self, s);
  return 0;
}

// Without a copy nothing is committed. The request points at the local translation, so that
// pointer is valid only until this method returns.
intptr_t PointEndMethod(uint32_t self, MessageArgs a) {
  const ObjRef manager = a.Obj(0);
  const PointToolState s = GetPointToolState(self);
  if (s.copy == kNullObject) return 0;
  const XformRecord move = PointTranslation(GetToolPoints(self));
  WithCleanupOnFailure(
      [&] {
        EditRequest request;
        request.character = s.character;
        request.copy = s.copy;
        request.kind = s.kind;
        request.code = s.code;
        request.transform = &move;
        request.join_tolerance = ToolHitTolerance(true);
        request.target = manager;
        request.number = kAddPointNumber;
        // No command means nothing to perform. If performing fails, the inner cleanup frees the
        // command and the outer one drops the tool's copy.
        const ObjRef command = CharEditPoints(request);
        if (command != kNullObject) {
          WithCleanupOnFailure([&] { DMPerformCommand(manager, command); }, [&] { SendFree(command); });
        }
      },
      [&] { Forget(self); });
  // The cleanup above runs only on failure, so the normal path has to drop the copy itself.
  Forget(self);
  return 0;
}

// The copy itself is not moved here; the translation is only passed along for drawing. Without a
// copy the caller receives the empty rectangle, and a null out pointer is accepted.
intptr_t PointGrafFeedbackMethod(uint32_t self, MessageArgs a) {
  Rect* out = a.Ptr<Rect>(2);
  Rect area = kEmptyRect;
  const PointToolState s = GetPointToolState(self);
  if (s.copy != kNullObject) {
    CharDragFeedback(s.copy, s.kind, s.code, PointTranslation(GetToolPoints(self)), a.Int(1) != 0,
                     area);
  }
  if (out != nullptr) *out = area;
  return 0;
}

intptr_t PointInfoFeedbackMethod(uint32_t self, MessageArgs a) {
  const ObjRef info = a.Obj(0), key = a.Obj(1);
  const ToolPoints p = GetToolPoints(self);
  const FixedPoint r = GetPointToolState(self).reference;
  const bool track_end = key != kNullObject && (key == app::facts::FactName(app::facts::Fact::kTrackUp) ||
                                                key == app::facts::FactName(app::facts::Fact::kTrackEnd));
  // Distance and angle are shown only during a drag that has left its start. A plain click or the
  // end of tracking shows the position alone.
  if (track_end || (p.current.x == p.start.x && p.current.y == p.start.y)) {
    Send(info, kMsgTIShowPosition, p.current.x, p.current.y);
  } else {
    Send(info, kMsgTIShowPositionDistAngle, p.current.x, p.current.y, r.x, r.y);
  }
  return 0;
}

intptr_t FreeMethod(uint32_t self, MessageArgs a) {
  // The copy must go first, since its reference is read from the record that the inherited method
  // is about to free.
  Forget(self);
  return LookupMethod(kClassControlTool, kMsgFree)(self, a);
}

}  // namespace

// Answers a snapshot by value, so changes to it reach the tool only through Store.
PointToolState GetPointToolState(ObjRef tool) {
  return {{LoadInstanceI32(tool, kPointReferenceOffset),
           LoadInstanceI32(tool, kPointReferenceOffset + 4)},
          static_cast<ObjRef>(LoadInstanceI32(tool, kCharacterOffset)),
          static_cast<ObjRef>(LoadInstanceI32(tool, kCopyOffset)),
          LoadInstanceI32(tool, kKindOffset),
          static_cast<uint32_t>(LoadInstanceI32(tool, kCodeOffset))};
}

void InstallPointToolMethods() {
  DefineMethod(kClassPathPointTool, kMsgToolBegin, PointBeginMethod);
  DefineMethod(kClassPathPointTool, kMsgToolMoved, PointMovedMethod);
  DefineMethod(kClassPathPointTool, kMsgToolEnd, PointEndMethod);
  DefineMethod(kClassPathPointTool, kMsgToolGrafFeedback, PointGrafFeedbackMethod);
  DefineMethod(kClassPathPointTool, kMsgToolInfoFeedback, PointInfoFeedbackMethod);
  DefineMethod(kClassPathPointTool, kMsgFree, FreeMethod);
  DefineMethod(kClassPenTool, kMsgToolMoved, PenMovedMethod);
}
