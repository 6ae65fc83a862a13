// Reading the INF installer file that accompanies a Type 1 font's AFM file: its menu names,
// character set, pitch, serif, style and FOND id. Its other keys are written only.
#pragma once

#include <cstdint>
#include <string_view>

namespace fontlib {

class FONTMETRICS;

// 1 when the file cannot be read, else 0; malformed values are passed over line by line.
int32_t ReadInfFile(FONTMETRICS* metrics, const char* path);
void ReadInfText(FONTMETRICS* metrics, std::string_view text);

}  // namespace fontlib
