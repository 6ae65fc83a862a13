// CONTOUR::Iterate: the walk that turns a node buffer into visitor events.
#include "fontlib/outline/contour.h"
#include "fontlib/outline/contour_iterator.h"

namespace fontlib {

namespace {

// Quadratics travel in doubled coordinates so that the point implied halfway between two off-curve
// points stays whole: between x 10 and x 15 it is 12.5, held as 25.
POINT Doubled(const POINT& p) { return p.Scale(2); }

}  // namespace

// Walks the nodes once, carrying the last point, the current move point and at most one unfinished
// quadratic, and fills the visitor's per-master arrays before each segment event. A start of 0
// gives the full sequence with Begin and End; a start above 0 resumes inside the outline and sends
// neither.
int CONTOUR::Iterate(CONTOUR_ITERATOR* visitor, int32_t master, int32_t start, int32_t skipFlags) {
  if (visitor == nullptr) return 0;
  const int M = masters;
  // A master outside 0..M-1 falls back to 0. It only selects which array entry is passed as the
  // event's argument.
  const int a = master >= 0 && master < M ? master : 0;
  const bool whole = start == 0;
  const bool partial = start > 0;
  int result = 0;

  if (whole) visitor->Begin();
  visitor->masters = M;
  if (partial && start >= nodeCount) return 0;

  const NODE* previousNode = nullptr;
  POINT previous[kMaxMasters];
  const NODE* moveNode = nullptr;
  POINT movePoint[kMaxMasters];
  bool pathOpen = false;
  bool closedAtSkip = false;
  bool runPending = false;
  POINT runStart[kMaxMasters];    // doubled start of the quadratic being built
  POINT runControl[kMaxMasters];  // its off-curve point, not yet doubled

  auto pointOf = [&](const NODE* node, int m, int p) {
    return POINT::FromShortPoint(node->Point(M, m, p));
  };

  int32_t first = 0;
  // Seed the state from the nodes before start, so the first segment has a start point. pathOpen
  // stays false, so the next move node sends no Close for the path the walk began in.
  if (partial) {
    previousNode = GetNode(start - 1);
    for (int m = 0; m < M; ++m) {
      previous[m] = previousNode->PointCount() > 0 ? pointOf(previousNode, m, 0) : POINT();
    }
    moveNode = GetNode(GetContourStart(start - 1));
    if (moveNode != nullptr && moveNode->PointCount() > 0) {
      for (int m = 0; m < M; ++m) movePoint[m] = pointOf(moveNode, m, 0);
    } else {
      moveNode = nullptr;
    }
    first = start;
  }

  // A pending run that reaches its path's end closes onto the move point.
  auto closeRunOntoMove = [&]() {
    if (!runPending) return;
    runPending = false;
    if (moveNode == nullptr) return;  // nodes before any move: nothing to close onto
    visitor->fromNode = previousNode;
    visitor->toNode = moveNode;
    for (int m = 0; m < M; ++m) {
      visitor->splines[m] = SHORTSPLINE(runStart[m], Doubled(runControl[m]), Doubled(movePoint[m]));
    }
    visitor->QuadTo(visitor->splines[a], 0);
  };
  auto fillClosingVectors = [&]() {
    visitor->fromNode = previousNode;
    visitor->toNode = moveNode;
    for (int m = 0; m < M; ++m) visitor->vectors[m] = VECTOR(previous[m], movePoint[m]);
  };

  const NODE* node = GetNode(first);
  for (int32_t i = first; i < nodeCount && node != nullptr; ++i) {
    POINT current[kMaxMasters];
    for (int m = 0; m < M; ++m) current[m] = node->PointCount() > 0 ? pointOf(node, m, 0) : previous[m];
    switch (node->GetType()) {
      case kNodeMove: {
        // The unfinished quadratic must come out before Close, while moveNode and movePoint still
        // describe the old path.
        closeRunOntoMove();
        bool closedHere = false;
        if (pathOpen) {
          fillClosingVectors();
          result = visitor->Close();
          pathOpen = false;
          closedHere = true;
        }
        bool marked = (node->Flags() & kNodeMark) != 0;
        // Value 1 in skipFlags drops marked paths and value 2 unmarked ones; with both set no path
        // is drawn.
        if (((skipFlags & 1) && marked) || ((skipFlags & 2) && !marked)) {
          // Pass over the whole path without events.
          closedAtSkip = closedAtSkip || closedHere;
          const NODE* last = node;
          int32_t k = i;
          const NODE* next = node->Next(M);
          // The count is tested first so that next is not read past the last node. For a path on
          // nodes 4 to 6, k stops at 6 and the loop's own increment then lands on the move at 7,
          // already held in next.
          while (k + 1 < nodeCount && next->GetType() != kNodeMove) {
            last = next;
            next = next->Next(M);
            ++k;
          }
          previousNode = last;
          for (int m = 0; m < M; ++m) previous[m] = last->PointCount() > 0 ? pointOf(last, m, 0) : previous[m];
          moveNode = nullptr;
          i = k;
          node = next;
          continue;
        }
        closedAtSkip = false;
        visitor->fromNode = visitor->toNode = node;
        for (int m = 0; m < M; ++m) visitor->points[m] = movePoint[m] = current[m];
        visitor->MoveTo(visitor->points[a], node->Flags() & kNodeMark);
        moveNode = node;
        pathOpen = true;
        break;
      }
      case kNodeLine:
        visitor->fromNode = previousNode;
        visitor->toNode = node;
        // This on-curve point ends the pending quadratic, so no separate line is sent.
        if (runPending) {
          for (int m = 0; m < M; ++m) {
            visitor->splines[m] = SHORTSPLINE(runStart[m], Doubled(runControl[m]), Doubled(current[m]));
          }
          visitor->QuadTo(visitor->splines[a], 1);
          runPending = false;
        } else {
          for (int m = 0; m < M; ++m) {
            visitor->vectors[m] = VECTOR(previous[m], current[m]);
            visitor->points[m] = current[m];
          }
          visitor->LineTo(current[a]);
        }
        break;
      case kNodeCubic:
        visitor->fromNode = previousNode;
        visitor->toNode = node;
        for (int m = 0; m < M; ++m) {
          visitor->curves[m] = CURVE(previous[m], pointOf(node, m, 1), pointOf(node, m, 2), current[m]);
        }
        visitor->CurveTo(visitor->curves[a]);
        break;
      case kNodeQuadratic:
        visitor->fromNode = previousNode;
        visitor->toNode = node;
        if (!runPending) {
          for (int m = 0; m < M; ++m) {
            runStart[m] = Doubled(previous[m]);
            runControl[m] = current[m];
          }
          runPending = true;
        } else {
          for (int m = 0; m < M; ++m) {
            // Adding two plain points gives their midpoint already doubled. It ends this curve and
            // starts the next, which is why runControl is kept undoubled.
            POINT end = POINT::Sum(runControl[m], current[m]);
            visitor->splines[m] = SHORTSPLINE(runStart[m], Doubled(runControl[m]), end);
            runStart[m] = end;
            runControl[m] = current[m];
          }
          visitor->QuadTo(visitor->splines[a], 0);
        }
        break;
      default:
        break;
    }
    previousNode = node;
    for (int m = 0; m < M; ++m) previous[m] = current[m];
    node = node->Next(M);
  }

  // A resumed walk leaves its last path open and drops a quadratic still pending; the result is
  // that of the last Close, or 0.
  if (partial) return result;
  closeRunOntoMove();
  if (pathOpen) {
    fillClosingVectors();
    result = visitor->Close();
  } else if (!closedAtSkip) {
    // With no path open, as in an empty outline or one whose paths were all skipped, Close is
    // still sent once, without fresh vectors. closedAtSkip prevents a second Close when a skipped
    // path already closed the last drawn one.
    visitor->fromNode = previousNode;
    visitor->toNode = moveNode;
    result = visitor->Close();
  }
  if (whole) result = visitor->End();
  return result;
}

}  // namespace fontlib
