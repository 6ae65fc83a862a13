// PFM (Printer Font Metrics) files of a metrics record: the binary Windows metrics of a Type 1
// font (header, extended metrics, face and PostScript names, one width per code from the
// first to the last, the kerning between codes). The file carries no glyph names: the reader
// names its codes from the record's encoding, which must already hold them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace fontlib {

class FONT;
class FONTMETRICS;

// Writes the file: -2 when no code has a glyph (nothing is written), 1 when it could not be
// created or finished, else 0. The font is accepted and has no effect on the output.
int32_t WritePfmFile(const FONTMETRICS* metrics, const char* path, uint32_t flags, const FONT* font);
// The file's bytes; empty when no code has a glyph.
std::vector<uint8_t> PfmBytes(const FONTMETRICS& metrics, uint32_t flags);

// -2 when the last code is below the first, 1 when the file cannot be read or ends before a
// part it points to, else 0.
int32_t ReadPfmFile(FONTMETRICS* metrics, const char* path);
int32_t ReadPfmBytes(FONTMETRICS* metrics, std::span<const uint8_t> file);

}  // namespace fontlib
