// Measures shared by both segment fitters: exact lengths, handle placement along a direction,
// the distance of points from a chord and the deviation of the stretch's points from the
// current cubic segment.
#pragma once

#include <cstdint>

#include "geometry/fitting/sample_types.h"

// Floor of the square root of x² + y² (x, y 16-bit components).
int32_t ExactLength(int32_t x, int32_t y);
// Sum of the octagonal distances between consecutive points from a to b, capped at 32700.
int16_t StretchChordLength(const SampleFitContext& cx, int a, int b);
// P moved by h along v (the larger component first, truncating); P when v is zero.
SampleVector OffsetAlong(SampleVector v, int32_t h, SampleVector p);
// The control c of end p turned into direction v, keeping its length; c when v is zero.
SampleVector AimHandle(SampleVector c, SampleVector p, SampleVector v);
// Squared distance of c from the segment ab.
int64_t SegmentDistanceSquared(SampleVector a, SampleVector b, SampleVector c);
// The largest distance of the points strictly between a and b from the segment ab, or limit + 1
// as soon as one lies farther than limit. Not strict, bulges tells whether the points lean to
// one side of the chord.
int16_t ChordDeviation(const SampleFitContext& cx, int a, int b, int limit, bool* bulges,
                       bool strict);
// Evaluates the segment start, c1, c2, end of the context against the stretch's points and sets
// the largest deviation, its index and the deviation sum.
void MeasureFitError(SampleFitContext& cx);
// MeasureFitError for a segment that counts only if its deviation sum stays below `bound`: the
// sum only grows as the points are measured, and ends with four times the largest deviation
// added, so the measurement is given up (leaving the context's figures partial) as soon as the
// sum so far and four times the largest deviation so far reach the bound. Answers whether the
// sum stayed below it, the measurement then being complete.
bool MeasureFitErrorBelow(SampleFitContext& cx, int32_t bound);
// MeasureFitError for a segment that counts only if its largest deviation stays within
// `worstBound`: the largest deviation never falls as the points are measured, so the
// measurement is given up (leaving the context's figures partial) as soon as the largest so far
// passes the bound. Answers whether the measurement is complete, the largest deviation then
// still to be compared with the bound.
bool MeasureFitErrorWithin(SampleFitContext& cx, int32_t worstBound);
// A coordinate of the cubic with ends p0, p3 and controls c1, c2 at position m of length len.
int32_t CubicAt(int32_t p0, int32_t c1, int32_t c2, int32_t p3, int32_t m, int32_t len);

inline SampleVector VectorOf(const SamplePoint& p) { return {p.x, p.y}; }
