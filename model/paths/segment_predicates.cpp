/*
 * Answers shape questions about cubic segments and point triples in 16.16 fixed point, keeping no
 * state between calls. The exact straightness test compares the slopes of the three legs, and the
 * tolerant one tries it first, then measures the controls against the chord. The smoothness test
 * mirrors each outer point through the middle one and checks how far it lands from the original.
 */
#include "model/paths/segment_predicates.h"

#include <cstdlib>

#include "model/paths/fixed_geometry.h"
#include "runtime/numeric/xform.h"

namespace {

// 2 · sin(2.5°) = 0.08724, and times 65536 that is 5717.
constexpr Fixed kFiveDegreeChord = 5717;  // chord of 5° on the unit circle
constexpr Fixed kFlatRatio = 655;         // 0.01
constexpr Fixed kShortestFlatChord = 4096;  // 1/16 unit

struct Leg {
  bool vertical;
  Fixed slope;
};

// Equal x is caught first because the slope would divide by zero. Two coincident points therefore
// also count as a vertical leg.
Leg LegOf(FixedPoint a, FixedPoint b) {
  if (a.x == b.x) return {true, 0};
  return {false, FixedDivide(WrapSub(b.y, a.y), WrapSub(b.x, a.x))};
}

}  // namespace

// Since a leg of no length reads as vertical, a mix of vertical and sloped legs is straight only
// if the vertical ones are single points. With p0 = c1 = (0,0), c2 = (1,1) and p3 = (2,2), the
// first leg is a point and the other slopes are both 1, so the answer is true.
bool TripleIsStraight(const BezierSegment& s) {
  const Leg l1 = LegOf(s.p0, s.c1), l2 = LegOf(s.c1, s.c2), l3 = LegOf(s.c2, s.p3);
  const bool p0c1 = s.p0 == s.c1, c1c2 = s.c1 == s.c2, c2p3 = s.c2 == s.p3;
  if (l1.vertical) {
    if (l2.vertical) return l3.vertical || (p0c1 && c1c2);
    return l3.vertical ? (p0c1 && c2p3) : (l2.slope == l3.slope && p0c1);
  }
  if (l2.vertical) return l3.vertical ? (c1c2 && c2p3) : (l1.slope == l3.slope && c1c2);
  if (l3.vertical) return l1.slope == l2.slope && c2p3;
  return l1.slope == l2.slope && l2.slope == l3.slope;
}

bool TripleIsNearlyStraight(const BezierSegment& s, Fixed tolerance) {
  if (TripleIsStraight(s)) return true;
  const Fixed chord = FixedLength(WrapSub(s.p3.x, s.p0.x), WrapSub(s.p3.y, s.p0.y));
  // Without a chord there is nothing to measure the controls against, so a segment ending where it
  // starts passes only by the exact test.
  if (chord <= 0) return false;
  int16_t length = 0;
  for (const FixedPoint& c : {s.c1, s.c2}) {
    const int32_t d = PointLineDistance(s.p0.x, s.p0.y, s.p3.x, s.p3.y, c.x, c.y, &length);
    if (WrapAbs(FixedDivide(d, chord)) > tolerance) return false;
  }
  return true;
}

Fixed PointDistance(FixedPoint a, FixedPoint b) {
  return FixedLength(WrapSub(b.x, a.x), WrapSub(b.y, a.y));
}

void HandleMirrorPoint(FixedPoint& x, FixedPoint c, FixedPoint p2) {
  // The length must be taken first, as x is both input and result. With c = (0,0), p2 = (10,0) and
  // x = (-3,4), the length 5 puts x at (-5,0).
  const Fixed dist = PointDistance(x, c);
  PointAtDistance(WrapSub(c.x, p2.x), WrapSub(c.y, p2.y), dist, c.x, c.y, x);
}

bool TripleIsSmooth(FixedPoint p0, FixedPoint c, FixedPoint p2) {
  FixedPoint x = p0;
  HandleMirrorPoint(x, c, p2);
  // The allowance grows with the handle: one 100 units long may miss its mirrored place by about
  // 8.7 units.
  if (PointDistance(p0, x) > FixedMultiply(PointDistance(c, p0), kFiveDegreeChord)) return false;
  x = p2;
  HandleMirrorPoint(x, c, p0);
  return PointDistance(p2, x) <= FixedMultiply(PointDistance(c, p2), kFiveDegreeChord);
}

bool TripleIsFlat(FixedPoint a, FixedPoint b, FixedPoint c) {
  XformRecord r{};
  XformRotateToVertical(r, a, c);
  FixedPoint ma, mb, mc;
  XformPoint(r, a.x, a.y, ma);
  XformPoint(r, b.x, b.y, mb);
  XformPoint(r, c.x, c.y, mc);
  const Fixed len = WrapAbs(WrapSub(mc.y, ma.y));
  if (len <= kShortestFlatChord) return false;
  const Fixed dx = WrapAbs(WrapSub(mc.x, mb.x));
  // The sideways offset may not exceed b's distance along the chord from either end. On a chord of
  // 100, an offset of 0.8 is within the ratio, yet fails when b is only 0.5 along from a.
  if (dx > WrapAbs(WrapSub(mc.y, mb.y)) || dx > WrapAbs(WrapSub(ma.y, mb.y))) return false;
  return WrapAbs(FixedDivide(dx, len)) <= kFlatRatio;
}
