#include "model/edit/hint_operations.h"

#include <cstdlib>

#include "model/document/tag_access.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "model/hints/hint_lookup.h"
#include "model/paths/cubic_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_types.h"
#include "model/tag_numbers.h"
#include "runtime/core/atom.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/em_units.h"

namespace {

constexpr uint32_t kExtendModifier = 0x1;
constexpr uint16_t kHandEdited = kHintSetFixed;
constexpr int32_t kTidy = 8;
constexpr Fixed kToleranceUserUnits = 2 << 16;

bool NearEdge(Fixed value, const Fixed* edges, int count) {
  const Fixed tolerance = PointOnHintTolerance();
  for (int i = 0; i < count; ++i) {
    if (std::llabs(static_cast<int64_t>(value) - edges[i]) < tolerance) return true;
  }
  return false;
}

bool SelectPointOnEdges(TripleWalkRecord& r, const Hint& h, int edges) {
  const Fixed value = (h.flags & kHintMeasuresX) ? r.triple.on.x : r.triple.on.y;
  if (!NearEdge(value, h.v, edges)) return false;
  r.triple.on.flags |= kPointSelected;
  r.changed = 1;
  return false;
}

struct PointsOnHints {
  ObjRef list;
  int32_t count;
  bool four_edges;
};

bool SelectOnSelectedHints(TripleWalkRecord& r, void* data) {
  const auto& w = *static_cast<const PointsOnHints*>(data);
  for (int32_t i = 0; i < w.count; ++i) {
    Hint h;
    if (!GetNdxHint(w.list, i, &h) || !(h.flags & kHintSelected)) continue;
    if (w.four_edges) {
      SelectPointOnFourEdgeHint(r, h);
    } else {
      SelectPointOnStemHint(r, h);
    }
  }
  return false;
}

}  // namespace

bool HintSelectionRule(bool hit, uint32_t modifiers, uint16_t& flags) {
  const bool selected = (flags & kHintSelected) != 0;
  if (modifiers & kExtendModifier) {
    if (!hit) return selected;
    flags ^= kHintSelected;
    return true;
  }
  SetOrClearHintBits(flags, kHintSelected, hit);
  return selected != hit;
}

void SetOrClearHintBits(uint16_t& flags, uint16_t mask, bool set) {
  flags = set ? static_cast<uint16_t>(flags | mask) : static_cast<uint16_t>(flags & ~mask);
}

Fixed PointOnHintTolerance() { return InternalToFontUnits(kToleranceUserUnits); }

bool SelectPointOnStemHint(TripleWalkRecord& record, const Hint& hint) { return SelectPointOnEdges(record, hint, 2); }
bool SelectPointOnFourEdgeHint(TripleWalkRecord& record, const Hint& hint) {
  return SelectPointOnEdges(record, hint, 4);
}

void SelectPointsOnHintsOfType(ObjRef character, int32_t type) {
  const ObjRef set = CharacterHintSet(character);
  const ObjRef outline = TagObjectIfKnown(character, kTagPath);
  if (set == kNullObject || outline == kNullObject) return;
  PointsOnHints walk{GetHintOfType(set, type, 0), 0, type >= 2};
  walk.count = ArrayGetCount(walk.list);
  PathTripleForAll(outline, SelectOnSelectedHints, &walk);
}

void TransformCharHints(ObjRef set, const XformRecord& transform) {
  if (set == kNullObject) return;
  for (const int32_t type : {0, 2, 1, 3}) Send(GetHintOfType(set, type, 0), kMsgTransform, &transform);
}

ObjRef GetHandEditedHints(ObjRef character) {
  const ObjRef set = CharacterHintSet(character);
  return set != kNullObject && (GetCharHintFlags(set) & kHandEdited) ? set : kNullObject;
}

ObjRef CopyHintsWithoutSelected(ObjRef set) {
  if (set == kNullObject) return kNullObject;
  const ObjRef copy = CharHintClone(set);
  for (int32_t type = 0; type < 4; ++type) {
    const ObjRef list = GetHintOfType(copy, type, 1);
    for (int32_t i = 0; list != kNullObject && i < ArrayGetCount(list);) {
      if (HintNdxFlags(list, i) & kHintSelected) {
        ArrayRemoveItems(list, i, 1);
      } else {
        ++i;
      }
    }
  }
  CharCleanupHints(copy, kTidy);
  return copy;
}
