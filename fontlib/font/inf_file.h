// The INF installer file that accompanies a Type 1 font: its names, pitch, character set,
// heights, style and menu names, one key and value a line. The writer writes every key from a
// metrics record; the reader takes back the menu names, character set, pitch, serif, style
// and FOND id.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fontlib {

class FONTMETRICS;

// Writes the file (lines end CR, or CR LF, by the flags' 0x2000): 1 when it could not be
// created or finished, else 0.
int32_t WriteInfFile(const FONTMETRICS* metrics, const char* path, uint32_t flags);
// The file's text.
std::string InfText(const FONTMETRICS& metrics, uint32_t flags);

// 1 when the file cannot be read, else 0; malformed values are passed over line by line.
int32_t ReadInfFile(FONTMETRICS* metrics, const char* path);
void ReadInfText(FONTMETRICS* metrics, std::string_view text);

}  // namespace fontlib
