/*
 * Gathers a walked path into one flat list of points while summing its length piece by piece. The
 * drawing callbacks share the record held by Build() and do nothing when none is set. Moves,
 * closes and flattened curves add their points through PolylineAddPoint, which also grows the room
 * and updates the length. Slot 0 carries the current point between calls, so a curve needs a move
 * before it.
 */
#include "model/paths/measured_polyline.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "model/paths/flatten_bezier.h"
#include "runtime/core/failure.h"

namespace {

// A coordinate within this limit stays within ±0x40000000 once doubled, so the doubling cannot
// overflow 32 bits.
constexpr Fixed kDoublingLimit = 0x20000000;
constexpr int kMostDoublings = 16;

MeasuredPolyline*& Build() {
  static MeasuredPolyline* build = nullptr;
  return build;
}

// The length of the piece in 16.16, without the overflow of 32-bit differences.
int64_t PieceLength(const FixedPoint& from, int64_t x, int64_t y) {
  return std::llround(std::hypot(static_cast<double>(x - from.x), static_cast<double>(y - from.y)));
}

}  // namespace

void SetPolylineBuild(MeasuredPolyline* polyline) { Build() = polyline; }
MeasuredPolyline* PolylineBuild() { return Build(); }

int16_t PolylineAddPoint(Fixed x, Fixed y) {
  MeasuredPolyline* p = Build();
  if (p == nullptr) return 0;
  if (p->count >= kPolylineMostPoints) Failure(kErrNotEnoughMemory, 0);
  if (p->count >= p->capacity) {
    p->capacity = static_cast<int16_t>(p->capacity + kPolylineRoomStep);
    p->points.resize(static_cast<size_t>(p->capacity) + 2);
  }
  // The first point counts as its own predecessor, so it adds no length.
  const FixedPoint previous = p->count > 0 ? p->points[static_cast<size_t>(p->count)] : FixedPoint{x, y};
  p->points[static_cast<size_t>(p->count) + 1] = {x, y};
  if (x != kPolylineBreak && previous.x != kPolylineBreak) {
    // Summed in 64 bits, so that a total past the longest length is seen and held there instead of
    // wrapping.
    const int64_t total = int64_t{p->total_length} + PieceLength(previous, x, y);
    p->total_length = total > kPolylineLongest || total < 0 ? kPolylineLongest : static_cast<Fixed>(total);
  }
  p->points[0] = {x, y};
  return ++p->count;
}

void PolylineMoveTo(Fixed x, Fixed y) {
  MeasuredPolyline* p = Build();
  if (p == nullptr) return;
  p->subpath_start = p->points[0] = {x, y};
  if (p->count > 0) {
    PolylineAddPoint(kPolylineBreak, kPolylineBreak);
  } else {
    p->first = {x, y};
  }
  // The break just added also went into slot 0; this puts the real point back as the current one.
  PolylineAddPoint(x, y);
}

void PolylineClose() {
  MeasuredPolyline* p = Build();
  if (p == nullptr) return;
  p->closed = true;
  if (p->count == 0 || p->points[static_cast<size_t>(p->count)] != p->subpath_start) {
    PolylineAddPoint(p->subpath_start.x, p->subpath_start.y);
  }
}

void PolylineCurveTo(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3) {
  MeasuredPolyline* p = Build();
  if (p == nullptr) return;
  std::array<Fixed, 8> c = {p->points[0].x, p->points[0].y, x1, y1, x2, y2, x3, y3};
  int doublings = 0;
  const auto small = [&] {
    return std::all_of(c.begin(), c.end(), [](Fixed v) { return v >= -kDoublingLimit && v < kDoublingLimit; });
  };
  // With 1000.0 (0x03E80000) as the largest coordinate, four doublings give 0x3E800000 and the
  // loop stops; the results are then shifted right by four.
  while (doublings < kMostDoublings && small()) {
    for (Fixed& v : c) v *= 2;
    ++doublings;
  }
  FixedPoint out[kFlattenMaxPoints];
  const int n = FlattenBezierFixed(out, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
  for (int i = 0; i < n; ++i) PolylineAddPoint(out[i].x >> doublings, out[i].y >> doublings);
}
