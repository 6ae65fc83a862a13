// The standard encoding of Type 1 fonts: the glyph name at each of its 256 codes.
#pragma once

#include <cstdint>

// The glyph name of a standard-encoding code; null for codes that hold none (.notdef) and
// codes outside 0 to 255.
const char* StandardEncodingName(int32_t code);
