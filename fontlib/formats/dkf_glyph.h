// The glyph records of DKF files: record 2001 with its parts and the companion records that
// follow it (shared by the DKF writer and reader).
#pragma once

#include <cstdint>

namespace fontlib {

class ByteBuffer;
class DKF_READER;
class GLYPH;
class HINTS2;

// Record 2001 of the glyph into the buffer: 1, or 0 when the buffer overflowed.
int EncodeDkfGlyphRecord(const GLYPH& glyph, ByteBuffer& buffer);
// A new glyph from record 2001; null when the signature is wrong or a part is damaged.
GLYPH* DecodeDkfGlyphRecord(ByteBuffer& buffer);

// The second hint set's two lists (part 4, and the font's record 1294) and their names
// (record 2031, and the font's record 1296). Decoders answer 0 for a damaged block.
void EncodeDkfGuides(const HINTS2& guides, ByteBuffer& buffer);
int DecodeDkfGuides(ByteBuffer& buffer, HINTS2* guides);
void EncodeDkfGuideNames(const HINTS2& guides, ByteBuffer& buffer);
int DecodeDkfGuideNames(ByteBuffer& buffer, HINTS2* guides);

// Whether the tag is a record that belongs to the most recent glyph.
bool IsDkfGlyphCompanion(int32_t tag);
// Reads companion record `tag` of `length` content bytes into the glyph: 1, or 0 on failure.
int ReadDkfGlyphCompanion(DKF_READER& reader, GLYPH* glyph, int32_t tag, uint32_t length);

}  // namespace fontlib
