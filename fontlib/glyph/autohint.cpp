// Stem finding: the outline's nearly straight pieces are collected per direction with a
// 256-bit map of the stretch they cover, merged when they lie within a small tolerance,
// and paired with the nearest opposite piece that covers the same stretch.
#include "fontlib/glyph/autohint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "fontlib/glyph/axis_lean.h"
#include "fontlib/glyph/coverage_bits.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/hint_groups.h"
#include "fontlib/glyph/view_context.h"
#include "fontlib/outline/contour.h"
#include "fontlib/outline/node.h"
#include "fontlib/outline/numeric.h"
#include "fontlib/outline/simple_iterator.h"
#include "fontlib/outline/to_curves.h"

namespace fontlib {

namespace {

// Everything found on one straight edge of a direction: AddToList merges pieces into it, and Pair
// matches two of them into a stem. The map records where along the edge there is outline, which
// the summed length alone can't tell.
struct HINT_SEGMENT {
  uint8_t coverage[kCoverageBits / 8] = {};
  // The coordinate across the edge: x for a vertical piece, y for a horizontal one.
  int32_t position = 0;
  // Signed sum of the merged runs. The sign is the direction of travel, and the two sides of a
  // stem are recognised by their opposite signs.
  int32_t length = 0;
  // The node of the piece merged last. With several masters MakeStem reads the edge's place in
  // each master from this node, not from position.
  int32_t node = 0;
};

// The maps are compared eight bytes at a time.
bool SharesCoverage(const HINT_SEGMENT& a, const HINT_SEGMENT& b) {
  uint64_t shared = 0;
  for (size_t i = 0; i < sizeof a.coverage; i += 8) {
    uint64_t x, y;
    // Copying into a uint64_t avoids reading a byte array through a wider pointer, which alignment
    // and aliasing rules forbid. The map's size must stay a multiple of eight bytes.
    std::memcpy(&x, a.coverage + i, 8);
    std::memcpy(&y, b.coverage + i, 8);
    shared |= x & y;
  }
  return shared != 0;
}

int SignOf(int32_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// The lists an analysis fills, kept by the thread from glyph to glyph: a font's glyphs are
// hinted one after another, and each would otherwise allocate every list anew.
struct AnalysisLists {
  std::vector<const NODE*> nodes;
  std::vector<int32_t> contourEnds;
  std::vector<HINT_ZONE> zones;
  std::vector<HINT_SEGMENT> horizontal, vertical;
  std::vector<std::pair<int32_t, int32_t>> ghosts;  // (node, zone)
  std::vector<STEM> collectedH, collectedV;         // 16 masters per stem

  // Clearing a vector keeps its capacity, so the next glyph reuses the memory the last one needed.
  AnalysisLists& Cleared() {
    nodes.clear();
    contourEnds.clear();
    zones.clear();
    horizontal.clear();
    vertical.clear();
    ghosts.clear();
    collectedH.clear();
    collectedV.clear();
    return *this;
  }
};

// There is one set of lists per thread, and asking for it empties it. Two Analysis objects must
// therefore not be alive on the same thread at once: the second would wipe the lists of the first.
AnalysisLists& ClearedListsOfThread() {
  thread_local AnalysisLists lists;
  return lists.Cleared();
}

// One analysis of one master, for a single Run: the constructor empties the lists, and Run appends
// to them. It keeps pointers to the glyph's nodes, so the outline must not change between
// construction and the end of Run. Only the hint record is written.
class Analysis {
 public:
  Analysis(GLYPH* glyph, int32_t master, const HINT_ZONE* zones, int32_t zoneCount, int32_t unitsPerEm,
           const AUTOHINT_PARAMS& params)
      : g_(*glyph), m_(master), params_(params), unitsPerEm_(unitsPerEm) {
    // The node table comes first because MeasureBox reads nodes through it, and the fit below
    // needs the measured box.
    TableNodes();
    // Twelve thousandths of the em, cut to a whole number: 12 for 1000 units, 24 for 2048. The
    // product is formed in 64 bits so that a large em can't overflow it.
    tolerance_ = static_cast<int32_t>(int64_t{unitsPerEm} * 12 / 1000);
    for (int32_t i = 0; i < zoneCount; ++i) {
      // Two places are held back for the zones Run adds for the bottom and top of the glyph's own
      // box.
      if (zones_.size() >= kMostZones - 2) {
        capped_ |= kAutohintZonesCapped;
        break;
      }
      zones_.push_back(zones[i]);
    }
    MeasureBox();
    // Fits the glyph's box to a square of 256, giving a scale and offset per axis. They turn font
    // units into places in the coverage maps, so all pieces of one direction are measured on the
    // same ruler.
    fit_.Fit(RECT(0, 0, 256, 256), RECT(left_, bottom_, right_, top_), 0, 0x40, 0, 0, 1.0);
  }

  void Run(int replaceHints);
  int32_t Capped() const { return capped_; }

 private:
  // Truncated toward zero; stored limits too large for the em saturate.
  int32_t Units(double thousandths) const { return DoubleToInt32(unitsPerEm_ / 1000.0 * thousandths); }
  // There is no range check: the number must lie from 0 to nodeCount - 1.
  const NODE* N(int32_t node) const { return nodes_[static_cast<size_t>(node)]; }
  // Point 0 is where the node ends; for a cubic, points 1 and 2 are its control points.
  SHORTPOINT P(int32_t node, int32_t point) const { return N(node)->Point(g_.masters, m_, point); }
  int32_t ContourEnd(int32_t node) const { return contourEnds_[static_cast<size_t>(node)]; }
  void TableNodes();
  void MeasureBox();
  void AddSegment(SHORTPOINT p0, SHORTPOINT p1, int32_t node, int kind, bool extreme);
  void AddToList(std::vector<HINT_SEGMENT>* list, int32_t position, int32_t a, int32_t b, int32_t node);
  bool IsExtremeJoin(SHORTPOINT before, SHORTPOINT at, SHORTPOINT after, SHORTPOINT farBefore, SHORTPOINT farAfter) const;
  void Walk();
  void CloseContour(int32_t start, int kind);
  void Pair(std::vector<HINT_SEGMENT>& list, int32_t direction);
  int Classify(const HINT_SEGMENT& a, const HINT_SEGMENT& b, int32_t direction) const;
  int32_t Partner(const std::vector<HINT_SEGMENT>& list, int32_t i, int32_t from, int step) const;
  int32_t SameDirection(const std::vector<HINT_SEGMENT>& list, int32_t i, int step) const;
  void MakeStem(const HINT_SEGMENT& a, const HINT_SEGMENT& b, int32_t direction);
  void AddStem(int32_t direction, STEM* values);
  void AddGhosts();

  GLYPH& g_;
  // This must stay declared before the references below. Members are initialised in declaration
  // order, and those references bind to lists inside this one.
  AnalysisLists& lists_ = ClearedListsOfThread();
  // The outline's nodes and the last node of each one's contour, found once: the walk asks
  // for them by number at every node.
  std::vector<const NODE*>& nodes_ = lists_.nodes;
  std::vector<int32_t>& contourEnds_ = lists_.contourEnds;
  int32_t m_;
  AUTOHINT_PARAMS params_;
  int32_t unitsPerEm_;
  int32_t tolerance_ = 12;
  std::vector<HINT_ZONE>& zones_ = lists_.zones;
  int32_t left_ = 0, bottom_ = 0, right_ = 0, top_ = 0;
  BOX_SCALE fit_;
  // AddSegment sets the scale and offset for the axis a piece runs along just before AddToList
  // reads them.
  double scale_ = 1.0;
  int32_t offset_ = 0;
  std::vector<HINT_SEGMENT>& horizontal_ = lists_.horizontal;
  std::vector<HINT_SEGMENT>& vertical_ = lists_.vertical;
  std::vector<std::pair<int32_t, int32_t>>& ghosts_ = lists_.ghosts;
  std::vector<STEM>& collectedH_ = lists_.collectedH;
  std::vector<STEM>& collectedV_ = lists_.collectedV;
  // Upper limits, in stems, for the two collected tables. Run sets them once the existing stems
  // are known and before any stem is added.
  size_t roomH_ = 0, roomV_ = 0;
  int32_t capped_ = 0;
};

void Analysis::TableNodes() {
  const auto count = static_cast<size_t>(std::max(g_.nodeCount, 0));
  nodes_.resize(count);
  contourEnds_.resize(count);
  // One walk along the block: no node index is needed.
  const NODE* node = count > 0 ? g_.GetNode(0) : nullptr;
  for (size_t i = 0; i < count; ++i) {
    nodes_[i] = node;
    // The last node is not asked for its successor, as that would step past the end of the block.
    if (i + 1 < count) node = node->Next(g_.masters);
  }
  // A contour ends just before the next move node, the last one at the outline's end.
  int32_t end = g_.nodeCount - 1;
  // Going backward, each node takes the end known so far, and a move node sets the end for the
  // contour before it. With moves at 0 and 4 in 7 nodes, nodes 6 to 4 get 6 and nodes 3 to 0 get
  // 3.
  for (size_t i = count; i-- > 0;) {
    contourEnds_[i] = end;
    if (nodes_[i]->GetType() == kNodeMove) end = static_cast<int32_t>(i) - 1;
  }
}

void Analysis::MeasureBox() {
  BOX box;
  for (int32_t i = 0; i < g_.nodeCount; ++i) {
    const NODE* node = N(i);
    // Control points count too, so the box can be larger than the drawn curve. Walk compares end
    // points with its bottom and top, and a curve without a node at its extreme may match neither.
    for (int p = 0; p < node->PointCount(); ++p) box.Extend(node->Point(g_.masters, m_, p));
  }
  if (box.IsEmpty()) box.SetCorners(0, 0, 0, 0);
  left_ = box.min.x;
  bottom_ = box.min.y;
  right_ = box.max.x;
  top_ = box.max.y;
}

// Joins a piece to the first entry of the same direction of travel nearer than the tolerance, or
// starts a new one. With a tolerance of 12, a run of 200 at 108 joins an entry of length 300 at
// 100: the position stays 100 and the length becomes 500. At 112 it would start its own entry.
void Analysis::AddToList(std::vector<HINT_SEGMENT>* list, int32_t position, int32_t a, int32_t b, int32_t node) {
  HINT_SEGMENT* target = nullptr;
  for (HINT_SEGMENT& s : *list) {
    if (s.length != 0 && std::abs(s.position - position) < tolerance_ && SignOf(s.length) == SignOf(b - a)) {
      target = &s;
      break;
    }
  }
  if (target == nullptr) {
    list->push_back(HINT_SEGMENT());
    target = &list->back();
    target->position = position;
  } else if (std::abs(target->length) < std::abs(b - a)) {
    // The longer side decides the place of the edge. The new run is compared with the length
    // gathered so far, not with the longest single piece in it.
    target->position = position;
  }
  int32_t s = RoundToInt(a * scale_) + offset_, e = RoundToInt(b * scale_) + offset_;
  // Only the map needs ordered ends; the length added below is taken from a and b and keeps its
  // sign.
  if (s > e) std::swap(s, e);
  // The piece's ends are left out; a piece that covers no more than them marks nothing.
  ++s;
  --e;
  // Places 10 and 12 have by now shrunk to 11 and 11 and mark nothing, while 10 and 13 become 11
  // and 12 and are marked. An entry with an empty map can't be paired, since SharesCoverage finds
  // no common bit.
  if (s < e) MarkCoverage(target->coverage, s, e);
  target->length += b - a;
  target->node = node;
}

// Sorts a piece into the vertical or horizontal list, or drops it if it leans too much. The kind
// says which end lies on the edge: 0 a straight line with both ends on it, 1 a curve's tangent
// leaving p0, 2 a tangent arriving at p1.
void Analysis::AddSegment(SHORTPOINT p0, SHORTPOINT p1, int32_t node, int kind, bool extreme) {
  if (p0.IsEqual(p1)) return;
  // A piece whose run along each axis is at least a tenth of |dx| + |dy| leans more than
  // 0.08 of its length from both axes: it is no stem edge, known without the square root.
  const int32_t ax = std::abs(p1.x - p0.x), ay = std::abs(p1.y - p0.y);
  // For example, a run of 12 by 100 is dropped, as 120 and 1000 both reach 112. A run of 9 by 100
  // gives 90 against 109 and goes on to the exact test.
  if (10 * ax >= ax + ay && 10 * ay >= ax + ay) return;
  // A tangent stands for a flat part of a curve and is lengthened away from its on-curve end, more
  // so at an extreme. From 100 to 200, kind 1 ends at 230, or at 330 when extreme; kind 2 starts
  // at 70, or at -30.
  double stretch = extreme ? 2.3 : 1.3;
  int32_t x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y;
  if (LeansLessFromAxis(ax, ay)) {
    int32_t position = kind == 0 ? (x0 + x1) / 2 : (kind == 1 ? x0 : x1);
    if (kind == 1) y1 = y0 + RoundToInt((y1 - y0) * stretch);
    if (kind == 2) y0 = y1 - RoundToInt((y1 - y0) * stretch);
    scale_ = fit_.yScale;
    offset_ = fit_.yOffset;
    AddToList(&vertical_, position, y0, y1, node);
  } else if (LeansLessFromAxis(ay, ax)) {
    int32_t position = kind == 0 ? (y0 + y1) / 2 : (kind == 1 ? y0 : y1);
    if (kind == 1) x1 = x0 + RoundToInt((x1 - x0) * stretch);
    if (kind == 2) x0 = x1 - RoundToInt((x1 - x0) * stretch);
    scale_ = fit_.xScale;
    offset_ = fit_.xOffset;
    // Only exactly level pieces are checked against zones. The first zone that holds the height
    // wins, edges included, so the caller's zones come before the two Run appended.
    if (ay == 0) {
      for (size_t z = 0; z < zones_.size(); ++z) {
        // A zone's width may be negative, so its edges are put in order before the comparison.
        int32_t lo = std::min<int32_t>(zones_[z].position, zones_[z].position + zones_[z].width);
        int32_t hi = std::max<int32_t>(zones_[z].position, zones_[z].position + zones_[z].width);
        if (position >= lo && position <= hi) {
          ghosts_.emplace_back(node, static_cast<int32_t>(z));
          break;
        }
      }
    }
    AddToList(&horizontal_, position, x0, x1, node);
  }
}

// Tells whether two cubics meet at a flat extreme. The join must be nearly straight, its
// neighbouring control points exactly level or upright, and both far control points on the same
// side. With neighbours (0,0) and (100,0) around (50,0), far points at y -30 and -30 give an
// extreme; -30 and 30 are a curve passing through, and give none.
bool Analysis::IsExtremeJoin(SHORTPOINT before, SHORTPOINT at, SHORTPOINT after, SHORTPOINT farBefore,
                             SHORTPOINT farAfter) const {
  int32_t u1x = at.x - before.x, u1y = at.y - before.y, u2x = after.x - at.x, u2y = after.y - at.y;
  // The products are formed as doubles because two large coordinate differences could overflow 32
  // bits.
  double cross = static_cast<double>(u1x) * u2y - static_cast<double>(u1y) * u2x;
  if (!(2 * std::fabs(cross) < std::abs(u1x) + std::abs(u1y) + std::abs(u2x) + std::abs(u2y))) return false;
  int32_t dx = after.x - before.x, dy = after.y - before.y;
  if (dx == 0 && dy != 0) return SignOf(at.x - farBefore.x) == SignOf(at.x - farAfter.x);
  if (dy == 0 && dx != 0) return SignOf(at.y - farBefore.y) == SignOf(at.y - farAfter.y);
  return false;
}

// Adds the side from the contour's last point back to its move node. If the outline already
// returns to its start, the two points are equal and AddSegment drops the piece.
void Analysis::CloseContour(int32_t start, int kind) {
  SHORTPOINT prev = P(ContourEnd(start), 0);
  AddSegment(prev, P(start, 0), start, kind, false);
}

// Goes through the nodes once, handing straight sides and curve tangents to AddSegment and noting
// nodes at the box's bottom or top as ghost candidates.
void Analysis::Walk() {
  int32_t start = -1;
  bool skipping = false, afterQuadratic = false;
  for (int32_t i = 0; i < g_.nodeCount; ++i) {
    const NODE* node = N(i);
    int type = node->GetType();
    if (type == kNodeMove) {
      // The previous contour is closed before its skipping state is replaced by that of the new
      // one.
      if (start >= 0 && !skipping) CloseContour(start, afterQuadratic ? 2 : 0);
      skipping = (node->Flags() & kNodeMark) != 0;
    }
    // The move node of a skipped path still counts as a ghost candidate.
    if (skipping && type != kNodeMove) continue;
    SHORTPOINT p = P(i, 0);
    // The indexes rely on Run having appended the bottom and then the top zone as the last two
    // entries.
    if (p.y == bottom_) ghosts_.emplace_back(i, static_cast<int32_t>(zones_.size()) - 2);
    if (p.y == top_) ghosts_.emplace_back(i, static_cast<int32_t>(zones_.size()) - 1);
    if (skipping) continue;
    if (type == kNodeMove) {
      start = i;
      afterQuadratic = false;
    }
    // A move node draws nothing, and node 0 has no predecessor to start a piece from.
    if (type == kNodeMove || i == 0) continue;
    SHORTPOINT prev = P(i - 1, 0);
    if (type == kNodeLine) {
      // A quadratic node's point is treated as a control point, so a line that follows one is a
      // tangent arriving at its own end. AutohintGlyph turns quadratics into cubics only for a
      // single master, so these cases serve glyphs with several.
      AddSegment(prev, p, i, afterQuadratic ? 2 : 0, false);
      afterQuadratic = false;
    } else if (type == kNodeQuadratic) {
      AddSegment(prev, p, i, 1, false);
      afterQuadratic = true;
    } else if (type == kNodeCubic) {
      SHORTPOINT c1 = P(i, 1), c2 = P(i, 2);
      bool startExtreme = false;
      const NODE* before = N(i - 1);
      if (before->GetType() == kNodeCubic) {
        startExtreme = IsExtremeJoin(P(i - 1, 2), prev, c1, P(i - 1, 1), c2);
      }
      // The leaving tangent belongs to the node before, whose end point lies on the edge. MakeStem
      // reads that point in the other masters.
      AddSegment(prev, c1, i - 1, 1, startExtreme);
      bool endExtreme = false;
      int32_t next = i + 1;
      bool last = i == ContourEnd(i);
      if (last) {
        // After a contour's last node the curve goes on with the first node behind the move, but
        // only if start and end coincide in every master. Otherwise there is no join to test.
        next = start + 1;
        bool closes = next <= i && !(N(start)->Flags() & kNodeMark);
        for (int32_t k = 0; closes && k < g_.masters; ++k) {
          closes = N(start)->Point(g_.masters, k, 0).IsEqual(node->Point(g_.masters, k, 0));
        }
        if (!closes) next = -1;
      }
      if (next >= 0 && next < g_.nodeCount && N(next)->GetType() == kNodeCubic) {
        endExtreme = IsExtremeJoin(c2, p, P(next, 1), c1, P(next, 2));
      }
      AddSegment(c2, p, i, 2, endExtreme);
      afterQuadratic = false;
    }
  }
  // No move node follows the last contour to close it, so that happens here. A contour of a lone
  // move node has no side to add.
  if (start >= 0 && !skipping && ContourEnd(start) > start) CloseContour(start, 0);
}

// Finds the next entry after `from` that runs opposite to entry i and shares part of its stretch.
// As the list is sorted by position, the first hit is the nearest. Starting from `from` rather
// than i lets Pair go on past a partner that was too near. An empty list gives -1.
int32_t Analysis::Partner(const std::vector<HINT_SEGMENT>& list, int32_t i, int32_t from, int step) const {
  auto count = static_cast<int32_t>(list.size());
  if (step > 0 && (from < 0 || from >= count - 1)) return -1;
  if (step < 0 && (from <= 0 || from > count - 1)) return -1;
  for (int32_t k = from + step; k >= 0 && k < count; k += step) {
    if (SignOf(list[static_cast<size_t>(k)].length) != SignOf(list[static_cast<size_t>(i)].length) &&
        SharesCoverage(list[static_cast<size_t>(k)], list[static_cast<size_t>(i)])) {
      return k;
    }
  }
  return -1;
}

int32_t Analysis::SameDirection(const std::vector<HINT_SEGMENT>& list, int32_t i, int step) const {
  for (int32_t k = i + step; k >= 0 && k < static_cast<int32_t>(list.size()); k += step) {
    if (SignOf(list[static_cast<size_t>(k)].length) == SignOf(list[static_cast<size_t>(i)].length)) return k;
  }
  return -1;
}

// Gives 0 for a stem, 1 when the edges are too close and a farther partner may fit, and 2 when
// they are too far apart, so that going farther can't help.
int Analysis::Classify(const HINT_SEGMENT& a, const HINT_SEGMENT& b, int32_t direction) const {
  bool vertical = direction == kVertical;
  int32_t maxWidth = Units(vertical ? params_.vMaxStemWidth : params_.hMaxStemWidth);
  int32_t minWidth = Units(vertical ? params_.vMinStemWidth : params_.hMinStemWidth);
  double ratio = vertical ? params_.vMaxWidthRatio : params_.hMaxWidthRatio;
  int32_t c = std::abs(a.position - b.position);
  int32_t e = std::max(std::abs(a.length), std::abs(b.length));
  if (c > maxWidth) return 2;
  if (c < minWidth) return 1;
  // The quotient is a whole number. With a ratio of 1.5 and a longer side of 100, a width of 190
  // counts as 1 and passes, while 200 counts as 2 and fails.
  if (e > 0 && c / e > ratio) return 2;
  return 0;
}

// Stores a stem in the glyph, making the hint record if there is none, and notes it in the
// collected table that AddGhosts searches. `values` must hold 16 entries, as a whole row is
// copied.
void Analysis::AddStem(int32_t direction, STEM* values) {
  if (g_.hints == nullptr) g_.hints = new HINTS(g_.masters);
  // The two passes of Pair often find the same stem from either side; the second find ends here.
  if (g_.hints->FindStem(direction, values) >= 0) return;
  g_.hints->Stems(direction)->Append(values, 1);
  std::vector<STEM>& collected = direction == kHorizontal ? collectedH_ : collectedV_;
  size_t room = direction == kHorizontal ? roomH_ : roomV_;
  // The collected table has a fixed room; stems beyond it are still stored in the glyph.
  if (collected.size() / 16 < room) {
    collected.insert(collected.end(), values, values + 16);
  } else {
    capped_ |= kAutohintStemsCapped;
  }
}

void Analysis::MakeStem(const HINT_SEGMENT& a, const HINT_SEGMENT& b, int32_t direction) {
  STEM values[16];
  for (int32_t k = 0; k < 16; ++k) values[k] = STEM{0, 0};
  for (int32_t k = 0; k < g_.masters; ++k) {
    int32_t pa, pb;
    // A single master uses the merged position, which follows the longer pieces. With several,
    // each master's place comes from the nodes, since positions were measured only in the analysed
    // one.
    if (g_.masters == 1) {
      pa = a.position;
      pb = b.position;
    } else {
      SHORTPOINT na = N(a.node)->Point(g_.masters, k, 0), nb = N(b.node)->Point(g_.masters, k, 0);
      pa = direction == kVertical ? na.x : na.y;
      pb = direction == kVertical ? nb.x : nb.y;
    }
    values[k] = STEM{LowShort(pa), LowShort(pb - pa)};
    bool ghostWidth = values[k].width == kGhostTopWidth || values[k].width == kGhostBottomWidth;
    // Pair's downward pass hands over the higher edge first, which gives a negative width.
    // Horizontal widths equal to a ghost value are kept, because there the negative number marks a
    // single edge and not a reversed stem.
    if (values[k].width < 0 && (direction == kVertical || !ghostWidth)) values[k].Reverse();
  }
  AddStem(direction, values);
}

// Goes through the sorted entries upward and then downward, moving between entries of the same
// direction of travel. For edges at 0, 50, 200 and 250 with alternating directions and enough
// common stretch, it finds 0 to 50 and 200 to 250 upward, then the same two again downward.
void Analysis::Pair(std::vector<HINT_SEGMENT>& list, int32_t direction) {
  for (int step : {1, -1}) {
    auto count = static_cast<int32_t>(list.size());
    int32_t i = step > 0 ? 0 : count - 1;
    int32_t j = Partner(list, i, i, step);
    while (j >= 0 && (step > 0 ? i < count - 1 : i > 0)) {
      int result = Classify(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)], direction);
      if (result == 1) {
        // Too narrow: entry i stays and the search continues beyond the rejected partner.
        j = Partner(list, i, j, step);
        continue;
      }
      if (result == 0) MakeStem(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)], direction);
      i = SameDirection(list, i, step);
      if (i < 0) break;
      j = Partner(list, i, i, step);
    }
  }
}

// Gives a lone edge in a zone a ghost stem, unless a collected horizontal stem already has an edge
// at that height. A top ghost added here joins the table while there is room, so further nodes at
// its height are passed over.
void Analysis::AddGhosts() {
  for (const auto& [node, zone] : ghosts_) {
    int32_t y = P(node, 0).y;
    bool onEdge = false;
    for (size_t s = 0; s + 16 <= collectedH_.size() && !onEdge; s += 16) {
      const STEM& st = collectedH_[s + static_cast<size_t>(m_)];
      onEdge = st.position == y || st.position + st.width == y;
    }
    if (onEdge) continue;
    // The sign of the zone's width tells its side, which is why Run gives the box's bottom zone
    // width 1 and its top zone width -1.
    bool top = zones_[static_cast<size_t>(zone)].width <= 0;
    STEM values[16];
    for (int32_t k = 0; k < 16; ++k) values[k] = STEM{0, 0};
    for (int32_t k = 0; k < g_.masters; ++k) {
      int32_t yk = N(node)->Point(g_.masters, k, 0).y;
      values[k] = top ? STEM{LowShort(yk), kGhostTopWidth} : STEM{LowShort(yk + 21), kGhostBottomWidth};
    }
    AddStem(kHorizontal, values);
  }
}

// The order matters: existing stems are collected before new ones are added, entries are filtered
// and sorted before pairing, and ghosts come last because they depend on the stems found.
void Analysis::Run(int replaceHints) {
  if (replaceHints && g_.hints != nullptr) {
    g_.hints->horizontal->Clear();
    g_.hints->vertical->Clear();
    delete g_.hints->horizontalLinks;
    delete g_.hints->verticalLinks;
    // AddStem and CollectStems use this record again, so the deleted lists must not stay
    // reachable.
    g_.hints->horizontalLinks = g_.hints->verticalLinks = nullptr;
    g_.hints->ClearProgram();
  }
  if (g_.nodeCount == 0) return;
  zones_.push_back(HINT_ZONE{LowShort(bottom_), 1});
  zones_.push_back(HINT_ZONE{LowShort(top_), -1});
  // When hints are kept, their stems, including those given by links, enter the tables so that no
  // ghost is placed on an edge they already hold.
  if (g_.hints != nullptr) CollectStems(*g_.hints, &g_, &collectedH_, &collectedV_, nullptr, false);
  auto room = [this](const std::vector<STEM>& existing) {
    // Each node adds room for two stems: 40 existing stems and 30 nodes give 100, as long as the
    // fixed maximum is not lower.
    return static_cast<size_t>(std::min<int64_t>(kMostCollectedStems, static_cast<int64_t>(existing.size() / 16) + 2 * g_.nodeCount));
  };
  roomH_ = room(collectedH_);
  roomV_ = room(collectedV_);
  Walk();
  auto shortPieces = [](int32_t minimum) {
    return [minimum](const HINT_SEGMENT& s) { return std::abs(s.length) < minimum; };
  };
  // The limit is applied to merged lengths after the walk, so several short pieces along one edge
  // can pass together where each alone would not.
  vertical_.erase(std::remove_if(vertical_.begin(), vertical_.end(), shortPieces(Units(params_.vMinPieceLength))), vertical_.end());
  horizontal_.erase(std::remove_if(horizontal_.begin(), horizontal_.end(), shortPieces(Units(params_.hMinPieceLength))), horizontal_.end());
  auto byPosition = [](const HINT_SEGMENT& a, const HINT_SEGMENT& b) { return a.position < b.position; };
  std::sort(vertical_.begin(), vertical_.end(), byPosition);
  std::sort(horizontal_.begin(), horizontal_.end(), byPosition);
  Pair(vertical_, kVertical);
  Pair(horizontal_, kHorizontal);
  AddGhosts();
  if (g_.hints != nullptr) {
    g_.hints->vertical->Compact(true);
    g_.hints->horizontal->Compact(true);
  }
}

}  // namespace

// Lists explicit stems and links resolved to stems as flat rows, those of `other` before those of
// `hints`, and within a record the stems before the links. Program steps name stems by row number
// in HasConflictingHints, so this order must be kept.
void CollectStems(const HINTS& hints, const GLYPH* glyph, std::vector<STEM>* horizontal,
                  std::vector<STEM>* vertical, const HINTS* other, bool normalise, int32_t rowWidth) {
  const auto width = static_cast<size_t>(std::clamp(rowWidth, 1, 16));
  horizontal->clear();
  vertical->clear();
  const CONTOUR* outline = glyph;
  // Links are resolved on the mask outline while the glyph's mask flag is set and a mask exists.
  if (glyph != nullptr && glyph->maskFlag && glyph->mask != nullptr) outline = glyph->mask;
  for (int32_t direction : {kHorizontal, kVertical}) {
    std::vector<STEM>* out = direction == kHorizontal ? horizontal : vertical;
    // A row of `width` values, the masters' first and zeros after them (which normalising
    // leaves as they are), written in place: the rows are made all at once, as many as there are
    // stems and links, and those of links that give no stem are dropped at the end.
    size_t rows = 0;
    for (const HINTS* record : {other, &hints}) {
      if (record == nullptr) continue;
      rows += static_cast<size_t>(record->Stems(direction)->count);
      const HintLinks* links = record->Links(direction);
      if (glyph != nullptr && links != nullptr) rows += static_cast<size_t>(links->count);
    }
    // The vector was cleared above, so every row starts as zeros. Its size is final while rows are
    // written, and the row pointers in `add` stay valid.
    out->resize(width * rows, STEM{0, 0});
    size_t used = 0;
    auto add = [&](const STEM* values, int32_t masters) {
      STEM* row = out->data() + used;
      used += width;
      // With 2 masters and a width of 16, two values are written and fourteen stay zero; masters
      // beyond the width are left out.
      const int32_t given = std::clamp(masters, 0, static_cast<int32_t>(width));
      std::copy(values, values + given, row);
      for (int32_t m = 0; normalise && m < given; ++m) {
        STEM& s = row[m];
        bool ghost =
            direction == kHorizontal && (s.width == kGhostTopWidth || s.width == kGhostBottomWidth);
        if (s.width < 0 && !ghost) s.Reverse();
      }
    };
    for (const HINTS* record : {other, &hints}) {
      if (record == nullptr) continue;
      const HINTS_STEMS* stems = record->Stems(direction);
      for (int32_t i = 0; i < stems->count; ++i) add(stems->Get(i), record->masters);
      const HintLinks* links = record->Links(direction);
      if (glyph == nullptr || links == nullptr) continue;
      for (int32_t i = 0; i < links->count; ++i) {
        STEM values[16];
        // A link that can't be resolved takes no row, so the rows in use stay contiguous.
        if (links->data[i].ToStem(outline, values, direction)) add(values, outline->masters);
      }
    }
    out->resize(used);
  }
}

namespace {

// A direction's stems as rows of per-master values, `stride` values apart.
struct StemRows {
  // A view only: the list or vector it points into must outlive it.
  const STEM* data = nullptr;
  size_t stride = 16;
  size_t count = 0;
  const STEM* Row(size_t i) const { return data + i * stride; }
};

struct Interval {
  int32_t low, high;
};

// Whether two of the chosen rows meet (touching counts) in one of the first `masters`
// masters. Per master the intervals are sorted by their low edge; one meets an earlier one
// exactly when it starts at or below the highest edge reached so far. So the work is
// n log n, never the n squared of comparing every pair.
bool AnyTwoMeet(const StemRows& rows, const int32_t* chosen, size_t n, int32_t masters,
                std::vector<Interval>* scratch) {
  if (n < 2) return false;
  constexpr size_t kOnStack = 64;
  Interval onStack[kOnStack];
  Interval* intervals = onStack;
  if (n > kOnStack) {
    // The caller's scratch vector keeps its size between calls, so a program with many large
    // groups need not allocate for each.
    scratch->resize(n);
    intervals = scratch->data();
  }
  for (int32_t m = 0; m < masters; ++m) {
    for (size_t i = 0; i < n; ++i) {
      const STEM& s = rows.Row(chosen != nullptr ? static_cast<size_t>(chosen[i]) : i)[m];
      const int32_t a = s.position, b = s.position + s.width;
      // Ghost stems have negative widths, so the edges are ordered here and no row has to be
      // normalised beforehand.
      intervals[i] = a < b ? Interval{a, b} : Interval{b, a};
    }
    std::sort(intervals, intervals + n, [](const Interval& x, const Interval& y) { return x.low < y.low; });
    int32_t reached = intervals[0].high;
    for (size_t i = 1; i < n; ++i) {
      // Intervals 0 to 50 and 50 to 80 meet, since 50 is not above 50; 0 to 50 and 51 to 80 do
      // not.
      if (intervals[i].low <= reached) return true;
      reached = std::max(reached, intervals[i].high);
    }
  }
  return false;
}

// The stem numbers of one group, on the stack unless the group is large.
class GroupStems {
 public:
  void push_back(int32_t value) {
    if (count_ < kOnStack) {
      onStack_[count_++] = value;
      return;
    }
    // The 65th number moves the first 64 into the vector, so that data() can always return one
    // contiguous array.
    if (spill_.empty()) spill_.assign(onStack_, onStack_ + kOnStack);
    spill_.push_back(value);
    ++count_;
  }
  const int32_t* data() const { return count_ <= kOnStack ? onStack_ : spill_.data(); }
  size_t size() const { return count_; }
  void clear() {
    count_ = 0;
    // The spill must be emptied with the count: push_back takes an empty spill as the sign to copy
    // the stack part over.
    spill_.clear();
  }

 private:
  static constexpr size_t kOnStack = 64;
  int32_t onStack_[kOnStack];
  size_t count_ = 0;
  std::vector<int32_t> spill_;
};

bool HasLinks(const HINTS& h) {
  return (h.horizontalLinks != nullptr && h.horizontalLinks->count > 0) ||
         (h.verticalLinks != nullptr && h.verticalLinks->count > 0);
}

}  // namespace

// Gives 1 when stems in force together overlap or touch in some master. Without a program that
// means all stems of a direction; with one, only those within a group. For steps H0, H1, group,
// H2, stems 0 and 1 are compared, while 2 stands alone.
int HasConflictingHints(const GLYPH* glyph) {
  if (glyph == nullptr || glyph->hints == nullptr) return 0;
  const HINTS& h = *glyph->hints;
  // Without a program every stem of a direction is in force at once, and one stem alone
  // meets no other.
  if (h.program.count == 0 && !HasLinks(h) && h.horizontal->count < 2 && h.vertical->count < 2) return 0;
  const int32_t masters = std::clamp(h.masters, 0, 16);
  StemRows rows[3];  // by step code: 1 horizontal, 2 vertical
  std::vector<STEM> hs, vs;
  const HINTS_STEMS* hList = h.horizontal;
  const HINTS_STEMS* vList = h.vertical;
  // The lists are read in place only if each entry holds at least as many values as there are
  // masters to compare.
  if (!HasLinks(h) && hList != nullptr && vList != nullptr && masters <= hList->itemsPerEntry &&
      masters <= vList->itemsPerEntry) {
    // Only explicit stems: their lists are read where they are.
    rows[kStepHorizontal] = {hList->data, static_cast<size_t>(hList->itemsPerEntry), static_cast<size_t>(hList->count)};
    rows[kStepVertical] = {vList->data, static_cast<size_t>(vList->itemsPerEntry), static_cast<size_t>(vList->count)};
  } else {
    CollectStems(h, glyph, &hs, &vs, nullptr, false);
    rows[kStepHorizontal] = {hs.data(), 16, hs.size() / 16};
    rows[kStepVertical] = {vs.data(), 16, vs.size() / 16};
  }
  std::vector<Interval> scratch;
  if (h.program.count == 0) {
    return AnyTwoMeet(rows[kStepHorizontal], nullptr, rows[kStepHorizontal].count, masters, &scratch) ||
           AnyTwoMeet(rows[kStepVertical], nullptr, rows[kStepVertical].count, masters, &scratch);
  }
  // With a program, only stems in force together can conflict: those of one group.
  GroupStems inForce[3];
  auto groupConflicts = [&]() {
    for (int16_t code : {kStepHorizontal, kStepVertical}) {
      const size_t n = inForce[code].size();
      if (n >= 2 && AnyTwoMeet(rows[code], inForce[code].data(), n, masters, &scratch)) return true;
      inForce[code].clear();
    }
    return false;
  };
  for (int32_t i = 0; i < h.program.count; ++i) {
    const int16_t code = h.program.data[i].code;
    const int32_t value = h.program.data[i].value;
    if (code == kStepGroup) {
      // A group step ends the group before it, so that one is tested and emptied first. Stems
      // named before the first group step form a group as well.
      if (groupConflicts()) return 1;
      continue;
    }
    if (code != kStepHorizontal && code != kStepVertical) continue;
    // A step naming a stem that doesn't exist is ignored.
    if (value < 0 || static_cast<size_t>(value) >= rows[code].count) continue;
    inForce[code].push_back(value);
  }
  // No group step follows the last group, so it is tested here.
  return groupConflicts() ? 1 : 0;
}

// Hints one master's outline and gives back the flags for limits that were reached; 0 also stands
// for a null glyph or one with too many nodes, which is left untouched. A master number outside
// the range is moved to the nearest valid one.
int32_t AutohintGlyph(GLYPH* glyph, int32_t master, const HINT_ZONE* zones, int32_t zoneCount,
                      int32_t unitsPerEm, const AUTOHINT_PARAMS& params, int replaceHints, bool counterclockwise) {
  if (glyph == nullptr || glyph->nodeCount > kMostAutohintNodes) return 0;
  if (master >= glyph->masters) master = glyph->masters - 1;
  if (master < 0) master = 0;
  // A quadratic outline is hinted on its cubic form and a clockwise one in reversed form;
  // either is given back as it was, with the new hints.
  std::unique_ptr<GLYPH> original;
  bool quadratic = glyph->HasQuadratic() && glyph->masters == 1;
  bool clockwise = !counterclockwise && glyph->GetOuterDirection(master) != 0;
  if (quadratic || clockwise) {
    original = std::make_unique<GLYPH>(glyph->masters);
    original->Assign(glyph);
  }
  if (quadratic) {
    // The cubic form is built in a separate contour, because the glyph is being read during the
    // conversion. Only its contour part is then replaced, so its hints stay in place for the
    // analysis.
    CONTOUR cubic(1);
    SIMPLE_ITERATOR rebuild(&cubic);
    TO_CURVES_ITERATOR convert(&rebuild, glyph);
    glyph->Iterate(&convert, 0, 0, 0);
    glyph->CONTOUR::Assign(&cubic);
    clockwise = glyph->GetOuterDirection(master) != 0;
  }
  if (clockwise) glyph->Reverse(nullptr);
  // Built only after converting and reversing, since it stores pointers to the nodes as they are
  // now.
  Analysis analysis(glyph, master, zones, zoneCount, unitsPerEm, params);
  analysis.Run(replaceHints);
  if (original) {
    if (glyph->hints != nullptr) {
      if (original->hints == nullptr) original->hints = new HINTS(glyph->masters);
      // The new hints go into the saved copy first, so that assigning the copy back restores the
      // outline without losing them.
      original->hints->Assign(glyph->hints);
    } else {
      delete original->hints;
      original->hints = nullptr;
    }
    glyph->Assign(original.get());
  }
  // The groups are made on the outline as it is given back: they are keyed by its nodes.
  const bool conflicting = HasConflictingHints(glyph);
  if (conflicting) HINT_GROUP_BUILDER(glyph).Build();
  // Both flags are cleared first, so a glyph left without hints doesn't keep an old state. At most
  // one of them is set again.
  glyph->flags &= ~(kGlyphStemConflict | kGlyphHasProgram);
  if (glyph->hints != nullptr) {
    // Hints found free of conflicts stay so: only the group builder changes them since.
    if (conflicting && HasConflictingHints(glyph)) {
      glyph->flags |= kGlyphStemConflict;
    } else if (glyph->hints->program.count > 0) {
      glyph->flags |= kGlyphHasProgram;
    }
  }
  // Giving the outline back may have replaced the nodes the analysis points to; Capped reads only
  // a number and doesn't touch them.
  return analysis.Capped();
}

}  // namespace fontlib
