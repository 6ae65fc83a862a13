/*
 * Keeps stems and guides as lists whose entries hold one value for each master, beside links that
 * name outline nodes by index and a program of steps that refer to stems by number. Because links
 * and steps are plain numbers, node insertions and removals must be passed on to the links, and
 * merging renumbers what it appends. An instance reduces the lists to one master, picked by index
 * or blended by weights; the view and hit tests do the same for one entry at a time without
 * storing it. Guide names lie in lists parallel to the guides and are matched by index.
 */
#include "fontlib/glyph/glyph_hints.h"

#include <vector>

#include "fontlib/glyph/library_helpers.h"
#include "fontlib/glyph/view_context.h"
#include "fontlib/outline/node.h"
#include "fontlib/outline/numeric.h"

namespace fontlib {

namespace {

// Every master of every entry of a per-master list becomes old[order[i]].
template <typename T>
void ReorderEntries(ITEMARRAY<T>* list, const int32_t* order) {
  if (list == nullptr) return;
  int32_t n = list->itemsPerEntry;
  // The old values are needed because entries are rewritten in place. With values 5, 9 and order
  // 1, 0 the result is 9, 5; without the copy, the second master would read the 9 just written.
  // The order must hold one index from 0 to n - 1 for each master.
  std::vector<T> old(static_cast<size_t>(n));
  for (int32_t e = 0; e < list->count; ++e) {
    T* entry = list->data + static_cast<size_t>(e) * n;
    old.assign(entry, entry + n);
    for (int32_t i = 0; i < n; ++i) entry[i] = old[static_cast<size_t>(order[i])];
  }
}

// Gives all masters of an entry the value of master m. An m outside the entry leaves the list
// unchanged.
template <typename T>
void SpreadEntries(ITEMARRAY<T>* list, int32_t m) {
  if (list == nullptr || m < 0 || m >= list->itemsPerEntry) return;
  int32_t n = list->itemsPerEntry;
  for (int32_t e = 0; e < list->count; ++e) {
    T* entry = list->data + static_cast<size_t>(e) * n;
    for (int32_t i = 0; i < n; ++i) entry[i] = entry[m];
  }
}

int32_t LinkCount(const HintLinks* links) { return links ? links->count : 0; }

// Copies into an existing list or makes one, and a null source removes it. A null list therefore
// stands for having no links, which LinkCount reads as 0.
void CopyLinks(HintLinks** own, const HintLinks* source) {
  if (source == nullptr) {
    delete *own;
    *own = nullptr;
    return;
  }
  if (*own == nullptr) *own = new HintLinks();
  (*own)->CopyFrom(source);
}

}  // namespace

// ---- HINT_LINK ----

int HINT_LINK::ToStemFromPoints(const SHORTPOINT* nodePoints, STEM* out, int32_t direction) const {
  // The first node must be a real index. The second may also be -1 or -2, which mark ghost stems
  // that rest on one node. Anything else returns 0 and leaves out untouched.
  if (first < 0 || second < -2) return 0;
  auto coordinate = [&](int32_t node) {
    // A horizontal stem is measured by height, so it reads y, and a vertical one reads x.
    return direction == kHorizontal ? nodePoints[node].y : nodePoints[node].x;
  };
  int32_t position = coordinate(first);
  if (second == -1) {
    // The stem position lies 21 units above the node, so a node at 0 gives position 21.
    out->position = LowShort(position + 21);
    out->width = kGhostBottomWidth;
  } else if (second == -2) {
    out->position = LowShort(position);
    out->width = kGhostTopWidth;
  } else {
    out->position = LowShort(position);
    // Nodes at 650 and 700 give position 650 and width 50. If the second node lies lower, the
    // width is negative.
    out->width = LowShort(coordinate(second) - position);
  }
  return 1;
}

void HINT_LINK::Reverse() {
  // A ghost marker cannot change places: moved into first, it would make the link unusable for
  // ToStemFromPoints.
  if (second < 0) return;
  int32_t t = first;
  first = second;
  second = t;
}

// Returns 1, with the link unchanged, when one of its nodes is among those removed, so the caller
// can drop it. Otherwise the indexes close up: removing 2 nodes from index 3 turns link (1, 6)
// into (1, 4). Ghost markers are negative and stay as they are.
int HINT_LINK::AdjustForRemovedNodes(int32_t firstRemoved, int32_t count) {
  auto inside = [&](int32_t n) { return n >= firstRemoved && n < firstRemoved + count; };
  if (inside(first) || inside(second)) return 1;
  if (first > firstRemoved) first -= count;
  if (second > firstRemoved) second -= count;
  return 0;
}

// Nodes at or after the insertion point move up: inserting 2 at index 3 turns link (3, 1) into (5,
// 1). Negative markers lie below any valid insertion point and do not move.
void HINT_LINK::AdjustForInsertedNodes(int32_t firstInserted, int32_t count) {
  if (first >= firstInserted) first += count;
  if (second >= firstInserted) second += count;
}

// ---- stems ----

STEM* HINTS_STEMS::Defaults() {
  static STEM defaults[16];  // (0, 21) in every master; never written through
  // One array serves all callers and is refilled on each call. Its 16 entries match the highest
  // count ClampMasterCount allows.
  for (STEM& s : defaults) s = STEM();
  return defaults;
}

HINTS::~HINTS() {
  delete horizontalLinks;
  delete verticalLinks;
}

// Resets lists that must already exist. The program is not touched here, so MakeInstance clears it
// separately.
void HINTS::Init(int32_t masterCount) {
  masters = masterCount;
  horizontal->Reset(masters);
  vertical->Reset(masters);
  for (int32_t& r : reserved) r = -1;
  savedHorizontal = savedVertical = -1;
  editDepth = 0;
  delete horizontalLinks;
  delete verticalLinks;
  horizontalLinks = verticalLinks = nullptr;
}

void HINTS::Assign(const HINTS* source) {
  if (source == nullptr) {
    masters = 1;
    horizontal->Clear();
    vertical->Clear();
    CopyLinks(&horizontalLinks, nullptr);
    CopyLinks(&verticalLinks, nullptr);
    return;
  }
  // The lists and links are copied by value, so the source may be changed or deleted afterwards.
  // The saved indexes and editDepth are not taken over.
  masters = source->masters;
  horizontal->CopyFrom(source->horizontal);
  vertical->CopyFrom(source->vertical);
  program.CopyFrom(&source->program);
  CopyLinks(&horizontalLinks, source->horizontalLinks);
  CopyLinks(&verticalLinks, source->verticalLinks);
}

// Reduces the source to a single master: a master of 0 or more picks that value, and a negative
// one blends all masters by the weights. Links are copied unchanged because they name nodes, not
// coordinates.
void HINTS::MakeInstance(const HINTS& source, int32_t master, const MM_WEIGHTS* weights) {
  program.Clear();
  Init(1);
  CopyLinks(&horizontalLinks, source.horizontalLinks);
  CopyLinks(&verticalLinks, source.verticalLinks);
  horizontal->Reserve(source.horizontal->count);
  vertical->Reserve(source.vertical->count);
  // With neither a master nor weights there is nothing to compute, so the result keeps the links
  // but has no stems and no program.
  if (master < 0 && weights == nullptr) return;
  for (int direction : {kHorizontal, kVertical}) {
    const HINTS_STEMS* from = source.Stems(direction);
    HINTS_STEMS* to = Stems(direction);
    for (int32_t i = 0; i < from->count; ++i) {
      const STEM* values = from->Get(i);
      STEM stem;
      if (master >= 0) {
        stem = values[master];
      } else if (direction == kHorizontal) {
        // The stride of sizeof(STEM) makes the blend step from one master's position to the next,
        // past the width between them. Horizontal stems use the Y weights, as their positions are
        // heights.
        stem.position = weights->BlendShortY(&values[0].position, sizeof(STEM));
        stem.width = weights->BlendShortY(&values[0].width, sizeof(STEM));
      } else {
        stem.position = weights->BlendShortX(&values[0].position, sizeof(STEM));
        stem.width = weights->BlendShortX(&values[0].width, sizeof(STEM));
      }
      to->Append(&stem, 1);
    }
  }
  // The steps can be copied as they are, because each stem kept its index.
  program.CopyFrom(&source.program);
}

void HINTS::CountStems(int32_t* h, int32_t* v, const HINTS* second) const {
  *h = horizontal->count + LinkCount(horizontalLinks);
  *v = vertical->count + LinkCount(verticalLinks);
  if (second != nullptr) {
    int32_t h2 = 0, v2 = 0;
    // Passing null as the third argument ends the recursion after one level.
    second->CountStems(&h2, &v2, nullptr);
    *h += h2;
    *v += v2;
  }
}

bool HINTS::HasStemsOrLinks() const {
  int32_t h = 0, v = 0;
  CountStems(&h, &v, nullptr);
  return h + v > 0;
}

// Finds a stem equal to values in all masters, so values must hold one entry for each. The inner
// loop stops at the first difference, and m reaches masters just on a full match. Returns -1 if
// there is none.
int32_t HINTS::FindStem(int32_t direction, const STEM* values) const {
  const HINTS_STEMS* stems = Stems(direction);
  for (int32_t i = 0; i < stems->count; ++i) {
    const STEM* entry = stems->Get(i);
    int32_t m = 0;
    while (m < masters && entry[m].IsSame(values[m])) ++m;
    if (m == masters) return i;
  }
  return -1;
}

void HINTS::FlipStem(int32_t index, int32_t direction) {
  STEM* entry = Stems(direction)->At(index);
  if (index < 0) return;
  for (int32_t m = 0; m < masters; ++m) entry[m].Reverse();
}

// Moves the stems from first through last, inclusive, in one master and leaves the widths alone. A
// negative bound means that end of the list, so -1 and -1 cover all stems, and a last beyond the
// end is cut off by the loop test.
void HINTS::ShiftStems(HINTS_STEMS* stems, int32_t delta, int32_t first, int32_t last,
                       int32_t master) {
  if (delta == 0) return;
  if (first < 0) first = 0;
  if (last < 0) last = stems->count - 1;
  for (int32_t i = first; i <= last && i < stems->count; ++i) {
    STEM& s = stems->At(i)[master];
    s.position = LowShort(s.position + delta);
  }
}

void HINTS::ShiftHorizontalStems(int32_t delta, int32_t first, int32_t last, int32_t master) {
  ShiftStems(horizontal, delta, first, last, master);
}

void HINTS::ShiftVerticalStems(int32_t delta, int32_t first, int32_t last, int32_t master) {
  ShiftStems(vertical, delta, first, last, master);
}

void HINTS::SpreadMaster(int32_t m) {
  SpreadEntries<STEM>(horizontal, m);
  SpreadEntries<STEM>(vertical, m);
}

// Links and the program need no change, since they hold node and stem numbers that are the same
// for all masters.
void HINTS::ReorderMasters(const int32_t* order) {
  ReorderEntries<STEM>(horizontal, order);
  ReorderEntries<STEM>(vertical, order);
}

// Appends the other glyph part's hints, whose nodes begin at nodeOffset in the joined outline.
// Incoming stems are numbered after those already here, and incoming node indexes move up by the
// offset.
void HINTS::Merge(const HINTS* other, int32_t nodeOffset) {
  if (other == nullptr || !other->HasStemsOrLinks()) return;
  if (!HasStemsOrLinks()) {
    Assign(other);
    return;
  }
  int32_t h = 0, v = 0, otherH = 0, otherV = 0;
  // Both counts must be taken before anything is appended, since h and v are the offsets for the
  // incoming step numbers.
  CountStems(&h, &v, nullptr);
  other->CountStems(&otherH, &otherV, nullptr);
  auto emit = [this](int16_t code, int32_t value) {
    HINTSTEP step;
    step.Set(code, value);
    program.Append(&step, 1);
  };
  // An empty program is first written out as one step for each own entry, because the steps added
  // below would otherwise leave these entries unmentioned. Counts of 2 and 1 give horizontal steps
  // 0 and 1 and vertical step 0.
  if (program.count == 0) {
    for (int32_t i = 0; i < h; ++i) emit(kStepHorizontal, i);
    for (int32_t i = 0; i < v; ++i) emit(kStepVertical, i);
  }
  // Closes the group of the present nodes. ProgramGroupStart reads a marker of 12 as covering
  // nodes up to 11, so the incoming nodes, from 12 on, belong to the steps that follow.
  emit(kStepGroup, nodeOffset);

  for (int direction : {kHorizontal, kVertical}) {
    const HINTS_STEMS* from = other->Stems(direction);
    Stems(direction)->Append(from->data, from->count);
    const HintLinks* links = other->Links(direction);
    if (links == nullptr || links->count == 0) continue;
    HintLinks*& own = direction == kHorizontal ? horizontalLinks : verticalLinks;
    if (own == nullptr) own = new HintLinks();
    for (int32_t i = 0; i < links->count; ++i) {
      HINT_LINK link = links->data[i];
      link.first += nodeOffset;
      // Ghost markers of -1 and -2 are not node indexes and must keep their value.
      if (link.second >= 0) link.second += nodeOffset;
      own->Append(&link, 1);
    }
  }

  if (other->program.count == 0) {
    for (int32_t i = 0; i < otherH; ++i) emit(kStepHorizontal, h + i);
    for (int32_t i = 0; i < otherV; ++i) emit(kStepVertical, v + i);
    return;
  }
  // Marks where the incoming steps begin, so that the steps already here are not renumbered.
  int32_t first = program.count;
  program.Append(other->program.data, other->program.count);
  for (int32_t i = first; i < program.count; ++i) {
    HINTSTEP& s = program.data[i];
    int32_t value = s.value;
    if (s.code == kStepHorizontal) value += h;
    if (s.code == kStepVertical) value += v;
    // The offset enlarges the magnitude and keeps the sign: with an offset of 12, a marker of 5
    // becomes 17 and -5 becomes -17.
    if (s.code == kStepGroup) value = value < 1 ? value - nodeOffset : value + nodeOffset;
    s.value = value;
  }
}

int32_t HINTS::FindLink(const HintLinks* list, const HINT_LINK& pair) {
  if (list == nullptr) return -1;
  for (int32_t i = 0; i < list->count; ++i) {
    if (list->data[i] == pair) return i;
  }
  return -1;
}

// Returns whether the link can be reversed and does it just when doIt is set, so a call with 0
// serves as a test. Ghost links and indexes out of range return 0.
int HINTS::ReverseLink(int32_t index, int32_t direction, int doIt) {
  HintLinks* links = Links(direction);
  if (links == nullptr || index < 0 || index >= links->count) return 0;
  HINT_LINK& link = links->data[index];
  if (link.second < 0) return 0;
  if (doIt) link.Reverse();
  return 1;
}

void HINTS::ClearProgram() { program.Clear(); }

// Gives the index of the first step that applies to a node. With markers of 12 at step 3 and 20 at
// step 7, node 5 gives 0, node 15 gives 4 and node 25, behind the last marker, gives 8. An empty
// program gives 0.
int32_t HINTS::ProgramGroupStart(int32_t node) const {
  int32_t from = 0;       // first node of the group ending at the next marker
  int32_t afterLast = 0;  // index after the last marker seen
  int32_t groupStart = 0;
  for (int32_t i = 0; i < program.count; ++i) {
    const HINTSTEP& s = program.data[i];
    if (s.code != kStepGroup) continue;
    int32_t value = s.value;
    // The sign plays no part in the range, and the marker's magnitude is one more than the last
    // node it covers.
    int32_t to = (value < 0 ? -value : value) - 1;
    if (node >= from && node <= to) return groupStart;
    from = to + 1;
    groupStart = afterLast = i + 1;
  }
  return afterLast;
}

int32_t HINTS::FindGroupMarker(int32_t node) const {
  for (int32_t i = 0; i < program.count; ++i) {
    const HINTSTEP& s = program.data[i];
    int32_t value = s.value;
    if (s.code == kStepGroup && (value < 0 ? -value : value) == node) return i;
  }
  return -1;
}

// Searches from a step up to the end of its group, so from is usefully the result of
// ProgramGroupStart. A negative from starts at the beginning.
int32_t HINTS::FindInGroup(int16_t code, int32_t value, int32_t from) const {
  for (int32_t i = from < 0 ? 0 : from; i < program.count; ++i) {
    const HINTSTEP& s = program.data[i];
    int32_t v = s.value;
    // Tested before the group check, so that a search for a marker itself can succeed on the step
    // that ends the group.
    if (s.code == code && v == value) return i;
    if (s.code == kStepGroup) break;
  }
  return -1;
}

void HINTS::StemForView(const VIEW_CONTEXT& view, STEM* out, const STEM* values) const {
  if (view.master == -1 && view.weights != nullptr) {
    out->position = view.weights->BlendShortX(&values[0].position, sizeof(STEM));
    out->width = view.weights->BlendShortX(&values[0].width, sizeof(STEM));
    return;
  }
  // A master index that does not exist, including -1 without weights, falls back to the first
  // master.
  int32_t m = view.master;
  *out = values[m >= 0 && m < masters ? m : 0];
}

// Returns the first stem hit in list order, which need not be the nearest. On a miss it returns -1
// and leaves edge and coordinate unchanged.
int32_t HINTS::HitStem(const VIEW_CONTEXT& view, int32_t tolerance, const POINT& point,
                       int32_t direction, int32_t* edge, int32_t* coordinate) const {
  // Hints that the view does not show cannot be hit.
  if ((view.flags & kViewHints) == 0) return -1;
  const HINTS_STEMS* stems = Stems(direction);
  for (int32_t i = 0; i < stems->count; ++i) {
    STEM stem;
    StemForView(view, &stem, stems->Get(i));
    int32_t hit = view.StemEdgeHit(stem, point, direction, tolerance);
    if (hit < 0) continue;
    ReportStemEdge(stem, hit, edge, coordinate);
    return i;
  }
  return -1;
}

bool StemIntervalsOverlap(const STEM& a, const STEM& b) {
  return RangesOverlap(a.position, a.position + a.width, b.position, b.position + b.width) != 0;
}

// A hit of 0 means the edge at the stem's position, and other values the edge one width further.
// Either output may be null.
void ReportStemEdge(const STEM& stem, int32_t hit, int32_t* edge, int32_t* coordinate) {
  if (edge != nullptr) *edge = hit;
  if (coordinate != nullptr) *coordinate = hit == 0 ? stem.position : stem.position + stem.width;
}

// ---- stem and node tests ----

namespace {

// The masters a test covers: all for master < 0, else that one.
void MasterRange(int32_t masters, int32_t master, int32_t* from, int32_t* to) {
  *from = master < 0 ? 0 : master;
  *to = master < 0 ? masters : master + 1;
}

int32_t NodeCoordinate(const NODE* node, int32_t masters, int32_t m, int32_t direction) {
  SHORTPOINT p = node->Point(masters, m, 0);
  return direction == kHorizontal ? p.y : p.x;
}

}  // namespace

int32_t StemDistanceToNode(const NODE* node, int32_t masters, int32_t master,
                           const int16_t* values, int32_t direction) {
  // A node of this type gives -1, which callers must tell apart from a distance, as it would
  // compare as the smallest.
  if (node->GetType() == kNodeQuadratic) return -1;
  // The start value is above 65535, the largest gap between two 16-bit values, so the first master
  // tested replaces it. Gaps of 7 and 3 in two masters give 3.
  int32_t from = 0, to = 0, best = 100000;
  MasterRange(masters, master, &from, &to);
  for (int32_t m = from; m < to; ++m) {
    int32_t d = IntAbs(NodeCoordinate(node, masters, m, direction) - values[m]);
    if (d < best) best = d;
  }
  return best;
}

int NodeOnStemEdge(const NODE* node, int32_t masters, int32_t master, const int16_t* values,
                   int32_t direction) {
  if (node->GetType() == kNodeQuadratic) return 0;
  int32_t from = 0, to = 0;
  MasterRange(masters, master, &from, &to);
  // The edge must match exactly in each master tested, unlike the distance above, where the
  // closest master decides. The values are indexed by master number even when one master is
  // tested.
  for (int32_t m = from; m < to; ++m) {
    if (NodeCoordinate(node, masters, m, direction) != values[m]) return 0;
  }
  return 1;
}

// ---- guides ----

int32_t GuidePositionAt(const GUIDE& guide, int32_t coordinate) {
  if (guide.slope == 0) return guide.position;
  // The slope is the rise over 10000 units: position 100 and slope 500 at coordinate 2000 give 100
  // + 100 = 200.
  return guide.position + RoundToInt(coordinate / 10000.0 * guide.slope);
}

HINTS2::~HINTS2() {
  // The name lists hold pointers to separately allocated names, so these are released before the
  // lists themselves go.
  FreeNames();
  delete horizontal;
  delete vertical;
}

// Replaces both guide lists with empty ones, so pointers to the old lists become invalid. Names
// are left alone, and a caller reusing the object frees them first, as MakeInstance does.
void HINTS2::Init(int32_t masterCount) {
  masters = masterCount;
  delete horizontal;
  delete vertical;
  horizontal = new GUIDE_LIST(masters);
  vertical = new GUIDE_LIST(masters);
  reserved[0] = reserved[1] = -1;
}

void HINTS2::FreeNames() {
  for (GuideNames* names : {&horizontalNames, &verticalNames}) {
    for (int32_t i = 0; i < names->count; ++i) names->DeleteEntry(i);
    names->Clear();
  }
}

namespace {

// Appends a null for a guide without a name, so that name i keeps belonging to guide i. A copied
// name is owned by the target list.
void AppendNameCopy(GuideNames* to, const GuideNames& from, int32_t i) {
  GUIDE_NAME* copy = nullptr;
  if (i < from.count && from.data[i] != nullptr) {
    copy = new GUIDE_NAME();
    copy->CopyFrom(*from.data[i]);
  }
  to->Append(&copy, 1);
}

}  // namespace

// Guides and names are replaced by copies of the source's. The source must be a different object,
// because the own names are freed before the source's are read.
void HINTS2::Assign(const HINTS2* source) {
  if (source == nullptr) {
    horizontal->Clear();
    vertical->Clear();
    FreeNames();
    return;
  }
  masters = source->masters;
  horizontal->CopyFrom(source->horizontal);
  vertical->CopyFrom(source->vertical);
  FreeNames();
  for (int32_t i = 0; i < source->horizontalNames.count; ++i) AppendNameCopy(&horizontalNames, source->horizontalNames, i);
  for (int32_t i = 0; i < source->verticalNames.count; ++i) AppendNameCopy(&verticalNames, source->verticalNames, i);
}

void HINTS2::MakeInstance(const HINTS2& source, int32_t master, const MM_WEIGHTS* weights) {
  FreeNames();
  Init(1);
  // Without a master or weights the result stays empty, with one master and no guides.
  if (master < 0 && weights == nullptr) return;
  for (int direction : {kHorizontal, kVertical}) {
    const GUIDE_LIST* from = source.Guides(direction);
    GUIDE_LIST* to = Guides(direction);
    const GuideNames& names = direction == kHorizontal ? source.horizontalNames : source.verticalNames;
    GuideNames* ownNames = direction == kHorizontal ? &horizontalNames : &verticalNames;
    for (int32_t i = 0; i < from->count; ++i) {
      const GUIDE* values = from->Get(i);
      GUIDE guide;
      if (master >= 0) {
        guide = values[master];
      } else if (direction == kHorizontal) {
        guide.position = weights->BlendShortY(&values[0].position, sizeof(GUIDE));
        guide.slope = weights->BlendShortY(&values[0].slope, sizeof(GUIDE));
      } else {
        guide.position = weights->BlendShortX(&values[0].position, sizeof(GUIDE));
        guide.slope = weights->BlendShortX(&values[0].slope, sizeof(GUIDE));
      }
      to->Append(&guide, 1);
      // Called once for each guide appended, named or not, which keeps the two lists parallel.
      AppendNameCopy(ownNames, names, i);
    }
  }
}

// Names belong to a whole guide and not to one master, so they stay where they are.
void HINTS2::ReorderMasters(const int32_t* order) {
  ReorderEntries<GUIDE>(horizontal, order);
  ReorderEntries<GUIDE>(vertical, order);
}

int HINTS2::IsEqual(const HINTS2& other) const {
  if (masters != other.masters) return 0;
  for (int direction : {kHorizontal, kVertical}) {
    const GUIDE_LIST* a = Guides(direction);
    const GUIDE_LIST* b = other.Guides(direction);
    // Two missing lists count as equal, but a missing list differs from one that exists, even an
    // empty one.
    if ((a == nullptr) != (b == nullptr)) return 0;
    if (a == nullptr) continue;
    if (a->count != b->count || a->entrySize != b->entrySize) return 0;
    // The data is one flat run of entries times masters, so 3 guides with 2 masters mean 6
    // comparisons.
    for (int32_t i = 0; i < a->count * a->itemsPerEntry; ++i) {
      if (a->data[i].position != b->data[i].position || a->data[i].slope != b->data[i].slope) return 0;
    }
  }
  for (int direction : {kHorizontal, kVertical}) {
    const GuideNames& a = direction == kHorizontal ? horizontalNames : verticalNames;
    const GuideNames& b = direction == kHorizontal ? other.horizontalNames : other.verticalNames;
    if (a.count != b.count) return 0;
    for (int32_t i = 0; i < a.count; ++i) {
      if (a.data[i] != b.data[i]) return 0;
    }
  }
  return 1;
}

void HINTS2::GuideForView(const VIEW_CONTEXT& view, GUIDE* out, const GUIDE* values) const {
  if (view.master == -1 && view.weights != nullptr) {
    out->position = view.weights->BlendShortX(&values[0].position, sizeof(GUIDE));
    out->slope = view.weights->BlendShortX(&values[0].slope, sizeof(GUIDE));
    return;
  }
  int32_t m = view.master;
  *out = values[m >= 0 && m < masters ? m : 0];
}

// Returns the first guide in list order that lies within the tolerance, or -1, which leaves
// coordinate unchanged. Hidden guides are not tested.
int32_t HINTS2::HitGuide(const VIEW_CONTEXT& view, int32_t tolerance, const POINT& point,
                         int32_t direction, int32_t* coordinate) const {
  if ((view.flags & kViewGuides) == 0) return -1;
  SHORTPOINT glyphPoint(point.x, point.y);
  // A sloped guide has to be worked out at the glyph coordinate under the pointer, so the view
  // point is converted first.
  if (view.scaling != nullptr) glyphPoint = view.scaling->FromView(PackShortPoint(glyphPoint));
  const GUIDE_LIST* guides = Guides(direction);
  for (int32_t i = 0; i < guides->count; ++i) {
    GUIDE guide;
    GuideForView(view, &guide, guides->Get(i));
    // A horizontal guide's height depends on x and a vertical guide's position on y, so the
    // coordinate passed is the one along the guide.
    int32_t at = GuidePositionAt(guide, direction == kHorizontal ? glyphPoint.x : glyphPoint.y);
    // The guide position is in glyph units while point is still the unconverted view point;
    // NearCoordinate receives both.
    if (!view.NearCoordinate(at, point, direction, tolerance)) continue;
    if (coordinate != nullptr) *coordinate = at;
    return i;
  }
  return -1;
}

}  // namespace fontlib
