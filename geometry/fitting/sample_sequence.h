// Index arithmetic, distance and tangents on a sample sequence, the in-place deletion of points,
// and the emission of one triple into the result path.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "geometry/fitting/sample_types.h"

inline constexpr int16_t kDistanceOverflow = 29000;
inline constexpr int16_t kChordCap = 32700;

// The index steps and the distance below run for every sample of every measured stretch, so
// they are defined here, where each caller can inline them.

// Next index: wraps to 0 on a closed sequence, stays at the last index on an open one.
inline int16_t SampleNext(const SampleFitContext& cx, int i) {
  if (i + 1 < cx.count) return static_cast<int16_t>(i + 1);
  return cx.closed != kSequenceOpen ? 0 : static_cast<int16_t>(cx.count - 1);
}
// Previous index: wraps to the last index on a closed sequence, stays at 0 on an open one.
inline int16_t SamplePrev(const SampleFitContext& cx, int i) {
  if (i > 0) return static_cast<int16_t>(i - 1);
  return cx.closed != kSequenceOpen ? static_cast<int16_t>(cx.count - 1) : 0;
}
// Number of steps from a forward to b, wrapping past the end when b < a.
inline int16_t SampleSpan(const SampleFitContext& cx, int a, int b) {
  return static_cast<int16_t>(b >= a ? b - a : b + cx.count - a);
}
// Middle index of the stretch from a to b (rounding up), wrapping past the end when b < a.
int16_t SampleMid(const SampleFitContext& cx, int a, int b);
// Next and previous classified point; the start index when there is none.
int16_t NextClassified(const SampleFitContext& cx, int i);
int16_t PrevClassified(const SampleFitContext& cx, int i);
// The lowest classified index, count - 1 when there is none.
int16_t FirstClassified(const SampleFitContext& cx);

// The octagonal distance max + min/2; a value past 16 bits counts as 29000.
inline int16_t OctDistance(int32_t dx, int32_t dy) {
  const int32_t ax = std::abs(dx), ay = std::abs(dy);
  const int32_t d = std::max(ax, ay) + std::min(ax, ay) / 2;
  return d > INT16_MAX ? kDistanceOverflow : static_cast<int16_t>(d);
}
inline int16_t PointDistance(const SamplePoint& a, const SamplePoint& b) {
  return OctDistance(int32_t{b.x} - a.x, int32_t{b.y} - a.y);
}

// Deletes the points strictly between a and b (wrapping past the end when b < a; b = 0 means up
// to the end) by moving the tail down; returns the new index of b.
int16_t DeleteSamplesBetween(SampleFitContext& cx, int a, int b);

SampleVector ForwardTangent(const SampleFitContext& cx, int i);
SampleVector BackwardTangent(const SampleFitContext& cx, int i);

// Direction of a vector in whole degrees, 0 to 359 (0 for the zero vector).
int DirectionDegrees(int32_t x, int32_t y);
// A direction folded into 0 to 89 degrees.
int FoldDegrees90(int degrees);

// Appends one triple: on-curve point p with outgoing control out; nextIn is kept as the incoming
// control of the following triple. Closed sequences hold back their first point until the
// closing call (triple count -1), which puts it at index 0 with the last segment's control.
void EmitTriple(SampleFitContext& cx, SampleVector p, SampleVector out, SampleVector nextIn,
                uint8_t kind, int16_t weight);
