// The embedded bitmap tables written from strikes ('EBDT' with its index 'EBLC'): for each
// strike with glyphs, the glyphs from the first to the last one holding a bitmap are split
// into runs of glyphs that all have one; each run gets an index subtable (format 3, or 1 when
// its images take 64 KiB or more) whose images are small metrics with byte-aligned rows (image
// format 1). Index subtable sizes follow the layout of every index format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "truetype/bitmap_strikes.h"

namespace truetype {

// The bytes one index subtable takes in 'EBLC', its 8-byte header included: `count` glyphs
// of the range (formats 1 to 3) or the stored glyph count (formats 4 and 5).
uint32_t IndexSubtableSize(uint16_t indexFormat, uint32_t count);

// The row bytes of a glyph image of `width` pixels at `bitDepth` bits per pixel, rows padded
// to 16 bits (the records' stride) or to bytes (the byte-aligned image data).
uint32_t PaddedRowBytes(uint32_t width, uint8_t bitDepth);
uint32_t ByteAlignedRowBytes(uint32_t width, uint8_t bitDepth);

struct EmbeddedBitmapTables {
  std::vector<uint8_t> ebdt, eblc;
};
// The tables for the strikes of a font of `glyphCount` glyphs; false with the reason when a
// strike holds two images of one glyph or a glyph outside the font. Strikes without glyphs
// are left out; with none left both tables are empty.
bool BuildEmbeddedBitmapTables(const std::vector<SbitStrike>& strikes, uint32_t glyphCount, EmbeddedBitmapTables* out,
                               std::string* reason);

}  // namespace truetype
