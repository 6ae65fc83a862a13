#include "model/paths/segment_removal.h"

#include <array>
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/paths/path_types.h"
#include "runtime/numeric/fixed.h"

namespace {

struct Vec {
  double x = 0, y = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(double k, Vec a) { return {k * a.x, k * a.y}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double Length(Vec a) { return std::hypot(a.x, a.y); }
Vec Of(const PathPoint& p) { return {FixedToDouble(p.x), FixedToDouble(p.y)}; }
void Put(PathPoint& p, Vec v) {
  p.x = DoubleToFixed(v.x);
  p.y = DoubleToFixed(v.y);
}

bool Same(const PathPoint& a, const PathPoint& b) { return a.x == b.x && a.y == b.y; }

Vec CubicAt(const std::array<Vec, 4>& c, double t) {
  const double u = 1 - t;
  return u * u * u * c[0] + 3 * u * u * t * c[1] + 3 * u * t * t * c[2] + t * t * t * c[3];
}

// The first direction of a curve that is not a point: towards its first control point that
// differs from the start.
Vec LeavingDirection(const std::array<Vec, 4>& c) {
  for (int i = 1; i < 4; ++i) {
    const Vec d = c[i] - c[0];
    if (Length(d) > 0) return (1 / Length(d)) * d;
  }
  return {};
}

constexpr int kSamplesPerCurve = 16;
constexpr int kRefinements = 4;

// Where the removed point falls on the merged curve: a point that splits one cubic keeps its
// handles in the ratio s : 1 - s of the split (de Casteljau), so the ratio of their lengths
// gives it; without both handles, the ratio of the two curves' chords.
double SplitParameter(const std::array<Vec, 4>& first, const std::array<Vec, 4>& second) {
  const double in = Length(first[2] - first[3]), out = Length(second[1] - second[0]);
  if (in > 0 && out > 0) return in / (in + out);
  const double a = Length(first[3] - first[0]), b = Length(second[3] - second[0]);
  return a + b > 0 ? a / (a + b) : 0.5;
}

struct Sample {
  Vec at;
  double u;  // its parameter on the merged curve
};

// The handle lengths (a from the start along `t0`, b from the end along `t3`) that bring the
// curve closest to the samples at their parameters; false when the samples do not decide them.
bool FitHandleLengths(Vec p0, Vec t0, Vec p3, Vec t3, const std::vector<Sample>& samples, double* a, double* b) {
  double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
  for (const Sample& sample : samples) {
    const double t = sample.u, s = 1 - t;
    const double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
    const Vec a0 = b1 * t0, a1 = b2 * t3;
    c00 += Dot(a0, a0);
    c01 += Dot(a0, a1);
    c11 += Dot(a1, a1);
    const Vec rest = sample.at - ((b0 + b1) * p0 + (b2 + b3) * p3);
    x0 += Dot(a0, rest);
    x1 += Dot(a1, rest);
  }
  const double det = c00 * c11 - c01 * c01;
  if (std::fabs(det) < 1e-12) return false;
  *a = (x0 * c11 - x1 * c01) / det;
  *b = (c00 * x1 - c01 * x0) / det;
  const double chord = Length(p3 - p0);
  return *a > 1e-6 * chord && *b > 1e-6 * chord;
}

// One Newton step towards the parameter of the curve's point nearest each sample.
void Reparameterise(const std::array<Vec, 4>& c, std::vector<Sample>& samples) {
  for (Sample& sample : samples) {
    const double t = sample.u, s = 1 - t;
    const Vec p = CubicAt(c, t) - sample.at;
    const Vec d1 = 3 * s * s * (c[1] - c[0]) + 6 * s * t * (c[2] - c[1]) + 3 * t * t * (c[3] - c[2]);
    const Vec d2 = 6 * s * (c[2] - 2 * c[1] + c[0]) + 6 * t * (c[3] - 2 * c[2] + c[1]);
    const double denominator = Dot(d1, d1) + Dot(p, d2);
    if (std::fabs(denominator) < 1e-12) continue;
    sample.u = std::clamp(t - Dot(p, d1) / denominator, 0.0, 1.0);
  }
}

}  // namespace

bool SegmentRemovePoint(SegmentWalkRecord& r, void* only_selected) {
  if (only_selected != nullptr && *static_cast<const bool*>(only_selected) &&
      (r.current.on.flags & kPointSelected) == 0) {
    return false;
  }
  r.delete_current = 1;
  if (!r.has_previous || r.next_index == -1 || r.next_index == r.current_index) return false;
  PathTriple& before = r.previous;
  PathTriple& after = r.next;
  const std::array<Vec, 4> first{Of(before.on), Of(before.out), Of(r.current.in), Of(r.current.on)};
  const std::array<Vec, 4> second{Of(r.current.on), Of(r.current.out), Of(after.in), Of(after.on)};
  const bool straight = Same(before.out, before.on) && Same(r.current.in, r.current.on) &&
                        Same(r.current.out, r.current.on) && Same(after.in, after.on);
  r.write_back |= kWriteBackPrevious | kWriteBackNext;
  if (straight) return false;  // two lines become one line: the handles stay on their points
  const Vec p0 = first[0], p3 = second[3];
  Vec t0 = LeavingDirection(first);
  Vec t3 = LeavingDirection({second[3], second[2], second[1], second[0]});
  const double chord = Length(p3 - p0);
  if (chord <= 0) return false;
  if (Length(t0) == 0) t0 = (1 / chord) * (p3 - p0);
  if (Length(t3) == 0) t3 = (1 / chord) * (p0 - p3);
  const double split = SplitParameter(first, second);
  std::vector<Sample> samples;
  for (int i = 0; i < kSamplesPerCurve; ++i) {
    const double t = double(i) / kSamplesPerCurve;
    samples.push_back({CubicAt(first, t), split * t});
  }
  for (int i = 0; i <= kSamplesPerCurve; ++i) {
    const double t = double(i) / kSamplesPerCurve;
    samples.push_back({CubicAt(second, t), split + (1 - split) * t});
  }
  double a = chord / 3, b = chord / 3;
  for (int round = 0; round <= kRefinements; ++round) {
    double fa = 0, fb = 0;
    if (!FitHandleLengths(p0, t0, p3, t3, samples, &fa, &fb)) break;
    a = fa, b = fb;
    if (round < kRefinements) Reparameterise({p0, p0 + a * t0, p3 + b * t3, p3}, samples);
  }
  Put(before.out, p0 + a * t0);
  Put(after.in, p3 + b * t3);
  return false;
}
