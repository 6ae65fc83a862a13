#include "geometry/engine/bez_twins.h"

#include <algorithm>
#include <cmath>

#include "geometry/engine/bez_curve.h"
#include "geometry/engine/bez_numerics.h"

// The proof. Let b be the twin oriented like a, e(t) = a(t) - b(t) their difference (a cubic
// with small control points), and suppose a point of a lies within m of b: a(s) = b(u) + d
// with |d| <= m and s, u in [0, 1]. Then e(s) - d = b(u) - b(s) = (u - s) b'(s) + (u - s)^2 r
// with |r| <= M2 / 2, M2 the greatest size of b''. Along the direction w of b's chord the
// speed of b is at least v > 0, so |u - s| <= (|e(s)| + m) / v, and crossing with b'(s):
// |g(s)| <= |b'(s)| (m + M2 (|e(s)| + m)^2 / (2 v^2)), where g(s) = e(s) x b'(s). Wherever |g|
// exceeds that, a keeps farther than m from b. g is a quintic, e a cubic and b' a quadratic;
// all are bounded on a parameter interval by their Bernstein coefficients there, and the
// intervals are halved until each is shown or is small.
//
// The margin m: the halving search takes a pair of leaf pieces (chords under 0.002 a side,
// control boxes meeting) for a crossing when the line of one chord meets the other chord. That
// point lies within 0.0057 of the first chord along its line, where the line strays from its
// curve by at most kappa * (0.0057 + 0.0029) * 0.0057 / 2 (kappa bounding the curvature) unless
// the curve ends first; and a chord strays from its curve by at most kappa * 0.0029^2 / 8. So
// leaves of a whose curve, widened by 0.015 either way, keeps farther than m = 6e-5 kappa (more
// than twice those 2.6e-5 kappa, and the rounding) from b, and farther than 0.015 from the ends
// of both curves, are never taken for a crossing.

namespace {

constexpr double kTwinReach = 150.0 * kBezEpsilon;  // control points of twins, per axis
constexpr int kMaxDepth = 12;  // intervals of 1/4096 left unshown are near places
constexpr int kMaxIntervals = 1024;

double CrossProduct(BezPoint u, BezPoint v) {
  return u.x * v.y - u.y * v.x;
}

double Size(BezPoint v) {
  return std::sqrt(BezVecDot(v, v));
}

bool PairwiseNear(const BezPoint p[4], const BezPoint q[4]) {
  for (int i = 0; i < 4; ++i) {
    if (!(std::fabs(p[i].x - q[i].x) < kTwinReach && std::fabs(p[i].y - q[i].y) < kTwinReach)) {
      return false;
    }
  }
  return true;
}

// The least component of the speed along the chord's direction, from the hodograph's
// control points; 0 or less when the chord gives no such floor.
double SpeedFloor(const BezPoint k[4]) {
  BezPoint w = BezVecSub(k[3], k[0]);
  const double length = Size(w);
  if (length == 0.0) return 0.0;
  w = BezVecScale(w, 1.0 / length);
  double floor = 1e300;
  for (int j = 0; j < 3; ++j) {
    floor = std::min(floor, 3.0 * BezVecDot(w, BezVecSub(k[j + 1], k[j])));
  }
  return floor;
}

// The quintic g and the cubic e on one parameter interval, in Bernstein form.
struct Piece {
  double t0;
  double t1;
  double g[6];
  BezPoint e[4];
  BezPoint h[3];  // b'
  int depth;
};

double Mid(double p, double q) {
  return (p + q) / 2.0;
}

BezPoint Mid(BezPoint p, BezPoint q) {
  return BezLerp(p, q, 0.5);
}

// The Bernstein coefficients of a polynomial on the two halves of its interval.
template <class T, int N>
void Halve(const T (&c)[N], T (&left)[N], T (&right)[N]) {
  T w[N];
  std::copy(c, c + N, w);
  left[0] = w[0];
  right[N - 1] = w[N - 1];
  for (int level = 1; level < N; ++level) {
    for (int i = 0; i < N - level; ++i) w[i] = Mid(w[i], w[i + 1]);
    left[level] = w[0];
    right[N - 1 - level] = w[N - 1 - level];
  }
}

// The greatest size of the second derivative (linear in t, so greatest at an end).
double SecondDerivativeBound(const BezPoint k[4]) {
  const BezPoint first = BezVecAdd(BezVecSub(k[2], BezVecScale(k[1], 2.0)), k[0]);
  const BezPoint last = BezVecAdd(BezVecSub(k[3], BezVecScale(k[2], 2.0)), k[1]);
  return 6.0 * std::max(Size(first), Size(last));
}

double LargestSquare(const BezPoint e[4]) {
  double largest = 0.0;
  for (int i = 0; i < 4; ++i) largest = std::max(largest, BezVecDot(e[i], e[i]));
  return largest;
}

}  // namespace

bool BezTwinsNearRanges(const BezCurve& a, const BezCurve& b, BezTwinNearRanges* near) {
  const BezPoint pa[4] = {a.p0, a.p1, a.p2, a.p3};
  BezPoint pb[4] = {b.p0, b.p1, b.p2, b.p3};
  if (!PairwiseNear(pa, pb)) {
    std::reverse(pb, pb + 4);
    if (!PairwiseNear(pa, pb)) return false;
  }
  const double speed_a = SpeedFloor(pa);
  const double speed = SpeedFloor(pb);
  if (!(speed > 0.0) || !(speed_a > 0.0)) return false;

  Piece whole{0.0, 1.0, {}, {}, {}, 0};
  BezPoint* h = whole.h;
  double b1 = 0.0;
  for (int j = 0; j < 3; ++j) {
    h[j] = BezVecScale(BezVecSub(pb[j + 1], pb[j]), 3.0);
    b1 = std::max(b1, Size(h[j]));
  }
  const double m2 = SecondDerivativeBound(pb);
  // A little above the bound, for the rounding of its own terms.
  const double k = 1.001 * m2 / (2.0 * speed * speed);
  const double curvature =
      std::max(m2 / (speed * speed), SecondDerivativeBound(pa) / (speed_a * speed_a));
  const double margin = 6e-5 * curvature + 1e-9;

  double reach = 0.0;
  for (int i = 0; i < 4; ++i) {
    whole.e[i] = BezVecSub(pa[i], pb[i]);
    reach = std::max(reach, Size(whole.e[i]));
  }
  const BezPoint* e = whole.e;
  double* g = whole.g;
  g[0] = CrossProduct(e[0], h[0]);
  g[1] = (2.0 * CrossProduct(e[0], h[1]) + 3.0 * CrossProduct(e[1], h[0])) / 5.0;
  g[2] =
      (CrossProduct(e[0], h[2]) + 6.0 * CrossProduct(e[1], h[1]) + 3.0 * CrossProduct(e[2], h[0])) /
      10.0;
  g[3] =
      (3.0 * CrossProduct(e[1], h[2]) + 6.0 * CrossProduct(e[2], h[1]) + CrossProduct(e[3], h[0])) /
      10.0;
  g[4] = (3.0 * CrossProduct(e[2], h[2]) + 2.0 * CrossProduct(e[3], h[1])) / 5.0;
  g[5] = CrossProduct(e[3], h[2]);
  // Room for the rounding of the coefficients and of their halving.
  const double rounding = 1e-12 * reach * b1;

  // The ends of a: within 0.015 of b's ends or of its own, where a leaf's line may run past
  // the end of its curve.
  const double start_reach = (Size(whole.e[0]) + 0.015) / speed_a;
  const double end_reach = (Size(whole.e[3]) + 0.015) / speed_a;
  if (!(start_reach + end_reach < 0.5)) return false;
  near->count = 0;
  near->reach = 0.015 / speed_a;
  auto add = [&](double t0, double t1) {
    if (near->count > 0 && t0 <= near->t1[near->count - 1]) {
      near->t0[near->count - 1] = std::min(near->t0[near->count - 1], t0);
      near->t1[near->count - 1] = std::max(near->t1[near->count - 1], t1);
      return true;
    }
    if (near->count == BezTwinNearRanges::kMax) return false;
    near->t0[near->count] = t0;
    near->t1[near->count] = t1;
    ++near->count;
    return true;
  };
  add(0.0, start_reach);

  Piece stack[kMaxDepth + 2];
  int top = 0;
  stack[top++] = whole;
  int visited = 0;
  while (top > 0) {
    const Piece piece = stack[--top];
    if (++visited > kMaxIntervals) return false;
    const double low = *std::min_element(piece.g, piece.g + 6);
    const double high = *std::max_element(piece.g, piece.g + 6);
    double speed_here = 0.0;
    for (const BezPoint& q : piece.h) speed_here = std::max(speed_here, BezVecDot(q, q));
    speed_here = std::sqrt(speed_here);
    const double size = std::sqrt(LargestSquare(piece.e)) + margin;
    const double bound = speed_here * (margin + k * size * size) + rounding;
    if (low > bound || -high > bound) continue;
    // Where every coefficient lies within the bound the twins run too close for halving to
    // show them apart before the smallest interval: the whole interval is a near place.
    if (piece.depth >= kMaxDepth || (high < bound && -low < bound)) {
      if (!add(piece.t0, piece.t1)) return false;
      continue;
    }
    const double mid = (piece.t0 + piece.t1) / 2.0;
    Piece left{piece.t0, mid, {}, {}, {}, piece.depth + 1};
    Piece right{mid, piece.t1, {}, {}, {}, piece.depth + 1};
    Halve(piece.g, left.g, right.g);
    Halve(piece.e, left.e, right.e);
    Halve(piece.h, left.h, right.h);
    stack[top++] = right;
    stack[top++] = left;
  }
  return add(1.0 - end_reach, 1.0);
}
