/*
 * Recovers the control coordinates of a cubic from its ends and from samples at known parameters,
 * one coordinate at a time except for the quarter circles. The solves write the Bernstein form at
 * those parameters, multiply away its denominator (27 for thirds, 64 for quarters, 8 for a half)
 * and solve for the unknown controls. RoundMulDiv is the shared rounding step.
 */
#include "geometry/fitting/fit_solves.h"

#include <algorithm>

namespace {

int16_t ClampToInt16(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

}  // namespace

// The sign of den moves into the product and magnitudes are rounded, so both signs behave alike: 5
// / 2 gives (5 + 1) / 2 = 3 and -5 / 2 gives -3. A zero den yields 0. The product must fit 64 bits
// and the quotient 32.
int32_t RoundMulDiv(int64_t value, int64_t num, int64_t den) {
  if (den == 0) return 0;
  int64_t p = value * num;
  if (den < 0) {
    p = -p;
    den = -den;
  }
  int64_t q = p >= 0 ? (p + den / 2) / den : -((-p + den / 2) / den);
  return static_cast<int32_t>(q);
}

// At t = 1/3, e = 12·c1 + 6·c2, and g = 6·c1 + 12·c2, so e - g/2 leaves 9·c1. Ends 0 and 9 with
// samples 3 and 6 give e = 72, g = 90 and controls 3 and 6.
ControlPair SolveFreeThirds(int32_t p0, int32_t s1, int32_t s2, int32_t p3) {
  int32_t e = 27 * s1 - 8 * p0 - p3;
  int32_t g = 27 * s2 - p0 - 8 * p3;
  return {(e - g / 2) / 9, (g - e / 2) / 9};
}

ControlPair SolveFreeQuarters(int32_t p0, int32_t s1, int32_t s2, int32_t p3) {
  int32_t e = 64 * s1 - 27 * p0 - p3;
  int32_t g = 64 * s2 - p0 - 27 * p3;
  return {(e - g / 3) / 24, (g - e / 3) / 24};
}

// The held control adds its weight of 12 to the end's own 8, hence the 20. Ends 0 and 9 with s = 1
// give (27 - 9) / 6 = 3.
int32_t SolveAgainstConstrainedThirds(int32_t constrainedEnd, int32_t otherEnd, int32_t s) {
  // 9/2·s − 1/6·other − 10/3·constrained, rounded once over the common denominator.
  return RoundMulDiv(int64_t{27} * s - otherEnd - int64_t{20} * constrainedEnd, 1, 6);
}

int32_t SolveAgainstConstrainedQuarters(int32_t constrainedEnd, int32_t otherEnd, int32_t s) {
  // 64/9·s − 1/9·other − 6·constrained.
  return RoundMulDiv(int64_t{64} * s - otherEnd - int64_t{54} * constrainedEnd, 1, 9);
}

ControlPair SolveSystemThirds(int32_t p0, int32_t s1, int32_t s2, int32_t p3) {
  // E = 9/2·s1 − 4/3·p0 − p3/6 = 2·c1 + c2 and G = c1 + 2·c2.
  int64_t e = RoundMulDiv(int64_t{27} * s1 - int64_t{8} * p0 - p3, 1, 6);
  int64_t g = RoundMulDiv(int64_t{27} * s2 - p0 - int64_t{8} * p3, 1, 6);
  // 2·E - G cancels c2 and leaves 3·c1.
  int64_t c1 = RoundMulDiv(2 * e - g, 1, 3);
  int64_t c2 = RoundMulDiv(2 * g - e, 1, 3);
  return {static_cast<int32_t>(c1), static_cast<int32_t>(c2)};
}

ControlPair SolveSystemQuarters(int32_t p0, int32_t s1, int32_t s2, int32_t p3) {
  // E = 64/9·s1 − 3·p0 − p3/9 = 3·c1 + c2 and G = c1 + 3·c2.
  int64_t e = RoundMulDiv(int64_t{64} * s1 - int64_t{27} * p0 - p3, 1, 9);
  int64_t g = RoundMulDiv(int64_t{64} * s2 - p0 - int64_t{27} * p3, 1, 9);
  int64_t c1 = RoundMulDiv(3 * e - g, 1, 8);
  int64_t c2 = RoundMulDiv(3 * g - e, 1, 8);
  return {static_cast<int32_t>(c1), static_cast<int32_t>(c2)};
}

int32_t PredictBothHeldThird(int32_t nearEnd, int32_t farEnd) {
  return RoundMulDiv(int64_t{20} * nearEnd + int64_t{7} * farEnd, 1, 27);
}

// From (0,0) to (100,100) through (29,71), c2.x = (232 - 100) / 3 = 44 and c1.y = (568 - 400) / 3
// = 56.
void SolveQuarterCircle(SampleVector p0, SampleVector s, SampleVector p3, SampleVector* c1,
                        SampleVector* c2) {
  c1->x = p0.x;
  c2->y = p3.y;
  // 8/3·s − end/3 − 4/3·other end, rounded once.
  c2->x = ClampToInt16(RoundMulDiv(int64_t{8} * s.x - p3.x - int64_t{4} * p0.x, 1, 3));
  c1->y = ClampToInt16(RoundMulDiv(int64_t{8} * s.y - p0.y - int64_t{4} * p3.y, 1, 3));
}

void SolveQuarterCircleMirrored(SampleVector p0, SampleVector s, SampleVector p3,
                                SampleVector* c1, SampleVector* c2) {
  c1->y = p0.y;
  c2->x = p3.x;
  c1->x = ClampToInt16(RoundMulDiv(int64_t{8} * s.x - p0.x - int64_t{4} * p3.x, 1, 3));
  c2->y = ClampToInt16(RoundMulDiv(int64_t{8} * s.y - p3.y - int64_t{4} * p0.y, 1, 3));
}

ControlPair SolveChordParameters(int32_t p0, int32_t s1, int32_t s2, int32_t p3, int32_t n1,
                                 int32_t n2, int32_t den) {
  // B(t) = (1-t)³P0 + 3t(1-t)²C1 + 3t²(1-t)C2 + t³P3; with t = n/den every term is scaled by
  // den³, which keeps the system in integers.
  if (den <= 0) return {s1, s2};
  auto coeffs = [&](int64_t n, int64_t* a, int64_t* b, int64_t* rest, int32_t s) {
    int64_t m = den - n;
    *a = 3 * n * m * m;
    *b = 3 * n * n * m;
    *rest = s * int64_t{den} * den * den - m * m * m * p0 - n * n * n * p3;
  };
  int64_t a1, b1, r1, a2, b2, r2;
  coeffs(n1, &a1, &b1, &r1, s1);
  coeffs(n2, &a2, &b2, &r2, s2);
  // The products grow with the sixth power of den and can pass 64 bits, hence long double. det is
  // zero when n1 equals n2 or when either parameter sits on an end, where a sample says nothing
  // about the controls.
  long double det = static_cast<long double>(a1) * b2 - static_cast<long double>(a2) * b1;
  if (det == 0) return {s1, s2};
  long double c1 = (static_cast<long double>(r1) * b2 - static_cast<long double>(r2) * b1) / det;
  long double c2 = (static_cast<long double>(a1) * r2 - static_cast<long double>(a2) * r1) / det;
  // A nearly singular system can answer controls far outside any coordinate: held to 32 bits.
  auto held = [](long double v) {
    return static_cast<int32_t>(std::clamp<long double>(v, INT32_MIN, INT32_MAX));
  };
  return {held(c1), held(c2)};
}
