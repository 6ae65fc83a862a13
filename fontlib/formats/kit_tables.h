// The tables the TrueType generator adds to a font the kit compiled: 'kern' from the font's
// kerning and 'cmap' from the font's own character-map descriptions, both numbering the
// glyphs as the compiled font orders them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fontlib {

class FONT;

// order: the compiled font's glyph names in order. Empty when the font has no kerning.
std::vector<uint8_t> KitKernTable(FONT& font, std::span<const std::string> order);
// Empty when the font describes no character map of its own.
std::vector<uint8_t> KitCmapTable(FONT& font, std::span<const std::string> order);

}  // namespace fontlib
