// The embedded bitmap scaling table ('EBSC'): for pixel sizes that have no strike of their
// own, the strike to scale from. Each record holds the horizontal and vertical line metrics of
// the scaled size (12 bytes each, kept as they stand), the size itself and the size of the
// strike substituted for it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace truetype {

struct SbitScale {
  std::array<uint8_t, 12> hori{}, vert{};
  uint8_t ppemX = 0, ppemY = 0;
  uint8_t substitutePpemX = 0, substitutePpemY = 0;
  friend bool operator==(const SbitScale&, const SbitScale&) = default;
};

// The records of the table; a count claiming more records than the table holds gives only
// those that lie inside it, and a table shorter than its header gives none.
std::vector<SbitScale> ReadBitmapScales(std::span<const uint8_t> ebsc);
// The table (version 2.0) holding the records.
std::vector<uint8_t> WriteBitmapScales(const std::vector<SbitScale>& scales);

}  // namespace truetype
