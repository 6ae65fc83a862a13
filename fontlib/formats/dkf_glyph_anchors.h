// The anchor set of a DKF glyph: its glyph class, anchors (name and two coordinate pairs),
// carets and attachment points (record 2018), the anchors' 16-bit and 32-bit values (2020)
// and their per-master positions (2029).
#pragma once

#include <cstdint>

namespace fontlib {

class ByteBuffer;
class GLYPH;

// Whether the glyph has anything record 2018 carries.
bool HasDkfAnchorSet(const GLYPH& glyph);
void EncodeDkfAnchors(const GLYPH& glyph, ByteBuffer& buffer);
void EncodeDkfAnchorAttributes(const GLYPH& glyph, ByteBuffer& buffer);
void EncodeDkfAnchorPositions(const GLYPH& glyph, ByteBuffer& buffer);

// Decoders answer 0 for a damaged block. The attribute and position decoders need the anchor
// set (0 without one); values for anchors or masters the glyph lacks are read and dropped.
int DecodeDkfAnchors(ByteBuffer& buffer, GLYPH* glyph);
int DecodeDkfAnchorAttributes(ByteBuffer& buffer, GLYPH* glyph);
int DecodeDkfAnchorPositions(ByteBuffer& buffer, GLYPH* glyph);

}  // namespace fontlib
