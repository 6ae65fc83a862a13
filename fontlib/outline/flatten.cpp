// Flattening of cubic (and, through their exact cubics, quadratic) segments by integer
// forward differencing. The curve is followed in a frame where its start sits at
// (32768, 32768), scaled by n^3 so that every step stays exact; only the grid points where
// the polyline really turns are emitted, judged on the unrounded accumulators so that a
// rounding wiggle is not taken for a turn. The accumulators are 64-bit and the division
// floors, so curves reaching farther from their start than the classic 32-bit frame
// allows flatten correctly too, with the same points and steps inside that frame.
#include <cmath>

#include "fontlib/outline/segments.h"

namespace fontlib {

namespace {

// Floored division by a positive divisor (n^3 here).
int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return a % b < 0 ? q - 1 : q;
}

int64_t Length2(int64_t dx, int64_t dy) { return dx * dx + dy * dy; }

}  // namespace

int CURVE::Flatten(STEPPOINT* out, int maxSteps) const {
  int64_t w = Length2(int64_t(p1.x) - p0.x, int64_t(p1.y) - p0.y) +
              Length2(int64_t(p2.x) - p1.x, int64_t(p2.y) - p1.y) +
              Length2(int64_t(p3.x) - p2.x, int64_t(p3.y) - p2.y);
  if (IsTooLarge() || w < 2) {
    out[0].point = p3;
    out[0].step = 1;
    return p3.IsNotEqual(p0) ? 1 : 0;
  }
  int n = maxSteps;
  if (w <= static_cast<int64_t>(maxSteps) * 16 * maxSteps / 9) {
    n = w < 12 ? 2 : static_cast<int>(RoundNearest(0.75 * std::sqrt(static_cast<double>(w))));
  }
  if (n > kMaxFlattenSteps) n = kMaxFlattenSteps;
  if (n < 1) n = 1;

  const int64_t frame = 32768;
  const int64_t N = int64_t(n) * n * n;
  const int64_t dX = int64_t(p1.x) - p0.x, dY = int64_t(p1.y) - p0.y;
  const int64_t sX = (int64_t(p2.x) - p1.x) - dX, sY = (int64_t(p2.y) - p1.y) - dY;
  const int64_t tX = (int64_t(p3.x) - p2.x) - 2 * (int64_t(p2.x) - p1.x) + dX;
  const int64_t tY = (int64_t(p3.y) - p2.y) - 2 * (int64_t(p2.y) - p1.y) + dY;
  int64_t fX = 3 * int64_t(n) * n * dX + 3 * int64_t(n) * sX + tX;
  int64_t fY = 3 * int64_t(n) * n * dY + 3 * int64_t(n) * sY + tY;
  int64_t gX = 6 * int64_t(n) * sX + 6 * tX, gY = 6 * int64_t(n) * sY + 6 * tY;
  const int64_t hX = 6 * tX, hY = 6 * tY;
  const int64_t a0 = frame * N + N / 2;
  int64_t aX = a0, aY = a0;
  int i = 0;

  // Grid points are kept relative to the start's (frame, frame): (x, y) stands for the grid
  // point (frame + x, frame + y), which lies at p0 + (x, y) in outline units.
  int written = 0;
  auto emit = [&](int64_t x, int64_t y, int s) {
    out[written].point = POINT(static_cast<int32_t>(x + p0.x), static_cast<int32_t>(y + p0.y));
    out[written].step = s;
    ++written;
  };

  // First move: the first grid point that leaves the start.
  int64_t ex, ey;
  do {
    if (i >= n) return 0;
    aX += fX, aY += fY, fX += gX, fY += gY, gX += hX, gY += hY, ++i;
    ex = FloorDiv(aX, N) - frame;
    ey = FloorDiv(aY, N) - frame;
  } while (ex == 0 && ey == 0);
  int eStep = i;
  // d is the last grid point where the polyline turned (the start at first), e the newest;
  // the accumulators are kept at e and as the move from d to e.
  int64_t dx = 0, dy = 0;
  int dStep = 0;
  int64_t aEX = aX, aEY = aY;
  int64_t deX = aX - a0, deY = aY - a0;

  while (i < n) {
    aX += fX, aY += fY, fX += gX, fY += gY, gX += hX, gY += hY, ++i;
    const int64_t fx = FloorDiv(aX, N) - frame, fy = FloorDiv(aY, N) - frame;
    if (fx == ex && fy == ey) continue;
    const int64_t lx = ex - dx, ly = ey - dy, hx = fx - ex, hy = fy - ey;
    const int64_t c = hx * ly - hy * lx;
    const int64_t efX = aX - aEX, efY = aY - aEY;
    const double turn = static_cast<double>(efX) * static_cast<double>(deY) -
                        static_cast<double>(efY) * static_cast<double>(deX);
    const int r = turn < 0 ? -1 : (turn > 0 ? 1 : 0);
    if ((c < 0 && r <= 0) || (c > 0 && r >= 0) || hx * lx + hy * ly < 0) {
      if (dStep != 0 && dx * ly - dy * lx != 0) emit(dx, dy, dStep);
      dx = ex, dy = ey, dStep = eStep;
      deX = efX, deY = efY;
    } else {
      deX += efX, deY += efY;
    }
    ex = fx, ey = fy, eStep = i;
    aEX = aX, aEY = aY;
  }
  const int64_t lx = ex - dx, ly = ey - dy;
  if (dStep != 0 && (dx * ly - dy * lx != 0 || dx * lx + dy * ly < 0)) emit(dx, dy, dStep);
  emit(ex, ey, eStep);
  return written;
}

int CURVE::FlattenPoints(POINT* out, int maxSteps) const {
  STEPPOINT records[kFlattenRecords];
  int n = Flatten(records, maxSteps);
  int copy = n > 0 ? n : 1;  // the degenerate case writes its record as well
  for (int k = 0; k < copy; ++k) out[k] = records[k].point;
  return n;
}

int SHORTSPLINE::Flatten(STEPPOINT* out, int maxSteps) const { return ToCurve().Flatten(out, maxSteps); }

int SHORTSPLINE::FlattenPoints(POINT* out, int maxSteps) const {
  return ToCurve().FlattenPoints(out, maxSteps);
}

int SHORTSPLINE::FlattenPointsHalved(POINT* out, int maxSteps) const {
  return Halved().FlattenPoints(out, maxSteps);
}

}  // namespace fontlib
