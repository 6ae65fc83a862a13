// The visitor protocol through which outline algorithms see a contour as events.
//
// CONTOUR::Iterate walks the nodes for one master and calls, in order: Begin (whole walks),
// per path MoveTo, its segments (LineTo, CurveTo, QuadTo) and one Close, then End (whole
// walks). Before each call it fills the per-master arrays with the same segment in every
// master, so that visitors can keep several masters compatible. Quadratic segments travel
// with every coordinate doubled, so that the implied on-curve midpoint between two
// off-curve points stays an exact integer.
#pragma once

#include <cstdint>
#include <vector>

#include "fontlib/outline/node.h"
#include "fontlib/outline/segments.h"

namespace fontlib {

// Bit 0 of the flag word of the flagged events: the piece ends at a new break point.
constexpr int kPieceEndsAtBreak = 1;

// A converting visitor's map from source node to output node: the source's node count + 2
// entries, each -1 (no counterpart) until set. Empty when the visitor has no source.
using NodeMap = std::vector<int32_t>;

inline NodeMap NewNodeMap(int32_t sourceNodes) { return NodeMap(static_cast<size_t>(sourceNodes) + 2, -1); }

// Sets one entry; a walk can report more nodes than its source held, and those are dropped.
inline void SetNodeMapEntry(NodeMap& map, int32_t at, int32_t value) {
  if (at >= 0 && static_cast<size_t>(at) < map.size()) map[static_cast<size_t>(at)] = value;
}

class CONTOUR_ITERATOR {
 public:
  const NODE* fromNode = nullptr;  // where the reported segment starts
  const NODE* toNode = nullptr;    // where it ends; the move node while closing
  POINT points[kMaxMasters];       // per master: the last move point or line end
  VECTOR vectors[kMaxMasters];     // per master: the last line, or the closing segment
  CURVE curves[kMaxMasters];       // per master: the last cubic
  SHORTSPLINE splines[kMaxMasters];  // per master: the last quadratic (doubled)
  int32_t masters = 1;

  CONTOUR_ITERATOR() = default;
  virtual ~CONTOUR_ITERATOR() = default;

  virtual void Begin() = 0;
  // mark is the move node's bit 15 (0 or 0x8000).
  virtual void MoveTo(const POINT& p, int mark) = 0;
  // endsAtNode is 1 when the quadratic ends at a real on-curve node, 0 at an implied
  // midpoint or at the path's move point.
  virtual void QuadTo(const SHORTSPLINE& q, int endsAtNode) = 0;
  virtual void CurveTo(const CURVE& c) = 0;
  virtual void LineSegment(const VECTOR& l) = 0;
  virtual void LineTo(const POINT& p) = 0;
  virtual void QuadToFlagged(const SHORTSPLINE& q, int endsAtNode, int flags) {
    QuadTo(q, endsAtNode);
  }
  virtual void CurveToFlagged(const CURVE& c, int flags) { CurveTo(c); }
  virtual void LineSegmentFlagged(const VECTOR& l, int flags) { LineSegment(l); }
  virtual void LineToFlagged(const POINT& p, int flags) { LineTo(p); }
  virtual int Close() = 0;
  virtual int End() = 0;
};

}  // namespace fontlib
