// The builder of a glyph's hint replacement program: walking the outline, it keeps the
// stems in force in a group and starts a new group where a stem that a node lies on
// overlaps one already in force. Its group operations also edit single groups of an
// existing program.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fontlib/glyph/glyph_hints.h"

namespace fontlib {

class GLYPH;
struct NODE;

class HINT_GROUP_BUILDER {
 public:
  // How the walk numbers the outline's nodes: in order, or as drawn with every path reversed
  // (the paths from the last, each from its last node back to its first: the nodes in
  // reverse order, each path starting at its last node).
  enum class Reading { kAsItIs, kPathsReversed };
  explicit HINT_GROUP_BUILDER(GLYPH* glyph, Reading reading = Reading::kAsItIs);

  // Builds the whole program; the glyph's program is replaced only when groups are needed.
  void Build();
  // The whole program for the nodes as read, the glyph left as it is; empty when no groups
  // are needed.
  std::vector<HINTSTEP> MakeProgram();
  // The group holds the stems in force for nodes a .. n - 1.
  void GroupForRange(int32_t a, int32_t n);
  // Inserts a group boundary at node a; the position after the new boundary entry, or 0.
  int32_t InsertBoundary(int32_t a);
  // Recomputes the group holding program entry a; the position of its first entry, or 0.
  int32_t RecomputeGroup(int32_t a);

  const std::vector<HINTSTEP>& Group() const { return group_; }

 private:
  // What the nodes lie on in one direction, found once: the outline does not change while the
  // builder lives, and its walk asks it node by node.
  struct StemTable {
    std::vector<int32_t> first;   // per node, where its stems begin in `stems` (and one past the last)
    std::vector<int32_t> stems;   // node by node, the stems it lies on, in stem order
    std::vector<int32_t> loose;   // the stems no node lies on, in stem order
  };
  void BuildStemTable(int16_t code, StemTable* table) const;
  const StemTable& Table(int16_t code) const { return tables_[code == kStepHorizontal ? 0 : 1]; }
  // A node lies on a stem when its point 0 is on one of the stem's edges in every master; no
  // node outside the outline lies on any.
  bool OnStem(int32_t node, int16_t code, int32_t index) const;
  // The stems the node lies on, in stem order (none for a node outside the outline).
  std::span<const int32_t> StemsOn(int32_t node, int16_t code) const;
  bool InGroup(int16_t code, int32_t index) const;
  bool EqualInGroup(int16_t code, const STEM* stem) const;
  // Whether a stem of the group in that direction equals or overlaps the stem in any master.
  bool ClashesWithGroup(int16_t code, const STEM* stem) const;
  const STEM* StemOf(int16_t code, int32_t index) const;
  int32_t StemCount(int16_t code) const;
  bool Offer(int16_t code, int32_t index, bool asReplacement);
  void Emit(bool endOfContour);
  void Process(int32_t node, bool endOfContour);
  // Offers every stem of that direction on which no node lies and that is not in the group.
  void OfferLooseStems(int16_t code);
  // Counts a change of the group: a stem added or replaced, or the group emptied.
  void GroupChanged() { ++groupChanges_; }

  GLYPH& glyph_;
  int32_t masters_;
  std::vector<const NODE*> nodes_;  // the outline's nodes as read, found once (it does not change)
  std::vector<uint8_t> pathStarts_;  // per node as read, 1 where a path starts
  bool replacementNeeded_ = false;
  int32_t walkIndex_ = 0;
  int32_t currentNode_ = 0;
  std::vector<HINTSTEP> group_;
  std::vector<HINTSTEP> program_;
  size_t rowWidth_;                          // the values kept per stem: one per master
  std::vector<STEM> horizontal_, vertical_;  // a row of rowWidth_ per stem
  StemTable tables_[2];  // horizontal, vertical
  int32_t firstNode_ = 1;
  int32_t nodeLimit_ = 0;
  // The group's changes so far, and their number when the loose stems of each direction
  // (horizontal, vertical) were last offered (-1: not yet).
  int64_t groupChanges_ = 0;
  int64_t looseOffered_[2] = {-1, -1};
};

// Builds the replacement program and brings the glyph's hint-state flags up to date.
void BuildHintReplacement(GLYPH* glyph);

}  // namespace fontlib
