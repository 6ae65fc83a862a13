/*
 * Works out which stems of a glyph can be in force together along its outline, and writes the
 * result as runs of stems parted by boundary entries that name nodes. The constructor lists the
 * nodes and tabulates, per direction, the stems each node lies on; later steps read those tables
 * by node and stem index. MakeProgram walks the nodes through Process, which fills the shared
 * group through Offer and has Emit close it when a stem does not fit. InsertBoundary and
 * RecomputeGroup instead fill that same group for one node range and splice it into the glyph's
 * existing program.
 */
#include "fontlib/glyph/hint_groups.h"

#include <algorithm>
#include <cstdint>

#include "fontlib/glyph/autohint.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/outline/node.h"

namespace fontlib {

namespace {

HINTSTEP Step(int16_t code, int32_t value) {
  HINTSTEP s;
  s.Set(code, value);
  return s;
}

}  // namespace

HINT_GROUP_BUILDER::HINT_GROUP_BUILDER(GLYPH* glyph, Reading reading)
    : glyph_(*glyph), masters_(glyph->masters), rowWidth_(static_cast<size_t>(std::clamp(glyph->masters, 1, 16))) {
  nodeLimit_ = glyph_.nodeCount;
  const auto count = static_cast<size_t>(std::max(glyph_.nodeCount, 0));
  nodes_.reserve(count);
  pathStarts_.reserve(count);
  const NODE* node = glyph_.nodeCount > 0 ? glyph_.GetNode(0) : nullptr;
  for (int32_t i = 0; i < glyph_.nodeCount; ++i, node = node->Next(masters_)) {
    nodes_.push_back(node);
    pathStarts_.push_back(node->GetType() == kNodeMove ? 1 : 0);
  }
  if (reading == Reading::kPathsReversed && count > 0) {
    // A path's last node (the one before a move, and the outline's last) starts it reversed.
    std::reverse(nodes_.begin(), nodes_.end());
    std::vector<uint8_t> moves = std::move(pathStarts_);
    pathStarts_.assign(count, 0);
    pathStarts_[0] = 1;
    // Reversed node j is old node count - 1 - j, so it starts a path when old node count - j, the
    // one after it, was a move. With 5 nodes and moves at 0 and 3, the starts become 0 and 2: old
    // node 4 opens the last path and old node 2 the first.
    for (size_t j = 1; j < count; ++j) pathStarts_[j] = moves[count - j];
  }
  if (glyph_.hints != nullptr) {
    CollectStems(*glyph_.hints, &glyph_, &horizontal_, &vertical_, nullptr, false, static_cast<int32_t>(rowWidth_));
  }
  BuildStemTable(kStepHorizontal, &tables_[0]);
  BuildStemTable(kStepVertical, &tables_[1]);
}

void HINT_GROUP_BUILDER::BuildStemTable(int16_t code, StemTable* table) const {
  const size_t nodes = nodes_.size();
  const auto count = static_cast<size_t>(StemCount(code));
  const int32_t masters = std::clamp(masters_, 0, kMaxMasters);
  std::vector<uint8_t> touched(count, 0);
  table->first.resize(nodes + 1);
  // Most nodes lie on a stem or two: room for as many as there are nodes, grown if need be.
  table->stems.reserve(nodes);
  // The stems by the edges they have in the first master, in the order of edge and stem: a
  // node's candidates are the stems with an edge at its coordinate, found by one search and
  // met in stem order. A stem whose edges coincide is listed once.
  std::vector<std::pair<int32_t, int32_t>> edges;
  if (masters > 0) {
    edges.reserve(2 * count);
    for (size_t i = 0; i < count; ++i) {
      const STEM& stem = StemOf(code, static_cast<int32_t>(i))[0];
      edges.emplace_back(stem.position, static_cast<int32_t>(i));
      if (stem.width != 0) edges.emplace_back(stem.position + stem.width, static_cast<int32_t>(i));
    }
    std::sort(edges.begin(), edges.end());
  }
  // The node's point 0 in the coordinate the direction's stems measure, in master m.
  const auto coordinate = [&](size_t n, int32_t m) {
    const SHORTPOINT p = nodes_[n]->Point(masters_, m, 0);
    return int32_t{code == kStepHorizontal ? p.y : p.x};
  };
  const auto take = [&](size_t i) {
    table->stems.push_back(static_cast<int32_t>(i));
    touched[i] = 1;
  };
  for (size_t n = 0; n < nodes; ++n) {
    table->first[n] = static_cast<int32_t>(table->stems.size());
    if (masters == 0) {
      // Without a master every stem holds every node.
      for (size_t i = 0; i < count; ++i) take(i);
      continue;
    }
    const int32_t first = coordinate(n, 0);
    // INT32_MIN as the stem index sorts before any real one, so the search lands on the first edge
    // at this coordinate. A stem at 100 of width 50 is listed at 100 and 150, and a node at 150
    // finds it through the second.
    auto at =
        std::lower_bound(edges.begin(), edges.end(), std::pair<int32_t, int32_t>(first, INT32_MIN));
    for (; at != edges.end() && at->first == first; ++at) {
      const STEM* stem = StemOf(code, at->second);
      bool on = true;
      for (int32_t m = 1; m < masters && on; ++m) {
        const int32_t c = coordinate(n, m);
        on = c == stem[m].position || c == stem[m].position + stem[m].width;
      }
      if (on) take(static_cast<size_t>(at->second));
    }
  }
  table->first[nodes] = static_cast<int32_t>(table->stems.size());
  for (size_t i = 0; i < count; ++i) {
    if (touched[i] == 0) table->loose.push_back(static_cast<int32_t>(i));
  }
}

// Inline, as is OfferLooseStems: the walk asks both at every node, in each direction.
inline std::span<const int32_t> HINT_GROUP_BUILDER::StemsOn(int32_t node, int16_t code) const {
  const StemTable& t = Table(code);
  if (node < 0 || node >= static_cast<int32_t>(nodes_.size())) return {};
  const auto first = static_cast<size_t>(t.first[static_cast<size_t>(node)]);
  const auto end = static_cast<size_t>(t.first[static_cast<size_t>(node) + 1]);
  return std::span<const int32_t>(t.stems.data() + first, end - first);
}

const STEM* HINT_GROUP_BUILDER::StemOf(int16_t code, int32_t index) const {
  const std::vector<STEM>& all = code == kStepHorizontal ? horizontal_ : vertical_;
  return &all[static_cast<size_t>(index) * rowWidth_];
}

int32_t HINT_GROUP_BUILDER::StemCount(int16_t code) const {
  return static_cast<int32_t>((code == kStepHorizontal ? horizontal_ : vertical_).size() / rowWidth_);
}

bool HINT_GROUP_BUILDER::OnStem(int32_t node, int16_t code, int32_t index) const {
  const std::span<const int32_t> stems = StemsOn(node, code);
  return std::find(stems.begin(), stems.end(), index) != stems.end();
}

bool HINT_GROUP_BUILDER::InGroup(int16_t code, int32_t index) const {
  return std::any_of(group_.begin(), group_.end(), [&](const HINTSTEP& s) {
    int32_t v = s.value;
    return s.code == code && v == index;
  });
}

// One master with equal values is enough to count as equal, so a stem that matches the group in a
// single master is passed over by Process and GroupForRange.
bool HINT_GROUP_BUILDER::EqualInGroup(int16_t code, const STEM* stem) const {
  for (const HINTSTEP& s : group_) {
    if (s.code != code) continue;
    const STEM* other = StemOf(code, s.value);
    for (int32_t m = 0; m < masters_; ++m) {
      if (stem[m].IsSame(other[m])) return true;
    }
  }
  return false;
}

bool HINT_GROUP_BUILDER::ClashesWithGroup(int16_t code, const STEM* stem) const {
  for (const HINTSTEP& s : group_) {
    if (s.code != code) continue;
    const STEM* other = StemOf(code, s.value);
    for (int32_t m = 0; m < masters_; ++m) {
      if (stem[m].IsSame(other[m]) || StemIntervalsOverlap(stem[m], other[m])) return true;
    }
  }
  return false;
}

// Returns true when the stem needs no new group: it was added, it took the place of the stem it
// overlaps, or it was left out because another stem already holds the current node. False means
// that it overlaps and either asReplacement is false or nothing in the group holds the current
// node in that direction.
bool HINT_GROUP_BUILDER::Offer(int16_t code, int32_t index, bool asReplacement) {
  const STEM* stem = StemOf(code, index);
  HINTSTEP* overlapping = nullptr;
  for (HINTSTEP& s : group_) {
    if (s.code != code) continue;
    const STEM* other = StemOf(code, s.value);
    for (int32_t m = 0; m < masters_ && overlapping == nullptr; ++m) {
      if (StemIntervalsOverlap(stem[m], other[m])) overlapping = &s;
    }
    if (overlapping != nullptr) break;
  }
  if (overlapping == nullptr) {
    group_.push_back(Step(code, index));
    GroupChanged();
    return true;
  }
  if (!asReplacement) return false;
  const bool holdsCurrent = std::any_of(group_.begin(), group_.end(), [&](const HINTSTEP& s) {
    return s.code == code && OnStem(currentNode_, code, s.value);
  });
  if (!holdsCurrent) return false;
  const int32_t held = overlapping->value;
  // The overlapped stem stays if a node already walked in this group lies on it, since that node
  // would lose its stem otherwise.
  for (int32_t n = currentNode_ - 1; n >= firstNode_; --n) {
    if (OnStem(n, code, held)) return true;
  }
  // Otherwise the stem that a later node touches first wins, and the one in the group wins a tie.
  // Take a current node at 100 on the group's stem 100 to 150 and on the offered 100 to 180: if
  // the next node on either is at 180, the offered stem replaces the other.
  for (int32_t n = currentNode_ + 1; n < nodeLimit_; ++n) {
    if (OnStem(n, code, held)) break;
    if (OnStem(n, code, index)) {
      overlapping->Set(code, index);
      GroupChanged();
      break;
    }
  }
  return true;
}

inline void HINT_GROUP_BUILDER::OfferLooseStems(int16_t code) {
  // Once offered, every loose stem is in the group or overlaps one of its stems (the group
  // only grows meanwhile): offered again while the group is as it was, none would change it.
  int64_t& offered = looseOffered_[code == kStepHorizontal ? 0 : 1];
  if (offered == groupChanges_) return;
  for (const int32_t i : Table(code).loose) {
    if (!InGroup(code, i)) Offer(code, i, false);
  }
  offered = groupChanges_;
}

// A stem that does not fit closes the group, and the node is processed afresh against an empty
// one. This goes one level deep: the first stem offered to an empty group is added and lies on the
// node, so a later overlap finds the node held and Offer returns true.
void HINT_GROUP_BUILDER::Process(int32_t node, bool endOfContour) {
  currentNode_ = node;
  for (int16_t code : {kStepHorizontal, kStepVertical}) {
    for (const int32_t i : StemsOn(node, code)) {
      if (EqualInGroup(code, StemOf(code, i))) continue;
      if (Offer(code, i, true)) continue;
      replacementNeeded_ = true;
      Emit(endOfContour);
      firstNode_ = node;
      Process(node, false);
      return;
    }
    OfferLooseStems(code);
  }
}

// The group is first filled up with the stems that clash with none already in it, in index order,
// so later stems are also tested against those just added.
void HINT_GROUP_BUILDER::Emit(bool endOfContour) {
  for (int16_t code : {kStepHorizontal, kStepVertical}) {
    for (int32_t i = 0; i < StemCount(code); ++i) {
      if (!ClashesWithGroup(code, StemOf(code, i))) group_.push_back(Step(code, i));
    }
  }
  program_.insert(program_.end(), group_.begin(), group_.end());
  // The boundary names the node at which the next group takes over. The negative form marks a
  // group closed on the way back to the contour's start: with a contour of nodes 0 to 3 and the
  // next starting at 4, walkIndex_ is 4 and the value is -3.
  program_.push_back(Step(kStepGroup, endOfContour ? -(walkIndex_ - 1) : currentNode_));
  group_.clear();
  GroupChanged();
}

void HINT_GROUP_BUILDER::Build() {
  if (glyph_.nodeCount == 0 || glyph_.hints == nullptr) return;
  glyph_.hints->ClearProgram();
  const std::vector<HINTSTEP> program = MakeProgram();
  glyph_.hints->program.Append(program.data(), static_cast<int32_t>(program.size()));
}

std::vector<HINTSTEP> HINT_GROUP_BUILDER::MakeProgram() {
  program_.clear();
  group_.clear();
  GroupChanged();
  if (glyph_.nodeCount == 0 || glyph_.hints == nullptr) return {};
  replacementNeeded_ = false;
  firstNode_ = 1;
  int32_t contourStart = 0;
  for (int32_t i = 0; i < glyph_.nodeCount; ++i) {
    walkIndex_ = i;
    if (pathStarts_[static_cast<size_t>(i)] != 0) {
      if (i != contourStart) Process(contourStart, true);
      contourStart = i;
    }
    Process(i, false);
  }
  walkIndex_ = glyph_.nodeCount;
  if (glyph_.nodeCount - 1 != contourStart) Process(contourStart, true);
  // Every stem met on the walk fitted, so one group serves the whole outline and no program is
  // needed.
  if (!replacementNeeded_) return {};
  Emit(false);
  // Emit ends with a boundary, but no group follows the last one.
  program_.pop_back();
  return std::move(program_);
}

// No group is closed here: a stem that Offer cannot fit is left out, as one group must serve the
// range. firstNode_ and nodeLimit_ confine Offer's search for nodes to that range.
void HINT_GROUP_BUILDER::GroupForRange(int32_t a, int32_t n) {
  firstNode_ = a;
  nodeLimit_ = n;
  group_.clear();
  GroupChanged();
  for (int32_t node = a; node < n; ++node) {
    currentNode_ = node;
    for (int16_t code : {kStepHorizontal, kStepVertical}) {
      for (const int32_t i : StemsOn(node, code)) {
        if (!EqualInGroup(code, StemOf(code, i))) Offer(code, i, true);
      }
    }
  }
  for (int16_t code : {kStepHorizontal, kStepVertical}) {
    for (const int32_t i : Table(code).loose) {
      if (!EqualInGroup(code, StemOf(code, i))) Offer(code, i, false);
    }
  }
}

int32_t HINT_GROUP_BUILDER::InsertBoundary(int32_t a) {
  if (glyph_.hints == nullptr || a < 0) return 0;
  HintProgram& program = glyph_.hints->program;
  int32_t prev = 0, place = -1;
  for (int32_t i = 0; i < program.count; ++i) {
    if (program.data[i].code != kStepGroup) continue;
    int32_t value = program.data[i].value;
    int32_t c = value < 0 ? -value : value;
    if (c == a) return i + 1;  // a boundary at that node exists already: the program stays in order
    // With boundaries at 10 and 20 and a = 15, the new boundary goes in front of the entry for 20,
    // and its group covers nodes 15 to 19.
    if (prev < a && a < c) {
      place = i;
      break;
    }
    prev = c;
  }
  HINTSTEP boundary = Step(kStepGroup, a);
  if (place < 0) {
    if (program.count == 0) {
      GroupForRange(0, a);
      program.Append(group_.data(), static_cast<int32_t>(group_.size()));
    }
    GroupForRange(a, glyph_.nodeCount);
    program.Append(&boundary, 1);
    int32_t result = program.count;
    program.Append(group_.data(), static_cast<int32_t>(group_.size()));
    return result;
  }
  int32_t value = program.data[place].value;
  GroupForRange(a, value < 0 ? -value : value);
  program.Insert(&boundary, place, 1);
  program.Insert(group_.data(), place + 1, static_cast<int32_t>(group_.size()));
  return place + 1;
}

int32_t HINT_GROUP_BUILDER::RecomputeGroup(int32_t a) {
  if (glyph_.hints == nullptr || a < 0) return 0;
  HintProgram& program = glyph_.hints->program;
  if (a >= program.count) return 0;
  int32_t before = -1, after = program.count;
  for (int32_t i = a - 1; i >= 0; --i) {
    if (program.data[i].code == kStepGroup) {
      before = i;
      break;
    }
  }
  // Starting at a itself makes a boundary entry belong to the group before it. With entries 0 to 2
  // stems, 3 a boundary and 4 to 5 stems, a = 3 recomputes entries 0 to 2 and a = 4 recomputes 4
  // and 5.
  for (int32_t i = a; i < program.count; ++i) {
    if (program.data[i].code == kStepGroup) {
      after = i;
      break;
    }
  }
  auto nodeOf = [&](int32_t i) {
    int32_t v = program.data[i].value;
    return v < 0 ? -v : v;
  };
  int32_t firstNode = before >= 0 ? nodeOf(before) : 0;
  int32_t limit = after < program.count ? nodeOf(after) : glyph_.nodeCount;
  GroupForRange(firstNode, limit);
  int32_t first = before + 1;
  program.Remove(first, after - first, false);
  program.Insert(group_.data(), first, static_cast<int32_t>(group_.size()));
  return first;
}

void BuildHintReplacement(GLYPH* glyph) {
  if (glyph == nullptr) return;
  HINT_GROUP_BUILDER(glyph).Build();
  // Both flags are cleared first, so a glyph without hints ends with neither, and a conflict rules
  // out kGlyphHasProgram.
  glyph->flags &= ~(kGlyphStemConflict | kGlyphHasProgram);
  if (glyph->hints == nullptr) return;
  if (HasConflictingHints(glyph)) {
    glyph->flags |= kGlyphStemConflict;
  } else if (glyph->hints->program.count > 0) {
    glyph->flags |= kGlyphHasProgram;
  }
}

}  // namespace fontlib
