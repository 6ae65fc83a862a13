/*
 * Turns outline events into measurements, point lists or altered events for a target. Events must
 * come in path order, because MoveTo sets the point from which later segments, and in some
 * visitors the closing edge, are worked out. Quadratics arrive in doubled coordinates, so their
 * ends are halved before they serve as ordinary points. INTERSECT_ITERATOR also reads the
 * inherited points, vectors, splines and curves arrays, which CONTOUR::Iterate fills before the
 * matching event; whoever drives it with per-master targets has to do the same.
 */
#include "fontlib/outline/filter_iterators.h"

namespace fontlib {

namespace {

// The parameter intervals a break operation reports, as many as a flattening can make.
struct BreakIntervals {
  double from[kFlattenRecords + 1];
  double to[kFlattenRecords + 1];
  int count = 0;
  void operator()(double a, double b) {
    // Intervals beyond the arrays' capacity are dropped, not written.
    if (count > kFlattenRecords) return;
    from[count] = a;
    to[count] = b;
    ++count;
  }
};

}  // namespace

// --- BAR_ITERATOR -------------------------------------------------------------------------

void BAR_ITERATOR::MoveTo(const POINT& p, int) {
  segment.p0 = p;
  contourStart = p;
}

void BAR_ITERATOR::LineTo(const POINT& p) {
  segment.p1 = p;
  MeasureSegment();
  segment.p0 = segment.p1;
}

void BAR_ITERATOR::LineSegment(const VECTOR& l) {
  // The whole segment is replaced, start included, so this event does not depend on where the
  // previous one ended.
  segment = l;
  MeasureSegment();
  segment.p0 = segment.p1;
}

int BAR_ITERATOR::Close() {
  // The closing edge has no event of its own, so it is measured here from the last point back to
  // the contour's start.
  segment.p1 = contourStart;
  MeasureSegment();
  return 0;
}

void BAR_ITERATOR::Take(int32_t x) {
  // Both tests run for each x because the range starts inverted: the first x taken must become
  // minimum and maximum alike. If nothing is taken, minX stays above maxX.
  if (x < minX) minX = x;
  if (x > maxX) maxX = x;
}

void BAR_ITERATOR::MeasureSegment() {
  int32_t x = 0;
  if (!band) {
    if (segment.XAtY(height, &x)) Take(x);
    return;
  }
  int32_t lo = segment.p0.y < segment.p1.y ? segment.p0.y : segment.p1.y;
  int32_t hi = segment.p0.y < segment.p1.y ? segment.p1.y : segment.p0.y;
  // A segment wholly inside the band may meet neither level: in a band from 0 to 100, one running
  // from y 20 to 60 is seen only through its end points.
  if (lo >= height && hi <= top) {
    Take(segment.p0.x);
    Take(segment.p1.x);
  }
  if (segment.XAtY(height, &x)) Take(x);
  if (segment.XAtY(top, &x)) Take(x);
}

// --- RENDER_ITERATOR ----------------------------------------------------------------------

void RENDER_ITERATOR::Add(const POINT& p) {
  POINT scaled = scale == 1.0 ? p : p.ScaleRound(scale);
  points_->Append(&scaled, 1);
}

void RENDER_ITERATOR::QuadTo(const SHORTSPLINE& q, int) {
  POINT pts[kFlattenRecords];
  int n = q.FlattenPointsHalved(pts, stepsPerCurve);
  // The flattener's last point is left out and the segment's own end added instead. That end is
  // added even when n is 0, as for a tiny curve that returns to its start.
  for (int k = 0; k + 1 < n; ++k) Add(pts[k]);
  Add(q.p2.Divide(2));
}

void RENDER_ITERATOR::CurveTo(const CURVE& c) {
  POINT pts[kFlattenRecords];
  int n = c.FlattenPoints(pts, stepsPerCurve);
  for (int k = 0; k + 1 < n; ++k) Add(pts[k]);
  Add(c.p3);
}

// --- RENDER_CONTOUR_ITERATOR --------------------------------------------------------------

void RENDER_CONTOUR_ITERATOR::QuadTo(const SHORTSPLINE& q, int) {
  POINT pts[kFlattenRecords];
  int n = q.FlattenPointsHalved(pts, 10);
  for (int k = 0; k + 1 < n; ++k) target->LineTo(pts[k]);
  target->LineTo(q.p2.Divide(2));
}

void RENDER_CONTOUR_ITERATOR::CurveTo(const CURVE& c) {
  POINT pts[kFlattenRecords];
  int n = c.FlattenPoints(pts, 20);
  for (int k = 0; k + 1 < n; ++k) target->LineTo(pts[k]);
  target->LineTo(c.p3);
}

// --- MAKE_EXTREMES_ITERATOR ---------------------------------------------------------------

void MAKE_EXTREMES_ITERATOR::CurveTo(const CURVE& c) {
  // A cubic has at most two extremes in x and two in y, so four cuts and five pieces are the most
  // possible.
  double from[5], to[5];
  int pieces = 0;
  c.BreakAtExtremes(
      [&](double a, double b) {
        if (pieces < 5) {
          from[pieces] = a;
          to[pieces] = b;
          ++pieces;
        }
      },
      mergeFactor != 0 ? 0x1003 : 3);
  if (pieces == 0) {
    target->CurveToFlagged(c, 0);
    return;
  }
  for (int k = 0; k < pieces; ++k) {
    CURVE piece = (from[k] == 0 && to[k] == 1) ? c : c.Part(from[k], to[k]);
    // The outer ends are copied from the original curve, so that computing a part cannot shift
    // them and open a gap to the neighbouring segments.
    if (to[k] == 1) piece.p3 = c.p3;
    if (from[k] == 0) piece.p0 = c.p0;
    target->CurveToFlagged(piece, k + 1 < pieces ? kPieceEndsAtBreak : 0);
  }
}

// --- INTERSECT_ITERATOR -------------------------------------------------------------------

void INTERSECT_ITERATOR::Begin() {
  target->Begin();
  for (int m = 0; m < masters && masterTargets != nullptr; ++m) {
    if (MasterTarget(m)) MasterTarget(m)->Begin();
  }
}

int INTERSECT_ITERATOR::End() {
  int result = target->End();
  for (int m = 0; m < masters && masterTargets != nullptr; ++m) {
    if (MasterTarget(m)) MasterTarget(m)->End();
  }
  return result;
}

void INTERSECT_ITERATOR::MoveTo(const POINT& p, int markBit) {
  pathStart = current = p;
  mark = markBit;
  target->MoveTo(p, markBit);
  for (int m = 0; m < masters; ++m) {
    if (MasterTarget(m)) MasterTarget(m)->MoveTo(points[m], 0);
  }
}

// Finds the crossing on the main outline and reuses its t for each master, so all outlines gain a
// break at the same place in the segment. With t 0.25, a master's edge from x 0 to 200 is cut at
// 50. It needs current still at the segment's start, so callers update that afterwards.
void INTERSECT_ITERATOR::CutStraight(const POINT& to, const VECTOR* perMaster) {
  DPOINT crossing;
  double t = 0;
  if (!VECTOR(current, to).Intersect(line, &crossing, &t)) return;
  foundCrossing = true;
  target->LineToFlagged(POINT::FromDouble(crossing), kPieceEndsAtBreak);
  for (int m = 0; m < masters; ++m) {
    if (MasterTarget(m)) MasterTarget(m)->LineToFlagged(perMaster[m].GridPointAt(t), kPieceEndsAtBreak);
  }
}

void INTERSECT_ITERATOR::LineTo(const POINT& p) {
  CutStraight(p, vectors);
  target->LineTo(p);
  for (int m = 0; m < masters; ++m) {
    if (MasterTarget(m)) MasterTarget(m)->LineTo(vectors[m].p1);
  }
  current = p;
}

void INTERSECT_ITERATOR::QuadTo(const SHORTSPLINE& q, int endsAtNode) {
  BreakIntervals breaks;
  if (q.BreakAtLine(breaks, line, kMaxFlattenSteps)) foundCrossing = true;
  const int pieces = breaks.count;
  const double* from = breaks.from;
  const double* to = breaks.to;
  for (int k = 0; k < pieces; ++k) {
    bool last = k + 1 == pieces;
    SHORTSPLINE piece = pieces == 1 ? q : q.Part(from[k], to[k]);
    // A piece that ends at a cut ends on a real point, hence the 1; only the last piece keeps the
    // caller's endsAtNode. The masters are split at the same parameters.
    target->QuadToFlagged(piece, last ? endsAtNode : 1, last ? 0 : kPieceEndsAtBreak);
    for (int m = 0; m < masters; ++m) {
      if (!MasterTarget(m)) continue;
      SHORTSPLINE mp = pieces == 1 ? splines[m] : splines[m].Part(from[k], to[k]);
      MasterTarget(m)->QuadToFlagged(mp, last ? endsAtNode : 1, last ? 0 : kPieceEndsAtBreak);
    }
  }
  // q is doubled, while current must be in plain units for the next straight cut.
  current = q.p2.Divide(2);
}

void INTERSECT_ITERATOR::CurveTo(const CURVE& c) {
  BreakIntervals breaks;
  if (c.BreakAtLine(breaks, line, kMaxFlattenSteps)) foundCrossing = true;
  const int pieces = breaks.count;
  const double* from = breaks.from;
  const double* to = breaks.to;
  for (int k = 0; k < pieces; ++k) {
    bool last = k + 1 == pieces;
    CURVE piece = pieces == 1 ? c : c.Part(from[k], to[k]);
    target->CurveToFlagged(piece, last ? 0 : kPieceEndsAtBreak);
    for (int m = 0; m < masters; ++m) {
      if (!MasterTarget(m)) continue;
      CURVE mp = pieces == 1 ? curves[m] : curves[m].Part(from[k], to[k]);
      MasterTarget(m)->CurveToFlagged(mp, last ? 0 : kPieceEndsAtBreak);
    }
  }
  current = c.p3;
}

int INTERSECT_ITERATOR::Close() {
  // The closing edge is cut before the targets get Close, while their path can still take a point.
  // It is left uncut when the path's mark bit is set.
  if ((mark & kNodeMark) == 0) CutStraight(pathStart, vectors);
  int result = target->Close();
  for (int m = 0; m < masters; ++m) {
    if (MasterTarget(m)) MasterTarget(m)->Close();
  }
  return result;
}

}  // namespace fontlib
