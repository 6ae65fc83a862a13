// The smoothness group of contour nodes, derived from the geometry of one master.
#include <vector>

#include "fontlib/outline/contour.h"
#include "fontlib/outline/smooth_join.h"

namespace fontlib {

namespace {

SHORTPOINT P(const NODE* node, int masters, int m, int p) {
  return p < node->PointCount() ? node->Point(masters, m, p) : SHORTPOINT();
}

void SetGroup(NODE* node, uint16_t group) { node->SetFlags(node->Flags() | group); }

}  // namespace

void CONTOUR::ComputeSmoothFlags(int32_t m) {
  if (m < 0 || m >= masters || nodeCount == 0) return;
  std::vector<NODE*> n;
  n.reserve(nodeCount);
  for (NODE* node = GetNode(0); static_cast<int32_t>(n.size()) < nodeCount; node = node->Next(masters)) {
    n.push_back(node);
  }
  const int count = nodeCount;
  const int M = masters;
  int moveIndex = -1;

  // Rule for a path that has ended: a first cubic segment and a last point off the move
  // point make the move node smooth when the closing line continues the first curve.
  auto finishPath = [&](int last) {
    if (moveIndex < 0 || last <= moveIndex) return;
    NODE* move = n[moveIndex];
    NODE* first = n[moveIndex + 1];
    SHORTPOINT movePt = P(move, M, m, 0);
    SHORTPOINT lastPt = P(n[last], M, m, 0);
    if (first->GetType() != kNodeCubic || lastPt.IsEqual(movePt)) return;
    SHORTPOINT u = lastPt.Difference(movePt);
    SHORTPOINT v = P(first, M, m, 1).Difference(movePt);
    if (IsSmoothJoin(u, v)) SetGroup(move, kNodeSmooth);
  };

  for (int i = 0; i < count; ++i) {
    NODE* node = n[i];
    node->SetFlags(node->Flags() & ~kNodeSmoothGroup);
    int type = node->GetType();
    if (type == kNodeMove) {
      finishPath(i - 1);
      moveIndex = i;
      continue;
    }
    NODE* next = i + 1 < count ? n[i + 1] : n[0];
    int nextType = next->GetType();
    SHORTPOINT cur = P(node, M, m, 0);
    SHORTPOINT prev = i > 0 ? P(n[i - 1], M, m, 0) : cur;
    if (type == kNodeLine && nextType == kNodeCubic) {
      if (IsSmoothJoin(cur.Difference(prev), P(next, M, m, 1).Difference(cur))) {
        SetGroup(node, kNodeSmooth);
      }
    } else if (type == kNodeCubic && nextType == kNodeLine) {
      SHORTPOINT u = cur.Difference(P(node, M, m, 2));
      if (IsSmoothJoin(u, P(next, M, m, 0).Difference(cur))) SetGroup(node, kNodeSmooth);
    } else if (type == kNodeCubic && nextType == kNodeCubic) {
      SHORTPOINT u = cur.Difference(P(node, M, m, 2));
      SetGroup(node, SmoothJoinGroup(u, P(next, M, m, 1).Difference(cur)));
    } else if (type == kNodeCubic && nextType == kNodeMove && moveIndex >= 0) {
      SHORTPOINT u = cur.Difference(P(node, M, m, 2));
      NODE* move = n[moveIndex];
      SHORTPOINT movePt = P(move, M, m, 0);
      NODE* first = n[moveIndex + 1];
      if (cur.IsEqual(movePt) && first->GetType() == kNodeCubic) {
        SHORTPOINT v = P(first, M, m, 1).Difference(cur);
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
  finishPath(count - 1);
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
