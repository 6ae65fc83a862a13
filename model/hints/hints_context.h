// The hint model's state of the work in progress: the pivots of the orderings (cluster
// elements by count, cluster means) and the hint finder's shortest segment. Each thread has
// its own (a font read on its own thread files its glyphs' hints while the main thread works
// on another font); a test may put the calling thread's back to its start.
#pragma once

#include <cstdint>

#include "runtime/numeric/fixed.h"

struct HintsContext {
  int32_t cluster_count_pivot = 0;
  Fixed mean_pivot = 0;
  // Segments shorter than this (|dx| + |dy|) have no direction; set by the hint finder.
  Fixed minimum_segment_length = 0;
};

// The calling thread's.
HintsContext& Hints();
void ResetHintsContext();
