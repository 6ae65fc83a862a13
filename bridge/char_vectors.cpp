/*
 * Sorts the outline of one character into eight direction lists, stored as 32-bit handles in one
 * array object. GetCharVectors creates the lists, then walks the outline's cubic paths with
 * ClassifySegment as the callback. Straight segments are stored from end to end, while curves give
 * only their near-vertical and near-horizontal tangents, by way of AddTangent. Both go through
 * CharVectAddVector, which appends or, for diagonals, tries a merge first.
 */
#include "bridge/char_vectors.h"

#include <cstring>

#include "model/document/characters.h"
#include "model/document/tag_access.h"
#include "model/hints/hint_lists.h"
#include "model/paths/comp_path.h"
#include "model/paths/cubic_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/segment_predicates.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace bridge {
namespace {

constexpr Fixed kAngleTolerance = 5 * kFixedOne;  // degrees
constexpr Fixed kStraightness = 983;              // 0.015 of the chord
constexpr int32_t kRoomPerList = 100;

ObjRef ListAt(ObjRef vectors, int32_t i) {
  uint32_t list = 0;
  std::memcpy(&list, ArrayItemPtr(HandleData(vectors), i), sizeof list);
  return static_cast<ObjRef>(list);
}

// The item pointer is fetched after ArrayEnsureIndex because growing the array can move its block.
void PutList(ObjRef vectors, int32_t i, ObjRef list) {
  ArrayEnsureIndex(vectors, i);
  const uint32_t handle = list;
  std::memcpy(ArrayItemPtr(HandleData(vectors), i), &handle, sizeof handle);
}

// The lists go first, since their handles are read out of the array that ObjectFree then releases.
intptr_t CharVectFreeMethod(uint32_t self, MessageArgs) {
  for (int32_t i = ArrayGetCount(self) - 1; i >= 0; --i)
    if (const ObjRef list = ListAt(self, i)) SendFree(list);
  ObjectFree(self);
  return 0;
}

FixedPoint XY(const PathPoint& p) { return {p.x, p.y}; }

Fixed Length(const HintVector& v) { return PointDistance({v.v[0], v.v[1]}, {v.v[2], v.v[3]}); }

}  // namespace

// A diagonal piece joins a stored one of its list when both lie on the line through their
// outermost ends and the gap between them is no longer than the two together.
void CharVectMergeVector(ObjRef list, int32_t type, const HintVector& v) {
  const bool rightward = type == 4 || type == 5;
  for (int32_t i = 0; i < ArrayGetCount(list); ++i) {
    HintVector w;
    GetNdxVector(list, i, &w);
    HintVector joined;
    // "Starts" and "ends" follow the direction of travel, so the comparisons flip for leftward
    // types. On a tie the stored piece supplies the point.
    const bool vStarts = rightward ? v.v[0] < w.v[0] : v.v[0] > w.v[0];
    const bool vEnds = rightward ? v.v[2] > w.v[2] : v.v[2] < w.v[2];
    const HintVector& first = vStarts ? v : w;
    const HintVector& last = vEnds ? v : w;
    joined.v[0] = first.v[0], joined.v[1] = first.v[1], joined.v[2] = last.v[2], joined.v[3] = last.v[3];
    const FixedPoint a{joined.v[0], joined.v[1]}, b{joined.v[2], joined.v[3]};
    // The two inner points, those not chosen as outer ends, must lie on the joined line.
    const HintVector& other = vStarts ? w : v;
    const HintVector& otherEnd = vEnds ? w : v;
    if (!TripleIsFlat(a, {other.v[0], other.v[1]}, b) || !TripleIsFlat(a, {otherEnd.v[2], otherEnd.v[3]}, b)) continue;
    const int64_t pieces = int64_t{Length(v)} + Length(w);
    // The joined length less both pieces is the gap, negative when they overlap. With type 4,
    // (0,0)-(10,10) and (15,15)-(25,25) leave about 7 against 28 and join; a second piece
    // (45,45)-(55,55) leaves about 49 and does not.
    if (int64_t{Length(joined)} - pieces > pieces) continue;
    // The first match wins: the longer piece takes its place and is not tested against the
    // remaining ones.
    PutNdxVector(list, i, joined);
    return;
  }
  PutNdxVector(list, ArrayGetCount(list), v);
}

void CharVectAddVector(ObjRef vectors, const HintVector& v, int32_t type) {
  // Checked before GetVectorOfType, which would grow the array for a large type and index below it
  // for a negative one.
  if (type < 0 || type >= kVectorDirections) return;
  const ObjRef list = GetVectorOfType(vectors, type);
  if (type < 4) {
    PutNdxVector(list, ArrayGetCount(list), v);
  } else {
    CharVectMergeVector(list, type, v);
  }
}

namespace {

// A tangent (from `in` to `out`) drawn through its on-curve point: vertical ones at the
// point's x, horizontal ones at its y; diagonal tangents add nothing.
void AddTangent(ObjRef vectors, FixedPoint in, FixedPoint on, FixedPoint out) {
  // The direction is judged on the handles as drawn, and only then is the vector moved onto the
  // point. From (98,0) to (101,100) through (100,50), if taken as up, becomes (100,0)-(100,100).
  HintVector v{{in.x, in.y, out.x, out.y}};
  const int32_t type = SegmentDirection(v.v, kAngleTolerance);
  if (type == 0 || type == 1) {
    v.v[0] = v.v[2] = on.x;
  } else if (type == 2 || type == 3) {
    v.v[1] = v.v[3] = on.y;
  } else {
    return;
  }
  CharVectAddVector(vectors, v, type);
}

bool ClassifySegment(SegmentWalkRecord& r, void* data) {
  // Without a following point there is no segment to classify.
  if (r.next_index == -1) return false;
  const ObjRef vectors = *static_cast<ObjRef*>(data);
  const BezierSegment s{XY(r.current.on), XY(r.current.out), XY(r.next.in), XY(r.next.on)};
  if (TripleIsNearlyStraight(s, kStraightness)) {
    const HintVector v{{s.p0.x, s.p0.y, s.p3.x, s.p3.y}};
    CharVectAddVector(vectors, v, SegmentDirection(v.v, kAngleTolerance));
    return false;
  }
  const FixedPoint in0 = XY(r.current.in), out0 = XY(r.current.out);
  AddTangent(vectors, in0, s.p0, out0);
  // When the handles at the start lie in line with their point, the end point is left to the next
  // segment, which adds it as its own start if it is a curve.
  if (!TripleIsFlat(in0, s.p0, out0)) AddTangent(vectors, XY(r.next.in), s.p3, XY(r.next.out));
  return false;
}

}  // namespace

ObjRef GetVectorOfType(ObjRef vectors, int32_t type) {
  // Fills every missing index up to the type, so lower lists exist too; existing lists stay
  // untouched.
  for (int32_t i = ArrayGetCount(vectors); i <= type; ++i) PutList(vectors, i, ObjectNewSetCap(kClassHintVect, kRoomPerList));
  return ListAt(vectors, type);
}

ObjRef GetCharVectors(ObjRef character) {
  const ObjRef font = CharFont(character);
  // A character without a font uses an em of 125, giving a minimum of 1.25. The setting is not
  // restored on return.
  SetMinimumSegmentLength((font != kNullObject ? TagReal(font, kTagEm) : 125 * kFixedOne) / 100);
  ObjRef vectors = ObjectNew(kClassCharVect);
  WithCleanupOnFailure(
      [&] {
        // Asking for the last type creates all eight lists, so a character without an outline
        // still returns a complete, empty set.
        GetVectorOfType(vectors, kVectorDirections - 1);
        const ObjRef outline = TagObject(character, kTagPath);
        const ObjRef list = outline != kNullObject ? CompPathList(outline) : kNullObject;
        for (int32_t i = 0; list != kNullObject && i < MListSize(list); ++i) {
          const ObjRef path = MListAt(list, i);
          if (IsKindOf(path, kClassCubicPath)) PathTripleSegForAll(path, ClassifySegment, &vectors);
        }
      },
      [&] { SendFree(vectors); });
  return vectors;
}

// Needed before a CharVect is freed, as SendFree reaches the lists through this method.
void InstallCharVectorMethods() { DefineMethod(kClassCharVect, kMsgFree, CharVectFreeMethod); }

}  // namespace bridge
