// The point variations of a TrueType variable font ('gvar'): for one glyph at one location
// of the design space (normalised coordinates, -1..1 per axis), the x and y offsets of every
// point, the four phantom points (left and right side, top and bottom) included. Points
// that a variation leaves out take offsets interpolated from their contour's neighbours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace bytes {
class Reader;
}  // namespace bytes

namespace fontlib {

// The packed point numbers of a glyph of `pointCount` points (numbers past them name nothing
// and are dropped); an empty list with *all set stands for every point. false when the data
// ends first.
bool ReadPackedPointNumbers(bytes::Reader& r, size_t pointCount, std::vector<uint32_t>* points, bool* all);
// `count` packed deltas; false when the data ends first.
bool ReadPackedDeltas(bytes::Reader& r, size_t count, std::vector<double>* out);

class GlyphVariations {
 public:
  struct Offsets {
    std::vector<double> x, y;
  };

  // false when the table is unusable (short header, another axis count, offsets outside).
  bool Init(std::span<const uint8_t> gvar, int32_t axisCount);
  bool Usable() const { return !table_.empty(); }

  // The offsets of glyph `glyph` at `location` (one coordinate per axis). `x` and `y` are the
  // glyph's own coordinates and `endPoints` its contours' last points; the phantom points
  // follow the outline's points in x and y and are in no contour. Composites pass one
  // (x, y) per component and no contours. false (offsets all 0) when the glyph has no
  // variations there or its data is damaged.
  bool Compute(uint32_t glyph, std::span<const double> location, std::span<const int32_t> x,
               std::span<const int32_t> y, std::span<const uint16_t> endPoints, Offsets* out) const;

 private:
  std::span<const uint8_t> DataOf(uint32_t glyph) const;

  std::span<const uint8_t> table_;
  int32_t axes_ = 0;
  uint32_t sharedTuples_ = 0;
  uint32_t sharedTupleCount_ = 0;
  uint32_t glyphCount_ = 0;
  bool longOffsets_ = false;
  uint32_t dataStart_ = 0;
  mutable int64_t budget_ = 0;
};

}  // namespace fontlib
