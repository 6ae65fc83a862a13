// Visitors that rebuild a walked outline into a target contour.
#pragma once

#include <cstdint>

#include "fontlib/outline/contour.h"
#include "fontlib/outline/contour_iterator.h"
#include "fontlib/outline/item_array.h"

namespace fontlib {

// Rebuilds the events into nodes of a target contour (never owned), writing the same point
// into every master of the target. Degenerate cubics are dropped and straight ones become
// lines; a closing line back onto an unmarked path's start is dropped, since the path
// closes by itself.
class SIMPLE_ITERATOR : public CONTOUR_ITERATOR {
 public:
  SIMPLE_ITERATOR() = default;
  explicit SIMPLE_ITERATOR(CONTOUR* target) { SetTarget(target); }

  void Begin() override;
  void MoveTo(const POINT& p, int mark) override;
  void QuadTo(const SHORTSPLINE& q, int endsAtNode) override;
  void CurveTo(const CURVE& c) override;
  void LineSegment(const VECTOR& l) override { LineTo(l.p1); }
  void LineTo(const POINT& p) override;
  void LineToFlagged(const POINT& p, int flags) override;
  int Close() override;
  int End() override;
  virtual void SetTarget(CONTOUR* contour);

  CONTOUR* Target() const { return target; }
  bool dropDegenerate = true;
  // Off: no smooth joins are worked out while appending (the groups of cubic joins and
  // closing curves); for a caller that computes the target's groups afresh afterwards.
  bool markSmoothJoins = true;

 protected:
  NODE* Append(uint16_t flags, const POINT* pts, int count);
  NODE* LastWritten() const;

  CONTOUR* target = nullptr;
  POINT current;
  POINT pathStart;
  uint16_t lastType = kNodeMove;
  uint16_t moveFlags = kNodeMove;
  int32_t lastWritten = -1;  // index of the last node written, -1 when forgotten
  int32_t moveIndex = 0;
  int64_t moveOffset = 0;  // byte offset of the node at moveIndex, -1 when not known
  bool pending = false;  // the last quadratic ended at an implied midpoint
  SHORTSPLINE lastQuad;
};

// A rebuilding visitor that also records where flagged pieces start: for every piece that
// ends at a new break point, the index its node takes in the target.
class BREAK_ITERATOR : public SIMPLE_ITERATOR {
 public:
  explicit BREAK_ITERATOR(CONTOUR* target) : SIMPLE_ITERATOR(target) {}

  void QuadToFlagged(const SHORTSPLINE& q, int endsAtNode, int flags) override;
  void CurveToFlagged(const CURVE& c, int flags) override;
  void LineToFlagged(const POINT& p, int flags) override;

  ITEMARRAY<int32_t> breaks;
};

}  // namespace fontlib
