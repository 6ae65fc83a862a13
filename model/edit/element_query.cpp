/*
 * Answers where a picked element lies and moves the point selection along an outline. A query goes
 * by element kind: an outline code is split into index and part and read from a component's box or
 * from a triple, while a guide, the basepoint or a metric line gives a single point. The selection
 * side finds the first selected triple by a walk, then changes flags on a copy of the triple and
 * puts it back.
 */
#include "model/edit/element_query.h"

#include "model/document/characters.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/edit/component_geometry.h"
#include "model/edit/element_refs.h"
#include "model/paths/cubic_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/core/message_numbers.h"

namespace {

// An element that is a single point fills all three fields with it.
bool Single(FixedPoint p, ElementGeometry& out) {
  out = {p, p, p};
  return true;
}

struct FirstSelected {
  int32_t index = -1;
};

// Answering true ends the walk, so the index kept is the first selected one; the -1 it starts from
// stands for none.
bool FindFirstSelected(TripleWalkRecord& r, void* data) {
  if ((r.triple.on.flags & kPointSelected) == 0) return false;
  static_cast<FirstSelected*>(data)->index = r.index;
  return true;
}

}  // namespace

bool OutlinePartGeometry(ObjRef outline, uint32_t code, ElementGeometry& out) {
  const uint8_t part = CodePart(code);
  if (code & kCodeItemIndex) {
    const ObjRef comp = OutlineComponentAt(outline, static_cast<int32_t>(code & 0x7FFF));
    FixedPoint corners[4];
    if (comp == kNullObject || part > 3 || !ComponentCorners(comp, corners)) return false;
    out.anchor = corners[part];
    // Opposite corners lie two apart in the array: part 3 gives (3 + 2) % 4 = 1.
    out.point = corners[(part + 2) % 4];
    out.neighbour = out.point;
    return true;
  }
  const int32_t index = static_cast<int32_t>(code & 0xFFFF);
  if (part > kPartOutgoing || index >= PathCountTriples(outline)) return false;
  PathTriple t{};
  PathGetTriple(outline, index, t);
  const PathPoint& anchor = part == kPartIncoming ? t.in : part == kPartOnCurve ? t.on : t.out;
  out.anchor = {anchor.x, anchor.y};
  out.point = {t.on.x, t.on.y};
  // Triple 0 has none before it, so its neighbour is its own on-curve point.
  PathTriple previous = t;
  if (index > 0) PathGetTriple(outline, index - 1, previous);
  out.neighbour = {previous.on.x, previous.on.y};
  return true;
}

bool CharPointQuery(ObjRef character, int32_t kind, uint32_t code, ElementGeometry& out) {
  if (character == kNullObject) return false;
  if (KindIs(kind, kTagPath)) {
    return TagKnown(character, kTagPath) && OutlinePartGeometry(TagObject(character, kTagPath), code, out);
  }
  if (KindIs(kind, kTagWidth)) return Single({TagReal(character, kTagWidth), 0}, out);
  if (KindIs(kind, kTagGuidelines)) {
    if (!TagKnown(character, kTagGuidelines)) return false;
    FixedPoint p{};
    Send(TagObject(character, kTagGuidelines), kMsgGLIndex, static_cast<int32_t>(code & 0xFFFF), &p);
    return Single(p, out);
  }
  if (KindIs(kind, kTagBasePoint)) {
    FixedPoint p{};
    TagDictGetPoint(character, kTagBasePoint, p);
    return Single(p, out);
  }
  if (KindIs(kind, kTagVertOrigin)) return Single({0, CharVertTop(character)}, out);
  if (KindIs(kind, kTagVertWidth)) return Single({0, CharVertBottom(character)}, out);
  // The selection and "every element" kinds end here too, since KindIs accepts neither.
  return false;
}

bool PathFirstSelectedTriple(ObjRef path, int32_t* index) {
  FirstSelected found;
  PathTripleForAll(path, FindFirstSelected, &found);
  if (found.index < 0) return false;
  if (index != nullptr) *index = found.index;
  return true;
}

void PathSelectNextPoint(ObjRef path, bool forward) {
  const int32_t count = PathCountTriples(path);
  if (count <= 0) return;
  int32_t target = 0;
  int32_t first = 0;
  if (PathFirstSelectedTriple(path, &first)) {
    PathTriple t{};
    PathGetTriple(path, first, t);
    // Only the first selected triple loses its flag. It is put back before the target is read, so
    // in an outline of one triple the point ends up selected again.
    t.on.flags &= ~kPointSelected;
    PathSetTriple(path, first, t);
    // Adding count - 1 keeps the remainder from going negative: of 5 triples, back from 0 gives 4.
    target = forward ? (first + 1) % count : (first + count - 1) % count;
  }
  PathTriple t{};
  PathGetTriple(path, target, t);
  t.on.flags |= kPointSelected;
  PathSetTriple(path, target, t);
}
