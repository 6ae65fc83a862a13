#include "fontlib/outline/to_curves.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "fontlib/outline/accurate_approximator.h"
#include "fontlib/outline/quad_run_screen.h"
#include "fontlib/outline/run_extremes.h"

namespace fontlib {

namespace {

constexpr double kFitBound = 3.0;
// How far each side of a fitted cubic's box may lie from the run's. The distance bound alone
// lets a cubic bulge out or fall short by nearly two units between the points it checks,
// which moves the glyph's box; whole-unit handles of a faithful cubic stay within 3/8 of a
// unit (three quarters of their rounding), and a run no cubic fits that closely is split.
constexpr double kExtremeSlack = 0.5;

DPOINT ToDPoint(const POINT& p) {
  return DPOINT::FromPoint(p);
}
POINT ToPoint(const DPOINT& d) {
  return POINT::FromDouble(d);
}
double Dot(const DPOINT& a, const DPOINT& b) { return DPOINT::Dot(a, b); }

// The library's rounding of s / 3, for an s that the fitter computes exactly in doubles
// and then multiplies by a third (or by four thirds, with s four times a difference): the
// exact quotient is a whole number or a third away from one, never near a half, and the
// double arithmetic (within 2^-19 of it for sums and differences of 32-bit coordinates)
// rounds to the same nearest whole number, floor((s + 1) / 3), saturated to 32 bits as the
// library saturates.
int32_t RoundedThird(int64_t s) {
  const int64_t t = s + 1;
  int64_t q = t / 3;
  if (t % 3 < 0) --q;
  return static_cast<int32_t>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

// (a + 2b) / 3 rounded: a control point of the cubic that raises a quadratic.
int32_t RaisedControl(int32_t a, int32_t b) { return RoundedThird(int64_t{a} + 2 * int64_t{b}); }

// Four thirds of the offset from `from` to `to`, rounded.
POINT FourThirdsOf(const POINT& from, const POINT& to) {
  return POINT(RoundedThird(4 * (int64_t{to.x} - from.x)), RoundedThird(4 * (int64_t{to.y} - from.y)));
}

}  // namespace

// --- QUAD_RUN_FITTER ----------------------------------------------------------------------

QUAD_RUN_FITTER::QUAD_RUN_FITTER(CONTOUR_ITERATOR* targetVisitor) : target(targetVisitor) {
  points.Setup();
}

QUAD_RUN_FITTER::~QUAD_RUN_FITTER() { points.Free(); }

void QUAD_RUN_FITTER::Start(const POINT& p, int mark) {
  points.count = 1;
  points.data[0] = p;
  pathStart = p;
  target->MoveTo(p, mark);
}

void QUAD_RUN_FITTER::AddPoint(const POINT& p, int onCurve) {
  if (!onCurve) {
    points.Add(p);
    return;
  }
  // The run is read in place while nothing is fed back; the list then starts the next run
  // at p before the target hears of this one.
  const POINT* run = points.data;
  const int k = points.count - 1;
  const POINT p0 = run[0];
  if (k == 0) {
    points.data[0] = p;
    if (p.IsNotEqual(p0)) target->LineTo(p);
    return;
  }
  if (k == 1) {
    // The exact raising of the quadratic: control points (p0 + 2q) / 3 and (2q + p) / 3.
    const POINT q1 = run[1];
    const POINT c1(RaisedControl(p0.x, q1.x), RaisedControl(p0.y, q1.y));
    const POINT c2(RaisedControl(p.x, q1.x), RaisedControl(p.y, q1.y));
    points.count = 1;
    points.data[0] = p;
    Emit(CURVE(p0, c1, c2, p));
    return;
  }
  CURVE fitted;
  if ((k == 2 && TryTwoPiece(run, p, &fitted)) || (k >= 3 && TryLeastSquares(run, k, p, &fitted))) {
    points.count = 1;
    points.data[0] = p;
    Emit(fitted);
    return;
  }
  // A run that takes the general fit is looked up first, with its end appended in place,
  // which needs room in the list; the quick fits above cost less than remembering them.
  if (!rememberRuns || recording_ || points.count >= points.capacity) {
    SplitOrFit(p);
    return;
  }
  points.data[points.count++] = p;
  const std::span<const CURVE> known =
      memo_.Find(std::span<const POINT>(points.data, static_cast<size_t>(k) + 2));
  --points.count;
  if (!known.empty()) {
    points.count = 1;
    points.data[0] = p;
    for (const CURVE& c : known) target->CurveTo(c);
    return;
  }
  struct Recording {
    bool& on;
    explicit Recording(bool& flag) : on(flag) { on = true; }
    ~Recording() { on = false; }
  };
  {
    const Recording recording(recording_);
    SplitOrFit(p);
  }
  memo_.Commit();
}

void QUAD_RUN_FITTER::SplitOrFit(const POINT& p) {
  const POINT* run = points.data;
  const int k = points.count - 1;
  // Take the run out first: a split feeds its halves back through AddPoint. A run is
  // mostly a few points, copied to the stack; a long one goes to the heap.
  constexpr int kShortRun = 16;
  POINT shortRun[kShortRun];
  std::vector<POINT> longRun;
  const int size = k + 1;
  POINT* copy = shortRun;
  if (size > kShortRun) {
    longRun.assign(run, run + size);
    copy = longRun.data();
  } else {
    std::copy(run, run + size, shortRun);
  }
  points.count = 1;
  points.data[0] = p;
  GeneralFit(copy, k, p);
}

void QUAD_RUN_FITTER::Finish() {
  if (points.count > 1) AddPoint(pathStart, 1);
  target->Close();
  points.CloseRun();
}

bool QUAD_RUN_FITTER::Fits(const CURVE& c, const POINT* run, int k, const POINT& end) const {
  return CubicFitsRun(c, run, k, end, kFitBound) && CubicKeepsRunBox(c, run, k, end, kExtremeSlack);
}

bool QUAD_RUN_FITTER::TryTwoPiece(const POINT* run, const POINT& end, CURVE* out) const {
  const POINT& p0 = run[0];
  // Each handle four thirds of its quadratic's.
  POINT c1 = POINT::Sum(p0, FourThirdsOf(p0, run[1]));
  POINT c2 = POINT::Sum(end, FourThirdsOf(end, run[2]));
  CURVE c(p0, c1, c2, end);
  if (!Fits(c, run, 2, end)) return false;
  *out = c;
  return true;
}

bool QUAD_RUN_FITTER::TryLeastSquares(const POINT* run, int k, const POINT& end, CURVE* out) const {
  const double l = double(k) * k;
  const double a = 10 * l * l - 25 * l + 10;
  double b = 4 * l * l + 4 * l - 10;
  double d = 3 * l * l + 3 * l + 10;
  auto w = [k](int i) { return i <= 0 ? 0.0 : double(i) * i * (k - i); };
  DPOINT u, v;
  for (int i = 1; i <= k; ++i) {
    double c = w(i) + w(i - 1);
    u.AddTo(ToDPoint(run[k + 1 - i]).Scale(c));
    v.AddTo(ToDPoint(run[i]).Scale(c));
  }
  const DPOINT p0 = ToDPoint(run[0]), p3 = ToDPoint(end);
  double factor = 210 * l / (l - 1);
  u = u.Scale(factor).Subtract(p0.Scale(a).Add(p3.Scale(b)));
  v = v.Scale(factor).Subtract(p0.Scale(b).Add(p3.Scale(a)));
  const double b3 = 3 * b, d3 = 3 * d;
  const DPOINT e = ToDPoint(run[1]).Subtract(p0), f = ToDPoint(run[k]).Subtract(p3);
  double r1 = Dot(e, u) - b3 * Dot(e, p0) - d3 * Dot(e, p3);
  double r2 = Dot(f, v) - d3 * Dot(f, p0) - b3 * Dot(f, p3);
  double a11 = b3 * Dot(e, e), a12 = d3 * Dot(e, f), a22 = b3 * Dot(f, f);
  double det = a11 * a22 - a12 * a12;
  if (std::abs(det) >= 0.01) {
    double alpha = (a22 * r1 - a12 * r2) / det;
    double beta = (r2 * a11 - r1 * a12) / det;
    CURVE c(run[0], POINT::Sum(run[0], ToPoint(e.Scale(alpha))),
            POINT::Sum(end, ToPoint(f.Scale(beta))), end);
    if (Fits(c, run, k, end)) {
      *out = c;
      return true;
    }
  }
  double s = b3 * b3 - d3 * d3;
  CURVE c(run[0], ToPoint(u.Scale(b3).Subtract(v.Scale(d3)).Scale(1 / s)),
          ToPoint(v.Scale(b3).Subtract(u.Scale(d3)).Scale(1 / s)), end);
  if (!Fits(c, run, k, end)) return false;
  *out = c;
  return true;
}

CURVE QUAD_RUN_FITTER::TangentFit(const POINT* run, int k, const POINT& end) {
  // The pieces raised to cubics, scaled by 6 so that every control point is an integer:
  // with S2 and E2 the doubled on-curve ends, the cubic is (3·S2, S2 + 4q, 4q + E2, 3·E2).
  ACCURATE_APPROXIMATOR fitter(k);
  const POINT& p0 = run[0];
  fitter.StartAt(p0.Scale(6));
  for (int i = 1; i <= k; ++i) {
    POINT q4 = run[i].Scale(4);
    POINT s2 = i == 1 ? p0.Scale(2) : POINT::Sum(run[i - 1], run[i]);
    POINT e2 = i == k ? end.Scale(2) : POINT::Sum(run[i], run[i + 1]);
    fitter.AddCurveRecorded(CURVE(s2.Scale(3), POINT::Sum(s2, q4), POINT::Sum(q4, e2), e2.Scale(3)));
  }
  CURVE f = fitter.Refine(run[1].Subtract(p0), run[k].Subtract(end), 7);
  return CURVE(p0, POINT::Sum(p0, ToPoint(ToDPoint(f.p1).Subtract(ToDPoint(f.p0)).Scale(1.0 / 6))),
               POINT::Sum(end, ToPoint(ToDPoint(f.p2).Subtract(ToDPoint(f.p3)).Scale(1.0 / 6))),
               end);
}

void QUAD_RUN_FITTER::GeneralFit(const POINT* run, int k, const POINT& end) {
  const POINT& p0 = run[0];
  if (!(screenRuns && NoTangentCubicFits(run, k, end, kFitBound))) {
    CURVE c = TangentFit(run, k, end);
    if (Fits(c, run, k, end)) {
      Emit(c);
      return;
    }
  }
  // Split at the implied on-curve point in the middle and convert each half on its own. The
  // run is AddPoint's own copy, which stays put while the halves are fed back through it.
  int h = (k + 2) / 2;
  POINT middle = POINT::Sum(run[h - 1], run[h]).Divide(2);
  points.count = 1;
  points.data[0] = p0;
  for (int i = 1; i <= h - 1; ++i) AddPoint(run[i], 0);
  AddPoint(middle, 1);
  for (int i = h; i <= k; ++i) AddPoint(run[i], 0);
  AddPoint(end, 1);
}

// --- TO_CURVES_ITERATOR -------------------------------------------------------------------

TO_CURVES_ITERATOR::TO_CURVES_ITERATOR(CONTOUR_ITERATOR* targetVisitor, const CONTOUR* source)
    : target(targetVisitor) {
  if (source != nullptr) nodeMap = NewNodeMap(source->nodeCount);
}

void TO_CURVES_ITERATOR::MapPassedThrough() {
  ++lastOutput;
  SetNodeMapEntry(nodeMap, sourceCounter, lastOutput);
  ++sourceCounter;
}

void TO_CURVES_ITERATOR::MoveTo(const POINT& p, int mark) {
  target->MoveTo(p, mark);
  pathStart = p;
  MapPassedThrough();
}

void TO_CURVES_ITERATOR::QuadTo(const SHORTSPLINE& q, int endsAtNode) {
  if (!runPending) {
    runPending = true;
    scratch.Clear();
    rebuild.SetTarget(&scratch);
    runStart = sourceCounter;
    fitter.Start(q.p0.Divide(2), 0);
  }
  fitter.AddPoint(q.p1.Divide(2), 0);
  ++sourceCounter;
  if (endsAtNode) {
    ++sourceCounter;
    FlushRun(q.p2.Divide(2));
  }
}

void TO_CURVES_ITERATOR::CurveTo(const CURVE& c) {
  target->CurveTo(c);
  MapPassedThrough();
}

void TO_CURVES_ITERATOR::LineTo(const POINT& p) {
  target->LineTo(p);
  MapPassedThrough();
}

int TO_CURVES_ITERATOR::Close() {
  if (runPending) FlushRun(pathStart);
  return target->Close();
}

int TO_CURVES_ITERATOR::End() {
  int result = target->End();
  if (!nodeMap.empty()) {
    for (int k = 0; k < 2; ++k) MapPassedThrough();
  }
  return result;
}

void TO_CURVES_ITERATOR::FlushRun(const POINT& end) {
  fitter.AddPoint(end, 1);
  int32_t converted = scratch.nodeCount - 1;  // the nodes after the scratch move node
  int32_t base = lastOutput + 1;
  for (int32_t k = runStart; k < sourceCounter - 1; ++k) SetNodeMapEntry(nodeMap, k, -1);
  SetNodeMapEntry(nodeMap, sourceCounter - 1, base + converted - 1);
  lastOutput = base + converted - 1;
  scratch.Iterate(target, 0, 1, 0);
  runPending = false;
}

}  // namespace fontlib
