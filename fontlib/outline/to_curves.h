// Conversion of quadratic B-spline runs to cubic curves, for outlines read from TrueType
// fonts and glyphs converted back from quadratic form.
#pragma once

#include <cstdint>

#include "fontlib/outline/contour.h"
#include "fontlib/outline/contour_iterator.h"
#include "fontlib/outline/point_list.h"
#include "fontlib/outline/quad_run_memo.h"
#include "fontlib/outline/simple_iterator.h"

namespace fontlib {

// Receives a path as on-curve and off-curve points and turns every run of off-curve points
// into one cubic (or a line, or several cubics when one does not fit within a squared
// distance of 3 units or moves a side of the run's box by more than half a unit), passed to
// the target as MoveTo, LineTo, CurveTo and Close events.
// Growing the run beyond its largest size throws 10004, a failed allocation 10001.
class QUAD_RUN_FITTER {
 public:
  explicit QUAD_RUN_FITTER(CONTOUR_ITERATOR* targetVisitor);
  ~QUAD_RUN_FITTER();
  QUAD_RUN_FITTER(const QUAD_RUN_FITTER&) = delete;
  QUAD_RUN_FITTER& operator=(const QUAD_RUN_FITTER&) = delete;

  void Start(const POINT& p, int mark);
  void AddPoint(const POINT& p, int onCurve);
  void Finish();

  POINT pathStart;
  CONTOUR_ITERATOR* target;
  // The current run: points.data[0] is the on-curve point where it began, then its
  // off-curve points.
  POINTLIST points;
  // Runs that no cubic along their end tangents can follow skip the tangent fit and split at
  // once; the output is the same either way (off: every such run is fitted and checked).
  bool screenRuns = true;
  // Runs that no quick fit follows are remembered with the cubics they became, and a run met
  // again takes them instead of being fitted again (a reader keeps one fitter for every glyph
  // of a font); the output is the same either way.
  bool rememberRuns = false;

 private:
  // The run in the point list that ends at `end` without a quick fit: fitted along its end
  // tangents, else split in two halves fitted in turn.
  void SplitOrFit(const POINT& end);
  void Emit(const CURVE& c) {
    if (recording_) memo_.Record(c);
    target->CurveTo(c);
  }
  bool Fits(const CURVE& c, const POINT* run, int k, const POINT& end) const;
  bool TryTwoPiece(const POINT* run, const POINT& end, CURVE* out) const;
  bool TryLeastSquares(const POINT* run, int k, const POINT& end, CURVE* out) const;
  static CURVE TangentFit(const POINT* run, int k, const POINT& end);
  void GeneralFit(const POINT* run, int k, const POINT& end);

  QUAD_RUN_MEMO memo_;
  bool recording_ = false;  // a remembered run is being fitted: its cubics go to the memo too
};

// The visitor that converts a walked outline's quadratic runs to cubics and passes
// everything else on; with a source contour it keeps a map from source node to output
// node (source node count + 2 entries, -1 for the off-curve nodes of converted runs).
class TO_CURVES_ITERATOR : public CONTOUR_ITERATOR {
 public:
  TO_CURVES_ITERATOR(CONTOUR_ITERATOR* targetVisitor, const CONTOUR* source);
  TO_CURVES_ITERATOR(const TO_CURVES_ITERATOR&) = delete;
  TO_CURVES_ITERATOR& operator=(const TO_CURVES_ITERATOR&) = delete;

  void Begin() override { target->Begin(); }
  void MoveTo(const POINT& p, int mark) override;
  void QuadTo(const SHORTSPLINE& q, int endsAtNode) override;
  void CurveTo(const CURVE& c) override;
  void LineSegment(const VECTOR& l) override { LineTo(l.p1); }
  void LineTo(const POINT& p) override;
  int Close() override;
  int End() override;
  void FlushRun(const POINT& end);

  CONTOUR_ITERATOR* target;
  bool runPending = false;
  NodeMap nodeMap;
  POINT pathStart;
  int32_t sourceCounter = 0;
  int32_t runStart = 0;
  CONTOUR scratch{1};
  SIMPLE_ITERATOR rebuild;
  QUAD_RUN_FITTER fitter{&rebuild};

 private:
  void MapPassedThrough();
  int32_t lastOutput = -1;
};

}  // namespace fontlib
