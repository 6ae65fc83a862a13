// What the charstring interpreter hands the font reader: closed cubic contours, accent
// components placed by their offsets, and stem hints, all in 16.16 font units. This is the
// least the reader needs of the document model's paths and hints, into which it converts
// these once they exist.
#pragma once

#include <cstdint>
#include <vector>

namespace otf {

struct OutlinePoint {
  std::int32_t x = 0;  // 16.16
  std::int32_t y = 0;
  friend bool operator==(const OutlinePoint&, const OutlinePoint&) = default;
};

struct OutlineSegment {
  enum Kind : std::uint8_t { kMove, kLine, kCurve };
  Kind kind = kMove;
  OutlinePoint points[3];  // one point for moves and lines, three for curves
};

struct OutlineContour {
  std::vector<OutlineSegment> segments;
  bool closed = false;
};

struct GlyphOutline {
  std::vector<OutlineContour> contours;
  // Accent components, each already moved to its place.
  std::vector<GlyphOutline> components;
};

struct StemHint {
  static constexpr std::uint16_t kVertical = 2;
  static constexpr std::uint16_t kHorizontal = 4;
  std::uint16_t kind = kHorizontal;
  std::int32_t edge1 = 0;  // 16.16
  std::int32_t edge2 = 0;
};

struct GlyphHints {
  std::vector<StemHint> vertical;    // hint type 0
  std::vector<StemHint> horizontal;  // hint type 1
};

}  // namespace otf
