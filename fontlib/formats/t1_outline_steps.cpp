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

POINT PointOf(const NODE* node, int masters, int p) {
  const SHORTPOINT s = node->Point(masters, 0, p);
  return {s.x, s.y};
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

void ReadStepsReversed(const CONTOUR& outline, std::vector<OutlineStep>* steps) {
  const int32_t n = outline.nodeCount;
  steps->resize(static_cast<size_t>(n));
  OutlineStep* out = steps->data();
  // The paths come from the last, each a move to its last point and then its segments
  // backwards. Read in order, the segment of node i lands at n - i whatever path it is in,
  // and a path's move just before its last node's segment, once its last node is known.
  POINT previous;
  bool marked = false;
  const auto endPath = [&](int32_t last) {
    out[n - 1 - last] = OutlineStep{kNodeMove, marked, previous, {}, {}};
  };
  const NODE* node = reinterpret_cast<const NODE*>(outline.nodes);
  for (int32_t i = 0; i < n; ++i, node = node->Next(1)) {
    const uint16_t type = StepType(node);
    if (type == kNodeMove) {
      if (i > 0) endPath(i - 1);
      marked = (node->Flags() & kNodeMark) != 0;
    } else {
      // The segment backwards ends where it started, a curve with its handles swapped.
      OutlineStep& step = out[n - i];
      step.type = type;
      step.marked = false;
      step.end = previous;
      if (type == kNodeCubic) {
        step.c1 = PointOf(node, 1, 2);
        step.c2 = PointOf(node, 1, 1);
      }
    }
    previous = PointOf(node, 1, 0);
  }
  if (n > 0) endPath(n - 1);
}

int32_t ReversedLeftEdge(const CONTOUR& outline) {
  if (outline.nodeCount == 0) return 0;
  // Reversed, each point is still some step's end and each curve runs from its end back to
  // its start: the least of those is found in order.
  // Such an outline has one master: its nodes are read as one master's.
  int32_t left = INT32_MAX;
  POINT previous;
  const NODE* node = reinterpret_cast<const NODE*>(outline.nodes);
  for (int32_t i = 0; i < outline.nodeCount; ++i, node = node->Next(1)) {
    const SHORTPOINT s = node->Point(1, 0, 0);
    const POINT end(s.x, s.y);
    int32_t x = end.x;
    if (StepType(node) == kNodeCubic) {
      const SHORTPOINT c1 = node->Point(1, 0, 1), c2 = node->Point(1, 0, 2);
      // Handles within the ends' extent leave the ends' least x, as the curve's bounds give
      // it; only a handle outside asks for the curve's extremes.
      const int32_t low = std::min(end.x, previous.x), high = std::max(end.x, previous.x);
      if (c1.x >= low && c1.x <= high && c2.x >= low && c2.x <= high) {
        x = low;
      } else {
        int32_t ignored = 0;
        CURVE(end, POINT(c2.x, c2.y), POINT(c1.x, c1.y), previous).AxisBounds(0, &x, &ignored);
      }
    }
    left = std::min(left, static_cast<int32_t>(LowShort(x)));
    previous = end;
  }
  return left;
}

}  // namespace fontlib
