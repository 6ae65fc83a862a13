// The program's own Type 3 font writer: a prolog of drawing procedures, the font dictionary
// and one procedure per glyph that draws its outline with its own fill, stroke, grey levels
// and line width. Glyph procedures are compressed (hexadecimal strings of byte codes the
// prolog decodes) unless option 0x4000 asks for plain procedures; option 0x2000 writes
// absolute coordinates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/object.h"

namespace generate {

inline constexpr uint32_t kType3Font = 0x8100;
inline constexpr uint32_t kType3Absolute = 0x2000;
inline constexpr uint32_t kType3NotCompressed = 0x4000;

// The compressed form of an integer: the low part (v mod 100 + 100), then for |v| ≥ 100 a
// high part (v ÷ 100 + 216), the high value itself encoded so and followed by operator byte
// 249 from 1600 on.
void EncodeType3Number(std::vector<uint8_t>& out, int32_t v);

// The compressed form of a 16.16 placement coefficient: an integer below 100 as a number, else
// d × 2^n in three bytes (d mod 100 + 100, d ÷ 100 + 100, n + 216), d of at most four digits.
void EncodeType3Real(std::vector<uint8_t>& out, int32_t a);

// The Type 3 font program of `font` (the context prepared at the font's own em).
std::vector<uint8_t> WriteType3FontProgram(ObjRef font, uint32_t options);
// Prepares the context, writes the program and replaces the font's Type 3 output file (or
// `path` when not empty) once complete; answers the path written.
std::string GenerateType3FontFile(ObjRef font, uint32_t options, const std::string& path);

}  // namespace generate
