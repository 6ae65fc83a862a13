// Sample text to glyph indices. Escapes: "@" the placeholder (when one is given; "@@" the
// glyph of @), "\\" and "//" the glyphs of \ and /, "\41" or "\u41" and "/#41" the glyph
// of a Unicode value in hexadecimal, "/65" the glyph of a code in decimal, "/name" a glyph
// by name. Every other character gives the glyph of its code.
#pragma once

#include <cstdint>
#include <string_view>

namespace fontlib {

class FONT;

constexpr int32_t kSampleLineBreak = -2;

// Writes at most `count` glyph indices; offsets (when given, count + 1 entries) receive the
// start of the text that gave each glyph and, after the last, the text's length.
int32_t ParseSampleText(int32_t* out, int32_t count, std::string_view text, FONT* font, int32_t* offsets,
                        int32_t placeholder);
// options bit 0: "\n" gives kSampleLineBreak.
int32_t ParseSampleTextWide(int32_t* out, int32_t count, std::u16string_view text, FONT* font, int32_t* offsets,
                            int32_t placeholder, uint32_t options);

}  // namespace fontlib
