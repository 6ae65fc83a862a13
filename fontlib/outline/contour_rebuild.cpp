// Whole-outline operations that rebuild or judge every path: reversal with a node map,
// closing and clean-ups, removal of tiny paths, extraction of marked paths, and the
// compatibility test of two outlines.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fontlib/outline/contour.h"
#include "fontlib/outline/segments.h"

namespace fontlib {

namespace {

constexpr uint16_t kTypeMask = 0x00FF;

// A node taken out of its buffer: flags and the points of every master.
struct NodeCopy {
  uint16_t flags = kNodeLine;
  SHORTPOINT p[kMaxNodePoints][kMaxMasters] = {};

  int Type() const { return flags & kTypeMask; }
  int Points() const { return flags & 0x0F; }
  bool OffCurve() const { return Type() == kNodeQuadratic; }
  bool IsMove() const { return Type() == kNodeMove; }
};

NodeCopy Read(const CONTOUR& c, int32_t i) {
  NodeCopy n;
  const NODE* node = c.GetNode(i);
  n.flags = node->Flags();
  for (int p = 0; p < node->PointCount() && p < kMaxNodePoints; ++p) {
    for (int m = 0; m < c.masters; ++m) n.p[p][m] = node->Point(c.masters, m, p);
  }
  return n;
}

std::vector<NodeCopy> ReadAll(const CONTOUR& c) {
  std::vector<NodeCopy> all;
  all.reserve(static_cast<size_t>(c.nodeCount));
  for (int32_t i = 0; i < c.nodeCount; ++i) all.push_back(Read(c, i));
  return all;
}

void Append(CONTOUR& c, const NodeCopy& n) {
  NODE_BUFFER b;
  b.SetFlags(n.flags);
  for (int p = 0; p < n.Points(); ++p) {
    for (int m = 0; m < c.masters; ++m) b.SetPoint(c.masters, n.p[p][m], m, p);
  }
  c.AppendNode(b);
}

bool SamePoint0(const NodeCopy& a, const NodeCopy& b, int32_t masters) {
  for (int m = 0; m < masters; ++m) {
    if (!a.p[0][m].IsEqual(b.p[0][m])) return false;
  }
  return true;
}

// [first, last] node ranges of the paths, in order.
std::vector<std::pair<int32_t, int32_t>> Paths(const std::vector<NodeCopy>& nodes) {
  std::vector<std::pair<int32_t, int32_t>> paths;
  for (int32_t i = 0; i < static_cast<int32_t>(nodes.size()); ++i) {
    if (nodes[static_cast<size_t>(i)].IsMove() || paths.empty()) paths.emplace_back(i, i);
    paths.back().second = i;
  }
  return paths;
}

// Replaces the outline by the nodes. They are laid out one after another in bytes of their
// own and handed over at once, landing in the block that appending them one by one would
// leave (a node of more points than a node holds is left out, as appending leaves it).
// `flagsOf` gives a node's flags and `fill` writes its points into the laid-out node.
template <class Node, class FlagsOf, class Fill>
void LayOut(CONTOUR& c, const std::vector<Node>& nodes, FlagsOf flagsOf, Fill fill) {
  CONTOUR scratch(c.masters);
  CONTOUR::BlockPlan plan = scratch.PlanBlock();
  // Room for every node at its largest: no node grows the bytes on its own. The bytes are the
  // thread's own, kept from outline to outline, so that rebuilding glyph after glyph does not
  // allocate them each time. Left unset: every byte handed over is a node's flags or one of
  // its points, all written below.
  thread_local std::unique_ptr<uint8_t[]> bytes;
  thread_local size_t room = 0;
  const size_t needed = nodes.size() * static_cast<size_t>(NODE::SizeFor(kMaxNodePoints, c.masters));
  if (room < needed) {
    bytes.reset(new uint8_t[needed]);
    room = needed;
  }
  int32_t count = 0;
  uint32_t last = 0;
  for (const Node& n : nodes) {
    const uint16_t flags = flagsOf(n);
    if ((flags & 0x0F) > kMaxNodePoints) continue;
    const int32_t size = NODE::SizeFor(flags, c.masters);
    const auto at = static_cast<size_t>(plan.used);
    if (!plan.Take(size)) break;
    NODE* node = reinterpret_cast<NODE*>(bytes.get() + at);
    node->SetFlags(flags);
    fill(node, n);
    last = static_cast<uint32_t>(at);
    ++count;
  }
  scratch.AppendLaidOut(plan, bytes.get(), count, last, false);
  c.Assign(&scratch);
}

void Rebuild(CONTOUR& c, const std::vector<NodeCopy>& nodes) {
  LayOut(
      c, nodes, [](const NodeCopy& n) { return n.flags; },
      [&c](NODE* node, const NodeCopy& n) {
        for (int p = 0; p < n.Points(); ++p) {
          for (int m = 0; m < c.masters; ++m) node->SetPoint(c.masters, n.p[p][m], m, p);
        }
      });
}

constexpr uint16_t kSelectionAndSmooth = kNodeSelected | kNodeSmoothGroup;

// A node of a reversed outline, told by where its points come from instead of copied out: its
// flags, the node whose points it takes and, for a cubic turned round, the node whose handles
// it takes in the other order. Points neither gives are zero, as in a node read by Read.
struct ReversedNode {
  uint16_t flags;
  const NODE* points;
  const NODE* handles;  // or none
};

bool OffCurve(const NODE* node) { return (node->Flags() & kTypeMask) == kNodeQuadratic; }
bool IsMove(const NODE* node) { return (node->Flags() & kTypeMask) == kNodeMove; }

// A point `p` of `node` as Read keeps it: zero past the node's points.
SHORTPOINT PointOf(const NODE* node, int32_t masters, int m, int p) {
  return p < node->PointCount() && p < kMaxNodePoints ? node->Point(masters, m, p) : SHORTPOINT();
}

bool SameFirstPoints(const NODE* a, const NODE* b, int32_t masters) {
  for (int m = 0; m < masters; ++m) {
    if (!PointOf(a, masters, m, 0).IsEqual(PointOf(b, masters, m, 0))) return false;
  }
  return true;
}

// Replaces the outline by the reversed nodes.
void RebuildReversed(CONTOUR& c, const std::vector<ReversedNode>& nodes) {
  LayOut(
      c, nodes, [](const ReversedNode& n) { return n.flags; },
      [&c](NODE* node, const ReversedNode& n) {
        // A point's pairs of every master lie side by side: each point is copied whole, the
        // one pair of a single master as a move of its four bytes.
        const size_t run = 4 * static_cast<size_t>(c.masters);
        const auto copy = [&](uint8_t* to, const uint8_t* from) {
          if (run == 4) {
            std::memcpy(to, from, 4);
          } else {
            std::memcpy(to, from, run);
          }
        };
        for (int p = 0; p < (n.flags & 0x0F); ++p) {
          const bool handle = n.handles != nullptr && p > 0;
          const NODE* from = handle ? n.handles : n.points;
          const int q = handle ? 3 - p : p;
          uint8_t* to = node->Bytes() + NODE::PointOffset(c.masters, 0, p);
          if (q < from->PointCount() && q < kMaxNodePoints) {
            copy(to, from->Bytes() + NODE::PointOffset(c.masters, 0, q));
          } else {
            std::memset(to, 0, run);
          }
        }
      });
}

}  // namespace

void CONTOUR::Reverse(int32_t* map) {
  if (nodeCount == 0) return;
  // The nodes are read where they lie, the outline's block staying put until the rebuild;
  // they are walked in order, without making the node index only to drop it. Both lists are
  // the thread's own, kept from outline to outline.
  thread_local std::vector<const NODE*> old;
  thread_local std::vector<ReversedNode> out;
  old.clear();
  out.clear();
  old.reserve(static_cast<size_t>(nodeCount));
  for (const NODE* node = reinterpret_cast<const NODE*>(nodes); static_cast<int32_t>(old.size()) < nodeCount;
       node = node->Next(masters)) {
    old.push_back(node);
  }
  out.reserve(old.size());
  // The paths from the last: each runs from its move node (or the first node) to the node
  // before the next path's.
  for (int32_t last = nodeCount - 1, first = last; last >= 0; last = first - 1) {
    first = last;
    while (first > 0 && !IsMove(old[static_cast<size_t>(first)])) --first;
    const NODE* n0 = old[static_cast<size_t>(first)];
    const NODE* nk = old[static_cast<size_t>(last)];
    auto at = [&](int32_t j) { return old[static_cast<size_t>(first + j)]; };
    int32_t k = last - first;
    auto moveIndex = static_cast<int32_t>(out.size());
    const uint16_t f0 = n0->Flags(), fk = nk->Flags();
    const NODE* move;
    bool moveAtStart = OffCurve(nk) && k > 0;
    if (moveAtStart) {
      move = n0;
      out.push_back({static_cast<uint16_t>(kNodeMove | (f0 & (kNodeMark | kNodeSelected))), n0, nullptr});
      out.push_back({fk, nk, nullptr});  // the off-curve node that ended the path now follows the move
      if (map != nullptr) map[last] = moveIndex + 1;
    } else {
      move = nk;
      out.push_back({static_cast<uint16_t>(kNodeMove | (f0 & kNodeMark) | (fk & kSelectionAndSmooth)), nk, nullptr});
      if (map != nullptr) map[last] = moveIndex;
    }
    for (int32_t j = k; j >= 1; --j) {
      const NODE* nj = at(j);
      const NODE* before = at(j - 1);
      const uint16_t fj = nj->Flags(), fb = before->Flags();
      ReversedNode added{fb, before, nullptr};
      if (OffCurve(before)) {
        // taken as it is
      } else if (OffCurve(nj)) {
        added.flags = static_cast<uint16_t>(kNodeLine | (fb & kNodeSelected));
      } else {
        added.flags = static_cast<uint16_t>((fj & ~kSelectionAndSmooth) | (fb & kSelectionAndSmooth));
        if ((added.flags & kTypeMask) == kNodeMove) added.flags = static_cast<uint16_t>((added.flags & ~kTypeMask) | kNodeLine);
        if ((fj & kTypeMask) == kNodeCubic) added.handles = nj;
      }
      bool leaveOut = j == 1 && OffCurve(at(1)) && SameFirstPoints(n0, move, masters);
      if (leaveOut) {
        if (map != nullptr && moveAtStart) map[first] = moveIndex;
        continue;
      }
      if (map != nullptr) map[first + j - 1] = static_cast<int32_t>(out.size());
      out.push_back(added);
    }
  }
  RebuildReversed(*this, out);
}

int CONTOUR::CloseContours() {
  std::vector<NodeCopy> old = ReadAll(*this);
  std::vector<NodeCopy> out;
  bool added = false;
  for (const auto& [first, last] : Paths(old)) {
    for (int32_t i = first; i <= last; ++i) out.push_back(old[static_cast<size_t>(i)]);
    const NodeCopy& move = old[static_cast<size_t>(first)];
    if (SamePoint0(old[static_cast<size_t>(last)], move, masters)) continue;
    NodeCopy line = move;
    line.flags = kNodeLine;
    out.push_back(line);
    added = true;
  }
  if (added) Rebuild(*this, out);
  return added ? 1 : 0;
}

void CONTOUR::RemoveClosingLines() {
  std::vector<NodeCopy> old = ReadAll(*this);
  std::vector<NodeCopy> out;
  for (const auto& [first, last] : Paths(old)) {
    for (int32_t i = first; i <= last; ++i) {
      const NodeCopy& n = old[static_cast<size_t>(i)];
      bool closing = i == last && i > first && n.Type() == kNodeLine &&
                     n.p[0][0].IsEqual(old[static_cast<size_t>(first)].p[0][0]);
      if (!closing) out.push_back(n);
    }
  }
  Rebuild(*this, out);
}

int CONTOUR::RemoveClosingSegments() {
  std::vector<NodeCopy> old = ReadAll(*this);
  std::vector<int32_t> doomed;
  for (const auto& [first, last] : Paths(old)) {
    const NodeCopy& move = old[static_cast<size_t>(first)];
    for (int32_t i = first + 1; i <= last; ++i) {
      const NodeCopy& n = old[static_cast<size_t>(i)];
      if (!SamePoint0(n, move, masters)) continue;
      bool remove = n.Type() == kNodeLine;
      if (n.Type() == kNodeCubic) {
        remove = true;
        const NodeCopy& prev = old[static_cast<size_t>(i - 1)];
        for (int m = 0; m < masters && remove; ++m) {
          CURVE curve(POINT::FromShortPoint(prev.p[0][m]), POINT::FromShortPoint(n.p[1][m]),
                      POINT::FromShortPoint(n.p[2][m]), POINT::FromShortPoint(n.p[0][m]));
          remove = curve.IsStraight() != 0;
        }
      }
      if (remove) doomed.push_back(i);
    }
  }
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) DeleteNode(*it);
  return doomed.empty() ? 0 : 1;
}

namespace {

bool IsFlatCubic(const NodeCopy& n, const NodeCopy& prev, int32_t masters) {
  if (n.Type() != kNodeCubic) return false;
  for (int m = 0; m < masters; ++m) {
    if (!n.p[2][m].IsEqual(n.p[0][m]) || !n.p[1][m].IsEqual(prev.p[0][m])) return false;
  }
  return true;
}

}  // namespace

void CONTOUR::FlatCurvesToLines() {
  std::vector<NodeCopy> nodes = ReadAll(*this);
  bool replaced = false;
  for (size_t i = 1; i < nodes.size(); ++i) {
    if (!IsFlatCubic(nodes[i], nodes[i - 1], masters)) continue;
    nodes[i].flags = kNodeLine;
    replaced = true;
  }
  if (replaced) Rebuild(*this, nodes);
}

int CONTOUR::FlatCurveToLine(int32_t i) {
  if (i <= 0 || i >= nodeCount) return 0;
  NodeCopy n = Read(*this, i);
  if (!IsFlatCubic(n, Read(*this, i - 1), masters)) return 0;
  NODE_BUFFER line;
  line.SetFlags(static_cast<uint16_t>(kNodeLine | (n.flags & kNodeSelected)));
  for (int m = 0; m < masters; ++m) line.SetPoint(masters, n.p[0][m], m, 0);
  DeleteNode(i);
  InsertNode(line.Node(), i);
  return 1;
}

int CONTOUR::RemoveSmallContours(int32_t master, int32_t size) {
  if (master < 0 || master >= masters) return 0;
  int removed = 0;
  int32_t start = 0;
  while (start < nodeCount) {
    int32_t end = GetContourEnd(start);
    BOX box;
    for (int32_t i = start; i <= end; ++i) {
      const NODE* node = GetNode(i);
      for (int p = 0; p < node->PointCount(); ++p) box.Extend(node->Point(masters, master, p));
    }
    if (box.Width() < size && box.Height() < size) {
      RemoveNodes(start, end - start + 1);
      removed = 1;
      continue;  // the next path moved into this place
    }
    start = end + 1;
  }
  return removed;
}

CONTOUR* CONTOUR::ExtractMarkedContours() const {
  auto* out = new CONTOUR(masters);
  std::vector<NodeCopy> nodes = ReadAll(*this);
  for (const auto& [first, last] : Paths(nodes)) {
    if (!(nodes[static_cast<size_t>(first)].flags & kNodeMark)) continue;
    for (int32_t i = first; i <= last; ++i) Append(*out, nodes[static_cast<size_t>(i)]);
  }
  return out;
}

namespace {

struct Segment {
  DPOINT p[4];
};

// The segment ending at node i of a path [first, last] as a cubic, in master m.
Segment SegmentTo(const std::vector<NodeCopy>& nodes, int32_t first, int32_t last, int32_t i, int32_t m) {
  const NodeCopy& n = nodes[static_cast<size_t>(i)];
  const NodeCopy& prev = nodes[static_cast<size_t>(i == first ? last : i - 1)];
  Segment s;
  s.p[0] = DPOINT::FromShortPoint(prev.p[0][m]);
  s.p[3] = DPOINT::FromShortPoint(n.p[0][m]);
  bool cubic = n.Type() == kNodeCubic;
  s.p[1] = cubic ? DPOINT::FromShortPoint(n.p[1][m]) : s.p[0];
  s.p[2] = cubic ? DPOINT::FromShortPoint(n.p[2][m]) : s.p[3];
  return s;
}

double Distance(const DPOINT& a, const DPOINT& b) { return a.Subtract(b).Length(); }

struct Shape {
  double chord, polygon, e, turn;
  bool areaTest;
};

Shape Measure(const std::vector<NodeCopy>& nodes, int32_t first, int32_t last, int32_t i, int32_t m) {
  Segment s = SegmentTo(nodes, first, last, i, m);
  Shape shape{};
  shape.chord = Distance(s.p[0], s.p[3]);
  shape.polygon = Distance(s.p[0], s.p[1]) + Distance(s.p[1], s.p[2]) + Distance(s.p[2], s.p[3]);
  double area = 0.0;
  for (int k = 0; k < 4; ++k) area += DPOINT::Cross(s.p[k], s.p[(k + 1) % 4]);
  shape.e = shape.polygon != 0.0 ? area / shape.polygon : 0.0;
  const NodeCopy& n = nodes[static_cast<size_t>(i)];
  DPOINT in = n.Type() == kNodeLine ? s.p[3].Subtract(s.p[0]) : s.p[3].Subtract(s.p[2]);
  if (n.IsMove()) in = DPOINT();
  int32_t next = i == last ? first : i + 1;
  const NodeCopy& after = nodes[static_cast<size_t>(next)];
  DPOINT target = DPOINT::FromShortPoint(after.Type() == kNodeCubic ? after.p[1][m] : after.p[0][m]);
  DPOINT out = target.Subtract(s.p[3]);
  shape.turn = DPOINT::Cross(in.Length() > 0 ? in.Normalized() : in, out.Length() > 0 ? out.Normalized() : out);
  return shape;
}

bool OneBelowOtherAbove(double a, double b, double low, double high) {
  return (a < low && b > high) || (b < low && a > high);
}

// Per path and master: offsets from the box minimum in thirds of the box, summed over the
// differences between the two outlines.
bool PathLayoutsDiffer(const std::vector<NodeCopy>& a, const std::vector<NodeCopy>& b, int32_t first,
                       int32_t last, int32_t masters) {
  int64_t sum = 0, count = 0;
  for (int32_t m = 0; m < masters; ++m) {
    BOX boxA, boxB;
    for (int32_t i = first; i <= last; ++i) {
      for (int p = 0; p < a[static_cast<size_t>(i)].Points(); ++p) boxA.Extend(a[static_cast<size_t>(i)].p[p][m]);
      for (int p = 0; p < b[static_cast<size_t>(i)].Points(); ++p) boxB.Extend(b[static_cast<size_t>(i)].p[p][m]);
    }
    int32_t thirdWa = boxA.Width() / 3, thirdHa = boxA.Height() / 3;
    int32_t thirdWb = boxB.Width() / 3, thirdHb = boxB.Height() / 3;
    for (int32_t i = first; i <= last; ++i) {
      const SHORTPOINT& pa = a[static_cast<size_t>(i)].p[0][m];
      const SHORTPOINT& pb = b[static_cast<size_t>(i)].p[0][m];
      if (thirdWa != 0 && thirdWb != 0) sum += std::abs((pa.x - boxA.min.x) / thirdWa - (pb.x - boxB.min.x) / thirdWb);
      if (thirdHa != 0 && thirdHb != 0) sum += std::abs((pa.y - boxA.min.y) / thirdHa - (pb.y - boxB.min.y) / thirdHb);
      ++count;
    }
  }
  return sum > 0 && static_cast<double>(count) / static_cast<double>(sum) < 1.5;
}

}  // namespace

int CONTOUR::IsCompatible(const CONTOUR* other, int32_t flags) const {
  if (other == nullptr) return 0;
  if (nodeCount == 0 && other->nodeCount == 0) return 1;
  if (!(flags & 1)) return CountContours() == other->CountContours() ? 1 : 0;
  if (nodeCount != other->nodeCount) return 0;
  std::vector<NodeCopy> a = ReadAll(*this), b = ReadAll(*other);
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].OffCurve() || b[i].OffCurve()) return 0;
    if (a[i].IsMove() != b[i].IsMove()) return 0;
  }
  if (!(flags & 2)) return 1;
  int32_t shared = masters < other->masters ? masters : other->masters;
  for (const auto& [first, last] : Paths(a)) {
    for (int32_t m = 0; m < shared; ++m) {
      for (int32_t i = first; i <= last; ++i) {
        Shape x = Measure(a, first, last, i, m), y = Measure(b, first, last, i, m);
        if (OneBelowOtherAbove(x.chord, y.chord, 5, 40) || OneBelowOtherAbove(x.polygon, y.polygon, 5, 30)) return 0;
        if (x.polygon < 3 && y.polygon < 3) continue;
        if (std::fabs(x.e) > 100 || std::fabs(y.e) > 100) {
          if (OneBelowOtherAbove(x.e, y.e, -50, 50)) return 0;
          if (std::fabs(x.e) - std::fabs(y.e) > std::fmin(std::fabs(x.e), std::fabs(y.e))) return 0;
        }
        if (OneBelowOtherAbove(std::fabs(x.turn), std::fabs(y.turn), 0.17, 0.8)) return 0;
        if (!(std::fabs(x.turn) < 0.17 && std::fabs(y.turn) < 0.17) && OneBelowOtherAbove(x.turn, y.turn, -0.17, 0.17)) {
          return 0;
        }
      }
    }
    if (last > first && PathLayoutsDiffer(a, b, first, last, shared)) return 0;
  }
  return 1;
}

}  // namespace fontlib
