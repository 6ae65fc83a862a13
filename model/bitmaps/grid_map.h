// A piecewise-linear map from outline units to pixels that puts the edges of stems and the
// alignment zones on whole pixels: keys (outline coordinates of fitted edges) with their
// pixel values, and between neighbouring keys the straight line through both.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/numeric/fixed.h"

namespace bitmaps {

class GridMap {
 public:
  static constexpr int kCapacity = 100;
  static constexpr int kZoneCount = 5;

  // Forgets every key; `scale` is pixels per outline unit.
  void Reset(Fixed scale);
  // The zone values (outline units) that snap pixel values in this map; none by default.
  void SetZones(const std::array<Fixed, kZoneCount>& zones);

  // A stem from edge a to edge b whose fitted width is `width` (outline units): a keeps its
  // key or its rounded (and snapped) scaled position, b lands a whole number of pixels away.
  void AddStem(Fixed a, Fixed b, Fixed width);
  // A single key at its rounded, snapped position; an existing entry with that pixel value
  // takes the new key instead.
  void AddKey(Fixed k);
  // Sorts the keys, drops keys closer than a quarter unit to their upper neighbour and
  // computes the segments.
  void Finalize();

  // Pixel coordinate of an outline coordinate.
  Fixed Map(Fixed v) const;

  int Count() const { return count_; }
  Fixed Scale() const { return scale_; }
  Fixed KeyAt(int i) const { return keys_[i]; }
  Fixed ValueAt(int i) const { return values_[i]; }

 private:
  int FindKey(Fixed k) const;
  // Scaled, rounded (floor of value + 0.5) and snapped to a zone within a pixel.
  Fixed FittedPosition(Fixed v) const;
  void Append(Fixed key, Fixed value);

  Fixed scale_ = 0;
  std::array<Fixed, kCapacity> keys_{}, values_{};
  // Segment i maps v to offset + (v - keys[i-1]) * slope, kept in doubles of exact fixed
  // inputs so that a key maps exactly to its value.
  std::array<double, kCapacity> slopes_{};
  std::array<Fixed, kZoneCount> zones_{};
  int zone_count_ = 0;
  int count_ = 0;
};

}  // namespace bitmaps
