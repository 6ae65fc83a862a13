#include "fontlib/outline/accurate_approximator.h"

#include <cmath>
#include <new>

namespace fontlib {

namespace {

// Five-point Gauss-Legendre nodes and weights on [-1, 1]: exact for polynomials up to
// degree 9, which covers t^5 times a cubic piece.
constexpr double kGaussNodes[5] = {-0.9061798459386640, -0.5384693101056831, 0.0,
                                   0.5384693101056831, 0.9061798459386640};
constexpr double kGaussWeights[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                     0.4786286704993665, 0.2369268850561891};

DPOINT D(const POINT& p) { return DPOINT::FromPoint(p); }

constexpr int kGaussPoints = 5;

// The node's place on a piece's own parameter range [0, 1].
double GaussParameter(int k) { return (kGaussNodes[k] + 1) / 2; }

}  // namespace

template <class Piece>
class __ACCURATE_ITEM;

// A recorded cubic keeps its points at the quadrature nodes: they depend on the curve alone,
// so every refinement round adds the piece from them instead of evaluating it again.
template <>
class __ACCURATE_ITEM<CURVE> : public ACCURATE_ITEM, public CURVE {
 public:
  explicit __ACCURATE_ITEM(const CURVE& c) : CURVE(c) {
    for (int k = 0; k < kGaussPoints; ++k) samples[k] = c.PointAt(GaussParameter(k));
  }
  void AddTo(ACCURATE_APPROXIMATOR& a) override { a.AddSamplesAt(t, samples, D(p3)); }
  void EndPoint(POINT* out) const override { *out = p3; }
  DPOINT samples[kGaussPoints];
};

template <>
class __ACCURATE_ITEM<VECTOR> : public ACCURATE_ITEM, public VECTOR {
 public:
  explicit __ACCURATE_ITEM(const VECTOR& v) : VECTOR(v) {}
  void AddTo(ACCURATE_APPROXIMATOR& a) override { a.AddVectorAt(t, *this); }
  void EndPoint(POINT* out) const override { *out = p1; }
};

template <>
class __ACCURATE_ITEM<DPOINT> : public ACCURATE_ITEM, public DPOINT {
 public:
  explicit __ACCURATE_ITEM(const DPOINT& p) : DPOINT(p) {}
  void AddTo(ACCURATE_APPROXIMATOR& a) override { a.AddPointAt(t, *this); }
  void EndPoint(POINT* out) const override { *out = POINT::FromDouble(*this); }
};

ACCURATE_APPROXIMATOR::ACCURATE_APPROXIMATOR(int32_t recordedCurves)
    : pool(static_cast<int32_t>(sizeof(__ACCURATE_ITEM<CURVE>)) * (recordedCurves > 0 ? recordedCurves : 1) + 4) {}

void ACCURATE_APPROXIMATOR::Start(const DPOINT& p) {
  start = last = p;
  length = 0;
  for (auto& m : moments) m = DPOINT();
}

void ACCURATE_APPROXIMATOR::StartRecording(const DPOINT& p) {
  Start(p);
  pool.FreeAll();
  items = nullptr;
  itemsTail = &items;
}

// Mi += (i+2)(i+3) * integral over [t0, t1] of t^(i+1) Q(t) dt, with Q the piece evaluated
// at s = (t - t0) / (t1 - t0).
template <typename Evaluate>
void ACCURATE_APPROXIMATOR::AddPiece(double t0, double t1, Evaluate piece) {
  double h = t1 - t0;
  if (h == 0) return;
  for (int k = 0; k < kGaussPoints; ++k) {
    double s = GaussParameter(k);
    double t = t0 + h * s;
    DPOINT q = piece(k, s);
    double w = kGaussWeights[k] * h / 2;
    double power = t;  // t^(i+1)
    for (int i = 0; i < 5; ++i) {
      double factor = (i + 2) * (i + 3) * w * power;
      moments[i].x += factor * q.x;
      moments[i].y += factor * q.y;
      power *= t;
    }
  }
}

void ACCURATE_APPROXIMATOR::AddPointAt(double t1, const DPOINT& p) {
  DPOINT a = last;
  AddPiece(length, t1, [&](int, double s) { return DPOINT(a.x + s * (p.x - a.x), a.y + s * (p.y - a.y)); });
  length = t1;
  last = p;
}

void ACCURATE_APPROXIMATOR::AddPoint(const DPOINT& p) {
  AddPointAt(length + std::sqrt(DPOINT::DistanceSquared(last, p)), p);
}

void ACCURATE_APPROXIMATOR::AddVectorAt(double t1, const VECTOR& v) {
  DPOINT a = D(v.p0), b = D(v.p1);
  AddPiece(length, t1, [&](int, double s) { return DPOINT(a.x + s * (b.x - a.x), a.y + s * (b.y - a.y)); });
  length = t1;
  last = b;
}

void ACCURATE_APPROXIMATOR::AddVector(const VECTOR& v) {
  AddVectorAt(length + std::sqrt(DPOINT::DistanceSquared(D(v.p0), D(v.p1))), v);
}

void ACCURATE_APPROXIMATOR::AddCurveAt(double t1, const CURVE& c) {
  AddPiece(length, t1, [&](int, double s) { return c.PointAt(s); });
  length = t1;
  last = D(c.p3);
}

void ACCURATE_APPROXIMATOR::AddSamplesAt(double t1, const DPOINT* samples, const DPOINT& end) {
  AddPiece(length, t1, [&](int k, double) { return samples[k]; });
  length = t1;
  last = end;
}

void ACCURATE_APPROXIMATOR::AddCurve(const CURVE& c) { AddCurveAt(length + c.Length(20), c); }

void ACCURATE_APPROXIMATOR::AddCurveRecorded(const CURVE& c) {
  if (itemsTail == nullptr) {
    AddCurve(c);
    return;
  }
  void* memory = pool.Alloc(sizeof(__ACCURATE_ITEM<CURVE>));
  auto* item = new (memory) __ACCURATE_ITEM<CURVE>(c);
  AddSamplesAt(length + c.Length(20), item->samples, D(c.p3));  // AddCurve from the samples
  item->t = length;
  *itemsTail = item;
  itemsTail = &item->next;
}

void ACCURATE_APPROXIMATOR::Solve(const POINT& u, const POINT& v) {
  fitted = 1;
  if (length == 0) {
    startOffset = endOffset = DPOINT();
    return;
  }
  DPOINT m[5];
  double scale = length * length;  // T^(i+2), starting at i = 0
  for (int i = 0; i < 5; ++i) {
    m[i] = moments[i].Scale(1 / scale);
    scale *= length;
  }
  const DPOINT& p0 = start;
  const DPOINT& p3 = last;
  DPOINT r1 = m[1].Scale(210).Subtract(m[2].Scale(378)).Add(m[3].Scale(252)).Subtract(m[4].Scale(60))
                  .Subtract(p0.Scale(25)).Subtract(p3.Scale(17));
  DPOINT r2 = m[2].Scale(126).Subtract(m[3].Scale(168)).Add(m[4].Scale(60)).Subtract(p0.Scale(17))
                  .Subtract(p3.Scale(25));
  double a = static_cast<double>(int64_t(u.x) * u.x + int64_t(u.y) * u.y);
  double b = static_cast<double>(int64_t(v.x) * v.x + int64_t(v.y) * v.y);
  DPOINT du = D(u), dv = D(v);
  if (a == 0 && b == 0) {
    startOffset = r1.Scale(5).Subtract(r2.Scale(4)).Scale(1.0 / 27);
    endOffset = r2.Scale(5).Subtract(r1.Scale(4)).Scale(1.0 / 27);
  } else if (b == 0) {
    double alpha = (15 * DPOINT::Dot(r1, du) - 12 * DPOINT::Dot(r2, du)) / (81 * a);
    startOffset = du.Scale(alpha);
    endOffset = r2.Subtract(startOffset.Scale(12)).Scale(1.0 / 15);
  } else if (a == 0) {
    double beta = (15 * DPOINT::Dot(r2, dv) - 12 * DPOINT::Dot(r1, dv)) / (81 * b);
    endOffset = dv.Scale(beta);
    startOffset = r1.Subtract(endOffset.Scale(12)).Scale(1.0 / 15);
  } else {
    double d = DPOINT::Dot(du, dv);
    double det = 225 * a * b - 144 * d * d;
    double alpha = (15 * b * DPOINT::Dot(r1, du) - 12 * d * DPOINT::Dot(r2, dv)) / det;
    double beta = (15 * a * DPOINT::Dot(r2, dv) - 12 * d * DPOINT::Dot(r1, du)) / det;
    startOffset = du.Scale(alpha);
    endOffset = dv.Scale(beta);
  }
}

CURVE ACCURATE_APPROXIMATOR::MakeCurve(const POINT& u, const POINT& v) {
  Solve(u, v);
  POINT p0 = POINT::FromDouble(start), p3 = POINT::FromDouble(last);
  POINT q1 = POINT::FromDouble(startOffset), q2 = POINT::FromDouble(endOffset);
  return CURVE(p0, POINT::Sum(p0, q1), POINT::Sum(p3, q2), p3);
}

double ACCURATE_APPROXIMATOR::ClosestParameter(const POINT& p, double previousT, const STEPPOINT* steps,
                                               int count, const DPOINT power[4]) const {
  double total = steps[count - 1].step;
  DPOINT target = D(p);
  double best = DPOINT::DistanceSquared(target, D(steps[0].point));
  double bestT = 0;
  auto consider = [&](double d2, double t) {
    if (d2 > best) return;
    if (d2 < best || std::fabs(t - previousT) < std::fabs(bestT - previousT)) {
      best = d2;
      bestT = t;
    }
  };
  // Each vertex is converted once: it ends one polyline segment and starts the next.
  DPOINT r = D(steps[0].point);
  for (int k = 1; k < count; ++k) {
    const DPOINT q = r;
    r = D(steps[k].point);
    DPOINT d = r.Subtract(q), w = target.Subtract(q);
    double h = DPOINT::Dot(w, d);
    if (h <= 0) continue;
    double len2 = d.LengthSquared();
    if (h >= len2) {
      consider(DPOINT::DistanceSquared(target, r), steps[k].step / total);
    } else {
      double cross = DPOINT::Cross(w, d);
      double sq = steps[k - 1].step, sr = steps[k].step;
      consider(cross * cross / len2, (sq + (h / len2) * (sr - sq)) / total);
    }
  }
  // One Newton step on the power form a s^3 + b s^2 + c s + d.
  const DPOINT &a = power[0], &b = power[1], &c = power[2], &d = power[3];
  auto at = [&](double s) {
    return DPOINT(((a.x * s + b.x) * s + c.x) * s + d.x, ((a.y * s + b.y) * s + c.y) * s + d.y);
  };
  double s = bestT;
  DPOINT q = at(s).Subtract(target);
  DPOINT d1(3 * a.x * s * s + 2 * b.x * s + c.x, 3 * a.y * s * s + 2 * b.y * s + c.y);
  DPOINT d2(6 * a.x * s + 2 * b.x, 6 * a.y * s + 2 * b.y);
  double denom = DPOINT::Dot(d1, d1) + DPOINT::Dot(q, d2);
  if (denom == 0) return s;
  double next = s - DPOINT::Dot(q, d1) / denom;
  if (next >= 0 && next <= 1 && at(next).Subtract(target).LengthSquared() <= q.LengthSquared()) {
    return next;
  }
  return s;
}

CURVE ACCURATE_APPROXIMATOR::Refine(const POINT& u, const POINT& v, int iterations) {
  CURVE result = MakeCurve(u, v);
  int recorded = 0;
  for (ACCURATE_ITEM* item = items; item != nullptr; item = item->next) ++recorded;
  if (itemsTail != nullptr && length > 0 && iterations > 0 && recorded >= 2) {
    for (ACCURATE_ITEM* item = items; item != nullptr; item = item->next) item->t /= length;
    for (int round = 0; round < iterations; ++round) {
      STEPPOINT steps[kFlattenRecords];
      steps[0].point = result.p0;
      steps[0].step = 0;
      int n = result.Flatten(steps + 1, kMaxFlattenSteps);
      if (n <= 0) break;
      DPOINT p0 = D(result.p0), p1 = D(result.p1), p2 = D(result.p2), p3 = D(result.p3);
      DPOINT power[4] = {
          p3.Subtract(p2.Scale(3)).Add(p1.Scale(3)).Subtract(p0),
          p2.Subtract(p1.Scale(2)).Add(p0).Scale(3),
          p1.Subtract(p0).Scale(3),
          p0,
      };
      Start(start);
      for (ACCURATE_ITEM* item = items; item != nullptr; item = item->next) {
        if (item->next != nullptr) {
          POINT end;
          item->EndPoint(&end);
          item->t = ClosestParameter(end, item->t, steps, n + 1, power);
        } else {
          item->t = 1;
        }
        item->AddTo(*this);
      }
      CURVE next = MakeCurve(u, v);
      if (next.p1.IsEqual(result.p1) && next.p2.IsEqual(result.p2)) break;
      result.p1 = next.p1;
      result.p2 = next.p2;
    }
  }
  if (itemsTail != nullptr) {
    pool.FreeAll();
    items = nullptr;
    itemsTail = nullptr;
  }
  return result;
}

}  // namespace fontlib
