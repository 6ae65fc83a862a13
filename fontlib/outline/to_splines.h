// Conversion of cubic curves to quadratic B-spline runs, for TrueType output.
//
// The converter turns each cubic into off-curve points ending at the cubic's end point,
// trying one quadratic, then two, then n pieces whose implied on-curve points lie on the
// cubic, until every piece stays within a squared distance of 2 units of the cubic. For
// several masters one plan is chosen for all of them, so that every master receives the
// same number of points and the masters stay compatible.
#pragma once

#include <cstdint>

#include "fontlib/outline/contour.h"
#include "fontlib/outline/contour_iterator.h"

namespace fontlib {

// A sink for the converter's points.
class TO_BSPLINE {
 public:
  virtual ~TO_BSPLINE() = default;
  virtual void AddPoint(const POINT& p, int onCurve) = 0;
  // The points of every master at once.
  virtual void AddPoints(const POINT* points, int onCurve, int count) {}

  POINT lastPoint;  // the last end point, to drop repeated on-curve points
};

// The largest number of off-curve points one cubic is converted into.
constexpr int kMaxSplinePieces = 10;

// Converts single cubics and hands the result to a visitor as QuadTo and LineTo events
// (quadratics doubled as the walk sends them).
class TO_SPLINES_HELPER : public TO_BSPLINE {
 public:
  explicit TO_SPLINES_HELPER(CONTOUR_ITERATOR* targetVisitor) : target(targetVisitor) {}

  void AddPoint(const POINT& p, int onCurve) override;
  void Start(const CURVE& c);
  void ConvertCubic(const CURVE& c);
  void AddPointIfNew(const POINT& p);

  // The trial forms compute the off-curve points (1, 2 or n) and return 1 on success.
  static int TrySingle(const CURVE& c, POINT* out);
  static int TryTwo(const CURVE& c, POINT* out);
  static int TryPieces(const CURVE& c, int n, POINT* out);
  // Whether the quadratic (q0, q1, q2) stays within `bound` (squared) of the cubic's part
  // between t0 and t1.
  static int PieceFits(const CURVE& c, double t0, double t1, const DPOINT& q0, const DPOINT& q1,
                       const DPOINT& q2, double bound = 2.0);
  // Whether the cubic's point at t = 0.75 lies within a squared distance of 2 of
  // (a + 3b + c) / 4.
  static int MatchesAtThreeQuarters(const CURVE& c, const POINT& a, const POINT& b, const POINT& c2);
  static int IsFlat(const CURVE& c);

  CONTOUR_ITERATOR* target;
  bool startMode = true;
  bool pending = false;
  SHORTSPLINE spline;
  POINT last;
  int32_t emitted = 0;  // output nodes produced for the current cubic

 private:
  bool runStarted = false;  // the quadratic under way is the first of its run
};

// Builds a contour of several masters from the converter's points.
class TO_BSPLINE_MM : public TO_BSPLINE {
 public:
  explicit TO_BSPLINE_MM(CONTOUR* targetContour) : target(targetContour) {}

  void AddPoint(const POINT&, int) override {}
  void AddPoints(const POINT* points, int onCurve, int count) override;
  // The same point in every master.
  void AddPointAllMasters(const POINT& p, int onCurve);
  // One plan for the cubics of masters 0 .. count-1, its points added through the sink.
  static void ConvertCubics(TO_BSPLINE* sink, const CURVE* cubics, int count);

  CONTOUR* target;
};

// The visitor that converts a walked outline's cubics and passes everything on; with a
// source contour it keeps a map from source node to output node (source node count + 2
// entries, -1 for no counterpart).
class TO_SPLINES_ITERATOR : public CONTOUR_ITERATOR {
 public:
  TO_SPLINES_ITERATOR(CONTOUR_ITERATOR* targetVisitor, const CONTOUR* source);
  TO_SPLINES_ITERATOR(const TO_SPLINES_ITERATOR&) = delete;
  TO_SPLINES_ITERATOR& operator=(const TO_SPLINES_ITERATOR&) = delete;

  void Begin() override;
  void MoveTo(const POINT& p, int mark) override;
  void QuadTo(const SHORTSPLINE& q, int endsAtNode) override;
  void CurveTo(const CURVE& c) override;
  void LineSegment(const VECTOR& l) override { LineTo(l.p1); }
  void LineTo(const POINT& p) override;
  int Close() override;
  int End() override;

  // Cuts a cubic at its inflections (strictly between 0.05 and 0.95) and passes the pieces
  // to the target's CurveTo.
  void SplitAtInflections(const CURVE& c);

  CONTOUR_ITERATOR* target;
  NodeMap nodeMap;
  int32_t mapLength = 0;
  int32_t counter = 0;
  POINT pathStart;
  int32_t moveIndex = 0;
  POINT current;
  uint16_t lastType = kNodeMove;
  uint16_t moveMark = 0;

 private:
  void MapNext(int32_t value);
};

}  // namespace fontlib
