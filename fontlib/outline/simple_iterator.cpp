/*
 * Turns path events into nodes appended to a contour, rewriting, dropping or flagging earlier
 * nodes where the next event allows it. The segment calls keep the current point, the last node
 * type and the index of the last node written, and later calls read these to decide what to do.
 * Closing compares the current point with the path's start, so a path needs its move first. The
 * break-recording variant notes a node index, then hands the piece to the same code.
 */
#include "fontlib/outline/simple_iterator.h"

#include <cstring>

#include "fontlib/outline/smooth_join.h"

namespace fontlib {

void SIMPLE_ITERATOR::SetTarget(CONTOUR* contour) {
  target = contour;
  if (target != nullptr) target->ReserveBytes(4096);
  lastType = moveFlags = kNodeMove;
  pending = false;
  lastWritten = -1;
  moveIndex = 0;
  moveOffset = 0;
}

NODE* SIMPLE_ITERATOR::Append(uint16_t flags, const POINT* pts, int count) {
  // Written in place: each given point (as many as its flags hold) is stored for every
  // master; pairs no point is given for are cleared.
  const int M = target->masters;
  NODE* node = target->AppendNodeSpace(flags);
  if (node != nullptr) {
    const int held = node->PointCount();
    if (count < held) std::memset(node->Bytes() + 2, 0, static_cast<size_t>(NODE::SizeFor(flags, M) - 2));
    const int given = count < held ? count : held;
    if (M == 1) {
      // One master: the pairs follow each other.
      for (int p = 0; p < given; ++p) node->SetPoint(1, pts[p].ToShortPoint(), 0, p);
    } else {
      for (int p = 0; p < given; ++p) {
        SHORTPOINT s = pts[p].ToShortPoint();
        for (int m = 0; m < M; ++m) node->SetPoint(M, s, m, p);
      }
    }
  }
  // Kept as an index and looked up again on each use, so it does not depend on where the node
  // storage lies after later appends.
  lastWritten = node != nullptr ? target->nodeCount - 1 : -1;
  return node;
}

NODE* SIMPLE_ITERATOR::LastWritten() const {
  if (target == nullptr || lastWritten < 0 || lastWritten >= target->nodeCount) return nullptr;
  return target->GetNode(lastWritten);
}

void SIMPLE_ITERATOR::Begin() {
  if (target == nullptr) return;
  masters = 1;
}

void SIMPLE_ITERATOR::MoveTo(const POINT& p, int mark) {
  if (target == nullptr) return;
  // lastType includes the mark bit, so a move after a marked move fails this test and gets its own
  // node.
  if (target->nodeCount > 0 && lastType == kNodeMove) {
    // A move directly after an unmarked move replaces its point.
    NODE* move = target->GetNode(moveIndex);
    if (move != nullptr) {
      SHORTPOINT s = p.ToShortPoint();
      for (int m = 0; m < target->masters; ++m) move->SetPoint(target->masters, s, m, 0);
    }
    current = pathStart = p;
    return;
  }
  uint16_t flags = static_cast<uint16_t>(kNodeMove | (mark & kNodeMark));
  const NODE* move = Append(flags, &p, 1);
  moveFlags = lastType = flags;
  moveIndex = target->nodeCount - 1;
  moveOffset = move != nullptr ? reinterpret_cast<const uint8_t*>(move) - target->nodes : -1;
  current = pathStart = p;
}

// Quadratics arrive in doubled coordinates and are halved here. Each becomes an off-curve node
// followed by a line node for its end.
void SIMPLE_ITERATOR::QuadTo(const SHORTSPLINE& q, int endsAtNode) {
  if (target == nullptr) return;
  POINT end = q.p2.Divide(2);
  POINT control = q.p1.Divide(2);
  NODE* last = LastWritten();
  // Tested on the doubled points, before halving can round. With controls (20,40) and (60,40) and
  // a start of (40,40), the line node at (20,20) is rewritten as the off-curve point (30,20), so
  // two quadratics take three nodes instead of four.
  if (pending && last != nullptr && q.p0.IsEqual(POINT::Sum(lastQuad.p1, q.p1).Divide(2)) &&
      lastQuad.p1.IsNotEqual(q.p1)) {
    // The implied midpoint written last becomes the off-curve point it stands between.
    last->SetFlags(kNodeQuadratic);
    SHORTPOINT s = control.ToShortPoint();
    for (int m = 0; m < target->masters; ++m) last->SetPoint(target->masters, s, m, 0);
  } else {
    Append(kNodeQuadratic, &control, 1);
  }
  Append(kNodeLine, &end, 1);
  lastQuad = q;
  current = end;
  lastType = kNodeLine;
  pending = !endsAtNode;
}

void SIMPLE_ITERATOR::CurveTo(const CURVE& c) {
  if (target == nullptr) return;
  if (dropDegenerate) {
    if (c.p1.IsEqual(current) && c.p2.IsEqual(current) && c.p3.IsEqual(current)) return;
    if (c.IsStraight()) {
      LineTo(c.p3);
      return;
    }
  }
  NODE* last = markSmoothJoins ? LastWritten() : nullptr;
  if (last != nullptr && last->GetType() == kNodeCubic) {
    const int M = target->masters;
    // A cubic node stores its end first, then its two controls, so pair 2 is the second control
    // and u is the incoming tangent. With end (100,0), second control (80,0) and next control
    // (130,0), u is (20,0) and v is (30,0), an axis join. Master 0 is enough, as Append gives all
    // masters the same points.
    SHORTPOINT end = last->Point(M, 0, 0);
    SHORTPOINT u = end.Difference(last->Point(M, 0, 2));
    SHORTPOINT v = c.p1.ToShortPoint().Difference(end);
    last->SetFlags(last->Flags() | SmoothJoinGroup(u, v));
  }
  POINT pts[3] = {c.p3, c.p1, c.p2};
  Append(kNodeCubic, pts, 3);
  current = c.p3;
  lastType = kNodeCubic;
  pending = false;
}

void SIMPLE_ITERATOR::LineTo(const POINT& p) {
  if (target == nullptr || p.IsEqual(current)) return;
  Append(kNodeLine, &p, 1);
  current = p;
  lastType = kNodeLine;
  pending = false;
}

void SIMPLE_ITERATOR::LineToFlagged(const POINT& p, int flags) {
  if (target == nullptr) return;
  uint16_t type = (flags & 0xFFFF) != 0 ? kNodeLine : kNodeQuadratic;
  Append(type, &p, 1);
  current = p;
  lastType = type;
  pending = false;
}

int SIMPLE_ITERATOR::Close() {
  if (target == nullptr) return 0;
  const bool unmarked = (moveFlags & kNodeMark) == 0;
  // Also true for a quadratic ending at the start, since its end is a line node; its off-curve
  // node then remains last. The removed node's index must be forgotten.
  if (target->nodeCount > 0 && lastType == kNodeLine && current.IsEqual(pathStart) && unmarked) {
    target->RemoveLastNode();
    lastWritten = -1;
    return 0;
  }
  NODE* last = markSmoothJoins ? LastWritten() : nullptr;
  if (target->nodeCount <= 1 || last == nullptr || last->GetType() != kNodeCubic || !current.IsEqual(pathStart) ||
      !unmarked) {
    return 0;
  }
  // Only a path closing on a cubic looks up its move and first segment: the move is found by
  // its offset, so the contour needs no node index while it is being built.
  const int M = target->masters;
  NODE* move = moveOffset >= 0 ? reinterpret_cast<NODE*>(target->nodes + moveOffset) : target->GetNode(moveIndex);
  NODE* first = moveIndex + 1 < target->nodeCount && move != nullptr ? move->Next(M) : nullptr;
  if (first != nullptr && first->GetType() == kNodeCubic) {
    SHORTPOINT here = current.ToShortPoint();
    SHORTPOINT u = here.Difference(last->Point(M, 0, 2));
    SHORTPOINT v = first->Point(M, 0, 1).Difference(here);
    if (SHORTPOINT::IsNearlyParallel(u, v)) {
      uint16_t group = 0;
      if (IsAxisVector(u)) {
        group = kNodeAxisSmooth;
      } else if (LengthSquared64(u) >= 2 && LengthSquared64(v) >= 2) {
        group = kNodeSmooth;
      }
      last->SetFlags(last->Flags() | group);
      // The closing point is held by both the last cubic and the move, so both get the group.
      if (move != nullptr) move->SetFlags(move->Flags() | group);
    }
  }
  return 0;
}

int SIMPLE_ITERATOR::End() {
  if (target == nullptr) return 0;
  target->Compact(true);
  lastWritten = -1;
  return 0;
}

void BREAK_ITERATOR::QuadToFlagged(const SHORTSPLINE& q, int endsAtNode, int flags) {
  if (target != nullptr && (flags & kPieceEndsAtBreak)) {
    int32_t index = target->nodeCount + 1;
    breaks.Append(&index, 1);
  }
  QuadTo(q, endsAtNode);
}

void BREAK_ITERATOR::CurveToFlagged(const CURVE& c, int flags) {
  if (target != nullptr && (flags & kPieceEndsAtBreak)) {
    // Read before CurveTo appends: with 7 nodes present, the new node takes index 7.
    int32_t index = target->nodeCount;
    breaks.Append(&index, 1);
  }
  CurveTo(c);
}

void BREAK_ITERATOR::LineToFlagged(const POINT& p, int flags) {
  if (target != nullptr && (flags & kPieceEndsAtBreak)) {
    int32_t index = target->nodeCount;
    breaks.Append(&index, 1);
  }
  // Goes to LineTo, so the flags here never select the node type, and a zero-length line adds no
  // node.
  LineTo(p);
}

}  // namespace fontlib
