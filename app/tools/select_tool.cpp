/*
 * Turns a mouse press, drag and release into selection changes, live feedback and undoable edits.
 * BeginMethod searches the edited characters and saves the hit in the tool's record; the moved,
 * feedback and end methods read it back from there, so the state of a drag lives in the tool
 * object between messages. ConstrainStep runs after the press and after each move and raises
 * kToolConstrained, without which no drag feedback is drawn. EndMethod chooses a command by the
 * kind of hit, and Perform hands it to the document manager. Reshaping also relies on the
 * module-wide segment hit limit that KeepSegmentHit sets during the press.
 */
#include "app/tools/select_tool.h"

#include <cmath>

#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "app/tools/char_pick.h"
#include "app/tools/edited_characters.h"
#include "app/tools/drawing_helpers.h"
#include "app/tools/drag_feedback.h"
#include "app/tools/point_marks.h"
#include "app/tools/segment_geometry.h"
#include "app/tools/tool_framework.h"
#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "model/document/characters.h"
#include "model/document/doc_manager.h"
#include "model/document/tag_access.h"
#include "model/edit/edit_command.h"
#include "model/edit/element_query.h"
#include "model/edit/element_refs.h"
#include "model/edit/hint_markers.h"
#include "model/edit/zone_edges.h"
#include "model/hints/blue_zones.h"
#include "model/paths/fixed_geometry.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_types.h"
#include "model/tag_numbers.h"
#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/path_painting.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"
#include "ui/framework/canvas/drawing_helpers.h"

using app::tools::EditedCharacters;

namespace {

// Byte offsets into the tool's record. The reference point takes two words, 60 and 64, and the
// segment eight words from 68, so the last one ends at 100, which is kSelectToolRecordSize; a new
// field needs that size raised too.
constexpr int32_t kHitCharacterOffset = 48;
constexpr int32_t kHitKindOffset = 52;
constexpr int32_t kHitDetailOffset = 56;
constexpr int32_t kReferenceOffset = 60;
constexpr int32_t kSegmentOffset = 68;

// Preferences read here: the point display bits (bit 1: handle lines) and the grey border of
// the preview.
constexpr int kPrefPointDisplayBits = 9;
constexpr int kPrefPreviewBorder = 28;
constexpr intptr_t kShowHandleLines = 0x2;
constexpr int kOnCurveMarker = 2;
constexpr int kHandleMarker = 6;
// Reshaping a segment clears the point-type and automatic bits of its two ends.
constexpr uint16_t kReshapeClearedBits = 0x1E;

// The top byte of an element code holds its flags and the low 16 bits an index: 0x05000003 gives
// flags 5 and index 3.
uint8_t HitFlags(uint32_t detail) { return static_cast<uint8_t>(detail >> 24); }

// GetSelectToolHit reads the same offsets back, so the two must change together. ConstrainStep and
// EndMethod take the hit from the record, hence this has to run before either of them.
void StoreHit(ObjRef tool, const SelectToolHit& hit) {
  StoreInstanceI32(tool, kHitCharacterOffset, static_cast<int32_t>(hit.character));
  StoreInstanceI32(tool, kHitKindOffset, hit.kind);
  StoreInstanceI32(tool, kHitDetailOffset, hit.detail);
  StoreInstanceI32(tool, kReferenceOffset, hit.reference.x);
  StoreInstanceI32(tool, kReferenceOffset + 4, hit.reference.y);
}

// Writes x and y of point i at 68 + 8i and 72 + 8i, in the order start, first control, second
// control, end that GetSelectToolSegment expects.
void StoreSegment(ObjRef tool, const BezierSegment& s) {
  const FixedPoint points[4] = {s.p0, s.c1, s.c2, s.p3};
  for (int i = 0; i < 4; ++i) {
    StoreInstanceI32(tool, kSegmentOffset + 8 * i, points[i].x);
    StoreInstanceI32(tool, kSegmentOffset + 8 * i + 4, points[i].y);
  }
}

// Asks for the list size again on each pass and skips null entries; with no list of edited
// characters the routine is not called at all.
template <class Routine>
void ForEachCharacter(Routine&& routine) {
  const ObjRef characters = EditedCharacters();
  for (int32_t i = 0; characters != kNullObject && i < MListSize(characters); ++i) {
    if (const ObjRef c = MListAt(characters, i)) routine(c);
  }
}

// The item mask of a pick from the tool's flags.
uint16_t ItemMask(uint32_t flags) {
  // Starts from no optional items, so each kind of item can be picked only when the matching tool
  // flag is set.
  uint16_t mask = 0;
  if (flags & kToolHitHints) mask |= kPickHints;
  if (flags & kToolHitAdvance) mask |= kPickWidthLine;
  if (flags & kToolPreview) mask |= kPickInsideFill;
  if (flags & kToolHitZones) mask |= kPickZoneEdges;
  if (flags & kToolHitVertMetrics) mask |= kPickVerticalMetrics;
  return mask;
}

// The first character with a hit, or none.
ObjRef Search(HitQuery& query, uint32_t modifiers, int16_t mode, uint16_t mask) {
  ObjRef found = kNullObject;
  const ObjRef characters = EditedCharacters();
  for (int32_t i = 0; characters != kNullObject && i < MListSize(characters) && found == kNullObject; ++i) {
    const ObjRef c = MListAt(characters, i);
    // Reset for each character, so that whatever a miss left in the query cannot pass for a hit on
    // the next one. After a search without any hit, the caller must go by the null result and not
    // by these fields.
    query.kind = kElementNothing;
    query.detail = 0;
    if (c != kNullObject && CharPointsHit(c, query, modifiers, mode, mask)) found = c;
  }
  return found;
}

ObjRef CharacterPath(ObjRef character) {
  return character != kNullObject && TagKnown(character, kTagPath) ? TagObject(character, kTagPath) : kNullObject;
}

// The segment that starts at triple `index`: its start, outgoing control, the next triple's
// incoming control and its point; false when the triple has no next one.
bool ReadSegment(ObjRef path, int32_t index, BezierSegment& out, int32_t* next_index) {
  // Indexes come from stored element codes, so the range is checked before the path is read.
  if (path == kNullObject || index < 0 || index >= PathCountTriples(path)) return false;
  PathTriple t{}, next{};
  PathGetTriple(path, index, t);
  // A negative result means nothing follows, as at the end of an open path; `out` is then left
  // untouched.
  const int32_t n = PathNextConnectedTriple(path, index, 1, &next);
  if (n < 0) return false;
  out = {{t.on.x, t.on.y}, {t.out.x, t.out.y}, {next.in.x, next.in.y}, {next.on.x, next.on.y}};
  if (next_index != nullptr) *next_index = n;
  return true;
}

// The whole travel since the press, not the step since the last move, so commands and feedback
// apply it to the unmoved outline.
FixedPoint Delta(const ToolPoints& p) { return {p.current.x - p.start.x, p.current.y - p.start.y}; }

XformRecord Translation(FixedPoint d) {
  XformRecord t{};
  XformSetTranslate(t, d.x, d.y);
  return t;
}

// A whole-selection hit is excluded by its kind, because its detail is not the code of one picked
// item.
bool IsComponent(const SelectToolHit& hit) { return (hit.detail & kCodeItemIndex) != 0 && hit.kind != kElementSelection; }

// Shift constrains the drag: to 0, 45 or 90 degrees around the reference point, or along the
// line from the reference point through the start (Alt swaps the two for components).
void ConstrainStep(ObjRef self) {
  // Raised even when Shift is up or nothing was hit: the flag says that the tool points have been
  // through this step, and the feedback methods wait for it.
  ToolSetFlags(self, ToolGetFlags(self) | kToolConstrained);
  const SelectToolHit hit = GetSelectToolHit(self);
  const uint32_t modifiers = CurrentModifiers();
  if (hit.character == kNullObject || !(modifiers & kToolShift)) return;
  ToolPoints p = GetToolPoints(self);
  const FixedPoint r = hit.reference;
  // True for an ordinary item without Alt and for a component with Alt; both get the 45 degree
  // constraint. The other two combinations follow the line through the start.
  if (((modifiers & kToolAlt) != 0) == IsComponent(hit)) {
    ConstrainTo45(r.x, r.y, p.current.x, p.current.y, p.current);
  } else {
    const double dx = FixedToDouble(p.start.x) - FixedToDouble(r.x), dy = FixedToDouble(p.start.y) - FixedToDouble(r.y);
    const double cx = FixedToDouble(p.current.x) - FixedToDouble(r.x), cy = FixedToDouble(p.current.y) - FixedToDouble(r.y);
    const double unit = std::hypot(dx, dy);
    // With the start on the reference point there is no direction to follow, and the divisions
    // below would be by zero; the pointer then stays free.
    if (unit == 0) return;
    // Keeps the pointer's full distance from the reference point, not its projection, and takes
    // the sign from the dot product so that the item can cross to the far side. With the reference
    // at (0, 0), the start at (30, 40) and the pointer at (0, 100), unit is 50 and length 100,
    // which gives (60, 80).
    const double length = std::hypot(cx, cy) * ((cx * dx + cy * dy) < 0 ? -1 : 1);
    p.current = {r.x + DoubleToFixed(length * dx / unit), r.y + DoubleToFixed(length * dy / unit)};
  }
  SetToolPoints(self, p.start, p.previous, p.current);
}

int16_t UndoName(int32_t kind) {
  // Kinds without a name of their own, among them points, components and whole selections, fall
  // through to the plain move name.
  if (KindIs(kind, kTagBasePoint)) return kSetBasepointNumber;
  if (KindIs(kind, kTagWidth)) return kSetWidthNumber;
  if (KindIs(kind, kTagVertWidth) || KindIs(kind, kTagVertOrigin)) return kVerticalMetricsNumber;
  if (KindIs(kind, kTagGuidelines)) return kMoveGuidelineNumber;
  if (KindIs(kind, kTagHints)) return kMoveHintNumber;
  return kMoveCommandNumber;
}

void Perform(ObjRef manager, ObjRef command) {
  // The command builders return null when there is nothing to do, so callers may pass their result
  // on unchecked. If performing fails, the command is freed here.
  if (command == kNullObject) return;
  WithCleanupOnFailure([&] { DMPerformCommand(manager, command); }, [&] { SendFree(command); });
}


// A segment hit reshapes the curve only when the click lies on it and what a click on a
// path does (Alt inverting it) says so; otherwise it is an ordinary path hit.
bool KeepSegmentHit(ObjRef character, uint32_t detail, FixedPoint click, FixedPoint d, BezierSegment& segment) {
  const bool edits = GetPref(kPrefClickOnPath) == kClickEditsPath;
  // Equal values rule reshaping out: the preference is off and Alt is up, or the preference is on
  // and Alt is down.
  if (edits == ((CurrentModifiers() & kToolAlt) != 0)) return false;
  if (!ReadSegment(CharacterPath(character), static_cast<int32_t>(detail & 0xFFFF), segment, nullptr)) return false;
  // The limit is the half diagonal of the square pick area, so tolerances of 3 and 4 units allow
  // 5. It stays in force after the press, and Reshape measures against it for the rest of the
  // drag.
  SetSegmentHitLimit(FixedLength(d.x, d.y));
  Fixed t = 0;
  // `click` is this function's own copy, so moving it onto the curve does not disturb the caller's
  // point; the parameter is dropped too, and Reshape works it out again.
  return NearestPointOnSegment(segment, click, t) < GetSegmentHitLimit();
}

intptr_t BeginMethod(uint32_t self, MessageArgs a) {
  // The inherited method runs first, as the tool flags and points are adjusted on top of what it
  // leaves.
  LookupMethod(kClassControlTool, kMsgToolBegin)(self, a);
  // Drops the flag of an earlier drag, so that DrawsHandlesMethod and the feedback methods do not
  // take this press for a drag in progress before ConstrainStep has run.
  ToolSetFlags(self, ToolGetFlags(self) & ~kToolConstrained);
  const FixedPoint at{a.Int(0), a.Int(1)};
  const ObjRef manager = a.Obj(2);
  const FixedPoint d = ToolHitTolerancePoint();
  const uint32_t modifiers = CurrentModifiers();
  HitQuery query;
  query.area = {at.x - d.x, at.y - d.y, at.x + d.x, at.y + d.y};
  // A double click takes precedence over Shift. Only the plain mode, kPickSelectedOnly, leads to
  // the second search below, so a Shift click that misses leaves the selection alone.
  const int16_t mode = a.Int(3) >= 2 ? kPickDoubleClick : (modifiers & kToolShift) ? kPickClick : kPickSelectedOnly;
  const uint16_t mask = ItemMask(ToolGetFlags(self));
  ObjRef character = Search(query, modifiers, mode, mask);
  bool nothing_hit = false;
  if (character == kNullObject && mode == kPickSelectedOnly) {
    // A plain click off the selection starts afresh.
    nothing_hit = true;
    ForEachCharacter([&](ObjRef c) {
      HitQuery none;
      CharPointsHit(c, none, 0, kPickDeselectAll, 0);
    });
    character = Search(query, modifiers, kPickClick, mask);
  }
  if (character != kNullObject && KindIs(query.kind, kTagGuidelines) && (modifiers & kToolAlt)) {
    // Alt-click on a guide: it is moved onto 0, which removes it.
    ElementGeometry g;
    if (CharPointQuery(character, query.kind, query.detail, g)) {
      // EndMethod reads the record and the tool points, so both are set before the message is
      // sent. With the start on the guide and the current point at 0 the travel is the guide's
      // negated position: one at (0, 300) moves by (0, -300).
      StoreHit(self, {character, query.kind, static_cast<int32_t>(query.detail), g.point});
      SetToolPoints(self, g.point, {0, 0}, {0, 0});
      Send(self, kMsgToolEnd, manager);
    }
    // The rest of the press goes on as a miss, and a drag from here draws a marquee instead of
    // moving the guide again.
    character = kNullObject;
    SetToolPoints(self, at, at, at);
  }
  BezierSegment segment{};
  if (character != kNullObject && (HitFlags(query.detail) & kElementSegment) &&
      !KeepSegmentHit(character, query.detail, at, d, segment)) {
    // Only the segment flag goes; the index and the other flags stay, so the code still names the
    // path element that was hit.
    query.detail &= ~(uint32_t{kElementSegment} << 24);
  }
  SelectToolHit hit{character, kElementNothing, 0, at};
  if (character != kNullObject) {
    ElementGeometry g;
    if (CharPointQuery(character, query.kind, query.detail, g)) {
      hit.reference = g.point;
      // The drag starts from the element's anchor instead of the raw click. When the query fails,
      // the reference stays at the click and the tool points are left as they were.
      SetToolPoints(self, g.anchor, g.anchor, g.anchor);
    }
    if (HitFlags(query.detail) & kElementSegment) StoreSegment(self, segment);
    // The hit stands for the whole selection, so the code of the single element is replaced and
    // its flags, the segment flag included, are gone from the stored detail.
    if (HitFlags(query.detail) & kElementMovesWhole) {
      hit.kind = kElementSelection;
      hit.detail = (ToolGetFlags(self) & kToolShowPoints) ? 0 : static_cast<int32_t>(kCodeSequenceOpen);
    } else {
      hit.kind = query.kind;
      hit.detail = static_cast<int32_t>(query.detail);
    }
  } else {
    nothing_hit = true;
  }
  StoreHit(self, hit);
  // `nothing_hit` is also true when the first search missed and the second one found something,
  // hence the extra check on the character.
  if (nothing_hit && hit.character == kNullObject) app::tools::ForgetRememberedTransform(manager);
  // Must come after StoreHit, as it reads the reference point and the kind from the record.
  ConstrainStep(self);
  return 0;
}

intptr_t MovedMethod(uint32_t self, MessageArgs a) {
  // The inherited method comes first so that the constraint has the last word on the current
  // point.
  LookupMethod(kClassControlTool, kMsgToolMoved)(self, a);
  ConstrainStep(self);
  return 0;
}

// True for an empty hit at any time, but for a picked item only once ConstrainStep has raised its
// flag.
intptr_t DrawsHandlesMethod(uint32_t self, MessageArgs) {
  return GetSelectToolHit(self).character == kNullObject || (ToolGetFlags(self) & kToolConstrained) != 0;
}

// The reshaped segment of a drag from `start` to `current`; false when the start is not on
// the segment.
bool Reshape(const BezierSegment& segment, FixedPoint start, FixedPoint current, BezierSegment& out) {
  // The search moves `grabbed` onto the curve, and the target is offset by the drag's travel from
  // there, so the curve does not jump by the click's small miss. A start of (100, 100) that lands
  // on (101, 100), with the pointer at (110, 120), gives the target (111, 120).
  FixedPoint grabbed = start;
  Fixed t = 0;
  if (NearestPointOnSegment(segment, grabbed, t) >= GetSegmentHitLimit()) return false;
  ReshapeRequest request{segment, grabbed, {grabbed.x + current.x - start.x, grabbed.y + current.y - start.y}, {}, t};
  SegmentDragReshape(request);
  out = request.out;
  return true;
}

ObjRef SegmentDragCommand(const SelectToolHit& hit, const BezierSegment& segment, const ToolPoints& p, ObjRef manager) {
  BezierSegment shaped{};
  // The shape is worked out before anything is allocated, so a start that is off the segment
  // leaves nothing to undo or free.
  if (!Reshape(segment, p.start, p.current, shaped)) return kNullObject;
  const ObjRef path = CharacterPath(hit.character);
  if (path == kNullObject) return kNullObject;
  const ObjRef command = app::undo::NewCommand(kClassTDictCmd, manager, UndoName(hit.kind));
  WithCleanupOnFailure(
      [&] {
        // The edit is made on a clone; the character's own path is left alone, and the command
        // carries the replacement. The reference taken here is given up on success and on failure.
        const ObjRef copy = Retain(static_cast<ObjRef>(Send(path, kMsgClone)));
        WithCleanupOnFailure(
            [&] {
              const int32_t index = hit.detail & 0xFFFF;
              PathTriple t{}, next{};
              PathGetTriple(copy, index, t);
              const int32_t n = PathNextConnectedTriple(copy, index, 1, &next);
              // Only the two controls facing the segment move. The flags of both end points are
              // cleared because their stored point type may no longer fit the new handle
              // directions.
              t.on.flags &= ~kReshapeClearedBits;
              t.out.x = shaped.c1.x;
              t.out.y = shaped.c1.y;
              PathSetTriple(copy, index, t);
              next.on.flags &= ~kReshapeClearedBits;
              next.in.x = shaped.c2.x;
              next.in.y = shaped.c2.y;
              PathSetTriple(copy, n, next);
              // Done before the copy goes into the command, so the command receives the path in
              // its final form.
              CharCleanupPaths(copy, CharFont(hit.character));
              app::undo::TDCPutObj(command, hit.character, kTagPath, 0, copy);
              app::undo::TDCDictChanged(command, hit.character, app::undo::kWholeDictionaryTag);
            },
            [&] { Release(copy); });
        Release(copy);
      },
      [&] { SendFree(command); });
  return command;
}

// The font's zones with their selected edges moved by dy, as one undoable command on the
// font; none when no zone has a selected edge.
ObjRef ZoneDragCommand(ObjRef character, Fixed dy, ObjRef manager) {
  const ObjRef font = CharFont(character);
  if (font == kNullObject || !TagKnown(font, kTagYZones)) return kNullObject;
  const ObjRef moved = Retain(static_cast<ObjRef>(Send(TagObject(font, kTagYZones), kMsgClone)));
  ObjRef command = kNullObject;
  WithCleanupOnFailure(
      [&] {
        // Leaving here skips only the lambda: the clone is still released below, and the null
        // command tells Perform to do nothing.
        if (!ZoneArrayMoveSelected(moved, TagReal(font, kTagEm), dy)) return;
        // The fixed flag on the zones and the cleared automatic option travel in one command, so a
        // single undo takes back both along with the move.
        BlueZonesSetFlags(moved, BlueZonesGetFlags(moved) | kZonesFixed);
        const int32_t options = TagKnown(font, kTagHintingOptions) ? TagLong(font, kTagHintingOptions) : 0;
        command = app::undo::NewCommand(kClassTDictCmd, manager, kMoveCommandNumber);
        WithCleanupOnFailure(
            [&] {
              app::undo::TDCPutObj(command, font, kTagYZones, 0, moved);
              app::undo::TDCPutLong(command, font, kTagHintingOptions, 0, options & ~kAutomaticZonesOption);
              app::undo::TDCDictChanged(command, font, kTagYZones);
              app::undo::TDCDictChanged(command, character, app::undo::kWholeDictionaryTag);
            },
            [&] { SendFree(command); });
      },
      [&] { Release(moved); });
  Release(moved);
  return command;
}

// The edit command of the hit element moved by the transform, under the undo name.
ObjRef EditCommand(const SelectToolHit& hit, uint32_t code, const XformRecord& transform, ObjRef manager,
                   int16_t number) {
  EditRequest request;
  request.character = hit.character;
  request.kind = hit.kind;
  request.code = code;
  // The request holds the address of the caller's transform, which therefore has to live until
  // CharEditPoints returns.
  request.transform = &transform;
  request.join_tolerance = ToolHitTolerance(true);
  request.target = manager;
  request.number = number;
  return CharEditPoints(request);
}

void MarqueeSelect(ObjRef self, const ToolPoints& p) {
  const uint32_t flags = ToolGetFlags(self);
  // A marquee can take hints and zone edges beyond the default items; the width line, the vertical
  // metrics and the fill are left out, unlike in ItemMask.
  const uint16_t mask = static_cast<uint16_t>(((flags & kToolHitHints) ? kPickHints : 0) |
                                              ((flags & kToolHitZones) ? kPickZoneEdges : 0));
  ForEachCharacter([&](ObjRef c) {
    HitQuery query;
    query.area = OrderedRect(p.start, p.current);
    CharPointsHit(c, query, p.modifiers, kPickMarquee, mask);
  });
}

intptr_t EndMethod(uint32_t self, MessageArgs a) {
  const ObjRef manager = a.Obj(0);
  const SelectToolHit hit = GetSelectToolHit(self);
  const ToolPoints p = GetToolPoints(self);
  if (hit.character == kNullObject) {
    MarqueeSelect(self, p);
    return 0;
  }
  const FixedPoint d = Delta(p);
  // A hit without a kind has nothing to edit, and its detail must not be read as an element code.
  if (hit.kind == kElementNothing) return 0;
  // No travel means a click, and the selection was already changed on the press. The hint test
  // compares the whole flag byte, so another flag set beside the edge flag rules the reversal out.
  if (d.x == 0 && d.y == 0) {
    // A click on a hint's direction mark reverses the hint.
    if (KindIs(hit.kind, kTagHints) && HitFlags(static_cast<uint32_t>(hit.detail)) == kHintHitEdge) {
      Perform(manager, EditCommand(hit, static_cast<uint32_t>(hit.detail), IdentityXform, manager,
                                   kChangeHintDirectionNumber));
      app::tools::ApplyToRememberedTransform(manager, IdentityXform);
    }
    return 0;
  }
  const bool segment = (HitFlags(static_cast<uint32_t>(hit.detail)) & kElementSegment) != 0;
  const XformRecord move = Translation(d);
  ObjRef command = kNullObject;
  if (segment) {
    command = SegmentDragCommand(hit, GetSelectToolSegment(self), p, manager);
  } else if (KindIs(hit.kind, kTagYZones)) {
    command = ZoneDragCommand(hit.character, d.y, manager);
  } else {
    uint32_t code = static_cast<uint32_t>(hit.detail);
    // A moved hint drags the selected markers, whatever edge the click was on.
    if (KindIs(hit.kind, kTagHints)) code &= ~(uint32_t{kHintHitEdge} << 24);
    command = EditCommand(hit, code, move, manager, UndoName(hit.kind));
  }
  Perform(manager, command);
  // A reshape is not a translation and cannot be repeated as one, so it leaves the remembered
  // transform as it is.
  if (!segment) app::tools::ApplyToRememberedTransform(manager, move);
  return 0;
}

void Unite(Rect& into, Rect r) {
  // Built in a local rectangle, so that `into` is not both input and output of one call.
  Rect out{};
  RectUnion(into, r, out);
  into = out;
}

void MarqueeFeedback(ObjRef self, bool border, Rect& out) {
  const ToolPoints p = GetToolPoints(self);
  const Rect marquee = OrderedRect(p.start, p.current);
  // Starts from the marquee itself, so the area is right even when no character draws a preview;
  // the outset at the end makes room for handles on the border.
  out = marquee;
  ForEachCharacter([&](ObjRef c) {
    Rect drawn = kEmptyRect;
    CharMarqueePreview(c, marquee, (p.modifiers & kToolShift) != 0, border, drawn);
    Unite(out, drawn);
  });
  StrokeGreyRect(marquee);
  ui::framework::OutsetRectByHandle(out);
}

void SegmentFeedback(ObjRef self, bool border, Rect& out) {
  const BezierSegment s = GetSelectToolSegment(self);
  const ToolPoints p = GetToolPoints(self);
  out = kEmptyRect;
  // The unbent segment counts towards the area too. A cubic stays inside the hull of its four
  // points, so boxing those covers the curve without evaluating it.
  for (const FixedPoint& q : {s.p0, s.c1, s.c2, s.p3}) RectExtendByPoint(out, q.x, q.y);
  // Seeded with the stored segment, so when Reshape declines, the unbent curve is drawn.
  BezierSegment shaped = s;
  Reshape(s, p.start, p.current, shaped);
  GraphicsStateScope saved;
  graphics::GSetLineWidth(0);
  // 0x8000 is one half in 16.16, a mid grey; 0 is black.
  graphics::GSetGray(GetPref(kPrefPreviewBorder) != 0 ? 0x8000 : 0);
  graphics::GNewPath();
  graphics::GMoveTo(shaped.p0.x, shaped.p0.y);
  graphics::GCurveTo(shaped.c1.x, shaped.c1.y, shaped.c2.x, shaped.c2.y, shaped.p3.x, shaped.p3.y);
  graphics::GStroke();
  if (GetPref(kPrefPointDisplayBits) & kShowHandleLines) {
    DrawDragFrame(shaped.p0, shaped.c1, border);
    DrawDragFrame(shaped.p3, shaped.c2, border);
  }
  DrawPointMarker(kOnCurveMarker, shaped.p0.x, shaped.p0.y, border);
  DrawPointMarker(kOnCurveMarker, shaped.p3.x, shaped.p3.y, border);
  DrawPointMarker(kHandleMarker, shaped.c1.x, shaped.c1.y, border);
  DrawPointMarker(kHandleMarker, shaped.c2.x, shaped.c2.y, border);
  for (const FixedPoint& q : {shaped.p0, shaped.c1, shaped.c2, shaped.p3}) RectExtendByPoint(out, q.x, q.y);
  RectOutset(out, kFixedOne, kFixedOne);
}

intptr_t GrafFeedbackMethod(uint32_t self, MessageArgs a) {
  Rect* out = a.Ptr<Rect>(2);
  Rect area = kEmptyRect;
  const bool border = a.Int(1) != 0;
  const SelectToolHit hit = GetSelectToolHit(self);
  // Until ConstrainStep has run nothing is drawn, and the caller gets an empty area.
  if (ToolGetFlags(self) & kToolConstrained) {
    if (hit.character == kNullObject) {
      MarqueeFeedback(self, border, area);
    } else if (HitFlags(static_cast<uint32_t>(hit.detail)) & kElementSegment) {
      SegmentFeedback(self, border, area);
    } else {
      CharDragFeedback(hit.character, hit.kind, static_cast<uint32_t>(hit.detail), Translation(Delta(GetToolPoints(self))),
                       border, area);
    }
  }
  if (out != nullptr) *out = area;
  return 0;
}

Fixed Ratio(Fixed c, Fixed p, Fixed s) {
  // A start level with the fixed point has no extent to scale, so the answer is 1 instead of a
  // division by zero. With the fixed point at 100, the start at 200 and the pointer at 250 the
  // ratio is 1.5.
  return s == p ? kFixedOne : DoubleToFixed((FixedToDouble(c) - FixedToDouble(p)) / (FixedToDouble(s) - FixedToDouble(p)));
}

// The bar shows where the pointer is, and how far and in which direction the item moved (a
// component's corner: the scales; a metric line or guide: the distance along its axis).
intptr_t InfoFeedbackMethod(uint32_t self, MessageArgs a) {
  const ObjRef info = a.Obj(0);
  const SelectToolHit hit = GetSelectToolHit(self);
  const ToolPoints p = GetToolPoints(self);
  const FixedPoint c = p.current, s = p.start, r = hit.reference;
  const ObjRef key = a.Obj(1);
  const bool track_end = key != kNullObject && (key == app::facts::FactName(app::facts::Fact::kTrackUp) ||
                                                key == app::facts::FactName(app::facts::Fact::kTrackEnd));
  // Once tracking is over, or before the first constrained step, there is no distance to report,
  // so only the position is shown.
  if (track_end || !(ToolGetFlags(self) & kToolConstrained)) {
    Send(info, kMsgTIShowPosition, c.x, c.y);
  } else if (hit.character == kNullObject) {
    Send(info, kMsgTIShowPositionSize, c.x, c.y, c.x - s.x, c.y - s.y);
  } else if (IsComponent(hit)) {
    // Scales are measured from the reference point, the corner that stays put. This test comes
    // before the kind tests, so a component is reported by scale whatever its kind.
    Send(info, kMsgTIShowCenterScale, r.x, r.y, c.x, c.y, Ratio(c.x, r.x, s.x), Ratio(c.y, r.y, s.y), 0);
  } else if (KindIs(hit.kind, kTagWidth)) {
    // Both points share the pointer's y, which leaves the horizontal distance alone; the vertical
    // metrics below share x instead.
    Send(info, kMsgTIShowPositionDist, c.x, c.y, r.x, c.y);
  } else if (KindIs(hit.kind, kTagVertOrigin) || KindIs(hit.kind, kTagVertWidth)) {
    Send(info, kMsgTIShowPositionDist, c.x, c.y, c.x, r.y);
  } else if (KindIs(hit.kind, kTagGuidelines)) {
    const int32_t index = hit.detail & 0xFFFF;
    FixedPoint o = r;
    // Index 255, or a guide with both x values at 0, measures vertically; index 254, or one with
    // both y values at 0, measures horizontally. Any other guide is measured straight from its
    // reference point.
    if (index == 255 || (index != 254 && r.x == 0 && s.x == 0)) o = {c.x, r.y};
    else if (index == 254 || (r.y == 0 && s.y == 0)) o = {r.x, c.y};
    Send(info, kMsgTIShowPositionDist, c.x, c.y, o.x, o.y);
  } else {
    Send(info, kMsgTIShowPositionDistAngle, c.x, c.y, r.x, r.y);
  }
  return 0;
}

}  // namespace

// The fields are listed in the order SelectToolHit declares them, since the braces fill them by
// position.
SelectToolHit GetSelectToolHit(ObjRef tool) {
  return {static_cast<ObjRef>(LoadInstanceI32(tool, kHitCharacterOffset)), LoadInstanceI32(tool, kHitKindOffset),
          LoadInstanceI32(tool, kHitDetailOffset),
          {LoadInstanceI32(tool, kReferenceOffset), LoadInstanceI32(tool, kReferenceOffset + 4)}};
}

BezierSegment GetSelectToolSegment(ObjRef tool) {
  FixedPoint q[4];
  for (int i = 0; i < 4; ++i) {
    q[i] = {LoadInstanceI32(tool, kSegmentOffset + 8 * i), LoadInstanceI32(tool, kSegmentOffset + 8 * i + 4)};
  }
  return {q[0], q[1], q[2], q[3]};
}

// The begin and moved methods call the ControlTool versions themselves; the end method does not,
// so it replaces the inherited one entirely.
void InstallSelectToolMethods() {
  DefineMethod(kClassSelectTool, kMsgToolBegin, BeginMethod);
  DefineMethod(kClassSelectTool, kMsgToolMoved, MovedMethod);
  DefineMethod(kClassSelectTool, kMsgToolEnd, EndMethod);
  DefineMethod(kClassSelectTool, kMsgToolDrawsHandles, DrawsHandlesMethod);
  DefineMethod(kClassSelectTool, kMsgToolGrafFeedback, GrafFeedbackMethod);
  DefineMethod(kClassSelectTool, kMsgToolInfoFeedback, InfoFeedbackMethod);
}
