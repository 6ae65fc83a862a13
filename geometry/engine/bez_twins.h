// Near-parallel twins: two cubics whose control points lie pairwise close together (an edge
// and a copy of it moved by a small amount, or two pieces of them that share an end). The
// search of their intersection by halving both curves has to descend until each piece's band
// is narrower than the twins' gap, all along the curves. Here the places where the twins may
// come near each other at all are found from the curves' difference, in a few dozen steps, so
// that the halving search needs to look only there.
#pragma once

#include "geometry/engine/bez_types.h"

// Parameter ranges of a, in increasing order, outside which every point of a lies farther from
// b than the halving search's leaves can bridge; `reach` is how far (in a's parameter) a piece
// of a must keep from every range to be left out by that search.
struct BezTwinNearRanges {
  static constexpr int kMax = 16;
  int count = 0;
  double t0[kMax];
  double t1[kMax];
  double reach = 0.0;
};

// True when a and b are twins (in the same or in opposite directions) and the places where
// they may come near each other were found: the ends of a, and wherever the proof did not
// close. False when they are no twins or the proof found too many such places; then nothing
// is known.
bool BezTwinsNearRanges(const BezCurve& a, const BezCurve& b, BezTwinNearRanges* near);

// Whether the piece [t0, t1] of a, widened by the reach, meets one of the ranges.
inline bool BezTwinPieceNear(const BezTwinNearRanges& near, double t0, double t1) {
  for (int i = 0; i < near.count; ++i) {
    if (t1 + near.reach >= near.t0[i] && t0 - near.reach <= near.t1[i]) return true;
  }
  return false;
}
