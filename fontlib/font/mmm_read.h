// Reading a Windows Multiple Master metrics file (".mmm") into a Multiple Master font, in the
// font's own units. Flags choose what is taken: 1 kerning, 2 advance widths, 4 the design
// (axes and masters), 8 the menu name, character set, family class and each master's
// Ascender, Descender, XHeight and CapHeight. The file's named instances always replace the
// font's. Glyphs are matched by the Windows 1252 names of the codes and by the names the file
// lists for its unencoded glyphs.
#pragma once

#include <cstdint>
#include <span>

namespace fontlib {

class FONT;

// -1 when the file is empty or its master count is not the font's (the names of flag 8 are
// taken before that check); 1 when the file is cut short or a count or offset reaches
// outside it (nothing more is taken); else 0.
int32_t ReadMmmBytes(FONT* font, std::span<const uint8_t> file, uint32_t flags);

}  // namespace fontlib
