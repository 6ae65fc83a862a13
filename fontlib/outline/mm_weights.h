// Master weights: how the masters of a Multiple Master outline are blended into one
// instance. x values (x coordinates, advances, kerning, vertical stems and guides) are
// blended with the x weights, y values with the y weights; only the first `masters` entries
// take part.
#pragma once

#include <cstdint>
#include <cstddef>
#include <cstring>

#include "fontlib/outline/points.h"

namespace fontlib {

struct MM_WEIGHTS {
  int32_t masters = 1;
  double x[16] = {1.0};
  double y[16] = {1.0};

  MM_WEIGHTS() = default;
  explicit MM_WEIGHTS(int32_t n) { Init(n); }

  void Init(int32_t n) {
    masters = n;
    SetSingleMaster(0);
  }
  void SetSingleMaster(int32_t i) {
    for (int m = 0; m < 16; ++m) x[m] = y[m] = 0.0;
    if (i >= 0 && i < 16) x[i] = y[i] = 1.0;
  }
  // Every master the same share; returns the master count.
  int32_t SetEqual() {
    for (int32_t m = 0; m < Used(); ++m) x[m] = y[m] = 1.0 / masters;
    return masters;
  }
  // 0 when some x weight lies strictly between 0 and 1 (a real blend), else 1.
  int HasOnlyWholeWeights() const {
    for (int32_t m = 0; m < Used(); ++m) {
      if (x[m] > 0.0 && x[m] < 1.0) return 0;
    }
    return 1;
  }
  void Assign(const MM_WEIGHTS* other) {
    if (other != nullptr) *this = *other;
  }
  void CopyFrom(const MM_WEIGHTS* other) { Assign(other); }
  int IsEqual(const MM_WEIGHTS& other) const {
    if (masters != other.masters) return 0;
    for (int32_t m = 0; m < Used(); ++m) {
      if (x[m] != other.x[m] || y[m] != other.y[m]) return 0;
    }
    return 1;
  }
  // Address of x weight i, or of weight 0 when i is not below the master count.
  double* XWeight(int32_t i) { return i < masters && i >= 0 ? &x[i] : &x[0]; }

  // Sums of value(i) * weight(i) over the masters; value i lies `stride` bytes after value
  // i - 1. The integer forms round with RoundNearest.
  double BlendDoubleX(const void* first, int32_t stride) const { return Sum<double>(first, stride, x); }
  double BlendDoubleY(const void* first, int32_t stride) const { return Sum<double>(first, stride, y); }
  int32_t BlendIntX(const void* first, int32_t stride) const {
    return RoundToInt(Sum<int32_t>(first, stride, x));
  }
  int32_t BlendIntY(const void* first, int32_t stride) const {
    return RoundToInt(Sum<int32_t>(first, stride, y));
  }
  int16_t BlendShortX(const void* first, int32_t stride) const {
    return LowShort(RoundToInt(Sum<int16_t>(first, stride, x)));
  }
  int16_t BlendShortY(const void* first, int32_t stride) const {
    return LowShort(RoundToInt(Sum<int16_t>(first, stride, y)));
  }
  // Per-master (i32 x, i32 y) positions, x with the x weights and y with the y weights.
  POINT BlendPoint(const POINT* values) const {
    return POINT(BlendIntX(&values[0].x, sizeof(POINT)), BlendIntY(&values[0].y, sizeof(POINT)));
  }
  // The blend of per-master SHORTPOINTs (master m at values[m]); at most `available`
  // masters are read.
  SHORTPOINT BlendShortPoint(const SHORTPOINT* values, int32_t available = 16) const {
    int32_t n = masters < available ? masters : available;
    if (n > 16) n = 16;
    double sx = 0, sy = 0;
    for (int32_t m = 0; m < n; ++m) {
      sx += values[m].x * x[m];
      sy += values[m].y * y[m];
    }
    return SHORTPOINT(RoundToInt(sx), RoundToInt(sy));
  }

 private:
  int32_t Used() const { return masters < 0 ? 0 : (masters > 16 ? 16 : masters); }
  template <typename T>
  double Sum(const void* first, int32_t stride, const double* weights) const {
    const auto* bytes = static_cast<const uint8_t*>(first);
    double sum = 0.0;
    for (int32_t m = 0; m < Used(); ++m) {
      T value;
      std::memcpy(&value, bytes + static_cast<ptrdiff_t>(m) * stride, sizeof value);
      sum += static_cast<double>(value) * weights[m];
    }
    return sum;
  }
};

}  // namespace fontlib
