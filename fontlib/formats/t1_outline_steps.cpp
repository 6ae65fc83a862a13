// Reading an outline's nodes as the steps the Type 1 writer draws, in order or reversed.
#include "fontlib/formats/t1_outline_steps.h"

#include <algorithm>
#include <climits>

#include "fontlib/outline/numeric.h"
#include "fontlib/outline/segments.h"

namespace fontlib {
namespace {

constexpr uint16_t kStepTypeMask = 0xFF;

uint16_t StepType(const NODE* node) {
  return static_cast<uint16_t>(node->Flags() & kStepTypeMask);
}

StepPoint PointOf(const NODE* node, int masters, int p) {
  const SHORTPOINT s = node->Point(masters, 0, p);
  return {s.x, s.y};
}

// The outline's nodes in order, read where they lie.
void ListNodes(const CONTOUR& outline, std::vector<const NODE*>* list) {
  list->clear();
  list->reserve(static_cast<size_t>(outline.nodeCount));
  const NODE* node = reinterpret_cast<const NODE*>(outline.nodes);
  for (int32_t i = 0; i < outline.nodeCount; ++i, node = node->Next(outline.masters))
    list->push_back(node);
}

}  // namespace

bool ReadableReversed(const CONTOUR& outline) {
  if (outline.masters != 1 || outline.nodeCount == 0) return false;
  const NODE* node = reinterpret_cast<const NODE*>(outline.nodes);
  if (StepType(node) != kNodeMove) return false;
  for (int32_t i = 0; i < outline.nodeCount; ++i, node = node->Next(1)) {
    const uint16_t type = StepType(node);
    if (type != kNodeMove && type != kNodeLine && type != kNodeCubic) return false;
  }
  return true;
}

void ReadSteps(const CONTOUR& outline, std::vector<OutlineStep>* steps) {
  steps->resize(static_cast<size_t>(outline.nodeCount));
  const NODE* node = reinterpret_cast<const NODE*>(outline.nodes);
  for (OutlineStep& step : *steps) {
    step.type = StepType(node);
    step.marked = (node->Flags() & kNodeMark) != 0;
    step.end = PointOf(node, outline.masters, 0);
    if (step.type == kNodeCubic) {
      step.c1 = PointOf(node, outline.masters, 1);
      step.c2 = PointOf(node, outline.masters, 2);
    }
    node = node->Next(outline.masters);
  }
}

void ReadStepsReversed(const CONTOUR& outline, std::vector<OutlineStep>* steps,
                       std::vector<int32_t>* nodeMap) {
  thread_local std::vector<const NODE*> nodes;
  ListNodes(outline, &nodes);
  const auto n = static_cast<int32_t>(nodes.size());
  steps->resize(nodes.size());
  nodeMap->assign(nodes.size() + 2, -1);
  (*nodeMap)[nodes.size()] = n;
  (*nodeMap)[nodes.size() + 1] = n + 1;
  int32_t out = 0;
  // Each path runs from its move to the node before the next move; the last path comes first.
  for (int32_t last = n - 1, first = last; last >= 0; last = first - 1) {
    first = last;
    while (first > 0 && StepType(nodes[static_cast<size_t>(first)]) != kNodeMove) --first;
    // The move goes to the path's last point, marked as the path's own move is.
    OutlineStep& move = (*steps)[static_cast<size_t>(out)];
    move = OutlineStep{kNodeMove,
                       (nodes[static_cast<size_t>(first)]->Flags() & kNodeMark) != 0,
                       PointOf(nodes[static_cast<size_t>(last)], 1, 0),
                       {},
                       {}};
    (*nodeMap)[static_cast<size_t>(last)] = out++;
    // Then each segment backwards: it ends at the point its segment started from, a curve with
    // its handles swapped.
    for (int32_t j = last; j > first; --j) {
      const NODE* segment = nodes[static_cast<size_t>(j)];
      OutlineStep& step = (*steps)[static_cast<size_t>(out)];
      step.type = StepType(segment);
      step.marked = false;
      step.end = PointOf(nodes[static_cast<size_t>(j - 1)], 1, 0);
      if (step.type == kNodeCubic) {
        step.c1 = PointOf(segment, 1, 2);
        step.c2 = PointOf(segment, 1, 1);
      }
      (*nodeMap)[static_cast<size_t>(j - 1)] = out++;
    }
  }
}

bool RenumberedGroupKey(int32_t key, const std::vector<int32_t>& nodeMap, int32_t nodeCount,
                        int32_t* renumbered) {
  *renumbered = key;
  if (key >= nodeCount) return true;  // past the outline: kept as it is
  const int64_t node = key < 0 ? -static_cast<int64_t>(key) : key;
  const int32_t to =
      node < static_cast<int64_t>(nodeMap.size()) ? nodeMap[static_cast<size_t>(node)] : -1;
  if (to < 0) return false;
  *renumbered = key < 0 ? -to : to;
  return true;
}

int32_t StepsLeftEdge(const std::vector<OutlineStep>& steps) {
  if (steps.empty()) return 0;
  int32_t left = INT32_MAX;
  POINT previous;
  for (const OutlineStep& step : steps) {
    const POINT end(step.end.x, step.end.y);
    int32_t x = end.x;
    if (step.type == kNodeCubic) {
      int32_t high = 0;
      CURVE(previous, POINT(step.c1.x, step.c1.y), POINT(step.c2.x, step.c2.y), end)
          .AxisBounds(0, &x, &high);
    }
    left = std::min(left, static_cast<int32_t>(LowShort(x)));
    previous = end;
  }
  return left;
}

}  // namespace fontlib
