// Master weights: how the masters of a Multiple Master outline are blended into one
// instance. x values are blended with the x weights, y values with the y weights.
#pragma once

#include <cstdint>

#include "fontlib/outline/points.h"

namespace fontlib {

struct MM_WEIGHTS {
  int32_t masters = 1;
  double x[16] = {1.0};
  double y[16] = {1.0};

  void SetSingleMaster(int32_t i) {
    for (int m = 0; m < 16; ++m) x[m] = y[m] = 0.0;
    if (i >= 0 && i < 16) x[i] = y[i] = 1.0;
  }
  void CopyFrom(const MM_WEIGHTS* other) {
    if (other == nullptr) return;
    *this = *other;
  }
  // The blend of per-master SHORTPOINTs (master m at values[m]), RoundNearest of the sums;
  // at most `available` masters are read.
  SHORTPOINT BlendShortPoint(const SHORTPOINT* values, int32_t available) const {
    int32_t n = masters < available ? masters : available;
    if (n > 16) n = 16;
    double sx = 0, sy = 0;
    for (int32_t m = 0; m < n; ++m) {
      sx += values[m].x * x[m];
      sy += values[m].y * y[m];
    }
    return SHORTPOINT(RoundToInt(sx), RoundToInt(sy));
  }
};

}  // namespace fontlib
