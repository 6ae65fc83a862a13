// The smoothness group of contour nodes, derived from the geometry of one master.
#include "fontlib/outline/contour.h"
#include "fontlib/outline/smooth_join.h"

namespace fontlib {

namespace {

inline SHORTPOINT P(const NODE* node, int masters, int m, int p) {
  return p < node->PointCount() ? node->Point(masters, m, p) : SHORTPOINT();
}

void SetGroup(NODE* node, uint16_t group) { node->SetFlags(node->Flags() | group); }

// The walk behind ComputeSmoothFlags. kFixedMasters > 0 is the contour's master count known
// when compiled (the common single-master outline, where master m is 0), so that the node
// steps and point offsets fold to constants; 0 reads the count from the contour.
template <int kFixedMasters>
void ComputeSmoothGroups(CONTOUR& contour, int32_t master) {
  const int count = contour.nodeCount;
  const int M = kFixedMasters > 0 ? kFixedMasters : contour.masters;
  const int m = kFixedMasters == 1 ? 0 : master;
  // One walk along the buffer: the neighbours a node's rule needs are the node before it,
  // the node after it (the first node after the last), and its path's move node with the
  // node that follows the move.
  NODE* const firstNode = contour.GetNode(0);
  NODE* move = nullptr;
  NODE* afterMove = nullptr;
  NODE* previous = nullptr;

  // Rule for a path that has ended at `last`: a first cubic segment and a last point off
  // the move point make the move node smooth when the closing line continues the first curve.
  auto finishPath = [&](const NODE* last) {
    if (move == nullptr || afterMove == nullptr) return;
    SHORTPOINT movePt = P(move, M, m, 0);
    SHORTPOINT lastPt = P(last, M, m, 0);
    if (afterMove->GetType() != kNodeCubic || lastPt.IsEqual(movePt)) return;
    SHORTPOINT u = lastPt.Difference(movePt);
    SHORTPOINT v = P(afterMove, M, m, 1).Difference(movePt);
    if (IsSmoothJoin(u, v)) SetGroup(move, kNodeSmooth);
  };

  NODE* node = firstNode;
  SHORTPOINT prev;
  for (int i = 0; i < count; ++i) {
    NODE* next = i + 1 < count ? node->Next(M) : firstNode;
    node->SetFlags(node->Flags() & ~kNodeSmoothGroup);
    const int type = node->GetType();
    const SHORTPOINT cur = P(node, M, m, 0);
    if (previous == nullptr) prev = cur;
    if (type == kNodeMove) {
      finishPath(previous);
      move = node;
      afterMove = nullptr;
    } else {
      if (move != nullptr && afterMove == nullptr) afterMove = node;
      const int nextType = next->GetType();
      if (type == kNodeLine && nextType == kNodeCubic) {
        if (IsSmoothJoin(cur.Difference(prev), P(next, M, m, 1).Difference(cur))) SetGroup(node, kNodeSmooth);
      } else if (type == kNodeCubic && nextType == kNodeLine) {
        SHORTPOINT u = cur.Difference(P(node, M, m, 2));
        if (IsSmoothJoin(u, P(next, M, m, 0).Difference(cur))) SetGroup(node, kNodeSmooth);
      } else if (type == kNodeCubic && nextType == kNodeCubic) {
        SHORTPOINT u = cur.Difference(P(node, M, m, 2));
        SetGroup(node, SmoothJoinGroup(u, P(next, M, m, 1).Difference(cur)));
      } else if (type == kNodeCubic && nextType == kNodeMove && move != nullptr) {
        SHORTPOINT u = cur.Difference(P(node, M, m, 2));
        SHORTPOINT movePt = P(move, M, m, 0);
        if (cur.IsEqual(movePt) && afterMove->GetType() == kNodeCubic) {
          SHORTPOINT v = P(afterMove, M, m, 1).Difference(cur);
          if (LengthSquared64(u) >= 2 && LengthSquared64(v) > 1 && SHORTPOINT::IsNearlyParallel(u, v)) {
            uint16_t group = IsAxisVector(u) ? kNodeAxisSmooth : kNodeSmooth;
            SetGroup(node, group);
            SetGroup(move, group);
          }
        } else if (IsSmoothJoin(u, movePt.Difference(cur))) {
          SetGroup(node, kNodeSmooth);
        }
      }
    }
    previous = node;
    prev = cur;
    node = next;
  }
  finishPath(previous);
}

}  // namespace

void CONTOUR::ComputeSmoothFlags(int32_t m) {
  if (m < 0 || m >= masters || nodeCount == 0) return;
  if (masters == 1) {
    ComputeSmoothGroups<1>(*this, m);
  } else {
    ComputeSmoothGroups<0>(*this, m);
  }
}

int CONTOUR::UpdateSmoothFlag(int32_t m, int32_t i) {
  if (m < 0 || m >= masters || i < 0 || i >= nodeCount) return 0;
  const int M = masters;
  int32_t start = GetContourStart(i);
  int32_t end = GetContourEnd(i);
  NODE* node = GetNode(i);
  NODE* move = GetNode(start);
  NODE* next = GetNode(i < end ? i + 1 : start);
  NODE* prev = GetNode(i > start ? i - 1 : end);
  if (node == nullptr || move == nullptr || next == nullptr || prev == nullptr) return 0;
  uint16_t before = node->Flags() & kNodeSmoothGroup;
  if ((i == start || i == end) && (node->Flags() & kNodeMark)) {
    node->SetFlags(node->Flags() & ~kNodeSmoothGroup);
    return (before & kNodeSmooth) ? 1 : 0;
  }
  SHORTPOINT cur = P(node, M, m, 0);
  SHORTPOINT u, v;
  bool alsoMove = false;
  if (node->GetType() == kNodeCubic) {
    u = cur.Difference(P(node, M, m, 2));
    if (i != end) {
      v = P(next, M, m, next->GetType() == kNodeCubic ? 1 : 0).Difference(cur);
    } else if (start + 1 <= end && LiesOnMove(node, move)) {
      NODE* second = GetNode(start + 1);
      v = P(second, M, m, second->GetType() == kNodeCubic ? 1 : 0).Difference(cur);
      alsoMove = true;
    } else {
      v = P(move, M, m, 0).Difference(cur);
    }
  } else {
    u = cur.Difference(P(prev, M, m, 0));
    if (next->GetType() != kNodeCubic) return 0;
    v = P(next, M, m, 1).Difference(cur);
  }
  node->SetFlags(node->Flags() & ~kNodeSmoothGroup);
  if (IsSmoothJoin(u, v)) {
    SetGroup(node, kNodeSmooth);
    if (alsoMove) SetGroup(move, kNodeSmooth);
  }
  return (node->Flags() & kNodeSmoothGroup) != before;
}

}  // namespace fontlib
