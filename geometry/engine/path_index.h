// A path's segments sorted into horizontal bands, for the many winding and distance queries
// that overlap removal asks of one path that no longer changes. A query visits only the
// segments of the band that holds the point, in the path's own order, and answers exactly
// what the whole-path functions answer (BezPathWinding, BezPathWindingExact, BezPathDistance).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/engine/bez_types.h"

class BezPathIndex {
 public:
  // `reach` is the largest distance Distance will be asked about. The path must outlive the
  // index and stay unchanged.
  BezPathIndex(const BezPath* path, double reach);

  int16_t Winding(BezPoint p) const;
  int16_t WindingExact(BezPoint p) const;
  // The distance from p to the nearest segment, or `reach` (at most the index's) when none is
  // nearer.
  double Distance(BezPoint p, double reach) const;
  // Whether Distance(p, reach) < reach, answered at the first segment that comes that near.
  bool ComesWithin(BezPoint p, double reach) const;

  // Marks the segments whose working curve is bit for bit a segment's of `other`. At a point
  // that `other` does not come within a reach of, such a segment does not either (the same
  // curve is measured the same way), so ComesWithinUnmarked passes over them: it answers what
  // ComesWithin answers wherever other.ComesWithin(p, reach) is false, the reach (and the
  // index's own) being the same.
  void MarkCurvesOf(const BezPathIndex& other);
  bool ComesWithinUnmarked(BezPoint p, double reach) const;

 private:
  struct Entry {
    BezCurve curve;  // straightened
    BezBox box;
    int32_t contour;
    bool marked;  // by MarkCurvesOf
  };
  using Crossings = void (*)(const BezCurve& curve, double x, double y, int* counter, int depth);

  struct Band {
    const int32_t* first;
    const int32_t* end;
  };

  size_t BandNumber(double y) const;
  Band BandOf(double y) const;
  int16_t WindingWith(BezPoint p, Crossings count) const;
  template <class Measure>
  void ForSegmentsNear(BezPoint p, const double* reach, Measure measure) const;

  std::vector<const BezContour*> contours_;
  std::vector<Entry> entries_;
  // The entry numbers of band b, ascending, are members_[band_start_[b]] up to
  // members_[band_start_[b + 1]].
  std::vector<int32_t> members_;
  std::vector<size_t> band_start_;
  double reach_;
  double low_ = 0.0;
  double high_ = 0.0;
  double band_height_ = 1.0;
};
