// A small Windows Multiple Master metrics file made byte by byte: one Weight axis with a
// three-point map, two masters, codes 65 (A) to 86 (V), two unencoded glyphs (a.alt, b.alt),
// three encoded and three unencoded pairs (the second unencoded one names a position outside
// the list) and two instance names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fontlib::testing {

struct MmmBytes {
  std::vector<uint8_t> file;

  void Put(size_t at, uint32_t value, int size) {
    if (file.size() < at + size) file.resize(at + size);
    for (int i = 0; i < size; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
  }
  void Text(size_t at, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) Put(at + i, static_cast<uint8_t>(text[i]), 1);
  }
};

// Where the sample's parts lie.
struct MmmSampleLayout {
  static constexpr size_t kNames = 376, kEncodedPairs = 388, kUnencodedPairs = 396, kAxes = 408, kAxisRecord = 412,
                          kMasters = 544, kMasterBlock = 218, kFirstBlock = 552, kInstances = 988;
};

inline std::vector<uint8_t> SampleMmm() {
  using L = MmmSampleLayout;
  MmmBytes b;
  b.Put(0, 263, 2);
  b.Put(2, 3, 2);
  b.Text(84, "SampleMM");
  b.Put(166, 0x20, 1);
  b.Put(168, 238, 2);
  b.Put(170, 65, 2);
  b.Put(172, 86, 2);
  b.Put(174, 0, 2);
  b.Put(178, 3, 2);
  b.Put(182, 2, 2);
  b.Put(184, 12, 2);
  b.Put(186, 3, 2);
  b.Put(188, 1000, 2);
  b.Put(190, 1000, 2);
  b.Put(192, 644, 4);
  b.Put(196, 1, 2);
  b.Put(198, 2, 2);
  b.Put(200, 2, 2);
  b.Text(202, "Sampl");
  b.Text(208, "SampleMM");
  b.Put(320, L::kNames, 4);
  b.Put(324, L::kEncodedPairs, 4);
  b.Put(328, L::kUnencodedPairs, 4);
  b.Put(340, L::kAxes, 4);
  b.Put(344, L::kMasters, 4);
  b.Put(348, L::kInstances, 4);

  b.Text(L::kNames, std::string("a.alt\0b.alt\0", 12));
  const uint8_t encoded[][2] = {{65, 86}, {86, 65}, {70, 65}};  // code 70 has no glyph in the font
  for (size_t i = 0; i < 3; ++i) b.Put(L::kEncodedPairs + 2 * i, encoded[i][0] | (encoded[i][1] << 8), 2);
  const uint16_t unencoded[][2] = {{1, 0}, {0, 5}, {0, 1}};
  for (size_t i = 0; i < 3; ++i) b.Put(L::kUnencodedPairs + 4 * i, unencoded[i][0] | (unencoded[i][1] << 16), 4);

  b.Put(L::kAxes, L::kAxisRecord - L::kAxes, 4);
  const size_t axis = L::kAxisRecord;
  b.Put(axis, 108 + 3 * 8, 2);
  b.Text(axis + 2, "Weight");
  b.Text(axis + 34, "Weight");
  b.Text(axis + 66, " wt ");
  b.Put(axis + 72, 200, 2);
  b.Put(axis + 74, 900, 2);
  b.Put(axis + 76, 3, 2);
  b.Put(axis + 100, 108, 4);
  const uint32_t points[][2] = {{200, 0}, {500, 0x8000}, {900, 0x10000}};
  for (size_t i = 0; i < 3; ++i) {
    b.Put(axis + 108 + 8 * i, points[i][0], 2);
    b.Put(axis + 108 + 8 * i + 4, points[i][1], 4);
  }

  for (uint32_t m = 0; m < 2; ++m) {
    b.Put(L::kMasters + 4 * m, L::kFirstBlock - L::kMasters + m * L::kMasterBlock, 4);
    const size_t at = L::kFirstBlock + m * L::kMasterBlock;
    b.Put(at + 32, 700 + 20 * m, 2);
    b.Put(at + 42, 680 + 10 * m, 2);
    b.Put(at + 44, 480 + 20 * m, 2);
    b.Put(at + 48, 200 + 10 * m, 2);
    const uint32_t offsets[] = {152, 156, 158, 202, 206, 212};
    for (size_t i = 0; i < 6; ++i) b.Put(at + 124 + 4 * i, offsets[i], 4);
    b.Put(at + 152, m << 16, 4);
    b.Put(at + 156, m == 0 ? 200 : 900, 2);
    for (uint32_t code = 65; code <= 86; ++code)
      b.Put(at + 158 + 2 * (code - 65), code == 65 ? 600 + 100 * m : (code == 86 ? 580 + 100 * m : 500), 2);
    b.Put(at + 202, 300 + m, 2);
    b.Put(at + 204, 310 + m, 2);
    const int16_t encodedValues[] = {static_cast<int16_t>(-80 - 20 * m), static_cast<int16_t>(-60 - 20 * m), -5};
    const int16_t unencodedValues[] = {static_cast<int16_t>(-10 - 10 * m), -7, -9};
    for (size_t i = 0; i < 3; ++i) {
      b.Put(at + 206 + 2 * i, static_cast<uint16_t>(encodedValues[i]), 2);
      b.Put(at + 212 + 2 * i, static_cast<uint16_t>(unencodedValues[i]), 2);
    }
  }
  b.Text(L::kInstances, "600 WT");
  b.Text(L::kInstances + 32, "600 WT 400 WD");
  b.Put(L::kInstances + 63, 0, 1);
  return b.file;
}

}  // namespace fontlib::testing
