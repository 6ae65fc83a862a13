#include "fontlib/outline/quad_run_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "fontlib/outline/quad_piece_fit.h"

namespace fontlib {

namespace {

// How far a handle of the tangent fit may lie off its tangent line: it is rounded twice,
// once at six times the scale (7/12 of a unit per coordinate, 0.825 along the diagonal).
constexpr double kHandleRounding = 0.83;
// Room for the rounding of the double arithmetic in the fitter's check and here.
constexpr double kArithmeticSlack = 1e-3;
// The screen answers only for runs of TrueType-sized coordinates and lengths. There a
// candidate that passes the check has handles far below the range where the fitter's
// integer handles could saturate or wrap, so they stay on their tangents.
constexpr int32_t kScreenedCoordinate = 1 << 16;
constexpr int kScreenedRun = 256;

DPOINT DPointOf(const POINT& p) {
  return DPOINT::FromPoint(p);
}

bool Screenable(const POINT& p) {
  return std::abs(int64_t{p.x}) <= kScreenedCoordinate && std::abs(int64_t{p.y}) <= kScreenedCoordinate;
}

// A point of the candidate cubic as a·A + b·B + c, with A and B its handles (the offsets of
// its inner control points from its ends).
struct HandleTerm {
  double a = 0;
  double b = 0;
  DPOINT c;

  HandleTerm Scale(double f) const { return {a * f, b * f, c.Scale(f)}; }
  HandleTerm Add(const HandleTerm& o) const { return {a + o.a, b + o.b, c.Add(o.c)}; }
  HandleTerm Minus(const DPOINT& p) const { return {a, b, c.Subtract(p)}; }
};

// The blossom f(x, y, z) of the cubic (P0, P0 + A, P3 + B, P3): f(t, t, t) is its point at t,
// f(t0, t0, t1) and f(t0, t1, t1) the inner control points of its part over [t0, t1].
HandleTerm Blossom(double x, double y, double z, const DPOINT& p0, const DPOINT& p3) {
  const double x1 = 1 - x, y1 = 1 - y, z1 = 1 - z;
  const double w0 = x1 * y1 * z1;
  const double w1 = x * y1 * z1 + x1 * y * z1 + x1 * y1 * z;
  const double w2 = x * y * z1 + x * y1 * z + x1 * y * z;
  const double w3 = x * y * z;
  return {w1, w2, p0.Scale(w0 + w1).Add(p3.Scale(w2 + w3))};
}

// The values the handles' tangent multiples may take; empty once low > high.
struct Interval {
  double low = -HUGE_VAL;
  double high = HUGE_VAL;

  // Narrows to the x with |g·x - centre| <= reach; answers false once nothing is left.
  bool Narrow(double g, double centre, double reach) {
    if (g == 0) return std::fabs(centre) <= reach;
    double from = (centre - reach) / g, to = (centre + reach) / g;
    if (g < 0) std::swap(from, to);
    low = std::max(low, from);
    high = std::min(high, to);
    return low <= high;
  }
};

// The tangents of one run and what every check needs of them.
struct Tangents {
  Tangents(const DPOINT& startTangent, const DPOINT& endTangent, double bound)
      : u(startTangent), v(endTangent), nu(-u.y, u.x), nv(-v.y, v.x), lu(std::sqrt(u.LengthSquared())),
        lv(std::sqrt(v.LengthSquared())), root(std::sqrt(bound)) {}

  // How far a check's error may reach once the handles' rounding is allowed for.
  double Reach(double a, double b) const {
    return root + kHandleRounding * (std::fabs(a) + std::fabs(b)) + kArithmeticSlack;
  }

  DPOINT u, v;    // the start and end tangents
  DPOINT nu, nv;  // their normals
  double lu, lv;  // their lengths
  double root;    // the square root of the bound
};

// With A = αu + ρ and B = βv + σ (ρ, σ the rounding), the check |t| <= √bound asks
// |t.a·α·u + t.b·β·v + t.c| <= √bound + rounding. Along the unit normal of v the β term
// drops out and bounds α; along the normal of u it bounds β.
bool Narrow(const HandleTerm& t, const Tangents& g, Interval* alpha, Interval* beta) {
  const double reach = g.Reach(t.a, t.b);
  const DPOINT &u = g.u, &v = g.v, &nu = g.nu, &nv = g.nv;
  const double lu = g.lu, lv = g.lv;
  return alpha->Narrow(t.a * DPOINT::Dot(nv, u) / lv, -DPOINT::Dot(nv, t.c) / lv, reach) &&
         beta->Narrow(t.b * DPOINT::Dot(nu, v) / lu, -DPOINT::Dot(nu, t.c) / lu, reach);
}

// The (α, β) that every check allows, as a convex polygon: it starts as the box the
// one-handle bounds leave and is cut by one half-plane at a time.
class HandlePolygon {
 public:
  HandlePolygon(const Interval& alpha, const Interval& beta) {
    corners_[0] = {alpha.low, beta.low};
    corners_[1] = {alpha.high, beta.low};
    corners_[2] = {alpha.high, beta.high};
    corners_[3] = {alpha.low, beta.high};
    count_ = 4;
    FindCentre();
  }

  // The mean of the corners: a point inside, from which to aim the next cut.
  double CentreAlpha() const { return centre_.alpha; }
  double CentreBeta() const { return centre_.beta; }

  // The largest |α| and |β| of the corners, the scale of the arithmetic's rounding.
  void Extent(double* alpha, double* beta) const {
    double a = 0, b = 0;
    for (int i = 0; i < count_; ++i) {
      a = std::max(a, std::fabs(corners_[i].alpha));
      b = std::max(b, std::fabs(corners_[i].beta));
    }
    *alpha = a;
    *beta = b;
  }

  // The smallest box around the corners.
  void Bounds(Interval* alpha, Interval* beta) const {
    *alpha = {corners_[0].alpha, corners_[0].alpha};
    *beta = {corners_[0].beta, corners_[0].beta};
    for (int i = 1; i < count_; ++i) {
      alpha->low = std::min(alpha->low, corners_[i].alpha);
      alpha->high = std::max(alpha->high, corners_[i].alpha);
      beta->low = std::min(beta->low, corners_[i].beta);
      beta->high = std::max(beta->high, corners_[i].beta);
    }
  }

  // Keeps the part with ga·α + gb·β <= h; answers false once nothing is left. A cut that
  // would need more corners than the polygon holds is skipped, which only keeps more.
  bool Cut(double ga, double gb, double h) {
    Corner kept[kCorners];
    int n = 0;
    for (int i = 0; i < count_; ++i) {
      const Corner& p = corners_[i];
      const Corner& q = corners_[i + 1 == count_ ? 0 : i + 1];
      const double fp = ga * p.alpha + gb * p.beta - h, fq = ga * q.alpha + gb * q.beta - h;
      if (n + 2 > kCorners) return true;
      if (fp <= 0) kept[n++] = p;
      if ((fp < 0 && fq > 0) || (fp > 0 && fq < 0)) {
        const double s = fp / (fp - fq);
        kept[n++] = {p.alpha + s * (q.alpha - p.alpha), p.beta + s * (q.beta - p.beta)};
      }
    }
    std::copy(kept, kept + n, corners_);
    count_ = n;
    if (n == 0) return false;
    FindCentre();
    return true;
  }

 private:
  struct Corner {
    double alpha;
    double beta;
  };

  void FindCentre() {
    double a = 0, b = 0;
    for (int i = 0; i < count_; ++i) {
      a += corners_[i].alpha;
      b += corners_[i].beta;
    }
    centre_ = {a / count_, b / count_};
  }

  static constexpr int kCorners = 32;
  Corner corners_[kCorners];
  Corner centre_{0, 0};
  int count_ = 0;
};

// How many times every check gets its cut aimed at the polygon's centre.
constexpr int kJointRounds = 2;
// Runs up to this long get the joint test; their checks fit on the stack.
constexpr int kJointRun = 32;
// Bound on |α| and |β| for any candidate that passes: the check on the first inner control
// point of the first piece holds |A|/k within 2.31 + 2^17·√2 units of the run, so |A| < 2^26
// (|B| likewise), and the tangents u and v are at least a unit long.
constexpr double kLargestMultiple = 67108864.0 * 2;

// A check kept for the joint test. No initialisers: an array of them costs nothing until
// it is filled.
struct KeptCheck {
  double a, b, cx, cy;
};

// The cuts along the normals of u and v bound α and β alone, each check on its own. Two
// handle lengths that each pass every check can still fail one together: a check's error
// is the vector t.a·α·u + t.b·β·v + t.c, whose length bounds its projection on any unit
// direction n. Each round projects every check that the polygon's centre fails on the
// direction of its error there: the half-plane n·(t.a·α·u + t.b·β·v + t.c) <= reach.
// When some (α, β) are left, narrows *alpha and *beta to the box around them.
bool NoJointHandlesFit(const KeptCheck* checks, int count, const Tangents& g, Interval* alpha, Interval* beta) {
  const DPOINT &u = g.u, &v = g.v;
  HandlePolygon polygon(*alpha, *beta);
  for (int round = 0; round < kJointRounds; ++round) {
    bool cut = false;
    for (int j = 0; j < count; ++j) {
      const KeptCheck& t = checks[j];
      const DPOINT tc(t.cx, t.cy);
      const double reach = g.Reach(t.a, t.b);
      const DPOINT error = u.Scale(t.a * polygon.CentreAlpha()).Add(v.Scale(t.b * polygon.CentreBeta())).Add(tc);
      const double length2 = error.LengthSquared();
      if (length2 <= reach * reach) continue;
      const DPOINT n = error.Scale(1 / std::sqrt(length2));
      const double ga = t.a * DPOINT::Dot(n, u), gb = t.b * DPOINT::Dot(n, v), c = DPOINT::Dot(n, tc);
      // The corners are found by interpolation, each cut adding rounding in proportion to
      // their size: room for that beside the fixed slack.
      double a = 0, b = 0;
      polygon.Extent(&a, &b);
      const double drift = 0x1p-36 * (std::fabs(ga) * a + std::fabs(gb) * b + std::fabs(c) + reach);
      if (!polygon.Cut(ga, gb, reach + drift - c)) return true;
      cut = true;
    }
    // Nothing cut: the centre stays where every check passes it.
    if (!cut) break;
  }
  polygon.Bounds(alpha, beta);
  return false;
}

// How far a handle of the tangent fit may lie off the point of its tangent line that it was
// rounded from, per coordinate: half a unit at six times the scale, then half a unit.
constexpr double kHandleCoordinateRounding = 7.0 / 12 + 1e-4;
// Handles per end beyond which they are not checked one by one.
constexpr int kMaxHandles = 64;

// The whole-unit handles within kHandleCoordinateRounding of m·t for some m in `range`, at
// most kMaxHandles of them; answers their count, or -1 when there are more (or the range is
// not a finite one).
int CandidateHandles(const DPOINT& t, const Interval& range, POINT* out) {
  if (!std::isfinite(range.low) || !std::isfinite(range.high)) return -1;
  // The range's ends come from divisions and cuts: widen them by far more than their rounding.
  const double margin = 1e-9 * std::max(std::fabs(range.low), std::fabs(range.high)) + 1e-12;
  const double low = range.low - margin, high = range.high + margin;
  const double r = kHandleCoordinateRounding;
  const double x0 = std::min(low * t.x, high * t.x), x1 = std::max(low * t.x, high * t.x);
  int n = 0;
  for (double x = std::ceil(x0 - r); x <= x1 + r; ++x) {
    // The part of the range whose point lies within the rounding of x.
    double from = low, to = high;
    if (t.x != 0) {
      double a = (x - r) / t.x, b = (x + r) / t.x;
      if (a > b) std::swap(a, b);
      from = std::max(from, a - margin);
      to = std::min(to, b + margin);
    } else if (std::fabs(x) > r) {
      continue;
    }
    if (from > to) continue;
    const double y0 = std::min(from * t.y, to * t.y), y1 = std::max(from * t.y, to * t.y);
    for (double y = std::ceil(y0 - r); y <= y1 + r; ++y) {
      if (n == kMaxHandles) return -1;
      out[n++] = POINT(static_cast<int32_t>(x), static_cast<int32_t>(y));
    }
  }
  return n;
}

// The fitter's handles are whole units within the rounding of its tangent lines: when few of
// them are left, every pair is a cubic the fitter could make. Each check's error is linear in
// the handles, t.a·A + t.b·B + t.c, so a start handle A leaves the end handle B a disc per
// check; an end handle outside the box around their common part, or outside one disc, fails
// the fitter's check as well. What is left is checked as the fitter checks it.
bool NoCandidatePairFits(const POINT* run, int k, const POINT& end, double bound, const Tangents& g,
                         const KeptCheck* checks, int count, const Interval& alpha, const Interval& beta) {
  POINT starts[kMaxHandles], ends[kMaxHandles];
  const int na = CandidateHandles(g.u, alpha, starts);
  if (na < 0) return false;
  const int nb = CandidateHandles(g.v, beta, ends);
  if (nb < 0) return false;
  const double reach = g.root + kArithmeticSlack;
  for (int i = 0; i < na; ++i) {
    const DPOINT a = DPointOf(starts[i]);
    double left = -HUGE_VAL, right = HUGE_VAL, bottom = -HUGE_VAL, top = HUGE_VAL;
    bool open = true;
    for (int j = 0; j < count && open; ++j) {
      const KeptCheck& t = checks[j];
      const DPOINT d(t.a * a.x + t.cx, t.a * a.y + t.cy);
      if (t.b == 0) {
        open = d.LengthSquared() <= reach * reach;
        continue;
      }
      const double radius = reach / std::fabs(t.b);
      const DPOINT centre = d.Scale(-1 / t.b);
      left = std::max(left, centre.x - radius);
      right = std::min(right, centre.x + radius);
      bottom = std::max(bottom, centre.y - radius);
      top = std::min(top, centre.y + radius);
      open = left <= right && bottom <= top;
    }
    if (!open) continue;
    for (int j = 0; j < nb; ++j) {
      const DPOINT b = DPointOf(ends[j]);
      if (b.x < left || b.x > right || b.y < bottom || b.y > top) continue;
      bool inside = true;
      for (int c = 0; c < count && inside; ++c) {
        const KeptCheck& t = checks[c];
        const DPOINT e(t.a * a.x + t.b * b.x + t.cx, t.a * a.y + t.b * b.y + t.cy);
        inside = e.LengthSquared() <= reach * reach;
      }
      if (!inside) continue;
      const CURVE curve(run[0], POINT::Sum(run[0], starts[i]), POINT::Sum(end, ends[j]), end);
      if (CubicFitsRun(curve, run, k, end, bound)) return false;
    }
  }
  return true;
}

}  // namespace

bool CubicFitsRun(const CURVE& c, const POINT* run, int k, const POINT& end, double bound) {
  // Each piece is checked as TO_SPLINES_HELPER::PieceFits checks it against the cubic's part
  // over [t0, t1], with the same arithmetic. Neighbouring pieces share an end: the cubic's
  // point there is evaluated once, and a piece's start check, the previous piece's end
  // check on the same numbers, is not repeated.
  const DPOINT q0 = DPointOf(c.p0), q1 = DPointOf(c.p1), q2 = DPointOf(c.p2), q3 = DPointOf(c.p3);
  // At t = 0 and t = 1 a step (1 - t)·u + t·v gives u or v itself (a zero term only adds a
  // signed zero, which no check can tell apart), so the cubic's ends are its end points and
  // the steps of the first and last piece that stand at 0 or 1 are skipped.
  DPOINT from = DPointOf(run[0]);
  DPOINT e0 = q0.Subtract(from);
  if (!QuadPieceEndFits(e0, bound)) return false;
  for (int i = 1; i <= k; ++i) {
    const double t0 = double(i - 1) / k, t1 = double(i) / k;
    const DPOINT control = DPointOf(run[i]);
    const DPOINT to = i == k ? DPointOf(end) : control.Add(DPointOf(run[i + 1])).Scale(0.5);
    const DPOINT s3 = i == k ? q3 : c.PointAt(t1);
    const DPOINT e3 = s3.Subtract(to);
    if (!QuadPieceEndFits(e3, bound)) return false;
    // The part's inner control points, as CubicPartInnerPoints finds them.
    DPOINT s1, s2;
    if (i == 1) {
      s1 = DeCasteljauStep(q0, q1, t1);
      s2 = DeCasteljauStep(s1, DeCasteljauStep(q1, q2, t1), t1);
    } else if (i == k) {
      s2 = DeCasteljauStep(q2, q3, t0);
      s1 = DeCasteljauStep(DeCasteljauStep(q1, q2, t0), s2, t0);
    } else {
      CubicPartInnerPoints(q0, q1, q2, q3, t0, t1, &s1, &s2);
    }
    if (!QuadPieceInnerFits(e0, s1, from, control, bound)) return false;
    if (!QuadPieceInnerFits(e3, s2, to, control, bound)) return false;
    from = to;
    e0 = e3;
  }
  return true;
}

bool NoTangentCubicFits(const POINT* run, int k, const POINT& end, double bound) {
  if (k < 2 || k > kScreenedRun || !Screenable(end)) return false;
  for (int i = 0; i <= k; ++i) {
    if (!Screenable(run[i])) return false;
  }
  const DPOINT u = DPointOf(run[1]).Subtract(DPointOf(run[0])),
               v = DPointOf(run[k]).Subtract(DPointOf(end));
  // A handle whose tangent has no direction is free: nothing to screen.
  if (u.LengthSquared() == 0 || v.LengthSquared() == 0) return false;
  const DPOINT p0 = DPointOf(run[0]), p3 = DPointOf(end);
  const Tangents tangents(u, v, bound);
  Interval alpha, beta;
  KeptCheck kept[4 * kJointRun];
  int keptCount = 0;
  // A piece starts where the one before it ends: its start check is that piece's end check.
  HandleTerm previousEnd = Blossom(0, 0, 0, p0, p3).Minus(p0);
  for (int i = 1; i <= k; ++i) {
    const DPOINT control = DPointOf(run[i]);
    const DPOINT from = i == 1 ? p0 : DPointOf(run[i - 1]).Add(control).Scale(0.5);
    const DPOINT to = i == k ? p3 : control.Add(DPointOf(run[i + 1])).Scale(0.5);
    const double t0 = double(i - 1) / k, t1 = double(i) / k;
    const DPOINT e1 = from.Add(control.Scale(2)).Scale(1.0 / 3), e2 = control.Scale(2).Add(to).Scale(1.0 / 3);
    const HandleTerm s0 = previousEnd;
    const HandleTerm s3 = Blossom(t1, t1, t1, p0, p3).Minus(to);
    previousEnd = s3;
    const HandleTerm s1 = Blossom(t0, t0, t1, p0, p3).Minus(e1);
    const HandleTerm s2 = Blossom(t0, t1, t1, p0, p3).Minus(e2);
    const HandleTerm checks[4] = {s0, s3, s0.Scale(0.25).Add(s1.Scale(0.75)), s3.Scale(0.25).Add(s2.Scale(0.75))};
    // The first piece's start and the last piece's end are the cubic's own ends: their errors
    // are zero whatever the handles, and those checks are left out, as is each later piece's
    // start, checked already as the end of the piece before.
    for (int j = 1; j < 4; ++j) {
      if (j == 1 && i == k) continue;
      const HandleTerm& t = checks[j];
      if (!Narrow(t, tangents, &alpha, &beta)) return true;
      if (k <= kJointRun) kept[keptCount++] = {t.a, t.b, t.c.x, t.c.y};
    }
  }
  alpha.low = std::max(alpha.low, -kLargestMultiple / tangents.lu);
  alpha.high = std::min(alpha.high, kLargestMultiple / tangents.lu);
  beta.low = std::max(beta.low, -kLargestMultiple / tangents.lv);
  beta.high = std::min(beta.high, kLargestMultiple / tangents.lv);
  if (k > kJointRun) return false;
  return NoJointHandlesFit(kept, keptCount, tangents, &alpha, &beta) ||
         NoCandidatePairFits(run, k, end, bound, tangents, kept, keptCount, alpha, beta);
}

}  // namespace fontlib
