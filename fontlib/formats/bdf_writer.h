// The BDF (Glyph Bitmap Distribution Format 2.1) writer of the library: one bitmap strike of
// a FONT, the bitmaps already attached to its glyphs, as text, with the font's ascent and
// descent over those bitmaps as its two properties. The file is written whole to a
// temporary file and renamed over the target.
#pragma once

#include <cstdint>
#include <string>

namespace fontlib {

class FONT;
class zt2qlm_transfer;

// Line ends of the export options' `lineEnds`: a line feed, a carriage return and a line feed,
// or a carriage return (the options' default).
enum class BDFLineEnds : int32_t { kLF = 0, kCRLF = 1, kCR = 2 };

// Results of WriteBDFFont.
inline constexpr int kBDFWritten = 0;
inline constexpr int kBDFNoFont = -1;
inline constexpr int kBDFCannotWrite = -4;

// The text of the strike of `pixels` per em of the font.
std::string BDFFontText(const FONT& font, int32_t pixels, BDFLineEnds ends);
// Writes the strike of `pixels` per em of the transfer's font to `path`; the first argument is
// not used.
int WriteBDFFont(void* reserved, const char* path, zt2qlm_transfer* transfer, int32_t pixels, BDFLineEnds ends);

}  // namespace fontlib
