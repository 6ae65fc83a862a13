// The cubics runs of quadratic pieces became, remembered by each run's points: its on-curve
// start, its off-curve points and its on-curve end. The fit of a run depends on those points
// alone, so a run met again (glyphs of one font share outline pieces at the same places:
// letters of several scripts, small capitals, ligatures) takes the cubics fitted the first
// time, which are the cubics fitting it again would give.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fontlib/outline/points.h"
#include "fontlib/outline/segments.h"

namespace fontlib {

class QUAD_RUN_MEMO {
 public:
  // The run of `points` (start, off-curve points, end), found or begun: its remembered
  // cubics when it was met before; otherwise none, and the cubics the fitter records next
  // belong to this run once Commit is called. A run begun and never committed is dropped
  // by the next Find.
  std::span<const CURVE> Find(std::span<const POINT> points);
  void Record(const CURVE& c) { curves_.push_back(c); }
  void Commit();

 private:
  struct Entry {
    uint64_t hash;
    uint32_t pointsAt, pointCount, curvesAt, curveCount;
  };
  bool Holds(const Entry& e, uint64_t hash, std::span<const POINT> points) const;
  // Puts the entry in the open-addressed slots, doubled once they are half full.
  void Place(int32_t entry);

  std::vector<int32_t> slots_;  // entry numbers, -1 for an empty slot; a power of two long
  std::vector<Entry> entries_;
  std::vector<POINT> points_;
  std::vector<CURVE> curves_;
  bool pending_ = false;  // the last entry is begun, not committed
};

}  // namespace fontlib
