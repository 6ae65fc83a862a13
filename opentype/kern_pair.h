// One kerning pair in font units, as the kern and GPOS tables hand it over.
#pragma once

#include <cstdint>

namespace otf {

struct KernPair {
  std::uint16_t first = 0;
  std::uint16_t second = 0;
  std::int16_t value = 0;
};

}  // namespace otf
