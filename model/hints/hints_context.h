// The hint model's process-wide state: the pivots of the orderings in progress (cluster
// elements by count, cluster means). Main thread only; a test may put it back to its start.
#pragma once

#include <cstdint>

#include "runtime/numeric/fixed.h"

struct HintsContext {
  int32_t cluster_count_pivot = 0;
  Fixed mean_pivot = 0;
  // Segments shorter than this (|dx| + |dy|) have no direction; set by the hint finder.
  Fixed minimum_segment_length = 0;
};

HintsContext& Hints();
void ResetHintsContext();
