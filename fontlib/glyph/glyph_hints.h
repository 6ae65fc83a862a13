// A glyph's PostScript-style hints (HINTS: per-master stems, stems attached to outline
// nodes, and the hint replacement program) and guides (HINTS2: per-master lines with a
// slope and an optional name).
//
// Stem widths -20 and -21 mark ghost stems: (y, -20) is a ghost at the top edge y and
// (y + 21, -21) one at the bottom edge y. Program entries: code 1 uses horizontal stem
// `value`, code 2 vertical stem `value` (explicit stems first, then links, in list order),
// code 255 starts a new group at node `value` (minus the path's last node when the switch
// falls at the end of a path).
#pragma once

#include <cstdint>

#include "fontlib/outline/glyph_parts.h"
#include "fontlib/outline/item_array.h"
#include "fontlib/outline/mm_weights.h"
#include "fontlib/outline/points.h"

namespace fontlib {

struct NODE;
struct VIEW_CONTEXT;
class CONTOUR;
class GLYPH;

enum : int32_t { kHorizontal = 1, kVertical = 2 };
enum : int16_t { kStepHorizontal = 1, kStepVertical = 2, kStepGroup = 255 };
enum : int16_t { kGhostTopWidth = -20, kGhostBottomWidth = -21 };

// A stem given by two outline nodes; the second is -1 for a bottom ghost or -2 for a top
// ghost at the first node. Horizontal links take y coordinates, vertical ones x.
struct HINT_LINK {
  int32_t first = -1;
  int32_t second = -1;

  bool operator==(const HINT_LINK& o) const { return first == o.first && second == o.second; }
  // The stem of one master, from a table of point 0 of every node. 0 when unusable.
  int ToStemFromPoints(const SHORTPOINT* nodePoints, STEM* out, int32_t direction) const;
  void Reverse();
  // 1 (nothing changed) when a node lies in [first, first + count); else nodes above
  // first move down by count and the result is 0.
  int AdjustForRemovedNodes(int32_t firstRemoved, int32_t count);
  void AdjustForInsertedNodes(int32_t firstInserted, int32_t count);
  // The link as a stem in every master of the outline (out holds the outline's masters).
  int ToStem(const CONTOUR* outline, STEM* out, int32_t direction) const;
  // The nodes that carry the per-master stems (master -1: every master); 0 when none fit.
  int FromStem(const CONTOUR* outline, const STEM* stems, int32_t direction, int32_t master);
};

using HintLinks = ITEMARRAY<HINT_LINK>;
using HintProgram = ITEMARRAY<HINTSTEP>;

// A stem list: one STEM per master per entry. A negative index reads the default (0, 21)
// in every master; an index past the end grows the list.
class HINTS_STEMS : public ITEMARRAY<STEM> {
 public:
  explicit HINTS_STEMS(int32_t masters) : ITEMARRAY<STEM>(masters, true) {}
  // Entry i (the list grows to reach it); a negative i gives the default stem, (0, 21) in
  // every master. Inline: the hint checks of every read glyph come through here.
  STEM* At(int32_t i) { return i < 0 ? Defaults() : ITEMARRAY<STEM>::At(i); }
  const STEM* Get(int32_t i) const { return data + static_cast<size_t>(i) * itemsPerEntry; }
  // Empties the list and makes it one of `masters` stems per entry, as a new list would be.
  void Reset(int32_t masters) {
    Clear();
    itemsPerEntry = masters < 1 ? 1 : masters;
    Setup(true);
  }

 private:
  static STEM* Defaults();
};

class HINTS {
 public:
  int32_t masters = 1;
  int32_t reserved[4] = {-1, -1, -1, -1};
  // The two stem lists live in the record (every hinted glyph has both); these always point
  // at them.
  HINTS_STEMS* horizontal = &horizontalStems_;
  HINTS_STEMS* vertical = &verticalStems_;
  HintLinks* horizontalLinks = nullptr;
  HintLinks* verticalLinks = nullptr;
  HintProgram program;
  int32_t savedHorizontal = -1;
  int32_t savedVertical = -1;
  int32_t editDepth = 0;

  explicit HINTS(int32_t masterCount) { Init(masterCount); }
  HINTS(const HINTS&) = delete;
  HINTS& operator=(const HINTS&) = delete;
  ~HINTS();

  void Init(int32_t masterCount);
  void Assign(const HINTS* source);
  // One master: master `master` of the source, or the blend for master -1.
  void MakeInstance(const HINTS& source, int32_t master, const MM_WEIGHTS* weights);
  // New records owned by the caller: `count` masters interpolated between master pairs at
  // t, or every master repeated (master_derivation.cpp).
  HINTS* DeriveMasters(int32_t count, const POINT* pairs, double t) const;
  HINTS* DoubleMasters() const;

  HINTS_STEMS* Stems(int32_t direction) const { return direction == kHorizontal ? horizontal : vertical; }
  HintLinks* Links(int32_t direction) const { return direction == kHorizontal ? horizontalLinks : verticalLinks; }
  void CountStems(int32_t* h, int32_t* v, const HINTS* second) const;
  int32_t FindStem(int32_t direction, const STEM* values) const;
  void FlipStem(int32_t index, int32_t direction);
  void ShiftHorizontalStems(int32_t delta, int32_t first, int32_t last, int32_t master);
  void ShiftVerticalStems(int32_t delta, int32_t first, int32_t last, int32_t master);
  void SpreadMaster(int32_t m);
  void ReorderMasters(const int32_t* order);
  void Merge(const HINTS* other, int32_t nodeOffset);

  static int32_t FindLink(const HintLinks* list, const HINT_LINK& pair);
  int ReverseLink(int32_t index, int32_t direction, int doIt);

  void ClearProgram();
  int32_t ProgramGroupStart(int32_t node) const;
  int32_t FindGroupMarker(int32_t node) const;
  int32_t FindInGroup(int16_t code, int32_t value, int32_t from) const;

  void StemForView(const VIEW_CONTEXT& view, STEM* out, const STEM* values) const;
  // Index of the first stem with an edge under the point, -1 for none.
  int32_t HitStem(const VIEW_CONTEXT& view, int32_t tolerance, const POINT& point,
                  int32_t direction, int32_t* edge, int32_t* coordinate) const;

  bool HasStemsOrLinks() const;

  // Stems attached to outline nodes (hint_links.cpp). The glyph operations do nothing while
  // the glyph's mask stands in for its outline.
  int LinkStems(GLYPH* glyph, int32_t firstHorizontal, int32_t firstVertical, int32_t master);
  int LinkStem(const CONTOUR* outline, int32_t index, int32_t direction, int commit);
  int UnlinkAll(GLYPH* glyph);
  int UnlinkLink(GLYPH* glyph, int32_t index, int32_t direction);
  // The bracket around an edit that renumbers nodes: links become stems at the outermost
  // Begin and the stems appended then become links again at the outermost End.
  void BeginOutlineEdit(GLYPH* glyph);
  void EndOutlineEdit(GLYPH* glyph);
  int32_t HitTestLink(const VIEW_CONTEXT& view, const GLYPH* glyph, int32_t tolerance, const POINT& point,
                      int32_t direction, int32_t* edge, int32_t* coordinate) const;
  int LinkEdge(const VIEW_CONTEXT& view, const CONTOUR* outline, int32_t index, int secondEdge,
               int32_t direction, int32_t* coordinate) const;
  int32_t HitTestLinkPoints(const VIEW_CONTEXT& view, const SHORTPOINT* nodePoints, int32_t tolerance,
                            const POINT& point, int32_t direction, int32_t* edge, int32_t* coordinate) const;
  int LinkEdgePoints(const VIEW_CONTEXT& view, const SHORTPOINT* nodePoints, int32_t index, int secondEdge,
                     int32_t direction, int32_t* coordinate) const;
  // Appends the stem unless an equal one exists.
  void AddStemOnce(int32_t direction, const STEM* values);

 private:
  void ShiftStems(HINTS_STEMS* stems, int32_t delta, int32_t first, int32_t last, int32_t master);

  HINTS_STEMS horizontalStems_{1};
  HINTS_STEMS verticalStems_{1};
};

// Whether the closed intervals of two stem values meet (touching counts).
bool StemIntervalsOverlap(const STEM& a, const STEM& b);
// Stores the edge that was hit (0 position, 1 far edge) and its coordinate when asked.
void ReportStemEdge(const STEM& stem, int32_t hit, int32_t* edge, int32_t* coordinate);

// Distance from point 0 of a node to the stem values over a master range (master < 0: all
// masters); -1 for a quadratic off-curve node.
int32_t StemDistanceToNode(const NODE* node, int32_t masters, int32_t master,
                           const int16_t* values, int32_t direction);
int NodeOnStemEdge(const NODE* node, int32_t masters, int32_t master, const int16_t* values,
                   int32_t direction);

// One master's value of a guide; the slope is in units of 1/10000.
struct GUIDE {
  int16_t position = 0;
  int16_t slope = 0;
};

// The guide's coordinate at the given coordinate of the other axis.
int32_t GuidePositionAt(const GUIDE& guide, int32_t coordinate);

class GUIDE_LIST : public ITEMARRAY<GUIDE> {
 public:
  explicit GUIDE_LIST(int32_t masters) : ITEMARRAY<GUIDE>(masters, true) {}
  const GUIDE* Get(int32_t i) const { return data + static_cast<size_t>(i) * itemsPerEntry; }
};

using GuideNames = ITEMARRAY<GUIDE_NAME*>;

class HINTS2 {
 public:
  int32_t masters = 1;
  int32_t reserved[2] = {-1, -1};
  GUIDE_LIST* horizontal = nullptr;
  GUIDE_LIST* vertical = nullptr;
  GuideNames horizontalNames;
  GuideNames verticalNames;

  explicit HINTS2(int32_t masterCount) { Init(masterCount); }
  HINTS2(const HINTS2&) = delete;
  HINTS2& operator=(const HINTS2&) = delete;
  ~HINTS2();

  void Init(int32_t masterCount);
  void FreeNames();
  void Assign(const HINTS2* source);
  void MakeInstance(const HINTS2& source, int32_t master, const MM_WEIGHTS* weights);
  HINTS2* DeriveMasters(int32_t count, const POINT* pairs, double t) const;
  HINTS2* DoubleMasters() const;
  void ReorderMasters(const int32_t* order);
  int IsEqual(const HINTS2& other) const;
  GUIDE_LIST* Guides(int32_t direction) const { return direction == kHorizontal ? horizontal : vertical; }
  void GuideForView(const VIEW_CONTEXT& view, GUIDE* out, const GUIDE* values) const;
  int32_t HitGuide(const VIEW_CONTEXT& view, int32_t tolerance, const POINT& point,
                   int32_t direction, int32_t* coordinate) const;
};

}  // namespace fontlib
