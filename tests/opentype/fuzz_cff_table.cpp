// Reads arbitrary bytes as a 'CFF ' table and asks each font what the font reader asks:
// glyph names, widths, strings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "opentype/cff_table.h"
#include "opentype/font_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  otf::CFFTable table(otf::MakeTag("CFF "));
  if (!table.Parse(std::vector<std::uint8_t>(data, data + size))) return 0;
  for (std::int32_t f = 0; f < table.GetFontCount(); ++f) {
    const otf::CFFFont& font = *table.GetFont(f);
    std::string name;
    const std::uint32_t glyphs = font.GetCharStrings().GetCount();
    for (std::uint32_t g = 0; g < glyphs && g < 512; ++g) {
      font.CFFGlyphName(g, name);
      font.GetDefaultWidthX(g);
      font.GetNominalWidthX(g);
      font.GetFDLocalSubrs(g);
    }
  }
  return 0;
}
