// Reading a PFM (Printer Font Metrics) file into a metrics record: the header's box top,
// leading, weight, italic and character set, one CHARMETRICS per code from the first to the
// last with its width, the face and PostScript names, the extended metrics and the kerning.
// The file carries no glyph names: the record's encoding must already hold the names that
// its codes take.
#pragma once

#include <cstdint>
#include <span>

namespace fontlib {

class FONTMETRICS;

// -2 when the last code is below the first, 1 when the file cannot be read or ends before a
// part it points to, else 0.
int32_t ReadPfmFile(FONTMETRICS* metrics, const char* path);
int32_t ReadPfmBytes(FONTMETRICS* metrics, std::span<const uint8_t> file);

}  // namespace fontlib
