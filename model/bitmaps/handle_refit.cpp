#include "model/bitmaps/handle_refit.h"

#include <algorithm>
#include <cmath>

#include "model/paths/path_messages.h"
#include "model/paths/path_types.h"
#include "runtime/numeric/fixed.h"

namespace bitmaps {

namespace {

struct Pt {
  double x, y;
};
Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
Pt operator*(double s, Pt a) { return {s * a.x, s * a.y}; }
double Dot(Pt a, Pt b) { return a.x * b.x + a.y * b.y; }
double Length(Pt a) { return std::hypot(a.x, a.y); }

// The lengths of the steps between neighbouring walk points, whose sides are whole numbers and
// short: those with both sides below 32 are read from a table of the same hypot values, worked
// out once (hypot measures the sides' magnitudes, so a side's sign does not change it).
constexpr int kTabledSides = 32;
struct StepLengthTable {
  double length[kTabledSides][kTabledSides];
};
const StepLengthTable kStepLengths = [] {
  StepLengthTable t{};
  for (int x = 0; x < kTabledSides; ++x)
    for (int y = 0; y < kTabledSides; ++y) t.length[x][y] = std::hypot(double(x), double(y));
  return t;
}();
double StepLength(Pt d) {
  const double ax = std::abs(d.x), ay = std::abs(d.y);
  if (ax < kTabledSides && ay < kTabledSides) {
    const int x = static_cast<int>(ax), y = static_cast<int>(ay);
    if (x == ax && y == ay) return kStepLengths.length[x][y];
  }
  return Length(d);
}
Pt Of(const PathPoint& p) { return {FixedToDouble(p.x), FixedToDouble(p.y)}; }
Pt Of(const SamplePoint& p) { return {double(p.x), double(p.y)}; }
bool SamePlace(const PathPoint& a, const PathPoint& b) { return a.x == b.x && a.y == b.y; }
// The fitter marks a corner's on-curve point 8; its handles need not line up with anything.
bool IsCorner(const PathPoint& on) { return (on.flags & 8) != 0; }

// One cubic: its ends and controls, and for each handle whether only its length may change
// (along its own direction) or its control may move anywhere.
struct Curve {
  Pt p0, c1, c2, p3;
  bool free1 = false, free2 = false;

  Pt At(double t) const {
    const double s = 1 - t;
    return (s * s * s) * p0 + (3 * s * s * t) * c1 + (3 * s * t * t) * c2 + (t * t * t) * p3;
  }
};

// Two lanes of doubles, for two points worked on side by side: each lane goes through the
// same operations in the same order as one point alone would.
using Lanes = double __attribute__((vector_size(16)));

// Points i and i + 1 of a list side by side, their x in one pair of lanes and their y in
// another; the last point of a list of odd length is paired with itself.
struct PointPair {
  Lanes x, y;
};
size_t Partner(size_t i, size_t n) {
  return i + 1 < n ? i + 1 : i;
}
PointPair PairAt(const std::vector<Pt>& pts, size_t i) {
  const Pt &a = pts[i], &b = pts[Partner(i, pts.size())];
  return {Lanes{a.x, b.x}, Lanes{a.y, b.y}};
}
Lanes PairAt(const std::vector<double>& t, size_t i) {
  return Lanes{t[i], t[Partner(i, t.size())]};
}
Lanes Clamp01(Lanes v) {
  return v < 0.0 ? Lanes{} : (1.0 < v ? Lanes{} + 1.0 : v);
}

// A curve readied for many Newton steps along it, two points at a time: the control
// differences of its first and second derivatives worked out once instead of at every step.
struct Stepper {
  // A copy, not a reference: the passes store the points' parameters as they go, doubles that
  // to the compiler could be the curve's, whose controls it would then read again at every step.
  const Curve c;
  Pt d1, d2, d3, a1, a2;

  explicit Stepper(const Curve& curve)
      : c(curve),
        d1(curve.c1 - curve.p0),
        d2(curve.c2 - curve.c1),
        d3(curve.p3 - curve.c2),
        a1(curve.c2 - 2 * curve.c1 + curve.p0),
        a2(curve.p3 - 2 * curve.c2 + curve.c1) {}

  // The curve's points at parameters t less the points p. Both this and the step are inlined
  // into every pass over the points that calls them: a call for each pair of points costs
  // about as much as the step itself.
  [[gnu::always_inline]] PointPair Off(PointPair p, Lanes t) const {
    const Lanes s = 1 - t;
    const Lanes b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
    return {b0 * c.p0.x + b1 * c.c1.x + b2 * c.c2.x + b3 * c.p3.x - p.x,
            b0 * c.p0.y + b1 * c.c1.y + b2 * c.c2.y + b3 * c.p3.y - p.y};
  }

  // The parameters of points p moved one Newton step towards their nearest places on the curve.
  [[gnu::always_inline]] Lanes Step(PointPair p, Lanes t) const {
    const Lanes s = 1 - t;
    const PointPair off = Off(p, t);
    const Lanes e1 = 3 * s * s, e2 = 6 * s * t, e3 = 3 * t * t;
    const PointPair v{e1 * d1.x + e2 * d2.x + e3 * d3.x, e1 * d1.y + e2 * d2.y + e3 * d3.y};
    const Lanes f1 = 6 * (1 - t), f2 = 6 * t;
    const PointPair a{f1 * a1.x + f2 * a2.x, f1 * a1.y + f2 * a2.y};
    const Lanes slope = (v.x * v.x + v.y * v.y) + (off.x * a.x + off.y * a.y);
    return slope > 0.0 ? Clamp01(t - (off.x * v.x + off.y * v.y) / slope) : t;
  }

  // The distances of points p from the curve at their parameters after `steps` Newton steps
  // from t. Each point's steps depend on its own parameter only, so points may be measured
  // two at a time. A step that leaves a parameter where it was would leave it there again:
  // the steps end once neither moves.
  void DistancesAfter(PointPair p, Lanes t, int steps, double (&d)[2]) const {
    for (int k = 0; k < steps; ++k) {
      const Lanes next = Step(p, t);
      const auto same = next == t;
      if (same[0] && same[1]) break;
      t = next;
    }
    const PointPair off = Off(p, t);
    for (int lane = 0; lane < 2; ++lane) d[lane] = std::hypot(off.x[lane], off.y[lane]);
  }
};

Pt Direction(Pt from, Pt to) {
  const Pt d = to - from;
  const double l = Length(d);
  return l > 0 ? (1 / l) * d : Pt{0, 0};
}

// The unknowns of a solve: each moves one control (1 or 2) by a multiple of a vector.
struct Unknown {
  int control;
  Pt along;
};

// Solves the normal equations m·x = r of up to four unknowns by elimination; false when
// singular.
bool SolveSmall(double m[4][4], double r[4], int size, double x[4]) {
  for (int col = 0; col < size; ++col) {
    int pivot = col;
    for (int row = col + 1; row < size; ++row)
      if (std::abs(m[row][col]) > std::abs(m[pivot][col])) pivot = row;
    if (std::abs(m[pivot][col]) < 1e-9) return false;
    std::swap(m[col], m[pivot]);
    std::swap(r[col], r[pivot]);
    for (int row = col + 1; row < size; ++row) {
      const double f = m[row][col] / m[col][col];
      for (int k = col; k < size; ++k) m[row][k] -= f * m[col][k];
      r[row] -= f * r[col];
    }
  }
  for (int row = size - 1; row >= 0; --row) {
    double v = r[row];
    for (int k = row + 1; k < size; ++k) v -= m[row][k] * x[k];
    x[row] = v / m[row][row];
  }
  return true;
}

// Moves each point's parameter to the nearest place on the curve by one Newton step, then sums
// the upper half of the normal equations m·x = r of N unknowns over the points at their moved
// parameters, in one pass: a point's step and its terms need only its own parameter. N is fixed
// at compile time so that the sums stay in registers.
template <int N>
void StepAndSumNormalEquations(const Curve& curve, const Unknown* given, const std::vector<Pt>& pts,
                               std::vector<double>& t, double (&m)[4][4], double (&r)[4]) {
  // The curve and the unknowns are copied for the pass, which stores each point's parameter as
  // it goes (see Stepper).
  const Stepper stepper(curve);
  const Curve& c = stepper.c;
  Unknown unknowns[N];
  std::copy(given, given + N, unknowns);
  double sums[N][N] = {}, rights[N] = {};
  // Two points' terms are worked out side by side and added in the points' order. The last
  // point of a list of odd length, paired with itself, has that lane's columns zeroed: adding
  // its zero products leaves the sums as they are (finite, starting at +0, never -0).
  for (size_t i = 0; i < pts.size(); i += 2) {
    const PointPair p = PairAt(pts, i);
    const Lanes u = stepper.Step(p, PairAt(t, i));
    t[i] = u[0];
    if (i + 1 < pts.size()) t[i + 1] = u[1];
    const Lanes s = 1 - u, alone = i + 1 < pts.size() ? Lanes{1, 1} : Lanes{1, 0};
    const Lanes b1 = 3 * s * s * u, b2 = 3 * s * u * u;
    // The curve with both controls on their ends, and what the unknowns must add to it.
    const Lanes onStart = s * s * s + b1, onEnd = b2 + u * u * u;
    const PointPair rest{p.x - (onStart * c.p0.x + onEnd * c.p3.x),
                         p.y - (onStart * c.p0.y + onEnd * c.p3.y)};
    // The loops over the unknowns are unrolled outright, which the compiler left as loops with
    // the sums in memory.
    PointPair column[N];
#pragma GCC unroll 4
    for (int j = 0; j < N; ++j) {
      const Lanes b = (unknowns[j].control == 1 ? b1 : b2) * alone;
      column[j] = {b * unknowns[j].along.x, b * unknowns[j].along.y};
    }
    auto add = [](double& sum, Lanes terms) {
      sum += terms[0];
      sum += terms[1];
    };
#pragma GCC unroll 4
    for (int j = 0; j < N; ++j) {
#pragma GCC unroll 4
      for (int k = j; k < N; ++k)
        add(sums[j][k], column[j].x * column[k].x + column[j].y * column[k].y);
      add(rights[j], column[j].x * rest.x + column[j].y * rest.y);
    }
  }
  for (int j = 0; j < N; ++j) {
    for (int k = j; k < N; ++k) m[j][k] = sums[j][k];
    r[j] = rights[j];
  }
}

// The step and sum for each number of unknowns, by that number.
using NormalEquationsSum = void (*)(const Curve&, const Unknown*, const std::vector<Pt>&,
                                    std::vector<double>&, double (&)[4][4], double (&)[4]);
constexpr NormalEquationsSum kNormalEquations[] = {
    nullptr, StepAndSumNormalEquations<1>, StepAndSumNormalEquations<2>,
    StepAndSumNormalEquations<3>, StepAndSumNormalEquations<4>};

// Moves the points' parameters one Newton step towards their nearest places on the curve, then
// finds the controls that bring the curve nearest the points at those parameters (least
// squares): a free control anywhere, another along its handle's direction (staying on its end
// when it has none); false when there is nothing to solve for or the system is singular, the
// parameters then left as they are.
bool StepAndSolveControls(Curve& c, const std::vector<Pt>& pts, std::vector<double>& t) {
  Unknown unknowns[4];
  int size = 0;
  auto add = [&](int control, bool free, Pt end, Pt handle) {
    if (free) {
      unknowns[size++] = {control, {1, 0}};
      unknowns[size++] = {control, {0, 1}};
    } else if (const Pt d = Direction(end, handle); d.x != 0 || d.y != 0) {
      unknowns[size++] = {control, d};
    }
  };
  add(1, c.free1, c.p0, c.c1);
  add(2, c.free2, c.p3, c.c2);
  if (size == 0) return false;
  double m[4][4] = {}, r[4] = {};
  kNormalEquations[size](c, unknowns, pts, t, m, r);
  // The system is symmetric: the lower half is the upper half's mirror.
  for (int j = 0; j < size; ++j)
    for (int k = 0; k < j; ++k) m[j][k] = m[k][j];
  double x[4] = {};
  if (!SolveSmall(m, r, size, x)) return false;
  Pt c1 = c.p0, c2 = c.p3;
  for (int j = 0; j < size; ++j) (unknowns[j].control == 1 ? c1 : c2) = (unknowns[j].control == 1 ? c1 : c2) + x[j] * unknowns[j].along;
  // A fixed handle turned back would loop the curve.
  if ((!c.free1 && Dot(c1 - c.p0, c.c1 - c.p0) < 0) || (!c.free2 && Dot(c2 - c.p3, c.c2 - c.p3) < 0)) return false;
  c.c1 = c1;
  c.c2 = c2;
  return true;
}

// The sum of squared distances of the points from the curve and the largest distance, each
// point measured at its parameter after `steps` Newton steps from the given one.
struct Spread {
  double squares = 0, largest = 0;
};
Spread Measure(const Curve& c, const std::vector<Pt>& pts, const std::vector<double>& t,
               int steps) {
  const Stepper stepper(c);
  Spread s;
  for (size_t i = 0; i < pts.size(); i += 2) {
    double d[2];
    stepper.DistancesAfter(PairAt(pts, i), PairAt(t, i), steps, d);
    for (size_t lane = 0; lane < 2 && i + lane < pts.size(); ++lane) {
      s.squares += d[lane] * d[lane];
      s.largest = std::max(s.largest, d[lane]);
    }
  }
  return s;
}

// Whether the points, spread about the refitted curve as `refitted`, lie nearer it than the
// curve `c` as fitted in the sum of squared distances, none farther than `limit` or than the
// farthest from `c`: c's spread measured as Measure does. c's sum and its largest distance only
// grow as its points are measured, so the measuring ends once both have settled the answer as
// yes.
bool NearerThanFitted(Spread refitted, const Curve& c, const std::vector<Pt>& pts,
                      const std::vector<double>& t, int steps, double limit) {
  const Stepper stepper(c);
  Spread s;
  for (size_t i = 0; i < pts.size(); i += 2) {
    double d[2];
    stepper.DistancesAfter(PairAt(pts, i), PairAt(t, i), steps, d);
    for (size_t lane = 0; lane < 2 && i + lane < pts.size(); ++lane) {
      s.squares += d[lane] * d[lane];
      s.largest = std::max(s.largest, d[lane]);
    }
    if (refitted.squares < s.squares && refitted.largest <= std::max(limit, s.largest)) return true;
  }
  return refitted.squares < s.squares && refitted.largest <= std::max(limit, s.largest);
}

// How far the curve strays from the points, or `least` when that is farther: the largest
// distance of a place on it from the nearest of them or of its ends.
double Straying(const Curve& c, const std::vector<Pt>& pts, double least) {
  constexpr int kPlaces = 24;
  const size_t n = pts.size();
  double worst = least * least;
  for (int k = 1; k < kPlaces; ++k) {
    const Pt at = c.At(double(k) / kPlaces);
    double nearest = std::min(Dot(at - c.p0, at - c.p0), Dot(at - c.p3, at - c.p3));
    // A place nearer a point than the worst found cannot raise it, so the order of the search
    // does not change the answer: it starts at the points' share of the way along, where the
    // place's nearest point mostly lies.
    const size_t from = n * size_t(k) / kPlaces;
    for (size_t j = 0; j < n && nearest > worst; ++j) {
      const Pt d = at - pts[from + j < n ? from + j : from + j - n];
      nearest = std::min(nearest, Dot(d, d));
    }
    worst = std::max(worst, nearest);
  }
  return std::sqrt(worst);
}

// Parameters by the points' distances along the walk from the curve's start.
void ChordParameters(Pt p0, Pt p3, const std::vector<Pt>& pts, std::vector<double>& t) {
  t.resize(pts.size());
  double total = 0;
  Pt last = p0;
  for (size_t i = 0; i < pts.size(); ++i) {
    total += StepLength(pts[i] - last);
    t[i] = total;
    last = pts[i];
  }
  total += Length(p3 - last);
  for (double& v : t) v = total > 0 ? v / total : 0;
}

constexpr int kRounds = 4;        // rounds of moving the parameters and solving
constexpr int kMeasureSteps = 3;  // Newton steps towards the nearest places before measuring

// Parameter lists kept from curve to curve so that each curve's fit allocates nothing.
struct Parameters {
  std::vector<double> t, first;
};

// New handle lengths for one curve through `pts`; false when the curve keeps its own.
bool Refit(Curve& c, const std::vector<Pt>& pts, double limit, Parameters& scratch) {
  if (pts.size() < 3) return false;
  // The first step towards the points' nearest places on the curve as fitted starts both the
  // re-fit and the measurement of the curve as fitted.
  std::vector<double>& t = scratch.t;
  ChordParameters(c.p0, c.p3, pts, t);
  Curve fitted = c;
  for (int round = 0; round < kRounds; ++round) {
    if (!StepAndSolveControls(fitted, pts, t)) return false;
    if (round == 0) scratch.first = t;
  }
  const std::vector<double>& first = scratch.first;
  // A handle reaching past the far end would loop the curve.
  const double chord = Length(c.p3 - c.p0);
  if (Length(fitted.c1 - c.p0) > chord || Length(fitted.c2 - c.p3) > chord) return false;
  if (!NearerThanFitted(Measure(fitted, pts, t, kMeasureSteps), c, pts, first, kMeasureSteps - 1,
                        limit))
    return false;
  // The points all lying near the curve does not keep the curve near them between the points
  // it passes (a loop, or a bulge where the points are sparse).
  if (const double strays = Straying(fitted, pts, limit); strays > limit && strays > Straying(c, pts, limit)) return false;
  c = fitted;
  return true;
}

// The walk in runs of consecutive points, each with the box around its points: a run whose box
// lies farther from a point than the nearest walk point found so far holds no nearer one.
struct RunBox {
  double left, bottom, right, top;
};
struct WalkRuns {
  static constexpr size_t kRun = 32;
  using Box = RunBox;
  std::vector<Box>& boxes;

  // The boxes go into `storage`, kept from contour to contour.
  WalkRuns(const std::vector<Pt>& walk, std::vector<Box>& storage) : boxes(storage) {
    boxes.clear();
    for (size_t from = 0; from < walk.size(); from += kRun) {
      Box b{walk[from].x, walk[from].y, walk[from].x, walk[from].y};
      for (size_t i = from + 1; i < std::min(walk.size(), from + kRun); ++i) {
        b = {std::min(b.left, walk[i].x), std::min(b.bottom, walk[i].y), std::max(b.right, walk[i].x),
             std::max(b.top, walk[i].y)};
      }
      boxes.push_back(b);
    }
  }
  // The squared distance of p from run r's box: no more than from any point of the run.
  double Reach(size_t r, Pt p) const {
    const Box& b = boxes[r];
    const double dx = p.x < b.left ? b.left - p.x : p.x > b.right ? p.x - b.right : 0;
    const double dy = p.y < b.bottom ? b.bottom - p.y : p.y > b.top ? p.y - b.top : 0;
    return dx * dx + dy * dy;
  }
};

// The lists one contour's refit works in, kept from contour to contour so that a trace
// allocates them once instead of at every contour.
struct RefitBuffers {
  std::vector<Pt> points, between;
  std::vector<RunBox> boxes;
  std::vector<double> reach;
  std::vector<size_t> at;
  Parameters parameters;
};

// The walk index nearest each on-curve point (the first of equally near ones), into `at`;
// false unless they follow the walk round once in its order.
bool PlaceAlongWalk(const std::vector<PathTriple>& t, const std::vector<Pt>& walk,
                    RefitBuffers& buffers) {
  const WalkRuns runs(walk, buffers.boxes);
  const size_t count = runs.boxes.size();
  std::vector<double>& reach = buffers.reach;
  reach.resize(count);
  std::vector<size_t>& at = buffers.at;
  at.clear();
  size_t best = 0;
  for (const PathTriple& tr : t) {
    const Pt p = Of(tr.on);
    double bestD = INFINITY;
    auto search = [&](size_t r) {
      for (size_t i = r * WalkRuns::kRun; i < std::min(walk.size(), (r + 1) * WalkRuns::kRun); ++i) {
        const Pt d = walk[i] - p;
        const double d2 = Dot(d, d);
        if (d2 < bestD || (d2 == bestD && i < best)) {
          bestD = d2;
          best = i;
        }
      }
    };
    // The run whose box lies nearest mostly holds the nearest point: searched first, it
    // leaves few other runs near enough to search. The nearest point and the first of equally
    // near ones do not depend on the order the runs are searched in.
    size_t nearest = 0;
    for (size_t r = 0; r < count; ++r) {
      reach[r] = runs.Reach(r, p);
      if (reach[r] < reach[nearest]) nearest = r;
    }
    search(nearest);
    for (size_t r = 0; r < count; ++r)
      if (r != nearest && reach[r] <= bestD) search(r);
    at.push_back(best);
  }
  const size_t n = walk.size();
  size_t round = 0;
  for (size_t k = 0; k < at.size(); ++k) round += (at[(k + 1) % at.size()] + n - at[k]) % n;
  return !at.empty() && round == n;
}

// The walked pixel centres moved out onto the pixels' edges: each by `offset` along the axis
// nearer the boundary's outward normal there (the left of the clockwise walk), the normal taken
// across a few steps either way.
void EdgePoints(const std::vector<SamplePoint>& walk, double offset, std::vector<Pt>& edge) {
  constexpr size_t kReach = 3;
  const size_t n = walk.size();
  edge.resize(n);
  for (size_t i = 0; i < n; ++i) {
    // Both neighbours lie within one turn of the walk from i: a subtraction wraps them.
    const size_t ahead = i + kReach % n, behind = i + n - kReach % n;
    const SamplePoint &to = walk[ahead < n ? ahead : ahead - n], &from = walk[behind < n ? behind : behind - n];
    // The walk's points are whole numbers: so is the direction, and its comparisons.
    const int outwardX = from.y - to.y, outwardY = to.x - from.x;
    Pt step{0, 0};
    if (std::abs(outwardX) > std::abs(outwardY)) step.x = outwardX > 0 ? offset : -offset;
    else if (outwardY != 0) step.y = outwardY > 0 ? offset : -offset;
    edge[i] = Of(walk[i]) + step;
  }
}

}  // namespace

bool RefitHandles(std::vector<PathTriple>& t, bool closed, const std::vector<SamplePoint>& walk,
                  double offset, int limit) {
  const size_t n = t.size();
  if (n < 2 || walk.size() < 2 * 3 + 1 || !closed) return false;
  thread_local RefitBuffers buffers;
  std::vector<Pt>& points = buffers.points;
  EdgePoints(walk, offset, points);
  if (!PlaceAlongWalk(t, points, buffers)) return false;
  const std::vector<size_t>& at = buffers.at;
  std::vector<Pt>& between = buffers.between;
  Parameters& scratch = buffers.parameters;
  for (size_t k = 0; k < n; ++k) {
    PathTriple &a = t[k], &b = t[(k + 1) % n];
    if (SamePlace(a.out, a.on) && SamePlace(b.in, b.on)) continue;  // a straight segment
    Curve c{Of(a.on), Of(a.out), Of(b.in), Of(b.on), IsCorner(a.on), IsCorner(b.on)};
    between.clear();
    // The walk points after the curve's start up to its end, wrapping past the walk's end.
    const size_t from = at[k] + 1, to = at[(k + 1) % n];
    if (from <= to) {
      between.insert(between.end(), points.begin() + long(from), points.begin() + long(to));
    } else {
      between.insert(between.end(), points.begin() + long(from), points.end());
      between.insert(between.end(), points.begin(), points.begin() + long(to));
    }
    if (!Refit(c, between, limit, scratch)) continue;
    a.out.x = DoubleToFixed(c.c1.x);
    a.out.y = DoubleToFixed(c.c1.y);
    b.in.x = DoubleToFixed(c.c2.x);
    b.in.y = DoubleToFixed(c.c2.y);
  }
  return true;
}

void RefitHandles(ObjRef path, const std::vector<SamplePoint>& walk, double offset, int limit) {
  std::vector<PathTriple> t(static_cast<size_t>(PathCountTriples(path)));
  for (size_t i = 0; i < t.size(); ++i) PathGetTriple(path, static_cast<int32_t>(i), t[i]);
  if (!RefitHandles(t, PathIsClosed(path), walk, offset, limit)) return;
  for (size_t i = 0; i < t.size(); ++i) PathSetTriple(path, static_cast<int32_t>(i), t[i]);
}

}  // namespace bitmaps
