// AFM (Adobe Font Metrics) files of a metrics record: the writer's version 2.0 subset (names,
// box, heights, the encoding scheme, one character line per glyph and the kerning pairs) and
// the reader that maps the keywords back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fontlib {

class FONTMETRICS;

// The position of a word in the AFM keyword table (without regard to case), or -1.
int32_t AfmKeyword(std::string_view word);

// Writes the file (lines end CR, or CR LF, by the flags' 0x2000): 1 when it could not be
// created or finished, else 0.
int32_t WriteAfmFile(const FONTMETRICS* metrics, const char* path, uint32_t flags);
// The file's text.
std::string AfmText(const FONTMETRICS& metrics, uint32_t flags);
// The order of the glyphs written without a code and of the kerning: glyphs without a name or
// named ".notdef" last; glyphs whose names the record's encoding holds first, by their codes;
// the others by name, byte by byte. Negative when glyph a comes first, positive when b does.
int CompareForAfmOrder(const FONTMETRICS& metrics, int32_t a, int32_t b);

// Reads the file into an empty record: 1 when the file cannot be read, else 0. Unknown
// keywords and malformed lines are passed over.
int32_t ReadAfmFile(FONTMETRICS* metrics, const char* path);
// The same over text held in memory.
void ReadAfmText(FONTMETRICS* metrics, std::string_view text);

}  // namespace fontlib
