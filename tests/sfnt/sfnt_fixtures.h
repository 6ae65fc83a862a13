// Hand-made sfnt files for the container tests: tables placed where the test says, the
// directory in the order given, checksums true to the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sfnt::testing {

struct PlacedTable {
  std::string tag;
  std::vector<std::uint8_t> bytes;
  // Where the entry points: at its own bytes when negative, else at this offset of the
  // table data (after the directory), with the bytes of `length` there (-1: its own size).
  std::int64_t sharedOffset = -1;
  std::int64_t length = -1;
};

// The data of the tables follow the directory in the order given, each padded to 4 bytes.
std::vector<std::uint8_t> BuildFont(const std::vector<PlacedTable>& tables);

// A 54-byte head table: magic right, 1000 units per em, adjustment 0.
std::vector<std::uint8_t> HeadBytes();
// A 6-byte maxp table (version 0.5) of no glyphs.
std::vector<std::uint8_t> MaxpBytes();
std::vector<std::uint8_t> TextBytes(const std::string& text);

}  // namespace sfnt::testing
