// Stems attached to outline nodes: a link read as a stem, the nodes found for a stem,
// turning stems into links and back, the edit bracket that keeps links valid while nodes
// are renumbered, hit tests, and the renumbering of every node reference of a glyph.
#include <cstdint>
#include <vector>

#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/glyph/tt_commands.h"
#include "fontlib/glyph/view_context.h"
#include "fontlib/outline/contour.h"
#include "fontlib/outline/node.h"

namespace fontlib {

namespace {

constexpr int32_t kNearEnough = 3;
// Per unit of distance from the edge, this matches the squared length between two nodes 10000
// units apart. So an exact node 500 away scores 250000 and beats one that is 1 off the edge and 10
// away, which scores 100000100.
constexpr int64_t kDistanceWeight = 100000000;

int32_t Coordinate(const CONTOUR& c, const NODE* node, int32_t m, int32_t direction) {
  SHORTPOINT p = node->Point(c.masters, m, 0);
  return direction == kHorizontal ? p.y : p.x;
}

int32_t Coordinate(const CONTOUR& c, int32_t node, int32_t m, int32_t direction) {
  return Coordinate(c, c.GetNode(node), m, direction);
}

void MasterRange(const CONTOUR& c, int32_t master, int32_t* from, int32_t* to) {
  *from = master < 0 ? 0 : master;
  *to = master < 0 ? c.masters : (master < c.masters ? master + 1 : master);
}

// The smallest distance of the node to the targets over the masters; -1 for off-curve nodes.
int32_t Distance(const CONTOUR& c, const NODE* node, const int32_t* targets, int32_t from, int32_t to,
                 int32_t direction) {
  if (node->GetType() == kNodeQuadratic) return -1;
  int32_t best = INT32_MAX;
  // The best master decides, not the worst: with targets 100 and 120, a node at 102 and 140 is 2
  // away. FindEdge therefore asks Exact separately, as a distance of 0 may come from a single
  // master.
  for (int32_t m = from; m < to; ++m) {
    int32_t d = IntAbs(Coordinate(c, node, m, direction) - targets[m]);
    if (d < best) best = d;
  }
  return best;
}

bool Exact(const CONTOUR& c, const NODE* node, const int32_t* targets, int32_t from, int32_t to, int32_t direction) {
  for (int32_t m = from; m < to; ++m) {
    if (Coordinate(c, node, m, direction) != targets[m]) return false;
  }
  return true;
}

// The node nearest to the targets: the first exact one, else the first nearest within 3. The
// nodes are walked in their buffer, not looked up one by one (an outline being edited has no
// index, and a lookup then walks from the start).
int32_t FindEdge(const CONTOUR& c, const int32_t* targets, int32_t from, int32_t to, int32_t direction) {
  int32_t nearest = -1, nearestDistance = INT32_MAX;
  const NODE* node = c.GetNode(0);
  for (int32_t n = 0; n < c.nodeCount; ++n, node = node->Next(c.masters)) {
    if (node->GetType() != kNodeQuadratic && Exact(c, node, targets, from, to, direction)) return n;
    int32_t d = Distance(c, node, targets, from, to, direction);
    if (d >= 0 && d < nearestDistance) {
      nearestDistance = d;
      nearest = n;
    }
  }
  return nearestDistance <= kNearEnough ? nearest : -1;
}

// The node within 3 of the targets with the lowest score against `anchor`, or -1.
int32_t BestPartner(const CONTOUR& c, int32_t anchor, const int32_t* targets, int32_t from, int32_t to,
                    int32_t direction, int64_t* bestScore) {
  const NODE* anchorNode = c.GetNode(anchor);
  int32_t best = -1;
  const NODE* node = c.GetNode(0);
  for (int32_t n = 0; n < c.nodeCount; ++n, node = node->Next(c.masters)) {
    int32_t d = Distance(c, node, targets, from, to, direction);
    if (d < 0 || d > kNearEnough) continue;
    int64_t score = 0;
    for (int32_t m = from; m < to; ++m) {
      SHORTPOINT a = anchorNode->Point(c.masters, m, 0), b = node->Point(c.masters, m, 0);
      int64_t dx = a.x - b.x, dy = a.y - b.y;
      score += dx * dx + dy * dy + kDistanceWeight * d;
    }
    // bestScore is both limit and result: a node is taken only if it beats the score passed in,
    // which lets FromStem hand the first search's score to the second.
    if (score < *bestScore) {
      *bestScore = score;
      best = n;
    }
  }
  return best;
}

HintLinks*& LinksOf(HINTS& h, int32_t direction) {
  return direction == kHorizontal ? h.horizontalLinks : h.verticalLinks;
}

void AddLinkOnce(HINTS& h, int32_t direction, const HINT_LINK& link) {
  HintLinks*& list = LinksOf(h, direction);
  if (list == nullptr) list = new HintLinks();
  if (HINTS::FindLink(list, link) < 0) list->Append(&link, 1);
}

}  // namespace

// Negative values of second are not nodes: -2 and -1 make a ghost stem with one edge on the first
// node. A node number outside the outline gives 0 and leaves out untouched. On success out gets
// one stem per master, so it must have room for them all.
int HINT_LINK::ToStem(const CONTOUR* outline, STEM* out, int32_t direction) const {
  if (outline == nullptr || first < 0 || first >= outline->nodeCount) return 0;
  if (second >= outline->nodeCount || second < -2) return 0;
  for (int32_t m = 0; m < outline->masters; ++m) {
    int32_t position = Coordinate(*outline, first, m, direction);
    if (second >= 0) {
      out[m] = STEM{LowShort(position), LowShort(Coordinate(*outline, second, m, direction) - position)};
    } else if (second == -2) {
      out[m] = STEM{LowShort(position), kGhostTopWidth};
    } else {
      // The stem starts 21 past the node, so a width of -21 leads back to it: a node at 0 gives
      // position 21, and FromStem finds 21 - 21 = 0 again.
      out[m] = STEM{LowShort(position + 21), kGhostBottomWidth};
    }
  }
  return 1;
}

// Finds nodes for the stem's edges and sets first and second only when it returns 1; on 0 the link
// is as it was. Ghost widths are judged over all masters, even when master limits the node search
// to one.
int HINT_LINK::FromStem(const CONTOUR* outline, const STEM* stems, int32_t direction, int32_t master) {
  if (outline == nullptr || outline->nodeCount == 0) return 0;
  const CONTOUR& c = *outline;
  int32_t from = 0, to = 0;
  MasterRange(c, master, &from, &to);
  bool ghost20 = true, ghost21 = true;
  for (int32_t m = 0; m < c.masters; ++m) {
    ghost20 = ghost20 && (stems[m].width == -20 || stems[m].width == 20);
    ghost21 = ghost21 && stems[m].width == -21;
  }
  int32_t targets[16] = {};
  for (int32_t m = 0; m < c.masters; ++m) targets[m] = ghost21 ? stems[m].position + stems[m].width : stems[m].position;
  int32_t f = FindEdge(c, targets, from, to, direction);
  bool fallback = false;
  if (direction == kHorizontal && (ghost20 || ghost21)) {
    if (f < 0) return 0;
    first = f;
    // Width -20 becomes second = -2, while -21 and +20 become -1. Only +20 goes on to look for a
    // real partner, and it keeps this result if none is found.
    second = stems[0].width == -20 ? -2 : -1;
    if (stems[0].width != 20) return 1;
    fallback = true;  // +20: a real second edge is preferred when there is one
  }
  if (f < 0) return 0;
  for (int32_t m = 0; m < c.masters; ++m) targets[m] = stems[m].position + stems[m].width;
  int64_t score = INT64_MAX;
  int32_t s = BestPartner(c, f, targets, from, to, direction, &score);
  if (s < 0) return fallback ? 1 : 0;
  for (int32_t m = 0; m < c.masters; ++m) targets[m] = stems[m].position;
  // With the second node known, the first is searched again for one closer to it. For a stem 0 to
  // 100 and nodes (0,0), (300,0) and (310,100), node 0 is found first and pairs with node 2 at a
  // score of 106100; node 1 then scores 10100 and replaces node 0.
  int32_t refined = BestPartner(c, s, targets, from, to, direction, &score);
  first = refined >= 0 ? refined : f;
  second = s;
  return 1;
}

void HINTS::AddStemOnce(int32_t direction, const STEM* values) {
  if (FindStem(direction, values) >= 0) return;
  Stems(direction)->Append(values, 1);
}

int HINTS::LinkStems(GLYPH* glyph, int32_t firstHorizontal, int32_t firstVertical, int32_t master) {
  if (glyph == nullptr || glyph->maskFlag) return 0;
  bool changed = false;
  for (int32_t direction : {kHorizontal, kVertical}) {
    int32_t first = direction == kHorizontal ? firstHorizontal : firstVertical;
    if (first < 0) continue;
    HINTS_STEMS* stems = Stems(direction);
    for (int32_t i = first; i < stems->count;) {
      HINT_LINK link;
      if (!link.FromStem(glyph, stems->Get(i), direction, master)) {
        ++i;
        continue;
      }
      // The next stem moves into place i, so i is not advanced.
      stems->Remove(i, 1, false);
      AddLinkOnce(*this, direction, link);
      changed = true;
    }
  }
  // Program steps name stems by index, and moving stems into links changes those indexes.
  if (changed) ClearProgram();
  return changed ? 1 : 0;
}

int HINTS::LinkStem(const CONTOUR* outline, int32_t index, int32_t direction, int commit) {
  HINTS_STEMS* stems = Stems(direction);
  if (index < 0 || index >= stems->count) return 0;
  HINT_LINK link;
  if (!link.FromStem(outline, stems->Get(index), direction, -1)) return 0;
  // With commit 0 the call just tells whether the stem could be linked.
  if (commit) {
    AddLinkOnce(*this, direction, link);
    stems->Remove(index, 1, false);
    ClearProgram();
  }
  return 1;
}

int HINTS::UnlinkAll(GLYPH* glyph) {
  if (glyph == nullptr || glyph->maskFlag) return 0;
  bool any = false;
  for (int32_t direction : {kHorizontal, kVertical}) {
    HintLinks*& list = LinksOf(*this, direction);
    if (list == nullptr) continue;
    for (int32_t i = 0; i < list->count; ++i) {
      STEM values[16];
      // A link that no longer fits the outline yields no stem, yet it is dropped with the rest and
      // still counts towards the result.
      if (list->data[i].ToStem(glyph, values, direction)) AddStemOnce(direction, values);
      any = true;
    }
    delete list;
    list = nullptr;
  }
  return any ? 1 : 0;
}

// The list is kept even when this empties it: RemapNodes calls this while walking the list, and
// frees it itself afterwards.
int HINTS::UnlinkLink(GLYPH* glyph, int32_t index, int32_t direction) {
  HintLinks*& list = LinksOf(*this, direction);
  if (list == nullptr || index < 0 || index >= list->count) return 0;
  STEM values[16];
  if (list->data[index].ToStem(glyph, values, direction)) AddStemOnce(direction, values);
  list->Remove(index, 1, false);
  return 1;
}

// Edits nest: only the outermost Begin turns links into stems, and only its matching End turns
// them back. In between, the stems hold coordinates rather than node numbers, so renumbering nodes
// does not affect them.
void HINTS::BeginOutlineEdit(GLYPH* glyph) {
  if (glyph == nullptr || glyph->maskFlag) return;
  if (++editDepth != 1) return;
  if ((horizontalLinks == nullptr || horizontalLinks->count == 0) && (verticalLinks == nullptr || verticalLinks->count == 0)) {
    return;
  }
  ClearProgram();
  // Taken before UnlinkAll appends: with 3 stems and 2 links of other values, the count grows to 5
  // while 3 is saved, so EndOutlineEdit links back from index 3 on and leaves the first 3 alone.
  savedHorizontal = horizontal->count;
  savedVertical = vertical->count;
  UnlinkAll(glyph);
}

void HINTS::EndOutlineEdit(GLYPH* glyph) {
  if (glyph == nullptr || glyph->maskFlag) return;
  if (editDepth > 0) --editDepth;
  // Negative counts mean that no links were converted, so there is nothing to link back.
  if (editDepth != 0 || (savedHorizontal < 0 && savedVertical < 0)) return;
  LinkStems(glyph, savedHorizontal, savedVertical, -1);
  savedHorizontal = savedVertical = -1;
}

int32_t HINTS::HitTestLink(const VIEW_CONTEXT& view, const GLYPH* glyph, int32_t tolerance, const POINT& point,
                           int32_t direction, int32_t* edge, int32_t* coordinate) const {
  const HintLinks* list = Links(direction);
  if ((view.flags & kViewHints) == 0 || list == nullptr || glyph == nullptr) return -1;
  for (int32_t i = 0; i < list->count; ++i) {
    STEM values[16];
    if (!list->data[i].ToStem(glyph, values, direction)) continue;
    STEM stem;
    StemForView(view, &stem, values);
    int32_t hit = view.StemEdgeHit(stem, point, direction, tolerance);
    if (hit < 0) continue;
    // The coordinate must be taken before the swap below, which renumbers the edge. For second ==
    // -1 the node is at the stem's far edge, so a hit on edge 1 is reported as edge 0, the link's
    // first node.
    if (coordinate != nullptr) *coordinate = hit == 0 ? stem.position : stem.position + stem.width;
    if (list->data[i].second == -1) hit = hit == 0 ? 1 : 0;
    if (edge != nullptr) *edge = hit;
    return i;
  }
  return -1;
}

int HINTS::LinkEdge(const VIEW_CONTEXT& view, const CONTOUR* outline, int32_t index, int secondEdge,
                    int32_t direction, int32_t* coordinate) const {
  const HintLinks* list = Links(direction);
  if (list == nullptr || index < 0 || index >= list->count) return 0;
  STEM values[16];
  if (!list->data[index].ToStem(outline, values, direction)) return 0;
  STEM stem;
  StemForView(view, &stem, values);
  // Here the edge is the stem's own, without the swap HitTestLink makes: for a link with second ==
  // -1, a nonzero secondEdge gives the node's coordinate.
  if (coordinate != nullptr) *coordinate = secondEdge ? stem.position + stem.width : stem.position;
  return 1;
}

// Takes positions from nodePoints instead of the outline, so each link gives a single stem and
// StemForView is not needed to reduce the masters to one.
int32_t HINTS::HitTestLinkPoints(const VIEW_CONTEXT& view, const SHORTPOINT* nodePoints, int32_t tolerance,
                                 const POINT& point, int32_t direction, int32_t* edge, int32_t* coordinate) const {
  const HintLinks* list = Links(direction);
  if ((view.flags & kViewHints) == 0 || list == nullptr) return -1;
  for (int32_t i = 0; i < list->count; ++i) {
    STEM stem;
    if (!list->data[i].ToStemFromPoints(nodePoints, &stem, direction)) continue;
    int32_t hit = view.StemEdgeHit(stem, point, direction, tolerance);
    if (hit < 0) continue;
    ReportStemEdge(stem, hit, edge, coordinate);
    return i;
  }
  return -1;
}

int HINTS::LinkEdgePoints(const VIEW_CONTEXT&, const SHORTPOINT* nodePoints, int32_t index, int secondEdge,
                          int32_t direction, int32_t* coordinate) const {
  const HintLinks* list = Links(direction);
  if (list == nullptr || index < 0 || index >= list->count) return 0;
  STEM stem;
  if (!list->data[index].ToStemFromPoints(nodePoints, &stem, direction)) return 0;
  if (coordinate != nullptr) *coordinate = secondEdge ? stem.position + stem.width : stem.position;
  return 1;
}

// map gives each old node its new number, or a negative value if it was removed; nodes outside the
// map count as removed.
void GLYPH::RemapNodes(const int32_t* map, int32_t mapCount) {
  if (maskFlag || map == nullptr) return;
  if (nodeCount == 0 && (components == nullptr || components->count == 0)) return;
  auto mapped = [map, mapCount](int32_t n) { return n >= 0 && n < mapCount ? map[n] : -1; };

  if (ttInstructions != nullptr && ttInstructionCount > 0) {
    int32_t keptNodes = 0;
    for (int32_t i = 0; i < mapCount; ++i) keptNodes += map[i] >= 0 ? 1 : 0;
    TTH_BASIC_INTERPRETER program;
    program.DecodeProgram(ttInstructions, ttInstructionCount, 0);
    // Backwards, so deleting a command does not shift those still to be visited.
    for (int32_t c = program.CommandCount() - 1; c >= 0; --c) {
      // Only a command that names a removed node goes; the others keep their hinting.
      TTH_COMMAND* command = program.Command(c);
      bool gone = false;
      for (int32_t j = 0; j < command->PointParameterCount() && j < command->parameterCount; ++j) {
        int32_t& p = command->parameters[j];
        if (p < 0) continue;  // "no point" stays
        // The two points after the last node move with the node count: with 10 old nodes of which
        // 8 are kept, 10 becomes 8 and 11 becomes 9. Higher numbers count as removed and take the
        // command with them.
        if (p >= mapCount && p - mapCount < 2) {
          p = keptNodes + (p - mapCount);  // the phantom points follow the outline
        } else if (mapped(p) < 0) {
          gone = true;
        } else {
          p = mapped(p);
        }
      }
      if (gone) program.DeleteCommand(c);
    }
    FreeBlock(&ttInstructions);
    ttInstructionCount = 0;
    ttInstructions = program.EncodeProgram(&ttInstructionCount);
  }

  if (highlightNode >= 0) {
    highlightNode = mapped(highlightNode);
    highlightPart = 0;
  }
  if (HighlightsNode()) markerIndex = mapped(markerIndex);
  ClearTrueTypeGlyph();

  if (hints == nullptr) return;
  for (int32_t i = 0; i < hints->program.count;) {
    HINTSTEP& step = hints->program.data[i];
    int32_t v = step.value;
    // Boundaries may be negative, as Emit writes them at a contour's end, so the number is mapped
    // without its sign and the sign is put back: with node 3 mapped to 2, -3 becomes -2.
    int32_t node = v < 0 ? -v : v;
    if (step.code != kStepGroup || v >= nodeCount) {
      ++i;
      continue;
    }
    int32_t to = mapped(node);
    if (to < 0) {
      hints->program.Remove(i, 1, false);
      continue;
    }
    step.value = v < 0 ? -to : to;
    ++i;
  }
  for (int32_t direction : {kHorizontal, kVertical}) {
    HintLinks*& list = LinksOf(*hints, direction);
    if (list == nullptr) continue;
    for (int32_t i = 0; i < list->count;) {
      HINT_LINK& link = list->data[i];
      // The ghost codes -1 and -2 name no node, so they neither drop the link nor get mapped.
      bool gone = mapped(link.first) < 0 || (link.second >= 0 && mapped(link.second) < 0);
      if (gone) {
        // Kept as an explicit stem where the outline still gives one.
        hints->UnlinkLink(this, i, direction);
        continue;
      }
      link.first = mapped(link.first);
      if (link.second >= 0) link.second = mapped(link.second);
      ++i;
    }
    if (list->count == 0) {
      delete list;
      list = nullptr;
    }
  }
}

}  // namespace fontlib
