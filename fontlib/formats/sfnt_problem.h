// Why an sfnt font file or collection cannot be read, in the user's words: what its header and
// table directory show to be wrong (a file cut short, a table it needs missing, outlines of a
// format not read). The open names it when the library refused a file that begins as a font.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace fontlib {

// One or two sentences; empty when the header and directory show nothing wrong.
std::string DescribeSfntProblem(std::span<const uint8_t> file);

// Whether the font whose offset table starts at `at` holds its outlines only in a 'CFF2' table
// (no 'glyf' and no 'CFF '), a format that is not read: such a font is refused rather than
// opened without glyphs.
bool HasOnlyCff2Outlines(std::span<const uint8_t> file, uint64_t at);

}  // namespace fontlib
