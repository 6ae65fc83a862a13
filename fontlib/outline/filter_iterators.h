// Visitors that measure, flatten or cut the walked outline, most of them filters that pass
// the (transformed) outline on to a target visitor they do not own.
#pragma once

#include <cstdint>

#include "fontlib/outline/contour_iterator.h"
#include "fontlib/outline/item_array.h"

namespace fontlib {

// The smallest and largest x at which the straight segments of an outline cross the
// horizontal line at `height` (or, as a band, the x range of what lies between two
// levels). Curves must be flattened by a filter in front; they are not measured.
class BAR_ITERATOR : public CONTOUR_ITERATOR {
 public:
  explicit BAR_ITERATOR(int32_t level) : height(level), top(level) {}
  BAR_ITERATOR(int32_t bottom, int32_t topLevel) : height(bottom), top(topLevel), band(true) {}

  void Begin() override {}
  void MoveTo(const POINT& p, int mark) override;
  void QuadTo(const SHORTSPLINE&, int) override {}
  void CurveTo(const CURVE&) override {}
  void LineSegment(const VECTOR& l) override;
  void LineTo(const POINT& p) override;
  int Close() override;
  int End() override { return 0; }
  virtual void MeasureSegment();

  int32_t minX = 1000000;
  int32_t maxX = -1000000;
  int32_t height;
  VECTOR segment;
  POINT contourStart;

 private:
  void Take(int32_t x);
  int32_t top;
  bool band = false;
};

// Flattens the outline into a list of points, each multiplied by the scale factor.
class RENDER_ITERATOR : public CONTOUR_ITERATOR {
 public:
  explicit RENDER_ITERATOR(ITEMARRAY<POINT>* list) : points_(list) {}

  void Begin() override {}
  void MoveTo(const POINT& p, int) override { Add(p); }
  void QuadTo(const SHORTSPLINE& q, int) override;
  void CurveTo(const CURVE& c) override;
  void LineSegment(const VECTOR& l) override { Add(l.p1); }
  void LineTo(const POINT& p) override { Add(p); }
  int Close() override { return 0; }
  int End() override { return 0; }

  int32_t stepsPerCurve = 10;
  double scale = 1.0;

 private:
  void Add(const POINT& p);
  ITEMARRAY<POINT>* points_;
};

// Passes the outline on with its curves flattened into LineTo events.
class RENDER_CONTOUR_ITERATOR : public CONTOUR_ITERATOR {
 public:
  explicit RENDER_CONTOUR_ITERATOR(CONTOUR_ITERATOR* targetVisitor) : target(targetVisitor) {}

  void Begin() override { target->Begin(); }
  void MoveTo(const POINT& p, int mark) override { target->MoveTo(p, mark); }
  void QuadTo(const SHORTSPLINE& q, int endsAtNode) override;
  void CurveTo(const CURVE& c) override;
  void LineSegment(const VECTOR& l) override { target->LineSegment(l); }
  void LineTo(const POINT& p) override { target->LineTo(p); }
  int Close() override { return target->Close(); }
  int End() override { return target->End(); }

  CONTOUR_ITERATOR* target;
};

// Passes the outline on with its cubics cut at their horizontal and vertical extremes;
// each piece goes to CurveToFlagged with the break flag on every piece but the last.
// Cuts closer than about 28 units to each other merge while the merge factor is not 0.
class MAKE_EXTREMES_ITERATOR : public RENDER_CONTOUR_ITERATOR {
 public:
  explicit MAKE_EXTREMES_ITERATOR(CONTOUR_ITERATOR* targetVisitor)
      : RENDER_CONTOUR_ITERATOR(targetVisitor) {}

  void QuadTo(const SHORTSPLINE& q, int endsAtNode) override { target->QuadTo(q, endsAtNode); }
  void CurveTo(const CURVE& c) override;

  double mergeFactor = 0.2;
};

// Passes the outline on to a target (and, when given, one target per master, each fed
// that master's geometry), inserting a break point wherever a segment crosses the line.
class INTERSECT_ITERATOR : public CONTOUR_ITERATOR {
 public:
  INTERSECT_ITERATOR(const VECTOR& cutLine, CONTOUR_ITERATOR* targetVisitor,
                     CONTOUR_ITERATOR** perMasterTargets)
      : line(cutLine), target(targetVisitor), masterTargets(perMasterTargets) {}

  void Begin() override;
  void MoveTo(const POINT& p, int mark) override;
  void QuadTo(const SHORTSPLINE& q, int endsAtNode) override;
  void CurveTo(const CURVE& c) override;
  void LineSegment(const VECTOR& l) override { LineTo(l.p1); }
  void LineTo(const POINT& p) override;
  int Close() override;
  int End() override;

  VECTOR line;
  CONTOUR_ITERATOR* target;
  CONTOUR_ITERATOR** masterTargets;
  bool foundCrossing = false;

 private:
  void CutStraight(const POINT& to, const VECTOR* perMaster);
  CONTOUR_ITERATOR* MasterTarget(int m) const {
    return masterTargets != nullptr ? masterTargets[m] : nullptr;
  }
  POINT current;
  POINT pathStart;
  int mark = 0;
};

}  // namespace fontlib
