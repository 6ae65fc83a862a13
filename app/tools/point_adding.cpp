/*
 * Turns a click into a new outline by trying three ways in turn: extend or close the open contour
 * at the selected end, split the segment under the click, or start a contour. Each way clones the
 * outline, deselects or rebuilds points in the clone, and reports the touched triple through the
 * caller's ElementRef. A null result means the way does not apply and the next one may be tried.
 * The outline that results is finally placed in an edit copy of the character, which the caller
 * receives.
 */
#include "app/tools/point_adding.h"

#include "app/tools/point_marks.h"
#include "app/tools/tool_framework.h"
#include "model/document/path_helpers.h"
#include "model/document/tag_access.h"
#include "model/edit/edit_copy.h"
#include "model/edit/point_commands.h"
#include "model/edit/selection_queries.h"
#include "model/paths/bezier.h"
#include "model/paths/comp_path.h"
#include "model/paths/cubic_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_types.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace {

constexpr uint32_t kReuseEndWord = 0x88;  // a corner, reporting its outgoing handle
constexpr uint32_t kDragHandleBits = kTypeReportOutgoing | kTypeReportIncoming;

PathTriple TripleAt(ObjRef path, int32_t i) {
  PathTriple t{};
  PathGetTriple(path, i, t);
  return t;
}

FixedPoint OnPoint(const PathTriple& t) { return {t.on.x, t.on.y}; }

PathTriple TripleAtPoint(FixedPoint p) {
  PathTriple t{};
  t.in = t.on = t.out = {p.x, p.y, 0, kPointOnCurve, 0};
  return t;
}

ObjRef Clone(ObjRef outline) { return static_cast<ObjRef>(Send(outline, kMsgClone)); }

// Runs `body` on the new outline; a failure frees it and travels on.
template <class Body>
ObjRef Building(ObjRef made, Body&& body) {
  WithCleanupOnFailure([&] { body(made); }, [&] { SendFree(made); });
  return made;
}

// The builders call this last, once all triples are in place, because it goes over every triple of
// the outline.
void RefreshHandles(ObjRef outline) { PathTripleForAll(outline, RefreshTriple, nullptr); }

// The index is narrowed to 16 bits, so it must stay below 65536. The last field is bit 9 of the
// word: 0x200 gives 1, and 0 gives 0.
ElementRef Reference(int32_t index, uint8_t part, uint32_t word) {
  return {ElementKind(kTagPath), static_cast<uint16_t>(index), part, static_cast<uint8_t>((word >> 9) & 1)};
}

// The only selected triple, or -1.
int32_t OnlySelected(ObjRef outline) {
  int32_t found = -1;
  for (int32_t i = 0, n = PathCountTriples(outline); i < n; ++i) {
    if (!(TripleAt(outline, i).on.flags & kPointSelected)) continue;
    // A second selected triple makes the choice ambiguous, which counts the same as no selection.
    if (found >= 0) return -1;
    found = i;
  }
  return found;
}

}  // namespace

int32_t PathOtherOpenEnd(ObjRef outline, int32_t end) {
  // A lone triple has no neighbour to walk to and is its own other end.
  if (PathCountTriples(outline) == 1 && end == 0) return 0;
  // Walks forward, then backward, until no neighbour is left; the direction that leads away from
  // `end` gives the answer. With triples 0 to 3 and `end` 3, forward finds nothing, and backward
  // passes 2 and 1 and answers 0. The test against `end` stops the walk if it comes round in a
  // circle; the caller here has ruled out closed contours beforehand.
  for (int32_t step : {1, -1}) {
    int32_t at = end;
    for (int32_t next = PathNextConnectedTriple(outline, at, step, nullptr); next >= 0 && next != end;
         next = PathNextConnectedTriple(outline, at, step, nullptr)) {
      at = next;
    }
    if (at != end) return at;
  }
  return -1;
}

// The tolerance forms a box, not a circle, and its edges count as inside.
bool PointNearPoint(FixedPoint point, FixedPoint click) {
  const FixedPoint d = ToolHitTolerancePoint();
  return click.x >= point.x - d.x && click.x <= point.x + d.x && click.y >= point.y - d.y && click.y <= point.y + d.y;
}

ObjRef OutlineExtendOpenEnd(const AddPointRequest& r) {
  const int32_t s = OnlySelected(r.outline);
  if (s < 0) return kNullObject;
  const int32_t previous = PathNextConnectedTriple(r.outline, s, -1, nullptr);
  const int32_t next = PathNextConnectedTriple(r.outline, s, 1, nullptr);
  const ObjRef contour = PathFindTripleOwner(r.outline, s);
  // A triple with neighbours on both sides lies inside its contour and cannot be extended. A
  // contour of a single point has neither and passes.
  if ((previous >= 0 && next >= 0) || contour == kNullObject || PathIsClosed(contour)) return kNullObject;
  const PathTriple end = TripleAt(r.outline, s);
  // Tested before the other end, so a click on the selected end rebuilds it when the caller asked
  // for that.
  if (r.reuse_end && PointNearPoint(OnPoint(end), r.click)) {
    // The selected end itself becomes a corner with its outgoing handle on the point.
    return Building(Clone(r.outline), [&](ObjRef n) {
      PathTriple t = end;
      // The outgoing handle is first pulled back onto the point; the incoming one keeps its place,
      // so the curve arriving here starts from its old shape.
      t.out.x = t.on.x;
      t.out.y = t.on.y;
      const uint8_t part = TripleSetAll(t, kReuseEndWord);
      PathSetTriple(n, s, t);
      *r.ref = Reference(s, part, 0);
      RefreshHandles(n);
    });
  }
  const int32_t o = PathOtherOpenEnd(r.outline, s);
  if (o >= 0 && PointNearPoint(OnPoint(TripleAt(r.outline, o)), r.click)) {
    // A click on the other end closes the contour there.
    return Building(Clone(r.outline), [&](ObjRef n) {
      PathSetClosed(PathFindTripleOwner(n, o), 1);
      PathDeselectAll(n);
      // The end is rebuilt from the click, not from its stored triple, so its old handles are
      // dropped and it can move by as much as the tolerance.
      PathTriple t = TripleAtPoint(r.click);
      const uint8_t part = TripleSetAll(t, r.word);
      PathSetTriple(n, o, t);
      *r.ref = Reference(o, part, r.word);
      RefreshHandles(n);
    });
  }
  // The contour grows from its selected end; from its first point it grows backwards, and
  // the handle to drag is then the other one.
  const bool backwards = previous < 0 && next >= 0;
  uint32_t word = r.word;
  // With exactly one of the two bits set, the XOR swaps outgoing for incoming or the reverse. A
  // word with neither bit is left alone.
  if (backwards && (word & kDragHandleBits)) word ^= kDragHandleBits;
  return Building(Clone(r.outline), [&](ObjRef n) {
    PathDeselectAll(n);
    PathTriple t = TripleAtPoint(r.click);
    const uint8_t part = TripleSetAll(t, word);
    // The reference needs the index answered here, since a backward insertion and a forward one
    // put the new triple in different places relative to `s`.
    const int32_t at = PathInsertTriple(n, s, backwards, t);
    *r.ref = Reference(at, part, word);
    RefreshHandles(n);
  });
}

ObjRef OutlineInsertPointOnSegment(const AddPointRequest& r) {
  FixedPoint at = r.click;
  int32_t index = -1;
  PathSegmentHit(r.outline, at, &index, nullptr, ToolHitTolerance(true), 0);
  if (index < 0) return kNullObject;
  PathTriple start = TripleAt(r.outline, index), end{};
  // Without a following triple there is no segment to split.
  const int32_t n = PathNextConnectedTriple(r.outline, index, 1, &end);
  if (n < 0) return kNullObject;
  return Building(Clone(r.outline), [&](ObjRef copy) {
    PathDeselectAll(copy);
    // Read again from the copy after the deselection: the triples fetched above may still carry
    // selected flags, and writing them back would restore the selection.
    start = TripleAt(copy, index);
    end = TripleAt(copy, n);
    PathTriple t = TripleAtPoint(at);
    // Straight means that both handles facing the segment lie on their own points. The new triple
    // then needs no handles, and its neighbours stay as they are.
    const bool straight =
        start.out.x == start.on.x && start.out.y == start.on.y && end.in.x == end.on.x && end.in.y == end.on.y;
    if (!straight) {
      // The curve split where the click met it: both halves keep its shape.
      const BezierSegment s{OnPoint(start), {start.out.x, start.out.y}, {end.in.x, end.in.y}, OnPoint(end)};
      BezierSegment left{}, right{};
      // The new point is the curve point nearest the click, not the click itself. For (0,0),
      // (0,80), (80,80), (80,0) split at one half, the start's handle becomes (0,40) and the end's
      // (80,40); the new point is (40,60) with handles (20,60) and (60,60).
      BezierSplit(s, BezierNearestParam(s, at.x, at.y), left, right);
      start.out.x = left.c1.x;
      start.out.y = left.c1.y;
      end.in.x = right.c2.x;
      end.in.y = right.c2.y;
      // Both neighbours are written before the insertion, which shifts the later indices:
      // afterwards `n` could name the new triple instead of the segment's end. Only the handles
      // facing the segment have changed.
      PathSetTriple(copy, index, start);
      PathSetTriple(copy, n, end);
      t.in.x = left.c2.x;
      t.in.y = left.c2.y;
      t.on.x = left.p3.x;
      t.on.y = left.p3.y;
      t.out.x = right.c1.x;
      t.out.y = right.c1.y;
    }
    const uint8_t part = TripleSetAll(t, r.word);
    const int32_t inserted = PathInsertTriple(copy, index, false, t);
    *r.ref = Reference(inserted, part, r.word);
    RefreshHandles(copy);
  });
}

ObjRef OutlineStartNewContour(ObjRef outline, FixedPoint click, uint32_t word, ElementRef& ref) {
  // The contour is appended last, so the old count is the new triple's index: with 7 triples, 0 to
  // 6, it becomes 7.
  const int32_t before = PathCountTriples(outline);
  return Building(Clone(outline), [&](ObjRef n) {
    PathDeselectAll(n);
    PathTriple t = TripleAtPoint(click);
    const uint8_t part = TripleSetAll(t, word);
    const ObjRef contour = ObjectNew(kClassCubicPath);
    PathInsertTriple(contour, 0, false, t);
    MListInsLast(CompPathList(n), contour);
    ref = Reference(before, part, word);
    RefreshHandles(n);
  });
}

ObjRef CharAddPointEdit(ObjRef character, FixedPoint click, uint32_t word, bool reuse_end, bool allow_new_contour,
                        ElementRef& ref, bool* on_segment) {
  const ObjRef outline = TagKnown(character, kTagPath) ? TagObject(character, kTagPath) : kNullObject;
  // Set before the early return, so the caller gets a defined answer even for a character without
  // an outline.
  if (on_segment != nullptr) *on_segment = false;
  if (outline == kNullObject) return kNullObject;
  const AddPointRequest request{outline, click, word, reuse_end, &ref};
  // The order decides what a click means: extending the selected end wins over a segment that lies
  // under the same click, and a new contour is the last resort.
  ObjRef made = OutlineExtendOpenEnd(request);
  if (made == kNullObject) {
    made = OutlineInsertPointOnSegment(request);
    if (on_segment != nullptr) *on_segment = made != kNullObject;
  }
  if (made == kNullObject && allow_new_contour) made = OutlineStartNewContour(outline, click, word, ref);
  if (made == kNullObject) return kNullObject;
  ObjRef edit = kNullObject;
  WithCleanupOnFailure(
      [&] {
        // The character itself is not modified; the new outline goes into its edit copy, and on
        // failure both the copy and the outline are freed.
        edit = CharCloneForEdit(character);
        PutObject(edit, kTagPath, kTagHandOver, made);
      },
      [&] {
        if (edit != kNullObject) SendFree(edit);
        SendFree(made);
      });
  return edit;
}
