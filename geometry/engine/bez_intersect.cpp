#include "geometry/engine/bez_intersect.h"

#include <algorithm>
#include <cmath>

#include "geometry/engine/bez_distance.h"
#include "geometry/engine/bez_path.h"
#include "geometry/engine/bez_twins.h"

namespace {

// End-coincidence flags of the running subdivision search.
constexpr int kStartStart = 1;
constexpr int kStartEnd = 2;
constexpr int kEndStart = 4;
constexpr int kEndEnd = 8;

struct SearchState {
  int flags = 0;
  int visits = 0;
  bool exhausted = false;
  bool twin_shortcut = true;
  // For twins: the only places where a piece of the first curve may meet the second.
  bool near_known = false;
  BezTwinNearRanges near;
};

SearchState& Search() {
  static SearchState state;
  return state;
}

int Side(BezPoint u, BezPoint v) {
  return BezCrossSign(u.x, u.y, v.x, v.y);
}

bool Within3Eps(BezPoint p, BezPoint q) {
  return std::fabs(p.x - q.x) < 3.0 * kBezEpsilon && std::fabs(p.y - q.y) < 3.0 * kBezEpsilon;
}

bool ShortChord(const BezCurve& k) {
  return std::fabs(k.p0.x - k.p3.x) < kBezEpsilon && std::fabs(k.p0.y - k.p3.y) < kBezEpsilon;
}

bool BoxesApart(const BezCurve& a, const BezCurve& b) {
  return !BezBoxesMeet(BezCurveBox(a), BezCurveBox(b));
}

double Horner(double a, double b, double c, double d, double t) {
  return ((a * t + b) * t + c) * t + d;
}

double HornerDerivative(double a, double b, double c, double t) {
  return (3.0 * a * t + 2.0 * b) * t + c;
}

bool Accepted(double s, double u) {
  return s >= 0.0 && s <= 1.0 && u >= 0.0 && u <= 1.0 &&
         ((s > 0.002 && s < 0.998) || (u > 0.002 && u < 0.998));
}

BezCurve PointCurve(BezPoint p) {
  return {p, p, p, p};
}

}  // namespace

bool BezIntersectNewton(const BezCoefficients& a, const BezCoefficients& b, double* s_io,
                        double* u_io) {
  double s = *s_io;
  double u = *u_io;
  for (int iteration = 0; iteration < 18; ++iteration) {
    for (double* v : {&s, &u}) {
      if (*v > 1.1) {
        if (iteration >= 3) return false;
        *v = 0.9;
      } else if (*v < -0.1) {
        if (iteration >= 3) return false;
        *v = 0.1;
      }
    }
    const double fx = Horner(a.a.x, a.b.x, a.c.x, a.d.x, s) - Horner(b.a.x, b.b.x, b.c.x, b.d.x, u);
    const double fy = Horner(a.a.y, a.b.y, a.c.y, a.d.y, s) - Horner(b.a.y, b.b.y, b.c.y, b.d.y, u);
    const double ax = HornerDerivative(a.a.x, a.b.x, a.c.x, s);
    const double ay = HornerDerivative(a.a.y, a.b.y, a.c.y, s);
    const double bx = HornerDerivative(b.a.x, b.b.x, b.c.x, u);
    const double by = HornerDerivative(b.a.y, b.b.y, b.c.y, u);
    const double det = ax * (-by) - bx * (-ay);
    if (std::fabs(ax * by) / 10000.0 >= std::fabs(det)) return false;
    const double s_next = s - ((-by) * fx + bx * fy) / det;
    const double u_next = u - ((-ay) * fx + ax * fy) / det;
    if (std::fabs(s - s_next) < 5e-5 && std::fabs(u - u_next) < 5e-5) {
      *s_io = s_next;
      *u_io = u_next;
      return true;
    }
    s = s_next;
    u = u_next;
  }
  return false;
}

bool BezPointInWedge(BezPoint y, BezPoint x, BezPoint q) {
  return Side(x, q) == -1 && Side(y, q) == 1;
}

namespace {

// Whether b's points reach into the wedge that a's controls open at v (a's far end `far`),
// or the wedge is not a proper one.
bool PointsInWedge(const BezCurve& a, const BezCurve& b, BezPoint v, BezPoint far) {
  BezPoint c1 = a.p1 == v ? far : a.p1;
  BezPoint c2 = a.p2 == v ? far : a.p2;
  const BezPoint fv = BezVecSub(far, v);
  const int k = Side(fv, BezVecSub(c1, v));
  const int j = Side(fv, BezVecSub(c2, v));
  if (k == 0 && j == 0) return false;
  BezPoint x;
  BezPoint y;
  if (k != j) {
    if (k == 1 || (k == 0 && j == -1)) {
      x = c1;
      y = c2;
    } else {
      x = c2;
      y = c1;
    }
  } else if (k == 1) {
    y = far;
    x = Side(BezVecSub(c1, v), BezVecSub(c2, v)) == 1 ? c2 : c1;
  } else {
    x = far;
    y = Side(BezVecSub(c1, v), BezVecSub(c2, v)) == -1 ? c2 : c1;
  }
  x = BezVecSub(x, v);
  y = BezVecSub(y, v);
  if (Side(y, x) != 1) return true;
  for (BezPoint q : {b.p0, b.p3, b.p2, b.p1}) {
    if (BezPointInWedge(y, x, BezVecSub(q, v))) return true;
  }
  return false;
}

}  // namespace

// Either test makes the answer yes: the wedge's, which is cheap, goes first, and the search for
// a's far end on b, which costs far more, is made only when the wedge finds nothing.
bool BezCurveEntersWedge(const BezCurve& a, const BezCurve& b, BezPoint v) {
  const BezPoint far = a.p0 == v ? a.p3 : a.p0;
  return PointsInWedge(a, b, v, far) || BezCurveHoldsPoint(b, far);
}

bool BezCurvesOnlyTouch(const BezCurve& a, const BezCurve& b) {
  BezPoint v;
  if (a.p0 == b.p0 || a.p0 == b.p3) {
    v = a.p0;
  } else if (a.p3 == b.p0 || a.p3 == b.p3) {
    v = a.p3;
  } else {
    return false;
  }
  if (!BezControlsAhead(a) || !BezControlsAhead(b)) return false;
  return !BezCurveEntersWedge(a, b, v) && !BezCurveEntersWedge(b, a, v);
}

namespace {

// How far a piece may bend away from its chord and still count as flat.
constexpr double kFlatness = kBezEpsilon / 4.0;

double Cross(BezPoint u, BezPoint v) {
  return u.x * v.y - u.y * v.x;
}

// What the pruning tests ask of one piece of the search, worked out once for the piece
// rather than once for each piece it is paired with: the box at once, the rest when a test
// first needs it.
struct PieceShape {
  BezBox box;
  bool measured;   // the fields below are set
  BezPoint chord;  // from p0 to p3
  double length;   // of the chord
  double low;      // least and greatest distance of the control points across the chord
  double high;     // (0 when the chord is too short to have a direction)
  bool flat;       // within kFlatness of its chord and within the chord's extent
};

PieceShape BoxOf(const BezCurve& k) {
  PieceShape shape;
  shape.box = BezCurveBox(k);
  shape.measured = false;
  return shape;
}

const PieceShape& Measured(const BezCurve& k, PieceShape& shape) {
  if (shape.measured) return shape;
  shape.measured = true;
  shape.chord = BezVecSub(k.p3, k.p0);
  const double length2 = BezVecDot(shape.chord, shape.chord);
  shape.length = std::sqrt(length2);
  shape.flat = length2 >= kBezEpsilon * kBezEpsilon;
  for (BezPoint c : {k.p1, k.p2}) {
    const BezPoint v = BezVecSub(c, k.p0);
    if (std::fabs(Cross(shape.chord, v)) > kFlatness * shape.length) shape.flat = false;
    const double along = BezVecDot(shape.chord, v);
    if (along < 0.0 || along > length2) shape.flat = false;
  }
  shape.low = 0.0;
  shape.high = 0.0;
  if (shape.length >= kBezEpsilon) {
    const double d1 = Cross(shape.chord, BezVecSub(k.p1, k.p0)) / shape.length;
    const double d2 = Cross(shape.chord, BezVecSub(k.p2, k.p0)) / shape.length;
    shape.low = std::min({0.0, d1, d2});
    shape.high = std::max({0.0, d1, d2});
  }
  return shape;
}

double PointSegmentDistance(BezPoint p, BezPoint a, BezPoint b) {
  const BezPoint ab = BezVecSub(b, a);
  const double length2 = BezVecDot(ab, ab);
  double t = length2 > 0.0 ? BezVecDot(BezVecSub(p, a), ab) / length2 : 0.0;
  t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
  return BezHypot(p.x - (a.x + t * ab.x), p.y - (a.y + t * ab.y));
}

// Two flat pieces whose chords neither cross nor come within twice the flatness of each
// other cannot meet: nearly parallel curves are pruned here instead of being subdivided down
// to the tolerance everywhere along their length.
bool FlatPiecesApart(const BezCurve& a, PieceShape& shape_a, const BezCurve& b,
                     PieceShape& shape_b) {
  const PieceShape& sa = Measured(a, shape_a);
  if (!sa.flat) return false;
  const PieceShape& sb = Measured(b, shape_b);
  if (!sb.flat) return false;
  const BezPoint da = sa.chord;
  const BezPoint db = sb.chord;
  const double s1 = Cross(da, BezVecSub(b.p0, a.p0));
  const double s2 = Cross(da, BezVecSub(b.p3, a.p0));
  const double r1 = Cross(db, BezVecSub(a.p0, b.p0));
  const double r2 = Cross(db, BezVecSub(a.p3, b.p0));
  if ((s1 < 0.0) != (s2 < 0.0) && (r1 < 0.0) != (r2 < 0.0)) return false;  // chords cross
  // Apart when each end keeps farther than twice the flatness from the other chord.
  constexpr double kGap = 2.0 * kFlatness;
  return PointSegmentDistance(a.p0, b.p0, b.p3) > kGap &&
         PointSegmentDistance(a.p3, b.p0, b.p3) > kGap &&
         PointSegmentDistance(b.p0, a.p0, a.p3) > kGap &&
         PointSegmentDistance(b.p3, a.p0, a.p3) > kGap;
}

// Room left for the rounding of the halving when two pieces are told apart by their control
// points: far below any distance the search resolves, so a pair set aside here has no pieces
// whose chords could touch.
constexpr double kRoundingMargin = 1e-9;

// Whether b's control points all lie on one side outside the band along a's chord that holds
// a's control points: then the curves cannot meet. Pieces of a curve and of a copy moved a
// little beside it are told apart by this as soon as their bands are narrower than the gap,
// long before they are flat. The test is exact (no tolerance beyond rounding): near the
// shallow crossing of such twins the gap shrinks to nothing, and a tolerance there would keep
// every piece pair within it alive down to the leaves.
bool OutsideBand(const BezCurve& a, PieceShape& shape_a, const BezCurve& b) {
  const PieceShape& sa = Measured(a, shape_a);
  if (sa.length < kBezEpsilon) return false;
  auto across = [&](BezPoint q) { return Cross(sa.chord, BezVecSub(q, a.p0)) / sa.length; };
  const double e[4] = {across(b.p0), across(b.p1), across(b.p2), across(b.p3)};
  const double high = sa.high + kRoundingMargin;
  const double low = sa.low - kRoundingMargin;
  // Made without branches: which point decides follows no pattern.
  const bool above = (e[0] > high) & (e[1] > high) & (e[2] > high) & (e[3] > high);
  const bool below = (e[0] < low) & (e[1] < low) & (e[2] < low) & (e[3] < low);
  return above | below;
}

// One level of the search over the pieces sa and sb, whose boxes meet (the caller tested
// them) and whose shapes are given.
bool SubdivideLevel(BezCurveSpan* sa, BezCurveSpan* sb, PieceShape& shape_a,
                    PieceShape& shape_b, int depth) {
  SearchState& st = Search();
  const int flags = st.flags;
  const BezCurve& a = sa->curve;
  const BezCurve& b = sb->curve;
  if (st.near_known && !BezTwinPieceNear(st.near, sa->t0, sa->t1)) return false;
  if (++st.visits > kBezIntersectMaxVisits) {
    st.exhausted = true;
    return false;
  }
  if (((flags & kStartStart) && sa->t1 < 0.002 && sb->t1 < 0.002) ||
      ((flags & kStartEnd) && sa->t1 < 0.002 && sb->t0 > 0.998) ||
      ((flags & kEndStart) && sa->t0 > 0.998 && sb->t1 < 0.002) ||
      ((flags & kEndEnd) && sa->t0 > 0.998 && sb->t0 > 0.998)) {
    return false;
  }
  const bool leaf =
      sa->t0 == sa->t1 || (ShortChord(a) && ShortChord(b)) || depth >= kBezIntersectMaxDepth;
  if (!leaf && (OutsideBand(a, shape_a, b) || OutsideBand(b, shape_b, a) ||
                FlatPiecesApart(a, shape_a, b, shape_b))) {
    return false;
  }
  if (leaf) {
    if (((flags & kStartStart) && (sa->t0 == 0.0 || sb->t0 == 0.0)) ||
        ((flags & kStartEnd) && (sa->t0 == 0.0 || sb->t1 == 1.0)) ||
        ((flags & kEndStart) && (sa->t1 == 1.0 || sb->t0 == 0.0)) ||
        ((flags & kEndEnd) && (sa->t1 == 1.0 || sb->t1 == 1.0))) {
      return false;
    }
    const BezPoint da = BezVecSub(a.p3, a.p0);
    const int s1 = Side(da, BezVecSub(b.p0, a.p0));
    const int s2 = Side(da, BezVecSub(b.p3, a.p0));
    if (s1 == 0 || s1 != s2) return true;
    const BezPoint db = BezVecSub(b.p3, b.p0);
    const int r1 = Side(db, BezVecSub(a.p0, b.p0));
    const int r2 = Side(db, BezVecSub(a.p3, b.p0));
    return !(r1 != 0 && r1 == r2);
  }
  BezCurveSpan ha[2];
  BezCurveSpan hb[2];
  BezSpanHalves(*sa, &ha[0], &ha[1]);
  BezSpanHalves(*sb, &hb[0], &hb[1]);
  PieceShape shapes_a[2] = {BoxOf(ha[0].curve), BoxOf(ha[1].curve)};
  PieceShape shapes_b[2] = {BoxOf(hb[0].curve), BoxOf(hb[1].curve)};
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      if (!BezBoxesMeet(shapes_a[i].box, shapes_b[j].box)) continue;
      // A search that finds nothing leaves its spans as they were; one that finds a crossing
      // has narrowed them around it.
      if (SubdivideLevel(&ha[i], &hb[j], shapes_a[i], shapes_b[j], depth + 1)) {
        *sa = ha[i];
        *sb = hb[j];
        return true;
      }
      if (st.exhausted) return false;
    }
  }
  return false;
}

// The first level: ends of the two curves near each other are settled by probes before the
// pieces are searched.
bool SubdivideFirstLevel(BezCurveSpan* sa, BezCurveSpan* sb) {
  const int flags = Search().flags;
  const BezCurve& a = sa->curve;
  const BezCurve& b = sb->curve;
  if (((flags & kStartStart) && (flags & kStartEnd)) ||
      ((flags & kEndStart) && (flags & kEndEnd)) ||
      ((flags & kStartStart) && (flags & kEndStart)) ||
      ((flags & kStartEnd) && (flags & kEndEnd))) {
    return false;
  }
  if ((flags & (kStartStart | kStartEnd)) && BezPointOnCurve(sb, a.p3.x, a.p3.y, 0)) {
    sa->t0 = sa->t1 = 1.0;
    return true;
  }
  if ((flags & (kEndStart | kEndEnd)) && BezPointOnCurve(sb, a.p0.x, a.p0.y, 0)) {
    sa->t0 = sa->t1 = 0.0;
    return true;
  }
  if ((flags & (kStartStart | kEndStart)) && BezPointOnCurve(sa, b.p3.x, b.p3.y, 0)) {
    sb->t0 = sb->t1 = 1.0;
    return true;
  }
  if ((flags & (kStartEnd | kEndEnd)) && BezPointOnCurve(sa, b.p0.x, b.p0.y, 0)) {
    sb->t0 = sb->t1 = 0.0;
    return true;
  }
  PieceShape shape_a = BoxOf(a);
  PieceShape shape_b = BoxOf(b);
  if (!BezBoxesMeet(shape_a.box, shape_b.box)) return false;
  SearchState& st = Search();
  st.near_known = st.twin_shortcut && BezTwinsNearRanges(a, b, &st.near);
  return SubdivideLevel(sa, sb, shape_a, shape_b, 0);
}

BezPoint PointAt(const BezCoefficients& c, double t) {
  return {Horner(c.a.x, c.b.x, c.c.x, c.d.x, t), Horner(c.a.y, c.b.y, c.c.y, c.d.y, t)};
}

// The signed distance of p from the curve k (positive on its left) and the parameter of the
// nearest point; false when that point is an end of k, so that p does not lie beside k.
bool OffsetBeside(const BezCurve& k, const BezCoefficients& c, BezPoint p, double* offset,
                  double* t) {
  *t = BezCurveNearestParameter(k, p);
  if (*t <= 0.0 || *t >= 1.0) return false;
  const BezPoint direction{HornerDerivative(c.a.x, c.b.x, c.c.x, *t),
                           HornerDerivative(c.a.y, c.b.y, c.c.y, *t)};
  const double speed = std::sqrt(BezVecDot(direction, direction));
  if (speed == 0.0) return false;
  *offset = Cross(direction, BezVecSub(p, PointAt(c, *t))) / speed;
  return true;
}

// Two curves that ran the subdivision out of pieces are nearly parallel and close all along:
// a curve and a copy moved a little along it. They cross where one passes from one side of
// the other to the other side, at an angle far too small for the search by pieces. Samples of
// `a` are measured against `b`; a change of side between neighbouring samples is narrowed by
// bisection. Answers the crossing's parameters on both curves.
bool TwinCrossing(const BezCurve& a, const BezCurve& b, double* s_out, double* u_out) {
  constexpr int kSamples = 64;
  constexpr double kTwinReach = 25.0 * kBezEpsilon;  // only curves this close are twins
  const BezCoefficients ca = BezCurveCoefficients(a);
  const BezCoefficients cb = BezCurveCoefficients(b);
  auto side = [&](double s, double* offset, double* u) {
    return OffsetBeside(b, cb, PointAt(ca, s), offset, u) && std::fabs(*offset) < kTwinReach;
  };
  double previous_s = 0.0;
  double previous_offset = 0.0;
  bool previous_valid = false;
  for (int i = 1; i < kSamples; ++i) {
    const double sample = static_cast<double>(i) / kSamples;
    double offset = 0.0;
    double u = 0.0;
    const bool valid = side(sample, &offset, &u);
    if (valid && previous_valid && (offset < 0.0) != (previous_offset < 0.0)) {
      double lo = previous_s;
      double hi = sample;
      const bool lo_negative = previous_offset < 0.0;
      bool beside = true;
      double at = 0.0;
      for (int k = 0; k < 60 && beside; ++k) {
        const double mid = (lo + hi) / 2.0;
        beside = side(mid, &at, &u);
        ((at < 0.0) == lo_negative ? lo : hi) = mid;
      }
      const double s = (lo + hi) / 2.0;
      if (beside && side(s, &at, &u)) {
        const BezPoint gap = BezVecSub(PointAt(ca, s), PointAt(cb, u));
        if (BezVecDot(gap, gap) < 1e-14) {
          *s_out = s;
          *u_out = u;
          return true;
        }
      }
    }
    previous_s = sample;
    previous_offset = offset;
    previous_valid = valid;
  }
  return false;
}

}  // namespace

void BezIntersectSetTwinShortcut(bool on) {
  Search().twin_shortcut = on;
}

bool BezCurveIntersectSubdivide(BezCurveSpan* sa, BezCurveSpan* sb, int16_t depth) {
  SearchState& st = Search();
  if (depth == 0) {
    const BezCurve& a = sa->curve;
    const BezCurve& b = sb->curve;
    st.flags = (Within3Eps(a.p0, b.p0) ? kStartStart : 0) |
               (Within3Eps(a.p0, b.p3) ? kStartEnd : 0) | (Within3Eps(a.p3, b.p0) ? kEndStart : 0) |
               (Within3Eps(a.p3, b.p3) ? kEndEnd : 0);
    st.visits = 0;
    st.exhausted = false;
    st.near_known = false;
    return SubdivideFirstLevel(sa, sb);
  }
  // A search resumed from outside on pieces of its own has no near places to keep to.
  st.near_known = false;
  PieceShape shape_a = BoxOf(sa->curve);
  PieceShape shape_b = BoxOf(sb->curve);
  if (!BezBoxesMeet(shape_a.box, shape_b.box)) return false;
  return SubdivideLevel(sa, sb, shape_a, shape_b, depth);
}

bool BezierIntersect(BezCurve* a, BezCurve* b, BezCurve* a1, BezCurve* a2, BezCurve* b1,
                     BezCurve* b2) {
  return !BoxesApart(*a, *b) && BezierIntersectMeeting(a, b, a1, a2, b1, b2);
}

bool BezierIntersectMeeting(BezCurve* a, BezCurve* b, BezCurve* a1, BezCurve* a2, BezCurve* b1,
                            BezCurve* b2) {
  BezCurveStraighten(a);
  BezCurveStraighten(b);
  if (BezCurvesCoincide(*a, *b) || BezCurvesOnlyTouch(*a, *b)) return false;

  BezCurveSpan sa = BezSpanOf(*a);
  BezCurveSpan sb = BezSpanOf(*b);
  bool found = false;
  bool exact = false;
  const BezCoefficients ca = BezCurveCoefficients(*a);
  const BezCoefficients cb = BezCurveCoefficients(*b);
  double s = 0.5;
  double u = 0.5;
  if (BezIntersectNewton(ca, cb, &s, &u)) {
    if (s < 0.0 || s > 1.0 || u < 0.0 || u > 1.0) {
      for (double* v : {&s, &u}) {
        if (*v < 0.0) *v = 0.05;
        if (*v > 1.0) *v = 0.95;
      }
      if (!BezIntersectNewton(ca, cb, &s, &u)) s = u = -1.0;
    }
    if (Accepted(s, u)) {
      found = exact = true;
      sa.t0 = sa.t1 = s;
      sb.t0 = sb.t1 = u;
    }
  }
  if (!found) {
    found = BezCurveIntersectSubdivide(&sa, &sb, 0);
    if (!found && Search().exhausted && TwinCrossing(*a, *b, &s, &u) && Accepted(s, u)) {
      found = exact = true;
      sa.t0 = sa.t1 = s;
      sb.t0 = sb.t1 = u;
    } else if (found) {
      s = (sa.t0 + sa.t1) / 2.0;
      u = (sb.t0 + sb.t1) / 2.0;
      if (BezIntersectNewton(ca, cb, &s, &u)) {
        for (double* v : {&s, &u}) {
          if (*v < 0.0 && *v > -0.0001) *v = 0.0;
          if (*v > 1.0 && *v < 1.0001) *v = 1.0;
        }
        if (Accepted(s, u)) {
          exact = true;
          sa.t0 = sa.t1 = s;
          sb.t0 = sb.t1 = u;
        }
      }
    }
  }
  if (!found) return false;

  BezCurveSpan probe;
  if (BezCurveFindPoint(*b, a->p0, &probe)) {
    sa.t0 = sa.t1 = 0.0;
    sb = probe;
    exact = false;
  } else if (BezCurveFindPoint(*b, a->p3, &probe)) {
    sa.t0 = sa.t1 = 1.0;
    sb = probe;
    exact = false;
  } else if (BezCurveFindPoint(*a, b->p0, &probe)) {
    sb.t0 = sb.t1 = 0.0;
    sa = probe;
    exact = false;
  } else if (BezCurveFindPoint(*a, b->p3, &probe)) {
    sb.t0 = sb.t1 = 1.0;
    sa = probe;
    exact = false;
  }

  if (exact) {
    BezierSplitParametric(s, *a, a1, a2);
    BezierSplitParametric(u, *b, b1, b2);
  } else {
    BezierSplitDouble((sa.t0 + sa.t1) / 2.0, *a, a1, a2);
    BezierSplitDouble((sb.t0 + sb.t1) / 2.0, *b, b1, b2);
  }

  if (Within3Eps(a1->p3, a->p0)) {
    sa.t0 = sa.t1 = 0.0;
    if (sb.t0 == 0.0 || sb.t1 == 1.0) return false;
  }
  if (Within3Eps(a1->p3, a->p3)) {
    sa.t0 = sa.t1 = 1.0;
    if (sb.t0 == 0.0 || sb.t1 == 1.0) return false;
  }
  if (Within3Eps(b1->p3, b->p3)) {
    sb.t0 = sb.t1 = 1.0;
    if (sa.t0 == 0.0 || sa.t1 == 1.0) return false;
  }
  if (Within3Eps(b1->p3, b->p0)) {
    sb.t0 = sb.t1 = 0.0;
    if (sa.t0 == 0.0 || sa.t1 == 1.0) return false;
  }

  BezPoint p;
  if (sa.t0 == 0.0) {
    p = a1->p0;
    a1->p1 = a1->p2 = p;
  } else if (sa.t1 == 1.0) {
    p = a2->p3;
    a2->p1 = a2->p2 = p;
  } else if (sb.t0 == 0.0) {
    p = b1->p0;
    b1->p1 = b1->p2 = p;
  } else if (sb.t1 == 1.0) {
    p = b2->p3;
    b2->p1 = b2->p2 = p;
  } else {
    p = {(a1->p3.x + b1->p3.x) / 2.0, (a1->p3.y + b1->p3.y) / 2.0};
    for (double* v : {&p.x, &p.y}) {
      const double snapped = std::floor(*v / 0.002 + 0.5) * 0.002;
      if (std::fabs(snapped - *v) <= kBezEpsilon) *v = snapped;
    }
  }

  auto join_end = [&](BezCurve* k) {
    k->p2 = BezVecAdd(k->p2, BezVecSub(p, k->p3));
    k->p3 = p;
  };
  auto join_start = [&](BezCurve* k) {
    k->p1 = BezVecAdd(k->p1, BezVecSub(p, k->p0));
    k->p0 = p;
  };
  join_end(a1);
  join_start(a2);
  join_end(b1);
  join_start(b2);
  // A half that collapsed onto the crossing is exactly the point P.
  for (BezCurve* k : {a1, a2, b1, b2}) {
    if (k->p0 == k->p3) *k = PointCurve(p);
  }
  return true;
}
