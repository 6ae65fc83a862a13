// The vertical metrics of an OpenType font with CFF outlines: the bytes of its 'vhea',
// 'vmtx' and 'VORG' tables for the compiled font's glyph order, from the library font's
// vertical origins, bottoms and master-0 boxes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fontlib {
class FONT;
}

namespace truetype {

struct VerticalMetricsTables {
  std::vector<uint8_t> vhea, vmtx, vorg;
};

// glyphNames: the output font's glyphs in order. An output glyph the font has no glyph of
// that name for gets the metrics of an empty glyph at the default origin.
VerticalMetricsTables BuildVerticalMetrics(const fontlib::FONT& font, std::span<const std::string> glyphNames);

}  // namespace truetype
