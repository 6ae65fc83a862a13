#include "model/bitmaps/grid_map.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace bitmaps {
namespace {

Fixed Scaled(Fixed v, Fixed scale) {
  return static_cast<Fixed>((int64_t{v} * scale) >> 16);
}

}  // namespace

void GridMap::Reset(Fixed scale) {
  scale_ = scale;
  count_ = 0;
  zone_count_ = 0;
}

void GridMap::SetZones(const std::array<Fixed, kZoneCount>& zones) {
  zones_ = zones;
  zone_count_ = kZoneCount;
}

int GridMap::FindKey(Fixed k) const {
  for (int i = 0; i < count_; ++i) {
    if (keys_[i] == k) return i;
  }
  return -1;
}

void GridMap::Append(Fixed key, Fixed value) {
  // A full map keeps its keys: more edges than that fall back to the segments around them.
  if (count_ == kCapacity) return;
  keys_[count_] = key;
  values_[count_] = value;
  ++count_;
}

Fixed GridMap::FittedPosition(Fixed v) const {
  Fixed f = FixedRoundHalfUp(Scaled(v, scale_));
  // Zones are outline coordinates: compared in pixels, so that a position within a pixel of
  // a zone's scaled value lands on it.
  for (int z = 0; z < zone_count_; ++z) {
    const Fixed zone = Scaled(zones_[z], scale_);
    if (std::llabs(int64_t{f} - zone) < kFixedOne) {
      f = zone;
      break;
    }
  }
  return FixedRoundHalfUp(f);
}

void GridMap::AddStem(Fixed a, Fixed b, Fixed width) {
  const int ka = FindKey(a);
  const Fixed f = ka >= 0 ? FixedRoundHalfUp(values_[ka]) : FittedPosition(a);
  if (ka < 0) Append(a, f);
  if (FindKey(b) >= 0) return;
  const Fixed g = Scaled(static_cast<Fixed>(std::llabs(int64_t{b} - a)), scale_);
  const Fixed w = Scaled(width, scale_);
  Fixed h = std::llabs(int64_t{g} - w) >= kFixedOne ? FixedRoundHalfUp(g) : FixedRoundHalfUp(w);
  h = std::max(h, kFixedOne);
  Append(b, a < b ? f + h : f - h);
}

void GridMap::AddKey(Fixed k) {
  if (FindKey(k) >= 0) return;
  const Fixed v = FittedPosition(k);
  for (int i = 0; i < count_; ++i) {
    if (values_[i] == v) {
      keys_[i] = k;
      return;
    }
  }
  Append(k, v);
}

void GridMap::Finalize() {
  // A stable insertion sort of the few keys with their values, in place.
  for (int i = 1; i < count_; ++i) {
    const Fixed key = keys_[i], value = values_[i];
    int j = i;
    for (; j > 0 && keys_[j - 1] > key; --j) keys_[j] = keys_[j - 1], values_[j] = values_[j - 1];
    keys_[j] = key;
    values_[j] = value;
  }
  int n = 0;
  for (int i = 0; i < count_; ++i) {
    const Fixed key = keys_[i], value = values_[i];
    // Of two keys closer than a quarter unit, the upper one stays.
    if (n > 0 && int64_t{key} - keys_[n - 1] < kFixedOne / 4) --n;
    keys_[n] = key;
    values_[n] = value;
    ++n;
  }
  count_ = n;
  slopes_[0] = 0;
  for (int i = 1; i < count_; ++i) {
    slopes_[i] = static_cast<double>(int64_t{values_[i]} - values_[i - 1]) /
                 static_cast<double>(int64_t{keys_[i]} - keys_[i - 1]);
  }
}

Fixed GridMap::Map(Fixed v) const {
  if (count_ < 2) return Scaled(v, scale_);
  int i = 1;
  while (i < count_ - 1 && keys_[i] < v) ++i;
  const double out = values_[i - 1] + (static_cast<double>(v) - keys_[i - 1]) * slopes_[i];
  return static_cast<Fixed>(std::floor(out + 0.5));
}

}  // namespace bitmaps
