// The tangents of every point of a sample sequence worked out at once, for a pass that asks
// for both tangents of each point in turn. A traced boundary holds thousands of points and its
// tangents are sums of a few steps to the neighbours: summed four points at a time they cost a
// fraction of asking point by point. A pass that changes points as it goes tells the table so,
// and the tangents that read a changed point are then worked out afresh; the pass must neither
// add nor remove points.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/fitting/sample_sequence.h"

class TangentTable {
 public:
  // The tangents of the sequence's points as they stand now.
  explicit TangentTable(const SampleFitContext& cx);

  // The tangents ForwardTangent and BackwardTangent answer for point i.
  SampleVector Forward(const SampleFitContext& cx, int i) const {
    return Kept(i, aheadFirst_, aheadLast_) && Unchanged(i, i + aheadPoints_)
               ? ahead_[size_t(i)]
               : ForwardTangent(cx, i);
  }
  SampleVector Backward(const SampleFitContext& cx, int i) const {
    return Kept(i, behindFirst_, behindLast_) && Unchanged(i - behindPoints_, i)
               ? behind_[size_t(i)]
               : BackwardTangent(cx, i);
  }

  // Point i's place or kind has changed since the table was made.
  void Changed(int i);

 private:
  // Whether the table holds point i's tangent towards a side whose points it holds from
  // `first` to `last`. A connector's tangents read the classified points around it, which the
  // pass may change anywhere, and an extreme's keep to its axis: both are worked out afresh.
  bool Kept(int i, int first, int last) const {
    return i >= first && i <= last && !afresh_[size_t(i)];
  }
  // Whether no point from `from` to `to` has changed.
  bool Unchanged(int from, int to) const { return to < changedFrom_ || from > changedTo_; }

  // The tangents towards each side, held for the points whose walk to that side neither wraps
  // round nor reaches an end of the sequence: from the first to the last of them.
  std::vector<SampleVector> ahead_, behind_;
  std::vector<uint8_t> afresh_;
  int aheadPoints_ = 0, behindPoints_ = 0;
  int aheadFirst_ = 0, aheadLast_ = -1, behindFirst_ = 0, behindLast_ = -1;
  int changedFrom_ = 0, changedTo_ = -1;
};
