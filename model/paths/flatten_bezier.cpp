/*
 * Flattens a cubic by recursion: Cut stores a piece's end point once Flat accepts it, and
 * otherwise halves the piece and handles the left half before the right, which keeps the points in
 * curve order. The curve's start is not stored.
 */
#include "model/paths/flatten_bezier.h"

#include <cmath>
#include <initializer_list>

#include "model/paths/bezier.h"

namespace {

constexpr int kMaxLevels = 6;

double Whole(Fixed v) { return static_cast<double>(FixedRound(v)); }

// Whether both controls lie within one unit of the chord (rounded coordinates).
bool Flat(const BezierSegment& s) {
  const double x0 = Whole(s.p0.x), y0 = Whole(s.p0.y), x3 = Whole(s.p3.x), y3 = Whole(s.p3.y);
  const double dx = x3 - x0, dy = y3 - y0;
  const double length = std::sqrt(dx * dx + dy * dy);
  for (const FixedPoint& c : {s.c1, s.c2}) {
    const double cx = Whole(c.x) - x0, cy = Whole(c.y) - y0;
    // With both ends rounded to one point there is no chord direction, so the distance from that
    // point is used and a loop still gets divided.
    const double distance = length == 0 ? std::sqrt(cx * cx + cy * cy)
                                        : std::fabs(cx * dy - cy * dx) / length;
    if (distance > 1.0) return false;
  }
  return true;
}

void Cut(const BezierSegment& s, int level, FixedPoint* out, int16_t& n) {
  // Six halvings give at most 2^6 = 64 pieces, exactly kFlattenMaxPoints, so the two limits must
  // change together.
  if (level >= kMaxLevels || Flat(s)) {
    out[n++] = s.p3;
    return;
  }
  BezierSegment left, right;
  BezierSplitHalf(s, left, right);
  Cut(left, level + 1, out, n);
  Cut(right, level + 1, out, n);
}

}  // namespace

int16_t FlattenBezierFixed(FixedPoint* out, Fixed x0, Fixed y0, Fixed x1, Fixed y1, Fixed x2,
                           Fixed y2, Fixed x3, Fixed y3) {
  int16_t n = 0;
  Cut(BezierSegment{{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}}, 0, out, n);
  return n;
}
