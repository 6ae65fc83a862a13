// An outline as the Type 1 writer draws it: one step per node (a move, a line or a cubic
// curve, with its end point and handles), read from the glyph's nodes either in order or
// with every path reversed, as reversing the glyph's contours would leave them, without
// copying the glyph.
#pragma once

#include <cstdint>
#include <vector>

#include "fontlib/outline/contour.h"
#include "fontlib/outline/points.h"

namespace fontlib {

struct OutlineStep {
  uint16_t type = kNodeLine;  // kNodeMove, kNodeLine or kNodeCubic (the node's type byte)
  bool marked = false;        // a move whose path is marked
  POINT end, c1, c2;          // c1 and c2: a curve's handles
};

// Whether the outline can be read reversed in place: one master, a move first, and nothing
// but moves, lines and cubic curves (the nodes whose reversal keeps one node per node).
bool ReadableReversed(const CONTOUR& outline);

// The outline's steps in master 0, in order.
void ReadSteps(const CONTOUR& outline, std::vector<OutlineStep>* steps);

// The steps of an outline ReadableReversed accepts with every path reversed: the paths from
// the last, each starting with a move to its last point and running back to its first.
void ReadStepsReversed(const CONTOUR& outline, std::vector<OutlineStep>* steps);

// The left edge along x of an outline ReadableReversed accepts once its paths are reversed,
// each curve measured through its extremes as it runs reversed.
int32_t ReversedLeftEdge(const CONTOUR& outline);

}  // namespace fontlib
