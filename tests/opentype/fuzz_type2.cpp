// Interprets arbitrary bytes as Type 2 charstrings. The first byte chooses how many local
// subroutines (0 to 7) the rest is cut into after the glyph's own charstring; the global
// subroutines are the same pieces. A second glyph of the same bytes is the target of accent
// components.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "opentype/cff_table.h"
#include "opentype/path_builder.h"
#include "tests/opentype/cff_test_font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 65536) return 0;
  const std::size_t subrs = data[0] % 8;
  const std::size_t piece = (size - 1) / (subrs + 1);
  otf::testing::CffTestFont font;
  font.nominalWidthX = 100;
  std::vector<std::uint8_t> glyph(data + 1, data + 1 + piece);
  font.charstrings = {glyph, glyph};
  for (std::size_t i = 1; i <= subrs; ++i) {
    const std::uint8_t* start = data + 1 + i * piece;
    font.localSubrs.emplace_back(start, start + piece);
  }
  font.globalSubrs = font.localSubrs;
  font.charsetSIDs = {34};  // glyph 1 is "A", Standard Encoding code 65
  otf::CFFTable table(otf::MakeTag("CFF "));
  if (!table.Parse(font.Bytes()) || table.GetFontCount() != 1) return 0;
  otf::PathBuilder builder(table, *table.GetFont(0));
  otf::GlyphHints hints;
  std::int32_t width = 0;
  builder.BuildGlyph(0, &hints, &width);
  return 0;
}
