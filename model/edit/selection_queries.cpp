/*
 * Counts, measures and clears selections by walking either the triples of one path or the members
 * of a composite. The point queries hand small callbacks to PathTripleForAll, where a false answer
 * continues the walk and a true one ends it. The component queries take the member list from
 * MemberList and treat a path that has none as having no components.
 */
#include "model/edit/selection_queries.h"

#include "model/paths/cubic_path.h"
#include "model/paths/path_bounds.h"
#include "model/paths/path_messages.h"
#include "runtime/collections/mlist.h"
#include "runtime/numeric/rect_ops.h"

namespace {

// Answers false even for a match, because the walk has to reach the last triple for the count and
// the last index to be right.
bool CountSelectedTriple(TripleWalkRecord& r, void* data) {
  auto& info = *static_cast<SelectedPointInfo*>(data);
  if ((r.triple.on.flags & kPointSelected) == 0) return false;
  ++info.count;
  info.last_index = static_cast<int16_t>(r.index);
  info.last_flags = r.triple.on.flags;
  if (info.bounds != nullptr) RectExtendByPoint(*info.bounds, r.triple.on.x, r.triple.on.y);
  return false;
}

// The members of a composite; none for a simple path.
ObjRef MemberList(ObjRef composite) {
  if (!RespondsTo(composite, kMsgGetPathList)) return kNullObject;
  return static_cast<ObjRef>(Send(composite, kMsgGetPathList));
}

}  // namespace

uint32_t GetUserPathFlags(ObjRef path) { return static_cast<uint32_t>(Send(path, kMsgGetUserPathFlags)); }

int32_t PathSelectedPointInfo(ObjRef path, SelectedPointInfo* info) {
  SelectedPointInfo local;
  SelectedPointInfo& i = info != nullptr ? *info : local;
  // Only the count and the bounds are reset. The last index and flags keep what the caller had in
  // them when nothing is selected, so read them only when the count is above 0.
  i.count = 0;
  if (i.bounds != nullptr) *i.bounds = kEmptyRect;
  PathTripleForAll(path, CountSelectedTriple, &i);
  return i.count;
}

int32_t PathCountSelected(ObjRef path, Rect* bounds) {
  SelectedPointInfo info;
  info.bounds = bounds;
  return PathSelectedPointInfo(path, &info);
}

bool PathAllSelected(ObjRef path) {
  return !PathTripleForAll(
      path, [](TripleWalkRecord& r, void*) { return (r.triple.on.flags & kPointSelected) == 0; }, nullptr);
}

// The index passed on is the position in the whole member list, not a number among components: for
// path, component, path, component the routine gets 3 and then 1.
bool CharForAllCompsBack(ObjRef composite, CompRoutine routine, void* data) {
  const ObjRef list = MemberList(composite);
  if (list == kNullObject) return false;
  for (int32_t i = MListSize(list) - 1; i >= 0; --i) {
    const ObjRef entry = MListAt(list, i);
    if (entry == kNullObject || !IsKindOf(entry, kClassCharCompPath)) continue;
    if (routine(entry, i, data)) return true;
  }
  return false;
}

int32_t CharCountSelectedComps(ObjRef composite, Rect* bounds, int16_t* index) {
  struct Walk {
    int32_t count = 0;
    int32_t last = -1;
    Rect* bounds;
  } walk{0, -1, bounds};
  if (bounds != nullptr) *bounds = kEmptyRect;
  CharForAllCompsBack(composite, [](ObjRef comp, int32_t i, void* data) {
    auto& w = *static_cast<Walk*>(data);
    if ((GetUserPathFlags(comp) & kUserPathSelected) == 0) return false;
    ++w.count;
    // Each match overwrites the one before, and the walk runs downwards, so the lowest index
    // remains: with 1 and 3 selected, 3 is stored first and 1 last.
    w.last = i;
    if (w.bounds != nullptr) {
      Rect box{};
      PathGetBBox(comp, box);
      // An inverted box marks a component without extent and would distort the union; the
      // component is still counted.
      if (!(box.right < box.left || box.bottom < box.top)) RectUnion(*w.bounds, box, *w.bounds);
    }
    return false;
  }, &walk);
  if (walk.count > 0 && index != nullptr) *index = static_cast<int16_t>(walk.last);
  return walk.count;
}

PathKindCounts CountPathKinds(ObjRef composite) {
  PathKindCounts counts;
  const ObjRef list = MemberList(composite);
  if (list == kNullObject) return counts;
  for (int32_t i = 0; i < MListSize(list); ++i) {
    const ObjRef entry = MListAt(list, i);
    if (entry == kNullObject) continue;
    if (IsKindOf(entry, kClassGenericCompPath)) {
      ++counts.components;
      // Components are selected by a flag of their own, whereas a closed path counts as selected
      // from its first selected point.
      if (GetUserPathFlags(entry) & kUserPathSelected) ++counts.selected_components;
    } else if (PathIsClosed(entry)) {
      ++counts.closed_paths;
      if (PathCountSelected(entry, nullptr) > 0) ++counts.closed_with_selection;
    } else {
      ++counts.open_paths;
    }
  }
  return counts;
}

bool PathDeselectAll(ObjRef path) {
  bool any = false;
  PathTripleForAll(path, [](TripleWalkRecord& r, void* data) {
    if (r.triple.on.flags & kPointSelected) {
      r.triple.on.flags &= ~kPointSelected;
      r.changed = 1;
      *static_cast<bool*>(data) = true;
    }
    return false;
  }, &any);
  return any;
}
