#include "model/truetype/comp_path_cut.h"

#include <vector>

#include "geometry/engine/bez_path.h"
#include "model/paths/bezier.h"
#include "model/paths/comp_path.h"
#include "model/paths/cubic_path.h"
#include "model/paths/engine_adapters.h"
#include "model/paths/fixed_geometry.h"
#include "model/edit/point_commands.h"
#include "model/paths/path_messages.h"
#include "model/truetype/outline_preparation.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace {

constexpr int16_t kErrOutOfMemory = -1100;
constexpr uint16_t kCutMark = kPointSelected;
constexpr uint16_t kInsertedPointFlags = 3;  // a selected on-curve point
// Before merging, every on-curve point goes to the nearest multiple of this (1/800 unit).

FixedPoint XY(const PathPoint& p) { return {p.x, p.y}; }

bool Near(FixedPoint a, const PathPoint& b, Fixed tolerance) {
  return FixedLength(WrapSub(a.x, b.x), WrapSub(a.y, b.y)) < tolerance;
}

// Loads the walk's segment into the workspace as curve c (0 or 1).
void LoadSegment(CrossingWorkspace& w, int c, const SegmentWalkRecord& r) {
  w.flags[8] = 1;
  w.flags[6 + c] = 1;
  if (r.has_previous) {
    w.previous[c] = {XY(r.previous.on), XY(r.previous.out), XY(r.current.in), XY(r.current.on)};
    BezierToPoly(w.previous[c], w.previous_poly[c]);
    w.flags[4 + c] = 1;
  } else {
    w.flags[4 + c] = 0;
  }
  w.current[c] = {XY(r.current.on), XY(r.current.out), XY(r.next.in), XY(r.next.on)};
  BezierToPoly(w.current[c], w.current_poly[c]);
}

struct CutState {
  CrossingWorkspace workspace{};
  Fixed tolerance = 0;
  int32_t cuts = 0;
  ObjRef contour_list = kNullObject;
  ObjRef knife_list = kNullObject;
  SegmentWalkRecord* contour_record = nullptr;
};

// A crossing at X on a segment of a walk: an end point within the tolerance is marked
// (and written back), else the crossing is listed for insertion.
void MarkOrList(SegmentWalkRecord& r, FixedPoint x, Fixed parameter, Fixed tolerance, ObjRef list) {
  if (Near(x, r.current.on, tolerance)) {
    r.current.on.flags |= kCutMark;
    r.write_back |= kWriteBackCurrent;
  } else if (Near(x, r.next.on, tolerance)) {
    r.next.on.flags |= kCutMark;
    r.write_back |= kWriteBackNext;
  } else {
    AddInsertPoint(list, r.current_index, parameter, x);
  }
}

bool KnifeSegment(SegmentWalkRecord& knife, void* data) {
  if (knife.next_index == -1) return false;
  CutState& s = *static_cast<CutState*>(data);
  LoadSegment(s.workspace, 1, knife);
  const int16_t n = CrossingFindAll(s.workspace);
  s.cuts += n;
  for (int k = 0; k < n; ++k) {
    const Fixed p1 = s.workspace.params[k], p2 = s.workspace.params[k + 4];
    FixedPoint x1, x2;
    PolyPointAt(s.workspace.current_poly[0], p1, x1);
    PolyPointAt(s.workspace.current_poly[1], p2, x2);
    MarkOrList(*s.contour_record, x1, p1, s.tolerance, s.contour_list);
    MarkOrList(knife, x2, p2, s.tolerance, s.knife_list);
  }
  return false;
}

struct ContourWalk {
  CutState* state;
  ObjRef knife;
};

bool ContourSegment(SegmentWalkRecord& contour, void* data) {
  if (contour.next_index == -1) return false;
  ContourWalk& walk = *static_cast<ContourWalk*>(data);
  LoadSegment(walk.state->workspace, 0, contour);
  walk.state->contour_record = &contour;
  PathTripleSegForAll(walk.knife, KnifeSegment, walk.state);
  return false;
}

void InsertListed(ObjRef list, ObjRef path) {
  Send(list, kMsgSort, 1);
  for (int32_t k = 0; k < ArrayGetCount(list); ++k) {
    const InsertPoint e = GetInsertPoint(list, k);
    InsertionResult result;
    PathInsertPointOnSegment(path, e.segment, e.x, e.y, kInsertedPointFlags, false, result);
  }
}

ObjRef NewInsertList() {
  return static_cast<ObjRef>(SendToClass(kClassPointInsertArray, kMsgNewSetCap, 0));
}

void CutMember(ObjRef contour, ObjRef knife_path, Fixed tolerance, int32_t& cuts) {
  if (IsKindOf(contour, kClassGenericCompPath) || !RespondsTo(contour, kMsgPathGetTriple)) return;
  ObjRef knife = static_cast<ObjRef>(Send(knife_path, kMsgClone));
  CutState state;
  state.tolerance = tolerance;
  TryWithFrame(
      [&] {
        state.contour_list = NewInsertList();
        state.knife_list = NewInsertList();
        ContourWalk walk{&state, knife};
        PathTripleSegForAll(contour, ContourSegment, &walk);
        InsertListed(state.contour_list, contour);
        InsertListed(state.knife_list, knife);
      },
      [&](int16_t code, int32_t extra) {
        for (ObjRef list : {state.contour_list, state.knife_list})
          if (list != kNullObject) SendFree(list);
        SendFree(knife);
        if (code == kErrNotEnoughMemory || code == kErrOutOfMemory) Failure(kErrPathTooComplex, 0);
        Failure(code, extra);
      });
  cuts += state.cuts;
  SendFree(state.contour_list);
  SendFree(state.knife_list);
  SendFree(knife);
}

bool FirstMarked(TripleWalkRecord& r, void* data) {
  if (!(r.triple.on.flags & kCutMark)) return false;
  *static_cast<int32_t*>(data) = r.index;
  return true;
}

ObjRef StartPiece(ObjRef result) {
  const ObjRef piece = ObjectNew(kClassCubicPath);
  WithCleanupOnFailure(
      [&] {
        PathSetClosed(piece, 0);
        MListInsLast(result, piece);
      },
      [&] { SendFree(piece); });
  return piece;
}

void AppendTriple(ObjRef piece, PathTriple& t) { PathInsertTriple(piece, PathCountTriples(piece), true, t); }

// Every marked point ends one piece and starts the next; an open contour also breaks where
// it wraps from its last triple to its first.
void SplitMember(ObjRef member, ObjRef result) {
  int32_t a = -1;
  if (!IsKindOf(member, kClassGenericCompPath) && RespondsTo(member, kMsgPathTripleForAll))
    PathTripleForAll(member, FirstMarked, &a);
  if (a < 0) {
    MListInsLast(result, member);
    return;
  }
  const bool open = !PathIsClosed(member);
  ObjRef piece = kNullObject;
  int32_t i = a;
  PathTriple t;
  PathGetTriple(member, i, t);
  do {
    if (t.on.flags & kCutMark) {
      piece = StartPiece(result);
      AppendTriple(piece, t);
    }
    i = PathNextTriple(member, i, 1, &t);
    if (open && i == 0) piece = StartPiece(result);
    AppendTriple(piece, t);
  } while (i != a && i >= 0);
}

}  // namespace

bool CompPathCut(ObjRef composite, ObjRef knife, Fixed tolerance) {
  CompPathTripleForAllMembers(
      composite,
      [](TripleWalkRecord& r, void*) {
        if (r.triple.on.flags & kCutMark) {
          r.triple.on.flags &= ~kCutMark;
          r.changed = 1;
        }
        return false;
      },
      nullptr);
  const ObjRef list = CompPathList(composite);
  const ObjRef result = NewMList(kClassMListExt, kClassGenericPath);
  int32_t cuts = 0;
  WithCleanupOnFailure(
      [&] {
        std::vector<ObjRef> members;
        for (int32_t j = 0; j < MListSize(list); ++j)
          if (const ObjRef m = MListAt(list, j)) members.push_back(m);
        for (ObjRef m : members) CutMember(m, knife, tolerance, cuts);
        for (ObjRef m : members) SplitMember(m, result);
        MListDelAll(list);
        MListAppendList(list, result);
      },
      [&] { SendFree(result); });
  SendFree(result);
  return cuts > 0;
}

