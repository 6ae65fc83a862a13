#include "geometry/fitting/tangent_table.h"

#include <algorithm>
#include <cstring>

namespace {

// Eight 16-bit lanes, one for each of eight neighbouring points; a comparison answers all ones
// in a lane where it holds.
using Lanes = int16_t __attribute__((vector_size(16)));
constexpr int kLanes = 8;
static_assert(sizeof(SampleVector) == 2 * sizeof(int16_t));

Lanes LoadLanes(const int16_t* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
Lanes Larger(Lanes a, Lanes b) {
  return a > b ? a : b;
}
Lanes Smaller(Lanes a, Lanes b) {
  return a < b ? a : b;
}

// The coordinates and corner marks of the points in lists of their own, so that eight
// neighbouring points are one load; `margin` unused entries either side let the walks of the
// points near the ends read past them. The largest span of the coordinates on either axis
// comes with them.
struct Columns {
  std::vector<int16_t> x, y, corner;
  int margin, span = 0;

  Columns(const SampleFitContext& cx, int margin) : margin(margin) {
    const size_t size = static_cast<size_t>(cx.count + 2 * margin);
    x.assign(size, 0);
    y.assign(size, 0);
    corner.assign(size, 0);
    const SamplePoint* pts = cx.points->data();
    int left = pts[0].x, right = left, bottom = pts[0].y, top = bottom;
    for (int i = 0; i < cx.count; ++i) {
      x[size_t(i + margin)] = pts[i].x;
      y[size_t(i + margin)] = pts[i].y;
      corner[size_t(i + margin)] = KindBits(pts[i].kind) == 0 ? -1 : 0;
      left = std::min<int>(left, pts[i].x);
      right = std::max<int>(right, pts[i].x);
      bottom = std::min<int>(bottom, pts[i].y);
      top = std::max<int>(top, pts[i].y);
    }
    span = std::max(right - left, top - bottom);
  }
  const int16_t* X(int i) const { return &x[size_t(i + margin)]; }
  const int16_t* Y(int i) const { return &y[size_t(i + margin)]; }
  const int16_t* Corner(int i) const { return &corner[size_t(i + margin)]; }
};

// The tangents' walks from the eight points i to i + 7 at once, `step` +1 or -1 and at most
// `most` points, none of them wrapping round: each lane takes the steps to the next points
// until one lies as far as the reach (that one taken) or 20 past it (not taken, unless it is
// the first), or is a corner (taken). Every difference, distance and sum must fit 16 bits.
void SumLanes(const Columns& c, int i, int step, int most, int16_t reach, Lanes& sx, Lanes& sy) {
  const Lanes px = LoadLanes(c.X(i)), py = LoadLanes(c.Y(i));
  const int16_t past = static_cast<int16_t>(reach + 20);
  Lanes walking = ~Lanes{};
  sx = sy = Lanes{};
  for (int k = 1; k <= most; ++k) {
    const int q = i + step * k;
    const Lanes dx = LoadLanes(c.X(q)) - px, dy = LoadLanes(c.Y(q)) - py;
    const Lanes ax = Larger(dx, -dx), ay = Larger(dy, -dy);
    const Lanes d = Larger(ax, ay) + (Smaller(ax, ay) >> 1);
    const Lanes taken = k > 1 ? walking & ~(d >= past) : walking;
    sx += dx & taken;
    sy += dy & taken;
    walking = taken & ~(LoadLanes(c.Corner(q)) | (d >= reach));
  }
}

// Stores the eight tangents (sx, sy) from `to` on.
void StoreLanes(Lanes sx, Lanes sy, SampleVector* to) {
  const Lanes low = __builtin_shufflevector(sx, sy, 0, 8, 1, 9, 2, 10, 3, 11);
  const Lanes high = __builtin_shufflevector(sx, sy, 4, 12, 5, 13, 6, 14, 7, 15);
  std::memcpy(static_cast<void*>(to), &low, sizeof low);
  std::memcpy(static_cast<void*>(to + kLanes / 2), &high, sizeof high);
}

// The tangents of the walks `step` from the points `first` to `last`, the backward ones turned
// round to point along the sequence. The list has room for a whole last block of lanes.
std::vector<SampleVector> SumAll(const Columns& c, int count, int first, int last, int step,
                                 int most, int16_t reach) {
  std::vector<SampleVector> sums(static_cast<size_t>(count + kLanes));
  for (int i = first; i <= last; i += kLanes) {
    Lanes sx, sy;
    SumLanes(c, i, step, most, reach, sx, sy);
    if (step < 0)
      StoreLanes(-sx, -sy, &sums[size_t(i)]);
    else
      StoreLanes(sx, sy, &sums[size_t(i)]);
  }
  return sums;
}

}  // namespace

TangentTable::TangentTable(const SampleFitContext& cx)
    : aheadPoints_(cx.params.tangentPoints + 1), behindPoints_(cx.params.tangentPoints) {
  const int most = std::max(aheadPoints_, behindPoints_);
  // Nothing is held where a walk takes no points (its sum is zero), where it could wrap round
  // from every point, or where a distance past the reach could count as the overflow value.
  if (behindPoints_ < 1 || most >= cx.count || cx.params.tangentReach + 20 > kDistanceOverflow)
    return;
  // The last lanes of a block may lie past the points held: they read up to the whole walk
  // plus a block past the end.
  const Columns columns(cx, most + kLanes);
  // Nor where the walks' differences, distances and sums could pass 16 bits: a walk's steps
  // share the span (at least two of them, for the octagonal distance's half).
  if (columns.span > INT16_MAX / std::max(most, 2)) return;
  aheadFirst_ = 0;
  aheadLast_ = cx.count - 1 - aheadPoints_;
  behindFirst_ = behindPoints_;
  behindLast_ = cx.count - 1;
  const int16_t reach = cx.params.tangentReach;
  ahead_ = SumAll(columns, cx.count, aheadFirst_, aheadLast_, +1, aheadPoints_, reach);
  behind_ = SumAll(columns, cx.count, behindFirst_, behindLast_, -1, behindPoints_, reach);
  afresh_.resize(static_cast<size_t>(cx.count));
  for (int i = 0; i < cx.count; ++i) {
    const uint8_t kind = cx.at(i).kind;
    afresh_[size_t(i)] =
        KindBits(kind) == 1 || kind == kSampleHorizontalExtreme || kind == kSampleVerticalExtreme;
  }
}

void TangentTable::Changed(int i) {
  if (changedFrom_ > changedTo_) {
    changedFrom_ = changedTo_ = i;
    return;
  }
  changedFrom_ = std::min(changedFrom_, i);
  changedTo_ = std::max(changedTo_, i);
}
