// The curve flattener as first written: plain 64-bit accumulators, each grid point floored by
// a general signed division. The tests hold the flattener to exactly its records.
#pragma once
#include <cmath>
#include <cstdint>

#include "fontlib/outline/segments.h"
namespace fontlib {
namespace reference_flatten {
struct GridPoint {
  int64_t x = 0, y = 0;
  bool operator==(const GridPoint& o) const { return x == o.x && y == o.y; }
};

// C++ division truncates toward zero, so a remainder with operands of opposite sign needs one
// less: -7 / 2 gives -3 with remainder -1, and the floor is -4.
inline int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

inline int64_t Cross(const GridPoint& a, const GridPoint& b) {
  return a.x * b.y - a.y * b.x;
}
inline int64_t Dot(const GridPoint& a, const GridPoint& b) {
  return a.x * b.x + a.y * b.y;
}
inline GridPoint Minus(const GridPoint& a, const GridPoint& b) {
  return {a.x - b.x, a.y - b.y};
}

inline int64_t Length2(int64_t dx, int64_t dy) {
  return dx * dx + dy * dy;
}

}  // namespace reference_flatten
// Walks the curve in n equal parameter steps, rounds each position to the grid, and writes the
// corners where the grid path turns, followed by the last point. The start is never written. The
// return value is the number of records.
inline int ReferenceFlatten(const CURVE& c, STEPPOINT* out, int maxSteps) {
  using namespace reference_flatten;
  const POINT &p0 = c.p0, &p1 = c.p1, &p2 = c.p2, &p3 = c.p3;
  int64_t w = Length2(int64_t(p1.x) - p0.x, int64_t(p1.y) - p0.y) +
              Length2(int64_t(p2.x) - p1.x, int64_t(p2.y) - p1.y) +
              Length2(int64_t(p3.x) - p2.x, int64_t(p3.y) - p2.y);
  // out[0] is filled even when the result is 0, so out needs room for one record in any case.
  if (c.IsTooLarge() || w < 2) {
    out[0].point = p3;
    out[0].step = 1;
    return p3.IsNotEqual(p0) ? 1 : 0;
  }
  int n = maxSteps;
  // The bound is 0.75 * sqrt(w) <= maxSteps squared and solved for w, so the estimate cannot
  // exceed maxSteps. For w = 100 it is 7.5, rounded down to 7 steps.
  if (w <= static_cast<int64_t>(maxSteps) * 16 * maxSteps / 9) {
    n = w < 12 ? 2 : static_cast<int>(RoundNearest(0.75 * std::sqrt(static_cast<double>(w))));
  }
  if (n > kMaxFlattenSteps) n = kMaxFlattenSteps;
  if (n < 1) n = 1;

  const int64_t frame = 32768;
  const int64_t offsetX = int64_t(p0.x) - frame, offsetY = int64_t(p0.y) - frame;
  // Everything is scaled by n cubed, which keeps the forward differences whole numbers, so no
  // error builds up. f, g and h are the first, second and third differences of 3D * t + 3S * t^2 +
  // T * t^3 at t = i / n.
  const int64_t N = int64_t(n) * n * n;
  const int64_t dX = int64_t(p1.x) - p0.x, dY = int64_t(p1.y) - p0.y;
  const int64_t sX = (int64_t(p2.x) - p1.x) - dX, sY = (int64_t(p2.y) - p1.y) - dY;
  const int64_t tX = (int64_t(p3.x) - p2.x) - 2 * (int64_t(p2.x) - p1.x) + dX;
  const int64_t tY = (int64_t(p3.y) - p2.y) - 2 * (int64_t(p2.y) - p1.y) + dY;
  int64_t fX = 3 * int64_t(n) * n * dX + 3 * int64_t(n) * sX + tX;
  int64_t fY = 3 * int64_t(n) * n * dY + 3 * int64_t(n) * sY + tY;
  int64_t gX = 6 * int64_t(n) * sX + 6 * tX, gY = 6 * int64_t(n) * sY + 6 * tY;
  const int64_t hX = 6 * tX, hY = 6 * tY;
  // The added N / 2 turns the floor in grid() into rounding to the nearest grid point.
  int64_t aX = frame * N + N / 2, aY = frame * N + N / 2;
  int i = 0;

  auto step = [&]() {
    // The order matters: the position takes the old f before f takes the old g, and f before g
    // takes h.
    aX += fX;
    aY += fY;
    fX += gX;
    fY += gY;
    gX += hX;
    gY += hY;
    ++i;
  };
  auto grid = [&]() { return GridPoint{FloorDiv(aX, N), FloorDiv(aY, N)}; };

  int written = 0;
  auto emit = [&](const GridPoint& p, int s) {
    out[written].point =
        POINT(static_cast<int32_t>(p.x + offsetX), static_cast<int32_t>(p.y + offsetY));
    out[written].step = s;
    ++written;
  };

  const GridPoint s0{frame, frame};
  // From here on d is the latest corner candidate, e the newest grid point after it and f the one
  // after e. Steps that stay on the same grid point are skipped.
  GridPoint d = s0;
  int dStep = 0;
  int64_t aDX = aX, aDY = aY;

  // First move: the first grid point that leaves the start.
  GridPoint e;
  do {
    if (i >= n) return 0;
    step();
    e = grid();
  } while (e == d);
  int eStep = i;
  int64_t aEX = aX, aEY = aY;

  for (;;) {
    GridPoint f;
    bool reachedEnd = false;
    do {
      if (i >= n) {
        reachedEnd = true;
        break;
      }
      step();
      f = grid();
    } while (f == e);
    if (reachedEnd) break;
    int fStep = i;
    GridPoint l = Minus(e, d), h = Minus(f, e);
    int64_t c = Cross(h, l);
    // The same cross product as c, but from the unrounded positions, to tell a real turn from a
    // stair step caused by rounding.
    double turn = static_cast<double>(aX - aEX) * static_cast<double>(aEY - aDY) -
                  static_cast<double>(aY - aEY) * static_cast<double>(aEX - aDX);
    int r = turn < 0 ? -1 : (turn > 0 ? 1 : 0);
    // e becomes a corner when the grid turn agrees with the exact turn, or the exact path is
    // straight, or the path doubles back.
    if ((c < 0 && r <= 0) || (c > 0 && r >= 0) || Dot(h, l) < 0) {
      // A corner is written only once its successor is known, and dropped if it lies on the line
      // from the start to that successor. dStep 0 is the start itself.
      if (dStep != 0 && Cross(Minus(d, s0), l) != 0) emit(d, dStep);
      d = e;
      dStep = eStep;
      aDX = aEX;
      aDY = aEY;
    }
    e = f;
    eStep = fStep;
    aEX = aX;
    aEY = aY;
  }
  GridPoint l = Minus(e, d);
  GridPoint fromStart = Minus(d, s0);
  // The last candidate also survives on a straight line if the path reverses there; without the
  // dot test that turning point would be lost.
  if (dStep != 0 && (Cross(fromStart, l) != 0 || Dot(fromStart, l) < 0)) emit(d, dStep);
  emit(e, eStep);
  return written;
}

}  // namespace fontlib
