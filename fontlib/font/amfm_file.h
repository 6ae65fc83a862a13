// The Macintosh Multiple Master metrics text (".amm"): the font's names and values, its axes
// and design maps, its primary instances and one block per master. It is written, not read;
// FONT::WriteAMFM puts it and the AFM file of each master in place.
#pragma once

#include <cstdint>
#include <string>

namespace fontlib {

class FONT;

// The file's text (lines end CR, or CR LF, by the flags' 0x2000; the first weight vector's line
// always CR LF).
std::string AmfmText(FONT& font, uint32_t flags);

}  // namespace fontlib
