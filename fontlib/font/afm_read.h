// Reading an AFM (Adobe Font Metrics) file into a metrics record: names, box, heights,
// italic angle and underline, the encoding scheme, one CHARMETRICS per character line and
// the kerning pairs between the characters read.
#pragma once

#include <cstdint>
#include <string_view>

namespace fontlib {

class FONTMETRICS;

// The position of a word in the AFM keyword table (without regard to case), or -1.
int32_t AfmKeyword(std::string_view word);

// Reads the file into an empty record: 1 when the file cannot be read, else 0. Unknown
// keywords and malformed lines are passed over.
int32_t ReadAfmFile(FONTMETRICS* metrics, const char* path);
// The same over text held in memory.
void ReadAfmText(FONTMETRICS* metrics, std::string_view text);

}  // namespace fontlib
