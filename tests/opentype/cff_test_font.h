// Small CFF tables made byte by byte for the tests: charstrings, local and global
// subroutines and a few Private DICT values, laid out as a reader expects them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "opentype/cff_table.h"

namespace otf::testing {

struct CffTestFont {
  std::vector<std::vector<std::uint8_t>> charstrings;
  std::vector<std::vector<std::uint8_t>> localSubrs;
  std::vector<std::vector<std::uint8_t>> globalSubrs;
  std::int32_t nominalWidthX = 0;
  std::int32_t defaultWidthX = 0;
  bool hasDefaultWidthX = true;  // false: the Private DICT leaves defaultWidthX out
  std::vector<std::int32_t> charsetSIDs;  // glyphs 1 and up; empty: no charset

  std::vector<std::uint8_t> Bytes() const;
};

// The bytes of n items as an INDEX.
std::vector<std::uint8_t> IndexBytes(const std::vector<std::vector<std::uint8_t>>& items);

}  // namespace otf::testing
