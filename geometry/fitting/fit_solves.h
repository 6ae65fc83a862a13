// The closed-form control-point solves of the exact-fit segment fitter. Each takes the end
// points and sample values of one coordinate (or of both) at stated curve parameters and gives
// the controls. The free solves divide truncating; the forms with fractional coefficients sum
// their terms over a common denominator and round once, so that on an integer cubic sampled
// exactly at the stated parameters every solve returns its controls.
#pragma once

#include <cstdint>

#include "geometry/fitting/sample_types.h"

// n·num/den rounded half away from zero.
int32_t RoundMulDiv(int64_t value, int64_t num, int64_t den);

struct ControlPair {
  int32_t c1 = 0;
  int32_t c2 = 0;
  friend bool operator==(const ControlPair&, const ControlPair&) = default;
};

// Both controls free; samples at t = 1/3 and 2/3.
ControlPair SolveFreeThirds(int32_t p0, int32_t s1, int32_t s2, int32_t p3);
// Both controls free; samples at t = 1/4 and 3/4.
ControlPair SolveFreeQuarters(int32_t p0, int32_t s1, int32_t s2, int32_t p3);
// The other handle's coordinate when one handle's coordinate equals its end (s the sample
// nearer the constrained end: t = 1/3 or 2/3 for thirds, 1/4 or 3/4 for quarters).
int32_t SolveAgainstConstrainedThirds(int32_t constrainedEnd, int32_t otherEnd, int32_t s);
int32_t SolveAgainstConstrainedQuarters(int32_t constrainedEnd, int32_t otherEnd, int32_t s);
// Both controls from the family's system when neither coordinate is held (the forms used after
// a constrained solve for the free coordinate).
ControlPair SolveSystemThirds(int32_t p0, int32_t s1, int32_t s2, int32_t p3);
ControlPair SolveSystemQuarters(int32_t p0, int32_t s1, int32_t s2, int32_t p3);
// Predicted value at t = 1/3 and 2/3 when both controls lie on their ends' coordinate.
int32_t PredictBothHeldThird(int32_t nearEnd, int32_t farEnd);
// Quarter circle from a vertical start to a horizontal end (sample s at t = 1/2): c1.x = p0.x,
// c2.y = p3.y; the mirrored form goes from a horizontal start to a vertical end.
void SolveQuarterCircle(SampleVector p0, SampleVector s, SampleVector p3, SampleVector* c1,
                        SampleVector* c2);
void SolveQuarterCircleMirrored(SampleVector p0, SampleVector s, SampleVector p3,
                                SampleVector* c1, SampleVector* c2);
// Controls through samples s1, s2 at parameters t1 = n1/den and t2 = n2/den (from projections on
// the chord); the samples themselves when the system is singular.
ControlPair SolveChordParameters(int32_t p0, int32_t s1, int32_t s2, int32_t p3, int32_t n1,
                                 int32_t n2, int32_t den);
