// A sample context over a vector of points, with a sink that records the emitted triples.
#pragma once

#include <initializer_list>
#include <vector>

#include "geometry/fitting/sample_types.h"

// Keeps the triples in index order, whatever order they arrive in, so a test can read the finished
// sequence after emission.
struct RecordingSink : FitTripleSink {
  std::vector<FitTriple> triples;
  bool closed = false;
  void InsertTriple(int index, const FitTriple& t) override {
    // The index must lie between 0 and the current size; at the size it appends, below it the
    // later triples move up one.
    triples.insert(triples.begin() + index, t);
  }
  void SetClosed(bool c) override { closed = c; }
};

// The context points into this object's own points and sink, so a copied fixture's context would
// still refer to the original's.
struct SampleFixture {
  std::vector<SamplePoint> points;
  RecordingSink sink;
  SampleFitContext cx;

  SampleFixture(std::vector<SamplePoint> pts, bool closed, CurveFitParams params = {}) {
    points = std::move(pts);
    cx.params = params;
    cx.points = &points;
    cx.sink = &sink;
    // Counted from the member, since the parameter has been moved from; the cast holds up to 32767
    // points.
    cx.count = static_cast<int16_t>(points.size());
    cx.closed = closed ? kSequenceClosed : kSequenceOpen;
  }
};

// Coordinates and weight must fit in 16 signed bits, as the casts narrow them unchecked.
inline SamplePoint Sample(int x, int y, uint8_t kind = kSamplePlain, uint8_t angle = 0,
                          int weight = 0) {
  return {static_cast<int16_t>(x), static_cast<int16_t>(y), kind, angle,
          static_cast<int16_t>(weight)};
}
